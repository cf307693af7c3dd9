/*
 * Checks which calls reach the player and which raise message boxes. The fixture installs a
 * recording player and a map-backed finder, so a test can switch the device off or remove a
 * resource and then read player_.played and the captured boxes. A last case covers the media error
 * and not-implemented notices with a replaceable text source.
 */
#include "foundation/Sounds.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/Notices.h"
#include "foundation/testing/ScopedAnswers.h"

namespace {

class FakePlayer : public CWavePlayer {
 public:
  bool device = true;
  std::vector<std::string> played;
  bool HasDevice() override { return device; }
  int PlaySync(const void* wave, size_t size) override {
    // Copies the bytes, because the caller's buffer is gone once the play function returns.
    played.emplace_back(static_cast<const char*>(wave), size);
    return 1;
  }
};

class SoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWavePlayer(&player_);
    // Looks in resources_ on each call, so a test can still erase an entry after setup.
    SetWaveResourceFinder([this](const std::string& name) -> std::optional<std::string> {
      auto it = resources_.find(name);
      if (it == resources_.end()) return std::nullopt;
      return it->second;
    });
  }
  void TearDown() override {
    // The installed player and finder are globals that point into this fixture, so they must be
    // cleared before it is destroyed.
    SetWavePlayer(nullptr);
    SetWaveResourceFinder(nullptr);
  }
  FakePlayer player_;
  std::map<std::string, std::string> resources_ = {{"CLICK", "RIFF-click"}, {"BEEP", "RIFF-beep"}, {"EMPTY", ""}};
};

TEST_F(SoundsTest, PlaysResourcesWhenADeviceIsThere) {
  testing_support::CapturedMessages messages;
  EXPECT_EQ(HasWaveOutDevice(), 1);
  EXPECT_EQ(PlayClickResource(), 1);
  EXPECT_EQ(PlayBeepResource(), 1);
  EXPECT_EQ(PlayWaveResource("CLICK"), 1);
  EXPECT_EQ(player_.played, (std::vector<std::string>{"RIFF-click", "RIFF-beep", "RIFF-click"}));
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SoundsTest, NothingWithoutADevice) {
  testing_support::CapturedMessages messages;
  player_.device = false;
  EXPECT_EQ(HasWaveOutDevice(), 0);
  EXPECT_EQ(PlayWaveResource("MISSING"), 0);  // not even the missing resource is reported
  EXPECT_EQ(PlayClickResource(), 0);
  EXPECT_EQ(PlayBeepResource(), 0);
  // Having no player must look the same as having a player without a device.
  SetWavePlayer(nullptr);
  EXPECT_EQ(HasWaveOutDevice(), 0);
  EXPECT_EQ(PlayClickResource(), 0);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SoundsTest, MissingAndEmptyResourcesAreReported) {
  testing_support::CapturedMessages messages;
  EXPECT_EQ(PlayWaveResource("MISSING"), 0);
  EXPECT_EQ(PlayWaveResource("EMPTY"), 0);
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[0].text, "Can't Find Resource: MISSING");
  EXPECT_EQ(messages.boxes[1].text, "Can't Load Resource: EMPTY");
  for (const auto& b : messages.boxes) {
    EXPECT_EQ(b.type, platform::kMbIconStop);
    EXPECT_EQ(b.helpId, 0u);
  }
  // The beep fails without a word.
  resources_.erase("BEEP");
  EXPECT_EQ(PlayBeepResource(), 0);
  EXPECT_EQ(messages.boxes.size(), 2u);
  EXPECT_TRUE(player_.played.empty());
}

TEST(Notices, MediaErrorsAndNotImplemented) {
  testing_support::CapturedMessages messages;
  // Code 263 gets a short text and other codes 300 characters, long enough to show the cut to 128.
  SetMciErrorTextSource([](uint32_t code) {
    return code == 263 ? std::string("The specified device is not open.") : std::string(300, 'x');
  });
  // Code 0 returns 0 and shows nothing.
  EXPECT_EQ(ShowMciError(0), 0);
  EXPECT_EQ(ShowMciErrorWithPrefix("Play", 0), 0);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(ShowMciError(263), 1);
  EXPECT_EQ(ShowMciErrorWithPrefix("Play", 263), 1);
  EXPECT_EQ(ShowMciError(999), 1);
  // Without a source the notice falls back to a text built from the code.
  SetMciErrorTextSource(nullptr);
  EXPECT_EQ(ShowMciError(5), 1);
  NotImplemented();
  // One box each for the two 263 calls, 999, 5 and NotImplemented; the zero codes add none.
  ASSERT_EQ(messages.boxes.size(), 5u);
  EXPECT_EQ(messages.boxes[0].text, "The specified device is not open.");
  EXPECT_EQ(messages.boxes[0].type, platform::kMbOk);
  EXPECT_EQ(messages.boxes[1].text, "Play: The specified device is not open.");
  EXPECT_EQ(messages.boxes[2].text, std::string(128, 'x'));
  EXPECT_EQ(messages.boxes[3].text, "Media device error 5.");
  EXPECT_EQ(messages.boxes[4].text, "Not Implemented");
  EXPECT_EQ(messages.boxes[4].type, platform::kMbIconStop);
}

}  // namespace
