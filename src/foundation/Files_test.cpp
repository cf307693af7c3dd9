/*
 * Runs the directory and block-reading functions on real files below scratch folders and then
 * looks at the disk, so that both the returned number and the effect are checked. Questions to the
 * user are answered from a prepared list, which also shows whether a question was asked at all.
 */
#include "foundation/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/testing/ScopedAnswers.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

void Touch(const std::string& path, const std::string& content = "") { std::ofstream(path) << content; }

TEST(MakeDirectory, MakesOneLevelAndReportsFailure) {
  std::string base = testenv::MakeTempDir("mkdir");
  Touch(base + "/file");
  struct Case {
    std::string path;
    int result;
  } cases[] = {
      {base + "/new", 1},
      {base + "/new", 1},          // already there
      {base + "/a/b", 0},          // one level only
      {base + "/file", 0},         // a file is in the way
      {base + "/file/sub", 0},
      {"", 0},
  };
  // The order of the cases matters: the second "/new" succeeds because the first one made it.
  for (const Case& c : cases) EXPECT_EQ(MakeDirectory(c.path.c_str()), c.result) << c.path;
  EXPECT_TRUE(fs::is_directory(base + "/new"));
  EXPECT_FALSE(fs::exists(base + "/a"));
  EXPECT_EQ(MakeDirectory(nullptr), 0);
}

TEST(MakeDirectoryTree, ExistingDirectoryNeedsNoQuestion) {
  std::string base = testenv::MakeTempDir("tree");
  testing_support::ScopedAnswers answers("no");
  EXPECT_EQ(MakeDirectoryTree(base.c_str(), 1), 1);
  // The "no" is still unused: nothing was asked.
  EXPECT_EQ(MakeDirectoryTree((base + "/x").c_str(), 1), 0);
  EXPECT_FALSE(fs::exists(base + "/x"));
}

TEST(MakeDirectoryTree, MakesEveryLevelAfterYes) {
  std::string base = testenv::MakeTempDir("tree");
  {
    testing_support::ScopedAnswers answers("cancel,yes");
    EXPECT_EQ(MakeDirectoryTree((base + "/a/b/c").c_str(), 1), 0);
    EXPECT_FALSE(fs::exists(base + "/a"));
    EXPECT_EQ(MakeDirectoryTree((base + "/a/b/c").c_str(), 1), 1);
  }
  EXPECT_TRUE(fs::is_directory(base + "/a/b/c"));
  EXPECT_EQ(MakeDirectoryTree((base + "/d//e/").c_str(), 0), 1);
  EXPECT_TRUE(fs::is_directory(base + "/d/e"));
}

TEST(MakeDirectoryTree, RelativePathCountsFromTheRoot) {
  std::string base = testenv::MakeTempDir("tree");
  std::string cwd = fs::current_path().string();
  // From inside the scratch folder, a path wrongly taken as relative would show up below it, which
  // the check on base + "/" + relative would catch.
  ASSERT_EQ(::chdir(base.c_str()), 0);
  // Without its leading "/", the scratch folder's path still names the same place, and not one
  // below the current directory.
  std::string relative = base.substr(1) + "/r/s";
  EXPECT_EQ(MakeDirectoryTree(relative.c_str(), 0), 1);
  EXPECT_TRUE(fs::is_directory(base + "/r/s"));
  EXPECT_FALSE(fs::exists(base + "/" + relative));
  // The working directory belongs to the whole process, so later tests need the old one back.
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST(MakeDirectoryTree, StopsAtALevelThatCannotBeMadeAndKeepsTheOthers) {
  std::string base = testenv::MakeTempDir("tree");
  fs::create_directory(base + "/a");
  Touch(base + "/a/blocker");
  // This "blocker" lies below the new folder and is a different path from the file, so nothing is
  // in the way.
  EXPECT_EQ(MakeDirectoryTree((base + "/a/new/blocker/x").c_str(), 0), 1);
  // Here the file itself is a level of the path, so mkdir fails for "x" below it.
  EXPECT_EQ(MakeDirectoryTree((base + "/a/blocker/x/y").c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(base + "/a/blocker/x"));
  EXPECT_EQ(MakeDirectoryTree(nullptr, 0), 0);
  EXPECT_EQ(MakeDirectoryLevels("relative/path"), 0);
}

TEST(FeedFileInBlocks, HandsOverEveryByteIn512ByteBlocks) {
  std::string base = testenv::MakeTempDir("feed");
  std::string content;
  // Multiplying by 7 runs through all 256 byte values, zeros and line ends included, and 1300
  // bytes split as 512 + 512 + 276.
  for (int i = 0; i < 1300; ++i) content += static_cast<char>(i * 7);
  Touch(base + "/data", content);
  Touch(base + "/empty");

  std::vector<size_t> sizes;
  std::string seen;
  auto consumer = [&](const uint8_t* b, size_t n) {
    sizes.push_back(n);
    seen.append(reinterpret_cast<const char*>(b), n);
  };
  EXPECT_EQ(FeedFileInBlocks(consumer, (base + "/data").c_str()), 1);
  EXPECT_EQ(sizes, (std::vector<size_t>{512, 512, 276}));
  EXPECT_EQ(seen, content);

  sizes.clear();
  // An empty file opens, so the result is 1 although the consumer is never called.
  EXPECT_EQ(FeedFileInBlocks(consumer, (base + "/empty").c_str()), 1);
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(FeedFileInBlocks(consumer, (base + "/missing").c_str()), 0);
  EXPECT_EQ(FeedFileInBlocks(BlockConsumer(), (base + "/data").c_str()), 0);
  EXPECT_EQ(FeedFileInBlocks(consumer, nullptr), 0);
}

}  // namespace
