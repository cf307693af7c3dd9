// The MIDI window and its sequencer over a driver that notifies when the test says so, and the
// action performer playing music through them.
#include "media/MidiWnd.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "media/AudioPlayers.h"
#include "media/testing/AudioTestSupport.h"
#include "storage/ActionTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// The fake driver logs each command with its device id and keeps the callback of the last play, so
// a test decides when and how the music ends by calling driver.notify.
class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override { path = course.OnDisk("theme.mid", coursebuilder::MelodyMidi(4, 120)); }
  audiotest::FakeMciDriver driver;
  testing_support::CapturedMessages boxes;
  audiotest::SoundCourse course{audiotest::SoundCourse::Files()};
  std::string path;
};

TEST_F(MidiTest, PlayFileOpensPlaysAndTheEndClosesTheDevice) {
  media::CMidiWnd wnd;
  ASSERT_EQ(wnd.Create(), 1);
  EXPECT_EQ(wnd.PlayFile(path), 1);
  // The open goes to device 0 because no id has been given out yet; the later commands carry the
  // id 1 that it returned.
  EXPECT_EQ(driver.log, (Log{"open 0 " + path, "set 1", "status 1", "play 1"}));
  EXPECT_EQ(media::CMidiWnd::IsOpen(), 1);
  ASSERT_TRUE(driver.notify);
  driver.log.clear();
  // No PostedQueue exists here, so the posted handler has already run when this call returns and
  // the log can be checked at once.
  driver.notify(media::kMciNotifySuccessful);
  EXPECT_EQ(driver.log, (Log{"stop 1", "close 1"}));
  EXPECT_EQ(media::CMidiWnd::IsOpen(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MidiTest, OnlySuccessAndFailureEndThePlay) {
  const std::vector<std::pair<uint32_t, bool>> cases = {
      {media::kMciNotifySuccessful, true},
      {media::kMciNotifyFailure, true},
      {media::kMciNotifySuperseded, false},
      {media::kMciNotifyAborted, false},
  };
  for (const auto& [code, ends] : cases) {
    SCOPED_TRACE(code);
    media::CMidiWnd wnd;
    wnd.Create();
    wnd.PlayFile(path);
    driver.notify(code);
    EXPECT_EQ(media::CMidiWnd::IsOpen(), ends ? 0 : 1);
    wnd.Close();
  }
}

TEST_F(MidiTest, AMissingFileShowsOneErrorAndLeavesNothingOpen) {
  media::CMidiWnd wnd;
  wnd.Create();
  // PlayFile returns 1 for a failed open too, so the failure has to be read from IsOpen and the
  // message box.
  EXPECT_EQ(wnd.PlayFile(course.dir + "/missing.mid"), 1);
  EXPECT_EQ(media::CMidiWnd::IsOpen(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "MCI Error");
  EXPECT_EQ(boxes.boxes[0].text, "The MIDI file cannot be found.");
  // A play without a device fails quietly: errors are reported only inside PlayFile.
  EXPECT_NE(wnd.Play(), 0u);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(MidiTest, AnErrorWithoutATextIsUnknown) {
  // Without a driver there is nobody to turn the error code into words, which leads to the
  // fallback text.
  media::SetMciDriver(nullptr);
  media::CMidiWnd wnd;
  wnd.Create();
  wnd.PlayFile(path);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Unknown Error");
}

TEST_F(MidiTest, ASecondFileClosesTheFirstDevice) {
  media::CMidiWnd wnd;
  wnd.Create();
  wnd.PlayFile(path);
  driver.log.clear();
  wnd.PlayFile(path);
  // The close comes first, while the sequencer still holds id 1; the new open then receives id 2.
  EXPECT_EQ(driver.log, (Log{"close 1", "open 0 " + path, "set 2", "status 2", "play 2"}));
  EXPECT_EQ(media::CMciSequencer::GetOpenId(), 2);
}

TEST_F(MidiTest, ANoticeForAWindowThatIsGoneIsDropped) {
  // Holds posted calls until Run, which lets the window be destroyed between the notice and its
  // handling.
  audiotest::PostedQueue queue;
  media::MciNotify notify;
  {
    media::CMidiWnd wnd;
    wnd.Create();
    wnd.PlayFile(path);
    // Copied out so that the callback can still be called after the window and its sequencer are
    // gone.
    notify = driver.notify;
  }
  driver.log.clear();
  notify(media::kMciNotifySuccessful);
  // The posted call does run, hence the count of 1, but its weak pointer has expired and
  // OnMciNotify is not reached.
  EXPECT_EQ(queue.Run(), 1u);
  EXPECT_TRUE(driver.log.empty());
}

// The action points at the view and the owner, so it is declared last and destroyed first.
struct Performer {
  actiontest::RecordingView view;
  CImage owner{&view};
  CAction action;
  Performer() {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
  }
};

TEST_F(MidiTest, TheEndOfTheMusicEndsItsActionAtTheNextTick) {
  // The players are global to the process; they are put back at the end, after the inner block has
  // destroyed the performer that used them.
  const ActionPlayers saved = GetActionPlayers();
  actiontest::FakeWaveDevice device(true);
  media::InstallAudioActionPlayers();
  {
    Performer p;
    p.view.cache["theme.mid"] = path;
    p.action.m_nActionId = 4;
    p.action.m_strMedia = "theme.mid";
    p.action.m_nStartTick = 0;
    p.action.OnTick();
    EXPECT_TRUE(p.action.IsRunning());
    EXPECT_EQ(GetActionPlayers().midiSequencerOpen(), 1);
    p.action.OnTick();
    EXPECT_TRUE(p.action.IsRunning()) << "still playing";
    // The notice closes the sequencer but does not touch the action, which finds the music over
    // only in its next OnTick.
    driver.notify(media::kMciNotifySuccessful);
    EXPECT_TRUE(p.action.IsRunning());
    p.action.OnTick();
    EXPECT_FALSE(p.action.IsRunning());
    EXPECT_EQ(GetActionPlayers().midiSequencerOpen(), 0) << "other timed sounds may start";
    EXPECT_TRUE(boxes.boxes.empty());
  }
  GetActionPlayers() = saved;
}

}  // namespace
