#include "images/qt/ImageWindows.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "images/Gradient.h"
#include "images/Image.h"
#include "images/qt/VectorDecoders.h"
#include "platform/qt/WindowLifetime.h"

namespace images {

void PaintSurface(QPainter& painter, int x, int y, const corvane::Surface& surface) {
  if (surface.Empty()) return;
  const QImage image(reinterpret_cast<const uchar*>(surface.argb.data()), surface.width, surface.height,
                     surface.width * 4, QImage::Format_RGB32);
  painter.drawImage(x, y, image);
}

CImageWindow::CImageWindow(QWidget* parent, CImage& image) : platform::WindowBase<QWidget>(parent), m_image(image) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPointer<CImageWindow> self(this);
  m_image.SetTimersChangedHook([self] {
    if (self && !platform::IsDisposed(self.data())) self->SyncTimers();
  });
  SyncTimers();
}

void CImageWindow::SyncTimers() {
  if (m_image.GifTimerMs() > 0)
    SetTimer(CImage::kGifTimer, m_image.GifTimerMs());
  else
    KillTimer(CImage::kGifTimer);
  if (m_image.BlinkTimerRunning() != m_bTicking) {
    m_bTicking = m_image.BlinkTimerRunning();
    if (m_bTicking)
      SetTimer(CImage::kBlinkTimer, CImage::kBlinkMs);
    else
      KillTimer(CImage::kBlinkTimer);
  }
}

void CImageWindow::OnTimer(int id) {
  if (platform::IsDisposed(this)) return;
  if (id == CImage::kBlinkTimer) {
    // The tick's work runs as the image's own posted command (6000), after this handler.
    QPointer<CImageWindow> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
          if (self && !platform::IsDisposed(self.data())) self->m_image.OnBlinkTimer();
        },
        Qt::QueuedConnection);
  }
  m_image.OnTimer(id);
  // An image without a page window of its own (a button's face) is shown only here.
  if (id == CImage::kGifTimer) update();
}

void CImageWindow::paintEvent(QPaintEvent*) {
  if (platform::IsDisposed(this)) return;
  {
    QPainter painter(this);
    PaintSurface(painter, 0, 0, m_image.Draw(m_scratch, width(), height()));
  }
  CSize size;
  if (m_image.TakeAutoResize(width(), height(), size)) {
    // The window is sized to its picture once this paint is over.
    QPointer<CImageWindow> self(this);
    QMetaObject::invokeMethod(
        this, [self, size] {
          if (!self || platform::IsDisposed(self.data())) return;
          const CRect& r = self->m_image.GetWindowRect();
          self->m_image.MoveWindow(CRect(r.left, r.top, r.left + size.cx, r.top + size.cy), true);
        },
        Qt::QueuedConnection);
  }
}

void CImageWindow::mousePressEvent(QMouseEvent* event) {
  if (platform::IsDisposed(this)) return;
  // A click steps an animated picture: forward with the left button, back with the right.
  // Hotspots take their clicks here once they exist.
  m_image.NextGifFrame(1, event->button() == Qt::RightButton ? 0 : 1);
  QWidget::mousePressEvent(event);
}

CGradientWindow::CGradientWindow(QWidget* parent, CGradientWnd& gradient)
    : platform::WindowBase<QWidget>(parent), m_gradient(gradient) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Clicks over the background reach the view beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CGradientWindow::paintEvent(QPaintEvent*) {
  if (platform::IsDisposed(this)) return;
  // The bands are drawn again only when the settings or the size changed.
  if (m_screen.width != width() || m_screen.height != height() || m_drawn != m_gradient.Generation()) {
    m_gradient.Draw(m_screen, width(), height());
    m_drawn = m_gradient.Generation();
  }
  QPainter painter(this);
  PaintSurface(painter, 0, 0, m_screen);
}

void InstallImageWindows(CQtPageWindowFactory& factory) {
  InstallVectorDecoders();
  CQtPageWindowFactory::WidgetMaker previous = factory.GetWidgetMaker();
  factory.SetWidgetMaker([previous](QWidget* parent, CPageObject& object, const PageWindowParams& params) -> QWidget* {
    if (auto* image = dynamic_cast<CImage*>(&object)) return new CImageWindow(parent, *image);
    if (auto* gradient = dynamic_cast<CGradientWnd*>(&object)) return new CGradientWindow(parent, *gradient);
    return previous ? previous(parent, object, params) : nullptr;
  });
}

}  // namespace images
