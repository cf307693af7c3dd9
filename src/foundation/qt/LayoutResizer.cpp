/*
 * Records the child rectangles of a dialog once and later scales them to its new size. Every
 * Resize starts from the recorded rectangles, not the current ones, so rounding errors do not add
 * up.
 */
#include "foundation/qt/LayoutResizer.h"

#include <QComboBox>
#include <QWidget>

#include "foundation/Geometry.h"
#include "foundation/qt/QtRect.h"

void CLayoutResizer::OnSize(QWidget* parent, int32_t width, int32_t height) {
  if (parent == nullptr || width <= 0 || height <= 0) return;
  if (m_nBaseWidth == 0 || m_nBaseHeight == 0)
    Capture(parent);
  else
    Resize(width, height);
}

void CLayoutResizer::Capture(QWidget* parent) {
  if (parent == nullptr) return;
  m_parent = parent;
  const QRect client = parent->rect();
  m_nBaseWidth = client.width();
  m_nBaseHeight = client.height();
  // A repeated Capture renews the base size only; the recorded rectangles stay.
  if (!m_items.empty()) return;
  m_items.push_back({ToCRect(client),
                     parent, false});
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    const QRect g = child->geometry();
    Item item{ToCRect(g), child, false};
    if (qobject_cast<QComboBox*>(child) != nullptr) {
      item.keepHeight = true;
      // With top 60 and bottom 85 this stores -25, the negated height, which ScaleLayoutRect gets
      // together with keepHeight.
      item.rect.bottom = item.rect.top - item.rect.bottom;
    }
    m_items.push_back(item);
  }
}

void CLayoutResizer::Resize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // Item 0 is the parent, whose own geometry must not be set from here.
  for (size_t i = 1; i < m_items.size(); ++i) {
    const Item& item = m_items[i];
    if (item.window.isNull()) continue;  // a control deleted since it was recorded
    const CRect r = ScaleLayoutRect(item.rect, m_nBaseWidth, m_nBaseHeight, width, height, item.keepHeight);
    item.window->setGeometry(r.left, r.top, r.Width(), r.Height());
  }
}
