/*
 * Lets an author edit the settings of a test and the list of books it draws questions from.
 * CTestCfgDlg loads the test file into m_testCfg, copies the settings to its own members and
 * exchanges those with the controls; OnOK goes the opposite way and writes the file. m_rowElements
 * runs parallel to the list and holds, for each row, the index of its element in m_testCfg, so
 * adding and deleting must change both together. CTestCfgEditDlg gathers one new element and keeps
 * its number to be asked within the question total.
 */
#include "scoring/qt/TestCfgDlg.h"

#include <QEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <limits>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"
#include "resources/TestEditorIds.h"
#include "storage/NavObj.h"
#include "storage/qt/NavigationCommands.h"
#include "scoring/qt/TestCfgListCtrl.h"

namespace scoring {
namespace {

constexpr uint32_t kMsgNotNumber = 120001;
constexpr uint32_t kMsgNumberRange = 120002;
constexpr uint32_t kMsgLoadFailed = 120003;
constexpr uint32_t kMsgNoName = 120004;
constexpr uint32_t kMsgSaveFailed = 120005;
constexpr uint32_t kMsgNoView = 120006;
constexpr uint32_t kMsgDeleteElement = 120007;
constexpr uint32_t kMsgToBeAsked = 120008;

constexpr double kPercentMin = 0.0;
constexpr double kPercentMax = 100.0;

// The desktop's form of numbers (72,5 on a German desktop), without thousands separators: a
// separator typed inside a number makes it no number rather than another one.
QLocale DesktopNumbers() {
  // One option concerns output and the other input: no group separators are written, and text that
  // holds one is refused.
  QLocale desktop;
  desktop.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return desktop;
}

// A typed decimal number: in the desktop's form, or with a point as course files write numbers
// wherever they were made (an author may copy one from there).
bool ParseTypedDecimal(const QString& text, double& value) {
  // On a German desktop "72,5" is taken by the first attempt. "72.5" fails there, because the
  // point is that desktop's group separator, and the second attempt reads it as 72.5. On an
  // English desktop "72,5" fails both attempts and is no number.
  bool ok = false;
  value = DesktopNumbers().toDouble(text.trimmed(), &ok);
  if (!ok) {
    QLocale point = QLocale::c();
    point.setNumberOptions(QLocale::RejectGroupSeparator);
    value = point.toDouble(text.trimmed(), &ok);
  }
  // QLocale also reads "nan" and "inf" as numbers. A NaN compares false with both limits and would
  // pass the caller's range check, so it has to be stopped here.
  return ok && std::isfinite(value);
}

// The minimum percent to or from its edit: shown in the shortest general form in the desktop's
// form of numbers, taken only as a number from 0 to 100 (stored the same whatever the desktop).
bool ExchangePercent(CTemplateHost& host, int id, double& value, bool save) {
  // A template without this control counts as success and leaves the value alone.
  if (!host.GetDlgItem(id)) return true;
  if (!save) {
    host.SetDlgItemText(id, platform::ToCp1252(DesktopNumbers().toString(value, 'g', 15)));
    return true;
  }
  double typed = 0.0;
  if (!ParseTypedDecimal(platform::ToQString(host.GetDlgItemText(id)), typed)) {
    AppMessageBox(kMsgNotNumber, "Please enter a number.", platform::kMbOk | platform::kMbIconExclamation);
    return false;
  }
  // Both ends are allowed: 0 and 100 pass, 100.5 is refused. The value is assigned only after this
  // check, so a refused entry leaves the earlier one in place.
  if (typed < kPercentMin || typed > kPercentMax) {
    AppMessageBoxF(kMsgNumberRange, platform::kMbOk | platform::kMbIconExclamation,
                   "Please enter a number between %.15g and %.15g.", kPercentMin, kPercentMax);
    return false;
  }
  value = typed;
  return true;
}

}  // namespace

CNavObjBase* CNavigationTestEditorView::FindBook(int32_t bookId) const { return m_books.FindBookById(bookId); }

BOOL CNavigationTestEditorView::OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) {
  return m_navigation.OnViewToc(bookId, guid, bookTitle);
}

// ---- CTestCfgEditDlg ----

CTestCfgEditDlg::CTestCfgEditDlg(QWidget* parent) : CAppDialog(res::IDD_TEST_ELEMENT, parent) {}

bool CTestCfgEditDlg::DoDataExchange(bool save) {
  // Works on copies of the element's values, which go in either direction depending on save.
  int include = m_element.GetInclude();
  ExchangeCheck(res::IDC_TELEM_INCLUDE, include, save);
  std::string bookFile = m_element.GetBookFile();
  std::string bookName = m_element.GetBookName();
  ExchangeText(res::IDC_TELEM_BOOK_FILE, bookFile, static_cast<int>(kTestCfgNameMax), save);
  ExchangeText(res::IDC_TELEM_BOOK_NAME, bookName, static_cast<int>(kTestCfgNameMax), save);
  int32_t total = m_element.GetQuestionTotal();
  int32_t asked = m_element.GetToBeAsked();
  // A number that is refused makes the whole exchange fail, and OnOK then keeps the dialog open.
  if (!ExchangeInt(res::IDC_TELEM_TOTAL, total, 0, std::numeric_limits<int32_t>::max(), save)) return false;
  if (!ExchangeInt(res::IDC_TELEM_ASKED, asked, 0, std::numeric_limits<int32_t>::max(), save)) return false;
  auto* order = Item<QComboBox>(res::IDC_TELEM_ORDER);
  if (!save) {
    // The combo index is the order value itself, as OnInitDialog adds the texts for 0, 1 and 2 in
    // that order. A stored value outside that range, such as 7, is shown as the first entry and
    // saved as 0.
    if (order) order->setCurrentIndex(m_element.GetOrder() >= 0 && m_element.GetOrder() < 3 ? m_element.GetOrder() : 0);
    return true;
  }
  // Reached only when both numbers were accepted, so a failed exchange does not leave the element
  // half changed.
  m_element.SetInclude(include);
  m_element.SetBookFile(bookFile);
  m_element.SetBookName(bookName);
  m_element.SetQuestionTotal(total);
  m_element.SetToBeAsked(asked);
  m_element.SetOrder(order && order->currentIndex() >= 0 ? order->currentIndex() : 0);
  return true;
}

BOOL CTestCfgEditDlg::OnInitDialog() {
  // The entries have to be in the box before the exchange can select one of them.
  if (auto* order = Item<QComboBox>(res::IDC_TELEM_ORDER))
    for (int32_t i = 0; i < 3; ++i) order->addItem(platform::ToQString(TestOrderText(i)));
  // The dialog watches these two edits itself, because the checks hang on focus changes.
  for (int id : {res::IDC_TELEM_TOTAL, res::IDC_TELEM_ASKED})
    if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(this);
  return CAppDialog::OnInitDialog();
}

// Only observes: the event always goes on to the base class, so the edits handle their focus as
// usual.
bool CTestCfgEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GetDlgItem(res::IDC_TELEM_ASKED)) {
    if (event->type() == QEvent::FocusIn) OnSetFocusToBeAsked();
    if (event->type() == QEvent::FocusOut) OnKillFocusToBeAsked();
  } else if (watched == GetDlgItem(res::IDC_TELEM_TOTAL) && event->type() == QEvent::FocusOut) {
    OnKillFocusQuestionTotal();
  }
  return CAppDialog::eventFilter(watched, event);
}

void CTestCfgEditDlg::OnSetFocusToBeAsked() { m_strRememberedToBeAsked = GetDlgItemText(res::IDC_TELEM_ASKED); }

// Puts back the text the field had when it was entered. With a total of 10 and 5 to be asked,
// typing 12 and leaving shows the message and brings back the 5.
void CTestCfgEditDlg::OnKillFocusToBeAsked() {
  if (ToBeAskedFits(GetDlgItemText(res::IDC_TELEM_TOTAL), GetDlgItemText(res::IDC_TELEM_ASKED))) return;
  AppMessageBox(kMsgToBeAsked, "\"To be asked\" must be from 0 to \"Question total\"", platform::kMbOk);
  SetDlgItemText(res::IDC_TELEM_ASKED, m_strRememberedToBeAsked);
}

// Here the other field gives way without a message: lowering the total from 10 to 4 while 5 are to
// be asked sets that number to 4.
void CTestCfgEditDlg::OnKillFocusQuestionTotal() {
  const std::string total = GetDlgItemText(res::IDC_TELEM_TOTAL);
  if (!ToBeAskedFits(total, GetDlgItemText(res::IDC_TELEM_ASKED))) SetDlgItemText(res::IDC_TELEM_ASKED, total);
}

// Checks the pair again because Enter can accept the dialog while an edit still has the focus,
// before the check on leaving has run. On a mismatch the focus goes to the number to be asked and
// the dialog stays open.
void CTestCfgEditDlg::OnOK() {
  if (!ToBeAskedFits(GetDlgItemText(res::IDC_TELEM_TOTAL), GetDlgItemText(res::IDC_TELEM_ASKED))) {
    if (QWidget* asked = GetDlgItem(res::IDC_TELEM_ASKED)) asked->setFocus();
    return;
  }
  if (!UpdateData(1)) return;
  EndDialog(platform::kIdOk);
}

// ---- CTestCfgDlg ----

CTestCfgDlg::CTestCfgDlg(QWidget* parent) : CAppDialog(res::IDD_TEST_CONFIG, parent) {}
CTestCfgDlg::~CTestCfgDlg() = default;

// Gives null when the control is missing and also while the template's placeholder has not been
// replaced yet, so callers test the result.
CTestCfgListCtrl* CTestCfgDlg::BookList() const {
  return dynamic_cast<CTestCfgListCtrl*>(GetDlgItem(res::IDC_TCFG_BOOKS));
}

bool CTestCfgDlg::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_TCFG_RESTRICT, m_nRestrict, save);
  ExchangeCheck(res::IDC_TCFG_CERTIFICATE, m_nShowCertificate, save);
  ExchangeCheck(res::IDC_TCFG_SCORE_DIALOG, m_nShowScoreDialog, save);
  ExchangeDlgItemText(res::IDC_TCFG_PAGE_TITLE, m_strCertificatePageTitle, save);
  ExchangeCheck(res::IDC_TCFG_REVIEW, m_nAllowReview, save);
  return ExchangePercent(*this, res::IDC_TCFG_MINIMUM, m_dMinimumPercent, save);
}

BOOL CTestCfgDlg::OnInitDialog() {
  // Replaces the placeholder of the template with the real list, unless that has happened already;
  // from then on BookList finds it.
  if (QWidget* holder = GetDlgItem(res::IDC_TCFG_BOOKS); holder && !BookList()) {
    auto* list = new CTestCfgListCtrl;
    ui::ReplaceControl(holder, list);
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateDeleteButton(); });
  }
  CAppDialog::OnInitDialog();
  m_testCfg.SetCourseFile(m_pCourseFile);
  CTestCfgListCtrl* list = BookList();
  if (list) {
    // Painting stays off while the list is built. Each way out of this method has to turn it on
    // again, including the one after a failed load.
    list->setUpdatesEnabled(false);
    const int w = list->viewport()->width();
    list->SetColumns("Include\tBook Name\tQuestion Total\tTo be Asked\tOrder", '\t');
    // The Include column shows its check box only.
    if (QTableWidgetItem* include = list->horizontalHeaderItem(0)) include->setText(QString());
    // The shares add up to 320, so they divide the visible width: 640 pixels give 70, 240, 100,
    // 100 and 130. Rounding down keeps the sum within the width.
    const int shares[] = {35, 120, 50, 50, 65};
    for (int c = 0; c < 5; ++c) list->setColumnWidth(c, w * shares[c] / 320);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->SetEditColumn(3);
    list->SetComboColumn(4);
  }
  // A failed load ends the dialog only for an existing test. A new one has no file to read yet and
  // goes on with the values m_testCfg holds.
  const BOOL loaded = LoadTestCfg(m_strTstName);
  if (!loaded && !m_bNew) {
    AppMessageBoxOK(kMsgLoadFailed, "Error loading data from TST file");
    if (list) list->setUpdatesEnabled(true);
    EndDialog(platform::kIdCancel);
    return 1;
  }
  FillBookList();
  SetDlgItemText(res::IDC_TCFG_TITLE, m_testCfg.GetTitle());
  UpdateDeleteButton();
  if (list) {
    list->AutoSizeColumns();
    list->setUpdatesEnabled(true);
  }
  // The title has to be looked up before UpdateData(0), which then shows it together with the
  // other settings.
  ShowCertificatePageTitle();
  UpdateData(0);
  return 1;
}

// The title is not loaded with the settings; it is looked up from the book id and page GUID.
// Without a view, a book or a matching page the member keeps what it had.
void CTestCfgDlg::ShowCertificatePageTitle() {
  CNavObjBase* book = m_pCorvaneView ? m_pCorvaneView->FindBook(m_nCertificateBookId) : nullptr;
  const int32_t index = book ? book->FindPage(m_nCertificateBookId, m_certificateGuid) : -1;
  if (index >= 0) m_strCertificatePageTitle = book->GetPageTitle(index);
}

BOOL CTestCfgDlg::LoadTestCfg(const std::string& tstName) {
  // The members are copied whatever the result, so a new test starts with the settings of
  // m_testCfg too.
  const BOOL loaded = m_testCfg.Load(tstName);
  m_nRestrict = m_testCfg.m_nRestrictToUsers;
  m_nShowScoreDialog = m_testCfg.m_nShowScoreDialog;
  m_nShowCertificate = m_testCfg.m_nShowCertificate;
  m_nAllowReview = m_testCfg.m_nAllowReview;
  m_dMinimumPercent = m_testCfg.m_dMinimumPercent;
  m_nCertificateBookId = m_testCfg.m_nCertificateBookId;
  m_certificateGuid = m_testCfg.m_certificateGuid;
  m_strCertificateName = m_testCfg.m_strCertificatePageName;
  return loaded;
}

BOOL CTestCfgDlg::SaveTestCfg(const std::string& tstName) {
  UpdateData(1);
  m_testCfg.m_nRestrictToUsers = m_nRestrict;
  m_testCfg.m_nShowScoreDialog = m_nShowScoreDialog;
  m_testCfg.m_nShowCertificate = m_nShowCertificate;
  m_testCfg.m_nAllowReview = m_nAllowReview;
  m_testCfg.m_dMinimumPercent = m_dMinimumPercent;
  m_testCfg.m_nCertificateBookId = m_nCertificateBookId;
  m_testCfg.m_certificateGuid = m_certificateGuid;
  m_testCfg.m_strCertificatePageName = m_strCertificateName;
  return m_testCfg.Save(tstName);
}

void CTestCfgDlg::AddRow(const TestCfgRow& row) {
  CTestCfgListCtrl* list = BookList();
  if (!list) return;
  // The leading tab leaves the first column without text, since that column shows the check box.
  const std::string text =
      "\t" + row.bookName + "\t" + row.questionTotal + "\t" + row.toBeAsked + "\t" + TestOrderText(row.order);
  // The order goes in twice: as the row's data, which ReadRows reads back, and as text for the
  // last column. When no row was made, m_rowElements must not grow either, or all later rows would
  // point at the wrong element.
  const int index = list->AddRow(row.order, text, '\t');
  if (index < 0) return;
  list->SetCheck(index, row.include);
  m_rowElements.push_back(row.element);
}

// Gathers title, file name and question count of each open book, skipping empty places, and leaves
// it to TieBooksToElements to match them with the stored elements. Without a book list the rows
// come from the elements alone.
void CTestCfgDlg::FillBookList() {
  std::vector<TestCfgBook> books;
  for (int32_t i = 0; m_pBooks && i < m_pBooks->GetCount(); ++i) {
    CNavObjBase* book = m_pBooks->GetAt(i);
    if (!book) continue;
    books.push_back({book->GetTitle(), book->GetFileName(), book->GetScoreRecord().GetSize()});
  }
  for (const TestCfgRow& row : TieBooksToElements(m_testCfg, books)) AddRow(row);
}

std::vector<TestCfgRow> CTestCfgDlg::ReadRows() const {
  std::vector<TestCfgRow> rows;
  CTestCfgListCtrl* list = BookList();
  // Stops at the shorter of the list and m_rowElements, so a row without an element index is never
  // read.
  for (int r = 0; list && r < list->rowCount() && r < static_cast<int>(m_rowElements.size()); ++r) {
    TestCfgRow row;
    row.element = m_rowElements[static_cast<size_t>(r)];
    row.include = list->GetCheck(r);
    row.bookName = list->GetItemText(r, 1);
    row.questionTotal = list->GetItemText(r, 2);
    row.toBeAsked = list->GetItemText(r, 3);
    row.order = static_cast<int32_t>(list->GetItemData(r));
    rows.push_back(std::move(row));
  }
  return rows;
}

void CTestCfgDlg::OnOK() {
  // A minimum percent that is refused has already shown its message, so the dialog just stays
  // open.
  if (!UpdateData(1)) return;
  const std::string title = GetDlgItemText(res::IDC_TCFG_TITLE);
  if (title.empty()) {
    AppMessageBox(kMsgNoName, "You must give the test a name.", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  m_testCfg.SetTitle(title);
  // Title and rows have to be in m_testCfg before SaveTestCfg, which adds only the settings held
  // in members and then writes the file.
  StoreRowsInElements(m_testCfg, ReadRows());
  if (!SaveTestCfg(m_strTstName)) {
    AppMessageBoxOK(kMsgSaveFailed, "Error saving data to TST file");
    // The dialog stays open after a failed save, so the author's entries are still there for
    // another try.
    return;
  }
  EndDialog(platform::kIdOk);
}

void CTestCfgDlg::OnCommand(int id, int code) {
  if (code == kBnClicked) {
    switch (id) {
      case res::IDC_TCFG_ADD: OnAddElement(); return;
      case res::IDC_TEST_DELETE: OnDeleteElement(); return;
      case res::IDC_TCFG_SELECT_PAGE: OnSelectCertificatePage(); return;
      default: break;
    }
  }
  CAppDialog::OnCommand(id, code);
}

void CTestCfgDlg::OnSelectCertificatePage() {
  // Takes in what has been typed so far. The UpdateData(0) at the end rewrites the controls from
  // the members and would otherwise undo those entries.
  if (!UpdateData(1)) return;
  if (!m_pCorvaneView) {
    AppMessageBox(kMsgNoView, "m_pCorvaneView is NULL!\nImplementation of this feature is incomplete.",
                  platform::kMbOk | platform::kMbIconStop);
    return;
  }
  // Book id, GUID and name are passed by reference, so the choice lands directly in the members
  // that SaveTestCfg stores. The title is looked up afterwards for display.
  m_pCorvaneView->OnViewToc(m_nCertificateBookId, m_certificateGuid, m_strCertificateName);
  CNavObjBase* book = m_pCorvaneView->FindBook(m_nCertificateBookId);
  const int32_t index = book ? book->FindPage(m_nCertificateBookId, m_certificateGuid) : -1;
  if (index < 0) return;
  m_strCertificatePageTitle = book->GetPageTitle(index);
  UpdateData(0);
}

void CTestCfgDlg::OnAddElement() {
  CTestCfgEditDlg dlg(this);
  if (m_runEditDialog(dlg) != platform::kIdOk) return;
  TestCfgRow row;
  // The element joins m_testCfg at once and the returned index ties the new row to it. The file is
  // not touched until OnOK, so cancelling the dialog drops the addition.
  row.element = m_testCfg.Add(dlg.m_element);
  row.include = dlg.m_element.GetInclude() == 1;
  row.bookName = dlg.m_element.GetBookName();
  row.questionTotal = std::to_string(dlg.m_element.GetQuestionTotal());
  row.toBeAsked = std::to_string(dlg.m_element.GetToBeAsked());
  row.order = dlg.m_element.GetOrder();
  AddRow(row);
}

void CTestCfgDlg::OnDeleteElement() {
  CTestCfgListCtrl* list = BookList();
  const QList<QTableWidgetSelectionRange> ranges = list ? list->selectedRanges() : QList<QTableWidgetSelectionRange>();
  if (ranges.isEmpty()) return;
  if (AppMessageBox(kMsgDeleteElement, "Do you really want to delete selected element?", platform::kMbYesNo) !=
      platform::kIdYes)
    return;
  const int row = ranges.front().topRow();
  list->setUpdatesEnabled(false);
  // Read before the erase, because the row number and the element index can differ. If the rows
  // stand for elements 2, 0 and 1, deleting the first row removes element 2 and leaves 0 and 1;
  // deleting the second removes element 0 and turns 2 and 1 into 1 and 0.
  const int32_t element = m_rowElements[static_cast<size_t>(row)];
  m_testCfg.RemoveAt(element);
  m_rowElements.erase(m_rowElements.begin() + row);
  // The rows after the removed element stand for elements one place further up now.
  for (int32_t& e : m_rowElements)
    if (e > element) --e;
  list->removeRow(row);
  list->setUpdatesEnabled(true);
  UpdateDeleteButton();
}

// Runs on each change of selection and after a deletion, so the button is enabled only while there
// is a row to delete.
void CTestCfgDlg::UpdateDeleteButton() {
  CTestCfgListCtrl* list = BookList();
  if (QWidget* remove = GetDlgItem(res::IDC_TEST_DELETE)) remove->setEnabled(list && !list->selectedRanges().isEmpty());
}

}  // namespace scoring
