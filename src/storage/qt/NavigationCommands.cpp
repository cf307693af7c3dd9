/*
 * Runs the table of contents, bookmark and word index dialogs and turns the choice made in them
 * into a page on show, or in OnViewToc into values for the caller. A command fills the dialog's
 * fields from the model, runs it through m_runDialog and reads the fields back; only an ending of
 * kIdOk is acted on. Going to a page in another book has a fixed order: the current book is set
 * first, because GoToPage counts its index within that book. BuildIndex writes the word index that
 * ShowWordIndex opens, and the two share its subfile name and its page numbers.
 */
#include "storage/qt/NavigationCommands.h"

#include "foundation/FilePaths.h"
#include "foundation/qt/TemplateDialog.h"
#include "platform/qt/Dialogs.h"
#include "storage/BookMark.h"
#include "storage/CorvaneDoc.h"
#include "storage/IndexTable.h"
#include "storage/NavObj.h"
#include "storage/CourseModel.h"
#include "storage/ModelView.h"
#include "storage/Page.h"
#include "storage/qt/BookMarkDlg.h"
#include "storage/qt/IndexDlg.h"
#include "storage/qt/TocDlg.h"
#include "storage/qt/ViewServices.h"

namespace {

// Stands for "still waiting" while a dialog starts. 0 would not do: it is QDialog's own Rejected,
// so a dialog that ended that way during its start could not be told from one that has yet to be
// shown.
constexpr int kNotEnded = -0x7FFF;

}  // namespace

int RunNavigationDialog(CTemplateDialog& dialog) {
  dialog.setResult(kNotEnded);
  dialog.EnsureInitialized();
  if (dialog.result() != kNotEnded) return dialog.result();
  return platform::RunModal(dialog);
}

CNavObjBase* CNavigationCommands::CurrentBook() const { return m_model.GetBooks().GetCurrentBook(); }

BOOL CNavigationCommands::GoToPage(int32_t index) {
  m_view.GoToPage(index, 1);
  // The view may refuse the page (one kept for a test) and leave the one on show.
  const CPage* page = m_model.GetCurrentPage();
  const CNavObjBase* book = CurrentBook();
  // The index alone proves nothing: callers may have changed the current book already, so after a
  // refusal the old page can be on show while the new book's current entry happens to equal index.
  // Book id and GUID tie the page itself to the entry.
  return page && book && book->GetCurrentPage() == index && page->GetBookId() == book->GetPageBookId(index) &&
                 page->GetGuid() == book->GetPageGuid(index)
             ? 1
             : 0;
}

// Each dialog below holds the page's timed actions while it is up, as every dialog does, and keeps
// no book of the course across its loop: what it chose is looked up again afterwards, and nothing
// happens when the course or the book has gone meanwhile.

void CNavigationCommands::OnEditToc() {
  if (CModelView* view = m_model.GetView()) view->SaveCurrentPage();
  const CNavObjBase* current = CurrentBook();
  CTocDlg dlg(m_view.GetParentWindow());
  dlg.m_nBookSerial = current ? current->GetSerial() : 0;
  dlg.m_pDocument = m_model.GetDocument();
  dlg.m_pCourseFile = dlg.m_pDocument ? &dlg.m_pDocument->GetCourseFile() : nullptr;
  dlg.m_pCourse = &m_model;
  dlg.m_pCorvaneView = &m_view;
  dlg.m_nEditMode = 1;
  if (m_runDialog(dlg) != platform::kIdOk) return;
  CNavObjBase* chosen = m_model.GetBooks().FindBookBySerial(dlg.m_nBookSerial);
  const int32_t index = dlg.m_nPageIndex;
  if (!chosen || !chosen->IsValidPage(index)) return;
  const CPage* shown = m_model.GetCurrentPage();
  // Book and index name an entry, while the id and GUID tell whether the page on show really is
  // that entry. If they differ, the page is loaded although the book already counts it as current.
  const bool same = shown && chosen == CurrentBook() && index == chosen->GetCurrentPage() &&
                    chosen->GetPageBookId(index) == shown->GetBookId() &&
                    chosen->GetPageGuid(index) == shown->GetGuid();
  if (same) return;
  m_model.GetBooks().SetCurrentBook(chosen);
  GoToPage(index);
}

BOOL CNavigationCommands::OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) {
  CNavObjArray& books = m_model.GetBooks();
  CNavObjBase* previous = books.GetCurrentBook();
  if (!previous) return 0;
  const uint64_t previousSerial = previous->GetSerial();
  CNavObjBase* book = books.FindBookById(bookId);
  if (!book) book = previous;
  // The book asked for is current only while the dialog runs. An unknown bookId falls back to the
  // book that was current, and the three output arguments stay as they came unless a valid page is
  // chosen.
  books.SetCurrentBook(book);
  CTocDlg dlg(m_view.GetParentWindow());
  dlg.m_nBookSerial = book->GetSerial();
  dlg.m_nSelectIndex = book->FindPage(bookId, guid);
  dlg.m_pDocument = m_model.GetDocument();
  dlg.m_pCourseFile = dlg.m_pDocument ? &dlg.m_pDocument->GetCourseFile() : nullptr;
  dlg.m_pCourse = &m_model;
  dlg.m_pCorvaneView = &m_view;
  dlg.m_nEditMode = 0;
  BOOL result = 0;
  const bool ok = m_runDialog(dlg) == platform::kIdOk;
  CNavObjBase* chosen = books.FindBookBySerial(dlg.m_nBookSerial);
  if (ok && chosen && chosen->IsValidPage(dlg.m_nPageIndex)) {
    bookId = chosen->GetPageBookId(dlg.m_nPageIndex);
    guid = chosen->GetPageGuid(dlg.m_nPageIndex);
    bookTitle = chosen->GetTitle();
    result = 1;
  }
  // The old current book comes back after a cancel too. If another course was opened meanwhile,
  // its serial is not found and that course's own current book stands.
  if (CNavObjBase* restored = books.FindBookBySerial(previousSerial)) books.SetCurrentBook(restored);
  return result;
}

bool CNavigationCommands::CanEditBookmarks() { return m_model.GetCurrentPage() != nullptr; }

void CNavigationCommands::OnEditBookmarks() {
  if (m_view.IsTestRunning()) {
    if (m_view.QueryEndTest() == 1) m_view.EndTest(0);
    return;
  }
  CNavObjBase* book = CurrentBook();
  if (!book) return;
  const uint64_t openedOn = book->GetSerial();
  CCorvaneDoc* doc = m_model.GetDocument();
  CBookMarkDlg dlg(m_view.GetParentWindow());
  dlg.m_list.m_strFileName = BookMarkFileName(doc ? doc->GetPath() : std::string());
  dlg.m_bookMark.m_strBookTitle = book->GetTitle();
  const int32_t page = book->GetCurrentPage();
  if (book->IsValidPage(page)) {
    dlg.m_bookMark.m_strPageTitle = book->GetPageTitle(page);
    dlg.m_bookMark.m_guid = book->GetPageGuid(page);
    dlg.m_bookMark.m_dwBookId = static_cast<uint32_t>(book->GetBookId());
  }
  // An OK without a Goto leaves m_bookMark as filled in above, so the page the dialog was opened
  // on is looked up and shown again.
  if (m_runDialog(dlg) != platform::kIdOk) return;
  // A bookmark names its page by book id and GUID, which another course may hold too.
  if (!m_model.GetBooks().FindBookBySerial(openedOn)) return;
  const int32_t bookId = static_cast<int32_t>(dlg.m_bookMark.m_dwBookId);
  CNavObjBase* target = m_model.GetBooks().FindBookById(bookId);
  if (!target) return;
  const int32_t index = target->FindPage(bookId, dlg.m_bookMark.m_guid);
  if (index < 0 || !CurrentBook()) return;
  CurrentBook()->Save();
  m_model.GetBooks().SetCurrentBook(target);
  GoToPage(index);
}

void CNavigationCommands::ShowWordIndex(const std::string& folder, int flag) {
  const CNavObjBase* book = CurrentBook();
  if (!book) return;
  if (m_view.IsTestRunning()) {
    if (m_view.QueryEndTest() == 1) m_view.EndTest(0);
    return;
  }
  CCorvaneDoc* doc = m_model.GetDocument();
  CIndexDlg dlg(m_view.GetParentWindow());
  dlg.m_strIndexName = IndexSubfileName(book->GetFileName());
  dlg.m_pCourseFile = doc ? &doc->GetCourseFile() : nullptr;
  dlg.m_strHtmlPath = folder + "/" + book->GetHtmlFileName();
  dlg.m_pBooks = &m_model.GetBooks();
  dlg.m_nBookSerial = book->GetSerial();
  dlg.m_nExportMode = flag;
  if (m_runDialog(dlg) != platform::kIdOk) return;
  CNavObjBase* indexed = m_model.GetBooks().FindBookBySerial(dlg.m_nBookSerial);
  // Index pages count from 1 and book entries from 0: a chosen page 4 is entry 3. Closing the
  // dialog without Display leaves -1 here.
  const int32_t n = dlg.m_nChosenPage;
  if (!indexed || n < 0 || !indexed->IsValidPage(n - 1)) return;
  m_model.GetBooks().SetCurrentBook(indexed);
  // Words are marked only once the page is really on show; after a refusal they would be marked in
  // the page that stayed. A result of 1 also means that GetCurrentPage() is not null.
  if (GoToPage(n - 1)) m_model.GetCurrentPage()->ApplyToAllEditors(dlg.m_strChosenKeyword);
}

void CNavigationCommands::BuildIndex(int showAfterwards, int report) {
  CNavObjBase* book = CurrentBook();
  if (!book) {
    AppMessageBox(kMsgBuildIndex, "No Nav Object", platform::kMbIconStop);
    return;
  }
  if (book->GetPageCount() == 0) {
    AppMessageBox(kMsgBuildIndex + 1, "No Pages", platform::kMbIconStop);
    return;
  }
  CCorvaneDoc* doc = m_model.GetDocument();
  CPmtFile* pmt = doc ? &doc->GetCourseFile() : nullptr;
  auto table = std::make_unique<CIndexTable>(0);
  table->SetCourseFile(pmt);
  if (AppMessageBox(kMsgBuildIndex + 2, "Do you want to include numbers in the index?",
                    platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
    table->SetAllowNonLetters(1);
  const std::string excludePath = GetProgramDirectory() + "ExcludeList.txt";
  // The list of words to leave out is optional: without the file the index is built with no
  // exclude table.
  if (FileExists(excludePath)) {
    CIndexTextFile file;
    file.ReadAll(excludePath);
    auto exclude = std::make_unique<CIndexTable>(0);
    exclude->SetCourseFile(pmt);
    file.AddToIndex(*exclude, 0);
    table->SetExcludeTable(exclude.release());
  }
  for (int32_t i = 0; book->IsValidPage(i); ++i) {
    // Each page is read through a temporary CPage that lasts for one pass, so the text of the
    // whole book is gathered without going to its pages.
    CPage page(m_model.GetView(), book, book->GetPageGuid(i), book->GetPageFileName(i), pmt,
               book->GetPageBookId(i));
    page.LoadEditorsOnly(nullptr);
    std::string text = page.GetPlainText();
    // Entry 0 is stored as page 1; ShowWordIndex takes the 1 off again.
    table->AddText(text, static_cast<uint16_t>(i + 1));
  }
  table->Save(IndexSubfileName(book->GetFileName()));
  table.reset();
  // The index must be saved by now, since the dialog opens it by the same subfile name. The dialog
  // is modal, so with both flags set the closing message appears only after it has gone.
  if (showAfterwards) OnEditFind();
  if (report) AppMessageBox(kMsgBuildIndex + 3, "Operation Completed.", platform::kMbIconExclamation);
}
