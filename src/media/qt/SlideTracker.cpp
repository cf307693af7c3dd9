/*
 * Shows a slide series one picture at a time in a child window that the mouse can move and resize.
 * Commands, menu choices and timer ticks are passed to the series, which reaches the window again
 * through the host methods OpenSlide, CloseSlide, SlideShown and Repaint. Painting is what asks
 * the series to open its current slide, so a change that closes the slide is followed by update().
 * The tracker's rectangle is in the window's own coordinates: LayOut derives it from the size and
 * margins, a drag widens it to the whole window, and the result is mapped to the parent to become
 * the new geometry.
 */
#include "media/qt/SlideTracker.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/Settings.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "media/qt/SlideShowDlg.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace media {

namespace {

constexpr int kMinimumSize = 50;
// The step LayOut sets; mousePressEvent replaces it with the grid settings before a drag.
constexpr int kGridStep = 25;
constexpr uint32_t kTrackerStyle = 10;  // dotted line, resize inside
constexpr int kHandleSize = 5;
const QColor kMovableFill(255, 255, 192);
const QColor kSlideFill(128, 128, 128);

}  // namespace

// ----- CMovableWnd -----

CMovableWnd::CMovableWnd(QWidget* parent, int movable) : platform::WindowBase<QWidget>(parent), m_bMovable(movable) {
  // Focus comes by click, not by the Tab key. The tracker is drawn, and a drag can start, only
  // while the window has the focus.
  setFocusPolicy(Qt::ClickFocus);
}

// With the default margins a 200 x 150 window gives the rectangle (1, 1, 199, 121).
void CMovableWnd::LayOut() {
  const CRect r(m_nLeftMargin, m_nTopMargin, width() - m_nRightMargin, height() - m_nBottomMargin);
  m_tracker.Setup(r, CSize(kMinimumSize, kMinimumSize), kGridStep, kGridStep, kTrackerStyle, kHandleSize);
}

// The reverse of LayOut: with extra 0 the rectangle (1, 1, 199, 121) becomes (0, 0, 200, 150), the
// whole window. What is dragged is then the window's outline, whose result can be used as a
// geometry. It must start from a rectangle laid out with the same margins.
void CMovableWnd::GrowTrackerByMargins(int extra) {
  const CRect& r = m_tracker.m_rect;
  m_tracker.SetRect(r.left - m_nLeftMargin - extra, r.top - m_nTopMargin - extra, r.right + m_nRightMargin + extra,
                    r.bottom + m_nBottomMargin + extra);
}

void CMovableWnd::showEvent(QShowEvent* event) {
  LayOut();
  platform::WindowBase<QWidget>::showEvent(event);
}

void CMovableWnd::DrawTracker(QPainter& painter) {
  if (hasFocus() && m_bMovable) m_tracker.Draw(painter);
}

void CMovableWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kMovableFill);
  DrawTracker(p);
}

void CMovableWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return platform::WindowBase<QWidget>::mousePressEvent(event);
  // A click on a window without the focus only takes the focus.
  if (!hasFocus()) {
    setFocus(Qt::MouseFocusReason);
    return;
  }
  // The drag is tracked over the parent and ends in the parent's coordinates, so a window without
  // a parent cannot be dragged.
  if (!m_bMovable || !parentWidget()) return;
  const CPoint at{event->position().toPoint().x(), event->position().toPoint().y()};
  const int hit = m_tracker.HitTestHandles(at);
  // A negative hit means the press touched neither a handle nor the middle.
  if (hit < 0) return;
  if (hit == CObjectTracker::hitMiddle)
    OnBeforeMove();
  else
    OnBeforeResize();
  // LayOut has set the tracker up with its fixed step, so the settings have to be applied after it
  // and before Track. Reading them at each press lets a changed setting count from the next drag.
  m_tracker.SetSnapToGrid(g_GridSnapToGrid.GetValue());
  m_tracker.SetGridSize(g_GridGridSize.GetValue());
  // Taken after the rectangle was widened, so that both rectangles compared below are outlines of
  // the whole window.
  const CRect before = m_tracker.m_rect;
  if (m_tracker.Track(this, at, false, parentWidget())) {
    const CRect after = m_tracker.m_rect;
    // A drag counts once some side has moved more than half a grid step: with a grid of 25 half is
    // 12, so 12 pixels are dropped and 13 are taken. A grid of 0 or 1 gives 0, and then a single
    // pixel is enough.
    const int half = std::max(1, g_GridGridSize.GetValue()) / 2;
    if (std::abs(after.left - before.left) > half || std::abs(after.top - before.top) > half ||
        std::abs(after.right - before.right) > half || std::abs(after.bottom - before.bottom) > half) {
      // The tracked rectangle is relative to this window, while setGeometry on a child expects the
      // parent's coordinates. For a window at (30, 40), a rectangle starting at (50, 0) gives the
      // origin (80, 40).
      const QPoint origin = mapToParent(QPoint(after.left, after.top));
      setGeometry(origin.x(), origin.y(), after.Width(), after.Height());
      // Must follow setGeometry, as it reads the new width and height.
      LayOut();
      update();
      return;
    }
  }
  // No drag, or one too small to count: the widened rectangle is laid out within the margins
  // again.
  OnAfterTrack();
  update();
}

void CMovableWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  update();
  platform::WindowBase<QWidget>::mouseDoubleClickEvent(event);
}

void CMovableWnd::focusInEvent(QFocusEvent* event) {
  // DrawTracker depends on the focus, so gaining or losing it needs a repaint.
  update();
  platform::WindowBase<QWidget>::focusInEvent(event);
}

void CMovableWnd::focusOutEvent(QFocusEvent* event) {
  update();
  platform::WindowBase<QWidget>::focusOutEvent(event);
}

// ----- CSlideTracker -----

CSlideTracker::CSlideTracker(QWidget* parent, int movable) : CMovableWnd(parent, movable), m_series(this) {}

// m_series is declared before the image and the notice, so it is destroyed after them. The slides
// are closed while those members still exist, and the host is cleared so that the series has no
// window left to call.
CSlideTracker::~CSlideTracker() {
  m_series.CloseAll();
  m_series.SetHost(nullptr);
}

QWidget* CSlideTracker::CurrentWindow() const { return m_pWindow; }

bool CSlideTracker::OpenSlide(const Slide& slide) {
  // Closes whatever picture is open, since CloseSlide does not look at its argument. At most one
  // image and window exist at a time.
  CloseSlide(slide);
  m_pImage = std::make_unique<images::CImage>(nullptr);
  const CRect client(m_nBorder, m_nBorder, width() - m_nBorder, height() - m_nBorder);
  m_pImage->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, client, kSlideWindowId);
  m_pImage->m_bBackgroundPalette = m_bBackgroundPalette;
  m_pImage->m_bScale = 1;
  m_pImage->m_bCenter = 1;
  m_pImage->m_bAspect = 1;
  m_pImage->m_nStretchMode = 0;
  m_pImage->m_bTile = 0;
  m_pImage->m_bAutoPlay = 0;
  m_pImage->m_nZOrder = 3;
  m_pImage->m_bNeedErase = 0;
  m_pImage->m_bAnimate = 0;
  m_pImage->m_bPageObject = 0;
  m_pImage->m_bCreated = 0;
  m_pImage->CloseImage();
  m_pImage->LoadImage(slide.file);
  m_pWindow = new images::CImageWindow(this, *m_pImage);
  m_pWindow->setGeometry(client.left, client.top, client.Width(), client.Height());
  // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
  m_pWindow->show();
  return true;
}

void CSlideTracker::CloseSlide(const Slide&) {
  // The window was built on *m_pImage, so it goes before the image. Deleting a child also takes it
  // off its parent's list, so Qt does not delete it a second time. Both steps are harmless when
  // nothing is open.
  delete m_pWindow;
  m_pWindow = nullptr;
  if (m_pImage) m_pImage->CloseImage();
  m_pImage.reset();
}

void CSlideTracker::SlideShown(int index) {
  if (m_onShown) m_onShown(index);
}

void CSlideTracker::ShowButtons(int show) {
  // The slide is closed here and asked for again by the paint that update() brings.
  m_series.CloseCurrent();
  m_nBottomMargin = 1;
  LayOut();
  m_bButtons = show;
  update();
}

void CSlideTracker::resizeEvent(QResizeEvent* event) {
  CMovableWnd::resizeEvent(event);
  // The same area as in OpenSlide, inside the border: a 200 x 150 window with border 1 gives 198 x
  // 148 at (1, 1).
  if (m_pWindow) m_pWindow->setGeometry(m_nBorder, m_nBorder, width() - 2 * m_nBorder, height() - 2 * m_nBorder);
}

void CSlideTracker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kSlideFill);
  // The frame around the client area, black.
  p.setPen(QPen(Qt::black, m_nBorder));
  if (m_nBorder > 0) p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Reaches OpenSlide through the series, so the picture's window is made during painting, when
  // the size is known.
  m_series.OpenCurrent();
  DrawTracker(p);
}

void CSlideTracker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The default bottom margin of 29 gives way to 1 before the base class hit-tests, so the
    // handles lie along the window's real bottom edge.
    m_nBottomMargin = 1;
    LayOut();
  }
  CMovableWnd::mousePressEvent(event);
}

void CSlideTracker::OnTimer(int id) {
  if (id != kSlideTimer) return;
  // The series steps and returns the milliseconds until its next step, which may differ from slide
  // to slide, so the timer is set anew after each one. Zero ends the show.
  const uint32_t next = m_series.OnTimer();
  if (next)
    SetTimer(kSlideTimer, static_cast<int>(next));
  else
    KillTimer(kSlideTimer);
}

void CSlideTracker::StartShow() {
  const uint32_t ms = m_series.Start();
  if (ms) SetTimer(kSlideTimer, static_cast<int>(ms));
}

void CSlideTracker::StopShow() {
  // The timer goes first, so no further tick steps a stopped series.
  KillTimer(kSlideTimer);
  m_series.Stop();
}

void CSlideTracker::AddImages() {
  QFileDialog chooser(this);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::ExistingFiles);
  chooser.setNameFilters({QStringLiteral("JPEG Files (*.jpg *.JPG)"), QStringLiteral("GIF Files (*.gif *.GIF)"),
                          QStringLiteral("Bitmap Files (*.bmp *.BMP)"), QStringLiteral("Ping Files (*.png *.PNG)"),
                          QStringLiteral("Windows Meta Files (*.wmf *.emf *.WMF *.EMF)"),
                          QStringLiteral("Plot Files (*.plt *.PLT)"), QStringLiteral("Picture File (*.pcx *.PCX)"),
                          QStringLiteral("RLE Files (*.rle *.RLE)")});
  chooser.selectFile(QStringLiteral("*.jpg"));
  // Cancelling leaves the series as it was.
  if (platform::RunModal(chooser) != platform::kIdOk) return;
  std::vector<std::string> files;
  for (const QString& f : chooser.selectedFiles()) files.push_back(platform::ToFileName(f));
  m_series.AddImages(files);
  update();
}

bool CSlideTracker::IsSlideCommandEnabled(int id) const { return m_series.IsCommandEnabled(id, m_bMovable != 0); }

// Takes two sets of ids, the window's own and the context menu's, which mostly come in pairs; the
// test dialog has no menu id and the buttons item no window id. Unknown ids are ignored.
void CSlideTracker::OnSlideCommand(int id) {
  switch (id) {
    case kSlideFirst:
    case kMenuFirst: m_series.First(); break;
    case kSlidePrevious:
    case kMenuPrev: m_series.Previous(); break;
    case kSlideNext:
    case kMenuNext: m_series.Next(); break;
    case kSlideLast:
    case kMenuLast: m_series.Last(); break;
    case kSlideStart:
    case kMenuStart: StartShow(); break;
    case kSlideStop:
    case kMenuStop: StopShow(); break;
    case kSlideAddImages:
    case kMenuAddImage: AddImages(); break;
    case kSlideRemoveImages:
    case kMenuRemoveImage: {
      CSlideRemoveDlg remove(this, this);
      remove.DoModal();
      break;
    }
    case kSlideTest: {
      CSlideTestDlg test(this, this);
      test.DoModal();
      break;
    }
    case kMenuButtons: ShowButtons(!m_bButtons); break;
    default: break;
  }
}

// Greys the items by the slide's place and the show's state. With three slides last is 2, so on
// slide 2 Next, Last, Start and Stop are grey; with a single slide, both first and last, just the
// buttons item and Add Image stay usable.
void CSlideTracker::FillMenu(QMenu& menu) const {
  const int last = m_series.Count() - 1, current = m_series.Current();
  const bool atFirst = current == 0, atLast = current == last;
  const bool playing = m_series.IsPlaying(), movable = m_bMovable != 0;
  struct Row {
    int id;
    const char* text;
    bool grey;
  };
  const Row rows[] = {
      {kMenuFirst, "First", atFirst},
      {kMenuPrev, "Prev", atFirst},
      {kMenuNext, "Next", atLast},
      {kMenuLast, "Last", atLast},
      {kMenuButtons, m_bButtons ? "Hide Buttons" : "Show Buttons", false},
      {kMenuStart, "Start Slideshow", atLast || playing},
      {kMenuStop, "Stop Slideshow", atLast || !playing},
      {kMenuAddImage, "Add Image...", false},
      {kMenuRemoveImage, "Remove Image...", atFirst},
  };
  menu.setTitle(QStringLiteral("Slide show Commands"));
  for (const Row& r : rows) {
    QAction* action = menu.addAction(QString::fromLatin1(r.text));
    // contextMenuEvent reads the command id back from here.
    action->setData(r.id);
    // A movable window offers only the buttons item.
    action->setEnabled(!(r.grey || (movable && r.id != kMenuButtons)));
  }
}

void CSlideTracker::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillMenu(menu);
  // The chosen action belongs to the local menu, so its id is read while the menu still lives. A
  // menu closed without a choice runs nothing.
  if (QAction* chosen = platform::RunMenu(menu, event->globalPos())) OnSlideCommand(chosen->data().toInt());
}

}  // namespace media
