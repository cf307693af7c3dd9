/*
 * Paints a gradient picture with two lines of text and shows it in a frameless window, at most one
 * at a time, for which a shared pointer stands. The splash has to be enabled before it is shown,
 * because the flag starts out false. The timer and the application's key and mouse events both end
 * in HideSplashScreen, which clears that pointer before the window is deleted.
 */
#include "shell/SplashWnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>


namespace {
bool g_splashEnabled = false;
// Turns null by itself if the window is destroyed along with its parent instead of through
// HideSplashScreen.
QPointer<CSplashWnd> g_splash;
constexpr int kSplashTimer = 1;
constexpr int kSplashMilliseconds = 3000;
}  // namespace

QPixmap LoadSplashBitmap() {
  QPixmap bitmap(400, 240);
  if (bitmap.isNull()) return bitmap;
  QPainter painter(&bitmap);
  QLinearGradient shade(0, 0, 0, bitmap.height());
  shade.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
  shade.setColorAt(1, QColor(0x08, 0x12, 0x26));
  painter.fillRect(bitmap.rect(), shade);
  painter.setPen(Qt::white);
  QFont big = painter.font();
  big.setPointSize(26);
  big.setBold(true);
  painter.setFont(big);
  // With 40 taken off the bottom of the 240 high picture this line centres near y 100; the smaller
  // one, with 80 taken off the top, centres near 160.
  painter.drawText(bitmap.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, "Corvane");
  QFont small = painter.font();
  small.setPointSize(10);
  small.setBold(false);
  painter.setFont(small);
  painter.drawText(bitmap.rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, "Course Player");
  return bitmap;
}

void CSplashWnd::EnableSplashScreen(bool enable) { g_splashEnabled = enable; }
bool CSplashWnd::IsSplashEnabled() { return g_splashEnabled; }
CSplashWnd* CSplashWnd::Current() { return g_splash.data(); }

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
  if (!g_splashEnabled || g_splash) return;
  auto* splash = new CSplashWnd(parent);
  if (!splash->Create(parent)) {
    delete splash;
    return;
  }
  g_splash = splash;
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : WindowBase<QWidget>(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
}

CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::Create(QWidget* parent) {
  m_bitmap = LoadSplashBitmap();
  if (m_bitmap.isNull()) return false;
  setCursor(Qt::ArrowCursor);
  setFixedSize(m_bitmap.size());
  // Without a visible parent the primary screen's free area is used, and without a screen the
  // window's own size, which makes the move below go to 0,0.
  QRect area = parent && parent->isVisible() ? parent->frameGeometry()
               : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, width(), height());
  move(area.center() - rect().center());
  SetTimer(kSplashTimer, kSplashMilliseconds);
  show();
  return true;
}

void CSplashWnd::OnTimer(int id) {
  if (id == kSplashTimer) HideSplashScreen();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::HideSplashScreen() {
  QWidget* owner = parentWidget();
  KillTimer(kSplashTimer);
  hide();
  // Cleared at once, since deleteLater keeps the object alive until the event loop deletes it: the
  // next key press is then not swallowed. Deletion has to wait because OnTimer may still be
  // running on this object.
  if (g_splash == this) g_splash = nullptr;
  deleteLater();
  if (owner) owner->repaint();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event) {
  if (!g_splash) return false;
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Claimed so that no accelerator fires; the key press that follows hides the splash.
      event->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      g_splash->HideSplashScreen();
      return true;
    default:
      return false;
  }
}
