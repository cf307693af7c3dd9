#pragma once
// Scales a dialog's controls with the dialog. The first size change records the dialog's client
// size and every control's rectangle; each later one moves the controls to their rectangles
// scaled by new size / recorded size. Drop-down lists keep their height (their top and width
// scale), since their height is that of their edit line.
#include <QPointer>
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

class QWidget;

class CLayoutResizer {
 public:
  CLayoutResizer() = default;
  virtual ~CLayoutResizer() = default;
  CLayoutResizer(const CLayoutResizer&) = delete;
  CLayoutResizer& operator=(const CLayoutResizer&) = delete;

  // The size change handler of parent: records on the first call, resizes on later ones. A
  // size of no width or height (a minimised window) changes nothing.
  virtual void OnSize(QWidget* parent, int32_t width, int32_t height);
  // Takes the parent's client size as the base size and, when nothing is recorded yet, records
  // the parent's client rectangle and each child's rectangle.
  void Capture(QWidget* parent);
  // Moves the recorded children to their rectangles scaled to width x height.
  void Resize(int32_t width, int32_t height);

  int32_t BaseWidth() const { return m_nBaseWidth; }
  int32_t BaseHeight() const { return m_nBaseHeight; }
  // Item 0 is the parent's client rectangle, then one per child.
  size_t ItemCount() const { return m_items.size(); }

 private:
  struct Item {
    CRect rect;  // a drop-down list's bottom holds top - bottom
    QPointer<QWidget> window;
    bool keepHeight = false;
  };
  std::vector<Item> m_items;
  QPointer<QWidget> m_parent;
  int32_t m_nBaseWidth = 0;
  int32_t m_nBaseHeight = 0;
};
