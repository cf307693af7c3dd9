// Real clips made by ffmpeg, played by the real back end: a page's videos open without running
// the event loop, a video that does not play shows its first picture, and the video action's
// window takes the clip's own size, also for containers that tell it only with the first picture.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "images/Image.h"
#include "media/VideoWnd.h"
#include "media/qt/MciWindow.h"
#include "media/qt/VideoBackend.h"
#include "media/qt/VideoWindows.h"
#include "platform/qt/testing/EventLoop.h"
#include "platform/qt/testing/MessageCount.h"
#include "storage/ActionTestSupport.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

bool RunFfmpeg(const QStringList& args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A 160 x 120 clip of 20 frames of the test pattern in the given coding, and its first picture
// as ffmpeg decodes it (PNG). The pattern's colours turn by 17 degrees of hue a frame, so that
// every later frame differs plainly from the first.
bool MakePatternClip(const std::string& path, const QStringList& coding, int rate, const std::string& firstPng) {
  const QStringList input{"-f", "lavfi", "-i", QString("testsrc=size=160x120:rate=%1,hue=h=17*n").arg(rate), "-frames:v", "20"};
  if (!RunFfmpeg(input + coding + QStringList{QString::fromStdString(path)})) return false;
  return firstPng.empty() ||
         RunFfmpeg({"-i", QString::fromStdString(path), "-frames:v", "1", "-pix_fmt", "rgb24", QString::fromStdString(firstPng)});
}

// The share of pixels whose channels all lie within tolerance of the reference, and the mean
// absolute difference over all channels.
struct PictureMatch {
  double within = 0;
  double mean = 255;
};
PictureMatch ComparePictures(const QImage& shown, const QImage& reference, int tolerance) {
  PictureMatch m;
  if (shown.size() != reference.size() || shown.isNull()) return m;
  const QImage a = shown.convertToFormat(QImage::Format_RGB32), b = reference.convertToFormat(QImage::Format_RGB32);
  int64_t close = 0, sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d[3] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))};
      sum += d[0] + d[1] + d[2];
      if (d[0] <= tolerance && d[1] <= tolerance && d[2] <= tolerance) ++close;
    }
  }
  const double pixels = static_cast<double>(a.width()) * a.height();
  m.within = close / pixels;
  m.mean = sum / (3 * pixels);
  return m;
}

// Which frame of the clip (1 to 20, as ffmpeg decodes it) the picture is closest to; 0 when
// the clip cannot be decoded.
int ClosestFrame(const std::string& clip, const QImage& shown) {
  const std::string pattern = clip + "-frame%02d.png";
  if (!RunFfmpeg({"-i", QString::fromStdString(clip), "-pix_fmt", "rgb24", "-start_number", "1", QString::fromStdString(pattern)})) return 0;
  int best = 0;
  double bestMean = 256;
  for (int n = 1; n <= 20; ++n) {
    const QImage frame(QString::asprintf(pattern.c_str(), n));
    const PictureMatch m = ComparePictures(shown, frame, 40);
    if (!frame.isNull() && m.mean < bestMean) {
      bestMean = m.mean;
      best = n;
    }
  }
  return best;
}

// A view whose page objects get real windows.
class ClipView : public actiontest::RecordingView {
 public:
  ClipView() : windows(&page) {
    page.resize(640, 480);
    InstallVideoWindows(windows);
  }
  CPageWindowFactory* GetWindowFactory() override { return &windows; }
  QWidget page;
  CQtPageWindowFactory windows;
};

// A page video at 10, 10 (90 x 80) playing the file by itself or not.
std::unique_ptr<::CVideoWnd> PageVideoOf(ClipView& view, const std::string& file, int32_t autoPlay, int32_t id) {
  std::unique_ptr<::CVideoWnd> video = MakeVideo(&view);
  if (!video || !video->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 90), id)) return nullptr;
  CDataChunk& chunk = video->GetDataChunk();
  const int32_t ints[][2] = {{0, 10}, {1, 10}, {2, 90}, {3, 80}, {::CVideoWnd::kAutoPlayVariable, autoPlay},
                             {::CVideoWnd::kPlayBarVariable, 0}};
  for (const auto& v : ints) chunk.SetInt(v[0], v[1]);
  chunk.SetString(::CVideoWnd::kFileVariable, file);
  video->UpdateDataChunk(0);
  return video;
}

CMciWindow* WindowOfVideo(::CVideoWnd& video) {
  auto* window = dynamic_cast<CQtPageWindow*>(video.GetPageWindow());
  return window ? dynamic_cast<CMciWindow*>(window->Widget()) : nullptr;
}

// Every video of the page plays and shows a picture.
bool AllPlayWithPictures(const std::vector<std::unique_ptr<::CVideoWnd>>& videos) {
  for (const auto& v : videos)
    if (!v->IsPlaying() || !WindowOfVideo(*v) || WindowOfVideo(*v)->Video().Frame().isNull()) return false;
  return true;
}

// The waits of one test together stay inside a budget below CTest's 300 s timeout: on a machine
// too slow for it the test fails saying which wait ran out, instead of being ended without a word.
class ClipWaitBudget {
 public:
  explicit ClipWaitBudget(int seconds) : m_end(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
  // The milliseconds a wait may take: at most `most`, and never past the budget.
  int Ms(int most) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, most));
  }
  bool Spent() const { return std::chrono::steady_clock::now() >= m_end; }

 private:
  std::chrono::steady_clock::time_point m_end;
};

TEST(ClipOpen, APageOfPlayingVideosOpensWithoutRunningTimersAndMayGoWhileItsClipsAreRead) {
  const std::string dir = testenv::MakeTempDir("clip-open");
  const std::string clip = dir + "/clip.avi";
  ASSERT_TRUE(MakePatternClip(clip, {"-c:v", "mjpeg"}, 10, ""));
  const ClipWaitBudget budget(200);
  for (int run = 0; run < 20; ++run) {
    ASSERT_FALSE(budget.Spent()) << "the 20 pages took longer than 200 s; " << run << " were played";
    auto view = std::make_unique<ClipView>();
    view->page.show();
    std::vector<std::unique_ptr<::CVideoWnd>> videos;
    for (int i = 0; i < 6; ++i) videos.push_back(PageVideoOf(*view, clip, 1, 10 + i));
    // Stands for the timed "next page" of a button: it replaces the page, videos and all. Half
    // the runs replace it at the first turn of the event loop, while its clips are being read;
    // the other half let the clips be read and play first.
    const bool playFirst = run % 2 == 1;
    bool loopRan = false, replaced = false;
    auto replace = [&] {
      videos.clear();
      replaced = true;
    };
    QTimer::singleShot(0, [&] {
      loopRan = true;
      if (!playFirst) replace();
    });
    for (size_t i = 0; i < videos.size(); ++i) {
      ASSERT_NE(videos[i], nullptr) << run;
      EXPECT_EQ(videos[i]->LoadMedia(), 0) << run;
      ASSERT_FALSE(loopRan) << "the event loop ran while video " << i << " was being opened, run " << run;
    }
    if (playFirst) {
      EXPECT_TRUE(testing_support::RunUntil([&] { return AllPlayWithPictures(videos); }, budget.Ms(10000))) << run;
      ASSERT_EQ(videos.size(), 6u) << run;
      QTimer::singleShot(0, replace);
    }
    EXPECT_TRUE(testing_support::RunUntil([&] { return replaced; }, budget.Ms(10000))) << run;
    view.reset();
    QCoreApplication::processEvents();
  }
}

// A page of six videos of `clip` that play by themselves, shown and each opened.
struct SixVideoPage {
  std::unique_ptr<ClipView> view = std::make_unique<ClipView>();
  std::vector<std::unique_ptr<::CVideoWnd>> videos;
};
bool OpenSixVideos(const std::string& clip, SixVideoPage& page) {
  page.view->page.show();
  for (int i = 0; i < 6; ++i) {
    page.videos.push_back(PageVideoOf(*page.view, clip, 1, 10 + i));
    if (!page.videos.back() || page.videos.back()->LoadMedia() != 0) return false;
  }
  return true;
}

// The most retired players stopped in one pass of the event loop (between two of its waits for
// events) while `work` runs from the loop and then until `done`; and the longest hold in ms, for
// the record only (a busy core stretches it).
struct StopsPerPass {
  size_t most = 0;
  size_t passes = 0;
  qint64 held = 0;
};
StopsPerPass CountStopsPerPass(const std::function<void()>& work, const std::function<bool()>& done) {
  StopsPerPass counted;
  size_t before = StoppedRetiredVideoPlayers();
  auto mark = [&] {
    const size_t now = StoppedRetiredVideoPlayers();
    counted.most = std::max(counted.most, now - before);
    before = now;
    ++counted.passes;
  };
  const QMetaObject::Connection each =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, mark);
  counted.held = testing_support::LongestHold(work, done);
  mark();
  QObject::disconnect(each);
  return counted;
}

// A page whose clips play goes (and one whose clips are still being read): its players are
// stopped one at a time, each in a pass of the event loop of its own, so that input and timers
// run between them. The library's picture thread waits up to 300 ms for each picture it hands
// over, so playing clips stopped together held the loop for their sum, seconds for a page of six.
TEST(ClipOpen, APageOfPlayingVideosGoesWithoutHoldingTheEventLoop) {
  const std::string dir = testenv::MakeTempDir("clip-going");
  const std::string clip = dir + "/clip.avi";
  ASSERT_TRUE(MakePatternClip(clip, {"-c:v", "mjpeg"}, 25, ""));
  for (const bool playFirst : {true, true, false}) {
    SCOPED_TRACE(playFirst ? "playing clips" : "clips being read");
    SixVideoPage page;
    ASSERT_TRUE(OpenSixVideos(clip, page));
    if (playFirst) {
      ASSERT_TRUE(testing_support::RunUntil([&] { return AllPlayWithPictures(page.videos); }, 20000));
    }
    const size_t stoppedBefore = StoppedRetiredVideoPlayers();
    const StopsPerPass counted =
        CountStopsPerPass([&] { page.videos.clear(); }, [] { return RetiredVideoPlayers() == 0; });
    EXPECT_EQ(RetiredVideoPlayers(), 0u) << "every player that went is stopped in the end";
    EXPECT_EQ(StoppedRetiredVideoPlayers() - stoppedBefore, 6u);
    EXPECT_EQ(counted.most, 1u) << "players stopped in one pass of the event loop";
    std::printf("six clips stopped over %zu passes of the event loop, the loop held %lld ms at most\n", counted.passes,
                static_cast<long long>(counted.held));
    page.view.reset();
    QCoreApplication::processEvents();
  }
}

size_t OpenFilesOfThisProcess() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.is_symlink() ? 1 : 0;
  return n;
}

// Pages of playing clips changed again and again faster than their players settle (a learner
// holding Page Down, the program busy with each page between its turns of the event loop): the
// players that went are stopped within a bound that does not grow with the number of changes, so
// the files, threads and decoded pictures they hold do not pile up; a pile of them once ran the
// program out of open files and its later clips failed to start.
TEST(ClipOpen, PagesOfClipsChangedQuicklyLeaveNoPileOfPlayers) {
  const std::string dir = testenv::MakeTempDir("clip-paging");
  const std::string clip = dir + "/clip.avi";
  ASSERT_TRUE(MakePatternClip(clip, {"-c:v", "cinepak"}, 10, ""));
  // The multimedia library keeps what its first player opened (its plugins, the sound server).
  {
    SixVideoPage first;
    ASSERT_TRUE(OpenSixVideos(clip, first));
    ASSERT_TRUE(testing_support::RunUntil([&] { return AllPlayWithPictures(first.videos); }, 10000));
  }
  ASSERT_TRUE(testing_support::RunUntil([] { return RetiredVideoPlayers() == 0; }, 10000));
  const size_t filesBefore = OpenFilesOfThisProcess();
  size_t mostWaiting = 0, mostFiles = filesBefore;
  constexpr int kChanges = 60;
  for (int change = 0; change < kChanges; ++change) {
    SixVideoPage page;
    ASSERT_TRUE(OpenSixVideos(clip, page)) << change;
    // The page is busy a moment (its pictures, a transition), then the event loop turns once.
    QThread::msleep(30);
    QCoreApplication::processEvents();
    page.videos.clear();
    page.view.reset();
    mostWaiting = std::max(mostWaiting, RetiredVideoPlayers());
    mostFiles = std::max(mostFiles, OpenFilesOfThisProcess());
  }
  // 360 players went; three pages' worth may wait at most.
  EXPECT_LE(mostWaiting, 18u) << "players that went and were not yet stopped";
  EXPECT_LT(mostFiles - filesBefore, 300u) << "open files of the players that went";
  EXPECT_TRUE(testing_support::RunUntil([] { return RetiredVideoPlayers() == 0; }, 10000));
  EXPECT_TRUE(testing_support::RunUntil([&] { return OpenFilesOfThisProcess() <= filesBefore + 8; }, 10000))
      << OpenFilesOfThisProcess() << " open files, " << filesBefore << " before";
}

// The program is busy for a while right after a page's clips were opened (a large picture of the
// same page, a slow machine, players of the page before being stopped). The library's picture
// threads hand their pictures' format and pictures to a thread of the clips' own, so none of them
// waits for the program: none gives up after a second ("main thread blocked"), and the clips show
// their pictures once it is free.
TEST(ClipOpen, ClipsOpenedJustBeforeTheProgramIsBusyStillShowTheirPictures) {
  const std::string dir = testenv::MakeTempDir("clip-busy");
  const std::string clip = dir + "/clip.avi";
  ASSERT_TRUE(MakePatternClip(clip, {"-c:v", "mjpeg"}, 25, ""));
  const testing_support::MessageCount held("main thread blocked");
  SixVideoPage page;
  ASSERT_TRUE(OpenSixVideos(clip, page));
  QThread::msleep(1500);
  EXPECT_TRUE(testing_support::RunUntil([&] { return AllPlayWithPictures(page.videos); }, 10000));
  for (size_t i = 0; i < page.videos.size(); ++i)
    EXPECT_FALSE(WindowOfVideo(*page.videos[i])->Video().Frame().isNull()) << "video " << i << " shows no picture";
  EXPECT_EQ(held.Count(), 0) << "clips gave up starting their pictures while the program was busy";
  page.videos.clear();
  testing_support::RunUntil([] { return RetiredVideoPlayers() == 0; }, 10000);
}

struct ClipKind {
  const char* file;
  QStringList coding;
  int rate;
};

// Every coding the player names, and MJPEG in both of its usual chroma layouts.
const ClipKind kClipKinds[] = {
    {"mjpeg420.avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}, 10},
    {"mjpeg444.avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj444p"}, 10},
    {"mjpeg.mov", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}, 10},
    {"mjpeg444.mov", {"-c:v", "mjpeg", "-pix_fmt", "yuvj444p"}, 10},
    // MPEG-1 knows no rate below 24 frames a second.
    {"system.mpg", {"-c:v", "mpeg1video", "-f", "mpeg"}, 25},
    {"cinepak.avi", {"-c:v", "cinepak"}, 10},
    {"msvideo1.avi", {"-c:v", "msvideo1"}, 10},
    {"animation.mov", {"-c:v", "qtrle"}, 10},
    {"raw.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, 10},
};

// One test a coding, so that each has CTest's whole timeout for its two ffmpeg runs and its waits.
class ClipKinds : public ::testing::TestWithParam<ClipKind> {};
INSTANTIATE_TEST_SUITE_P(ClipOpen, ClipKinds, ::testing::ValuesIn(kClipKinds),
                         [](const ::testing::TestParamInfo<ClipKind>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_P(ClipKinds, AVideoThatDoesNotPlayShowsTheClipsFirstPicture) {
  const ClipKind& kind = GetParam();
  const std::string dir = testenv::MakeTempDir("clip-first");
  {
    const std::string clip = dir + "/" + kind.file, png = clip + ".png";
    ASSERT_TRUE(MakePatternClip(clip, kind.coding, kind.rate, png)) << kind.file;
    QImage reference(QString::fromStdString(png));
    ASSERT_EQ(reference.size(), QSize(160, 120)) << kind.file;
    ClipView view;
    view.page.show();
    std::unique_ptr<::CVideoWnd> video = PageVideoOf(view, clip, 0, 9);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->LoadMedia(), 0) << kind.file;
    CMciWindow* window = WindowOfVideo(*video);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testing_support::RunUntil([&] { return !window->Video().Frame().isNull(); }, 10000)) << kind.file << ": no picture";
    EXPECT_FALSE(video->IsPlaying()) << kind.file;
    EXPECT_EQ(video->GetSourceRect(), CRect(0, 0, 160, 120)) << kind.file;
    // Lossy codings differ from ffmpeg's own decode by a few levels; blocks in the wrong place
    // or wrong colours differ by far more.
    const PictureMatch m = ComparePictures(window->Video().Frame(), reference, 40);
    EXPECT_GE(m.within, 0.97) << kind.file << " shows frame " << ClosestFrame(clip, window->Video().Frame()) << " of 20";
    EXPECT_LE(m.mean, 6.0) << kind.file;
    // What the window draws is that picture.
    const QImage drawn = window->grab().toImage();
    EXPECT_EQ(drawn.size(), QSize(90, 80)) << kind.file;
  }
}

TEST_P(ClipKinds, TheVideoActionsWindowTakesTheClipsOwnSizeInTheMiddleOfTheView) {
  const ClipKind& kind = GetParam();
  const std::string dir = testenv::MakeTempDir("clip-action");
  {
    const std::string clip = dir + "/" + kind.file;
    ASSERT_TRUE(MakePatternClip(clip, kind.coding, kind.rate, "")) << kind.file;
    ClipView view;
    view.page.show();
    images::CImage owner(&view);
    CAction action;
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
    action.m_nActionId = 5;
    action.m_strMedia = clip;
    ASSERT_EQ(action.Execute(), 1) << kind.file;
    ::CVideoWnd* video = action.GetVideoWnd();
    ASSERT_NE(video, nullptr) << kind.file;
    CMciWindow* window = WindowOfVideo(*video);
    ASSERT_NE(window, nullptr) << kind.file;
    // The view's client area is 640 x 480: the clip's 160 x 120 in its middle.
    const CRect centred(240, 180, 400, 300);
    EXPECT_TRUE(testing_support::RunUntil([&] { return !window->Video().Frame().isNull() && video->GetWindowRect() == centred; }, 10000))
        << kind.file << ": " << video->GetWindowRect().left << "," << video->GetWindowRect().top << " "
        << video->GetWindowRect().Width() << " x " << video->GetWindowRect().Height();
    EXPECT_EQ(window->geometry(), QRect(240, 180, 160, 120)) << kind.file;
    action.Stop();
  }
}

}  // namespace
}  // namespace media
