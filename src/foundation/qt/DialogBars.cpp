/*
 * Builds windows from dialog templates inside a parent and keeps their geometry. For
 * CAppDialogBar, MoveWindow is the central path: it sets the geometry, writes it to the stored
 * record through ExchangeRect(1) and announces the new layout. ExchangeRect(0) goes the other way,
 * from the record to the members, and then through MoveWindow too. CBarHost has its own Create,
 * which works without a template, and answers layout requests from remembered docked and floating
 * sizes.
 */
#include "foundation/qt/DialogBars.h"

#include <QPainter>
#include <QTextEdit>
#include <cstdlib>
#include <cstring>

#include "foundation/qt/AppHelp.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowData.h"

namespace {

BOOL BuildBar(QWidget* bar, QWidget* parent, uint32_t templateId, uint32_t id) {
  const res::DialogTemplate* t = res::FindDialogTemplate(static_cast<int>(templateId));
  if (parent == nullptr || t == nullptr) return 0;
  // The parent comes first because the bar inherits its font, from which the template's size is
  // then worked out. Setting a parent also hides a widget, hence the show() at the end.
  bar->setParent(parent);
  platform::SetWindowId(bar, static_cast<int>(id));
  bar->resize(ui::TemplateClientSize(bar->font(), *t));
  ui::BuildTemplateControls(bar, *t);
  bar->show();
  return 1;
}

}  // namespace

// ---- CAppDialogBar ---------------------------------------------------------------------------

CAppDialogBar::CAppDialogBar() = default;

BOOL CAppDialogBar::Create(QWidget* parent, uint32_t templateId, uint32_t, uint32_t id) {
  return BuildBar(this, parent, templateId, id);
}

BOOL CAppDialogBar::Create(QWidget* parent, const char* templateName, uint32_t style, uint32_t id) {
  if (templateName == nullptr || templateName[0] != '#') return 0;
  // "#308" gives 308; a name without digits after the sign gives 0.
  return Create(parent, static_cast<uint32_t>(std::strtoul(templateName + 1, nullptr, 10)), style, id);
}

void CAppDialogBar::SetName(const char* name) {
  m_name.fill('\0');
  // Copies at most 5 characters into the cleared array, so the last byte stays the terminator:
  // "Toolbar" becomes "Toolb". A null name leaves it empty.
  if (name) std::strncpy(m_name.data(), name, kNameSize - 1);
}

void CAppDialogBar::ExchangeRect(int save) {
  if (save == 1) {
    // Without a parent the members are stored as they stand.
    if (parentWidget()) {
      const QRect r = geometry();
      m_x = r.x(), m_y = r.y(), m_width = r.width(), m_height = r.height();
    }
    m_stored.SetName(m_name.data());
    m_stored.SetInt(0, m_x);
    m_stored.SetInt(1, m_y);
    m_stored.SetInt(2, m_width);
    m_stored.SetInt(3, m_height);
    return;
  }
  // A missing variable leaves its member alone: a record with only x = 50 turns the initial
  // rectangle into 50, 10, 100, 100.
  m_stored.GetInt(0, m_x);
  m_stored.GetInt(1, m_y);
  m_stored.GetInt(2, m_width);
  m_stored.GetInt(3, m_height);
  raise();
  show();
  // This saves the rectangle again, which fills in variables the record lacked. It does not loop,
  // since the saving branch returns early.
  MoveWindow(m_x, m_y, m_width, m_height, 1);
}

void CAppDialogBar::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  setGeometry(x, y, width, height);
  if (repaint) update();
  ExchangeRect(1);
  platform::NotifyLayoutChanged(this);
}

void CAppDialogBar::MoveWindow(const CRect& rect, BOOL repaint) {
  MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

bool CAppDialogBar::event(QEvent* e) {
  const bool result = platform::WindowBase<QWidget>::event(e);
  // Every change of place keeps the bar above its siblings.
  const QEvent::Type type = e->type();
  if (!m_raising && parentWidget() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ZOrderChange)) {
    // raise() itself sends a ZOrderChange event, which would come back here without end if the
    // flag were not set.
    m_raising = true;
    raise();
    m_raising = false;
  }
  return result;
}

// ---- CHelpDialogBar --------------------------------------------------------------------------

void CHelpDialogBar::OnHelp() { WinHelp({HelpCommand::Finder, 0}); }

// ---- CBarHost --------------------------------------------------------------------------------

CBarHost::CBarHost() = default;

BOOL CBarHost::Create(QWidget* parentFrame, uint32_t templateId, uint32_t, uint32_t id) {
  if (parentFrame == nullptr) return 0;
  m_parentFrame = parentFrame;
  m_barId = id;
  m_tracker = CRectTracker(CRect(0, 0, 200, 115), kTrackerStyle);
  m_tracker.m_nHandleSize *= 2;
  setParent(parentFrame);
  platform::SetWindowId(this, static_cast<int>(id));
  // A missing template is no failure: the host keeps its size and still gets its text window.
  if (const res::DialogTemplate* t = res::FindDialogTemplate(static_cast<int>(templateId))) {
    resize(ui::TemplateClientSize(font(), *t));
    ui::BuildTemplateControls(this, *t);
  }
  if (m_transparent) setAttribute(Qt::WA_TranslucentBackground);
  // The rich-text window of the bar.
  m_hosted = new QTextEdit(this);
  platform::SetWindowId(m_hosted, kHostedId);
  m_hosted->setGeometry(10, 10, 100, 100);
  m_hosted->show();
  show();
  return 1;
}

void CBarHost::resizeEvent(QResizeEvent* event) {
  // At 200 by 115 the tracker becomes (1, 1) to (199, 114) and the text window 180 by 95. The text
  // window is still null when a resize comes before Create has made it.
  const int w = width(), h = height();
  m_tracker.m_rect = CRect(1, 1, w - 1, h - 1);
  if (m_hosted) m_hosted->setGeometry(10, 10, w - 20, h - 20);
  platform::WindowBase<QWidget>::resizeEvent(event);
}

void CBarHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_coloredBackground)
    p.fillRect(rect(), platform::ToQColor(m_color));
  if (!m_frame) return;
  const CRect& r = m_tracker.m_rect;
  // A sunken frame: light right and bottom edges, dark left and top ones.
  p.setPen(Qt::white);
  p.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  p.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
  // Drawn after the white lines, so the two corners they share end up black.
  p.setPen(Qt::black);
  p.drawLine(r.left, r.top, r.left, r.bottom - 1);
  p.drawLine(r.left, r.top, r.right - 1, r.top);
}

bool CBarHost::OnWindowData(QWidget*, uint32_t kind, const QByteArray&) {
  // Record kind 0 makes the hosted text read-only; the record goes on to the default handling.
  if (kind == 0 && m_hosted) m_hosted->setReadOnly(true);
  return false;
}

void CBarHost::OnHostedCommand() { Beep(0); }

CSize CBarHost::CalcDynamicLayout(int length, uint32_t mode) {
  if (mode & (LM_VERTDOCK | LM_HORZDOCK)) {
    // Docked sizes come first, whatever other flags are set. Stretching frees one direction: with
    // the initial sizes LM_HORZ gives 32767 by 115, otherwise 200 by 32767.
    if (!(mode & LM_STRETCH)) return m_dockedSize;
    return (mode & LM_HORZ) ? CSize{32767, m_dockedSize.cy} : CSize{m_dockedSize.cx, 32767};
  }
  if (mode & LM_MRUWIDTH) return m_floatingSize;
  // The length is a height with LM_LENGTHY and a width without it. Either is remembered, so after
  // a width of 300 a later LM_MRUWIDTH request returns 300 by 115.
  if (mode & LM_LENGTHY) {
    m_floatingSize.cy = length;
    if (m_floatChangesDocked) m_dockedSize.cy = length;
    return {m_floatingSize.cx, length};
  }
  m_floatingSize.cx = length;
  if (m_floatChangesDocked) m_dockedSize.cx = length;
  return {length, m_floatingSize.cy};
}
