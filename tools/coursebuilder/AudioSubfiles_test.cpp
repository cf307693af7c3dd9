// The "tone" and "melody" sub-files of course descriptions.
#include "coursebuilder/AudioSubfiles.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioSubfiles, ToneAndMelodyWordsMakeTheirFilesOrSayWhatIsWrong) {
  struct Case {
    std::string kind;
    std::vector<std::string> words;
    bool made;
    size_t size;      // bytes made
    std::string head;  // their first bytes
    std::string error;
  };
  const std::string toneUsage =
      "expected: subfile NAME tone RATE(1000-192000) CHANNELS(1-2) BITS(8,16,24,32) MILLISECONDS(1-60000)";
  const std::vector<Case> cases = {
      // 0.1 s of 8 kHz 16-bit stereo: 800 frames of 4 bytes behind a 44-byte header.
      {"tone", {"8000", "2", "16", "100"}, true, 44 + 3200, "RIFF", ""},
      {"tone", {"8000", "3", "16", "100"}, false, 0, "", toneUsage},
      {"tone", {"8000", "1", "12", "100"}, false, 0, "", toneUsage},
      {"tone", {"8000", "1", "8"}, false, 0, "", toneUsage},
      // Header, tempo, program change, 4 notes of 9 bytes and the end of the track.
      {"melody", {"4", "120"}, true, 22 + 7 + 3 + 4 * 9 + 4, "MThd", ""},
      {"melody", {"x", "120"}, false, 0, "", "expected: subfile NAME melody NOTES(1-1000) BPM(20-400)"},
      {"noise", {"1"}, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + (c.words.empty() ? "" : c.words[0]));
    std::string bytes, error;
    EXPECT_EQ(coursebuilder::AudioSubfileBytes(c.kind, c.words, bytes, error), c.made);
    EXPECT_EQ(error, c.error);
    if (!c.made) continue;
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes.substr(0, 4), c.head);
  }
}

}  // namespace
