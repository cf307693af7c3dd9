// Web object blocks of course descriptions: the EXPLORER and WEBMEDIA chunks a page stores.
#include "coursebuilder/WebBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"

namespace {

// One block and what its chunk must hold. The ids are the complete list in stored order, while
// ints and texts may name just the variables worth checking.
struct WebBlockCase {
  const char* chunkName;
  std::string block;
  std::vector<uint32_t> ids;
  std::vector<std::pair<int32_t, int32_t>> ints;
  std::vector<std::pair<int32_t, std::string>> texts;
};

// Each kind of block is tried with its fields given and with none, because they treat empty texts
// differently: the browser leaves its address out, streaming-media stores both of its texts.
TEST(WebBlocks, StoreTheFieldsInTheirOrder) {
  const WebBlockCase cases[] = {
      {"EXPLORER",
       "browser\n place 20 30 400 300\n reload 60\n jumps 0\n address \"http://127.0.0.1/a.html\"\nend\n",
       {0, 1, 2, 3, 16001, 16002, 16003},
       {{0, 20}, {1, 30}, {2, 400}, {3, 300}, {16001, 60}, {16002, 0}},
       {{16003, "http://127.0.0.1/a.html"}}},
      // The defaults; an empty address is not stored.
      {"EXPLORER", "browser\nend\n", {0, 1, 2, 3, 16001, 16002}, {{2, 220}, {3, 140}, {16001, 0}, {16002, 1}}, {}},
      {"WEBMEDIA",
       "streaming-media\n use-server 1\n controls 2\n file clip.asf\n server mms://127.0.0.1/live\nend\n",
       {0, 1, 2, 3, 206001, 206004, 25, 206003},
       {{206001, 1}, {206004, 2}},
       {{25, "clip.asf"}, {206003, "mms://127.0.0.1/live"}}},
      // Both texts are stored, also when empty.
      {"WEBMEDIA", "streaming-media\nend\n", {0, 1, 2, 3, 206001, 206004, 25, 206003},
       {{2, 195}, {3, 120}, {206001, 0}, {206004, 1}}, {{25, ""}, {206003, ""}}},
  };
  for (const WebBlockCase& c : cases) {
    SCOPED_TRACE(c.block);
    std::string error;
    const std::vector<CDataChunk> chunks = buildertest::PageChunksNamed(buildertest::OnePageWith(c.block), c.chunkName, error);
    // Must stop the test here, since the checks below read chunks[0].
    ASSERT_EQ(chunks.size(), 1u) << error;
    EXPECT_EQ(chunks[0].GetVariableIds(), c.ids);
    for (const auto& [id, value] : c.ints) EXPECT_EQ(buildertest::IntOf(chunks[0], id), value) << id;
    for (const auto& [id, text] : c.texts) {
      // Starts as a text no case expects, so an empty text that was stored can be told from one
      // that was never written.
      std::string stored = "?";
      EXPECT_TRUE(chunks[0].LookupString(id, stored)) << id;
      EXPECT_EQ(stored, text) << id;
    }
  }
}

// Besides wrong word counts, this checks that the blocks do not share their own keywords: "file"
// is refused in a browser and "address" in a streaming-media, though each is valid in the other.
TEST(WebBlocks, WrongLinesAreReported) {
  const std::pair<const char*, const char*> cases[] = {
      {"browser\n place 1 2 3\nend\n", "expected: place X Y WIDTH HEIGHT"},
      {"browser\n reload\nend\n", "expected: reload N"},
      {"browser\n address\nend\n", "expected: address TEXT"},
      {"browser\n file a.html\nend\n", "unknown line \"file\" in a browser"},
      {"streaming-media\n controls 1 2\nend\n", "expected: controls N"},
      {"streaming-media\n server\nend\n", "expected: server TEXT"},
      {"streaming-media\n address x\nend\n", "unknown line \"address\" in a streaming-media"},
  };
  for (const auto& [block, message] : cases) {
    std::string error;
    // A refused line must leave no chunk behind, not one with the remaining fields.
    EXPECT_TRUE(buildertest::PageChunksNamed(buildertest::OnePageWith(block), "EXPLORER", error).empty()) << block;
    // Looks for the message anywhere in the error, since an unknown keyword's message continues
    // with the list of expected words.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
