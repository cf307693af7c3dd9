#include "media/qt/VideoWindows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QProcess>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <memory>
#include <string>

#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "media/MciTestFakes.h"
#include "media/VideoWnd.h"
#include "storage/ActionTestSupport.h"
#include "media/qt/MciWindow.h"
#include "richtext/TrackingButtonLook.h"
#include "richtext/qt/TrackingButton.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

using mcitest::Log;

// Lets the event loop run until the condition holds or the limit passes; whether it held.
bool WaitUntil(const std::function<bool()>& done, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return true;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

class FakeVideoBackend : public mcitest::FakeBackendOf<CVideoBackend> {
 public:
  explicit FakeVideoBackend(mcitest::Log& log) : FakeBackendOf(log), m_gone(log) {}
  // The real back end hands its player to the delayed stop on its way out.
  ~FakeVideoBackend() override { m_gone.push_back("gone"); }
  QImage Frame() const override { return {}; }

 private:
  mcitest::Log& m_gone;
};

TEST(VideoFace, ALeftReleaseOverTheFaceClicksTheButtonOnce) {
  Log log;
  SetVideoBackendMaker([&log] { return std::make_unique<FakeVideoBackend>(log); });
  richtext::SetFaceVideoMaker([](QWidget* button) { return std::make_unique<CFaceVideoWindow>(button); });
  QWidget page;
  page.resize(300, 200);
  richtext::CTrackingButton button(&page, 0, trackbutton::FaceStyleFor(0x49, 0, "face.avi"));
  button.setGeometry(10, 10, 120, 100);
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  button.SetFaceImages("face.avi", 64, 48);
  page.show();
  QCoreApplication::processEvents();
  auto* face = button.findChild<CMciWindow*>();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(log.front(), "open face.avi");
  face->setGeometry(20, 20, 64, 48);
  SendMouse(face, QEvent::MouseButtonPress, QPoint(5, 5));
  EXPECT_EQ(clicks, 0);
  SendMouse(face, QEvent::MouseButtonRelease, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  richtext::SetFaceVideoMaker(nullptr);
  SetVideoBackendMaker(nullptr);
}

TEST(VideoFace, DisablingHoldsTheClipWhereItIsAndEnablingPlaysOn) {
  Log log;
  SetVideoBackendMaker([&log] { return std::make_unique<FakeVideoBackend>(log); });
  QWidget button;
  CFaceVideoWindow face(&button);
  ASSERT_EQ(face.Open("face.avi"), 1);
  face.SetRepeat(true);
  face.Play();
  log.clear();
  face.Stop();
  face.Play();
  // No rewind between: the clip goes on from where it was held.
  EXPECT_EQ(log, (Log{"pause", "play"}));
  EXPECT_EQ(face.Mci().GetRepeat(), 1);
  SetVideoBackendMaker(nullptr);
}

// A view that gives its page objects windows of the window factory.
class WindowedView : public actiontest::RecordingView {
 public:
  WindowedView() : windows(&page) { page.resize(400, 300); }
  CPageWindowFactory* GetWindowFactory() override { return &windows; }
  QWidget page;
  CQtPageWindowFactory windows;
};

TEST(InImageVideo, AnImageWhoseFileIsAClipPlaysItInItsWindow) {
  for (BOOL scale : {0, 1}) {
    Log log;
    FakeVideoBackend* device = nullptr;
    SetVideoBackendMaker([&log, &device] {
      auto backend = std::make_unique<FakeVideoBackend>(log);
      device = backend.get();
      return backend;
    });
    WindowedView view;
    images::InstallImageWindows(view.windows);
    InstallVideoWindows(view.windows);
    images::CImage image(&view);
    ASSERT_EQ(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), 5), 1);
    image.m_bScale = scale;
    image.m_bLoop = 1;
    ASSERT_EQ(image.LoadImage("clip.avi"), 1) << scale;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(log, (Log{"open clip.avi", "play"})) << scale;
    QWidget* window = static_cast<CQtPageWindow*>(image.GetPageWindow())->Widget();
    auto* shown = window->findChild<CAviView*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry(), window->rect());
    EXPECT_EQ(device->hasDestination, scale == 0) << scale;
    if (!scale) {
      EXPECT_EQ(device->destination, CRect(68, 26, 64, 48));
    }
    // A second load of a clip while one plays is refused; closing the image holds the clip and
    // lets the device go, which ends it on its way out, with no stop on the interface thread.
    EXPECT_EQ(image.LoadImage("other.avi"), 0);
    log.clear();
    image.CloseImage();
    EXPECT_EQ(log, (Log{"pause", "gone"})) << scale;
    SetVideoBackendMaker(nullptr);
  }
}

TEST(PageVideo, ThePageMakesAMediaWindowAtTheStoredPlaceAndItPlaysByItself) {
  Log log;
  SetVideoBackendMaker([&log] { return std::make_unique<FakeVideoBackend>(log); });
  WindowedView view;
  InstallVideoWindows(view.windows);
  std::unique_ptr<::CVideoWnd> video = MakeVideo(&view);
  ASSERT_NE(dynamic_cast<CVideoWnd*>(video.get()), nullptr);
  ASSERT_EQ(video->Create(WS_CHILD | WS_CLIPSIBLINGS, CRect(20, 20, 300, 300), 9), 1);
  auto* window = view.page.findChild<CMciWindow*>();
  ASSERT_NE(window, nullptr);
  CDataChunk& chunk = video->GetDataChunk();
  const int32_t ints[][2] = {{0, 40}, {1, 30}, {2, 200}, {3, 100}, {CVideoWnd::kAutoPlayVariable, 1}};
  for (const auto& v : ints) chunk.SetInt(v[0], v[1]);
  chunk.SetString(CVideoWnd::kFileVariable, "clip.avi");
  video->UpdateDataChunk(0);
  EXPECT_EQ(video->LoadMedia(), 0);
  EXPECT_EQ(window->geometry(), QRect(40, 30, 200, 100));
  EXPECT_EQ(video->GetWindowRect(), CRect(40, 30, 240, 130));
  // Opened, rewound, then played because of auto-play.
  EXPECT_EQ(log, (Log{"open clip.avi", "seek 0", "play"}));
  EXPECT_TRUE(video->IsPlaying());
  // The play bar takes the bottom of the window; the picture the rest.
  EXPECT_EQ(window->PictureArea(), QRect(0, 0, 200, 100 - CMCIWnd::kPlayBarHeight));
  video.reset();
  SetVideoBackendMaker(nullptr);
}

// Makes a 64 x 48 clip of 10 frames of the test pattern with ffmpeg.
bool MakeClip(const std::string& path, const QStringList& codec, int rate) {
  QProcess p;
  QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   QString("testsrc=size=64x48:rate=%1").arg(rate), "-frames:v", "10"};
  args << codec << QString::fromStdString(path);
  p.start("ffmpeg", args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(VideoPlayback, ClipsOfEveryKindPlayTheirFramesToTheEnd) {
  struct Case {
    const char* file;
    QStringList codec;
    int rate;
    bool header;  // a system stream has no header that tells its length and size before playing
  };
  const Case cases[] = {
      {"cinepak.avi", {"-c:v", "cinepak"}, 10, true},
      {"msvideo1.avi", {"-c:v", "msvideo1"}, 10, true},
      // MPEG-1 knows no rate below 24 frames a second.
      {"system.mpg", {"-c:v", "mpeg1video", "-f", "mpeg"}, 25, false},
      {"animation.mov", {"-c:v", "qtrle"}, 10, true},
  };
  const std::string dir = testenv::MakeTempDir("clips");
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(MakeClip(path, c.codec, c.rate)) << c.file;
    QWidget parent;
    parent.resize(200, 200);
    CMCIWnd mci;
    auto* window = new CMciWindow(&parent, mci, std::make_unique<CQtVideoBackend>());
    ASSERT_EQ(mci.CreateWindow(0, CRect(0, 0, 64, 48)), 1);
    ASSERT_EQ(mci.Open(path), 0) << c.file;
    // The file is read after the open returns; the length comes once it has been.
    if (c.header) {
      EXPECT_TRUE(WaitUntil([&] { return mci.GetLength() > 0; }, 5000)) << c.file;
      EXPECT_NEAR(mci.GetLength(), 10, 1) << c.file;
      EXPECT_EQ(mci.GetSourceRect(), CRect(0, 0, 64, 48)) << c.file;
    }
    parent.show();
    mci.Play();
    EXPECT_TRUE(WaitUntil([&] { return !window->Video().Frame().isNull(); }, 5000)) << c.file;
    EXPECT_EQ(window->Video().Frame().size(), QSize(64, 48)) << c.file;
    EXPECT_EQ(mci.GetSourceRect(), CRect(0, 0, 64, 48)) << c.file;
    EXPECT_TRUE(WaitUntil([&] { return mci.GetMode() == MCI_MODE_STOP; }, 5000)) << c.file;
    EXPECT_EQ(mci.IsPlaying(), 0) << c.file;
  }
}

}  // namespace
}  // namespace media
