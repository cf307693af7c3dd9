/*
 * Drives the configuration dialog and the single-row editor without a user. Most tests build a
 * course, open the dialog over it through OpenConfig, set controls or call the list's
 * OnCellEditEnd as a finished cell edit would, then call accept or reject and look at what the
 * course holds in the TST sub-file. The row editor is tested alone, through its focus handlers and
 * accept. Message boxes are captured rather than shown, so a refusal is checked by its text and by
 * a result that is still 0.
 */
#include "scoring/qt/TestCfgDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPainter>
#include <cstdlib>

#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "resources/TestEditorIds.h"
#include "testsupport/TestEnv.h"
#include "scoring/qt/TestCfgListCtrl.h"
#include "scoring/qt/TestEditors_testing.h"

namespace scoring {
namespace {

using testing_support::CapturedMessages;

// Each book gives its title, its NAV file, its number of questions and its id; the certificate
// test finds Advanced by the 12.
const std::vector<EditorBook> kTwoBooks = {{"Basics", "BASICS.NAV", 4, 11}, {"Advanced", "ADV.NAV", 6, 12}};

// A configuration dialog over the course, initialised as it opens.
std::unique_ptr<CTestCfgDlg> OpenConfig(EditorCourse& c, const std::string& name, bool isNew,
                                        CTestEditorView* view = nullptr) {
  // The members have to be set before EnsureInitialized, because initialising already loads the
  // named test and fills the rows. No modal loop runs, so the caller can work on the controls and
  // call accept itself.
  auto dlg = std::make_unique<CTestCfgDlg>();
  dlg->m_pCourseFile = &c.course.pmt;
  dlg->m_pBooks = &c.books;
  dlg->m_pCorvaneView = view;
  dlg->m_strTstName = name;
  dlg->m_bNew = isNew ? 1 : 0;
  dlg->EnsureInitialized();
  return dlg;
}

// Writes each row as check mark, title, question total, to be asked, order text and item data,
// such as "x Advanced | 6 | 2 | Random | 1". The order appears both as text and as number, so a
// row where the two disagree fails the comparison.
std::vector<std::string> RowTexts(const CTestCfgDlg& dlg) {
  std::vector<std::string> rows;
  CTestCfgListCtrl* list = dlg.BookList();
  for (int r = 0; list && r < list->rowCount(); ++r)
    rows.push_back(std::string(list->GetCheck(r) ? "x" : "-") + " " + list->GetItemText(r, 1) + " | " +
                   list->GetItemText(r, 2) + " | " + list->GetItemText(r, 3) + " | " + list->GetItemText(r, 4) +
                   " | " + std::to_string(list->GetItemData(r)));
  return rows;
}

// Follows a new test from its cleared controls through a refused OK to a saved one, all in one
// dialog, which shows that a refusal leaves it usable.
TEST(TestCfgDlg, ANewTestOpensClearAndIsRefusedWithoutATitle) {
  EditorCourse c(kTwoBooks);
  CapturedMessages boxes;
  auto dlg = OpenConfig(c, "NEW.TST", true);
  EXPECT_TRUE(boxes.boxes.empty()) << "a new test has nothing to load and says nothing";
  for (int id : {res::IDC_TCFG_RESTRICT, res::IDC_TCFG_CERTIFICATE, res::IDC_TCFG_SCORE_DIALOG, res::IDC_TCFG_REVIEW})
    EXPECT_FALSE(dlg->Item<QCheckBox>(id)->isChecked()) << id;
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_MINIMUM), "0");
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_PAGE_TITLE), "");
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_TITLE), "");
  // The rows come from the course's books alone, since nothing is stored yet: unchecked, none to
  // be asked, order 0.
  EXPECT_EQ(RowTexts(*dlg), (std::vector<std::string>{"- Basics | 4 | 0 | Forward | 0", "- Advanced | 6 | 0 | Forward | 0"}));
  // No row is selected yet; selecting one enables the button.
  EXPECT_FALSE(dlg->GetDlgItem(res::IDC_TEST_DELETE)->isEnabled());
  EXPECT_TRUE(dlg->GetDlgItem(res::IDC_TCFG_ADD)->isHidden());

  dlg->accept();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "You must give the test a name.");
  EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  EXPECT_EQ(dlg->result(), 0) << "the dialog stays open";
  EXPECT_EQ(c.course.Read("NEW.TST"), "<none>");

  dlg->SetDlgItemText(res::IDC_TCFG_TITLE, "Quiz");
  dlg->accept();
  EXPECT_EQ(dlg->result(), platform::kIdOk);
  EXPECT_EQ(dlg->GetTitle(), "Quiz");
  const CTestCfg saved = c.Stored("NEW.TST");
  EXPECT_EQ(saved.GetTitle(), "Quiz");
  EXPECT_EQ(DescribeElements(saved), (std::vector<std::string>{"0 BASICS.NAV Basics 4 0 0", "0 ADV.NAV Advanced 6 0 0"}));
  // rfind with position 0 can only match at the very start, so this asks whether the file begins
  // with the tag.
  EXPECT_EQ(c.course.Read("NEW.TST").rfind(kTestCfgTagV2, 0), 0u) << "saved in the newest format";
}

// Shows how rows and stored elements are matched. Rows stand in the order of the course's books
// while the elements keep their stored order, so a row number is not an element number.
TEST(TestCfgDlg, RowsFollowTheCoursesBooksAndGoToTheirOwnElements) {
  // Stored in another order than the course's books, with a book that is gone since, titles and
  // counts that changed since, and a book added since.
  const std::string stored = TstWith("Final", {MakeElement(1, "ADV.NAV", "Old advanced", 2, 2, kTestOrderRandom),
                                               MakeElement(1, "GONE.NAV", "Gone", 9, 4, kTestOrderUserDriven),
                                               MakeElement(0, "BASICS.NAV", "Basics", 4, 1, kTestOrderForward)});
  // ADV.NAV is recognised although its stored title was "Old advanced", so the book file ties an
  // element to its book. Title and question total are then taken from the course (2 becomes 6),
  // while check mark, to be asked and order stay as stored.
  EditorCourse c({{"Basics", "BASICS.NAV", 4, 11}, {"Advanced", "ADV.NAV", 6, 12}, {"Later", "LATER.NAV", 3, 13}},
                 {{"FINAL.TST", stored}});
  auto dlg = OpenConfig(c, "FINAL.TST", false);
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_TITLE), "Final");
  EXPECT_EQ(RowTexts(*dlg), (std::vector<std::string>{"- Basics | 4 | 1 | Forward | 0",
                                                      "x Advanced | 6 | 2 | Random | 1",
                                                      "- Later | 3 | 0 | Forward | 0"}));
  CTestCfgListCtrl* list = dlg->BookList();
  // Row 0 is Basics, which is the third stored element. Saving by row number would put these
  // changes into ADV.NAV.
  list->SetCheck(0, true);
  list->OnCellEditEnd(0, 3, std::string("3"));
  list->OnCellEditEnd(0, 4, std::string("User Driven"));
  list->SetCheck(1, false);
  // An emptied count is accepted and is saved as 0.
  list->OnCellEditEnd(2, 3, std::string(""));
  dlg->accept();
  ASSERT_EQ(dlg->result(), platform::kIdOk);
  // The stored order is kept and Later, which had no element, comes last. GONE.NAV had no row to
  // edit, yet it is still there with its old values, so saving must not drop elements without a
  // row.
  EXPECT_EQ(DescribeElements(c.Stored("FINAL.TST")),
            (std::vector<std::string>{"0 ADV.NAV Advanced 6 2 1", "1 GONE.NAV Gone 9 4 2", "1 BASICS.NAV Basics 4 3 2",
                                      "0 LATER.NAV Later 3 0 0"}));
}

// The order must survive a load and a save with no cell touched. Text and item data are filled
// separately on loading, so both are checked before accept.
TEST(TestCfgDlg, AnOrderLoadedAsRandomStaysRandomWhenSavedUnedited) {
  const std::string stored = TstWith("Final", {MakeElement(1, "BASICS.NAV", "Basics", 4, 2, kTestOrderRandom),
                                               MakeElement(1, "ADV.NAV", "Advanced", 6, 0, kTestOrderUserDriven)});
  EditorCourse c(kTwoBooks, {{"FINAL.TST", stored}});
  auto dlg = OpenConfig(c, "FINAL.TST", false);
  CTestCfgListCtrl* list = dlg->BookList();
  EXPECT_EQ(list->GetItemText(0, 4), "Random");
  EXPECT_EQ(list->GetItemData(0), 1);
  EXPECT_EQ(list->GetItemText(1, 4), "User Driven");
  dlg->accept();
  const CTestCfg saved = c.Stored("FINAL.TST");
  EXPECT_EQ(saved.GetElement(0).GetOrder(), kTestOrderRandom);
  EXPECT_EQ(saved.GetElement(1).GetOrder(), kTestOrderUserDriven);
}

// The desktop's locale as the program's dialogs see it, for the life of the object: the test
// says which it is, whatever the developer's desktop has.
class DesktopLocaleForDialogs {
 public:
  // m_before is initialised before the constructor's body runs, so it holds the earlier default
  // and not the new one.
  explicit DesktopLocaleForDialogs(const QLocale& locale) : m_before(QLocale()) { QLocale::setDefault(locale); }
  // Restoring here also covers an ASSERT that leaves the test early; otherwise later tests would
  // run with the German or French locale.
  ~DesktopLocaleForDialogs() { QLocale::setDefault(m_before); }
  // A copy would restore the old locale a second time, at the end of its own life.
  DesktopLocaleForDialogs(const DesktopLocaleForDialogs&) = delete;
  DesktopLocaleForDialogs& operator=(const DesktopLocaleForDialogs&) = delete;

 private:
  QLocale m_before;
};

// Typed in the desktop's form of numbers (a German author types 72,5) or with a point, as course
// files write them; shown again in the desktop's form, stored the same whatever the desktop.
TEST(TestCfgDlg, MinimumPercentIsTakenFromZeroToOneHundred) {
  const QLocale c = QLocale::c();
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale french(QLocale::French, QLocale::France);
  const char* const kNotANumber = "Please enter a number.";
  const char* const kOutOfRange = "Please enter a number between 0 and 100.";
  // The message decides which fields count. A taken case needs shown and inFile, since both are
  // used as strings; a refused case never reads stored, shown or inFile, so they are 0 and null
  // there.
  const struct {
    const QLocale* desktop;
    const char* typed;
    const char* message;  // null: taken
    double stored;
    const char* shown;    // when the dialog opens again
    const char* inFile;   // the course file's line
  } cases[] = {
      {&c, "100", nullptr, 100.0, "100", "100.000000"},
      {&c, "0", nullptr, 0.0, "0", "0.000000"},
      {&c, "72.5", nullptr, 72.5, "72.5", "72.500000"},
      {&c, " 72.5 ", nullptr, 72.5, "72.5", "72.500000"},
      {&c, "72,5", kNotANumber, 0, nullptr, nullptr},
      {&c, "100.5", kOutOfRange, 0, nullptr, nullptr},
      {&c, "-1", kOutOfRange, 0, nullptr, nullptr},
      {&c, "abc", kNotANumber, 0, nullptr, nullptr},
      {&c, "", kNotANumber, 0, nullptr, nullptr},
      {&german, "72,5", nullptr, 72.5, "72,5", "72.500000"},
      {&german, "72.5", nullptr, 72.5, "72,5", "72.500000"},
      {&german, "0,25", nullptr, 0.25, "0,25", "0.250000"},
      {&german, "100", nullptr, 100.0, "100", "100.000000"},
      {&german, "100,5", kOutOfRange, 0, nullptr, nullptr},
      {&german, "72,5,1", kNotANumber, 0, nullptr, nullptr},
      {&german, "abc", kNotANumber, 0, nullptr, nullptr},
      {&french, "72,5", nullptr, 72.5, "72,5", "72.500000"},
  };
  // Every case gets its own course, so "P.TST" does not exist before accept and a refused case can
  // check that it still does not.
  for (const auto& k : cases) {
    const std::string what = k.desktop->name().toStdString() + " \"" + k.typed + "\"";
    // The locale must be set before the dialog opens and must outlast it, as the number is both
    // read and shown in its form. Being declared first, it is destroyed after the dialogs.
    DesktopLocaleForDialogs desktop(*k.desktop);
    EditorCourse course(kTwoBooks);
    CapturedMessages boxes;
    auto dlg = OpenConfig(course, "P.TST", true);
    dlg->SetDlgItemText(res::IDC_TCFG_TITLE, "Percent");
    dlg->SetDlgItemText(res::IDC_TCFG_MINIMUM, k.typed);
    dlg->accept();
    if (!k.message) {
      EXPECT_TRUE(boxes.boxes.empty()) << what;
      ASSERT_EQ(dlg->result(), platform::kIdOk) << what;
      // Exact comparison works because the number comes back from six decimal places, which hold
      // 72.5 and 0.25 in full.
      EXPECT_EQ(course.Stored("P.TST").m_dMinimumPercent, k.stored) << what;
      // The file holds the number with a point, six places after it, on any desktop.
      EXPECT_NE(course.course.Read("P.TST").find(std::string("\n") + k.inFile + "\r\n"), std::string::npos) << what;
      // Opened as an existing test, so the number shown comes from the file and not from what was
      // typed: "72.5" typed under the German locale comes back as "72,5".
      auto again = OpenConfig(course, "P.TST", false);
      EXPECT_EQ(again->GetDlgItemText(res::IDC_TCFG_MINIMUM), k.shown) << what;
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u) << what;
    EXPECT_EQ(boxes.boxes[0].text, k.message) << what;
    EXPECT_EQ(dlg->result(), 0) << what;
    EXPECT_EQ(course.course.Read("P.TST"), "<none>") << what;
  }
}

// The view of these tests: a table of contents that chooses a page of the Advanced book.
struct ChoosingView : CTestEditorView {
  // Keeps only a reference, so the book array must outlive the view.
  explicit ChoosingView(CNavObjArray& books) : books(books) {}
  CNavObjBase* FindBook(int32_t bookId) const override { return books.FindBookById(bookId); }
  // Fills all three results and returns nonzero, which stands for a page having been chosen;
  // opened counts the calls. Page 1 of book 12 must exist before this is called.
  BOOL OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) override {
    ++opened;
    CNavObjBase* book = books.FindBookById(12);
    bookId = 12;
    guid = book->GetPageGuid(1);
    bookTitle = book->GetTitle();
    return 1;
  }
  CNavObjArray& books;
  int opened = 0;
};

// Goes through the certificate page in three stages: no view to ask, a choice dropped by Cancel,
// and a choice saved by OK and shown again.
TEST(TestCfgDlg, TheCertificatePageIsChosenThroughTheViewAndCancelLeavesTheTestUntouched) {
  const std::string stored = TstWith("Final", {MakeElement(1, "BASICS.NAV", "Basics", 4, 2, kTestOrderForward)});
  EditorCourse c(kTwoBooks, {{"FINAL.TST", stored}});
  CNavObjBase* advanced = c.books.FindBookById(12);
  // Two pages are added because the view chooses page 1, the second one counting from 0; only that
  // page gets a title.
  advanced->AddNewPage("", "", 0, 0);
  advanced->AddNewPage("", "", 0, 0);
  advanced->SetPageEntry(1, 12, CGuid(1), "Well done", "", 0, 0, 0, 0);
  ChoosingView view(c.books);

  {
    // Opened without a view, the command can only report that and must leave the book id at -1,
    // meaning no page chosen.
    CapturedMessages boxes;
    auto dlg = OpenConfig(c, "FINAL.TST", false);
    dlg->OnSelectCertificatePage();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "m_pCorvaneView is NULL!\nImplementation of this feature is incomplete.");
    EXPECT_EQ(dlg->m_nCertificateBookId, -1);
  }
  auto dlg = OpenConfig(c, "FINAL.TST", false, &view);
  dlg->OnSelectCertificatePage();
  EXPECT_EQ(view.opened, 1);
  // Two different titles are kept: the control shows the page's "Well done", the member holds the
  // book's "Advanced".
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_PAGE_TITLE), "Well done");
  EXPECT_EQ(dlg->m_strCertificateName, "Advanced");
  dlg->Item<QCheckBox>(res::IDC_TCFG_CERTIFICATE)->setChecked(true);
  dlg->SetDlgItemText(res::IDC_TCFG_TITLE, "Changed");
  dlg->reject();
  EXPECT_EQ(dlg->result(), platform::kIdCancel);
  // The whole sub-file is compared, so neither the chosen page, the check mark nor the new title
  // has reached it.
  EXPECT_EQ(c.course.Read("FINAL.TST"), stored);

  // Chosen and confirmed, the page is stored and shown again the next time.
  auto again = OpenConfig(c, "FINAL.TST", false, &view);
  again->OnSelectCertificatePage();
  again->accept();
  ASSERT_EQ(again->result(), platform::kIdOk);
  // The id and the guid together identify the page. m_strCertificatePageName receives the book's
  // title, not the page's.
  const CTestCfg saved = c.Stored("FINAL.TST");
  EXPECT_EQ(saved.m_nCertificateBookId, 12);
  EXPECT_EQ(saved.m_certificateGuid, advanced->GetPageGuid(1));
  EXPECT_EQ(saved.m_strCertificatePageName, "Advanced");
  auto reopened = OpenConfig(c, "FINAL.TST", false, &view);
  EXPECT_EQ(reopened->GetDlgItemText(res::IDC_TCFG_PAGE_TITLE), "Well done");
}

// Covers failure on both sides: a load that fails ends the dialog, while a save that fails keeps
// it open with what was typed.
TEST(TestCfgDlg, AnUnreadableTestCancelsAndARefusedSaveKeepsTheDialogOpen) {
  EditorCourse c(kTwoBooks, {{"BAD.TST", "not a test\r\n"}});
  {
    CapturedMessages boxes;
    auto dlg = OpenConfig(c, "BAD.TST", false);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error loading data from TST file");
    // The result is already Cancel when initialising returns, without any call to reject here.
    EXPECT_EQ(dlg->result(), platform::kIdCancel);
    EXPECT_EQ(c.course.Read("BAD.TST"), "not a test\r\n");
  }
  // The last argument makes a course that refuses to be written.
  EditorCourse readOnly(kTwoBooks, {}, false);
  CapturedMessages boxes;
  auto dlg = OpenConfig(readOnly, "NEW.TST", true);
  dlg->SetDlgItemText(res::IDC_TCFG_TITLE, "Quiz");
  dlg->accept();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error saving data to TST file");
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_EQ(dlg->GetDlgItemText(res::IDC_TCFG_TITLE), "Quiz");
}

// Rows and elements are kept in separate lists, so an Add followed by a Delete is where they could
// slip apart.
TEST(TestCfgDlg, AddAndDeleteKeepRowsAndElementsTogether) {
  EditorCourse c(kTwoBooks);
  auto dlg = OpenConfig(c, "NEW.TST", true);
  // Stands in for the modal dialog, which would wait for a user: it fills m_element as the author
  // would and answers OK.
  dlg->m_runEditDialog = [](CTestCfgEditDlg& edit) {
    edit.m_element = MakeElement(1, "EXTRA.NAV", "Extra", 5, 2, kTestOrderRandom);
    return static_cast<int>(platform::kIdOk);
  };
  dlg->OnAddElement();
  EXPECT_EQ(RowTexts(*dlg).back(), "x Extra | 5 | 2 | Random | 1");
  CTestCfgListCtrl* list = dlg->BookList();
  list->selectRow(0);
  EXPECT_TRUE(dlg->GetDlgItem(res::IDC_TEST_DELETE)->isEnabled());
  {
    // Answers the question that Delete asks. The inner scope ends this answer before "yes" is set
    // up below.
    testing_support::ScopedAnswers no("no");
    dlg->OnDeleteElement();
    EXPECT_EQ(list->rowCount(), 3);
  }
  testing_support::ScopedAnswers yes("yes");
  // Removes Basics, so Advanced moves up to row 0 and Extra to row 1.
  dlg->OnDeleteElement();
  ASSERT_EQ(list->rowCount(), 2);
  // Row 1 must now lead to Extra. An element index left over from before the deletion would point
  // at the wrong element or past the end.
  list->OnCellEditEnd(1, 3, std::string("1"));
  dlg->SetDlgItemText(res::IDC_TCFG_TITLE, "Quiz");
  dlg->accept();
  // The deleted book is gone from the file as well, and Extra carries the edited count of 1
  // instead of 2.
  EXPECT_EQ(DescribeElements(c.Stored("NEW.TST")),
            (std::vector<std::string>{"0 ADV.NAV Advanced 6 0 0", "1 EXTRA.NAV Extra 5 1 1"}));
}

// Checks the rule 0 <= to be asked <= question total at the three places that enforce it: leaving
// the total, leaving To Be Asked, and OK.
TEST(TestCfgDlg, TheElementEditorKeepsToBeAskedWithinTheTotal) {
  CapturedMessages boxes;
  CTestCfgEditDlg edit;
  // The order 7 lies outside the choices 0 to 2 on purpose.
  edit.m_element = MakeElement(0, "BASICS.NAV", "Basics", 10, 8, 7);
  edit.EnsureInitialized();
  EXPECT_EQ(edit.GetDlgItemText(res::IDC_TELEM_TOTAL), "10");
  EXPECT_EQ(edit.GetDlgItemText(res::IDC_TELEM_ASKED), "8");
  EXPECT_EQ(edit.Item<QComboBox>(res::IDC_TELEM_ORDER)->currentText().toStdString(), "Forward")
      << "an order that is no choice shows Forward";
  // Lowering the total lowers To Be Asked with it.
  edit.SetDlgItemText(res::IDC_TELEM_TOTAL, "5");
  // The handlers are called directly, so the test does not depend on real focus changes. With the
  // total at 5, the 8 to be asked is cut to 5.
  edit.OnKillFocusQuestionTotal();
  EXPECT_EQ(edit.GetDlgItemText(res::IDC_TELEM_ASKED), "5");
  // A To Be Asked above the total is refused and the text before it comes back.
  edit.OnSetFocusToBeAsked();
  // The "5" was remembered when the focus came in; leaving with 6 restores that text, so the two
  // handlers must run in this order.
  edit.SetDlgItemText(res::IDC_TELEM_ASKED, "6");
  edit.OnKillFocusToBeAsked();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "\"To be asked\" must be from 0 to \"Question total\"");
  EXPECT_EQ(edit.GetDlgItemText(res::IDC_TELEM_ASKED), "5");
  // OK stays while the counts disagree.
  edit.SetDlgItemText(res::IDC_TELEM_ASKED, "9");
  edit.accept();
  EXPECT_EQ(edit.result(), 0);
  edit.SetDlgItemText(res::IDC_TELEM_ASKED, "5");
  // The position in the box is the order number, and 2 is User Driven.
  edit.Item<QComboBox>(res::IDC_TELEM_ORDER)->setCurrentIndex(2);
  edit.Item<QCheckBox>(res::IDC_TELEM_INCLUDE)->setChecked(true);
  edit.accept();
  EXPECT_EQ(edit.result(), platform::kIdOk);
  EXPECT_EQ(edit.m_element.GetQuestionTotal(), 5);
  EXPECT_EQ(edit.m_element.GetToBeAsked(), 5);
  EXPECT_EQ(edit.m_element.GetOrder(), kTestOrderUserDriven);
  EXPECT_EQ(edit.m_element.GetInclude(), 1);
  // The editor has not touched the book file, so the element still belongs to the same book.
  EXPECT_EQ(edit.m_element.GetBookFile(), "BASICS.NAV");
}

// Opens the Order cell by real clicks, checks where the box stands and saves a picture of it.
TEST(TestCfgDlg, DemoTheOrderCellOpenWithItsDropDown) {
  const std::string stored = TstWith("Final exam", {MakeElement(1, "BASICS.NAV", "Basics", 4, 2, kTestOrderRandom)});
  EditorCourse c(kTwoBooks, {{"FINAL.TST", stored}});
  auto dlg = OpenConfig(c, "FINAL.TST", false);
  // The list must be shown first, as the clicks and the box's position depend on its laid-out
  // geometry.
  dlg->show();
  CTestCfgListCtrl* list = dlg->BookList();
  ASSERT_EQ(list->rowCount(), 2);
  // The author's two clicks on the Order cell: the first focuses the row, the second opens the box.
  ClickCell(list, 0, 4);
  ClickCell(list, 0, 4);
  auto* combo = dynamic_cast<CInPlaceCombo*>(list->OpenEditor());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText().toStdString(), "Random");
  // The middle of the box lies on the middle of the row: in a row 30 high, a box 24 high starts at
  // 3, and 3 + 12 is 15.
  EXPECT_EQ(combo->y() + combo->height() / 2, list->rowViewportPosition(0) + list->rowHeight(0) / 2);
  combo->showPopup();
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());
  // The drop-down is a window of its own: it is painted into the dialog's picture where it stands.
  QPixmap shot = dlg->grab();
  {
    QPainter painter(&shot);
    painter.drawPixmap(dlg->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  // The environment variable chooses where the picture goes; without it a temporary folder is
  // used.
  const char* demo = std::getenv("CORVANE_DEMO_DIR");
  const std::string folder = demo ? demo : testenv::MakeTempDir("test-config");
  EXPECT_TRUE(shot.save(QString::fromStdString(folder + "/test-config-order.png")));
  // Closing the drop-down also ends the edit. Random was still selected, so text and number stay
  // as they were.
  combo->hidePopup();
  EXPECT_EQ(list->GetItemText(0, 4), "Random");
  EXPECT_EQ(list->GetItemData(0), kTestOrderRandom);
}

}  // namespace
}  // namespace scoring
