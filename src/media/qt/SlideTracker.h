#pragma once
// The slide window: a slide series (media/SlideSeries.h) shown one picture at a time in a child
// window that the object tracker can move and resize (CMovableWnd), stepped by its commands, its
// context menu and its timer.
#include <QWidget>
#include <functional>
#include <memory>

#include "foundation/qt/ObjectTracker.h"
#include "media/SlideSeries.h"
#include "platform/qt/WindowBase.h"

class QMenu;

namespace images {
class CImage;
class CImageWindow;
}  // namespace images

namespace media {

// A child window that the left mouse button moves and resizes through the object tracker while
// it is movable and has the focus.
class CMovableWnd : public platform::WindowBase<QWidget> {
 public:
  CMovableWnd(QWidget* parent, int movable);
  void SetMovable(int movable) { m_bMovable = movable; }
  int IsMovable() const { return m_bMovable; }
  CObjectTracker& Tracker() { return m_tracker; }
  // The margins between the client area and the tracker's rectangle.
  int m_nTopMargin = 1, m_nBottomMargin = 29, m_nLeftMargin = 1, m_nRightMargin = 1;
  // The tracker's rectangle from the client area less the margins.
  void LayOut();

 protected:
  virtual void OnBeforeMove() { GrowTrackerByMargins(0); }
  virtual void OnAfterTrack() { LayOut(); }
  virtual void OnBeforeResize() { GrowTrackerByMargins(0); }
  void GrowTrackerByMargins(int extra);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void DrawTracker(QPainter& painter);

  int m_bMovable;
  CObjectTracker m_tracker;
};

class CSlideTracker : public CMovableWnd, public CSlideSeriesHost {
 public:
  static constexpr int kSlideTimer = 1;
  static constexpr int kSlideWindowId = 5000;
  // The context menu's commands.
  enum : int {
    kMenuFirst = 32778,
    kMenuPrev = 32781,
    kMenuNext = 32783,
    kMenuLast = 32785,
    kMenuButtons = 32787,
    kMenuStart = 32789,
    kMenuStop = 32791,
    kMenuAddImage = 32793,
    kMenuRemoveImage = 32795,
  };

  CSlideTracker(QWidget* parent, int movable);
  ~CSlideTracker() override;

  CSlideSeries& Series() { return m_series; }
  int m_nBorder = 1;
  int m_bBackgroundPalette = 0;
  int ButtonsShown() const { return m_bButtons; }
  void ShowButtons(int show);
  // The parent hears of every slide shown (the 0x401 notice).
  void SetShownNotice(std::function<void(int)> notice) { m_onShown = std::move(notice); }
  // The shown slide's image and window; null when none is open.
  images::CImage* CurrentImage() const { return m_pImage.get(); }
  QWidget* CurrentWindow() const;

  // The window's own commands (1-9) and the context menu's.
  void OnSlideCommand(int id);
  bool IsSlideCommandEnabled(int id) const;
  // The context menu as the flags make it.
  void FillMenu(QMenu& menu) const;
  void OnTimer(int id) override;

  // CSlideSeriesHost
  bool OpenSlide(const Slide& slide) override;
  void CloseSlide(const Slide& slide) override;
  void SlideShown(int index) override;
  void Repaint() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddImages();
  void StartShow();
  void StopShow();

  CSlideSeries m_series;
  int m_bButtons = 1;
  std::unique_ptr<images::CImage> m_pImage;
  images::CImageWindow* m_pWindow = nullptr;
  std::function<void(int)> m_onShown;
};

}  // namespace media
