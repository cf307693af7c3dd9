/*
 * Collects a parent widget's buttons into slots and lays the first ones out over its client area.
 * CollectButtons fills the slots from the children list and records sizes; Arrange then works only
 * on those slots, so it must follow a collection and sees no button added since.
 */
#include "questions/qt/ButtonGridLayout.h"

#include <QAbstractButton>
#include <QWidget>

#include "platform/qt/ChildWindows.h"

void CButtonGridLayout::Reset() {
  for (auto& b : m_buttons) b = nullptr;
  m_sizes.fill(CRect());
}

void CButtonGridLayout::CollectButtons() {
  Reset();
  if (!m_parent) return;
  size_t n = 0;
  for (QObject* child : m_parent->children()) {
    if (n == m_buttons.size()) break;
    auto* button = qobject_cast<QAbstractButton*>(child);
    // Skipped children take no slot, so the collected buttons stay packed from slot 0.
    if (!button || platform::WindowId(button) == 0) continue;
    m_buttons[n] = button;
    m_sizes[n] = CRect(0, 0, button->width(), button->height());
    ++n;
  }
}

void CButtonGridLayout::Arrange(int32_t count, int32_t columns) {
  if (!m_parent) return;
  // The first null slot ends the count. A button deleted since collection reads as null through
  // its QPointer and also cuts the count there.
  int32_t available = 0;
  while (available < questions::kGridCapacity && m_buttons[static_cast<size_t>(available)]) ++available;
  const std::vector<CRect> cells =
      questions::GridCells(count, columns, available, m_parent->width(), m_parent->height());
  const int32_t placed = static_cast<int32_t>(cells.size());
  for (int32_t i = 0; i < placed; ++i) {
    const CRect& cell = cells[static_cast<size_t>(i)];
    m_sizes[static_cast<size_t>(i)] = CRect(0, 0, cell.Width(), cell.Height());
    QAbstractButton* button = m_buttons[static_cast<size_t>(i)];
    button->setGeometry(cell.left, cell.top, cell.Width(), cell.Height());
    button->show();
  }
  for (int32_t i = placed; i < available; ++i) {
    QAbstractButton* button = m_buttons[static_cast<size_t>(i)];
    const CRect& size = m_sizes[static_cast<size_t>(i)];
    button->hide();
    button->setGeometry(questions::kGridParkX, questions::kGridParkY, size.Width(), size.Height());
  }
}
