// A learner presses Play (or Stop) on a page video whose clip is still being copied out of the
// course into the media cache. The copy is held at its end by another copy of the program that
// holds the cache's lock, so the press certainly comes before the clip opens; once the lock is let
// go, the clip opens and does what was pressed, as the real multimedia library shows: its pictures
// and its clock move on (or, for a Stop, stand still at the start).
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <filesystem>

#include "media/VideoWnd.h"
#include "media/qt/MciWindow.h"
#include "shell/ViewTestSupport.h"
#include "storage/CacheTestSupport.h"
#include "storage/CourseCache.h"
#include "storage/qt/MediaExtraction.h"
#include "testsupport/TestEnv.h"

namespace {

// Five seconds of the test pattern, written by ffmpeg: long enough to be seen moving.
bool MakeAwaitedPressClip(const std::string& path) {
  QProcess p;
  p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                     "-frames:v", "50", "-c:v", "mjpeg", QString::fromStdString(path)});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One page with one video of the clip (160 x 120 and its play bar under it).
std::string AwaitedPressCourse(const std::string& folder, bool autoPlay) {
  const std::string text = std::string("settings\n  width 640\n  height 480\n  screen-size 0\nend\n") +
                           "subfile held.avi file clip.avi\n"
                           "book MAIN.NAV\n  title \"Main\"\n  id 1\n  page\n    title \"Video\"\n"
                           "    video\n      place 20 20 160 146\n      auto-play " +
                           (autoPlay ? "1" : "0") +
                           "\n      play-bar 1\n      file held.avi\n    end\n  end\nend\n";
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::ParseCourseDescription(text, "held.course", folder, builder, error)) return error;
  const std::string path = folder + "/held.vcc";
  return builder.Write(path, error) ? path : error;
}

void PressAt(QWidget* widget, QPoint at) {
  const QPointF local(at);
  QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

struct AwaitedPressCase {
  const char* what;
  bool autoPlay;
  // The press, on the video's window (through the window layer) or on the page object.
  std::function<void(media::CMciWindow& window, CVideoWnd& video)> press;
  bool plays;
};

}  // namespace

TEST(VideoAwaitedPress, APressWhileTheClipIsCopiedIsCarriedOutOnceItOpens) {
  const std::string folder = testenv::MakeTempDir("video-awaited-press");
  ASSERT_TRUE(MakeAwaitedPressClip(folder + "/clip.avi"));
  const AwaitedPressCase cases[] = {
      {"a click on the picture", false,
       [](media::CMciWindow& window, CVideoWnd&) { PressAt(&window, window.PictureArea().center()); }, true},
      {"the play bar's button", false,
       [](media::CMciWindow& window, CVideoWnd&) {
         PressAt(&window, QPoint(media::CMCIWnd::kPlayBarHeight / 2, window.height() - media::CMCIWnd::kPlayBarHeight / 2));
       },
       true},
      {"an action's Play", false, [](media::CMciWindow&, CVideoWnd& video) { video.Play(); }, true},
      {"an action's Stop on a video that plays by itself", true,
       [](media::CMciWindow&, CVideoWnd& video) { video.Stop(); }, false},
      {"Play, then Stop", false,
       [](media::CMciWindow& window, CVideoWnd& video) {
         PressAt(&window, window.PictureArea().center());
         video.Stop();
       },
       false},
  };
  for (const AwaitedPressCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = folder + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(folder + "/clip.avi", dir + "/clip.avi");
    const std::string path = AwaitedPressCourse(dir, c.autoPlay);
    ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
    viewtest::OpenCourse course(path);
    ASSERT_TRUE(course.opened);
    course.view.resize(640, 480);
    course.view.show();
    // Another copy of the program holds the cache while this one copies the clip.
    CMultimediaCache& cache = course.view.Model().GetMediaCache();
    ASSERT_TRUE(OpenCourseCache(cache, path));
    cachetest::OtherCopyLock other(dir + "/held.vcc.cache/mmcache.idx");
    ASSERT_TRUE(other.held);

    course.ShowFirst();
    course.Drain();
    CPage* page = course.view.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetVideoCount(), 1);
    auto* video = dynamic_cast<media::CVideoWnd*>(page->GetVideo(0));
    ASSERT_NE(video, nullptr);
    auto* window = course.view.findChild<media::CMciWindow*>();
    ASSERT_NE(window, nullptr);
    // The copy's bytes are all written; it waits for the lock to list them.
    ASSERT_TRUE(testing_support::RunUntil([&] {
      for (const auto& entry : std::filesystem::directory_iterator(dir + "/held.vcc.cache"))
        if (entry.path().filename().string().starts_with("held.avi.part") &&
            entry.file_size() == std::filesystem::file_size(dir + "/clip.avi"))
          return true;
      return false;
    }));
    ASSERT_EQ(course.view.MediaExtractor().PendingCopies(), 1u);
    ASSERT_TRUE(video->GetFileName().empty());

    c.press(*window, *video);
    course.Drain();
    ASSERT_TRUE(video->GetFileName().empty()) << "the clip opened before the copy was listed";
    other.Release();

    ASSERT_TRUE(testing_support::RunUntil([&] { return !video->GetFileName().empty(); }, 30000));
    EXPECT_EQ(video->IsPlaying() != 0, c.plays);
    // Its first picture, then (when it plays) its pictures and its clock moving on.
    ASSERT_TRUE(testing_support::RunUntil([&] { return !window->Video().Frame().isNull(); }, 30000));
    const QImage first = window->Video().Frame();
    if (c.plays) {
      EXPECT_TRUE(testing_support::RunUntil(
          [&] { return window->Video().Position() >= 1000 && window->Video().Frame() != first; }, 30000));
      EXPECT_TRUE(video->IsPlaying());
    } else {
      // Well past the time a playing clip takes to show its next pictures (0.1 s apart).
      testing_support::RunUntil([] { return false; }, 1500);
      EXPECT_FALSE(video->IsPlaying());
      EXPECT_EQ(window->Video().Position(), 0);
      EXPECT_EQ(window->Video().Frame(), first);
    }
  }
}
