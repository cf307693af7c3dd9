/*
 * Drives CMCIWnd through its public requests against a fake site and backend, checking return
 * values, modes and the list of requests that reached the device. A Window joins the log, the
 * site, the control and a notice counter, and its OpenClip brings them to an open clip with an
 * empty log; a bare CMCIWnd covers the case with no window. The tests call OnTimer themselves, so
 * no check waits for real time. Where the log is compared as a whole, an added, dropped or
 * reordered request fails the test.
 */
#include "media/MciWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "media/MciTestFakes.h"
#include "storage/PageObjects.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

using mcitest::FakeSite;
using mcitest::Log;

// A page object that counts the media notices it is given.
class NoticeCounter : public CPageObject {
 public:
  NoticeCounter() : CPageObject(PageObjectKind::kImage, nullptr) {}
  void OnMediaNotify() override { ++notices; }
  int notices = 0;
};

// Member order matters: the log exists before the site that is built on it, and the control is
// destroyed before the site it is attached to.
struct Window {
  Log log;
  FakeSite site{log};
  CMCIWnd mci;
  NoticeCounter owner;

  explicit Window(bool notify) {
    // Set before OpenClip calls CreateWindow, because that is where the poll timer is started or
    // left out.
    if (notify) mci.m_pNotifyWindow = &owner;
    mci.AttachSite(&site);
  }
  // Opens a 10-frame clip (one second at 10 frames a second).
  void OpenClip(const std::string& name = "clip.avi") {
    // A failing ASSERT leaves only this helper, so the calling test still runs on. The log is
    // cleared last, which keeps the requests made by opening out of later comparisons.
    ASSERT_EQ(mci.CreateWindow(0, CRect(0, 0, 64, 48)), 1);
    ASSERT_EQ(mci.Open(name), 0);
    log.clear();
  }
  // Fires one poll tick, then delivers what it posted. The count is taken before RunPosted, so it
  // does not depend on what delivery does to the queue.
  int Tick() {
    mci.OnTimer(CMCIWnd::kPollTimer);
    const size_t posted = site.posted.size();
    site.RunPosted();
    return static_cast<int>(posted);
  }
};

TEST(MediaControlPolling, AStoppedDeviceNotifiesEveryTickOnlyWithANotifyWindow) {
  for (bool notify : {true, false}) {
    Window w(notify);
    w.OpenClip();
    EXPECT_EQ(w.site.HasTimer(CMCIWnd::kPollTimer), notify) << notify;
    // Never played: still a notice each tick.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Tick(), notify ? 1 : 0) << notify;
    EXPECT_EQ(w.owner.notices, notify ? 3 : 0);
    // While playing, none; once the clip ends, again.
    w.mci.Play();
    // The tick is silent because the device plays. After ReachEnd the mode is stop again and the
    // next tick posts, without a new Open or CreateWindow.
    EXPECT_EQ(w.Tick(), 0);
    w.site.backend.ReachEnd();
    EXPECT_EQ(w.Tick(), notify ? 1 : 0);
  }
}

TEST(MediaControlPolling, ATickInsideATickPostsNothing) {
  Window w(true);
  w.OpenClip();
  bool nested = false;
  // The backend's open query serves as a hook into the middle of OnTimer. The flag lets the hook
  // fire the timer once; without it, each inner tick could start another. The one notice counted
  // below belongs to the outer tick.
  w.site.backend.onIsOpen = [&] {
    if (nested) return;
    nested = true;
    w.mci.OnTimer(CMCIWnd::kPollTimer);
  };
  EXPECT_EQ(w.Tick(), 1);
  EXPECT_TRUE(nested);
  EXPECT_EQ(w.owner.notices, 1);
}

TEST(MediaControlOpen, LengthIsReadInFramesUnlessTheNameEndsInWav) {
  struct Case {
    const char* name;
    int formatBefore;
    int32_t length;  // after a first clip of 10 frames
  };
  // The second clip lasts 2000 ms, 20 frames at 10 a second. A wav name skips the length request,
  // so the 10 of the first clip stays. The bare "wav" shows that the end of the name decides, with
  // no dot needed, and "a.WAV" that letter case does not. The time format must come back unchanged
  // in each case.
  const Case cases[] = {
      {"b.avi", MCI_FORMAT_MILLISECONDS, 20},
      {"b.avi", MCI_FORMAT_FRAMES, 20},
      {"a.WAV", MCI_FORMAT_MILLISECONDS, 10},
      {"a.wav", MCI_FORMAT_FRAMES, 10},
      {"wav", MCI_FORMAT_FRAMES, 10},
  };
  for (const Case& c : cases) {
    Window w(false);
    w.OpenClip();
    ASSERT_EQ(w.mci.GetLength(), 10);
    w.mci.SetTimeFormat(c.formatBefore);
    w.site.backend.durationMs = 2000;
    EXPECT_EQ(w.mci.Open(c.name), 0) << c.name;
    EXPECT_EQ(w.mci.GetLength(), c.length) << c.name;
    EXPECT_EQ(w.mci.GetTimeFormat(), c.formatBefore) << c.name;
    EXPECT_EQ(w.mci.GetFileName(), c.name);
  }
}

TEST(MediaControlOpen, FailuresShowTheirMessages) {
  {
    // Each block has its own capture, so a box from one failure cannot be counted in the next.
    testing_support::CapturedMessages boxes;
    Window w(false);
    w.site.backend.openResult = false;
    EXPECT_NE(w.mci.Open("missing.avi"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "MCIWndOpen(missing.avi) Failed");
    EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  }
  {
    // The cache file of "\xDC" "bung.avi" is named in UTF-8 (here by the C library's converter); the
    // box shows the letters as course texts are shown.
    testing_support::CapturedMessages boxes;
    Window w(false);
    w.site.backend.openResult = false;
    // The literal is split after \xDC because "b" is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_NE(w.mci.Open(testenv::IconvCp1252ToUtf8("/cache/\xDC" "bung.avi")), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "MCIWndOpen(/cache/\xDC" "bung.avi) Failed");
  }
  {
    testing_support::CapturedMessages boxes;
    Window w(false);
    w.site.backend.seekWorks = false;
    // A failed rewind does not fail the open: the result is still 0 and the length is still read,
    // and the user gets an exclamation box instead of a stop box.
    EXPECT_EQ(w.mci.Open("clip.avi"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "CMCIWnd::Home() failed.");
    EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconExclamation);
    EXPECT_EQ(w.mci.GetLength(), 10);
  }
}

TEST(MediaControlFrames, StepsAndSeeksStayInsideTheClip) {
  struct Case {
    int64_t atMs;
    int32_t step;
    const char* sent;  // the device request, in ms
  };
  // 10 frames of 100 ms.
  const Case cases[] = {
      {800, 5, "seek 900"},  // past the end: the last frame
      {800, 1, "seek 900"},  {300, 2, "seek 500"},  {900, 1, "seek 1000"},
      {500, -2, "seek 300"}, {0, -1, "seek 0"},    // backward steps are always sent
  };
  // Traced: 800 ms is frame 8, and 8 + 5 = 13 lies past the end, so frame 9 is asked for as 900
  // ms. From frame 9 a step of 1 gives 10, which is sent as 1000 ms. Back from frame 0 the target
  // is held at 0, yet the request still goes out.
  for (const Case& c : cases) {
    Window w(false);
    w.OpenClip();
    w.site.backend.position = c.atMs;
    EXPECT_EQ(w.mci.Step(c.step), 0);
    EXPECT_EQ(w.log, (Log{c.sent})) << c.atMs << " " << c.step;
  }
  Window w(false);
  w.OpenClip();
  // Unlike Step, Seek refuses a frame outside the clip rather than moving it inside: 10 and 11
  // give -1 and send nothing. Frame 9 is the last of ten and already counts as the end.
  EXPECT_EQ(w.mci.Seek(10), -1);
  EXPECT_EQ(w.mci.Seek(11), -1);
  EXPECT_TRUE(w.log.empty());
  EXPECT_EQ(w.mci.Seek(9), 0);
  EXPECT_EQ(w.log, (Log{"seek 900"}));
  EXPECT_EQ(w.mci.GetPosition(), 9);
  EXPECT_EQ(w.mci.IsAtEnd(), 1);
}

TEST(MediaControlFrames, SourceRectangleIsTheClipsSizeOr320By240) {
  CMCIWnd bare;
  EXPECT_EQ(bare.GetSourceRect(), CRect(0, 0, 320, 240));
  Window w(false);
  w.OpenClip();
  EXPECT_EQ(w.mci.GetSourceRect(), CRect(0, 0, 64, 48));
  // An open clip whose size is still unknown gets the same default as a control without a window.
  w.site.backend.size = CSize(0, 0);
  EXPECT_EQ(w.mci.GetSourceRect(), CRect(0, 0, 320, 240));
}

TEST(MediaControlFrames, ZoomSizesTheWindowToThePictureAndItsPlayBar) {
  Window w(false);
  w.OpenClip();
  w.site.place = CRect(5, 6, 10, 10);
  w.mci.ShowPlayBar(1);
  EXPECT_EQ(w.mci.SetZoom(200), 0);
  // 64 by 48 at 200 percent is 128 by 96, and the bar adds its 26 unscaled. The corner 5,6 stays
  // where it was; the old width and height play no part.
  EXPECT_EQ(w.site.place, CRect(5, 6, 5 + 128, 6 + 96 + CMCIWnd::kPlayBarHeight));
  w.mci.ShowPlayBar(0);
  EXPECT_EQ(w.mci.SetZoom(50), 0);
  EXPECT_EQ(w.site.place, CRect(5, 6, 5 + 32, 6 + 24));
  EXPECT_EQ(w.mci.GetZoom(), 50);
}

TEST(MediaControlModes, PlayRequestUntilEndStopOrError) {
  struct Case {
    const char* what;
    std::function<void(Window&)> act;
    int mode;
    Log log;
  };
  // The check timer is never fired here, so what follows "timer 11 333" comes from the act alone.
  // Repeat rewinds and plays without setting the timer again, Stop also rewinds, and Pause keeps
  // the position. An end or an error changes the mode without sending anything.
  const Case cases[] = {
      {"play", [](Window&) {}, MCI_MODE_PLAY, {"play", "timer 11 333"}},
      {"end", [](Window& w) { w.site.backend.ReachEnd(); }, MCI_MODE_STOP, {"play", "timer 11 333"}},
      {"end with repeat",
       [](Window& w) {
         w.mci.SetRepeat(1);
         w.site.backend.ReachEnd();
       },
       MCI_MODE_PLAY,
       {"play", "timer 11 333", "seek 0", "play"}},
      {"stop", [](Window& w) { w.mci.Stop(); }, MCI_MODE_STOP, {"play", "timer 11 333", "stop", "seek 0"}},
      {"pause", [](Window& w) { w.mci.Pause(); }, MCI_MODE_PAUSE, {"play", "timer 11 333", "pause"}},
      {"error", [](Window& w) { w.site.backend.onError("broken"); }, MCI_MODE_STOP, {"play", "timer 11 333"}},
  };
  for (const Case& c : cases) {
    Window w(false);
    w.OpenClip();
    w.mci.Play();
    c.act(w);
    EXPECT_EQ(w.mci.GetMode(), c.mode) << c.what;
    EXPECT_EQ(w.mci.IsPlaying(), c.mode == MCI_MODE_PLAY ? 1 : 0) << c.what;
    EXPECT_EQ(w.log, c.log) << c.what;
  }
}

TEST(MediaControlModes, PlayAsksAgainOnItsTimerTwelveTimesAtMost) {
  for (bool works : {true, false}) {
    Window w(false);
    w.OpenClip();
    w.site.backend.playWorks = works;
    EXPECT_EQ(w.mci.Play(), 0);
    EXPECT_TRUE(w.site.HasTimer(CMCIWnd::kPlayCheckTimer));
    int ticks = 0;
    // The bound of 20 keeps the loop finite if the timer is never removed.
    while (w.site.HasTimer(CMCIWnd::kPlayCheckTimer) && ticks < 20) {
      w.mci.OnTimer(CMCIWnd::kPlayCheckTimer);
      ++ticks;
    }
    // A refusing device sees 13 plays: the first from Play itself and 12 from the checks. It takes
    // 13 ticks, as one more is needed to end the timer. A device that plays at once needs a single
    // tick and no second request.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "play"), works ? 1 : 13) << works;
    EXPECT_EQ(ticks, works ? 1 : 13) << works;
  }
}

TEST(MediaControlMouse, ALeftReleaseCommandsTheParentFirst) {
  Window w(false);
  w.OpenClip();
  w.mci.OnLButtonDown(1, CPoint{3, 4});
  w.mci.OnLButtonUp(0, CPoint{3, 4});
  w.mci.OnRButtonDown(2, CPoint{7, 8});
  // In each mouse entry the second number is the keys value passed in, followed by the point. The
  // command stands before the release it belongs to.
  EXPECT_EQ(w.log, (Log{"parent mouse 0 1 3,4", "parent command", "parent mouse 1 0 3,4", "parent mouse 2 2 7,8"}));
}

TEST(MediaControlWithoutWindow, RequestsReportMinusOneOrZero) {
  CMCIWnd mci;
  EXPECT_EQ(mci.CreateWindow(0, CRect(0, 0, 1, 1)), 0);
  EXPECT_EQ(mci.Open("clip.avi"), -1);
  EXPECT_EQ(mci.Stop(), -1);
  EXPECT_EQ(mci.Home(), -1);
  EXPECT_EQ(mci.Seek(0), -1);
  EXPECT_EQ(mci.Step(1), -1);
  EXPECT_EQ(mci.GetMode(), -1);
  EXPECT_EQ(mci.IsPlaying(), 0);
  EXPECT_EQ(mci.GetRepeat(), 0);
  EXPECT_EQ(mci.GetStyles(), 0u);
  EXPECT_EQ(mci.Destroy(), 0);
  // With no window the file name is a single 0xFF character, not an empty string.
  EXPECT_EQ(mci.GetFileName(), std::string(1, '\xFF'));
}

TEST(MediaControlWithoutWindow, DestroyLeavesNoWindow) {
  Window w(true);
  w.OpenClip();
  EXPECT_EQ(w.mci.Destroy(), 0);
  EXPECT_EQ(w.log, (Log{"destroy"}));
  EXPECT_TRUE(w.site.detached);
  // Play returns 0 even now, so its result cannot tell whether a window exists. The log still
  // holding one entry shows that neither request reached the site.
  EXPECT_EQ(w.mci.Play(), 0);
  EXPECT_EQ(w.mci.Stop(), -1);
  EXPECT_TRUE(w.log.size() == 1);
}

}  // namespace
}  // namespace media
