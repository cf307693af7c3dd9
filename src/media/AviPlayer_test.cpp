/*
 * Tests the in-image video player against a fake device that records its calls and lets no time
 * pass. The placement arithmetic is checked on its own first; the other tests open a CAviPlayer in
 * a 200 x 100 image window. InImage installs a device maker before the player opens, and the tests
 * then steer the fake through its public fields and compare the log.
 */
#include "media/AviPlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/testing/ScopedAnswers.h"
#include "media/MciTestFakes.h"
#include "storage/PageObjects.h"

namespace media {
namespace {

using mcitest::FakeBackend;
using mcitest::Log;

TEST(InImageVideoPlacement, OwnSizeCentredOrFromTheCornerUnlessStretched) {
  struct Case {
    const char* what;
    CRect area;
    CRect source;
    int stretch;
    bool hasDestination;
    CRect destination;  // left, top, width, height
  };
  // The fitting clip is centred by halving the spare room: (200 - 64) / 2 = 68 and (100 - 48) / 2
  // = 26. One side too large is enough to move it to the corner, and stretch option 1 puts no
  // destination whatever the sizes.
  const Case cases[] = {
      {"smaller, centred", CRect(0, 0, 200, 100), CRect(0, 0, 64, 48), 0, true, CRect(68, 26, 64, 48)},
      {"wider, from the corner", CRect(0, 0, 50, 100), CRect(0, 0, 64, 48), 0, true, CRect(0, 0, 64, 48)},
      {"taller, from the corner", CRect(0, 0, 200, 40), CRect(0, 0, 64, 48), 0, true, CRect(0, 0, 64, 48)},
      {"same size", CRect(0, 0, 64, 48), CRect(0, 0, 64, 48), 0, true, CRect(0, 0, 64, 48)},
      {"smaller, stretched", CRect(0, 0, 200, 100), CRect(0, 0, 64, 48), 1, false, {}},
      {"larger, stretched", CRect(0, 0, 50, 40), CRect(0, 0, 64, 48), 1, false, {}},
  };
  for (const Case& c : cases) {
    const AviPlacement p = PlaceAviVideo(c.area, c.source, c.stretch);
    EXPECT_EQ(p.hasDestination, c.hasDestination) << c.what;
    if (c.hasDestination) {
      EXPECT_EQ(p.destination, c.destination) << c.what;
    }
  }
}

// An image window of 200 x 100 with the player's device made by a fake maker.
struct InImage {
  Log log;
  CPageObject owner{PageObjectKind::kImage, nullptr};
  // Borrowed: the player owns the device, so this pointer is good only until the player closes.
  FakeBackend* device = nullptr;
  bool makeDevice = true;
  bool openWorks = true;

  InImage() {
    owner.CreateObjectWindow("Image", WS_CHILD, CRect(10, 10, 210, 110), 3);
    // The flags are read when the player opens, not here, so a test can still change them after
    // building InImage.
    SetAviDeviceMaker([this](CPageObject&) -> std::unique_ptr<CAviDevice> {
      if (!makeDevice) return nullptr;
      auto d = std::make_unique<FakeBackend>(log);
      d->openResult = openWorks;
      device = d.get();
      return d;
    });
  }
  // The maker is kept globally and captures this object, so it has to be removed before the object
  // goes.
  ~InImage() { SetAviDeviceMaker(nullptr); }
};

TEST(InImageVideoPlayer, OpenPlacesTheVideoInTheImageWindow) {
  for (BOOL stretch : {0, 1}) {
    InImage i;
    CAviPlayer player;
    // Set before Open, because PlaceVideo reads it while the clip is being opened.
    player.m_bStretch = stretch;
    ASSERT_EQ(player.Open(i.owner, "clip.avi"), 1);
    ASSERT_NE(i.device, nullptr);
    EXPECT_EQ(i.device->hasDestination, stretch == 0);
    if (!stretch) {
      EXPECT_EQ(i.device->destination, CRect(68, 26, 64, 48));
    }
    EXPECT_EQ(i.device->stretched, stretch == 1);
  }
}

TEST(InImageVideoPlayer, ADeviceThatDoesNotStretchIsToldToFillTheWindow) {
  InImage i;
  CAviPlayer player;
  // Replaces the maker that InImage installed; the fake's stretchStatus of 0 makes Open take the
  // branch that calls SetStretch(true) and returns before PlaceVideo, so no destination is put.
  SetAviDeviceMaker([&i](CPageObject&) -> std::unique_ptr<CAviDevice> {
    auto d = std::make_unique<FakeBackend>(i.log);
    d->stretchStatus = 0;
    i.device = d.get();
    return d;
  });
  ASSERT_EQ(player.Open(i.owner, "clip.avi"), 1);
  EXPECT_TRUE(i.device->stretched);
  EXPECT_FALSE(i.device->hasDestination);
}

TEST(InImageVideoPlayer, AFailedOpenSaysSoAndKeepsNoDevice) {
  // Covers both ways to fail: a device whose Open returns false, and no device at all.
  for (bool make : {true, false}) {
    testing_support::CapturedMessages boxes;
    InImage i;
    i.makeDevice = make;
    i.openWorks = false;
    CAviPlayer player;
    EXPECT_EQ(player.Open(i.owner, "clip.avi"), 0);
    EXPECT_FALSE(player.IsOpen());
    // Checked before the Play below, which stores kErrorInvalidDevice over this code.
    EXPECT_EQ(player.m_nLastError, CAviPlayer::kErrorOpen);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "AVI Window: Error Opening Device!");
    EXPECT_EQ(player.Play(0, 0), 0);
  }
}

TEST(InImageVideoPlayer, PlayLoopsWhenAskedAndStepsStayInTheClip) {
  InImage i;
  CAviPlayer player;
  ASSERT_EQ(player.Open(i.owner, "clip.avi"), 1);
  ASSERT_EQ(player.Play(1, 0), 1);
  EXPECT_EQ(player.m_bPlaying, 1);
  i.log.clear();
  i.device->ReachEnd();
  EXPECT_EQ(i.log, (Log{"seek 0", "play"}));
  // Stepping pauses first; at the last frame a forward step asks for nothing.
  i.device->position = 1000;
  // 1000 ms at 10 frames per second is frame 10, equal to the clip's length, so StepForward
  // returns before any seek and leaves just the pause in the log.
  i.log.clear();
  EXPECT_EQ(player.StepForward(), 1);
  EXPECT_EQ(i.log, (Log{"pause"}));
  EXPECT_EQ(player.m_bPlaying, 0);
  EXPECT_EQ(player.StepBack(), 1);
  // One frame back from frame 10 is frame 9, which is 900 ms.
  EXPECT_EQ(i.log.back(), "seek 900");
  EXPECT_EQ(player.SeekToStart(0), 1);
  EXPECT_EQ(i.log.back(), "seek 0");
  // A failing step closes the device.
  i.device->seekWorks = false;
  // The refused seek goes through Fail, which destroys the device; i.device must not be used after
  // this.
  EXPECT_EQ(player.StepForward(), 0);
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.StepBack(), 0);
}

TEST(InImageVideoPlayer, APlayThatFailsClosesTheDevice) {
  InImage i;
  CAviPlayer player;
  ASSERT_EQ(player.Open(i.owner, "clip.avi"), 1);
  // The fake then stays stopped, and Play finds that out by asking for the state after the call.
  i.device->playWorks = false;
  EXPECT_EQ(player.Play(0, 0), 0);
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.m_bPlaying, 0);
}

}  // namespace
}  // namespace media
