// "Play a video" and the page's videos on a course's first run, while their clip is still being
// copied out of the course into the media cache. The copy is held at its end by another copy of
// the program that holds the cache's lock, so the action certainly starts before its clip opens,
// and stays held for several of the media window's polls. What is shown is judged against the
// clip's pictures as ffmpeg decodes them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <filesystem>

#include "media/VideoWnd.h"
#include "media/qt/MciWindow.h"
#include "shell/ViewTestSupport.h"
#include "storage/CacheTestSupport.h"
#include "storage/CourseCache.h"
#include "storage/qt/CopyProgressDlg.h"
#include "storage/qt/MediaExtraction.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

constexpr int kActionClipFrames = 30;

bool RunActionClipFfmpeg(const QStringList& args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Three seconds of the test pattern whose colours turn by 17 degrees of hue a frame, so that
// every frame differs plainly from the others; and each of its frames as ffmpeg decodes it.
bool MakeActionClip(const std::string& folder, std::vector<QImage>& frames) {
  const QString clip = QString::fromStdString(folder + "/clip.avi");
  if (!RunActionClipFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10,hue=h=17*n", "-frames:v",
                            QString::number(kActionClipFrames), "-c:v", "mjpeg", clip}))
    return false;
  const std::string pattern = folder + "/decoded%02d.png";
  if (!RunActionClipFfmpeg({"-i", clip, "-pix_fmt", "rgb24", "-start_number", "1", QString::fromStdString(pattern)}))
    return false;
  frames.clear();
  for (int n = 1; n <= kActionClipFrames; ++n) frames.emplace_back(QString::asprintf(pattern.c_str(), n));
  return std::all_of(frames.begin(), frames.end(), [](const QImage& f) { return f.size() == QSize(160, 120); });
}

// The frame of the clip (1 on) that the picture shows: every channel of 97 % of its pixels within
// 40 levels of ffmpeg's decode and a mean difference of at most 6 (lossy decoders differ by a few
// levels; another frame of the turning pattern differs by far more). 0 when it shows none.
int ShownActionFrame(const QImage& shown, const std::vector<QImage>& frames) {
  if (shown.size() != QSize(160, 120)) return 0;
  const QImage a = shown.convertToFormat(QImage::Format_RGB32);
  int best = 0;
  double bestMean = 256;
  for (size_t n = 0; n < frames.size(); ++n) {
    const QImage b = frames[n].convertToFormat(QImage::Format_RGB32);
    int64_t close = 0, sum = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        const int d[3] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))};
        sum += d[0] + d[1] + d[2];
        if (d[0] <= 40 && d[1] <= 40 && d[2] <= 40) ++close;
      }
    }
    const double pixels = 160.0 * 120.0;
    const double mean = static_cast<double>(sum) / (3 * pixels);
    if (close / pixels >= 0.97 && mean <= 6.0 && mean < bestMean) {
      bestMean = mean;
      best = static_cast<int>(n) + 1;
    }
  }
  return best;
}

// A page with, as asked, a video of the clip (160 x 120 and its play bar under it, not playing
// by itself) and a button whose action plays the clip: pressed by the learner, or hidden and
// started by its timer at once.
enum class ActionStart { kNone, kPress, kTimed };
std::string ActionCopyCourse(const std::string& folder, bool pageVideo, ActionStart start) {
  std::string text = "settings\n  width 640\n  height 480\n  screen-size 0\nend\n"
                     "subfile held.avi file clip.avi\n"
                     "book MAIN.NAV\n  title \"Main\"\n  id 1\n  page\n    title \"Video\"\n";
  if (pageVideo)
    text += "    video\n      place 20 20 160 146\n      auto-play 0\n      repeat 0\n      play-bar 1\n"
            "      file held.avi\n    end\n";
  if (start != ActionStart::kNone) {
    text += "    button\n      place 500 420 100 40\n      caption \"Clip\"\n";
    if (start == ActionStart::kTimed) text += "      show-in-reader 0\n";
    text += "      action\n        id 5\n        media held.avi\n";
    if (start == ActionStart::kTimed) text += "        start 0\n";
    text += "      end\n    end\n";
  }
  text += "  end\nend\n";
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::ParseCourseDescription(text, "held.course", folder, builder, error)) return error;
  const std::string path = folder + "/held.vcc";
  return builder.Write(path, error) ? path : error;
}

media::CMciWindow* WindowOfActionVideo(::CVideoWnd* video) {
  auto* window = video ? dynamic_cast<CQtPageWindow*>(video->GetPageWindow()) : nullptr;
  return window ? dynamic_cast<media::CMciWindow*>(window->Widget()) : nullptr;
}

// The copy of the clip has written all its bytes and waits for the cache's lock to list them.
bool CopyWaitsForTheLock(const std::string& dir) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir + "/held.vcc.cache", error))
    if (entry.path().filename().string().starts_with("held.avi.part") &&
        entry.file_size() == fs::file_size(dir + "/clip.avi"))
      return true;
  return false;
}

void PressPlayBar(media::CMciWindow& window) {
  const QPointF at(media::CMCIWnd::kPlayBarHeight / 2, window.height() - media::CMCIWnd::kPlayBarHeight / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QCoreApplication::sendEvent(&window, &release);
}

// The window shows the clip playing: a frame of the clip as ffmpeg decodes it, in the device and
// in what the window draws, then a later one.
void ExpectTheClipPlays(media::CMciWindow& window, const std::vector<QImage>& frames) {
  int first = 0;
  ASSERT_TRUE(testing_support::RunUntil([&] { return (first = ShownActionFrame(window.Video().Frame(), frames)) > 0; },
                                        30000))
      << "no picture of the clip";
  const QImage drawn = window.grab(QRect(QPoint(0, 0), QSize(160, 120))).toImage();
  EXPECT_GT(ShownActionFrame(drawn, frames), 0) << "the window does not draw a picture of the clip";
  int later = 0;
  EXPECT_TRUE(testing_support::RunUntil(
      [&] { return (later = ShownActionFrame(window.Video().Frame(), frames)) > first; }, 30000))
      << "the pictures stand at frame " << first;
}

// One start of "Play a video" while its clip's copy is held (see the test below).
void PlayAVideoWhileItsCopyIsHeld(const std::string& dir, const std::vector<QImage>& frames, ActionStart start) {
  const std::string path = ActionCopyCourse(dir, false, start);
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
  CFunctionButton* button = page->GetButton(0);
  ASSERT_NE(button, nullptr);
  CAction& action = button->m_action;
  if (start == ActionStart::kPress) {
    ASSERT_NE(course.ButtonWindow(0), nullptr);
    course.Click(course.ButtonWindow(0));
  }
  ASSERT_TRUE(testing_support::RunUntil([&] { return action.IsRunning() != 0; }, 30000)) << "the action did not start";
  ASSERT_TRUE(testing_support::RunUntil([&] { return CopyWaitsForTheLock(dir); }, 30000));
  auto* video = dynamic_cast<media::CVideoWnd*>(action.GetVideoWnd());
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->GetFileName().empty()) << "the clip opened before its copy was listed";

  // Six polls of the media window, each telling the button that the window stands still.
  EXPECT_FALSE(testing_support::RunUntil([&] { return action.IsRunning() == 0; }, 3000))
      << "the action ended while its clip was copied";
  ASSERT_EQ(course.view.MediaExtractor().PendingCopies(), 1u) << "the copy was given up";
  ASSERT_EQ(action.GetVideoWnd(), video);
  other.Release();

  ASSERT_TRUE(testing_support::RunUntil([&] { return !video->GetFileName().empty(); }, 30000));
  media::CMciWindow* window = WindowOfActionVideo(video);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ExpectTheClipPlays(*window, frames);
  // The clip does not repeat: its end ends the action, and its window goes.
  EXPECT_TRUE(testing_support::RunUntil([&] { return action.IsRunning() == 0; }, 30000));
  EXPECT_EQ(action.GetVideoWnd(), nullptr);
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/held.vcc.cache/held.avi"), testenv::ReadFileBytes(dir + "/clip.avi"));
}

// One clip whose copy is cancelled, then asked for again (see the test below): the page video's
// or, without one, the action's.
void CancelACopyThenPlay(const std::string& dir, const std::vector<QImage>& frames, bool pageVideo) {
  const std::string path = ActionCopyCourse(dir, pageVideo, pageVideo ? ActionStart::kNone : ActionStart::kPress);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();
  CMultimediaCache& cache = course.view.Model().GetMediaCache();
  ASSERT_TRUE(OpenCourseCache(cache, path));
  auto other = std::make_unique<cachetest::OtherCopyLock>(dir + "/held.vcc.cache/mmcache.idx");
  ASSERT_TRUE(other->held);

  course.ShowFirst();
  course.Drain();
  CPage* page = course.view.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  CAction* action = pageVideo ? nullptr : &page->GetButton(0)->m_action;
  // What plays the clip: the page's video, or the action's once the button is pressed.
  auto video = [&]() -> media::CVideoWnd* {
    return dynamic_cast<media::CVideoWnd*>(pageVideo ? page->GetVideo(0) : action->GetVideoWnd());
  };
  if (action) course.Click(course.ButtonWindow(0));
  ASSERT_NE(video(), nullptr);
  ASSERT_TRUE(testing_support::RunUntil([&] { return CopyWaitsForTheLock(dir); }, 30000));
  CCopyProgressDlg* dialog = course.view.MediaExtractor().ProgressWindow();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(testing_support::RunUntil([&] { return dialog->CancelButton() && dialog->CancelButton()->isEnabled(); }));
  dialog->CancelButton()->click();
  ASSERT_TRUE(testing_support::RunUntil([&] { return course.view.MediaExtractor().PendingCopies() == 0; }));
  other.reset();
  // Nothing was copied, and the clip stays empty until it is asked for.
  EXPECT_FALSE(fs::exists(dir + "/held.vcc.cache/held.avi"));
  if (action) {
    // The action's window waits for nothing any more: the action ends by the next poll.
    EXPECT_TRUE(testing_support::RunUntil([&] { return action->IsRunning() == 0; }, 30000));
    course.Click(course.ButtonWindow(0));
    ASSERT_TRUE(action->IsRunning());
  } else {
    EXPECT_TRUE(video()->GetFileName().empty());
    media::CMciWindow* window = WindowOfActionVideo(video());
    ASSERT_NE(window, nullptr);
    PressPlayBar(*window);
  }
  ASSERT_NE(video(), nullptr);
  ASSERT_TRUE(testing_support::RunUntil([&] { return !video()->GetFileName().empty(); }, 30000))
      << "Play did not copy the clip again";
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/held.vcc.cache/held.avi"), testenv::ReadFileBytes(dir + "/clip.avi"));
  media::CMciWindow* window = WindowOfActionVideo(video());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(video()->IsPlaying());
  ExpectTheClipPlays(*window, frames);
  // Played to its end (the action's window goes with it) before the course closes.
  EXPECT_TRUE(testing_support::RunUntil([&] { return !video() || !video()->IsPlaying(); }, 30000));
}

}  // namespace

// The action starts (a press, or its start tick) while the clip is copied and waits for it for
// several of the media window's polls (500 ms apart); once the copy is listed the clip opens and
// plays through, and the action ends with it.
TEST(VideoActionCopy, PlayAVideoWaitsForItsClipsCopyThenPlaysItThrough) {
  const std::string folder = testenv::MakeTempDir("video-action-copy");
  std::vector<QImage> frames;
  ASSERT_TRUE(MakeActionClip(folder, frames));
  const struct {
    const char* what;
    ActionStart start;
  } cases[] = {{"a press of the button", ActionStart::kPress}, {"a hidden button's start at 0", ActionStart::kTimed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = folder + "/" + std::to_string(&c - cases);
    fs::create_directories(dir);
    fs::copy_file(folder + "/clip.avi", dir + "/clip.avi");
    PlayAVideoWhileItsCopyIsHeld(dir, frames, c.start);
  }
}

// Cancel on the copy dialog gives the copy up; the clip is copied again when the learner asks
// for it: the page video's Play, or the button of "Play a video" (whose action ended with the
// copy), and then plays.
TEST(VideoActionCopy, AClipWhoseCopyWasCancelledIsCopiedAgainWhenPlayIsPressed) {
  const std::string folder = testenv::MakeTempDir("video-cancelled-copy");
  std::vector<QImage> frames;
  ASSERT_TRUE(MakeActionClip(folder, frames));
  const struct {
    const char* what;
    bool pageVideo;
  } cases[] = {{"the page video's play bar", true}, {"the button of Play a video", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = folder + "/" + std::to_string(&c - cases);
    fs::create_directories(dir);
    fs::copy_file(folder + "/clip.avi", dir + "/clip.avi");
    CancelACopyThenPlay(dir, frames, c.pageVideo);
  }
}

// A clip that does not repeat plays to its end: the play bar's button on the screen shows Play
// again, as it did before Play was pressed (and not the Stop it showed while the clip played).
TEST(VideoActionCopy, ThePlayBarShowsPlayAgainOnceAClipThatDoesNotRepeatEnds) {
  const std::string folder = testenv::MakeTempDir("video-play-bar-end");
  std::vector<QImage> frames;
  ASSERT_TRUE(MakeActionClip(folder, frames));
  const std::string path = ActionCopyCourse(folder, true, ActionStart::kNone);
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();
  course.ShowFirst();
  course.Drain();
  CPage* page = course.view.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  auto* video = dynamic_cast<media::CVideoWnd*>(page->GetVideo(0));
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(testing_support::RunUntil([&] { return !video->GetFileName().empty(); }, 30000));
  media::CMciWindow* window = WindowOfActionVideo(video);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(testing_support::RunUntil([&] { return !window->Video().Frame().isNull(); }, 30000));

  // The play bar's button as it stands on the screen (what the window last put there), and as
  // the window draws it afresh in its present state.
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const int side = media::CMCIWnd::kPlayBarHeight;
  const QRect button(0, window->height() - side, side, side);
  auto onScreen = [&] {
    const QPoint at = window->mapTo(window->window(), button.topLeft());
    return screen->grabWindow(window->window()->winId(), at.x(), at.y(), side, side)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  auto drawn = [&] { return window->grab(button).toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage standing = drawn();
  ASSERT_TRUE(testing_support::RunUntil([&] { return onScreen() == standing; }, 30000));

  PressPlayBar(*window);
  ASSERT_TRUE(testing_support::RunUntil([&] { return video->IsPlaying() != 0; }, 30000));
  QImage playing;
  ASSERT_TRUE(testing_support::RunUntil([&] { return (playing = onScreen()) != standing; }, 30000))
      << "the button never showed Stop while the clip played";
  ASSERT_TRUE(video->IsPlaying());
  EXPECT_EQ(playing, drawn());
  ASSERT_TRUE(testing_support::RunUntil([&] { return video->IsPlaying() == 0; }, 30000)) << "the clip did not end";
  EXPECT_EQ(drawn(), standing);
  EXPECT_TRUE(testing_support::RunUntil([&] { return onScreen() == standing; }, 10000))
      << "the button still shows Stop after the clip ended";
}
