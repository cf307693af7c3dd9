#include "images/qt/MarkerWindows.h"

#include <QFontMetrics>
#include <QPainter>

#include "foundation/qt/FontChooser.h"
#include "images/qt/ImageWindows.h"
#include "platform/qt/Convert.h"
#include "resources/Bitmaps.h"
#include "resources/MarkerBitmaps.h"

namespace images {
namespace {

// One of the program's arrow bitmaps, its used 32 x 32 pixels; null when there is none.
QImage ArrowBitmap(const std::string& name) {
  const std::span<const uint8_t> bytes = res::FindBitmapResource(name);
  if (bytes.empty()) return {};
  const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB32).copy(0, 0, res::kMarkerBitmapSize, res::kMarkerBitmapSize);
}

// The record's window moves, shows and hides its widget; the widget goes with the record (the
// image's window may have taken it first).
class CWidgetMarkerWindow : public CMarkerWindow {
 public:
  CWidgetMarkerWindow(QWidget* imageWindow, MarkerBackdrop backdrop)
      : m_widget(new CTextMarkerWindow(imageWindow, *this, std::move(backdrop))) {}
  ~CWidgetMarkerWindow() override { delete m_widget.data(); }

  void Create(const std::string& text, const CRect& rect) override {
    CMarkerWindow::Create(text, rect);
    if (!m_widget) return;
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_widget->show();
  }
  void ShowWindow(bool show) override {
    CMarkerWindow::ShowWindow(show);
    if (m_widget) m_widget->setVisible(show);
  }
  void EnableWindow(bool enable) override {
    CMarkerWindow::EnableWindow(enable);
    if (m_widget) m_widget->setEnabled(enable);
  }
  void MoveWindow(const CRect& rect, bool repaint) override {
    CMarkerWindow::MoveWindow(rect, repaint);
    if (!m_widget) return;
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (repaint) m_widget->update();
  }

 private:
  QPointer<CTextMarkerWindow> m_widget;
};

}  // namespace

CTextMarkerWindow::CTextMarkerWindow(QWidget* parent, const CMarkerWindow& record, MarkerBackdrop backdrop)
    : QWidget(parent), m_record(record), m_backdrop(std::move(backdrop)) {
  // A marker takes no input: clicks go through to the picture and its hotspots.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Not an opaque widget: the marker draws over what the image's window last painted beneath it,
  // so that window must paint first wherever a marker is painted. Qt leaves the area under an
  // opaque child out of its parent's painting; a marker shown or exposed on its own (as happens
  // when a window manager maps the frame) would then find nothing painted yet beneath it.
  hide();
}

void CTextMarkerWindow::paintEvent(QPaintEvent*) {
  QImage canvas = m_backdrop ? m_backdrop(geometry()) : QImage();
  if (canvas.size() != size()) {
    canvas = QImage(size(), QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
  }
  PaintMarker(canvas, m_record.m_marker, m_record.m_bSelected != 0);
  QPainter painter(this);
  painter.drawImage(0, 0, canvas);
}

void PaintMarker(QImage& canvas, const CMarker& marker, bool selected) {
  const int w = canvas.width(), h = canvas.height();
  if (w <= 0 || h <= 0) return;
  const CRect r(0, 0, w, h);
  {
    QPainter p(&canvas);
    LogFont font = marker.m_font;
    font.lfHeight = MarkerFontHeight(marker);
    p.setFont(ToQFont(font));
    p.setPen(QPen(Qt::black, 1));
    CPoint from, to;
    MarkerLine(marker.m_nDirection, r, from, to);
    const auto drawLine = [&] { p.drawLine(from.x, from.y, to.x, to.y); };
    // Outlines lie on the pixels inside the rectangle, as a one-pixel pen draws them there,
    // without smoothing.
    const QRectF inner(0.5, 0.5, w - 1, h - 1);
    if (!marker.m_bTransparent) {
      p.setBrush(platform::ToQColor(marker.m_crBackground));
      switch (marker.m_nShape) {
        case kMarkerShapeNone: p.fillRect(0, 0, w, h, platform::ToQColor(marker.m_crBackground)); break;
        case kMarkerShapeLine: drawLine(); break;
        case kMarkerShapeRect:
          p.drawRoundedRect(inner, 7.5, 7.5);
          break;
        case kMarkerShapeEllipse:
          p.drawEllipse(inner);
          break;
        default: break;
      }
    } else {
      p.setBrush(Qt::NoBrush);
      switch (marker.m_nShape) {
        case kMarkerShapeLine: drawLine(); break;
        case kMarkerShapeRect: {
          // The right and bottom edges lie on the window's right and bottom, just outside it.
          const QPoint corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
          p.drawPolyline(corners, 5);
          break;
        }
        case kMarkerShapeEllipse:
          p.drawArc(inner, 90 * 16, 360 * 16);
          break;
        default: break;
      }
    }
    // The text: centred across, broken at words, tabs expanded, no prefix marks; centred down.
    const QString text = platform::ToQString(marker.m_strText);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QRect textRect(5, 0, std::max(0, w - 10), h);
    const int textHeight = p.fontMetrics().boundingRect(textRect, flags, text).height();
    const int top = MarkerTextTop(r, textHeight);
    p.setPen(platform::ToQColor(marker.m_crText));
    p.drawText(QRect(5, top, std::max(0, w - 10), h - top), flags, text);
  }
  if (const char* code = MarkerArrowCode(marker.m_nArrow)) {
    const QImage mask = ArrowBitmap(std::string("M") + code + "B");
    if (!mask.isNull()) {
      QPainter p(&canvas);
      const QRect whole(0, 0, w, h);
      // Inverting the window and then the inverted mask with it clears the mask's pixels and
      // leaves the rest; or-ing the figure in draws it white with a black rim.
      p.setCompositionMode(QPainter::RasterOp_NotDestination);
      p.drawImage(whole, mask);
      p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination);
      p.drawImage(whole, mask);
      const QImage figure = ArrowBitmap(std::string("M") + code + "M");
      if (!figure.isNull()) {
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p.drawImage(whole, figure);
      }
    }
    // The raster operations reach the unused alpha byte too.
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
      for (int x = 0; x < w; ++x) line[x] |= 0xFF000000u;
    }
  }
  if (selected) {
    QPainter p(&canvas);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(1, 1, w - 3, h - 3);
  }
}

std::unique_ptr<CMarkerWindow> MakeMarkerWindow(QWidget* imageWindow, MarkerBackdrop backdrop) {
  return std::make_unique<CWidgetMarkerWindow>(imageWindow, std::move(backdrop));
}

}  // namespace images
