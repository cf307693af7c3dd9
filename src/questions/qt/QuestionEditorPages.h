#pragma once
// The tab pages every question editor shares: the scoring of one answer with the question's
// retry rule, the answer's feedback and jump actions, the name for reports, the question
// window's style and an unused button page. A page edits the working values its editor hands
// it and never touches a record or the course; the editor copies the values in before the page
// exists and takes them back on OK. What stays usable for a kind of question is decided in
// questions/QuestionEditorRules.h.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/FontDescription.h"
#include "foundation/qt/AppPropertyPage.h"
#include "platform/Color.h"
#include "questions/QuestionData.h"
#include "storage/Action.h"

class CAppEdit;
class CAppTabCtrl;
class CCorvaneDoc;
class CModelView;

class CPageQuestScoring : public CAppPropertyPage {
 public:
  CPageQuestScoring();

  // Moves the values between the fields and the controls; 0 when a value was refused (the
  // fields before it have their new values, the rest keep theirs).
  BOOL ExchangeData(BOOL save) { return UpdateData(save); }
  // Posts m_nNotifyCommand to m_pNotifyWnd, when there is one.
  void NotifyOwner();
  // Saves the controls, then disables what the question kind leaves no choice over.
  void UpdateControlStates();

  void OnAnswerIncorrect();
  void OnAnswerCorrect();
  void OnAnswerLink();
  void OnPointsChange();
  void OnPointsKillFocus();
  void OnRandomize();

  CCorvaneDoc* m_pDocument = nullptr;
  CQuestionAnswer m_answer;  // its type and points are edited here
  int32_t m_nNotifyCommand = 0;
  int32_t m_nQuestionType = -1;  // the kinds of questions/QuestionEditorRules.h
  BOOL m_bRestrictAnswerType = 0;
  QWidget* m_pNotifyWnd = nullptr;
  BOOL m_bShowRetryOptions = 1;
  BOOL m_bPointsEdited = 0;
  int32_t m_nRetryFormula = 0;  // stored unchanged as the question's retry type
  BOOL m_bSurveyQuestion = 0;   // shown only: no editor keeps it
  uint32_t m_nRetries = 0;
  BOOL m_bRandomize = 0;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeDefaultPoints(int32_t type);
};

class CPageQuestFeedback : public CAppPropertyPage {
 public:
  CPageQuestFeedback();

  // Loading refreshes the two descriptions from the actions first.
  BOOL ExchangeData(BOOL save);
  void OnConfigureFeedback();
  void OnConfigureSecondFeedback();

  CCorvaneDoc* m_pDocument = nullptr;
  CModelView* m_pOwnerView = nullptr;
  CAction m_feedbackAction;
  CAction m_secondFeedbackAction;
  std::string m_strFeedbackDescription;
  std::string m_strSecondFeedbackDescription;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
};

class CPageQuestJump : public CAppPropertyPage {
 public:
  CPageQuestJump();

  BOOL ExchangeData(BOOL save);
  void OnConfigureJump();

  CCorvaneDoc* m_pDocument = nullptr;
  CModelView* m_pOwnerView = nullptr;
  CAction m_jumpAction;
  std::string m_strJumpDescription;
  std::string m_strSecondDescription;  // nothing fills it

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
};

class CPageQuestReport : public CAppPropertyPage {
 public:
  static constexpr int kReportNameMax = 80;

  CPageQuestReport();
  BOOL ExchangeData(BOOL save) { return UpdateData(save); }
  void OnEditCategories();
  // "Unknown Type, Page: %i,  #: %i" with the page and object numbers.
  std::string DefaultReportName() const;

  CCorvaneDoc* m_pDocument = nullptr;
  std::string m_strReportName;
  int32_t m_nCategory = 0;
  int32_t m_nPageNumber = -1;
  int32_t m_nObjectNumber = -1;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
};

class CPageQuestWindow : public CAppPropertyPage {
 public:
  static constexpr int kTitleMax = 32;

  CPageQuestWindow();
  BOOL ExchangeData(BOOL save) { return UpdateData(save); }
  void OnBrowseFont();
  void OnUseCustomFont();
  CAppEdit* Sample() const;

  CCorvaneDoc* m_pDocument = nullptr;
  BOOL m_bAllowPassword = 0;
  BOOL m_bAllowHidden = 1;
  CFontDescription m_font;
  platform::ColorRef m_crFontColor = 0;
  // The hidden "Dockable", "Title Bar" and title controls; no editor sets or reads them.
  BOOL m_bDockable = 1;
  BOOL m_bTitleBar = 1;
  std::string m_strTitle;
  BOOL m_bTransparent = 0;
  int32_t m_nBorder = 0;
  BOOL m_bPassword = 0;
  BOOL m_bUseCustomFont = 0;
  BOOL m_bHidden = 0;
  int32_t m_nAnswerParsing = 0;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void ShowFontOnSample();
};

// The Scoring page of an editor whose answers take no type of their own (fill in the blank,
// matching): it tells `notify` of every change and starts from the record's retry rule; once the
// page is in its tab control, ShowScoringAnswer puts the answer and the rule into its controls.
void LoadScoringPage(CPageQuestScoring& scoring, const CQuestionData& data, QWidget* notify);
void ShowScoringAnswer(CPageQuestScoring& scoring, const CQuestionAnswer& answer, const CQuestionData& data);

// The Style page takes the record's window values: border, transparency, font and colour, hidden.
// What a kind adds (masked entry, answer parsing, what it allows) is the editor's.
void LoadStylePage(CPageQuestWindow& window, const CQuestionData& data);

// The four pages an editor builds after its Scoring page: Feedback and Jump over one answer's
// actions, Report with the question's name and Style over the window values. The editors differ
// only in the choices below; this is where the pages are made, filled, given their tabs and, on
// OK, read back.
struct SharedQuestionPages {
  std::unique_ptr<CPageQuestFeedback> feedback;
  std::unique_ptr<CPageQuestJump> jump;
  std::unique_ptr<CPageQuestReport> report;
  std::unique_ptr<CPageQuestWindow> window;
  // Whether Feedback and Jump have tabs (a matching question keeps the pair's actions without).
  bool actionTabs = true;
};
struct SharedPageChoices {
  bool actionTabs = true;
  bool reportCategory = false;  // the Report page shows and edits the record's category
  const char* styleCaption = "S&tyle";
  BOOL allowPassword = 0;
  BOOL allowHidden = 1;
  BOOL password = 0;          // masked entry, where the kind allows it
  int32_t answerParsing = 0;  // how typed answers are compared, where the kind has it
};
void BuildSharedQuestionPages(SharedQuestionPages& pages, CAppTabCtrl& tabs, CCorvaneDoc* document,
                              CModelView* ownerView, const CQuestionAnswer& answer, const CQuestionData& data,
                              const SharedPageChoices& choices);
// OK: the pages that have windows take their controls' values (a refused value has shown its
// message and the rest is taken all the same).
void SaveSharedQuestionPages(const SharedQuestionPages& pages);
// OK: the Report page's name and the Style page's window values go back into the record.
void StoreSharedQuestionPages(const SharedQuestionPages& pages, CQuestionData& data);

// "Button Options": every control but its two frames is disabled and the page keeps no data.
class CPageQuestButton : public CAppPropertyPage {
 public:
  CPageQuestButton();
};

// How an editor puts a page into its tab control: made inside it (which runs its
// initialisation), hidden behind the pages added before it, since tab n shows the n-th window of
// the control from the top, and given its tab.
void AddQuestionPage(CAppTabCtrl& tabs, CAppPropertyPage& page, const char* caption);
// Shows the page of the first tab, which is selected from the start, where the tab control shows
// the page of a tab the user picks.
void ShowFirstQuestionPage(CAppTabCtrl& tabs, QWidget& page);
