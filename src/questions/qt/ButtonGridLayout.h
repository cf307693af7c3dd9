#pragma once
// Places a question window's answer buttons in a grid of equal cells over its client area
// (questions/ButtonGrid.h) and hides the buttons the grid does not use. It makes no windows: it
// collects the parent's existing buttons, in creation order, and moves them.
#include <QPointer>
#include <array>
#include <cstdint>

#include "foundation/Rect.h"
#include "questions/ButtonGrid.h"

class QAbstractButton;
class QWidget;

class CButtonGridLayout {
 public:
  CButtonGridLayout() { Reset(); }
  virtual ~CButtonGridLayout() = default;

  void SetParent(QWidget* parent) { m_parent = parent; }
  void Reset();
  // The parent's button children with a window id, first 24 in creation order.
  void CollectButtons();
  // The first count buttons in columns; the rest hidden at (10, 10) with their last size.
  void Arrange(int32_t count, int32_t columns);
  QAbstractButton* Button(int32_t slot) const { return m_buttons[static_cast<size_t>(slot)].data(); }
  const CRect& Size(int32_t slot) const { return m_sizes[static_cast<size_t>(slot)]; }

 private:
  QPointer<QWidget> m_parent;
  std::array<QPointer<QAbstractButton>, questions::kGridCapacity> m_buttons;
  std::array<CRect, questions::kGridCapacity> m_sizes;
};
