/*
 * Shows the frames of a transition: the effect writes into the shown image, and the present calls
 * copy the changed rectangles to the window's backing image. Both are held by reference and must
 * outlive this object.
 */
#include "storage/qt/TransitionScreen.h"

#include <QPainter>
#include <QRegion>

CWindowTransitionScreen::CWindowTransitionScreen(QImage& shown, platform::BackingImage& backing) : m_shown(shown), m_backing(backing) {
  // Replaces the caller's own image; Pixels and Stride rely on four bytes per pixel.
  if (m_shown.format() != QImage::Format_RGB32) m_shown = m_shown.convertToFormat(QImage::Format_RGB32);
}

uint32_t* CWindowTransitionScreen::Pixels() { return reinterpret_cast<uint32_t*>(m_shown.bits()); }

void CWindowTransitionScreen::Present(const CRect& changed) {
  const QRect area(changed.left, changed.top, changed.Width(), changed.Height());
  m_backing.DrawNow(area, [&](QPainter& painter) {
    // Source mode copies the pixels instead of blending them with what the backing holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), m_shown, area);
  });
  ++m_presents;
}

void CWindowTransitionScreen::PresentAreas(std::span<const CRect> changed) {
  QRegion region;
  for (const CRect& area : changed) {
    if (!area.IsRectEmpty()) region += QRect(area.left, area.top, area.Width(), area.Height());
  }
  if (region.isEmpty()) return;
  // Every area is drawn once, even where areas overlap, and the window repaints them all at once.
  m_backing.DrawNow(region, [&](QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : region) painter.drawImage(area.topLeft(), m_shown, area);
  });
  ++m_presents;
}
