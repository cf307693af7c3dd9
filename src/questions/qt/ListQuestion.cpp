#include "questions/qt/ListQuestion.h"

#include <QHeaderView>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/QtRect.h"
#include "questions/qt/EditorControls.h"
#include "resources/QuestionEditorIds.h"
#include "storage/PageObjects.h"

namespace questions {

namespace {
constexpr int32_t kListTransparentVariable = 302;
constexpr int32_t kListBorderVariable = 13001;
}  // namespace

CListQuestionPage::CListQuestionPage(CQuestionBase* host)
    : CAppPropertyPage(static_cast<uint32_t>(res::IDD_LIST_QUESTION_PAGE)), m_pHost(host) {}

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

void CListQuestionPage::MovePage(const CRect& rect, BOOL repaint) {
  m_layout.OnSize(this, rect.Width(), rect.Height());
  setGeometry(ToQRect(rect));
  if (repaint) update();
}

void CListQuestionPage::OnOK() {
  CListQuestionDlg editor(nullptr);
  editor.DoModal();
}

void CListQuestionPage::OnCommand(int id, int code) {
  // Insert, Delete and Edit are there to be seen; only OK does something.
  if (id == res::IDC_LISTQ_OK && code == kBnClicked) OnOK();
}

void CListQuestionPage::paintEvent(QPaintEvent*) {}

// ---- Editor ----

CListQuestionDlg::CListQuestionDlg(QWidget* parent)
    : CAppDialog(static_cast<uint32_t>(res::IDD_LIST_QUESTION), parent) {}

CListQuestionDlg::~CListQuestionDlg() = default;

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
  return 1;
}

void CListQuestionDlg::OnOK() { EndDialog(platform::kIdOk); }

}  // namespace questions
