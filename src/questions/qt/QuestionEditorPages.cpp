/*
 * Moves question settings between editor pages and the data of a question. On each page
 * DoDataExchange carries values both ways: 0 loads the controls from the members, 1 saves the
 * controls into them. BuildSharedQuestionPages fills and creates the pages,
 * SaveSharedQuestionPages reads the controls back, and StoreSharedQuestionPages copies the members
 * into the record, so saving has to come before storing. Creating a page runs its OnInitDialog,
 * which reads some members and overwrites others; that decides which values are set before
 * creation and which after.
 */
#include "questions/qt/QuestionEditorPages.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppEdit.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/FontChooser.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "questions/QuestionEditorRules.h"
#include "resources/QuestionEditorIds.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"

namespace {

// Base for the message numbers used here; the report page's message is 132001.
constexpr uint32_t kMsgQuestPages = 132000;

// A radio group exchanged with a stored value: a value no radio stands for (a record may hold
// one) checks none, and saving a group without a checked radio keeps that value instead of
// storing "none".
void ExchangeStoredRadio(CTemplateHost& host, int firstId, int32_t& value, bool save) {
  // Works on a copy so that a result of "none" cannot reach the stored value. With three radios
  // and a stored 7, loading checks nothing and saving without a choice leaves the 7.
  int chosen = value;
  host.ExchangeRadio(firstId, chosen, save);
  if (save && chosen >= 0) value = chosen;
}

void EnableItem(const CTemplateHost& host, int id, bool enable) {
  if (QWidget* w = host.GetDlgItem(id)) w->setEnabled(enable);
}

// The action editor works on the answer's action with the owner's view and course; the context
// is the editor's alone and the action gets its own back afterwards, whatever the editor did.
void EditAnswerAction(CAction& action, CModelView* ownerView, const int (&switches)[11]) {
  CModelView* const view = action.m_pView;
  CPmtFile* const courseFile = action.m_pCourseFile;
  action.m_pView = ownerView;
  // Without an owner view, or with a view that has no document, the action is edited with no
  // course file.
  CCorvaneDoc* doc = ownerView ? ownerView->GetDocument() : nullptr;
  action.m_pCourseFile = doc ? &doc->GetCourseFile() : nullptr;
  action.Edit(switches[0], switches[1], switches[2], switches[3], switches[4], switches[5], switches[6], switches[7],
              switches[8], switches[9], switches[10]);
  action.m_pView = view;
  action.m_pCourseFile = courseFile;
}

}  // namespace

// ----- Scoring -----------------------------------------------------------------------------------

CPageQuestScoring::CPageQuestScoring() : CAppPropertyPage(res::IDD_QUEST_SCORING) {}

bool CPageQuestScoring::DoDataExchange(bool save) {
  ExchangeStoredRadio(*this, res::IDC_QSCORE_INCORRECT, m_answer.m_nType, save);
  ExchangeCheck(res::IDC_QSCORE_SURVEY, m_bSurveyQuestion, save);
  ExchangeCheck(res::IDC_QSCORE_RANDOMIZE, m_bRandomize, save);
  // The whole int32 range is allowed, so negative points are accepted.
  const bool pointsTaken = ExchangeInt(res::IDC_QSCORE_POINTS, m_answer.m_nPoints, INT32_MIN, INT32_MAX, save);
  // Loading a value is no edit of the author's.
  if (!save) m_bPointsEdited = 0;
  // Refused points end the exchange here: type, survey and randomize are already taken, while the
  // retry formula and count keep their old member values.
  if (!pointsTaken) return false;
  ExchangeStoredRadio(*this, res::IDC_QSCORE_NO_CREDIT, m_nRetryFormula, save);
  return ExchangeUInt(res::IDC_QSCORE_RETRIES, m_nRetries, 0, 10000, save);
}

BOOL CPageQuestScoring::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  // Loss of focus does not come through OnCommand, so the page watches the points field itself and
  // handles it in eventFilter.
  if (auto* points = Item<QLineEdit>(res::IDC_QSCORE_POINTS)) points->installEventFilter(this);
  UpdateControlStates();
  if (m_bShowRetryOptions == 0) {
    for (int id : {res::IDC_QPAGE_GROUP2, res::IDC_QPAGE_GROUP4, res::IDC_QSCORE_RETRIES})
      if (QWidget* w = GetDlgItem(id)) w->hide();
    for (int id : res::kQuestScoringFormulaIds)
      if (QWidget* w = GetDlgItem(id)) w->hide();
  }
  return 1;
}

void CPageQuestScoring::UpdateControlStates() {
  UpdateData(1);
  const ScoringPageStates states = ScoringControlStates(m_nQuestionType, m_bRestrictAnswerType, m_bShowRetryOptions);
  // Only what the kind takes away is disabled; the template's own disabled controls stay so.
  const std::pair<int, bool> items[] = {{res::IDC_QSCORE_INCORRECT, states.incorrect},
                                        {res::IDC_QSCORE_CORRECT, states.correct},
                                        {res::IDC_QSCORE_LINK, states.link},
                                        {res::IDC_QSCORE_RANDOMIZE, states.randomize}};
  // This only ever disables. Calling it again after changing to a kind that allows more does not
  // bring a control back.
  for (const auto& [id, enabled] : items)
    if (!enabled) EnableItem(*this, id, false);
  if (!states.retryFormulas)
    for (int id : res::kQuestScoringFormulaIds) EnableItem(*this, id, false);
}

void CPageQuestScoring::NotifyOwner() {
  if (m_pNotifyWnd) platform::PostCommand(m_pNotifyWnd, m_nNotifyCommand);
}

void CPageQuestScoring::TakeDefaultPoints(int32_t type) {
  // The longest value, -2147483648, takes 11 characters and a terminator, so 16 is enough.
  char text[16];
  std::snprintf(text, sizeof text, "%i", DefaultPointsForAnswerType(type));
  SetDlgItemText(res::IDC_QSCORE_POINTS, text);
  if (QWidget* points = GetDlgItem(res::IDC_QSCORE_POINTS)) points->setFocus();
  // Takes both the chosen type and the new points into m_answer before the owner is told, so an
  // owner reading the page finds them there.
  UpdateData(1);
  NotifyOwner();
  // The notice just sent covers the points written here.
  m_bPointsEdited = 0;
}

void CPageQuestScoring::OnAnswerIncorrect() { TakeDefaultPoints(kAnswerIncorrect); }
void CPageQuestScoring::OnAnswerCorrect() { TakeDefaultPoints(kAnswerCorrect); }
// The link choice takes the default points of kAnswerSurvey.
void CPageQuestScoring::OnAnswerLink() { TakeDefaultPoints(kAnswerSurvey); }

// Only notes the change. Typing 100 changes the field three times but leads to one notice, sent
// when the focus leaves.
void CPageQuestScoring::OnPointsChange() { m_bPointsEdited = 1; }

void CPageQuestScoring::OnPointsKillFocus() {
  // Leaving the field untouched sends nothing. The typed points are not taken into m_answer here;
  // that needs an ExchangeData(1).
  if (m_bPointsEdited != 1) return;
  m_bPointsEdited = 0;
  NotifyOwner();
}

// Choosing "Randomize" is only taken when the page is saved.
void CPageQuestScoring::OnRandomize() {}

void CPageQuestScoring::OnCommand(int id, int code) {
  // The change code of the points field has to be tested first, because the next branch drops
  // everything that is not a click.
  if (id == res::IDC_QSCORE_POINTS && code == kEnChange)
    OnPointsChange();
  else if (code != kBnClicked)
    return;
  else if (id == res::IDC_QSCORE_INCORRECT)
    OnAnswerIncorrect();
  else if (id == res::IDC_QSCORE_CORRECT)
    OnAnswerCorrect();
  else if (id == res::IDC_QSCORE_LINK)
    OnAnswerLink();
  else if (id == res::IDC_QSCORE_RANDOMIZE)
    OnRandomize();
}

bool CPageQuestScoring::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(res::IDC_QSCORE_POINTS)) OnPointsKillFocus();
  // The event is only observed and still goes on to the base, so the field handles its focus loss
  // as usual.
  return CAppPropertyPage::eventFilter(watched, event);
}

// ----- Feedback and jump -------------------------------------------------------------------------

CPageQuestFeedback::CPageQuestFeedback() : CAppPropertyPage(res::IDD_QUEST_FEEDBACK) {}

// Saving brings back only the two description texts. The actions change solely through the
// configure buttons, which edit the page's copies directly.
BOOL CPageQuestFeedback::ExchangeData(BOOL save) {
  if (!save) {
    m_strFeedbackDescription = m_feedbackAction.GetDescription();
    m_strSecondFeedbackDescription = m_secondFeedbackAction.GetDescription();
  }
  return UpdateData(save);
}

bool CPageQuestFeedback::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_QFEED_FIRST_TEXT, m_strFeedbackDescription, save);
  ExchangeDlgItemText(res::IDC_QFEED_SECOND_TEXT, m_strSecondFeedbackDescription, save);
  return true;
}

BOOL CPageQuestFeedback::OnInitDialog() { return CAppPropertyPage::OnInitDialog(); }

void CPageQuestFeedback::OnConfigureFeedback() {
  // Both feedback buttons pass the same switches; changing one list alone would make the two
  // editors open differently.
  EditAnswerAction(m_feedbackAction, m_pOwnerView, {2, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1});
  // Runs whatever the action editor returned, so the text shown matches the action after a
  // cancelled edit too.
  ExchangeData(0);
}

void CPageQuestFeedback::OnConfigureSecondFeedback() {
  EditAnswerAction(m_secondFeedbackAction, m_pOwnerView, {2, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1});
  ExchangeData(0);
}

void CPageQuestFeedback::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  if (id == res::IDC_QFEED_FIRST_CONFIGURE)
    OnConfigureFeedback();
  else if (id == res::IDC_QFEED_SECOND_CONFIGURE)
    OnConfigureSecondFeedback();
}

CPageQuestJump::CPageQuestJump() : CAppPropertyPage(res::IDD_QUEST_JUMP) {}

BOOL CPageQuestJump::ExchangeData(BOOL save) {
  // Only the first text comes from the action; the second is exchanged as it stands.
  if (!save) m_strJumpDescription = m_jumpAction.GetDescription();
  return UpdateData(save);
}

bool CPageQuestJump::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_QJUMP_TEXT, m_strJumpDescription, save);
  ExchangeDlgItemText(res::IDC_QJUMP_SECOND_TEXT, m_strSecondDescription, save);
  return true;
}

BOOL CPageQuestJump::OnInitDialog() { return CAppPropertyPage::OnInitDialog(); }

void CPageQuestJump::OnConfigureJump() {
  // The jump has its own set of switches, different from the feedback ones.
  EditAnswerAction(m_jumpAction, m_pOwnerView, {1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1});
  ExchangeData(0);
}

void CPageQuestJump::OnCommand(int id, int code) {
  if (code == kBnClicked && id == res::IDC_QJUMP_CONFIGURE) OnConfigureJump();
}

// ----- Report ------------------------------------------------------------------------------------

CPageQuestReport::CPageQuestReport() : CAppPropertyPage(res::IDD_QUEST_REPORT) {
  // Page and object numbers are still -1 at this point, which gives "Unknown Type, Page: -1,  #:
  // -1".
  m_strReportName = DefaultReportName();
}

std::string CPageQuestReport::DefaultReportName() const {
  // The fixed text has 26 characters and each number at most 11, so 48 and a terminator fit.
  char text[64];
  std::snprintf(text, sizeof text, "Unknown Type, Page: %i,  #: %i", m_nPageNumber, m_nObjectNumber);
  return text;
}

bool CPageQuestReport::DoDataExchange(bool save) {
  // The category is the row number in the list, and -1 when no row is selected. The item data is
  // not read, so the rows must keep the document's order.
  if (auto* combo = Item<QComboBox>(res::IDC_QREPORT_CATEGORY)) {
    if (save)
      m_nCategory = combo->currentIndex();
    else
      combo->setCurrentIndex(m_nCategory);
  }
  ExchangeText(res::IDC_QREPORT_NAME, m_strReportName, kReportNameMax, save);
  return true;
}

BOOL CPageQuestReport::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  auto* combo = Item<QComboBox>(res::IDC_QREPORT_CATEGORY);
  if (m_pDocument && combo) {
    for (int32_t i = 0; i < m_pDocument->GetCategoryCount(); ++i)
      combo->addItem(platform::ToQString(m_pDocument->GetCategory(i)), i);
    // A combo box selects its first row when it is filled from empty, so the stored category has
    // to be selected after the loop.
    combo->setCurrentIndex(m_nCategory);
  }
  // Replaces any name set before the page was created, and does so after the base initialisation
  // without reloading the control. A caller with a name of its own sets it after creation and
  // loads again.
  m_strReportName = DefaultReportName();
  return 1;
}

void CPageQuestReport::OnEditCategories() {
  AppMessageBox(kMsgQuestPages + 1, "PageQuestReport: Function Not Implemented.",
                platform::kMbOk | platform::kMbIconStop);
}

void CPageQuestReport::OnCommand(int id, int code) {
  if (code == kBnClicked && id == res::IDC_QREPORT_EDIT_CATEGORIES) OnEditCategories();
}

// ----- Window ------------------------------------------------------------------------------------

CPageQuestWindow::CPageQuestWindow() : CAppPropertyPage(res::IDD_QUEST_WINDOW) {}

// Null until OnInitDialog has put a CAppEdit in the plain control's place, or when the template
// has no such control; callers check for it.
CAppEdit* CPageQuestWindow::Sample() const { return dynamic_cast<CAppEdit*>(GetDlgItem(res::IDC_QWND_SAMPLE)); }

bool CPageQuestWindow::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_QWND_DOCKABLE, m_bDockable, save);
  ExchangeCheck(res::IDC_QWND_TITLE_BAR, m_bTitleBar, save);
  ExchangeText(res::IDC_QWND_TITLE, m_strTitle, kTitleMax, save);
  ExchangeCheck(res::IDC_QWND_TRANSPARENT, m_bTransparent, save);
  ExchangeStoredRadio(*this, res::IDC_QWND_BORDER_NONE, m_nBorder, save);
  ExchangeCheck(res::IDC_QWND_PASSWORD, m_bPassword, save);
  ExchangeCheck(res::IDC_QWND_USE_FONT, m_bUseCustomFont, save);
  ExchangeCheck(res::IDC_QWND_HIDDEN, m_bHidden, save);
  ExchangeStoredRadio(*this, res::IDC_QWND_PARSE_NORMAL, m_nAnswerParsing, save);
  return true;
}

BOOL CPageQuestWindow::OnInitDialog() {
  // The sample shows a font and colour of its own, which a plain edit cannot.
  if (QWidget* plain = GetDlgItem(res::IDC_QWND_SAMPLE)) ui::ReplaceControl(plain, new CAppEdit(this));
  // Runs after the replacement, so the base initialisation already meets the CAppEdit.
  CAppPropertyPage::OnInitDialog();
  CAppEdit* sample = Sample();
  if (sample) {
    sample->SetEnterCommand(0);
    sample->setText(QStringLiteral("Sample Text"));
  }
  // Without a custom font the colour is dropped, so a record that held one gets 0 when this page
  // is stored.
  if (m_bUseCustomFont == 0)
    m_crFontColor = 0;
  else
    ShowFontOnSample();
  const WindowPageStates states = WindowControlStates(m_bAllowPassword, m_bAllowHidden, m_bUseCustomFont);
  // Unlike the scoring page, these calls set both directions, enabling a control as well as
  // disabling it.
  EnableItem(*this, res::IDC_QWND_PASSWORD, states.password);
  EnableItem(*this, res::IDC_QWND_HIDDEN, states.hidden);
  EnableItem(*this, res::IDC_QWND_BROWSE, states.fontControls);
  EnableItem(*this, res::IDC_QWND_SAMPLE, states.fontControls);
  return 1;
}

void CPageQuestWindow::ShowFontOnSample() {
  if (CAppEdit* sample = Sample()) {
    sample->SetLogFont(m_font);
    sample->SetTextColor(m_crFontColor, 1);
  }
}

void CPageQuestWindow::OnUseCustomFont() {
  // The click has changed only the check box; m_bUseCustomFont is still old and must be read
  // before the states are worked out from it.
  UpdateData(1);
  const bool on = WindowControlStates(m_bAllowPassword, m_bAllowHidden, m_bUseCustomFont).fontControls;
  EnableItem(*this, res::IDC_QWND_BROWSE, on);
  EnableItem(*this, res::IDC_QWND_SAMPLE, on);
  // Switching off resets only the sample. m_font and the colour stay in the members, so ticking
  // the box again shows the same font.
  if (on)
    ShowFontOnSample();
  else if (CAppEdit* sample = Sample())
    sample->ResetFont();
}

// The chooser works on m_font itself. Any result but 1 leaves the sample as it is.
void CPageQuestWindow::OnBrowseFont() {
  // The font chooser has no colour of its own: the colour stays what it was.
  if (ChooseFontWithDialog(m_font, this) != 1) return;
  ShowFontOnSample();
}

void CPageQuestWindow::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  if (id == res::IDC_QWND_BROWSE)
    OnBrowseFont();
  else if (id == res::IDC_QWND_USE_FONT)
    OnUseCustomFont();
}

// ----- Button options ----------------------------------------------------------------------------

CPageQuestButton::CPageQuestButton() : CAppPropertyPage(res::IDD_QUEST_BUTTON) {}

// ----- In an editor ------------------------------------------------------------------------------

void LoadScoringPage(CPageQuestScoring& scoring, const CQuestionData& data, QWidget* notify) {
  // Has to be set before the page is created, because OnInitDialog decides from it what to
  // disable.
  scoring.m_bRestrictAnswerType = 1;
  scoring.m_nNotifyCommand = res::IDC_QUEST_MODIFIED;
  scoring.m_pNotifyWnd = notify;
  scoring.m_nRetryFormula = data.m_nRetryType;
  // Negative counts become 0 first; cast directly, -1 would turn into 4294967295.
  scoring.m_nRetries = static_cast<uint32_t>(std::max(data.m_nRetries, 0));
}

void ShowScoringAnswer(CPageQuestScoring& scoring, const CQuestionAnswer& answer, const CQuestionData& data) {
  scoring.m_answer = answer;
  // The retry rule is read from the data again, so a rule changed on the page is lost unless the
  // editor has stored it there before calling this.
  scoring.m_nRetryFormula = data.m_nRetryType;
  scoring.m_nRetries = static_cast<uint32_t>(std::max(data.m_nRetries, 0));
  // Loading also clears the edited mark, so filling in another answer's points does not count as
  // typing.
  scoring.ExchangeData(0);
}

// Must run before the page is created: OnInitDialog uses the font, the colour and the custom font
// flag to set up the sample.
void LoadStylePage(CPageQuestWindow& window, const CQuestionData& data) {
  window.m_nBorder = data.m_nBorder;
  window.m_bTransparent = data.m_nTransparent;
  window.m_bUseCustomFont = data.m_nUseFont;
  window.m_crFontColor = static_cast<platform::ColorRef>(data.m_nFontColor);
  window.m_font = data.m_font;
  window.m_bHidden = data.m_nHidden;
}

void BuildSharedQuestionPages(SharedQuestionPages& pages, CAppTabCtrl& tabs, CCorvaneDoc* document,
                              CModelView* ownerView, const CQuestionAnswer& answer, const CQuestionData& data,
                              const SharedPageChoices& choices) {
  // Remembered for SaveSharedQuestionPages, which must skip the two action pages when they were
  // never given a window.
  pages.actionTabs = choices.actionTabs;
  auto actionPage = [&](auto& page, const char* caption) {
    page.m_pDocument = document;
    page.m_pOwnerView = ownerView;
    // Without tabs the page object is still there and holds its copy of the actions, but no window
    // is made for it.
    if (!choices.actionTabs) return;
    AddQuestionPage(tabs, page, caption);
    page.ExchangeData(0);
  };
  pages.feedback = std::make_unique<CPageQuestFeedback>();
  // The actions are copied before actionPage runs, since its load builds the descriptions from
  // them.
  pages.feedback->m_feedbackAction = answer.m_feedbackAction1;
  pages.feedback->m_secondFeedbackAction = answer.m_feedbackAction2;
  actionPage(*pages.feedback, "&Feedback");
  pages.jump = std::make_unique<CPageQuestJump>();
  pages.jump->m_jumpAction = answer.m_jumpAction;
  actionPage(*pages.jump, "&Jump");

  // Without the category choice it stays the record's: the editor neither shows nor takes it.
  pages.report = std::make_unique<CPageQuestReport>();
  CPageQuestReport& report = *pages.report;
  report.m_pDocument = document;
  AddQuestionPage(tabs, report, "&Report");
  // Set after creation, because OnInitDialog has just put the default name here.
  report.m_strReportName = data.m_strName;
  if (choices.reportCategory) report.m_nCategory = data.m_nCategory;
  report.ExchangeData(0);

  pages.window = std::make_unique<CPageQuestWindow>();
  CPageQuestWindow& window = *pages.window;
  window.m_pDocument = document;
  window.m_bAllowPassword = choices.allowPassword;
  window.m_bAllowHidden = choices.allowHidden;
  LoadStylePage(window, data);
  AddQuestionPage(tabs, window, choices.styleCaption);
  // These two are set after creation, so the load below is what brings them into the controls.
  window.m_bPassword = choices.password;
  window.m_nAnswerParsing = choices.answerParsing;
  window.ExchangeData(0);
}

// Results are not looked at, so a refused value on one page does not keep the next from being
// saved.
void SaveSharedQuestionPages(const SharedQuestionPages& pages) {
  if (pages.actionTabs) {
    pages.feedback->ExchangeData(1);
    pages.jump->ExchangeData(1);
  }
  pages.report->ExchangeData(1);
  pages.window->ExchangeData(1);
}

// Copies members only and never looks at the controls. The category, masked entry and answer
// parsing are not written here; an editor that uses them takes them from the pages itself.
void StoreSharedQuestionPages(const SharedQuestionPages& pages, CQuestionData& data) {
  data.m_strName = pages.report->m_strReportName;
  const CPageQuestWindow& window = *pages.window;
  data.m_nBorder = window.m_nBorder;
  data.m_nTransparent = window.m_bTransparent;
  data.m_nUseFont = window.m_bUseCustomFont;
  data.m_nFontColor = static_cast<int32_t>(window.m_crFontColor);
  data.m_font = window.m_font;
  data.m_nHidden = window.m_bHidden;
}

void AddQuestionPage(CAppTabCtrl& tabs, CAppPropertyPage& page, const char* caption) {
  page.Create(&tabs);
  page.hide();
  // Each new page goes to the bottom of the stack, so the order of calls is the order of the tabs.
  // Raising a page later would make tabs and pages disagree.
  page.lower();
  tabs.AddTab(caption);
}

void ShowFirstQuestionPage(CAppTabCtrl& tabs, QWidget& page) {
  tabs.SetCurSel(0);
  const QRect firstTab = tabs.GetItemRect(0);
  // QRect::bottom() is the last row inside the tab, so + 1 is the first row below it and + 5 the
  // margin. A tab at left 2, top 2 and 20 high has bottom 21 and puts the page at (7, 27).
  page.move(firstTab.left() + 5, firstTab.bottom() + 1 + 5);
  page.show();
}
