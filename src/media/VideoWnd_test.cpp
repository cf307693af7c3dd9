/*
 * Checks the page's video object, first alone and then as the action of a function button, with no
 * real player behind it. A fake site logs the calls made by the video, and its backend holds the
 * position and state that a test may set by hand. The tests drive the object through its chunk,
 * file, mouse and timer entry points, then compare the log, the window rectangle and the mode.
 * Logs are usually cleared after the setup, so that what remains comes from the step under test.
 */
#include "media/VideoWnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "media/MciTestFakes.h"
#include "storage/ActionTestSupport.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

using mcitest::FakeSite;
using mcitest::Log;

// A video object on a window side of its own, as the window factory would give it.
struct Video {
  // The site is built from the log, so the log comes first. Members are destroyed in reverse
  // order, so the video goes while its site, view and log still exist.
  Log log;
  FakeSite site{log};
  actiontest::RecordingView view;
  CVideoWnd video{&view};

  explicit Video(BOOL autoPlay = 0) {
    video.m_bAutoPlay = autoPlay;
    video.AttachSite(&site);
    EXPECT_EQ(video.Create(WS_CHILD | WS_CLIPSIBLINGS, CRect(20, 20, 300, 300), 7), 1);
  }
};

// The temporary stream is closed at the end of the statement, so the file is on disk when this
// returns.
void Touch(const std::string& path) { std::ofstream(path) << "RIFF"; }

TEST(VideoObjectChunk, LoadingTakesWidthAndHeightNotTheCorner) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> ints;
    CRect window;
  };
  // Variables 2 and 3 are sizes, not the right and bottom edges: left 20 with width 320 ends at
  // 340, and top 20 with height 250 ends at 270.
  const Case cases[] = {
      {{{0, 20}, {1, 20}, {2, 320}, {3, 250}}, CRect(20, 20, 340, 270)},
      {{{0, 40}, {1, 30}, {2, 200}, {3, 100}}, CRect(40, 30, 240, 130)},
      // Missing variables keep the defaults 20, 20, 320, 250.
      {{{0, 5}}, CRect(5, 20, 325, 270)},
  };
  for (const Case& c : cases) {
    Video v;
    CDataChunk& chunk = v.video.GetDataChunk();
    // A new object already has its defaults in the chunk. They are removed so that a variable left
    // out of a case is really missing when the chunk is read.
    chunk.Empty();
    chunk.SetName("VIDEO");
    for (const auto& [id, value] : c.ints) chunk.SetInt(id, value);
    chunk.SetInt(CVideoWnd::kRepeatVariable, 1);
    chunk.SetInt(CVideoWnd::kPlayBarVariable, 0);
    // An argument of 0 reads the chunk into the object and moves the window; 1 writes the object's
    // state to the chunk.
    v.video.UpdateDataChunk(0);
    EXPECT_EQ(v.video.GetWindowRect(), c.window);
    EXPECT_EQ(v.video.GetRepeat(), 1);
    EXPECT_EQ(v.video.GetStyles() & MCIWNDF_NOPLAYBAR, MCIWNDF_NOPLAYBAR);
  }
}

TEST(VideoObjectChunk, SavingStoresThePlaceInOrderAndTheNameOnlyWhenThere) {
  Video v;
  v.video.MoveWindow(CRect(40, 30, 240, 130));
  v.video.m_bAutoPlay = 1;
  v.video.UpdateDataChunk(1);
  const CDataChunk& chunk = v.video.GetDataChunk();
  EXPECT_EQ(chunk.GetVariableIds(), (std::vector<uint32_t>{0, 1, 2, 3, 11010, 11008, 11003, 11011}));
  // The window's corners (40, 30) and (240, 130) are stored as a place and a size: 240 - 40 = 200
  // wide and 130 - 30 = 100 high.
  const int32_t expected[][2] = {{0, 40}, {1, 30}, {2, 200}, {3, 100}, {11008, 1}, {11003, 1}};
  for (const auto& e : expected) {
    int32_t value = -1;
    EXPECT_TRUE(chunk.GetInt(e[0], value));
    EXPECT_EQ(value, e[1]) << e[0];
  }
  // Variable 25 was absent from the list above because the name was still empty. The chunk is held
  // by reference, so the second save shows through it.
  v.video.m_strFileName = "clip.avi";
  v.video.UpdateDataChunk(1);
  EXPECT_EQ(chunk.GetString(25), "clip.avi");
  // A fresh object keeps its defaults in its chunk.
  ::CVideoWnd fresh(nullptr);
  int32_t h = 0;
  EXPECT_TRUE(fresh.GetDataChunk().GetInt(3, h));
  EXPECT_EQ(h, 250);
  EXPECT_FALSE(fresh.GetDataChunk().FindVariable(25).has_value());
}

TEST(VideoObjectMedia, FileIsLookedUpInTheCacheThenByNameThenBesideTheCourse) {
  const std::string dir = testenv::MakeTempDir("video");
  const std::string cached = dir + "/cached.avi", disk = dir + "/disk.avi";
  Touch(cached);
  Touch(disk);
  Touch(dir + "/beside.avi");
  struct Case {
    std::string name;
    std::string opened;  // empty: nothing opened
  };
  // One case for each step of the search: a name the view's cache knows, a path that exists as
  // given, a path whose last part lies in the course's folder, and one found nowhere.
  const Case cases[] = {
      {"inside.avi", cached},
      {disk, disk},
      {"C:\\authoring\\beside.avi", dir + "/beside.avi"},
      {"C:\\authoring\\nowhere.avi", ""},
  };
  for (const Case& c : cases) {
    testing_support::CapturedMessages boxes;
    Video v(1);
    v.view.cache["inside.avi"] = cached;
    v.view.coursePath = dir + "/course.vcc";
    // By default the fake backend opens a name with no file behind it, which would hide the later
    // steps of the search.
    v.site.backend.openOnlyExisting = true;
    v.log.clear();
    const int result = v.video.OpenFile(c.name);
    EXPECT_EQ(result == 0, !c.opened.empty()) << c.name;
    ASSERT_FALSE(v.log.empty());
    if (c.opened.empty()) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      // The message quotes the name that was asked for, not the last path tried.
      EXPECT_EQ(boxes.boxes[0].text, "MCIWndOpen(" + c.name + ") Failed");
      EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "play"), 0) << c.name;
    } else {
      EXPECT_EQ(v.log[0], "open " + c.opened) << c.name;
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
      EXPECT_EQ(v.log.back(), "timer 11 333") << c.name;
      EXPECT_TRUE(v.video.IsPlaying()) << c.name;
    }
    // Whatever happened, the window goes to its stored place.
    EXPECT_EQ(v.video.GetWindowRect(), CRect(20, 20, 340, 270)) << c.name;
  }
}

TEST(VideoObjectMouse, AClickStopsAPlayingVideoWithTheClickSoundAndPlaysAStoppedOne) {
  struct Case {
    bool playing;
    Log log;
    int beeps;
  };
  // A playing video is stopped and rewound with one click sound; a stopped one starts from the
  // beginning without a sound.
  const Case cases[] = {
      {true, {"stop", "seek 0"}, 1},
      {false, {"seek 0", "play", "timer 11 333"}, 0},
  };
  for (const Case& c : cases) {
    struct CountingDevice : CWavePlayer {
      bool HasDevice() override { return true; }
      int PlaySync(const void*, size_t) override { return ++played; }
      int played = 0;
    } device;
    SetWavePlayer(&device);
    // The finder answers for whatever name is asked, so the sound does not depend on the program's
    // resources.
    SetWaveResourceFinder([](const std::string&) { return std::optional<std::string>("RIFF....WAVE"); });
    Video v;
    ASSERT_EQ(v.video.Open("clip.avi"), 0);
    if (c.playing) v.video.Play();
    v.log.clear();
    v.video.OnLButtonDown(1, CPoint{10, 10});
    SetWavePlayer(nullptr);
    SetWaveResourceFinder(nullptr);
    ASSERT_FALSE(v.log.empty());
    EXPECT_EQ(v.log.back(), "parent mouse 0 1 10,10");
    // The click is passed to the parent last. With that entry checked and taken off, the rest must
    // match the case exactly.
    v.log.pop_back();
    EXPECT_EQ(v.log, c.log) << c.playing;
    EXPECT_EQ(device.played, c.beeps) << c.playing;
    EXPECT_EQ(v.video.IsPlaying(), c.playing ? 0 : 1);
  }
}

TEST(VideoObjectMouse, TheRightButtonMenuPlaysPausesAndStops) {
  struct Case {
    int choice;
    int mode;
  };
  // A choice of 0 stands for a menu closed without a command, which leaves the opened video
  // stopped.
  for (const Case& c : {Case{CVideoWnd::kCmdPlay, MCI_MODE_PLAY}, Case{CVideoWnd::kCmdPause, MCI_MODE_PAUSE},
                        Case{CVideoWnd::kCmdStop, MCI_MODE_STOP}, Case{0, MCI_MODE_STOP}}) {
    Video v;
    ASSERT_EQ(v.video.Open("clip.avi"), 0);
    v.site.menuChoice = c.choice;
    v.log.clear();
    v.video.OnRButtonDown(2, CPoint{1, 2});
    EXPECT_EQ(v.log.front(), "menu &Play Pause Stop");
    EXPECT_EQ(v.log.back(), "parent mouse 2 2 1,2");
    EXPECT_EQ(v.video.GetMode(), c.mode) << c.choice;
  }
}

TEST(VideoObjectMouse, StopAndResetRewindsAndTakesTheFrameAway) {
  Video v;
  ASSERT_EQ(v.video.Open("clip.avi"), 0);
  v.video.Play();
  // A position other than 0 makes the rewind visible.
  v.site.backend.position = 500;
  v.video.ChangeStyles(0x00C40000u, 0x00C40000u);
  v.video.OnStopAndReset();
  EXPECT_EQ(v.video.GetMode(), MCI_MODE_STOP);
  EXPECT_EQ(v.site.backend.position, 0);
  EXPECT_EQ(v.video.GetStyles() & 0x00C40000u, 0u);
  EXPECT_EQ(v.video.m_bFrameRemoved, 1);
  EXPECT_TRUE(v.video.IsWindowVisible());
}

// The "Play a video" action of a function button, its video on a window side of its own.
struct VideoAction {
  Log log;
  FakeSite site{log};
  actiontest::RecordingView view;
  CFunctionButton button{&view, -1, ""};
  // The factories are shared by the process, so the one in place is kept before the constructor
  // body replaces it, and the destructor puts it back.
  std::function<std::unique_ptr<::CVideoWnd>(CModelView*)> saved = GetPageObjectFactories().video;

  VideoAction() {
    GetPageObjectFactories().video = [this](CModelView* v) -> std::unique_ptr<::CVideoWnd> {
      auto video = std::make_unique<CVideoWnd>(v);
      // The site is attached before the action receives the video, so the window calls that follow
      // reach the fake.
      video->AttachSite(&site);
      return video;
    };
    PageWindowParams params;
    params.className = "Button";
    params.id = 6000;
    EXPECT_TRUE(button.CreateObjectWindow(params));
    CAction stored;
    stored.m_nActionId = kActionVideo;
    stored.m_strMedia = "clip.avi";
    // The action reaches the button through the chunk: it is written there, then the button loads
    // it.
    stored.UpdateDataChunk(1, &button.GetDataChunk());
    button.UpdateDataChunk(0);
  }
  ~VideoAction() { GetPageObjectFactories().video = saved; }
  // Delivers one timer tick if a video exists, then runs the posted work. The tick may end the
  // video, so it is not touched afterwards.
  void Poll() {
    if (::CVideoWnd* video = button.m_action.GetVideoWnd()) dynamic_cast<CVideoWnd&>(*video).OnTimer(CMCIWnd::kPollTimer);
    site.RunPosted();
  }
};

// The expected rectangle belongs to a 64 x 48 clip: (640 - 64) / 2 = 288 and (480 - 48) / 2 = 216,
// which puts the far corner at 352, 264.
TEST(VideoAction, TheCentredWindowGoesAtTheFirstPollAfterTheEnd) {
  testing_support::CapturedMessages boxes;
  VideoAction a;
  a.button.OnClicked();
  ASSERT_TRUE(a.button.m_action.IsRunning());
  ::CVideoWnd* video = a.button.m_action.GetVideoWnd();
  ASSERT_NE(video, nullptr);
  // The clip's own size, centred in the view's 640 x 480.
  EXPECT_EQ(video->GetWindowRect(), CRect(288, 216, 352, 264));
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_TRUE(a.site.HasTimer(CMCIWnd::kPollTimer));
  a.Poll();
  EXPECT_TRUE(a.button.m_action.IsRunning());
  // Reaching the end changes only the backend; the action learns of it at the next poll.
  a.site.backend.ReachEnd();
  a.Poll();
  EXPECT_FALSE(a.button.m_action.IsRunning());
  // The action is asked again because the earlier pointer refers to a video that is gone by now.
  EXPECT_EQ(a.button.m_action.GetVideoWnd(), nullptr);
  EXPECT_TRUE(a.site.detached);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(VideoAction, ASecondClickWhilePlayingStopsItSilently) {
  testing_support::CapturedMessages boxes;
  VideoAction a;
  a.button.OnClicked();
  ASSERT_NE(a.button.m_action.GetVideoWnd(), nullptr);
  a.button.OnClicked();
  EXPECT_FALSE(a.button.m_action.IsRunning());
  EXPECT_EQ(a.button.m_action.GetVideoWnd(), nullptr);
  // One stop exactly: closing the video after the click must not stop it a second time.
  EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "stop"), 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace media
