/*
 * Draws a progress bar over one pane of a status bar and writes its label into the pane itself.
 * Create attaches the bar, saves the pane's text and starts watching the status bar's size. From
 * then on Resize places the bar and rewrites the label, and the position calls go through it
 * before they move the bar. Clear hides the bar and restores the text but leaves it created, so a
 * later SetPos brings it back.
 */
#include "foundation/qt/ProgressBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>
#include <vector>

#include "foundation/ProgressBarGeometry.h"
#include "foundation/qt/QtRect.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowData.h"

namespace {

// The labels that make the panes after the message area, left to right.
std::vector<QLabel*> PaneLabels(const QStatusBar* bar) {
  // isHidden is true only for labels hidden explicitly, so labels still count before the window is
  // first shown. A hidden label gives up its number to the next one.
  std::vector<QLabel*> labels;
  for (QLabel* l : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (!l->isHidden()) labels.push_back(l);
  // Child order is not screen order, hence the sort by x. Labels at the same x, as before the
  // first layout, keep their child order.
  std::stable_sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  return labels;
}

// Pane 1 is labels[0]. With three labels, pane 4 or a negative pane gives null.
QLabel* PaneLabel(const QStatusBar* bar, int pane) {
  const std::vector<QLabel*> labels = PaneLabels(bar);
  return pane >= 1 && pane <= static_cast<int>(labels.size()) ? labels[pane - 1] : nullptr;
}

bool PaneRect(const QStatusBar* bar, int pane, QRect& rect) {
  if (pane == 0) {
    // The message area ends where the leftmost label starts: width 800 with labels at 600 and 700
    // gives 600. Without labels it is the whole bar.
    int right = bar->width();
    for (QLabel* l : PaneLabels(bar)) right = std::min(right, l->x());
    rect = QRect(0, 0, right, bar->height());
    return true;
  }
  QLabel* label = PaneLabel(bar, pane);
  if (!label) return false;
  rect = label->geometry();
  return true;
}

std::string PaneText(const QStatusBar* bar, int pane) {
  if (pane == 0) return platform::ToCp1252(bar->currentMessage());
  QLabel* label = PaneLabel(bar, pane);
  return label ? platform::ToCp1252(label->text()) : std::string();
}

void SetPaneText(QStatusBar* bar, int pane, const std::string& text) {
  if (pane == 0) {
    bar->showMessage(platform::ToQString(text));
  } else if (QLabel* label = PaneLabel(bar, pane)) {
    label->setText(platform::ToQString(text));
  }
  // repaint draws at once, so the text appears even while the caller is busy and not returning to
  // the event loop.
  bar->repaint();
}

}  // namespace

CProgressBar::CProgressBar() { hide(); }

CProgressBar::CProgressBar(const char* label, int size, int maxValue, bool smooth, int pane) {
  hide();
  Create(label, size, maxValue, smooth, pane);
}

CProgressBar::CProgressBar(QStatusBar* statusBar, const char* label, int size, int maxValue, bool smooth, int pane)
    : m_pStatusBar(statusBar) {
  hide();
  Create(label, size, maxValue, smooth, pane);
}

CProgressBar::~CProgressBar() {
  // A status bar that is deleting its children is no status bar any more (its own destructor has
  // run); its panes are going with it.
  if (m_bCreated && !qobject_cast<QStatusBar*>(parentWidget())) return;
  Clear();
  if (m_pStatusBar) m_pStatusBar->removeEventFilter(this);
}

// A bar given or found earlier wins. Otherwise the main frame's direct child is tried before a
// search at any depth, so that a status bar nested deeper is not taken ahead of the frame's own.
QStatusBar* CProgressBar::FindStatusBar() const {
  if (m_pStatusBar) return m_pStatusBar;
  QWidget* main = platform::MainWindow();
  if (!main) return nullptr;
  if (auto* frame = qobject_cast<QMainWindow*>(main))
    if (auto* bar = frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) return bar;
  return main->findChild<QStatusBar*>();
}

BOOL CProgressBar::Create(const char* label, int size, int maxValue, bool smooth, int pane) {
  QStatusBar* bar = FindStatusBar();
  if (!bar) return 0;
  m_pStatusBar = bar;
  setParent(bar);
  // Smooth or not, Qt draws one look; the flag is kept as the style the bar was made with.
  setProperty("smooth", smooth);
  setTextVisible(false);
  setRange(0, maxValue);
  m_nStep = 1;
  m_nPane = pane;
  m_strLabel = label ? label : "";
  m_nSize = size;
  // Must be read before Resize below, which overwrites the pane with the label. m_bCreated must
  // also be set by then, or Resize returns without placing anything.
  m_strPrevText = PaneText(bar, pane);
  m_bCreated = true;
  bar->installEventFilter(this);
  // setParent hides a widget, so the bar has to be shown after it.
  show();
  Resize();
  return 1;
}

void CProgressBar::Resize() {
  if (!m_bCreated || !m_pStatusBar) return;
  // Only a visible bar writes its label. After Clear, a resize of the status bar therefore leaves
  // the restored text alone.
  if (isVisible()) SetPaneText(m_pStatusBar, m_nPane, m_strLabel);
  const QFontMetrics fm(m_pStatusBar->font());
  const int labelWidth = fm.horizontalAdvance(platform::ToQString(m_strLabel));
  const int blank = fm.horizontalAdvance(QLatin1Char(' '));
  QRect pane;
  if (!PaneRect(m_pStatusBar, m_nPane, pane)) return;
  // QRect's right and bottom are the last pixels inside, so 1 is added to make them exclusive: a
  // pane at x 600, 100 wide, has right() 699 and is passed as 700.
  const levelprogress::Rect r = progressbar::BarRectInPane({pane.left(), pane.top(), pane.right() + 1, pane.bottom() + 1},
                                                           labelWidth, blank, !m_strLabel.empty(), m_nSize);
  const QRect target = ToQRect(r);
  // Each position call comes through here, so the bar is moved and redrawn only when its rectangle
  // really changed.
  if (target != m_rcLast) {
    m_rcLast = target;
    setGeometry(target);
    repaint();
  }
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pStatusBar && event->type() == QEvent::Resize) Resize();
  return QProgressBar::eventFilter(watched, event);
}

void CProgressBar::SetText(const char* label) {
  m_strLabel = label ? label : "";
  Resize();
}

void CProgressBar::SetSize(int percent) {
  m_nSize = percent;
  Resize();
}

platform::ColorRef CProgressBar::SetBarColour(platform::ColorRef color) {
  if (!m_bCreated) return kClrDefault;
  // The first call returns kClrDefault too, since that is the initial value of m_crBar.
  const platform::ColorRef old = m_crBar;
  m_crBar = color;
  QPalette p = palette();
  p.setColor(QPalette::Highlight, platform::ToQColor(color));
  setPalette(p);
  return old;
}

platform::ColorRef CProgressBar::SetBkColour(platform::ColorRef color) {
  if (!m_bCreated) return kClrDefault;
  const platform::ColorRef old = m_crBack;
  m_crBack = color;
  QPalette p = palette();
  p.setColor(QPalette::Base, platform::ToQColor(color));
  p.setColor(QPalette::Window, platform::ToQColor(color));
  setPalette(p);
  return old;
}

BOOL CProgressBar::SetRange(int lower, int upper, int step) {
  if (!m_bCreated) return 0;
  setRange(lower, upper);
  m_nStep = step;
  return 1;
}

int CProgressBar::SetPos(int position) {
  if (!m_bCreated) return 0;
  show();
  Resize();
  // A QProgressBar that was reset or never set holds minimum - 1; callers get the minimum instead,
  // so the first call after Create returns 0. The new position is not clamped, and Qt ignores one
  // outside the range.
  const int old = value() < minimum() ? minimum() : value();
  setValue(position);
  return old;
}

int CProgressBar::OffsetPos(int delta) {
  if (!m_bCreated) return 0;
  show();
  Resize();
  const int old = value() < minimum() ? minimum() : value();
  // Clamped, unlike SetPos: in a range of 0 to 100, 90 plus 20 stops at 100.
  setValue(std::clamp(old + delta, minimum(), maximum()));
  return old;
}

int CProgressBar::SetStep(int step) {
  if (!m_bCreated) return 0;
  show();
  Resize();
  const int old = m_nStep;
  m_nStep = step;
  return old;
}

int CProgressBar::StepIt() {
  if (!m_bCreated) return 0;
  show();
  Resize();
  const int old = value() < minimum() ? minimum() : value();
  // With range 0 to 100 and step 30, 90 goes to 120 and wraps to 20. Landing exactly on 100 stays
  // there; the next step gives 130 and wraps to 30. The test maximum() > minimum() also keeps the
  // modulus from being zero.
  int next = old + m_nStep;
  // Past the end the bar starts over from the beginning.
  if (next > maximum() && maximum() > minimum()) next = minimum() + (next - minimum()) % (maximum() - minimum());
  setValue(next);
  return old;
}

void CProgressBar::Clear() {
  if (!m_bCreated || !m_pStatusBar) return;
  // Hidden first, so that Resize no longer writes the label over the text restored next.
  hide();
  SetPaneText(m_pStatusBar, m_nPane, m_nPane != 0 ? m_strPrevText : std::string(kIdlePrompt));
}
