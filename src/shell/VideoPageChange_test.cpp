// Pages full of videos that start by themselves, left at once by a timed "next page" button: the
// next page is loaded while the clips of the page before are still being read, and no page may
// be replaced while its own load is still running.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <QElapsedTimer>

#include "images/Image.h"
#include "media/VideoWnd.h"
#include "media/qt/VideoBackend.h"
#include "shell/ViewTestSupport.h"

namespace {

// A short clip of the test pattern, written by ffmpeg.
bool MakePageChangeClip(const std::string& path) {
  QProcess p;
  p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                     "-frames:v", "20", "-c:v", "mjpeg", QString::fromStdString(path)});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Pages 1 and 2 (or page 1 alone): six videos that play by themselves and repeat, and (unless left
// out) a hidden button whose "next page" starts at tick 0; the last page ends the run.
std::string PageChangeCourse(const std::string& folder, int videoPages = 2, bool nextButton = true) {
  std::string text =
      "settings\n  width 640\n  height 480\n  screen-size 0\nend\n"
      "subfile clip.avi file clip.avi\n"
      "book MAIN.NAV\n  title \"Main\"\n  id 1\n";
  for (int page = 1; page <= videoPages; ++page) {
    text += "  page\n    title \"Videos " + std::to_string(page) + "\"\n";
    for (int i = 0; i < 6; ++i) {
      text += "    video\n      place " + std::to_string(10 + 100 * i) + " 10 90 80\n      auto-play 1\n"
              "      repeat 1\n      file clip.avi\n    end\n";
    }
    if (nextButton)
      text +=
          "    chunk FCNBT base 100\n      int 0 520\n      int 1 400\n      int 2 80\n      int 3 28\n      int 113 0\n"
          "      text 116 \"Next\"\n      action\n        id 258\n        start 0\n      end\n    end\n";
    text += "  end\n";
  }
  text += "  page\n    title \"End\"\n  end\nend\n";
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::ParseCourseDescription(text, "videos.course", folder, builder, error)) return error;
  const std::string path = folder + "/videos.vcc";
  return builder.Write(path, error) ? path : error;
}

TEST(VideoPageChange, PagesOfPlayingVideosLeftAtOnceTwentyTimesWithoutACrash) {
  const std::string folder = testenv::MakeTempDir("video-page-change");
  ASSERT_TRUE(MakePageChangeClip(folder + "/clip.avi"));
  const std::string path = PageChangeCourse(folder);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();

  // The button's timer, as fast as the event loop goes: whenever the loop runs, while a page's
  // clips are opened too, the page shown is asked to go on.
  viewtest::NextPageTicker ticker(course.view);
  course.ShowFirst();
  for (int run = 0; run < 20; ++run) {
    if (run > 0) course.view.OnPageFirst();
    course.Drain();
    ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0})) << run;
    ticker.timer.start(0);
    QDeadlineTimer deadline(10000);
    while (course.Position().second != 2 && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    ticker.timer.stop();
    ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 2})) << run;
    course.Drain();
  }
  // Every run was driven by the ticks, not only by the button's own one-second timer.
  EXPECT_GE(ticker.ticks, 20);
}

// A page whose six clips play is left for a page without clips: the program is not held while
// the clips stop. (The library waits up to 300 ms for each picture it hands over, and stopping a
// playing clip waits for that: six clips stopped in turn held the program for seconds.)
TEST(VideoPageChange, APageOfPlayingVideosIsLeftWithoutHoldingTheProgram) {
  const std::string folder = testenv::MakeTempDir("video-page-left");
  ASSERT_TRUE(MakePageChangeClip(folder + "/clip.avi"));
  const std::string path = PageChangeCourse(folder, 1, false);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowAt(640, 480);
  course.Drain();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));
  QElapsedTimer playing;
  ASSERT_TRUE(testing_support::RunUntil([&] {
    CPage* page = course.view.GetCurrentPage();
    for (int32_t i = 0; i < 6; ++i) {
      CVideoWnd* video = page ? page->GetVideo(i) : nullptr;
      if (!video || !video->IsPlaying()) {
        playing.invalidate();
        return false;
      }
    }
    if (!playing.isValid()) playing.start();
    return playing.elapsed() > 500;
  }, 10000));

  const qint64 held = testing_support::LongestHold(
      [&] { course.view.OnPageNext(); },
      [&] { return course.Position().second == 1 && media::RetiredVideoPlayers() == 0; }, 10000);
  EXPECT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1}));
  // Six clips stopped in turn hold it for 1.8 s; a busy two-core machine held it for over 300 ms
  // without the fault. The limit lies between the two.
  EXPECT_LT(held, 1000) << "leaving the page held the program";
}

// A page whose background plays a clip in a loop is left for a page without clips: the clip's
// player goes the same delayed way as a video's, to be stopped once its pictures in flight have
// arrived, instead of being stopped and closed on the spot, which waits for them.
TEST(VideoPageChange, ABackgroundClipGoesTheDelayedWayWhenItsPageIsLeft) {
  const std::string folder = testenv::MakeTempDir("video-background-left");
  ASSERT_TRUE(MakePageChangeClip(folder + "/clip.avi"));
  const std::string text =
      "settings\n  width 640\n  height 480\n  screen-size 0\nend\n"
      "subfile clip.avi file clip.avi\n"
      "book MAIN.NAV\n  title \"Main\"\n  id 1\n"
      "  page\n    title \"Clip\"\n    background-image\n      file clip.avi\n      scale 1\n      loop 1\n"
      "      auto-resize 0\n    end\n  end\n"
      "  page\n    title \"End\"\n  end\nend\n";
  coursebuilder::CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(coursebuilder::ParseCourseDescription(text, "background.course", folder, builder, error)) << error;
  const std::string path = folder + "/background.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowAt(640, 480);
  course.Drain();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));
  // The background's clip plays and has moved on.
  ASSERT_TRUE(testing_support::RunUntil([&] {
    CPage* page = course.view.GetCurrentPage();
    auto* background = page ? dynamic_cast<images::CImage*>(page->GetBackgroundImage()) : nullptr;
    media::CAviPlayer* player = background ? background->VideoPlayer() : nullptr;
    media::CAviDevice* device = player ? player->GetDevice() : nullptr;
    return device && device->GetState() == media::CAviDevice::State::kPlaying && device->Position() > 300;
  }, 20000)) << "the background clip never played";
  ASSERT_TRUE(testing_support::RunUntil([] { return media::RetiredVideoPlayers() == 0; }, 10000));

  size_t mostWaiting = 0;
  course.view.OnPageNext();
  mostWaiting = std::max(mostWaiting, media::RetiredVideoPlayers());
  ASSERT_TRUE(testing_support::RunUntil([&] {
    mostWaiting = std::max(mostWaiting, media::RetiredVideoPlayers());
    return course.Position().second == 1 && media::RetiredVideoPlayers() == 0;
  }, 10000));
  EXPECT_EQ(mostWaiting, 1u) << "the background clip's player was stopped where its page was left";
}

}  // namespace
