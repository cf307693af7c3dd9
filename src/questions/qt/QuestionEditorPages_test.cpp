// The shared pages of the question editors, each made as an editor makes it: what each kind of
// question leaves usable, the change notices of the scoring page, the refused values and the
// window page's font.
#include "questions/qt/QuestionEditorPages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Settings.h"
#include "foundation/qt/AppEdit.h"
#include "foundation/qt/AppTabCtrl.h"
#include "platform/CommandTarget.h"
#include "platform/qt/ChildWindows.h"
#include "questions/QuestionEditorRules.h"
#include "resources/QuestionEditorIds.h"
#include "storage/CorvaneDoc.h"
#include "storage/StorageTestSupport.h"

namespace questions {
namespace {

// The editor's side of the change notice: a window that counts the commands posted to it.
class NoticeCounter : public QWidget, public platform::CommandTarget {
 public:
  // The count rises only when the command reaches this window, so a posted notice shows in notices
  // only after the event queue has run.
  NoticeCounter() {
    MapCommand(res::IDC_QUEST_MODIFIED, [this] { ++notices; });
  }
  int notices = 0;
};

// A control that is not on the page fails the test with its id and then counts as not usable, so
// the loops of the tests go on without touching a null pointer.
bool UsableOn(const CTemplateHost& page, int id) {
  QWidget* w = page.GetDlgItem(id);
  EXPECT_NE(w, nullptr) << id;
  return w && platform::IsWindowEnabled(w);
}

// Asks isHidden and not isVisible: a child of a window that was never shown is invisible in any
// case, while isHidden tells whether the control itself was hidden. A missing control fails the
// test and counts as not hidden.
bool HiddenOn(const CTemplateHost& page, int id) {
  QWidget* w = page.GetDlgItem(id);
  EXPECT_NE(w, nullptr) << id;
  return w && w->isHidden();
}

// The event is sent straight to the control, so no window has to be active or really hold the
// focus. Running the queue afterwards delivers a notice the control's handler posted, which lets
// the caller read the counter at once.
void LoseFocus(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
  QApplication::processEvents();
}

// The order of the members matters. The page is declared last and so destroyed first, while the
// owner it points to and its parent widget still exist; it leaves the parent's children before the
// parent would delete them.
struct ScoringPageFixture {
  QWidget parent;
  NoticeCounter owner;
  CPageQuestScoring page;

  // The kind, the window to notify and the answer are set before Create, and the queue is run
  // after it, so that a test starts with nothing from the set-up still waiting.
  explicit ScoringPageFixture(int32_t kind = kScoringKindChoice) {
    LoadAppSettings();
    page.m_nQuestionType = kind;
    page.m_nNotifyCommand = res::IDC_QUEST_MODIFIED;
    page.m_pNotifyWnd = &owner;
    page.m_answer.m_nType = kAnswerIncorrect;
    page.m_answer.m_nPoints = 0;
    page.Create(&parent);
    QApplication::processEvents();
  }
  ~ScoringPageFixture() { UnloadAppSettings(); }
  QLineEdit* Edit(int id) { return page.Item<QLineEdit>(id); }
};

// Usable and hidden are checked apart, because a control can be one without the other: matching
// expects its retry formulas enabled but hidden, and multiple multiple choice expects them shown
// but disabled.
TEST(QuestionEditorPages, ScoringControlsOfEachKind) {
  struct Case {
    const char* what;
    int32_t kind;
    BOOL restrict;
    BOOL showRetry;
    bool incorrect, correct, randomize, formulas, retryShown;
  };
  const Case cases[] = {
      {"matching", kScoringKindMatching, 1, 0, false, false, true, true, false},
      {"ordered", kScoringKindOrdered, 0, 1, false, false, true, true, true},
      {"multiple multiple choice", kScoringKindMultiple, 0, 1, true, true, true, false, true},
      {"multiple choice", kScoringKindChoice, 0, 1, true, true, true, true, true},
      {"fill in the blank", kScoringKindNone, 1, 1, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    // The parent is made before the page in each round, so the page goes first when the round
    // ends.
    QWidget parent;
    CPageQuestScoring page;
    page.m_nQuestionType = c.kind;
    page.m_bRestrictAnswerType = c.restrict;
    page.m_bShowRetryOptions = c.showRetry;
    page.Create(&parent);
    EXPECT_EQ(UsableOn(page, res::IDC_QSCORE_INCORRECT), c.incorrect) << c.what;
    EXPECT_EQ(UsableOn(page, res::IDC_QSCORE_CORRECT), c.correct) << c.what;
    EXPECT_FALSE(UsableOn(page, res::IDC_QSCORE_LINK)) << c.what;
    EXPECT_TRUE(HiddenOn(page, res::IDC_QSCORE_LINK)) << c.what;
    EXPECT_EQ(UsableOn(page, res::IDC_QSCORE_RANDOMIZE), c.randomize) << c.what;
    // These six ids are the retry formula radios, in the order of their stored values.
    for (int id : {848, 836, 838, 841, 844, 855}) {
      EXPECT_EQ(UsableOn(page, id), c.formulas) << c.what << " " << id;
      EXPECT_EQ(HiddenOn(page, id), !c.retryShown) << c.what << " " << id;
    }
    // Only the showing of these three is compared; whether they are enabled is not part of a case.
    for (int id : {res::IDC_QSCORE_RETRIES, 1133, 1135})
      EXPECT_EQ(HiddenOn(page, id), !c.retryShown) << c.what << " " << id;
    // The points stay on show for every kind in the table, even for matching, where both answer
    // radios are disabled.
    EXPECT_FALSE(HiddenOn(page, res::IDC_QSCORE_POINTS)) << c.what;
  }
}

// Each value makes the trip from member to radio and back on a page of its own, so no checked
// radio is left over from the value before.
TEST(QuestionEditorPages, EachRetryFormulaIsItsRadioAndComesBackUnchanged) {
  // The position in this table is the stored value: 3 stands for radio 841, "1/3 less per retry".
  // Changing the order changes what the loops below expect.
  const std::pair<int, const char*> radios[] = {{848, "No Credit"},          {836, "Full Credit"},
                                                {838, "1/2 less per retry"}, {841, "1/3 less per retry"},
                                                {844, "1/4 less per retry"}, {855, "1/5 less per retry"}};
  for (int32_t value = 0; value < 6; ++value) {
    ScoringPageFixture f;
    f.page.m_nRetryFormula = value;
    // ExchangeData(0) fills the controls from the members; ExchangeData(1) reads the controls back
    // into the members.
    ASSERT_TRUE(f.page.ExchangeData(0));
    for (int32_t other = 0; other < 6; ++other) {
      auto* radio = f.page.Item<QRadioButton>(radios[other].first);
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(radio->isChecked(), other == value) << value << " " << other;
      EXPECT_EQ(radio->text().toStdString(), radios[other].second);
    }
    // A value that belongs to none of the radios is put in the member first. Without it the last
    // check would pass even if ExchangeData(1) wrote nothing.
    f.page.m_nRetryFormula = -5;
    ASSERT_TRUE(f.page.ExchangeData(1));
    EXPECT_EQ(f.page.m_nRetryFormula, value);
  }
  ScoringPageFixture f;
  // The same path from the user's side: a click on the last radio must be stored as 5.
  f.page.Item<QRadioButton>(855)->click();
  ASSERT_TRUE(f.page.ExchangeData(1));
  EXPECT_EQ(f.page.m_nRetryFormula, 5);
}

TEST(QuestionEditorPages, CorrectAnswerWritesTheDefaultPointsAndPostsOnce) {
  ScoringPageFixture f;
  // An edit of the user's own is made and announced first, then the counter is cleared. What is
  // counted afterwards comes from the radio alone, and the "1" it writes has to replace a "4".
  f.Edit(res::IDC_QSCORE_POINTS)->setText("4");
  LoseFocus(f.Edit(res::IDC_QSCORE_POINTS));
  f.owner.notices = 0;
  f.page.Item<QRadioButton>(res::IDC_QSCORE_CORRECT)->click();
  EXPECT_EQ(f.owner.notices, 0) << "the notice is posted, not sent";
  QApplication::processEvents();
  EXPECT_EQ(f.Edit(res::IDC_QSCORE_POINTS)->text().toStdString(), "1");
  // The type and the points are already in the members here, although the test never calls
  // ExchangeData(1).
  EXPECT_EQ(f.page.m_answer.m_nType, kAnswerCorrect);
  EXPECT_EQ(f.page.m_answer.m_nPoints, 1);
  EXPECT_EQ(f.owner.notices, 1);
  LoseFocus(f.Edit(res::IDC_QSCORE_POINTS));
  EXPECT_EQ(f.owner.notices, 1) << "the points the radio wrote were announced already";

  // Going back writes 0 points and posts one notice more, which makes two since the counter was
  // cleared.
  f.page.Item<QRadioButton>(res::IDC_QSCORE_INCORRECT)->click();
  QApplication::processEvents();
  EXPECT_EQ(f.Edit(res::IDC_QSCORE_POINTS)->text().toStdString(), "0");
  EXPECT_EQ(f.owner.notices, 2);
}

TEST(QuestionEditorPages, EditedPointsPostOnceWhenTheFocusLeaves) {
  ScoringPageFixture f;
  QLineEdit* points = f.Edit(res::IDC_QSCORE_POINTS);
  // Leaving the field before anything was typed shows that filling it during Create did not mark
  // it as edited.
  LoseFocus(points);
  EXPECT_EQ(f.owner.notices, 0) << "loading the page is no edit";
  // The edit only sets the mark; the notice waits until the focus leaves. QLineEdit's setText
  // emits textChanged but not textEdited, so the mark must not depend on the latter.
  points->setText("-3");
  EXPECT_EQ(f.page.m_bPointsEdited, 1);
  LoseFocus(points);
  EXPECT_EQ(f.owner.notices, 1);
  // The first loss of focus used up the edit, so a second one without new text adds nothing.
  LoseFocus(points);
  EXPECT_EQ(f.owner.notices, 1);

  QWidget parent;
  CPageQuestScoring silent;  // no window to tell
  silent.Create(&parent);
  silent.Item<QLineEdit>(res::IDC_QSCORE_POINTS)->setText("2");
  LoseFocus(silent.Item<QLineEdit>(res::IDC_QSCORE_POINTS));
  // The mark is cleared even with nobody to tell, and the other page's counter still stands at 1.
  EXPECT_EQ(silent.m_bPointsEdited, 0);
  EXPECT_EQ(f.owner.notices, 1);
}

// Each case starts from 3 stored retries, a number that no case enters, so a refused text can be
// told from a taken one by what the member holds afterwards.
TEST(QuestionEditorPages, RetriesAndPointsRefusedByTheDataExchange) {
  struct Case {
    const char* retries;
    bool taken;
    uint32_t stored;
    const char* message;
  };
  // Both ends of the range, 0 and 10000, are taken. 10001 is a number but too large and gets the
  // range message, while "-1" and "ten" are not read as unsigned numbers and get the other one.
  const Case cases[] = {
      {"10001", false, 3, "Please enter an integer between 0 and 10000."},
      {"0", true, 0, nullptr},
      {"10000", true, 10000, nullptr},
      {"-1", false, 3, "Please enter a positive integer."},
      {"ten", false, 3, "Please enter a positive integer."},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, made before the page, so that the list compared below holds
    // the messages of this case only.
    storagetest::MessageRecorder boxes;
    ScoringPageFixture f;
    f.page.m_nRetries = 3;
    f.page.ExchangeData(0);
    f.Edit(res::IDC_QSCORE_RETRIES)->setText(c.retries);
    EXPECT_EQ(f.page.ExchangeData(1) != 0, c.taken) << c.retries;
    EXPECT_EQ(f.page.m_nRetries, c.stored) << c.retries;
    // A taken value expects an empty list, so a message box shown for it would fail the case as
    // well.
    const std::vector<std::string> expected = c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(boxes.Texts(), expected) << c.retries;
  }
}

TEST(QuestionEditorPages, RefusedPointsStopTheSaveAtThatField) {
  storagetest::MessageRecorder boxes;
  ScoringPageFixture f;
  f.page.m_nRetries = 3;
  f.page.m_nRetryFormula = 1;
  f.page.ExchangeData(0);
  // Four controls are changed, and only the points hold a text that is refused. Each new value
  // differs from its member, so the members show how far the exchange got: radio 844 would be
  // stored as 4, and "9" would be valid retries.
  f.page.Item<QAbstractButton>(res::IDC_QSCORE_RANDOMIZE)->setChecked(true);
  f.page.Item<QRadioButton>(844)->setChecked(true);
  f.Edit(res::IDC_QSCORE_RETRIES)->setText("9");
  f.Edit(res::IDC_QSCORE_POINTS)->setText("1.5");
  // A refused exchange is not rolled back: what was read before the bad field stays in the
  // members, and what comes after it keeps its old value.
  EXPECT_FALSE(f.page.ExchangeData(1));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_EQ(f.page.m_bRandomize, 1) << "exchanged before the points";
  EXPECT_EQ(f.page.m_nRetryFormula, 1) << "exchanged after them";
  EXPECT_EQ(f.page.m_nRetries, 3u);
}

TEST(QuestionEditorPages, PasswordAndHiddenOfEachEditor) {
  struct Case {
    const char* what;
    BOOL allowPassword, allowHidden;
    bool password, hidden;
  };
  // The first row is the one to watch: with both allowed, the password box is usable and the
  // hidden box is not, so allowing a password rules out hiding.
  const Case cases[] = {
      {"fill in the blank", 1, 1, true, false},
      {"multiple choice", 0, 1, false, true},
      {"matching", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    QWidget parent;
    CPageQuestWindow page;
    page.m_bAllowPassword = c.allowPassword;
    page.m_bAllowHidden = c.allowHidden;
    page.Create(&parent);
    EXPECT_EQ(UsableOn(page, res::IDC_QWND_PASSWORD), c.password) << c.what;
    EXPECT_EQ(UsableOn(page, res::IDC_QWND_HIDDEN), c.hidden) << c.what;
    EXPECT_TRUE(UsableOn(page, res::IDC_QWND_TRANSPARENT)) << c.what;
  }
}

TEST(QuestionEditorPages, CustomFontOffResetsTheColour) {
  QWidget parent;
  CPageQuestWindow off;
  // The colour is set although the custom font is off, so that the 0 after Create proves a reset
  // and not merely a default.
  off.m_crFontColor = 0x0000FF;
  off.Create(&parent);
  EXPECT_EQ(off.m_crFontColor, 0u);
  EXPECT_FALSE(UsableOn(off, res::IDC_QWND_BROWSE));
  EXPECT_FALSE(UsableOn(off, res::IDC_QWND_SAMPLE));
  ASSERT_NE(off.Sample(), nullptr);
  EXPECT_EQ(off.Sample()->text().toStdString(), "Sample Text");

  CPageQuestWindow on;
  on.m_bUseCustomFont = 1;
  on.m_crFontColor = 0x0000FF;
  // 700 is the bold weight of a Windows font record; the sample's Qt font has to come out bold
  // from it.
  on.m_font.lfWeight = 700;
  on.Create(&parent);
  EXPECT_EQ(on.m_crFontColor, 0x0000FFu);
  EXPECT_TRUE(UsableOn(on, res::IDC_QWND_BROWSE));
  ASSERT_NE(on.Sample(), nullptr);
  EXPECT_EQ(on.Sample()->GetTextColor(), 0x0000FFu);
  EXPECT_TRUE(on.Sample()->font().bold());

  // Turning it off gives the sample the interface font back; the colour is kept for the record.
  on.Item<QAbstractButton>(res::IDC_QWND_USE_FONT)->click();
  // The click alone changes the member here, without a call of ExchangeData.
  EXPECT_EQ(on.m_bUseCustomFont, 0);
  EXPECT_FALSE(UsableOn(on, res::IDC_QWND_BROWSE));
  EXPECT_FALSE(on.Sample()->CustomColoursOn());
  EXPECT_FALSE(on.Sample()->font().bold());
}

// Values are loaded by Create, two are changed by clicks and all are read back; the two left alone
// show that the exchange does not disturb what the user did not touch.
TEST(QuestionEditorPages, WindowValuesGoBothWays) {
  QWidget parent;
  CPageQuestWindow page;
  page.m_bTransparent = 1;
  page.m_nBorder = 2;
  page.m_bHidden = 1;
  page.m_nAnswerParsing = 2;
  page.Create(&parent);
  // The value 2 selects a different radio in each group: the second border style and the regex
  // parsing.
  EXPECT_TRUE(page.Item<QRadioButton>(res::IDC_QWND_BORDER_STYLE2)->isChecked());
  EXPECT_TRUE(page.Item<QRadioButton>(res::IDC_QWND_PARSE_REGEX)->isChecked());
  page.Item<QRadioButton>(res::IDC_QWND_BORDER_STYLE1)->click();
  // The box was loaded as checked, so this click turns it off and 0 is expected below.
  page.Item<QAbstractButton>(res::IDC_QWND_TRANSPARENT)->click();
  ASSERT_TRUE(page.ExchangeData(1));
  EXPECT_EQ(page.m_nBorder, 1);
  EXPECT_EQ(page.m_bTransparent, 0);
  EXPECT_EQ(page.m_bHidden, 1);
  EXPECT_EQ(page.m_nAnswerParsing, 2);
}

TEST(QuestionEditorPages, ActionPagesShowDescriptionsAndKeepTheActions) {
  QWidget parent;
  CPageQuestFeedback feedback;
  // The ids are chosen for their known descriptions: 4 and 258 here, 256 for the jump page below.
  feedback.m_feedbackAction.m_nActionId = 4;
  feedback.m_secondFeedbackAction.m_nActionId = 258;
  feedback.Create(&parent);
  feedback.ExchangeData(0);
  EXPECT_EQ(feedback.GetDlgItemText(res::IDC_QFEED_FIRST_TEXT), "Play audio file");
  EXPECT_EQ(feedback.GetDlgItemText(res::IDC_QFEED_SECOND_TEXT), "Go to next page.");
  // The action editor cancels at once: the action stays as it was, its description is shown again.
  feedback.SetDlgItemText(res::IDC_QFEED_FIRST_TEXT, "stale");
  feedback.Item<QAbstractButton>(res::IDC_QFEED_FIRST_CONFIGURE)->click();
  EXPECT_EQ(feedback.m_feedbackAction.m_nActionId, 4);
  // After the cancelled edit the action must hold no view pointer.
  EXPECT_EQ(feedback.m_feedbackAction.m_pView, nullptr);
  EXPECT_EQ(feedback.GetDlgItemText(res::IDC_QFEED_FIRST_TEXT), "Play audio file");

  CPageQuestJump jump;
  jump.m_jumpAction.m_nActionId = 256;
  jump.Create(&parent);
  jump.ExchangeData(0);
  EXPECT_EQ(jump.GetDlgItemText(res::IDC_QJUMP_TEXT), "Go to first page.");
  jump.Item<QAbstractButton>(res::IDC_QJUMP_CONFIGURE)->click();
  EXPECT_EQ(jump.m_jumpAction.m_nActionId, 256);
  // The jump page has one action, so its second text stays empty.
  EXPECT_EQ(jump.GetDlgItemText(res::IDC_QJUMP_SECOND_TEXT), "");
}

TEST(QuestionEditorPages, ReportNameAndCategories) {
  storagetest::MessageRecorder boxes;
  QWidget parent;
  CPageQuestReport alone;
  alone.m_strReportName = "from the record";
  alone.Create(&parent);
  // With no document and no question set, Create replaces the name given above by one built from
  // the defaults, in which page and number are both -1.
  EXPECT_EQ(alone.m_strReportName, "Unknown Type, Page: -1,  #: -1");
  EXPECT_EQ(alone.Item<QComboBox>(res::IDC_QREPORT_CATEGORY)->count(), 0);
  EXPECT_TRUE(HiddenOn(alone, res::IDC_QREPORT_EDIT_CATEGORIES));
  // The editor names the question once the page exists; the name field keeps 80 characters.
  alone.m_strReportName = std::string(90, 'q');
  alone.ExchangeData(0);
  ASSERT_TRUE(alone.ExchangeData(1));
  EXPECT_EQ(alone.m_strReportName, std::string(80, 'q'));
  // Called directly, since the button that would lead here is hidden.
  alone.OnEditCategories();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"PageQuestReport: Function Not Implemented."});

  CCorvaneDoc doc;  // a document starts with one category of its own
  // The document's own category has index 0, so "Geography" becomes 1 and "History" 2, which is
  // the category preselected below.
  doc.AddCategory("Geography");
  doc.AddCategory("History");
  CPageQuestReport withDoc;
  withDoc.m_pDocument = &doc;
  withDoc.m_nCategory = 2;
  withDoc.Create(&parent);
  auto* combo = withDoc.Item<QComboBox>(res::IDC_QREPORT_CATEGORY);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2).toStdString(), "History");
  // Each item carries its category's index as data, here the same as its row.
  EXPECT_EQ(combo->itemData(2).toInt(), 2);
  EXPECT_EQ(combo->currentIndex(), 2);
}

TEST(QuestionEditorPages, TheButtonPageOffersNothing) {
  QWidget parent;
  CPageQuestButton page;
  page.Create(&parent);
  int controls = 0;
  for (QWidget* w : platform::ChildWindows(&page)) {
    const int id = platform::WindowId(w);
    // Children with these ids are left out of both the count and the check.
    if (id == 0 || id == 0xFFFF) continue;
    ++controls;
    // The two group frames are expected to stay enabled; every other control counted here must be
    // disabled.
    const bool frame = id == res::IDC_QPAGE_GROUP1 || id == res::IDC_QPAGE_GROUP2;
    EXPECT_EQ(platform::IsWindowEnabled(w), frame) << id;
  }
  // Guards the loop above, which would pass without checking anything if the page had no controls.
  EXPECT_EQ(controls, 9);
}

TEST(QuestionEditorPages, PagesInATabControlFollowTheirTabs) {
  QWidget dialog;
  CAppTabCtrl tabs(&dialog);
  tabs.setGeometry(0, 0, 600, 400);
  CPageQuestScoring scoring;
  CPageQuestFeedback feedback;
  CPageQuestJump jump;
  AddQuestionPage(tabs, scoring, "&Scoring");
  AddQuestionPage(tabs, feedback, "&Feedback");
  AddQuestionPage(tabs, jump, "&Jump");
  ShowFirstQuestionPage(tabs, scoring);
  // isVisible is true only when all ancestors are shown as well, so the dialog has to be shown
  // before the pages can be compared.
  dialog.show();
  QApplication::processEvents();
  ASSERT_EQ(tabs.GetItemCount(), 3);
  EXPECT_EQ(tabs.GetItemText(1), "&Feedback");
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(scoring.isVisible());
  EXPECT_FALSE(feedback.isVisible());
  EXPECT_GT(scoring.y(), tabs.GetItemRect(0).bottom()) << "the page lies below the tab row";
  // Jumps over the middle tab, then goes back to it below, so pages are switched in both
  // directions.
  tabs.ChangeSelection(2);
  EXPECT_TRUE(jump.isVisible());
  EXPECT_FALSE(scoring.isVisible());
  EXPECT_FALSE(feedback.isVisible());
  // The pages take turns in the same place.
  EXPECT_EQ(jump.pos(), scoring.pos());
  tabs.ChangeSelection(1);
  EXPECT_TRUE(feedback.isVisible());
  EXPECT_FALSE(jump.isVisible());
  dialog.hide();
}

}  // namespace
}  // namespace questions
