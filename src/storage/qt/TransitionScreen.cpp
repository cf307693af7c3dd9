#include "storage/qt/TransitionScreen.h"

#include <QPainter>

CWindowTransitionScreen::CWindowTransitionScreen(QImage& shown, platform::BackingImage& backing) : m_shown(shown), m_backing(backing) {
  if (m_shown.format() != QImage::Format_RGB32) m_shown = m_shown.convertToFormat(QImage::Format_RGB32);
}

uint32_t* CWindowTransitionScreen::Pixels() { return reinterpret_cast<uint32_t*>(m_shown.bits()); }

void CWindowTransitionScreen::Present(const CRect& changed) {
  const QRect area(changed.left, changed.top, changed.Width(), changed.Height());
  m_backing.DrawNow(area, [&](QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), m_shown, area);
  });
  ++m_presents;
}
