#include "questions/qt/QuestionPropertyPage.h"

#include "foundation/qt/TemplateControls.h"

CQuestionPropertyPage::CQuestionPropertyPage(uint32_t templateId)
    : CQuestionPropertyPage(templateId ? res::FindDialogTemplate(static_cast<int>(templateId)) : nullptr) {
  m_templateId = templateId;
}

CQuestionPropertyPage::CQuestionPropertyPage(const res::DialogTemplate* dialogTemplate) : m_template(dialogTemplate) {
  if (m_template) m_templateId = static_cast<uint32_t>(m_template->id);
  // The host's fill and frame show through wherever no control covers the page.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setObjectName(QString::number(m_templateId));
}

CQuestionPropertyPage::~CQuestionPropertyPage() = default;

BOOL CQuestionPropertyPage::Create(QWidget* parent) {
  if (!parent) return 0;
  setParent(parent);
  if (!m_created) {
    m_created = true;
    if (m_template) {
      resize(ui::TemplateClientSize(font(), *m_template));
      for (const res::ControlTemplate& c : m_template->controls) {
        QWidget* control = ui::CreateTemplateControl(this, c);
        ConnectControlNotifications(control, [this](int id, int code) { OnCommand(id, code); });
      }
    }
    OnInitDialog();
    UpdateData(0);
  }
  show();
  return 1;
}

void CQuestionPropertyPage::MovePage(const CRect& rect, BOOL repaint) {
  if (m_resizer.BaseWidth() == 0 || m_resizer.BaseHeight() == 0)
    m_resizer.Capture(this);
  else
    m_resizer.Resize(rect.Width(), rect.Height());
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  if (repaint) update();
}

// The template's own controls serve the base as they are.
void CQuestionPropertyPage::OnInitDialog() {}

// Pages without controls of their own answer no notification.
void CQuestionPropertyPage::OnCommand(int, int) {}

// Nothing is painted: the page has no background of its own.
void CQuestionPropertyPage::paintEvent(QPaintEvent*) {}
