#include "images/qt/ImageWindows.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "images/Gradient.h"
#include "images/Image.h"
#include "platform/qt/Commands.h"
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
  MapMenuCommands();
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

// ----- The image's authoring menu commands -------------------------------------------------------

void CImageWindow::MapMenuCommands() {
  // The dialogs of Select, Markers, Hot Spots and Transition come from elsewhere; until they are
  // installed the commands are disabled.
  for (int id : {CImage::kSelectCommand, CImage::kMarkersCommand, CImage::kHotSpotsCommand, CImage::kTransitionCommand}) {
    MapCommand(id, [this, id] { RunImageCommand(id, m_image); });
    MapUpdate(id, [id](platform::CommandState& state) { state.Enable(HasImageCommand(id)); });
  }
  MapCommand(CImage::kAutoResizeCommand, [this] { m_image.OnAutoResize(); });
  MapUpdate(CImage::kAutoResizeCommand, [this](platform::CommandState& state) { state.SetCheck(m_image.m_bAutoResize ? 1 : 0); });
  // Effects does nothing for an image.
  MapUpdate(CImage::kEffectsCommand, [](platform::CommandState& state) { state.Enable(false); });
  MapCommand(CImage::kDeleteCommand, [this] {
    // The owner deletes the image after this handler: never inside it.
    if (m_image.OnDeleteImage() && parentWidget()) platform::PostCommand(parentWidget(), CImage::kDeleteCommand);
  });
  MapCommand(CImage::kTechSupportCommand, [this] { m_image.OnTechSupport(); });
}

// ----- The gradient's menu -------------------------------------------------------------------------

void CGradientWindow::FillMenu(QMenu& menu) {
  const struct {
    int id;
    const char* text;
  } items[] = {{CGradientWnd::kEditCommand, "Edit"},
               {CGradientWnd::kDeleteCommand, "Delete"},
               {CGradientWnd::kEffectsCommand, "Effects"},
               {CGradientWnd::kTransitionCommand, "Transition"}};
  for (const auto& item : items) {
    QAction* action = menu.addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    // Effects and Transition have nothing to do for a background.
    action->setEnabled(item.id == CGradientWnd::kEditCommand || item.id == CGradientWnd::kDeleteCommand);
  }
}

void CGradientWindow::OnMenuCommand(int id) {
  if (m_gradient.OnMenuCommand(id) && parentWidget()) platform::PostCommand(parentWidget(), CGradientWnd::kViewDeleteCommand);
}

void CGradientWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (platform::IsDisposed(this)) return;
  QMenu menu(this);
  FillMenu(menu);
  QPointer<CGradientWindow> self(this);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen && self && !platform::IsDisposed(self.data())) OnMenuCommand(chosen->data().toInt());
  event->accept();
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
