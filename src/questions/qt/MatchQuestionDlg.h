#pragma once
// The matching question editor: the pairs of a working copy of the question's record (a left and
// a right text each, at most m_nMaxPairs), the points of the pair shown on the scoring page, and
// the question's retry rule, report name and window style. Texts are asked for by the pair
// dialog. Cancel leaves the caller's record as it was; OK hands the working copy back in m_data.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "foundation/qt/TemplateDialog.h"
#include "questions/QuestionData.h"
#include "questions/qt/QuestionEditorPages.h"

class CAppListCtrl;
class CAppTabCtrl;
class CCorvaneDoc;
class CModelView;

namespace questions {

// The two texts of one pair. A plain dialog: no skin, tooltips or translation; any text is
// taken, an empty one too.
class CPairEditDlg : public CTemplateDialog {
 public:
  explicit CPairEditDlg(QWidget* parent = nullptr);

  std::string m_strQuestion;
  std::string m_strAnswer;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};

class CMatchQuestionDlg : public CAppDialog {
 public:
  explicit CMatchQuestionDlg(QWidget* parent = nullptr);
  ~CMatchQuestionDlg() override;

  void OnAddPair();
  void OnEditPair();
  void OnDeletePair();
  void OnDeleteQuestion();
  void OnPairChanged();
  void OnPairClick();

  // Asks for a pair's texts; true on OK. The pair dialog by default; replaceable so that the
  // authoring side can answer it otherwise.
  std::function<bool(std::string& left, std::string& right)> m_askPair;

  CAppListCtrl* PairList() const { return m_pList; }
  CAppTabCtrl* TabControl() const { return m_pTab; }
  CPageQuestScoring* ScoringPage() const { return m_pScoringPage.get(); }
  CPageQuestReport* ReportPage() const { return m_shared.report.get(); }
  CPageQuestWindow* WindowPage() const { return m_shared.window.get(); }

  CCorvaneDoc* m_pDocument = nullptr;
  CModelView* m_pOwnerView = nullptr;
  int32_t m_bDeleteQuestion = 0;
  int32_t m_nCurrentPair = 0;
  CMatchQuestionData m_data;
  int32_t m_nMaxPairs = CMatchQuestionData::kMaxPairs;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void BuildPages();
  void StorePages();
  void LoadPair(int32_t pair);
  int SelectedRow() const;
  int32_t PairCount() const;
  void EnableButton(int id, bool enable);
  bool AskPair(std::string& left, std::string& right);

  CAppListCtrl* m_pList = nullptr;
  CAppTabCtrl* m_pTab = nullptr;
  std::unique_ptr<CPageQuestScoring> m_pScoringPage;
  SharedQuestionPages m_shared;
};

}  // namespace questions
