/*
 * Shows a book's word index in two linked lists and turns the reader's choice into a page number
 * and a keyword. Reading the index fills the keyword list, where an entry carries the node number
 * of its word's terminator; listing topics follows that number to the word's pages and fills the
 * report list, whose row data is the page number. Display reads that data back and ends the
 * dialog. The public fields have to be set before the dialog starts, because initialisation
 * already reads the index and looks at the export mode. The node numbers belong to the table in
 * m_pIndex, so list and table are replaced together.
 */
#include "storage/qt/IndexDlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "foundation/FilePaths.h"
#include "foundation/HtmlLine.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"
#include "storage/File.h"
#include "storage/NavObj.h"
#include "storage/qt/IndexViews.h"

namespace {

// Position i in the result is row i of the list, so an index found here can be used directly as a
// row.
std::vector<std::string> EntriesOf(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(platform::ToCp1252(list->item(i)->text()));
  return entries;
}

}  // namespace

// The empty table keeps m_pIndex non-null until OnReadIndex replaces it; OnInitDialog uses it
// without a check.
CIndexDlg::CIndexDlg(QWidget* parent)
    : CAppDialog(res::IDD_INDEX, parent), m_pIndex(std::make_unique<CIndexTable>(0)) {}

CIndexDlg::~CIndexDlg() = default;

// Callers must be ready for null, which is also the answer while no books have been set.
CNavObjBase* CIndexDlg::Book() const { return m_pBooks ? m_pBooks->FindBookBySerial(m_nBookSerial) : nullptr; }

QLineEdit* CIndexDlg::FindEdit() const { return Item<QLineEdit>(res::IDC_INDEX_FIND); }
QListWidget* CIndexDlg::KeywordList() const { return Item<QListWidget>(res::IDC_INDEX_KEYWORDS); }
// Null while the template's own control still stands there, that is until OnInitDialog has swapped
// it.
CAppListCtrl* CIndexDlg::TopicList() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_INDEX_TOPICS)); }

BOOL CIndexDlg::OnInitDialog() {
  // The topic list is a report list in the place the template keeps for it.
  if (QWidget* holder = GetDlgItem(res::IDC_INDEX_TOPICS); holder && !dynamic_cast<CAppListCtrl*>(holder)) {
    auto* topics = new CAppListCtrl;
    ui::ReplaceControl(holder, topics);
    ConnectControl(topics);
    // A double click on a topic reaches OnDisplay directly and does not pass through OnCommand.
    QObject::connect(topics, &QTableWidget::cellDoubleClicked, this, [this] { OnDisplay(); });
  }
  CAppDialog::OnInitDialog();
  // Replaces the bare default name, which would be looked for in the working directory.
  m_strExcludeListPath = GetProgramDirectory() + "ExcludeList.txt";
  if (QWidget* exclude = GetDlgItem(res::IDC_INDEX_EXCLUDE)) exclude->hide();
  m_pIndex->SetCourseFile(m_pCourseFile);

  if (QListWidget* keywords = KeywordList()) {
    // Several columns: the entries run down and wrap into the next column. Each entry takes the
    // width of its own word; one size for all would be the first word's and cut the longer ones.
    keywords->setUniformItemSizes(false);
    // The columns past the list's right edge are reached with the mouse too.
    keywords->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    keywords->setFlow(QListView::TopToBottom);
    keywords->setWrapping(true);
    // Wraps the columns again when the list changes size; Qt's default lays them out once.
    keywords->setResizeMode(QListView::Adjust);
  }
  if (CAppListCtrl* topics = TopicList()) {
    topics->setSelectionMode(QAbstractItemView::SingleSelection);
    topics->setSelectionBehavior(QAbstractItemView::SelectRows);
    topics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    topics->verticalHeader()->hide();
    topics->SetColumns("Title\tLocation", '\t');
    // Room for a vertical scroll bar is taken off first, so both columns still fit when one
    // appears: a viewport of 316 with a bar of 16 gives 150 each. The floor of 40 keeps the
    // columns visible when the half comes out tiny or negative.
    const int width = (topics->viewport()->width() - topics->verticalScrollBar()->sizeHint().width()) / 2;
    for (int c = 0; c < 2; ++c) topics->setColumnWidth(c, std::max(width, 40));
  }
  if (QLineEdit* find = FindEdit()) find->setFocus();
  OnReadIndex();
  if (m_nExportMode) {
    if (QWidget* close = GetDlgItem(res::IDOK)) close->setEnabled(false);
    if (QWidget* display = GetDlgItem(res::IDC_INDEX_DISPLAY)) display->setEnabled(false);
    // Queued because the export ends the dialog itself: it runs from the event loop after this
    // function has returned, and is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(this, [this] { OnCommand(res::IDC_INDEX_EXPORT_HTML, kBnClicked); }, Qt::QueuedConnection);
  }
  return 1;
}

// The keyword list and the find field report several kinds of event under one id. Codes other than
// the double click and the text change are swallowed here and do not reach the base class.
void CIndexDlg::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_INDEX_READ: OnReadIndex(); break;
    case res::IDC_INDEX_LIST_TOPICS: OnListTopics(); break;
    case res::IDC_INDEX_KEYWORDS:
      if (code == kLbnDblClk) OnListTopics();
      break;
    case res::IDC_INDEX_FIND:
      if (code == kEnChange) OnChangeFind();
      break;
    case res::IDC_INDEX_DISPLAY: OnDisplay(); break;
    case res::IDC_INDEX_EXCLUDE: OnExclude(); break;
    case res::IDC_INDEX_ADD_PAGES: OnAddPages(); break;
    case res::IDC_INDEX_EXPORT_HTML: OnExportHtml(); break;
    default: CAppDialog::OnCommand(id, code);
  }
}

void CIndexDlg::OnReadIndex() {
  // A new table for each read, so that reading again does not add to the words of the previous
  // read.
  m_pIndex = std::make_unique<CIndexTable>(1);
  m_pIndex->SetCourseFile(m_pCourseFile);
  if (!ReadIndexOrReport(*m_pIndex, m_strIndexName)) {
    EndDialog(platform::kIdCancel);
    return;
  }
  QListWidget* keywords = KeywordList();
  if (!keywords) return;
  keywords->clear();
  // The view borrows the nodes of m_pIndex and is needed just for this walk; the node numbers it
  // leaves in the entries are resolved against m_pIndex later.
  CListBoxIndexTable view(*m_pIndex);
  view.ListWords(keywords, nullptr);
  // Known only after the walk, when some words may already be listed; hence the second clear.
  if (view.WalkFailed()) {
    // Links that run in a circle: the file is not an index the builder wrote.
    keywords->clear();
    AppMessageBox(kMsgIndexDamaged, kIndexDamagedText, platform::kMbOk | platform::kMbIconStop);
    EndDialog(platform::kIdCancel);
  }
}

void CIndexDlg::OnListTopics() {
  QListWidget* keywords = KeywordList();
  if (!keywords || keywords->count() == 0) return;
  ListTopicsOf(keywords->currentRow() >= 0 ? keywords->currentRow() : 0);
}

void CIndexDlg::ListTopicsOf(int row) {
  QListWidget* keywords = KeywordList();
  CAppListCtrl* topics = TopicList();
  if (!keywords || !topics || row < 0 || row >= keywords->count()) return;
  const QListWidgetItem* entry = keywords->item(row);
  const int32_t terminator = entry->data(Qt::UserRole).toInt();
  // Kept at listing time, so that Display returns the keyword whose topics are on show.
  m_strChosenKeyword = platform::ToCp1252(entry->text());
  // Emptied before the node is looked up: a missing node leaves no topics rather than those of the
  // previous keyword.
  topics->setRowCount(0);
  const CIndexNode* node = m_pIndex->NodeAt(terminator);
  if (!node) return;
  CListCtrlIndexTable view(*m_pIndex);
  // The pages hang from the terminator's m_nEqual link. The terminator goes along as the context,
  // from which the view spells the word for its rows.
  view.ListPages(node->m_nEqual, topics, terminator);
}

void CIndexDlg::OnChangeFind() {
  QListWidget* keywords = KeywordList();
  if (!keywords || !FindEdit()) return;
  if (m_pIndex->GetNodeCount() > 0) {
    const std::string typed = platform::ToCp1252(FindEdit()->text());
    const int found = SelectFirstWithPrefix(EntriesOf(keywords), typed);
    // Without a match the selection stays where it was, and the call at the end lists the topics
    // of that row again.
    if (found >= 0) {
      keywords->setCurrentRow(found);
      keywords->scrollToItem(keywords->item(found), QAbstractItemView::PositionAtTop);
    } else if (typed.empty()) {
      keywords->scrollToTop();
    }
  }
  OnListTopics();
}

void CIndexDlg::OnDisplay() {
  CAppListCtrl* topics = TopicList();
  if (!topics) return;
  if (topics->rowCount() == 0) {
    // Differs from the initial -1, which remains when the dialog ends without Display.
    m_nChosenPage = 0;  // names no page
  } else {
    const QList<QTableWidgetItem*> selected = topics->selectedItems();
    // Whole rows are selected, so the first selected cell is enough to tell the row.
    const int row = selected.isEmpty() ? 0 : selected.front()->row();
    m_nChosenPage = static_cast<int32_t>(topics->GetItemData(row));
  }
  EndDialog(platform::kIdOk);
}

void CIndexDlg::OnAddPages() {
  auto exclude = std::make_unique<CIndexTable>(0);
  exclude->SetCourseFile(m_pCourseFile);
  CIndexTextFile file;
  file.ReadAll(m_strExcludeListPath);
  file.AddToIndex(*exclude, 0);
  // The exclude list is filled before it is attached, and attached before the first page is
  // indexed. After release() the local pointer no longer frees the table.
  m_pIndex->SetExcludeTable(exclude.release());
  for (uint16_t page = 0; page < 5; ++page) {
    CIndexTextFile text;
    // File names count from 1 and pages from 0: page 0 is read from "page1.txt", page 4 from
    // "page5.txt".
    text.ReadAll("page" + std::to_string(page + 1) + ".txt");
    text.AddToIndex(*m_pIndex, page);
  }
  std::string forced = "a";
  m_pIndex->AddWord(forced, 0, 1);
  std::string phrase = "off line";
  m_pIndex->AddText(phrase, 0);
  m_pIndex->Save("DlgTest.ind");
  m_pIndex->SetExcludeTable(nullptr);
}

// Works through the dialog's own lists: it selects a keyword, lists its topics and reads the rows
// back, so the selection and m_strChosenKeyword change on the way. If the file cannot be opened,
// nothing is written and the dialog still ends.
void CIndexDlg::OnExportHtml() {
  CFile out;
  if (out.Open(m_strHtmlPath, CFile::modeCreate | CFile::modeWrite)) {
    auto line = [&out](const std::string& text) {
      CHtmlLine writer;
      writer.Set(text);
      writer.WriteLine(&out);
    };
    line("<html>");
    line(" <head>");
    HtmlScriptOpen(&out);
    line("   function showIt(page)");
    line("    { javascript:self.opener.showPage(page);");
    line("      self.close();");
    line("    };");
    HtmlScriptClose(&out);
    line(" </head>");
    line(" <body><H1>Index</H1><dl>");
    QListWidget* keywords = KeywordList();
    CAppListCtrl* topics = TopicList();
    std::vector<std::string> sorted = keywords ? EntriesOf(keywords) : std::vector<std::string>{};
    // Compares bytes, so capitals come before small letters, unlike the list, which ignores case.
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& keyword : sorted) {
      const std::vector<std::string> entries = EntriesOf(keywords);
      // Sorting the copy lost the row numbers, so the keyword's row is found again by its text.
      const auto at = std::find(entries.begin(), entries.end(), keyword);
      if (at == entries.end()) continue;
      const int row = static_cast<int>(at - entries.begin());
      line("   <dt>" + keyword + "</dt>");
      keywords->setCurrentRow(row);
      ListTopicsOf(row);
      line("    <dd><dl>");
      for (int r = 0; topics && r < topics->rowCount(); ++r) {
        const int32_t page = static_cast<int32_t>(topics->GetItemData(r));
        CNavObjBase* book = Book();
        // Topic rows count pages from 1, the book from 0: row data 3 asks for page 2. For a page
        // the book does not have, the link shows the row's second column, "Page 3".
        const bool valid = book && book->IsValidPage(page - 1);
        const std::string htmlName = book ? book->GetDefaultPageHtmlName(page - 1) : std::string();
        const std::string title = valid ? book->GetPageTitle(page - 1) : topics->GetItemText(r, 1);
        line("    <dt><a href=\"javascript:showIt('" + htmlName + "')\">" + title + "</a></dt>");
      }
      line("    </dl></dd><br>");
    }
    line(" </dl></body>");
    line("</html>");
  }
  EndDialog(platform::kIdCancel);
}
