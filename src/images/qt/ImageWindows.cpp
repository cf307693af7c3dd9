#include "images/qt/ImageWindows.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "images/Gradient.h"
#include "images/Image.h"
#include "images/qt/MarkerWindows.h"
#include "images/qt/VectorDecoders.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/WindowLifetime.h"
#include "storage/qt/TransitionScreen.h"

namespace images {

void PaintSurface(QPainter& painter, int x, int y, const corvane::Surface& surface, bool alpha) {
  if (surface.Empty()) return;
  const QImage image(reinterpret_cast<const uchar*>(surface.argb.data()), surface.width, surface.height,
                     surface.width * 4, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  painter.drawImage(x, y, image);
}

CImageWindow::CImageWindow(QWidget* parent, CImage& image) : platform::WindowBase<QWidget>(parent), m_image(image) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The polygon's rubber band follows the mouse between presses.
  setMouseTracking(true);
  QPointer<CImageWindow> self(this);
  m_image.SetTimersChangedHook([self] {
    if (self && !platform::IsDisposed(self.data())) self->SyncTimers();
  });
  SyncTimers();
  MapMenuCommands();
  m_image.SetMarkerWindowMaker([self](CImage&) -> std::unique_ptr<CMarkerWindow> {
    if (!self || platform::IsDisposed(self.data())) return std::make_unique<CMarkerWindow>();
    return MakeMarkerWindow(self.data(), [self](const QRect& rect) { return self ? self->Backdrop(rect) : QImage(); });
  });
}

QImage CImageWindow::Backdrop(const QRect& rect) const {
  // While an effect plays the window shows its frames, and before it starts what lay beneath; a
  // marker is drawn over that, as over the picture once the effect is over.
  if ((m_bPlaying || m_bQueued) && m_before.size() == size()) return m_before.copy(rect);
  if (!m_pShown || m_pShown->Empty()) return {};
  const QImage shown(reinterpret_cast<const uchar*>(m_pShown->argb.data()), m_pShown->width, m_pShown->height,
                     m_pShown->width * 4, QImage::Format_RGB32);
  return shown.copy(rect);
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
  // The show, hide and fly timers: started again whenever the effects start an id anew.
  const auto& wanted = m_image.EffectTimers();
  for (unsigned id : {CObjectEffects::kPhaseTimerId, CObjectEffects::kFlyTimerId}) {
    uint64_t& running = m_effectTimerSerials[id];
    const auto it = wanted.find(id);
    if (it == wanted.end()) {
      if (running != 0) KillTimer(static_cast<int>(id));
      running = 0;
    } else if (running != it->second.serial) {
      SetTimer(static_cast<int>(id), it->second.periodMs);
      running = it->second.serial;
    }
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

void CImageWindow::QueueTransition() {
  if (!m_bQueued) {
    m_bQueued = true;
    // Beneath the window lies what the learner saw there: the parent's own painting (the page's
    // colour), then the windows stacked under this one (a background picture or gradient, other
    // objects), each with its children.
    m_before = QImage(size(), QImage::Format_RGB32);
    m_before.fill(Qt::black);
    if (QWidget* parent = parentWidget()) {
      QPainter painter(&m_before);
      parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
      // A parent's children are listed bottom first.
      for (QObject* child : parent->children()) {
        if (child == this) break;
        auto* below = qobject_cast<QWidget*>(child);
        if (!below || below->isWindow() || below->isHidden() || !below->geometry().intersects(geometry())) continue;
        below->render(&painter, below->pos() - pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
      }
    }
    QPointer<CImageWindow> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
          if (self && !platform::IsDisposed(self.data())) self->PlayTransition();
        },
        Qt::QueuedConnection);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, m_before);
}

void CImageWindow::PlayTransition() {
  m_bQueued = false;
  if (!isVisible() || !m_image.TransitionDue() || m_before.size() != size()) {
    update();
    return;
  }
  m_bPlaying = true;
  m_pShown = nullptr;
  if (!m_backing) m_backing = std::make_unique<platform::BackingImage>(this);
  // The frames are drawn on the picture of what lay beneath, which the markers then draw over.
  CWindowTransitionScreen screen(m_before, *m_backing);
  screen.Present(CRect(0, 0, width(), height()));
  m_image.PlayTransition(screen, width(), height());
  m_nPresents += screen.Presents();
  m_bPlaying = false;
  update();
}

void CImageWindow::paintEvent(QPaintEvent* event) {
  if (platform::IsDisposed(this)) return;
  if (m_bPlaying) {
    QPainter painter(this);
    m_backing->PaintTo(painter, event->region());
    return;
  }
  if (m_bQueued || (m_image.TransitionDue() && width() > 0 && height() > 0)) {
    QueueTransition();
    return;
  }
  // A picture with transparent pixels lets the page show through them: the window is then no
  // longer opaque, so what lies beneath it is painted first (from the next paint on).
  const bool transparent = m_image.HasTransparentPixels();
  if (testAttribute(Qt::WA_OpaquePaintEvent) == transparent) {
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    update();
  }
  {
    QPainter painter(this);
    m_pShown = &m_image.Draw(m_scratch, width(), height());
    PaintSurface(painter, 0, 0, *m_pShown, transparent);
    PaintDefinition(painter);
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

uint32_t HotspotFlagsOf(const QMouseEvent& event) {
  uint32_t flags = 0;
  const Qt::MouseButtons buttons = event.buttons() | event.button();
  if (buttons & Qt::LeftButton) flags |= kHotspotLeft;
  if (buttons & Qt::RightButton) flags |= kHotspotRight;
  if (buttons & Qt::MiddleButton) flags |= kHotspotMiddle;
  if (event.modifiers() & Qt::ShiftModifier) flags |= kHotspotShift;
  if (event.modifiers() & Qt::ControlModifier) flags |= kHotspotCtrl;
  return flags;
}

void CImageWindow::PaintDefinition(QPainter& painter) {
  std::vector<CPoint> points;
  const CHotspotDefinition::Band band = m_image.m_define.CurrentBand(points);
  if (band == CHotspotDefinition::Band::kNone || !m_pShown || m_pShown->Empty()) return;
  // Raster operations need an image to draw on; the widget's own device may have none.
  QImage shown(reinterpret_cast<const uchar*>(m_pShown->argb.data()), m_pShown->width, m_pShown->height,
               m_pShown->width * 4, QImage::Format_RGB32);
  QImage canvas = shown.copy();
  {
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1));
    const QPoint a(points[0].x, points[0].y), b(points.back().x, points.back().y);
    switch (band) {
      case CHotspotDefinition::Band::kPolyline:
        for (size_t i = 1; i < points.size(); ++i)
          p.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        break;
      case CHotspotDefinition::Band::kLine: p.drawLine(a, b); break;
      case CHotspotDefinition::Band::kEllipse: p.drawEllipse(QRect(a, b).normalized()); break;
      default: p.drawRect(QRect(a, b).normalized()); break;
    }
  }
  painter.drawImage(0, 0, canvas);
}

void CImageWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!platform::IsDisposed(this) && m_image.DefineMouse(CImage::kDefineMove, CPoint{event->position().toPoint().x(), event->position().toPoint().y()}))
    update();
  QWidget::mouseMoveEvent(event);
}

void CImageWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!platform::IsDisposed(this) && event->button() == Qt::LeftButton &&
      m_image.DefineMouse(CImage::kDefineUp, CPoint{event->position().toPoint().x(), event->position().toPoint().y()}))
    update();
  QWidget::mouseReleaseEvent(event);
}

void CImageWindow::mousePressEvent(QMouseEvent* event) {
  if (platform::IsDisposed(this)) return;
  // While the authoring tools define a hotspot or a marker the buttons are theirs.
  const CPoint at{event->position().toPoint().x(), event->position().toPoint().y()};
  if (m_image.m_define.IsDefining() &&
      m_image.DefineMouse(event->button() == Qt::RightButton ? CImage::kDefineRight : CImage::kDefineDown, at)) {
    update();
    return;
  }
  // The left and right buttons reach the hotspots, then step an animated picture: forward with
  // the left button, back with the right. The middle button alone does neither.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    QPointer<CImageWindow> self(this);
    const std::shared_ptr<const bool> alive = m_image.m_action.Alive();
    m_image.ClickHotspot(HotspotFlagsOf(*event), at.x, at.y);
    // A modal viewer lets posted commands run, and one may have replaced the page.
    if (!*alive || !self || platform::IsDisposed(this)) return;
    m_image.NextGifFrame(1, event->button() == Qt::RightButton ? 0 : 1);
  }
  QWidget::mousePressEvent(event);
}

void CImageWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (platform::IsDisposed(this)) return;
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
    m_image.ClickHotspot(HotspotFlagsOf(*event) | kHotspotDoubleClick, event->position().toPoint().x(),
                         event->position().toPoint().y());
}

void CImageWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Markers follow the picture as the window's size changes its scale.
  if (!platform::IsDisposed(this)) m_image.LayoutMarkers();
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
  QAction* chosen = platform::RunMenu(menu, event->globalPos());
  if (chosen && self && !platform::IsDisposed(self.data())) OnMenuCommand(chosen->data().toInt());
  event->accept();
}

CImageWindow* MakeDialogPreview(QWidget* dialog, CImage& image, const CRect& rect, int32_t id, const std::string& file,
                                std::function<void(int32_t command)> defineEnded) {
  image.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, id);
  image.m_bPageObject = image.m_bBackgroundPalette = image.m_bCenter = image.m_bTile = image.m_bContextMenu = 0;
  image.m_bScale = image.m_bAspect = image.m_bNeedErase = 1;
  auto* window = new CImageWindow(dialog, image);
  window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  window->lower();
  window->show();
  image.CloseImage();
  image.LoadImage(file);
  QPointer<QWidget> owner(dialog);
  image.SetDefineEndedHook([owner, defineEnded = std::move(defineEnded)](int32_t command) {
    platform::PostToWindow(owner.data(), [owner, defineEnded, command] {
      if (owner) defineEnded(command);
    });
  });
  return window;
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
