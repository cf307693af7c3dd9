#pragma once
// The marker windows: a child widget of the image's window per marker, drawn from the window's
// own copy of the marker record over the picture beneath it.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "images/Markers.h"

namespace images {

class CImage;

// The pixels of the image's window under a rectangle of it, as last painted.
using MarkerBackdrop = std::function<QImage(const QRect& rect)>;

class CTextMarkerWindow : public QWidget {
 public:
  CTextMarkerWindow(QWidget* parent, const CMarkerWindow& record, MarkerBackdrop backdrop);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CMarkerWindow& m_record;
  MarkerBackdrop m_backdrop;
};

// Draws a marker over the picture that lies under its window (canvas, the window's size): the
// shape or its outline, the line, the centred text in the marker's font scaled with the
// picture, then the arrow picture combined by its mask, and the tracker when selected.
void PaintMarker(QImage& canvas, const CMarker& marker, bool selected);

// What the image hands its markers: a window record that moves, shows and hides the widget.
std::unique_ptr<CMarkerWindow> MakeMarkerWindow(QWidget* imageWindow, MarkerBackdrop backdrop);

}  // namespace images
