// A course played for the first time: none of its clips is in the media cache yet, so each page
// copies its clips out of the course while the page is already shown. The copies run a slice at a
// time from the event loop: no event loop ever runs inside another on the road of a page load or
// a page change, so a timed "next page" at tick 0 that goes on at once never meets a page that is
// still loading, and the multimedia library never finds the program held while it starts a clip.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <set>

#include "platform/qt/testing/MessageCount.h"
#include "shell/ViewTestSupport.h"
#include "storage/qt/CopyProgressDlg.h"
#include "storage/qt/MediaExtraction.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// A short clip of the test pattern, written by ffmpeg.
bool MakeFirstPlayClip(const std::string& path) {
  QProcess p;
  p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                     "-frames:v", "20", "-c:v", "mjpeg", QString::fromStdString(path)});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::string ClipName(int n) { return "clip" + std::to_string(n) + ".avi"; }

// Pages of videos that play by themselves and repeat, each video a clip of its own name (the
// course holds the same clip under every name), each page (unless left out) with a hidden button
// whose "next page" starts at tick 0; a last page without videos ends the run.
std::string FirstPlayCourse(const std::string& folder, const std::vector<int>& clipsPerPage, bool nextButton) {
  int clips = 0;
  for (int n : clipsPerPage) clips += n;
  std::string text = "settings\n  width 640\n  height 480\n  screen-size 0\nend\n";
  for (int n = 0; n < clips; ++n) text += "subfile " + ClipName(n) + " file clip.avi\n";
  text += "book MAIN.NAV\n  title \"Main\"\n  id 1\n";
  int next = 0;
  for (size_t page = 0; page < clipsPerPage.size(); ++page) {
    text += "  page\n    title \"Videos " + std::to_string(page) + "\"\n";
    for (int i = 0; i < clipsPerPage[page]; ++i, ++next) {
      text += "    video\n      place " + std::to_string(5 + 105 * (i % 6)) + " " + std::to_string(5 + 85 * (i / 6)) +
              " 100 80\n      auto-play 1\n      repeat 1\n      file " + ClipName(next) + "\n    end\n";
    }
    if (nextButton)
      text +=
          "    chunk FCNBT base 100\n      int 0 520\n      int 1 440\n      int 2 80\n      int 3 28\n      int 113 0\n"
          "      text 116 \"Next\"\n      action\n        id 258\n        start 0\n      end\n    end\n";
    text += "  end\n";
  }
  text += "  page\n    title \"End\"\n  end\nend\n";
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::ParseCourseDescription(text, "first-play.course", folder, builder, error)) return error;
  const std::string path = folder + "/first-play.vcc";
  return builder.Write(path, error) ? path : error;
}

// Every file in the cache folder beside the course (its whole file name and ".cache"),
// the index left out: the clips, and whatever else a copy left there.
std::set<std::string> FilesInFirstPlayCache(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder + "/first-play.vcc.cache", error))
    if (entry.path().filename() != "mmcache.idx") names.insert(entry.path().filename().string());
  return names;
}

// Counts the multimedia library's complaint that it found the program held while it started a
// clip's pictures.
struct HeldComplaints : testing_support::MessageCount {
  HeldComplaints() : MessageCount("main thread blocked") {}
};

// Runs the event loop from this level (no loop of its own) until done, and notes the deepest
// event loop that any timer of the program ran in meanwhile.
struct LoopWatch {
  LoopWatch() {
    QObject::connect(&probe, &QTimer::timeout, [this] {
      deepest = std::max(deepest, QThread::currentThread()->loopLevel() - base);
    });
  }
  bool Drive(const std::function<bool()>& done, int limitMs = 60000) {
    base = QThread::currentThread()->loopLevel();
    probe.start(0);
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    probe.stop();
    return done();
  }
  QTimer probe;
  int base = 0;
  int deepest = 0;
};

TEST(VideoFirstPlay, PagesLeftAtOnceWhileTheirClipsAreCopiedIntoAnEmptyCacheTwentyTimes) {
  const std::string folder = testenv::MakeTempDir("video-first-play");
  ASSERT_TRUE(MakeFirstPlayClip(folder + "/clip.avi"));
  const std::string path = FirstPlayCourse(folder, {24, 6, 6}, true);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  HeldComplaints complaints;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();

  // The button's timer, as fast as the event loop goes: whenever the loop runs, while a page's
  // clips are still being copied too, the page shown is asked to go on.
  viewtest::NextPageTicker ticker(course.view);
  LoopWatch loops;
  course.ShowFirst();
  for (int run = 0; run < 20; ++run) {
    // Every run meets an empty cache.
    course.view.Model().GetMediaCache().Clear();
    ASSERT_TRUE(FilesInFirstPlayCache(folder).empty()) << run;
    course.view.OnPageFirst();
    ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0})) << run;
    EXPECT_GT(course.view.MediaExtractor().PendingCopies(), 0u) << run;
    ticker.timer.start(0);
    ASSERT_TRUE(loops.Drive([&] { return course.Position().second == 3; })) << run;
    ticker.timer.stop();
    ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 3})) << run;
    course.Drain();
    // Nothing is left copying for pages that went, and no half-made file stays in the cache.
    EXPECT_EQ(course.view.MediaExtractor().PendingCopies(), 0u) << run;
    const std::string clip = testenv::ReadFileBytes(folder + "/clip.avi");
    for (const std::string& name : FilesInFirstPlayCache(folder))
      EXPECT_EQ(testenv::ReadFileBytes(folder + "/first-play.vcc.cache/" + name), clip) << name;
  }
  EXPECT_GE(ticker.ticks, 60);
  EXPECT_EQ(loops.deepest, 0) << "an event loop ran inside another";
  EXPECT_EQ(complaints.Count(), 0);
}

TEST(VideoFirstPlay, APageOfTwentyFourClipsCopiesThemWithProgressShownAndPlaysThemAll) {
  const std::string folder = testenv::MakeTempDir("video-first-play-all");
  ASSERT_TRUE(MakeFirstPlayClip(folder + "/clip.avi"));
  const std::string path = FirstPlayCourse(folder, {24}, false);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  HeldComplaints complaints;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();
  ASSERT_TRUE(FilesInFirstPlayCache(folder).empty());

  // What the copy dialog showed while the clips were copied.
  std::set<std::string> shownNames;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    CCopyProgressDlg* dialog = course.view.MediaExtractor().ProgressWindow();
    if (dialog && dialog->isVisible() && dialog->windowTitle() == "Please Wait" && dialog->NameField())
      shownNames.insert(dialog->NameField()->text().toStdString());
  });
  look.start(0);
  LoopWatch loops;
  course.ShowFirst();
  CPage* page = course.view.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetVideoCount(), 24);
  ASSERT_TRUE(loops.Drive([&] {
    for (int32_t i = 0; i < 24; ++i)
      if (!page->GetVideo(i)->IsPlaying()) return false;
    return true;
  }));
  look.stop();

  std::set<std::string> all;
  for (int n = 0; n < 24; ++n) all.insert(ClipName(n));
  EXPECT_EQ(FilesInFirstPlayCache(folder), all);
  const std::string clip = testenv::ReadFileBytes(folder + "/clip.avi");
  for (const std::string& name : all) EXPECT_EQ(testenv::ReadFileBytes(folder + "/first-play.vcc.cache/" + name), clip) << name;
  EXPECT_FALSE(shownNames.empty());
  for (const std::string& name : shownNames) EXPECT_TRUE(all.count(name)) << name;
  EXPECT_EQ(course.view.MediaExtractor().ProgressWindow(), nullptr);
  EXPECT_EQ(loops.deepest, 0) << "an event loop ran inside another";
  EXPECT_EQ(complaints.Count(), 0);
}

// A player killed while it copies a page's clips leaves a half copy in the cache. The next run
// removes it when it opens the cache, then copies and plays every clip: the cache holds the
// clips and nothing else, and goes when that run closes the course.
TEST(VideoFirstPlay, AHalfCopyLeftByAKilledPlayerIsRemovedByTheNextRun) {
  const std::string folder = testenv::MakeTempDir("video-first-play-killed");
  ASSERT_TRUE(MakeFirstPlayClip(folder + "/clip.avi"));
  const std::string path = FirstPlayCourse(folder, {24}, false);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  auto halfCopies = [&] {
    std::set<std::string> parts;
    for (const std::string& name : FilesInFirstPlayCache(folder))
      if (name.find(".part") != std::string::npos) parts.insert(name);
    return parts;
  };
  // Killed as soon as a half copy shows; the kill may come just after a copy ended, so once more
  // then.
  std::set<std::string> left;
  for (int attempt = 0; attempt < 10 && left.empty(); ++attempt) {
    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CORVANE_AUTO_ANSWER", "default");
    env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/profile.conf"));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QString::fromUtf8(CORVANE_PLAYER), {QString::fromStdString(path)});
    ASSERT_TRUE(player.waitForStarted(30000));
    QDeadlineTimer deadline(60000);
    while (halfCopies().empty() && !deadline.hasExpired() && player.state() == QProcess::Running) QThread::msleep(1);
    ::kill(static_cast<pid_t>(player.processId()), SIGKILL);
    ASSERT_TRUE(player.waitForFinished(30000));
    left = halfCopies();
  }
  ASSERT_FALSE(left.empty()) << "no half copy was caught";

  {
    viewtest::OpenCourse course(path);
    ASSERT_TRUE(course.opened);
    course.view.resize(640, 480);
    course.view.show();
    LoopWatch loops;
    course.ShowFirst();
    CPage* page = course.view.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetVideoCount(), 24);
    ASSERT_TRUE(loops.Drive([&] {
      for (int32_t i = 0; i < 24; ++i)
        if (!page->GetVideo(i)->IsPlaying()) return false;
      return true;
    }));
    std::set<std::string> all;
    for (int n = 0; n < 24; ++n) all.insert(ClipName(n));
    EXPECT_EQ(FilesInFirstPlayCache(folder), all);
  }
  // The killed run never counted itself out, yet the run that ends last clears the cache: its
  // folder goes, with the index and every clip in it.
  EXPECT_FALSE(fs::exists(folder + "/first-play.vcc.cache"));
}

}  // namespace
