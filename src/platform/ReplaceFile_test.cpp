#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
int FilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}
}  // namespace

TEST(ReplaceFile, NewContentTakesTheOldOnesPlaceWithTheGivenMode) {
  const std::string dir = testenv::MakeTempDir("replace");
  const std::string path = dir + "/table.dat";
  struct Case { std::string bytes; mode_t mode; };
  const Case cases[] = {{"first", 0600}, {std::string("\0\x0d\x0a second", 10), 0644}, {"", 0600}};
  for (const Case& c : cases) {
    std::string error = "stale";
    ASSERT_TRUE(platform::ReplaceFileContents(path, c.bytes, c.mode, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(Read(path), c.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    EXPECT_EQ(FilesIn(dir), 1) << "no temporary file stays behind";
  }
}

TEST(ReplaceFile, AFailureLeavesTheTargetAsItWasAndSaysWhy) {
  const std::string dir = testenv::MakeTempDir("replace");
  // A folder where the file should be: the rename cannot replace it.
  fs::create_directories(dir + "/taken");
  std::ofstream(dir + "/taken/inside") << "kept";
  std::string error;
  EXPECT_FALSE(platform::ReplaceFileContents(dir + "/taken", "new", 0600, error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_EQ(Read(dir + "/taken/inside"), "kept");
  EXPECT_EQ(FilesIn(dir), 0) << "the temporary file is gone";
  // No folder to make the temporary file in.
  EXPECT_FALSE(platform::ReplaceFileContents(dir + "/missing/table.dat", "new", 0600, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}
