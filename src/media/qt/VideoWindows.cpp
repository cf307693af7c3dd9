/*
 * Connects media playback to Qt widgets. A face video pairs a control object with a child window
 * of its button and opens the clip through a callback that may run at once or later; a play
 * request made meanwhile is remembered until then. The installer registers makers that build
 * windows and back ends on demand for page videos, in-image clips and button faces.
 */
#include "media/qt/VideoWindows.h"

#include <QPointer>

#include "media/AviPlayer.h"
#include "media/VideoWnd.h"
#include "media/qt/MciWindow.h"
#include "storage/ModelView.h"

namespace media {

namespace {

// The view a widget lies in, for the course whose media it plays.
CModelView* ViewOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* view = dynamic_cast<CModelView*>(w)) return view;
  return nullptr;
}

QWidget* WidgetOf(const CPageObject& object) {
  auto* window = dynamic_cast<CQtPageWindow*>(object.GetPageWindow());
  return window ? window->Widget() : nullptr;
}

}  // namespace

CFaceVideoWindow::CFaceVideoWindow(QWidget* button) : m_pButton(button) {
  m_window = new CMciWindow(button, m_mci, MakeVideoBackend());
  m_mci.CreateWindow(kFaceStyle, CRect(0, 0, 0, 0));
  m_window->show();
}

CFaceVideoWindow::~CFaceVideoWindow() {
  // The window is deleted only once the event loop gets to it, when m_mci is already gone, so the
  // two are parted first.
  m_mci.AttachSite(nullptr);
  if (CMciWindow* window = m_window.data()) {
    window->hide();
    window->deleteLater();
  }
}

CMciWindow* CFaceVideoWindow::Window() const { return m_window.data(); }

int CFaceVideoWindow::Open(const std::string& fileName) {
  // Without waiting for the clip's copy out of the course: the face stands still until it opens.
  auto wait = std::make_shared<const char>(0);
  // Set before the search because the callback may run inside it; set afterwards, the token would
  // stay and Play would keep holding back.
  m_pOpenWait = wait;
  auto opened = std::make_shared<int>(1);
  ::CVideoWnd::FindMediaFileLater(ViewOf(m_pButton), fileName, wait, [this, opened](const std::string& path) {
    m_pOpenWait.reset();
    *opened = m_mci.Open(path) == 0 ? 1 : 0;
    if (*opened && m_bPlay) m_mci.Play();
  });
  // Still 1 if the callback has not run yet, so 1 means opened or pending, and 0 that opening
  // failed within this call.
  return *opened;
}

void CFaceVideoWindow::Play() {
  m_bPlay = true;
  if (!m_pOpenWait) m_mci.Play();
}

void CFaceVideoWindow::Move(const QRect& rect) {
  if (CMciWindow* window = Window()) window->setGeometry(rect);
}

void InstallVideoWindows(CQtPageWindowFactory& factory) {
  InstallVideoObjects();
  factory.SetWidgetMaker(PageObjectKind::kVideo, [](QWidget* parent, CPageObject& object, const PageWindowParams&) -> QWidget* {
    auto* video = dynamic_cast<CVideoWnd*>(&object);
    if (!video) return nullptr;
    auto* window = new CMciWindow(parent, *video, MakeVideoBackend());
    // The page object keeps its own record of where its window is.
    window->SetMover([video](const CRect& rect, bool repaint) { video->MoveWindow(rect, repaint); });
    window->SetStopAndReset([video] { video->OnStopAndReset(); });
    return window;
  });
  SetAviDeviceMaker([](CPageObject& owner) -> std::unique_ptr<CAviDevice> {
    std::unique_ptr<CVideoBackend> device = MakeVideoBackend();
    // An owner without a Qt window still gets its device, just no view.
    if (QWidget* image = WidgetOf(owner)) new CAviView(image, *device);
    return device;
  });
  richtext::SetFaceVideoMaker([](QWidget* button) { return std::make_unique<CFaceVideoWindow>(button); });
}

}  // namespace media
