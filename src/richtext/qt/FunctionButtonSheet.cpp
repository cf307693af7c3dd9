/*
 * Runs the property sheet in which an author edits a function button: one page for the action and
 * others for its details. The Function page hands the chosen action to the sheet, which asks the
 * registered pages whether they apply and sets their tab icons. A page enables its controls for
 * the current action when it is shown, and takes over or checks its entries in OnKillActive, where
 * returning 0 keeps the page up. The wizard buttons go through the same call. Names of media files
 * are checked against disk and course, and a disk file may be imported on the way.
 */
#include "richtext/qt/FunctionButtonSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Bitmaps.h"
#include "resources/ButtonEditorIds.h"
#include "resources/Resource.h"
#include "resources/TabIconBitmaps.h"
#include "richtext/qt/Ter.h"
#include "storage/AppFile.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/PmtFile.h"
#include "storage/qt/NavigationCommands.h"

using richtext::ButtonEditorPage;
using richtext::MediaNameCheck;

namespace {

constexpr uint32_t kMsgNoView = 420001;
constexpr uint32_t kMsgCantCopy = 420002;
constexpr uint32_t kMsgMediaNotFound = 420003;
constexpr uint32_t kMsgMediaNoCourse = 420004;
constexpr uint32_t kMsgTestNoCourse = 420005;
constexpr uint32_t kMsgFaceNoCourse = 420006;
constexpr uint32_t kMsgBadFace = 420007;
constexpr uint32_t kMsgBadRollover = 420008;

constexpr uint32_t kTextWindowStyle = 0x54002401;
const CRect kTextWindowRect(10, 10, 375, 225);
// Only the first two lines of a test file are shown; more is never read.
constexpr uint32_t kTestHeadBytes = 4096;
constexpr int kAnswerTabStop = 130;  // dialog units

// The name a disk file gets in the course: its own, without the folder.
std::string CourseNameOf(std::string path) {
  // Cuts the by-value copy in place, so the caller's path stays whole.
  GetPathFileName(path);
  return path;
}

// Returns at most kTestHeadBytes from the start of a course entry, or an empty string when the
// entry cannot be opened.
std::string ReadEntryHead(CPmtFile* pmt, const std::string& name) {
  CPmtSubfile entry(pmt);
  if (!entry.Open(name)) return {};
  std::string bytes(kTestHeadBytes, '\0');
  const uint32_t got = entry.Read(bytes.data(), kTestHeadBytes);
  entry.Close();
  // Shrinks the buffer to what was read, so a short entry carries no trailing zeros. The minimum
  // keeps the string from growing past the buffer.
  bytes.resize(std::min<uint32_t>(got, kTestHeadBytes));
  return bytes;
}

// A text member to or from its control.
void ExchangeText(CTemplateHost& host, int id, std::string& value, bool save) {
  // save true reads the control into the member, and false shows the member in the control. The
  // DoDataExchange methods below use the flag in the same direction.
  if (save)
    value = host.GetDlgItemText(id);
  else
    host.SetDlgItemText(id, value);
}

}  // namespace

// ---- the pages' base -----------------------------------------------------------------------

CFunctBtnPage::CFunctBtnPage(ButtonEditorPage page)
    : CAppPropertyPage(static_cast<uint32_t>(richtext::ButtonEditorPageOf(page).templateId),
                       richtext::ButtonEditorPageOf(page).caption),
      m_kind(page) {}

CFunctBtnPage::~CFunctBtnPage() = default;

const char* CFunctBtnPage::GetRuntimeClassName() const { return richtext::ButtonEditorPageOf(m_kind).className; }

// Looks at the top-level window, so the result is null while the page is not inside a function
// button sheet. Callers have to test it.
CSheetFunctBtn* CFunctBtnPage::Sheet() const { return dynamic_cast<CSheetFunctBtn*>(window()); }

// The sheet's choice wins, because the Function page may have changed it. The page's own number
// serves only when there is no sheet.
int32_t CFunctBtnPage::ActionId() const {
  const CSheetFunctBtn* sheet = Sheet();
  return sheet ? sheet->GetActionId() : m_nActionId;
}

// Keeps the answer in m_bValid as well as returning it. The sheet calls this for the tab icons,
// and OnSetActive when the page is shown.
BOOL CFunctBtnPage::IsValidFor(int32_t actionId) {
  m_bValid = richtext::PageValidFor(m_kind, actionId) ? 1 : 0;
  return m_bValid;
}

// Sets all child windows alike, so a page that wants single controls off must do that afterwards,
// as the Timing page does.
void CFunctBtnPage::EnableControls(bool enable) {
  for (QWidget* child : platform::ChildWindows(this)) child->setEnabled(enable);
}

BOOL CFunctBtnPage::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  LimitTextFields();
  return 1;
}

void CFunctBtnPage::LimitTextFields() {
  // One table serves all the pages, and ids that a page does not have are skipped. QLineEdit cuts
  // text that is already longer than a new limit.
  for (const richtext::TextFieldLimit& limit : richtext::TextFieldLimits())
    if (auto* edit = Item<QLineEdit>(limit.controlId)) edit->setMaxLength(limit.maxChars);
}

BOOL CFunctBtnPage::OnSetActive() {
  // Done at each activation, since the action may have changed on the Function page since this
  // page was last shown.
  EnableControls(richtext::PageEnabledFor(m_kind, ActionId()));
  IsValidFor(ActionId());
  return CAppPropertyPage::OnSetActive();
}

// Turns a refusal by OnKillActive into -1, which holds the wizard on this page, while 0 lets it
// move. The call is virtual, so a page's own checks run for the wizard buttons too.
int CFunctBtnPage::OnWizardBack() { return OnKillActive() ? 0 : -1; }
int CFunctBtnPage::OnWizardNext() { return OnKillActive() ? 0 : -1; }
BOOL CFunctBtnPage::OnWizardFinish() { return OnKillActive(); }

// Changes name when a file was chosen, and also clears it when the chooser was cancelled but came
// back empty. A cancel that leaves "a.bmp" in the chooser leaves name alone. Since name can change
// on a false result, callers write it back without looking at the result.
bool CFunctBtnPage::ChooseMedia(int32_t kind, std::string& name) {
  if (m_pView == nullptr) return false;
  std::string chosen = name;
  if (m_pView->ChooseMediaFile(kind, chosen)) {
    name = chosen;
    return true;
  }
  // The chooser's "no file" choice comes back as an empty name even when cancelled.
  if (chosen.empty()) name.clear();
  return false;
}

// Hands CheckMediaName three services: is the file on disk, is it in the course, and copy it into
// the course under its bare file name. The importer is a local captured by reference, so the
// services must not outlive this call. Both callers return earlier when m_pmtData is null.
MediaNameCheck CFunctBtnPage::CheckMedia(const std::string& name) {
  CPmtFile* pmt = m_pmtData;
  CAppFile importer;
  const richtext::MediaNameServices services{
      [](const std::string& n) { return FileExists(n) != 0; },
      [pmt](const std::string& n) { return CAppFile::SubfileExists(pmt, n) != 0; },
      [pmt, &importer](const std::string& n) {
        return importer.ImportDiskFile(pmt, n, CourseNameOf(n).c_str()) != 0;
      },
  };
  return richtext::CheckMediaName(name, services);
}

// ---- Function --------------------------------------------------------------------------------

CPageFunctBtnFunction::CPageFunctBtnFunction() : CFunctBtnPage(ButtonEditorPage::kFunction) {}

// Null until OnInitDialog has put a tree in place of the template's control, so users of it check
// first.
CAppTreeCtrl* CPageFunctBtnFunction::Tree() const {
  return dynamic_cast<CAppTreeCtrl*>(GetDlgItem(res::IDC_FB_FUNCTION_TREE));
}

BOOL CPageFunctBtnFunction::OnInitDialog() {
  // Swaps the control only if it is not a tree yet, so a repeated initialisation neither builds a
  // second tree nor connects the handler twice.
  if (QWidget* holder = GetDlgItem(res::IDC_FB_FUNCTION_TREE); holder && !dynamic_cast<CAppTreeCtrl*>(holder)) {
    auto* tree = new CAppTreeCtrl;
    ui::ReplaceControl(holder, tree);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { HandOver(); });
  }
  CFunctBtnPage::OnInitDialog();
  if (QWidget* list = GetDlgItem(res::IDC_FB_FUNCTION_LIST)) list->hide();
  if (!m_strHelperText.empty()) SetDlgItemText(res::IDC_FB_HELPER_TEXT, m_strHelperText);
  CAppTreeCtrl* tree = Tree();
  if (tree == nullptr) return 1;
  HTREEITEM chosen = nullptr;
  {
    // Without the blocker, selecting an item while the tree is filled would run HandOver and write
    // to the sheet before the user has chosen anything.
    const QSignalBlocker quiet(tree);
    // The table ends at an entry with id -1, and a null table simply gives an empty tree.
    for (const ActionTableEntry* row = m_pActions; row && row->id != -1; ++row) {
      HTREEITEM item = tree->InsertPath(richtext::ActionTreePath(*row), row->id);
      // If several rows carry the current action, the first one is selected.
      if (row->id == ActionId() && chosen == nullptr) chosen = item;
    }
    tree->expandAll();
    // An action not found in the table falls back to the first top-level item. With signals
    // blocked this is only shown, and it reaches the sheet when HandOver next runs.
    if (chosen == nullptr) chosen = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    if (chosen) {
      tree->setCurrentItem(chosen);
      tree->scrollToItem(chosen);
    }
  }
  return 1;
}

int32_t CPageFunctBtnFunction::SelectedActionId() const {
  const CAppTreeCtrl* tree = Tree();
  const QList<QTreeWidgetItem*> selected = tree ? tree->selectedItems() : QList<QTreeWidgetItem*>();
  // No selection counts as the "nothing" action, so HandOver has an id to pass on in that case
  // too.
  if (selected.isEmpty()) return kActionNothing;
  return static_cast<int32_t>(tree->GetItemData(selected.front()));
}

// Stores the choice on the page and, inside a sheet, passes it to SetActionId, which has the other
// pages judged anew and their icons updated.
void CPageFunctBtnFunction::HandOver() {
  const int32_t id = SelectedActionId();
  m_nActionId = id;
  if (CSheetFunctBtn* sheet = Sheet()) sheet->SetActionId(id);
}

BOOL CPageFunctBtnFunction::OnKillActive() {
  HandOver();
  return CFunctBtnPage::OnKillActive();
}

int CPageFunctBtnFunction::OnWizardBack() {
  // The base method calls the virtual OnKillActive, which hands over once more. The selection is
  // the same by then, so the repeat changes nothing.
  HandOver();
  return CFunctBtnPage::OnWizardBack();
}

int CPageFunctBtnFunction::OnWizardNext() {
  HandOver();
  return CFunctBtnPage::OnWizardNext();
}

BOOL CPageFunctBtnFunction::OnWizardFinish() {
  HandOver();
  return CFunctBtnPage::OnWizardFinish();
}

// ---- Jump Page -------------------------------------------------------------------------------

CPageFunctBtnToc::CPageFunctBtnToc() : CFunctBtnPage(ButtonEditorPage::kJumpPage) {}

bool CPageFunctBtnToc::DoDataExchange(bool save) {
  ::ExchangeText(*this, res::IDC_FB_BOOK_NAME, m_strBookName, save);
  ::ExchangeText(*this, res::IDC_FB_PAGE_NAME, m_strPageName, save);
  ExchangeRadio(res::IDC_FB_SCOPE_UNLIMITED, m_nScope, save);
  return true;
}

void CPageFunctBtnToc::OnCommand(int id, int code) {
  if (id == res::IDC_FB_BROWSE && code == kBnClicked) OnTableOfContents();
}

void CPageFunctBtnToc::OnTableOfContents() {
  if (m_pCorvaneView == nullptr) {
    AppMessageBox(kMsgNoView, "m_pCorvaneView is NULL!\nImplementation of this feature is incomplete.",
                  platform::kMbIconStop);
    return;
  }
  // The chooser works on copies, so leaving it without a choice keeps the stored book and page.
  int32_t bookId = m_nBookId;
  CGuid guid = m_guidTarget;
  std::string bookTitle;
  if (!m_pCorvaneView->OnViewToc(bookId, guid, bookTitle)) return;
  m_nBookId = bookId;
  m_guidTarget = guid;
  m_strBookName = bookTitle;
  // Cleared before the lookup, so that a page that cannot be found does not leave the old page's
  // name beside the new target.
  m_strPageName.clear();
  // When the view knows the book, its own title replaces the one the chooser returned. Otherwise
  // the chooser's title stays and the page name is empty.
  if (CNavObjBase* book = m_pView ? m_pView->FindBook(bookId) : nullptr) {
    m_strBookName = book->GetTitle();
    const int32_t index = book->FindPage(bookId, guid);
    if (index >= 0) m_strPageName = book->GetPageTitle(index);
  }
  SetDlgItemText(res::IDC_FB_BOOK_NAME, m_strBookName);
  SetDlgItemText(res::IDC_FB_PAGE_NAME, m_strPageName);
}

// ---- Media -----------------------------------------------------------------------------------

CPageFunctBtnSelMedia::CPageFunctBtnSelMedia() : CFunctBtnPage(ButtonEditorPage::kMedia) {}

bool CPageFunctBtnSelMedia::DoDataExchange(bool save) {
  ::ExchangeText(*this, res::IDC_FB_MEDIA_FILE, m_strMedia, save);
  return true;
}

void CPageFunctBtnSelMedia::OnCommand(int id, int code) {
  if (id != res::IDC_FB_BROWSE || code != kBnClicked) return;
  // Starts from the text in the field, which may be newer than m_strMedia, and the kind of chooser
  // follows the current action.
  std::string name = GetDlgItemText(res::IDC_FB_MEDIA_FILE);
  ChooseMedia(richtext::ChooserKindForAction(ActionId()), name);
  SetDlgItemText(res::IDC_FB_MEDIA_FILE, name);
}

BOOL CPageFunctBtnSelMedia::OnKillActive() {
  if (!CFunctBtnPage::OnKillActive()) return 0;
  // A page switched off for this action is not checked, so a name left over from another action
  // cannot hold the user here.
  if (!richtext::PageEnabledFor(Kind(), ActionId())) return 1;
  // Without a course there is nothing to check against or import into, so the user is told and may
  // go on.
  if (m_pmtData == nullptr) {
    AppMessageBox(kMsgMediaNoCourse, "CPageFunctBtnSelMedia.m_pmtData == NULL", platform::kMbOk);
    return 1;
  }
  // A failed copy or a missing file returns 0 and keeps the page up with the typed name still
  // there to correct. Any other result lets the user leave.
  switch (CheckMedia(m_strMedia)) {
    case MediaNameCheck::kCannotCopy:
      AppMessageBoxF(kMsgCantCopy, platform::kMbIconStop, "Can't copy %s into course.", m_strMedia.c_str());
      return 0;
    case MediaNameCheck::kNotFound:
      AppMessageBox(kMsgMediaNotFound, "Media file not found.", platform::kMbIconStop);
      return 0;
    case MediaNameCheck::kImported:
      // The course keeps the file under its own name.
      m_strMedia = CourseNameOf(m_strMedia);
      SetDlgItemText(res::IDC_FB_MEDIA_FILE, m_strMedia);
      return 1;
    default: return 1;
  }
}

// ---- Timing ----------------------------------------------------------------------------------

CPageFunctBtnTiming::CPageFunctBtnTiming() : CFunctBtnPage(ButtonEditorPage::kTiming) {}

bool CPageFunctBtnTiming::DoDataExchange(bool save) {
  // Paired with TimingFieldRanges by position, so the ranges must come in the order start,
  // duration, reset, and there must be no more than three. The first field refused ends the
  // exchange, and the ones after it are not read.
  int32_t* values[] = {&m_nStart, &m_nDuration, &m_nReset};
  const auto ranges = richtext::TimingFieldRanges();
  for (size_t i = 0; i < ranges.size(); ++i)
    if (!ExchangeInt(ranges[i].controlId, *values[i], ranges[i].minimum, ranges[i].maximum, save)) return false;
  return true;
}

BOOL CPageFunctBtnTiming::OnSetActive() {
  // The base call comes first because it sets all controls alike. The three boxes are then set one
  // by one for the action and for a fixed start.
  const BOOL result = CFunctBtnPage::OnSetActive();
  const richtext::TimingBoxes boxes = richtext::TimingBoxesFor(ActionId(), m_bStartFixed != 0);
  for (auto [id, on] : {std::pair{res::IDC_FB_START, boxes.start}, std::pair{res::IDC_FB_DURATION, boxes.duration},
                        std::pair{res::IDC_FB_RESET, boxes.reset}})
    if (QWidget* box = GetDlgItem(id)) box->setEnabled(on);
  return result;
}

// ---- Answer ----------------------------------------------------------------------------------

CPageFunctBtnMCLink::CPageFunctBtnMCLink() : CFunctBtnPage(ButtonEditorPage::kAnswer) {}

// Leaves out questions without a name. Rows of the question list count within this result and not
// within m_questions: if the first of two questions has no name, row 0 is m_questions[1]. The
// pointers lead into m_questions and hold only while that vector is unchanged.
std::vector<const LinkQuestion*> CPageFunctBtnMCLink::Listed() const {
  std::vector<const LinkQuestion*> out;
  for (const LinkQuestion& q : m_questions)
    if (!q.name.empty()) out.push_back(&q);
  return out;
}

BOOL CPageFunctBtnMCLink::OnInitDialog() {
  CFunctBtnPage::OnInitDialog();
  auto* questions = Item<QListWidget>(res::IDC_FB_QUESTIONS);
  if (questions == nullptr) return 1;
  ui::SetListTabStops(questions, kAnswerTabStop);
  if (auto* answers = Item<QListWidget>(res::IDC_FB_ANSWERS)) ui::SetListTabStops(answers, kAnswerTabStop);
  std::vector<std::string> names;
  {
    // Keeps the row changes during filling from calling ShowAnswers early. It is called once
    // below, when the list is complete.
    const QSignalBlocker quiet(questions);
    for (const LinkQuestion* q : Listed()) {
      questions->addItem(platform::ToQString(richtext::QuestionRowText(q->name, q->typeName)));
      names.push_back(q->name);
    }
    questions->setCurrentRow(richtext::IndexOrFirst(names, m_strLinkQuestion));
  }
  ShowAnswers();
  return 1;
}

// Refills the answer list for the selected question. It depends on Listed giving the same order as
// when the question list was filled.
void CPageFunctBtnMCLink::ShowAnswers() {
  auto* questions = Item<QListWidget>(res::IDC_FB_QUESTIONS);
  auto* answers = Item<QListWidget>(res::IDC_FB_ANSWERS);
  if (questions == nullptr || answers == nullptr) return;
  const QSignalBlocker quiet(answers);
  answers->clear();
  const std::vector<const LinkQuestion*> listed = Listed();
  const int row = questions->currentRow();
  // With no usable row the answer list stays empty, as it was cleared above, and a beep tells the
  // user.
  if (row < 0 || row >= static_cast<int>(listed.size())) {
    QApplication::beep();
    return;
  }
  std::vector<std::string> stored;
  // Each answer is a pair: the first text is displayed, the second is what the button stores. The
  // selection is therefore looked up among the stored texts.
  for (const auto& [shown, kept] : listed[static_cast<size_t>(row)]->answers) {
    answers->addItem(platform::ToQString(shown));
    stored.push_back(kept);
  }
  answers->setCurrentRow(richtext::IndexOrFirst(stored, m_strLinkAnswer));
}

void CPageFunctBtnMCLink::OnCommand(int id, int code) {
  if (id == res::IDC_FB_QUESTIONS && code == kLbnSelChange) ShowAnswers();
}

BOOL CPageFunctBtnMCLink::OnKillActive() {
  auto* questions = Item<QListWidget>(res::IDC_FB_QUESTIONS);
  auto* answers = Item<QListWidget>(res::IDC_FB_ANSWERS);
  const std::vector<const LinkQuestion*> listed = Listed();
  const int q = questions ? questions->currentRow() : -1;
  // With no question selected both members keep their earlier values, and with no answer selected
  // only the question is taken over.
  if (q >= 0 && q < static_cast<int>(listed.size())) {
    m_strLinkQuestion = listed[static_cast<size_t>(q)]->name;
    const auto& list = listed[static_cast<size_t>(q)]->answers;
    const int a = answers ? answers->currentRow() : -1;
    if (a >= 0 && a < static_cast<int>(list.size())) m_strLinkAnswer = list[static_cast<size_t>(a)].second;
  }
  return CFunctBtnPage::OnKillActive();
}

// ---- Text ------------------------------------------------------------------------------------

CPageFunctBtnText::CPageFunctBtnText() : CFunctBtnPage(ButtonEditorPage::kText) {}

// Defined here, where CTer is a complete type, because destroying the owned editor needs its
// definition.
CPageFunctBtnText::~CPageFunctBtnText() = default;

BOOL CPageFunctBtnText::OnInitDialog() {
  CFunctBtnPage::OnInitDialog();
  m_pTer = std::make_unique<CTer>();
  // The editor is created in code as a child of the page, and the text is loaded only once its
  // window exists.
  if (m_pTer->Create(kTextWindowStyle, kTextWindowRect, this, res::IDC_HOSTED_WINDOW)) {
    m_pTer->ClearDocument();
    m_pTer->LoadFromMemoryBuffer(m_text);
    // Whatever the text was read from, it goes back in the native format.
    m_pTer->Document().outputFormat = richtext::kFormatNative;
  }
  return 1;
}

BOOL CPageFunctBtnText::OnKillActive() {
  // Leaving the page is what writes the edited text back to m_text. If the page was never
  // initialised there is no editor, and m_text stays as it was.
  if (m_pTer) m_pTer->SaveToMemoryBuffer(m_text);
  return CFunctBtnPage::OnKillActive();
}

// ---- Test ------------------------------------------------------------------------------------

CPageFunctBtnTest::CPageFunctBtnTest() : CFunctBtnPage(ButtonEditorPage::kTest) {}

CAppListCtrl* CPageFunctBtnTest::List() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_FB_TESTS)); }

BOOL CPageFunctBtnTest::OnInitDialog() {
  if (QWidget* holder = GetDlgItem(res::IDC_FB_TESTS); holder && !dynamic_cast<CAppListCtrl*>(holder))
    ui::ReplaceControl(holder, new CAppListCtrl);
  CFunctBtnPage::OnInitDialog();
  CAppListCtrl* list = List();
  if (list == nullptr) return 1;
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->SetColumns("Name of the Test|File Name", '|');
  const auto [nameWidth, fileWidth] = richtext::TestColumnWidths(list->width());
  list->setColumnWidth(0, nameWidth);
  list->setColumnWidth(1, fileWidth);
  // Checked after the columns are set, so without a course the user still sees an empty table with
  // its headings.
  if (m_pmtData == nullptr) {
    AppMessageBox(kMsgTestNoCourse, "m_pmtData == NULL", platform::kMbOk);
    return 1;
  }
  CPmtFile* pmt = m_pmtData;
  // The listing gets a reader for entry heads, so that it can look into an entry without loading
  // the whole of it.
  const auto rows = richtext::ListTestEntries(pmt->GetSubfileNames(),
                                              [pmt](const std::string& name) { return ReadEntryHead(pmt, name); });
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = list->InsertRow(static_cast<int>(i), rows[i].testName + '|' + rows[i].entryName, '|',
                                    static_cast<intptr_t>(i));
    // m_strTest holds folder and entry name joined, so the folder is put in front before
    // comparing. OnKillActive joins them the same way.
    if (m_strFolder + rows[i].entryName == m_strTest) list->selectRow(row);
  }
  return 1;
}

BOOL CPageFunctBtnTest::OnKillActive() {
  if (const CAppListCtrl* list = List()) {
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    // Column 1 is the file name. With nothing selected, m_strTest keeps its value.
    if (!selected.isEmpty()) m_strTest = m_strFolder + list->GetItemText(selected.front()->row(), 1);
  }
  return CFunctBtnPage::OnKillActive();
}

// ---- External --------------------------------------------------------------------------------

CPageFunctBtnExe::CPageFunctBtnExe() : CFunctBtnPage(ButtonEditorPage::kExternal) {
  // The file dialog sits behind a function member so that it can be replaced. It gets the filter
  // choice and the current text, and an empty result means that no file was chosen.
  m_chooseFile = [this](const richtext::BrowseChoice& choice, const std::string& current) -> std::string {
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters(platform::FileFilterList(choice.filter));
    chooser.setWindowTitle(QStringLiteral("Open"));
    // The present target is preselected if there is one, otherwise the initial name that belongs
    // to the action.
    if (!current.empty()) chooser.selectFile(platform::ToQString(current));
    else chooser.selectFile(QString::fromLatin1(choice.initialName));
    if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
    return platform::ToFileName(chooser.selectedFiles().front());
  };
}

bool CPageFunctBtnExe::DoDataExchange(bool save) {
  ::ExchangeText(*this, res::IDC_FB_TARGET, m_strTarget, save);
  return true;
}

void CPageFunctBtnExe::OnCommand(int id, int code) {
  if (id != res::IDC_FB_BROWSE || code != kBnClicked || !m_chooseFile) return;
  const std::string path = m_chooseFile(richtext::ExternalBrowseChoice(ActionId()), GetDlgItemText(res::IDC_FB_TARGET));
  // A cancelled dialog gives an empty path, and the field keeps its text.
  if (!path.empty()) SetDlgItemText(res::IDC_FB_TARGET, path);
}

// ---- Script ----------------------------------------------------------------------------------

CPageFunctBtnScript::CPageFunctBtnScript() : CFunctBtnPage(ButtonEditorPage::kScript) {}

bool CPageFunctBtnScript::DoDataExchange(bool save) {
  ::ExchangeText(*this, res::IDC_FB_SCRIPT_FUNCTION, m_strScript, save);
  return true;
}

// ---- Button Face -----------------------------------------------------------------------------

CPageFunctBtnSize::CPageFunctBtnSize() : CFunctBtnPage(ButtonEditorPage::kButtonFace) {}

BOOL CPageFunctBtnSize::OnInitDialog() {
  CFunctBtnPage::OnInitDialog();
  // The rollover face belongs to the HTML export.
  for (int id : {res::IDC_FB_ROLLOVER_IMAGE, res::IDC_FB_ROLLOVER_BROWSE})
    if (QWidget* w = GetDlgItem(id)) w->hide();
  if (m_pmtData == nullptr) AppMessageBox(kMsgFaceNoCourse, "CPageFunctBtnSize.m_pmtData == NULL", platform::kMbOk);
  return 1;
}

bool CPageFunctBtnSize::DoDataExchange(bool save) {
  for (const richtext::IntFieldRange& r : richtext::ButtonFaceFieldRanges()) {
    // Any range whose id is not the width field is taken as the height, so a third range would
    // need a branch of its own.
    int32_t& value = r.controlId == res::IDC_FB_WIDTH ? m_button.m_nWidth : m_button.m_nHeight;
    if (!ExchangeInt(r.controlId, value, r.minimum, r.maximum, save)) return false;
  }
  // The rollover name is exchanged although OnInitDialog hides its field, so a stored name is
  // carried through.
  const std::pair<int, std::string*> texts[] = {{res::IDC_FB_FACE_IMAGE, &m_button.m_strFaceImage},
                                                {res::IDC_FB_ROLLOVER_IMAGE, &m_button.m_strRolloverImage},
                                                {res::IDC_FB_CAPTION, &m_button.m_strCaption},
                                                {res::IDC_FB_TOOL_TIP, &m_button.m_strToolTip}};
  for (const auto& [id, text] : texts) ::ExchangeText(*this, id, *text, save);
  int radio = richtext::RadioForBorder(m_button.m_nBorder);
  ExchangeRadio(res::IDC_FB_BORDER_NORMAL, radio, save);
  // Only a chosen button changes the border. With a negative index the stored border code is kept,
  // even if no radio button stands for it.
  if (save && radio >= 0) m_button.m_nBorder = richtext::BorderForRadio(radio);
  ExchangeCheck(res::IDC_FB_SHOW_IN_READER, m_button.m_bShowInReader, save);
  return true;
}

void CPageFunctBtnSize::OnCommand(int id, int code) {
  if (code != kBnClicked || (id != res::IDC_FB_FACE_BROWSE && id != res::IDC_FB_ROLLOVER_BROWSE)) return;
  const int edit = id == res::IDC_FB_FACE_BROWSE ? res::IDC_FB_FACE_IMAGE : res::IDC_FB_ROLLOVER_IMAGE;
  std::string name = GetDlgItemText(edit);
  // The result is not needed: name is unchanged after a plain cancel and empty when "no file" was
  // picked, and both are right to show.
  ChooseMedia(richtext::kChooserKindFace, name);
  SetDlgItemText(edit, name);
}

BOOL CPageFunctBtnSize::OnKillActive() {
  if (!CFunctBtnPage::OnKillActive()) return 0;
  if (m_pmtData == nullptr) return 1;
  const std::tuple<int, std::string*, uint32_t, const char*> faces[] = {
      {res::IDC_FB_FACE_IMAGE, &m_button.m_strFaceImage, kMsgBadFace, "Invalid media file specified for button face."},
      {res::IDC_FB_ROLLOVER_IMAGE, &m_button.m_strRolloverImage, kMsgBadRollover,
       "Invalid media file specified for button rollover face."},
  };
  BOOL accepted = 1;
  // The loop does not stop at the first bad name, so both faces are checked and reported in one
  // go. A bad name is cleared and the page stays up, and an imported one is cut to its name in the
  // course.
  for (const auto& [id, name, msgNo, text] : faces) {
    const MediaNameCheck check = CheckMedia(*name);
    if (check == MediaNameCheck::kImported) *name = CourseNameOf(*name);
    if (check == MediaNameCheck::kCannotCopy || check == MediaNameCheck::kNotFound) {
      AppMessageBox(msgNo, text, platform::kMbIconStop);
      name->clear();
      accepted = 0;
    }
    // Runs for good, imported and cleared names alike, so the field and the member agree
    // afterwards.
    SetDlgItemText(id, *name);
  }
  return accepted;
}

// ---- the sheet -------------------------------------------------------------------------------

CSheetFunctBtn::RegisteredPages CSheetFunctBtn::s_registered;

CSheetFunctBtn::CSheetFunctBtn(const char* caption, QWidget* parent, uint32_t selectPage)
    : CAppPropertySheet(caption, parent, selectPage) {
  // The registered pages are static and so shared by all sheets. They are emptied here and in the
  // destructor so that no pointer to an earlier sheet's page is used. Pages must therefore
  // register after the sheet is constructed, and a second sheet made meanwhile would wipe the
  // first one's entries.
  s_registered = {};
}

CSheetFunctBtn::~CSheetFunctBtn() { s_registered = {}; }

CFunctBtnPage* CSheetFunctBtn::RegisteredFor(int tab) const {
  if (tab <= 0 || tab >= richtext::kButtonEditorPageCount) return nullptr;
  // The tab number is read as a ButtonEditorPage value, so the pages must stand in the sheet in
  // the order of that enum. A page without a case, such as the script page, gives null.
  switch (static_cast<ButtonEditorPage>(tab)) {
    case ButtonEditorPage::kJumpPage: return s_registered.jumpPage;
    case ButtonEditorPage::kMedia: return s_registered.media;
    case ButtonEditorPage::kTiming: return s_registered.timing;
    case ButtonEditorPage::kAnswer: return s_registered.answer;
    case ButtonEditorPage::kText: return s_registered.text;
    case ButtonEditorPage::kTest: return s_registered.test;
    case ButtonEditorPage::kExternal: return s_registered.external;
    case ButtonEditorPage::kButtonFace: return s_registered.buttonFace;
    default: return nullptr;
  }
}

// Stores the action, then lets each registered page judge it and sets the tab's icon. Before the
// tab control exists the pages are still asked, and OnInitDialog calls this again to set the
// icons. The first tab is left out, as it is where the action is chosen.
void CSheetFunctBtn::SetActionId(int32_t actionId) {
  m_nActionId = actionId;
  CAppTabCtrl* tabs = TabControl();
  for (int tab = 1; tab < GetPageCount(); ++tab) {
    CFunctBtnPage* page = RegisteredFor(tab);
    // A tab with no registered page counts as valid, since there is nobody to ask.
    const bool valid = page == nullptr || page->IsValidFor(actionId);
    if (tabs) tabs->SetItemImage(tab, richtext::TabIconFor(valid));
  }
}

BOOL CSheetFunctBtn::OnInitDialog() {
  CAppPropertySheet::OnInitDialog();
  m_images = LoadTabIcons();
  CAppTabCtrl* tabs = TabControl();
  if (tabs == nullptr) return 1;
  // Measured before the icons go on, so that the test below can tell whether they made the tabs
  // wrap into a taller row.
  const int rowBefore = tabs->RowRect().height();
  tabs->SetImageList(QList<QPixmap>(m_images.begin(), m_images.end()));
  // Gives all the tabs the first image, including tab 0, which SetActionId does not touch.
  for (int tab = 0; tab < tabs->GetItemCount(); ++tab) tabs->SetItemImage(tab, 0);
  SetActionId(m_nActionId);
  // The icons widen the tabs; the sheet grows to keep the row whole.
  if (tabs->RowRect().height() != rowBefore || tabs->GetItemRect(tabs->GetItemCount() - 1).right() >= tabs->width())
    LayOut();
  return 1;
}

// Cuts the bitmap resource into icons of equal width. If the resource is missing or cannot be
// decoded, the result is empty.
std::vector<QPixmap> LoadTabIcons() {
  const std::span<const uint8_t> bytes = res::FindBitmapResource(res::kTabIconsBitmap);
  std::vector<QPixmap> icons;
  if (bytes.empty()) return icons;
  const QImage strip = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
  if (strip.isNull()) return icons;
  // Only whole icons are taken: were the icon width 16, a strip 50 pixels wide would give three
  // and drop the last two columns.
  for (int x = 0; x + res::kFbTabIconWidth <= strip.width(); x += res::kFbTabIconWidth) {
    QPixmap icon = QPixmap::fromImage(strip.copy(x, 0, res::kFbTabIconWidth, strip.height()));
    // Black pixels become transparent, so the tab's own background shows around the icon.
    icon.setMask(icon.createMaskFromColor(Qt::black));
    icons.push_back(icon);
  }
  return icons;
}

namespace {
// Gives the makers of all page classes one signature, so that plain function pointers to them fit
// in the table below.
template <class Page>
std::unique_ptr<CFunctBtnPage> MakePage() {
  return std::make_unique<Page>();
}
}  // namespace

// Finds the page whose class name matches and builds it, or returns null for an unknown name. The
// names come from the table GetRuntimeClassName reads, so a page's own name leads back to its
// class. A new kind of page needs an entry here.
std::unique_ptr<CFunctBtnPage> CreateButtonEditorPage(const std::string& className) {
  using Maker = std::unique_ptr<CFunctBtnPage> (*)();
  static const std::pair<ButtonEditorPage, Maker> kMakers[] = {
      {ButtonEditorPage::kFunction, &MakePage<CPageFunctBtnFunction>},
      {ButtonEditorPage::kJumpPage, &MakePage<CPageFunctBtnToc>},
      {ButtonEditorPage::kMedia, &MakePage<CPageFunctBtnSelMedia>},
      {ButtonEditorPage::kTiming, &MakePage<CPageFunctBtnTiming>},
      {ButtonEditorPage::kAnswer, &MakePage<CPageFunctBtnMCLink>},
      {ButtonEditorPage::kText, &MakePage<CPageFunctBtnText>},
      {ButtonEditorPage::kTest, &MakePage<CPageFunctBtnTest>},
      {ButtonEditorPage::kExternal, &MakePage<CPageFunctBtnExe>},
      {ButtonEditorPage::kScript, &MakePage<CPageFunctBtnScript>},
      {ButtonEditorPage::kButtonFace, &MakePage<CPageFunctBtnSize>},
  };
  for (const auto& [page, make] : kMakers)
    if (className == richtext::ButtonEditorPageOf(page).className) return make();
  return nullptr;
}
