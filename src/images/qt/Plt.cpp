/*
 * Loads a plot into a command list and paints it through a render cache.
 */
#include "images/qt/Plt.h"

#include <QPainter>

#include "images/VectorFile.h"

int CPlt::Load(const std::string& name) {
  Free();
  // Only the stored name is cut to 255 characters; loading uses the full one.
  m_strFileName = name.substr(0, 255);
  return corvane::LoadPlotPicture(m_pCourse, name, m_picture);
}

void CPlt::Free() {
  m_picture = {};
  m_cache.Clear();
}

int CPlt::Draw(QPainter* dc, const CRect& rect) {
  if (dc == nullptr || m_picture.empty()) return 0;
  return m_cache.Draw(*dc, m_picture, QRect(rect.left, rect.top, rect.right, rect.bottom)) ? 1 : 0;
}
