/*
 * Carries out the course commands by taking the current document, page and books from m_model at
 * the time of the call, while m_view supplies the parent window for dialogs and takes the modified
 * mark. Files move by different routes: CCopyProgressDlg copies disk files for a preview and
 * subfiles for a merge, CopyNewFile writes a template, and CAppFile imports page media. A merge
 * first runs its checks on the other course, then copies the queued subfiles, and only then loads,
 * titles and adds the books. The HTML previews share PrepareHtmlPreviewDirectory, which must
 * succeed before either goes on.
 */
#include "shell/CourseOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/FilePaths.h"
#include "foundation/Random.h"
#include "foundation/RunExternal.h"
#include "foundation/Settings.h"
#include "foundation/TextUtil.h"
#include "platform/Ascii.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "shell/AttributeDlgs.h"
#include "shell/CourseOpsIds.h"
#include "shell/DeveloperDlgs.h"
#include "shell/PagePrint.h"
#include "storage/Action.h"
#include "storage/AppFile.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseModel.h"
#include "storage/CourseSettings.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"
#include "storage/qt/CopyProgressDlg.h"
#include "storage/qt/ViewServices.h"

using namespace courseops;

// The array size is fixed at 42 in the class, so a shorter list would compile and leave null
// pointers at the end. PrepareHtmlPreviewDirectory appends each entry to a string, which a null
// entry would break; change the size and the list together.
const char* const CCourseOps::kPreviewFiles[42] = {
    "red_btt_grad.jpg",     "blue_ltr_grad.jpg",     "blue_rtl_grad.jpg",     "blue_ttb_grad.jpg",
    "cyan_btt_grad.jpg",    "cyan_ltr_grad.jpg",     "cyan_rtl_grad.jpg",     "cyan_ttb_grad.jpg",
    "gray_btt_grad.jpg",    "gray_ltr_grad.jpg",     "gray_rtl_grad.jpg",     "gray_ttb_grad.jpg",
    "green_btt_grad.jpg",   "green_ltr_grad.jpg",    "green_rtl_grad.jpg",    "green_ttb_grad.jpg",
    "purple_btt_grad.jpg",  "purple_ltr_grad.jpg",   "purple_rtl_grad.jpg",   "purple_ttb_grad.jpg",
    "blue_btt_grad.jpg",    "red_ltr_grad.jpg",      "red_rtl_grad.jpg",      "red_ttb_grad.jpg",
    "yellow_btt_grad.jpg",  "yellow_ltr_grad.jpg",   "yellow_rtl_grad.jpg",   "yellow_ttb_grad.jpg",
    "ftv2doc.gif",          "ftv2link.gif",          "ftv2blank.gif",         "ftv2folderclosed.gif",
    "ftv2folderopen.gif",   "ftv2lastnode.gif",      "ftv2mlastnode.gif",     "ftv2mnode.gif",
    "ftv2node.gif",         "ftv2plastnode.gif",     "ftv2pnode.gif",         "ftv2vertline.gif",
    "transparent.gif",      "corvane.css",
};

namespace {

// The preview's progress counter and the course's HTML name, kept for the export writers.
int g_previewCounter = 0;
std::string g_courseHtmlName;

// Callers append file names directly to the result, so it must end in exactly the separator they
// need. The empty test comes first because back() is not defined on an empty string; an empty
// folder comes out as "/".
std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// stat follows symbolic links, so a link to a directory counts as a folder. A plain file of that
// name, or a stat that fails for whatever reason, gives false.
bool FolderExists(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The length test comes first, since s.size() - n would wrap around for a string shorter than the
// tail. The comparison is case-sensitive, so the merge passes upper-cased names.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Copies a disk file to a target that must not exist yet; the system's error text on failure.
bool CopyNewFile(const std::string& source, const std::string& target, std::string& error) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = std::strerror(errno);
    return false;
  }
  // O_EXCL makes the open fail when the target exists, so an earlier file is never overwritten. It
  // also means that the unlink at the end can only hit a file this call created.
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    // The text is taken before close, which may change errno.
    error = std::strerror(errno);
    ::close(in);
    return false;
  }
  std::vector<char> buffer(65536);
  bool ok = true;
  for (;;) {
    // A result of 0 is the end of the file and leaves ok true; a negative one is an error, except
    // EINTR, where a signal broke in and the read is simply repeated.
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) ok = false, error = std::strerror(errno);
      break;
    }
    // write may accept fewer bytes than offered, so the rest is offered again. With 65536 bytes
    // read and 40000 taken at first, the second round starts at offset 40000 with 25536 bytes.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        error = std::strerror(errno);
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  ::close(in);
  // close can report a write error that was held back until then, so it counts as part of the
  // copy. It stands first in the condition so that it runs after a failure too, while the test of
  // ok keeps the earlier error text.
  if (::close(out) != 0 && ok) ok = false, error = std::strerror(errno);
  // A partial target is removed, as it would otherwise pass for a finished file and block the next
  // attempt through O_EXCL.
  if (!ok) ::unlink(target.c_str());
  return ok;
}

}  // namespace

// Checks the text of the name only and does not look at the disk. Below "/c/unit/", the name
// "img\a.gif" gives "/c/unit/img/a.gif", while "img/../a.gif" is refused. The output path is
// written only on success, so after false it still holds its former value.
bool CCourseOps::MediaPathBelow(const std::string& base, const std::string& name, std::string& path) {
  std::string relative = name;
  // Backslashes are turned first, so that the checks below see one kind of separator and
  // "..\a.gif" is caught like "../a.gif".
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.empty() || relative[0] == '/' || (relative.size() > 1 && relative[1] == ':')) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    // Whole parts are compared, so a name such as "a..b.gif" passes. For the last part end is the
    // string's length, which puts start one past it and ends the loop; after a closing slash the
    // last part is empty and harmless.
    if (relative.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  path = base + relative;
  return true;
}

void CCourseOps::OnEditPmtDirectory() {
  CCorvaneDoc* doc = m_model.GetDocument();
  CPmtDirectoryDlg dlg(m_view.GetParentWindow());
  // The dialog gets a null pointer when there is no document or its course file is not loaded.
  dlg.m_pPmtFile = doc && doc->GetCourseFile().IsLoaded() ? &doc->GetCourseFile() : nullptr;
  platform::RunModal(dlg);
}

void CCourseOps::OnNavObjectInfo() {
  CNavObjectDlg dlg(m_view.GetParentWindow());
  dlg.m_pBook = m_model.GetBooks().GetCurrentBook();
  platform::RunModal(dlg);
}

void CCourseOps::OnDebugRegistry() {
  CDebugRegistryDlg dlg(m_view.GetParentWindow());
  platform::RunModal(dlg);
}

void CCourseOps::OnNewFeatures() {
  CNewFeaturesDlg dlg(m_view.GetParentWindow());
  platform::RunModal(dlg);
}

// ---------------------------------------------------------------------------------------------
// Printing

void CCourseOps::OnFilePrintPage() {
  // The page's timed actions wait for the print dialog, and the page is printed as it was.
  CActionHold hold;
  PrintPage(nullptr, nullptr, 1, 1);
}

void CCourseOps::OnFilePrintBook() { AppMessageBox(kMsgNotImplemented, "Function Not Implemented", platform::kMbIconStop); }

void CCourseOps::OnFilePrintCourse() {
  AppMessageBox(kMsgNotImplemented, "Function Not Implemented", platform::kMbIconStop);
}

BOOL CCourseOps::PrintPage(QPrinter* printer, QPainter* painter, BOOL startDoc, BOOL endDoc) {
  return PrintViewPage(m_view.GetParentWindow(), printer, painter, startDoc, endDoc);
}

// ---------------------------------------------------------------------------------------------
// HTML previews

BOOL CCourseOps::PrepareHtmlPreviewDirectory(const std::string& folder) {
  CCopyProgressDlg copy(m_view.GetParentWindow());
  CCorvaneDoc* doc = m_model.GetDocument();
  CPmtFile* course = doc ? &doc->GetCourseFile() : nullptr;
  // Both stores are the open course file, or null without a document; the kDisk modes set below
  // make both sides of each pair disk paths.
  copy.SetStores(course, course);
  copy.SetModes(CAppFile::kDisk, CAppFile::kDisk);

  const std::string target = WithSeparator(folder);
  const std::string source = WithSeparator(g_SettingsResourceDirectory.GetValue());
  if (!FolderExists(target)) {
    // The name without its closing slash serves both the question and mkdir. mkdir makes one level
    // only, so the parent folder must already exist.
    const std::string shown = target.substr(0, target.size() - 1);
    if (AppMessageBoxF(kMsgPreviewFolderMissing, platform::kMbOkCancel | platform::kMbIconExclamation,
                       "Html Preview Directory\n%s\ndoes not exist.  Create it?", shown.c_str()) == platform::kIdCancel)
      return 0;
    ::mkdir(shown.c_str(), 0755);
  }
  for (const char* name : kPreviewFiles) copy.AddPair(source + name, target + name);
  // Anything but OK from the copy dialog gives 0, and both preview commands then stop.
  return copy.DoModal() == platform::kIdOk ? 1 : 0;
}

void CCourseOps::OnFilePreviewCourseHtml() {
  const std::string folder = g_SettingsHtmlPreviewDirectory.GetValue();
  // The folder is not made beforehand here, so a missing one leads to the question in
  // PrepareHtmlPreviewDirectory.
  if (PrepareHtmlPreviewDirectory(folder)) ExportCourseHtml(folder);
}

void CCourseOps::OnFilePreviewPageHtml() {
  g_previewCounter = 0;
  const std::string folder = g_SettingsHtmlPreviewDirectory.GetValue();
  // Making the folder here spares the user the question that PrepareHtmlPreviewDirectory asks
  // about a missing one.
  if (!folder.empty() && !FolderExists(folder)) ::mkdir(folder.c_str(), 0755);
  if (!PrepareHtmlPreviewDirectory(folder)) return;
  CCorvaneDoc* doc = m_model.GetDocument();
  // The title is copied into the global because MakeHtmlName changes its argument in place; the
  // document's own title stays as it is.
  g_courseHtmlName = doc ? doc->GetCourseTitle() : std::string();
  MakeHtmlName(g_courseHtmlName, false, false);
  // The page, index and frame writers of the player store nothing, so the first page has no
  // path and the counter stays 0: there is nothing to wait for.
  const std::string firstPage;
  if (AppConfirmBox(kMsgViewHtmlNow, "Do you want to view the first html page now?       ",
                    platform::kMbYesNo | platform::kMbIconQuestion, "HTMLPAGE") == platform::kIdYes &&
      !firstPage.empty())
    OpenDocument(firstPage.c_str(), 5 /* SW_SHOW */);
}

// ---------------------------------------------------------------------------------------------
// Course template

void CCourseOps::OnFileSaveCourseTemplate() {
  CPage* page = m_model.GetCurrentPage();
  CNavObjBase* book = m_model.GetBooks().GetCurrentBook();
  CCorvaneDoc* doc = m_model.GetDocument();
  if (!page || !book || !doc || !doc->GetCourseFile().IsOpen()) return;
  // The page, the book and then the course file are written out before the copy. CopyNewFile reads
  // the course from disk through its own descriptor, so changes still held in memory would be
  // absent from the template.
  page->SavePage();
  book->Save();
  doc->GetCourseFile().Flush();
  doc->GetCourseFile().FlushFile();

  const std::string source = doc->GetPathName();
  if (source.empty()) return;
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole string is taken
  // as the name.
  std::string name = source.substr(source.find_last_of('/') + 1);
  if (name.empty()) return;
  // Only the last letter changes, which turns "Algebra.vcc" into "Algebra.vct".
  name.back() = 't';
  const std::string target = JoinPath(g_SettingsCourseWizardDirectory.GetValue(), name);
  std::string error;
  // A template of the same name already in the wizard folder also ends here, with the system's
  // text for an existing file.
  if (!CopyNewFile(source, target, error))
    AppMessageBoxF(kMsgTemplateFailed, platform::kMbIconStop, "Can't Create Course Template.\n%s", error.c_str());
}

// ---------------------------------------------------------------------------------------------
// Merging another course

void CCourseOps::OnInsertCourse() {
  CCorvaneDoc* doc = m_model.GetDocument();
  CNavObjArray* books = &m_model.GetBooks();
  if (!doc) return;
  CPmtFile& open = doc->GetCourseFile();
  AppMessageBox(kMsgMergeNotice,
                "Note that the following items will not be imported...\no Course configuration items\no User "
                "lists\no Tests\no Word Indexes",
                platform::kMbIconExclamation);

  QFileDialog chooser(m_view.GetParentWindow(), QString(), QString(), "Course Files (*.vcc)");
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  // Keeps the user from renaming, deleting or creating folders inside the chooser.
  chooser.setOption(QFileDialog::ReadOnly);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setDefaultSuffix("vcc");
  chooser.selectFile("*.vcc");
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return;
  const std::string path = platform::ToFileName(chooser.selectedFiles().front());

  // From here on each way out of the function closes this file explicitly; a new early return must
  // do the same.
  CPmtFile other;
  if (!other.OpenFile(path, 0) || !other.LoadTables()) {
    other.Close();
    return;
  }
  {
    CCourseSettings settings;
    settings.m_pPmtFile = &other;
    // A settings record that cannot be read would pass for one without a writer password.
    if (!settings.LoadFromCourse()) {
      other.Close();
      return;
    }
    settings.UpdateDataChunk(0);
    if (settings.m_bPasswordRequired == 1) {
      AppMessageBox(kMsgMergeWriterPassword,
                    "Operation Failed.  You must first clear the\nwriter password on the course to be imported.",
                    platform::kMbIconExclamation);
      other.Close();
      return;
    }
  }

  // Links a book's subfile name in the imported course with its name in the open one. The id stays
  // -1 until the check loop has read it from the source.
  struct Book {
    std::string source, target;
    int32_t bookId = -1;
  };
  std::vector<Book> listed;
  CCopyProgressDlg copy(m_view.GetParentWindow());
  copy.SetCaption("Merging Courses");
  copy.SetStores(&other, &open);
  copy.SetModes(CAppFile::kSubfile, CAppFile::kSubfile);
  bool anything = false;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor at the end of the block and also on the early return
    // inside the loop.
    struct RestoreCursor {
      ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    for (const std::string& name : other.GetSubfileNames()) {
      // The upper-case copy serves the tests alone; the subfiles are looked up and copied under
      // their own spelling.
      const std::string upper = ascii::Upper(name);
      // These are passed over to match the notice shown at the start.
      if (EndsWith(upper, ".IDX") || EndsWith(upper, ".TST") || EndsWith(upper, ".TXT") || EndsWith(upper, ".LST") ||
          upper == "COURSESETTINGS.CFG")
        continue;
      std::string targetName = name;
      // Pairs are only queued in this loop, so giving up here leaves the open course without any
      // of the new subfiles.
      if (EndsWith(upper, ".PG") && CAppFile::SubfileExists(&open, name)) {
        AppMessageBox(kMsgMergePagesThere, "Error: Pages from this book\nhave already been imported.\nThis is not allowed.",
                      platform::kMbIconStop);
        other.Close();
        return;
      }
      if (EndsWith(upper, ".NAV")) {
        // Only this navigation file is renamed, so that it does not collide with a MAIN.NAV in the
        // open course. A draw of 0x1A2B gives "00001A2B.NAV", and the draw is repeated while the
        // open course has that name. Eight digits, four characters and the closing null take 13 of
        // the 16 bytes.
        if (upper == "MAIN.NAV") {
          char drawn[16];
          do {
            std::snprintf(drawn, sizeof drawn, "%08X.NAV", static_cast<unsigned>(RandomGenerator().Next()));
          } while (CAppFile::SubfileExists(&open, drawn));
          targetName = drawn;
        }
        listed.push_back({name, targetName, -1});
      }
      copy.AddPair(name, targetName);
      anything = true;
    }
  }

  if (anything) {
    // The ids are read from the source file before copy.DoModal, so a book that is already present
    // stops the merge before anything is copied.
    for (Book& b : listed) {
      CNavObjBase probe(&other, 0);
      probe.SetFileName(b.source);
      probe.Load(1);
      b.bookId = probe.GetBookId();
      for (int32_t i = 0; i < books->GetSize(); ++i) {
        const CNavObjBase* have = books->GetAt(i);
        if (have && have->GetBookId() == b.bookId) {
          AppMessageBox(kMsgMergeBooksThere,
                        "Error: One or more of the books in the course\nto be imported has already been imported.\nThis "
                        "is not allowed.",
                        platform::kMbIconStop);
          other.Close();
          return;
        }
      }
    }
    copy.DoModal();
  }

  for (const Book& b : listed) {
    // The copied book is now loaded from the open course under its target name. The id found by
    // the probe is set again after Load, so the book carries the id that was checked.
    auto book = std::make_unique<CNavObjBase>(&open, b.bookId);
    book->SetFileName(b.target);
    book->Load(1);
    book->SetBookId(b.bookId);
    // Titles that differ only in case count as the same, so "Unit 1" clashes with "UNIT 1". Books
    // added in earlier rounds are in the list by then, so two imported books cannot share a title
    // either.
    auto taken = [books](const std::string& title) {
      for (int32_t i = 0; i < books->GetSize(); ++i) {
        const CNavObjBase* have = books->GetAt(i);
        if (have && QString::compare(platform::ToQString(have->GetTitle()), platform::ToQString(title),
                                     Qt::CaseInsensitive) == 0)
          return true;
      }
      return false;
    };
    // The title is tested again after every round, so a new name that is taken as well brings the
    // message back. Cancel and an empty entry leave the title unchanged, and the loop ends only
    // with a free one.
    while (taken(book->GetTitle())) {
      AppMessageBox(kMsgMergeNameConflict, "There is a book name conflict.", platform::kMbIconStop);
      CBookAttrDlg dlg(m_view.GetParentWindow());
      dlg.m_strBookName = book->GetTitle();
      if (platform::RunModal(dlg) != platform::kIdOk) continue;
      if (dlg.m_strBookName.empty())
        AppMessageBox(kMsgMergeInvalidName, "Invalid Book Name", platform::kMbIconStop);
      else
        book->SetTitle(dlg.m_strBookName);
    }
    // Saving waits until the title is settled, so that the stored book has the final one. release
    // then gives up the pointer without deleting the book, which lives on in the list.
    book->Save();
    books->Add(book.release());
  }
  other.Close();
  m_view.MarkModified(1);
}

// ---------------------------------------------------------------------------------------------
// Page media, support page, small authoring commands

void CCourseOps::ImportPageMedia(const std::string& path, BOOL isFolder) {
  CPage* page = m_model.GetCurrentPage();
  CCorvaneDoc* doc = m_model.GetDocument();
  if (!page || !doc) return;
  CPmtFile* course = &doc->GetCourseFile();
  // Four characters are cut, a dot and a three-letter extension. With isFolder 0, "/c/unit1.vcc"
  // gives the base "/c/unit1/" and the common folder "/c/COMMON/". A path shorter than four
  // characters gives an empty stem.
  const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
  const std::string base = WithSeparator(isFolder ? path : stem);
  const std::string common = stem.substr(0, stem.find_last_of('/') + 1) + "COMMON/";
  auto names = page->GetMediaFileNames();
  if (!names) return;
  for (const std::string& name : *names) {
    std::string source;
    // Names that point outside the folder (absolute, drive letters, "..") are not taken.
    if (!MediaPathBelow(base, name, source)) continue;
    // A file in the page's own folder wins over one in COMMON. If the course already holds that
    // name its copy is kept, and the continue skips COMMON in either case.
    if (FileExists(source)) {
      if (!CAppFile::SubfileExists(course, name)) {
        CAppFile file;
        file.ImportDiskFile(course, source, name.c_str());
      }
      continue;
    }
    // The name is resolved afresh against the common folder, overwriting source. A file found in
    // neither place is passed over silently.
    if (MediaPathBelow(common, name, source) && FileExists(source)) {
      CAppFile file;
      file.ImportDiskFile(course, source, name.c_str());
    }
  }
}

void CCourseOps::OnHelpOnlineSupport() { RunExternal(kSupportAddress, 1); }

void CCourseOps::OnInsertWebWidget() {
  CPage* page = m_model.GetCurrentPage();
  if (!page) return;
  page->InsertWebWidget(1);
  m_view.MarkModified(1);
}

// Switches between 0 and 1; any value other than 0 becomes 0.
void CCourseOps::OnStripJavaScript() { g_DebugStripJSWhiteSpace = g_DebugStripJSWhiteSpace.GetValue() ? 0 : 1; }

void CCourseOps::RunWebPublishingWizard(const std::string& path) {
  // MakeShortPath rewrites its argument, so it works on a copy of the caller's constant path.
  std::string shortPath = path;
  MakeShortPath(shortPath);
  // The program and the path travel as an argument vector: a path with blanks or quotes in it
  // stays one argument, and nothing is split again on the way.
  RunProgram({JoinPath(GetProgramDirectory(), "VCWPW.EXE"), shortPath}, 1);
}

std::string CCourseOps::GetAnswerScriptName(const std::string& questionName, const std::string& answer) {
  CPage* page = m_model.GetCurrentPage();
  return page ? page->GetAnswerScriptName(questionName, answer) : std::string();
}
