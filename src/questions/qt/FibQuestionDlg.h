#pragma once
// The fill-in-the-blank options editor: the accepted answers of a working copy of the question's
// record in a list edited in place, the current answer's scoring, feedback and jump on shared
// pages, and the question's report name and window style. Row 0 is the default incorrect answer
// ("*"), which is never matched against the learner's input: it can be neither edited nor deleted.
// Cancel leaves the caller's record as it was; OK hands the working copy back in m_data.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "platform/CommandTarget.h"
#include "questions/QuestionData.h"
#include "questions/qt/QuestionEditorPages.h"

class CAppTabCtrl;
class CCorvaneDoc;
class CModelView;

namespace questions {

class CLabelEditList;

// The scoring page's change notice (1029) reaches the dialog as a command.
class CFibQuestionDlg : public CAppDialog, public platform::CommandTarget {
 public:
  explicit CFibQuestionDlg(QWidget* parent = nullptr);
  ~CFibQuestionDlg() override;

  // The handlers, reachable for the authoring side's own callers.
  void OnAnswerClick();
  bool OnBeginLabelEdit(int row);
  // text: the edited text, or none when the edit was cancelled.
  void OnEndLabelEdit(int row, const std::optional<std::string>& text);
  void OnEdit();
  void OnAdd();
  void OnDeleteAnswer();
  void OnDeleteQuestion();
  void OnModified();

  CLabelEditList* AnswerList() const { return m_pList; }
  CAppTabCtrl* TabControl() const { return m_pTab; }
  CPageQuestScoring* ScoringPage() const { return m_pScoringPage.get(); }
  CPageQuestFeedback* FeedbackPage() const { return m_shared.feedback.get(); }
  CPageQuestJump* JumpPage() const { return m_shared.jump.get(); }
  CPageQuestReport* ReportPage() const { return m_shared.report.get(); }
  CPageQuestWindow* WindowPage() const { return m_shared.window.get(); }

  int32_t m_nCurrentAnswer = 0;
  int32_t m_nAnswerCount = 0;
  CCorvaneDoc* m_pDocument = nullptr;
  CModelView* m_pOwnerView = nullptr;
  CFibQuestionData m_data;
  std::string m_strEditText;
  int32_t m_bDeleteQuestion = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void BuildPages();
  void FillAnswerList();
  void AddAnswerRow(int32_t i);
  void StorePages();
  void LoadCurrentAnswer();
  CQuestionAnswer& CurrentAnswer();

  CLabelEditList* m_pList = nullptr;
  CAppTabCtrl* m_pTab = nullptr;
  std::unique_ptr<CPageQuestScoring> m_pScoringPage;
  SharedQuestionPages m_shared;
};

}  // namespace questions
