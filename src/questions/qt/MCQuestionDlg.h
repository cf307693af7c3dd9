#pragma once
// The authoring dialog of the multiple-choice family (multiple choice, true/false, ordered,
// multiple multiple choice): the answers in a list whose texts are edited in place, the number
// of button columns, and the shared pages for the selected answer's scoring and actions and for
// the question's report name and window style. It edits its own copy of the record; the caller
// takes the copy back after OK. The player never opens it: only the question window's authoring
// road, which no command of the player takes, would.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "platform/CommandTarget.h"
#include "questions/QuestionData.h"
#include "questions/qt/QuestionEditorPages.h"

class CAppListCtrl;
class CAppTabCtrl;
class CCorvaneDoc;
class CDataChunk;
class CModelView;
class QComboBox;

class CMCQuestionDlg : public CAppDialog, public platform::CommandTarget {
 public:
  explicit CMCQuestionDlg(QWidget* parent);
  ~CMCQuestionDlg() override;

  // The handlers, in the order of the dialog's controls.
  void OnAnswerClick();
  // Every answer text may be edited in place: beginning an edit is always allowed.
  void OnBeginLabelEdit() {}
  // The in-place edit of a cell ended; text is null when it was cancelled.
  void OnEndLabelEdit(int row, int column, const std::string* text);
  void OnEdit();
  void OnAdd();
  void OnDeleteAnswer();
  void OnDeleteQuestion();
  void OnModified();
  void OnHelp();
  void OnDumpChunk();
  void OnListChunk();

  // Copies the pages' values into the current answer and the question.
  void StorePages();
  void FillAnswerList();

  CAppListCtrl* AnswerList() const { return m_pAnswers; }
  CAppTabCtrl* Tabs() const { return m_pTabs; }
  QComboBox* Columns() const;
  CPageQuestScoring* ScoringPage() const { return m_pScoringPage.get(); }
  CPageQuestFeedback* FeedbackPage() const { return m_shared.feedback.get(); }
  CPageQuestJump* JumpPage() const { return m_shared.jump.get(); }
  CPageQuestReport* ReportPage() const { return m_shared.report.get(); }
  CPageQuestWindow* WindowPage() const { return m_shared.window.get(); }

  CMCQuestionData m_data;        // the working copy
  int32_t m_nSelectedAnswer = 0;  // the answer the caller opens the dialog at
  int32_t m_nCurrentAnswer = 0;   // the answer the pages show
  BOOL m_bDeleteQuestion = 0;
  CCorvaneDoc* m_pDocument = nullptr;
  CModelView* m_pOwnerView = nullptr;
  CDataChunk* m_pChunk = nullptr;  // for the hidden developer buttons

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void BuildPages();
  void LoadAnswerIntoPages();
  void AddAnswerRow(int32_t i);
  void WriteRowScoring(int row);
  int SelectedRow() const;
  CQuestionAnswer& Answer(int32_t i) { return m_data.m_answers[static_cast<size_t>(i)]; }

  CAppListCtrl* m_pAnswers = nullptr;
  CAppTabCtrl* m_pTabs = nullptr;
  std::unique_ptr<CPageQuestScoring> m_pScoringPage;
  SharedQuestionPages m_shared;
  bool m_bFilling = false;
};

// The question window's authoring road: the dialog on a copy of the record, opened at answer
// `selected`, run modally; OK copies the copy back, anything else leaves the record as it was.
// Returns how the dialog ended; *deleteQuestion tells whether the author confirmed deleting the
// whole question.
int EditChoiceQuestion(CMCQuestionData& record, int32_t selected, QWidget* parent, BOOL* deleteQuestion);
