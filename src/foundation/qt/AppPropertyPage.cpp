/*
 * Builds a page's controls from a template once, then dresses them with tooltips, skin background,
 * translated texts and label colours. Create leads to EnsureInitialized, which makes the controls
 * and calls OnInitDialog. From then on the event filter feeds mouse events of the page and its
 * controls to the tooltip and recolours direct children as their state changes. Painting uses the
 * bitmap kept by SetBackground and falls back to the plain widget without one.
 */
#include "foundation/qt/AppPropertyPage.h"

#include <QMouseEvent>
#include <QPainter>

#include "foundation/DialogKeys.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/EditToolTipDlg.h"
#include "foundation/qt/StaticColors.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/TranslateWindow.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {
constexpr int kToolTipDelayMs = 500;
}

CAppPropertyPage::CAppPropertyPage(uint32_t templateId, const char* caption)
    : CAppPropertyPage(res::FindDialogTemplate(static_cast<int>(templateId)), caption) {
  // Set again here because the delegated constructor takes the id from the template and leaves 0
  // when none is found.
  m_pageId = templateId;
}

// The tooltip setting is copied at construction; a later change of it does not reach this page.
CAppPropertyPage::CAppPropertyPage(const res::DialogTemplate* dialogTemplate, const char* caption)
    : m_template(dialogTemplate), m_toolTipsEnabled(g_ViewToolTips.GetValue()) {
  if (m_template) m_pageId = static_cast<uint32_t>(m_template->id);
  if (caption)
    m_caption = caption;
  else if (m_template)
    m_caption = m_template->caption;
  setObjectName(QString::number(m_pageId));
  setWindowTitle(platform::ToQString(m_caption));
  m_editToolTip = std::make_unique<CEditToolTipDlg>(this);
}

CAppPropertyPage::~CAppPropertyPage() { m_toolTip.Hide(); }

BOOL CAppPropertyPage::Create(QWidget* parent) {
  // The parent comes first so the page inherits its font before the template is measured with it.
  // Qt hides a widget on reparenting, hence the show() at the end.
  setParent(parent);
  EnsureInitialized();
  show();
  return 1;
}

void CAppPropertyPage::EnsureInitialized() {
  if (m_initialized) return;
  // Set before the work, so a call from inside the initialisation returns at once instead of
  // building the controls twice.
  m_initialized = true;
  if (m_template) {
    const QSize size = ui::TemplateClientSize(font(), *m_template);
    resize(size);
    for (const res::ControlTemplate& c : m_template->controls) {
      QWidget* control = ui::CreateTemplateControl(this, c);
      ConnectControlNotifications(control, [this](int id, int code) { OnCommand(id, code); });
    }
  }
  OnInitDialog();
}

std::string CAppPropertyPage::GetCaption() const { return ui::GetWindowText(this); }

BOOL CAppPropertyPage::OnInitDialog() {
  UpdateData(0);
  CreateToolTips();
  SetBackground(&g_BkgMid, &g_BkgMidPalette.Palette());
  TranslateWindow(this, 1, static_cast<int>(m_pageId));
  for (QWidget* child : platform::ChildWindows(this)) ApplyStaticColors(child, StaticColorRule::Page);
  // The filters go in after the controls exist. A control that an override adds after calling this
  // gets no filter, tool or label colour from it.
  installEventFilter(this);
  setMouseTracking(true);
  for (QWidget* w : platform::DescendantWindows(this)) {
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
  return 1;
}

void CAppPropertyPage::OnCommand(int, int) {}

int CAppPropertyPage::SetBackground(const CSkinBitmap* bitmap, const CSkinPalette* palette) {
  if (bitmap == nullptr || palette == nullptr || !bitmap->HasBitmap()) return 0;
  // Both pointers are kept, not copied, so bitmap and palette must outlive their use by the page.
  m_background = bitmap;
  m_palette = palette;
  update();
  return 1;
}

void CAppPropertyPage::CreateToolTips() {
  if (m_toolTip.Create(this)) {
    m_toolTip.Activate(m_toolTipsEnabled != 0);
    m_toolTip.SetDelayTime(kToolTipDelayMs);
  }
  m_toolTip.SetNeedText([this](QWidget* tool) { return ToolTipText(tool); });
  for (QWidget* child : platform::ChildWindows(this)) m_toolTip.AddTool(child);
}

std::string CAppPropertyPage::ToolTipText(const QWidget* tool) const {
  // Page 512 and control 1301 give the key 5121301; a key of 0 means there is no tip.
  const uint32_t key = ui::PageToolTipKey(m_pageId, static_cast<uint32_t>(platform::WindowId(tool)));
  if (key == 0) return {};
  return ui::ReadToolTipText(key);
}

int CAppPropertyPage::OnCommandHelp() { return WinHelp({HelpCommand::Finder, 0}); }

void CAppPropertyPage::OnRButtonDown() { EditTranslations(this, static_cast<int>(m_pageId)); }

void CAppPropertyPage::paintEvent(QPaintEvent* event) {
  if (m_palette == nullptr || m_background == nullptr) {
    QWidget::paintEvent(event);
    return;
  }
  QPainter painter(this);
  TileSkinBitmap(painter, rect(), *m_background);
}

void CAppPropertyPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
    OnRButtonDown();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

bool CAppPropertyPage::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  if (window == nullptr) return QWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // The cast below relies on IsRelayedMouseEvent accepting mouse events only.
  if (m_toolTipsEnabled == 1 && IsRelayedMouseEvent(type))
    m_toolTip.RelayEvent(window, type, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  // A label's colour depends on whether it is enabled, so it is set anew on that change and ahead
  // of a paint; the event itself still goes on.
  if (window != this && window->parentWidget() == this && (type == QEvent::EnabledChange || type == QEvent::Paint))
    ApplyStaticColors(window, StaticColorRule::Page);
  return QWidget::eventFilter(watched, event);
}
