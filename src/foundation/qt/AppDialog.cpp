/*
 * Sets up the shared look, tooltips and help of a template dialog in one pass, then handles
 * painting and input with what that pass stored. OnInitDialog sizes and skins the window first,
 * then prepares tooltips, help ids, translated texts and colours, and installs the event filters
 * last. From then on eventFilter relays mouse events to the tooltip and turns help events into
 * WinHelp requests. A window nested inside a control is first traced up to the dialog's direct
 * child, whose id selects the help.
 */
#include "foundation/qt/AppDialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/AppMessageBox.h"
#include "foundation/ControlSource.h"
#include "foundation/FilePaths.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/StaticColors.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/TranslateWindow.h"
#include "platform/qt/ChildWindows.h"

namespace {
// The growth is twice the shift, so the 10 pixels gained at the left and top are matched by 10 at
// the right and bottom. Change the two together.
constexpr int kSkinGrowth = 20;
constexpr int kSkinShift = 10;
constexpr int kToolTipDelayMs = 500;
constexpr uint32_t kMsgNoResourceHeader = 107001;
constexpr uint32_t kMsgControlSource = 107002;
}  // namespace

CAppDialog::CAppDialog(uint32_t templateId, QWidget* parent)
    : CTemplateDialog(templateId, parent), m_parent(parent), m_toolTipsEnabled(g_ViewToolTips.GetValue()) {}

CAppDialog::CAppDialog(const res::DialogTemplate* dialogTemplate, QWidget* parent)
    : CTemplateDialog(dialogTemplate, parent), m_parent(parent), m_toolTipsEnabled(g_ViewToolTips.GetValue()) {}

CAppDialog::~CAppDialog() { m_toolTip.Hide(); }

BOOL CAppDialog::OnInitDialog() {
  const BOOL result = CTemplateDialog::OnInitDialog();
  GrowForSkin();
  AttachSkin(SkinPieces::Global());
  CreateToolTips();
  BuildHelpIds();
  m_helpId = GetTemplateId();
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  TranslateWindow(this, 1, static_cast<int>(GetTemplateId()));
  for (QWidget* child : platform::ChildWindows(this)) ApplyStaticColors(child, StaticColorRule::Dialog);
  // This covers the windows that exist now; a control that a derived dialog adds later gets no
  // filter from here, and so no F1 help.
  WatchDescendants();
  return result;
}

// Nothing records that this has run, so a second call would grow the window again. A 300 by 200
// client area becomes 320 by 220, and a control at (15, 20) moves to (25, 30).
void CAppDialog::GrowForSkin() {
  SetClientSize(width() + kSkinGrowth, height() + kSkinGrowth);
  for (QWidget* child : platform::ChildWindows(this)) child->move(child->pos() + QPoint(kSkinShift, kSkinShift));
}

// An incomplete set returns before anything is changed, so a skin attached earlier stays in use.
int CAppDialog::AttachSkin(const SkinPieces& pieces) {
  if (!pieces.Complete()) return 0;
  m_skin = pieces;
  m_skinAttached = true;
  update();
  return 1;
}

void CAppDialog::CreateToolTips() {
  if (m_toolTip.Create(this)) {
    m_toolTip.Activate(m_toolTipsEnabled != 0);
    m_toolTip.SetDelayTime(kToolTipDelayMs);
  }
  m_toolTip.SetNeedText([this](QWidget* tool) { return ToolTipText(tool); });
  for (QWidget* child : platform::ChildWindows(this)) {
    // Static texts leave the mouse to the dialog; they get no tool.
    if (ui::WindowClassName(child) != "STATIC") m_toolTip.AddTool(child);
  }
}

void CAppDialog::BuildHelpIds() {
  std::vector<uint32_t> ids;
  for (QWidget* child : platform::ChildWindows(this)) ids.push_back(static_cast<uint32_t>(platform::WindowId(child)));
  ui::BuildHelpIdTable(GetTemplateId(), ids, m_helpIds);
}

std::string CAppDialog::ToolTipText(const QWidget* tool) const {
  const uint32_t key = ui::DialogToolTipKey(GetTemplateId(), static_cast<uint32_t>(platform::WindowId(tool)));
  if (key == 0) return {};
  return ui::ReadToolTipText(key);
}

BOOL CAppDialog::OnHelpInfo(QWidget* item) {
  const uint32_t id = static_cast<uint32_t>(platform::WindowId(item));
  WinHelp({HelpCommand::Window, ui::LookUpHelpId(m_helpIds, id)});
  return 1;
}

// A click on the bare surface arrives here as null and asks for no help.
void CAppDialog::OnContextMenu(QWidget* clicked) {
  if (clicked == nullptr || clicked == this) return;
  WinHelp({HelpCommand::ContextMenu, ui::LookUpHelpId(m_helpIds, static_cast<uint32_t>(platform::WindowId(clicked)))});
}

void CAppDialog::OnRButtonDown() { EditTranslations(this, static_cast<int>(GetTemplateId())); }

void CAppDialog::ShowControlSource() const {
  std::string text;
  if (!ui::ControlSourceText(GetTemplateId(), "Resource.h", GetProgramDirectory() + "../corvane.clw", text)) {
    AppMessageBox(kMsgNoResourceHeader, "Could not Open Resource.h", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  AppMessageBox(kMsgControlSource, text.c_str(), platform::kMbOk | platform::kMbIconExclamation);
}

// With a skin the base class's painting is not called at all, so the frame is given the window's
// full width and height.
void CAppDialog::paintEvent(QPaintEvent* event) {
  if (!m_skinAttached) {
    CTemplateDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  PaintSkinFrame(painter, width(), height(), m_skin);
}

void CAppDialog::mousePressEvent(QMouseEvent* event) {
  // A press that a control passed on (a right click on a button) is not one on the surface.
  if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
    OnRButtonDown();
    event->accept();
    return;
  }
  CTemplateDialog::mousePressEvent(event);
}

void CAppDialog::contextMenuEvent(QContextMenuEvent* event) {
  OnContextMenu(DirectChildOf(childAt(event->pos())));
  event->accept();
}

// Climbs the parent chain: for a viewport inside an edit on the dialog, the first step fails and
// the second returns the edit.
QWidget* CAppDialog::DirectChildOf(QWidget* window) const {
  for (QWidget* w = window; w && w != this; w = w->parentWidget())
    if (w->parentWidget() == this) return w;
  return nullptr;
}

void CAppDialog::WatchDescendants() {
  installEventFilter(this);
  // Without tracking, Qt sends moves only while a button is held, and the tooltips need plain
  // hovering.
  setMouseTracking(true);
  for (QWidget* w : platform::DescendantWindows(this)) {
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
}

bool CAppDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  if (window == nullptr) return CTemplateDialog::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // Relaying does not consume the event; it still goes on to the control.
  if (m_toolTipsEnabled == 1 && IsRelayedMouseEvent(type))
    m_toolTip.RelayEvent(window, type, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  if (window != this) {
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      OnHelpInfo(DirectChildOf(window));
      return true;
    }
    if (type == QEvent::WhatsThis) {
      OnHelpInfo(DirectChildOf(window));
      event->accept();
      return true;
    }
    // Qt asks this before it offers the question-mark help; accepting says that the control has
    // some.
    if (type == QEvent::QueryWhatsThis) {
      event->accept();
      return true;
    }
    // Paint is included because a change to read-only has no case of its own here: the next
    // repaint brings the colours up to date.
    if (type == QEvent::EnabledChange || type == QEvent::Paint) {
      if (QWidget* child = DirectChildOf(window); child == window) ApplyStaticColors(child, StaticColorRule::Dialog);
    }
  }
  return CTemplateDialog::eventFilter(watched, event);
}
