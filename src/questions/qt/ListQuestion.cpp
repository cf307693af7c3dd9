/*
 * Joins two windows loosely: the page passes frame settings from its chunk to its host and, on a
 * click of OK, runs the editor on its own. The editor builds its list, tab control and pages while
 * it initialises, then answers the tab control's notices by hiding the page being left and showing
 * the new one. TabPage() is the lookup from tab number to page that these steps share, so its
 * order has to match the order of the AddPage() calls.
 */
#include "questions/qt/ListQuestion.h"

#include <QHeaderView>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "questions/qt/EditorControls.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "storage/PageObjects.h"

namespace questions {

namespace {
constexpr int32_t kListTransparentVariable = 302;
constexpr int32_t kListBorderVariable = 13001;
}  // namespace

CListQuestionPage::CListQuestionPage(CQuestionBase* host)
    : CQuestionPropertyPage(static_cast<uint32_t>(res::IDD_LIST_QUESTION_PAGE)), m_pHost(host) {}

BOOL CListQuestionPage::UpdateDataChunk(BOOL save) {
  if (save) return 1;
  if (m_pHost) {
    int32_t transparent = 0, border = 0;
    m_chunk.GetIntOrDefault(kListTransparentVariable, 0, transparent);
    m_chunk.GetIntOrDefault(kListBorderVariable, 0, border);
    m_pHost->SetTransparent(transparent, border);
  }
  UpdateData(0);
  return 1;
}

void CListQuestionPage::OnOK() {
  CListQuestionDlg editor(nullptr);
  editor.DoModal();
}

void CListQuestionPage::OnCommand(int id, int code) {
  // Insert, Delete and Edit are there to be seen; only OK does something.
  if (id == res::IDC_LISTQ_OK && code == kBnClicked) OnOK();
}

// ---- Editor ----

CListQuestionDlg::CListQuestionDlg(QWidget* parent)
    : CAppDialog(static_cast<uint32_t>(res::IDD_LIST_QUESTION), parent) {}

CListQuestionDlg::~CListQuestionDlg() = default;

// Null also for a page that is not built yet, which the callers test for before they use it.
CAppPropertyPage* CListQuestionDlg::TabPage(int tab) const {
  const CAppPropertyPage* pages[] = {m_pScoringPage.get(), m_pFeedbackPage.get(), m_pJumpPage.get(),
                                     m_pReportPage.get()};
  return tab >= 0 && tab < 4 ? const_cast<CAppPropertyPage*>(pages[tab]) : nullptr;
}

void CListQuestionDlg::AddPage(CAppPropertyPage& page, const char* caption) {
  // The pages are the dialog's own windows over the tab control, which therefore has no child
  // windows and hands its selection changes to the dialog.
  page.Create(this);
  page.hide();
  m_pTab->AddTab(caption);
}

void CListQuestionDlg::OnTabSelChanging(int tab) {
  if (CAppPropertyPage* page = TabPage(tab)) page->hide();
}

void CListQuestionDlg::OnTabSelChange(int tab) {
  CAppPropertyPage* page = TabPage(tab);
  if (!page || !m_pTab) return;
  // The place is taken from the first tab whichever tab is chosen, so the pages do not jump about.
  // If that tab's left is 2 and its bottom 20, the page goes to (7, 26) in the tab control, which
  // mapTo() turns into dialog coordinates.
  const QRect first = m_pTab->GetItemRect(0);
  page->move(m_pTab->mapTo(this, QPoint(first.left() + 5, first.bottom() + 1 + 5)));
  page->raise();
  page->show();
}

BOOL CListQuestionDlg::OnInitDialog() {
  m_pList = PutInStandIn(*this, res::IDC_LISTQ_ANSWERS, new CAppListCtrl, "SYSLISTVIEW32");
  m_pTab = PutTabControl(*this, res::IDC_LISTQ_TAB);
  CAppDialog::OnInitDialog();
  if (m_pList) {
    m_pList->verticalHeader()->hide();
    m_pList->SetColumns("Included Answer\tPoints", '\t');
    m_pList->setColumnWidth(0, 125);
    m_pList->setColumnWidth(1, 100);
    m_pList->AddRow(0, "Answer Number One\t100", '\t');
    m_pList->AddRow(1, "Answer Number Two\t200", '\t');
  }
  // Without a tab control no page is made; OnOK() then gets null for each tab and just closes.
  if (!m_pTab) return 1;
  m_pTab->SetSelectionNotices([this](int tab) { OnTabSelChanging(tab); }, [this](int tab) { OnTabSelChange(tab); });

  m_pScoringPage = std::make_unique<CPageQuestScoring>();
  m_pScoringPage->m_bRestrictAnswerType = 1;
  m_pScoringPage->m_nRetryFormula = 4;  // "1/4 less per retry"
  AddPage(*m_pScoringPage, "&Scoring");
  m_pScoringPage->ExchangeData(0);
  m_pFeedbackPage = std::make_unique<CPageQuestFeedback>();
  AddPage(*m_pFeedbackPage, "&Feedback");
  m_pFeedbackPage->ExchangeData(0);
  m_pJumpPage = std::make_unique<CPageQuestJump>();
  AddPage(*m_pJumpPage, "&Jump");
  m_pJumpPage->ExchangeData(0);
  m_pReportPage = std::make_unique<CPageQuestReport>();
  AddPage(*m_pReportPage, "&Report");
  // Set before ExchangeData(0), which loads the page's controls from its members; a later
  // assignment would not reach the name field.
  m_pReportPage->m_strReportName = "List, P0, #0";
  m_pReportPage->ExchangeData(0);

  // AddPage() left the pages hidden, so the first one is brought up by calling the handler
  // directly.
  m_pTab->SetCurSel(0);
  OnTabSelChange(0);
  return 1;
}

void CListQuestionDlg::OnOK() {
  // The list question keeps no record: the pages' values go nowhere.
  for (int tab = 0; tab < 4; ++tab)
    if (CAppPropertyPage* page = TabPage(tab)) page->UpdateData(1);
  EndDialog(platform::kIdOk);
}

}  // namespace questions
