#pragma once
// The list question (host kind 3): a window of a list and four buttons, and its editor. Both are
// skeletons that nothing in the system makes: the host has no object for kind 3 and shows
// "Undefined Question Type" instead. The window loads its host's frame from its chunk, keeps its
// controls in proportion when moved, and opens the editor from its OK button; the editor shows
// two sample rows and the shared question pages, and stores nothing.
#include <cstdint>
#include <memory>

#include "foundation/qt/AppDialog.h"
#include "questions/qt/QuestionPropertyPage.h"
#include "storage/DataChunk.h"

class CAppListCtrl;
class CAppPropertyPage;
class CAppTabCtrl;
class CPageQuestFeedback;
class CPageQuestJump;
class CPageQuestReport;
class CPageQuestScoring;
class CQuestionBase;

namespace questions {

// Its layout is the question windows' own (CQuestionPropertyPage::MovePage): the first placement
// records the controls, later ones scale them, a drop-down list keeping its height.
class CListQuestionPage : public CQuestionPropertyPage {
 public:
  explicit CListQuestionPage(CQuestionBase* host = nullptr);

  // Saving stores nothing. Loading hands the host the transparent flag (302) and border (13001)
  // of m_chunk, a missing one counting as 0, then loads the controls.
  BOOL UpdateDataChunk(BOOL save);
  // Runs the editor modally, without a parent; its answer changes nothing here.
  void OnOK();

  CQuestionBase* m_pHost;
  CDataChunk m_chunk;

 protected:
  void OnCommand(int id, int code) override;
};

class CListQuestionDlg : public CAppDialog {
 public:
  explicit CListQuestionDlg(QWidget* parent = nullptr);
  ~CListQuestionDlg() override;

  CAppListCtrl* AnswerList() const { return m_pList; }
  CAppTabCtrl* TabControl() const { return m_pTab; }
  CPageQuestScoring* ScoringPage() const { return m_pScoringPage.get(); }
  CPageQuestReport* ReportPage() const { return m_pReportPage.get(); }
  // The page of a tab, in tab order (null outside).
  CAppPropertyPage* TabPage(int tab) const;

  // The tab control leaves switching to the dialog: the page of the tab being left is hidden,
  // the page of the new one shown where the first was.
  void OnTabSelChanging(int tab);
  void OnTabSelChange(int tab);

  void* m_pDocument = nullptr;

 protected:
  BOOL OnInitDialog() override;
  // Saves the pages' controls and closes; nothing is copied anywhere.
  void OnOK() override;

 private:
  void AddPage(CAppPropertyPage& page, const char* caption);

  CAppListCtrl* m_pList = nullptr;
  CAppTabCtrl* m_pTab = nullptr;
  std::unique_ptr<CPageQuestScoring> m_pScoringPage;
  std::unique_ptr<CPageQuestFeedback> m_pFeedbackPage;
  std::unique_ptr<CPageQuestJump> m_pJumpPage;
  std::unique_ptr<CPageQuestReport> m_pReportPage;
};

}  // namespace questions
