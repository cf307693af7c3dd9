#pragma once
// The windows of the image object and of the gradient background. Each shows the surface its
// object paints, made into a QImage without a copy.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class QMenu;

#include "foundation/Surface.h"
#include "platform/CommandTarget.h"
#include "platform/qt/BackingImage.h"
#include "platform/qt/WindowBase.h"
#include "storage/qt/PageWindows.h"

namespace images {

class CImage;
class CGradientWnd;

class CImageWindow : public platform::WindowBase<QWidget>, public platform::CommandTarget {
 public:
  CImageWindow(QWidget* parent, CImage& image);

  // Whether the picture's transition is playing, and how many times its frames reached the
  // window so far.
  bool PlayingTransition() const { return m_bPlaying; }
  int TransitionPresents() const { return m_nPresents; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void OnTimer(int id) override;

 private:
  // The picture's pixels under a rectangle of the window, as last painted (marker backgrounds).
  QImage Backdrop(const QRect& rect) const;
  // The authoring tools' rubber band, inverted over what the paint showed.
  void PaintDefinition(QPainter& painter);

  // Runs the frame timer and the 500 ms tick as the object asks.
  void SyncTimers();
  // The transition shows its frames as they come, which a paint event cannot: the first paint
  // shows what lies beneath and the effect plays right after it, holding the thread meanwhile.
  void QueueTransition();
  void PlayTransition();
  // The commands of the image's authoring menu.
  void MapMenuCommands();

  CImage& m_image;
  corvane::Surface m_scratch;  // where a transition draws its frames
  bool m_bTicking = false;
  std::map<unsigned, uint64_t> m_effectTimerSerials;  // of the effects' timers this window runs
  const corvane::Surface* m_pShown = nullptr;  // what the last paint showed
  std::unique_ptr<platform::BackingImage> m_backing;  // the frames of a playing transition
  QImage m_before;  // what the window shows before its transition, then its frames
  bool m_bQueued = false;
  bool m_bPlaying = false;
  int m_nPresents = 0;
};

// The trigger flags of a mouse event: the buttons held and the Shift and Ctrl keys.
uint32_t HotspotFlagsOf(const QMouseEvent& event);

class CGradientWindow : public platform::WindowBase<QWidget> {
 public:
  CGradientWindow(QWidget* parent, CGradientWnd& gradient);

  // Menu 275's first popup: Edit, Delete, Effects, Transition.
  static void FillMenu(QMenu& menu);
  // Runs a command of the menu and tells the view when the window is to go.
  void OnMenuCommand(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Only the keyboard could ask: the window takes no mouse input and no focus.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CGradientWnd& m_gradient;
  corvane::Surface m_screen;
  uint64_t m_drawn = 0;
};

// The picture preview of the authoring dialogs: the image created over rect of the dialog,
// scaled with its proportions, erased before each paint, without a menu, showing the file; its
// window lies beneath the dialog's controls. The end of a definition on it reaches defineEnded,
// posted to the dialog.
CImageWindow* MakeDialogPreview(QWidget* dialog, CImage& image, const CRect& rect, int32_t id, const std::string& file,
                                std::function<void(int32_t command)> defineEnded);

// Shows a surface with a painter at (x, y).
// With `alpha`, pixels whose alpha is 0 leave what was painted beneath them.
void PaintSurface(QPainter& painter, int x, int y, const corvane::Surface& surface, bool alpha = false);

// Puts the image and gradient windows into the factory's widget maker; other objects keep the
// maker that was there. The metafile and plot players are installed with them.
void InstallImageWindows(CQtPageWindowFactory& factory);

}  // namespace images
