// Video blocks of course descriptions: the VIDEO chunk a page stores for them.
#include "coursebuilder/VideoBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "coursebuilder/BuilderTestSupport.h"
#include "storage/PageObjects.h"

using namespace coursebuilder;

namespace {

std::vector<CDataChunk> Videos(const std::string& description, std::string& error) {
  return buildertest::PageChunksNamed(description, "VIDEO", error);
}

std::string VideoPage(const std::string& block) { return buildertest::OnePageWith(block); }

// Stores one video with every field given and one with none, and checks both the values and the
// order of the variables in the chunk. In the first case the flags differ from their defaults, so
// a line that was ignored would show.
TEST(VideoBlock, StoresTheFieldsInTheirOrder) {
  struct Case {
    std::string block;
    // The complete list of variable ids in stored order: a missing, extra or moved variable fails
    // the comparison.
    std::vector<uint32_t> ids;
    std::vector<std::pair<int32_t, int32_t>> ints;
    std::string file;
  };
  const Case cases[] = {
      {"video\n place 40 30 200 100\n repeat 1\n auto-play 1\n play-bar 0\n external 1\n file clip.avi\nend\n",
       {0, 1, 2, 3, 11010, 11008, 11003, 11011, 25},
       {{0, 40}, {1, 30}, {2, 200}, {3, 100}, {11010, 1}, {11008, 1}, {11003, 0}, {11011, 1}},
       "clip.avi"},
      // The defaults, and no name: no variable 25.
      {"video\nend\n",
       {0, 1, 2, 3, 11010, 11008, 11003, 11011},
       {{0, 20}, {1, 20}, {2, 320}, {3, 250}, {11010, 0}, {11008, 0}, {11003, 1}, {11011, 0}},
       ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::vector<CDataChunk> videos = Videos(VideoPage(c.block), error);
    ASSERT_EQ(videos.size(), 1u) << error;
    EXPECT_EQ(videos[0].GetBaseId(), 11000);
    EXPECT_EQ(videos[0].GetVariableIds(), c.ids) << c.block;
    for (const auto& [id, value] : c.ints) {
      // None of the expected values is -1, so a lookup that leaves this untouched cannot pass as a
      // match.
      int32_t stored = -1;
      EXPECT_TRUE(videos[0].GetInt(id, stored)) << id;
      EXPECT_EQ(stored, value) << id;
    }
    // With no file line this compares with an empty string; that variable 25 is really absent is
    // shown by the id list above.
    EXPECT_EQ(videos[0].GetString(25), c.file);
  }
}

// Covers wrong word counts and an unknown keyword; wrong flag values have their own test below.
TEST(VideoBlock, WrongLinesAreReported) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"place 1 2 3", "expected: place X Y WIDTH HEIGHT"},
      {"repeat", "expected: repeat N"},
      {"file", "expected: file NAME"},
      {"loop 1", "unknown line \"loop\" in a video"},
      {"auto-play", "expected: auto-play N"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::vector<CDataChunk> videos = Videos(VideoPage(std::string("video\n") + c.line + "\nend\n"), error);
    // One bad line fails the whole description, so no video chunk comes back at all.
    EXPECT_TRUE(videos.empty()) << c.line;
    // Searches inside the error, because the file name and line number stand before the message
    // and the unknown-line message continues with the expected words.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// A video's flags are 1 or 0: the player starts a video by itself only for an auto-play of 1, so
// "auto-play 5" would never start; each other value is refused at its line, saying what 1 and 0
// do.
TEST(VideoBlock, AFlagOtherThanOneOrZeroIsRefusedAtItsLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"auto-play 5",
       "t.course:5: auto-play is 1 (the video starts by itself when its page shows) or 0 (it waits for the learner), "
       "not 5"},
      {"auto-play -1",
       "t.course:5: auto-play is 1 (the video starts by itself when its page shows) or 0 (it waits for the learner), "
       "not -1"},
      {"repeat 5",
       "t.course:5: repeat is 1 (the clip plays again from the start at its end, for ever) or 0 (it plays once), not 5"},
      {"play-bar 2", "t.course:5: play-bar is 1 (a play bar under the picture) or 0 (none), not 2"},
      {"external 0x10",
       "t.course:5: external is 1 (the clip stays outside the course) or 0 (it is a sub-file of the course), not 0x10"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::vector<CDataChunk> videos = Videos(VideoPage(std::string("video\n") + c.line + "\nend\n"), error);
    EXPECT_TRUE(videos.empty()) << c.line;
    // The whole message is compared, so a change to the wording of a flag in VideoLine must be
    // made here too.
    EXPECT_EQ(error, c.message);
  }
}

// The neighbours: auto-play 1 and 0, read by the player's own video object, which starts the
// first once its clip is open and leaves the second for the learner.
TEST(VideoBlock, AutoPlayOneStartsTheVideoAndZeroWaits) {
  // Counts the calls of Play in place of playing, so the test needs no clip.
  struct CountingVideo : CVideoWnd {
    CountingVideo() : CVideoWnd(nullptr) {}
    void Play() override { ++plays; }
    int plays = 0;
  };
  // The same number is written for auto-play and repeat, so two rounds cover both values of both
  // flags.
  for (const int32_t autoPlay : {1, 0}) {
    SCOPED_TRACE(autoPlay);
    std::string error;
    const std::vector<CDataChunk> videos =
        Videos(VideoPage("video\n auto-play " + std::to_string(autoPlay) + "\n repeat " + std::to_string(autoPlay) +
                         "\nend\n"),
               error);
    ASSERT_EQ(videos.size(), 1u) << error;
    CountingVideo video;
    video.GetDataChunk() = videos[0];
    // Reads the fields out of the chunk; it must come before OnMediaOpened, which decides by
    // m_bAutoPlay whether to play.
    video.UpdateDataChunk(0);
    EXPECT_EQ(video.m_bAutoPlay, autoPlay);
    EXPECT_EQ(video.m_bRepeat, autoPlay);
    video.OnMediaOpened();
    // The flag doubles as the expected count: one call of Play for 1, none for 0.
    EXPECT_EQ(video.plays, autoPlay);
  }
}

}  // namespace
