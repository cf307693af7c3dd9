#pragma once
// The tracker with which a page object or a control is moved and resized with the mouse: the grid
// rules of CGridTracker, a cursor per hit code, the modal drag, the tracker's own drawing, and a
// selection frame of marching dashes along the inside of a window.
#include <QBitmap>
#include <QCursor>
#include <QPointer>
#include <array>
#include <optional>

#include "foundation/GridTracker.h"

class COverlay;
class QPainter;
class QWidget;

class CSelectionFrame {
 public:
  CSelectionFrame();
  ~CSelectionFrame();
  CSelectionFrame(const CSelectionFrame&) = delete;
  CSelectionFrame& operator=(const CSelectionFrame&) = delete;

  // Paints the frame over the window's client area with the painter's pen (text) and background
  // colours and moves the phase on. Without a painter it is drawn over the window at once.
  void Draw(QWidget* window, QPainter* painter);
  void DeleteBitmaps();

  int Phase() const { return m_nPhase; }
  const CRect& Rect() const { return m_rect; }
  bool HasBitmaps() const { return !m_horizontal.isNull() && !m_vertical.isNull(); }

 private:
  void Paint(QPainter& painter, const QColor& text, const QColor& background) const;
  int m_nPhase = 0;
  CRect m_rect{100, 100, 200, 200};
  QBitmap m_horizontal;
  QBitmap m_vertical;
  QPointer<COverlay> m_overlay;
  int m_nDrawnPhase = 0;
};

class CObjectTracker : public CGridTracker {
 public:
  // The hit test of a window's mouse message that asks for a cursor over its client area.
  static constexpr int HTCLIENT = 1;
  // The program's cursor of the hatched border.
  static constexpr int kHatchedBorderCursor = 1040;

  CObjectTracker();
  ~CObjectTracker() override;
  CObjectTracker(const CObjectTracker&) = delete;
  CObjectTracker& operator=(const CObjectTracker&) = delete;

  // Over the client area: sets the cursor of the code under the mouse and returns 1; 0 when the
  // point hits nothing the tracker lets the user drag, or for another hit test.
  int SetCursor(QWidget* window, int hitTest);
  int SetCursorAt(QWidget* window, int hitTest, CPoint pointInWindow);
  // The cursor of a code (0 to 9); null when it has none.
  const QCursor* CursorFor(int code) const;

  // Runs the drag of what the point hits until the left button comes up (1 when the rectangle
  // was moved or resized) or Escape or the right button cancels it (0). 0 at once when the point
  // hits nothing. The point is in the tracked window's coordinates; the grid is the clip
  // window's, which must be given.
  int Track(QWidget* tracked, CPoint point, bool allowInvert, QWidget* clip);

  // The tracker's rectangle with its frame line and handles.
  void Draw(QPainter& painter) const;
  void DrawSelectionFrame(QWidget* window, QPainter* painter) { m_selectionFrame.Draw(window, painter); }

  QWidget* TrackedWindow() const { return m_pTrackedWnd; }
  QWidget* ClipWindow() const { return m_pClipWnd; }
  CSelectionFrame& SelectionFrame() { return m_selectionFrame; }

 private:
  QPointer<QWidget> m_pTrackedWnd;
  QPointer<QWidget> m_pClipWnd;
  CSelectionFrame m_selectionFrame;
  std::array<std::optional<QCursor>, 10> m_cursors;
};
