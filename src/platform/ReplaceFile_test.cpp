#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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
  struct Case { std::string bytes; mode_t mode; };
  const Case cases[] = {{"first", 0600}, {std::string("\0\x0d\x0a second", 10), 0644}, {"", 0600}};
  for (const Case& c : cases) {
    // A new file each time: a file that is there keeps its own mode.
    const std::string dir = testenv::MakeTempDir("replace");
    const std::string path = dir + "/table.dat";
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

// A file kept as a link (a dotfile collection) stays a link: the file it leads to is replaced,
// in its own folder, and a mode its owner gave the file stays. A new file gets the given mode.
TEST(ReplaceFile, ALinkedFileIsReplacedWhereItLiesAndKeepsItsMode) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link -> where it leads, made in order
    const char* target;   // the file the name leads to, below the scratch folder
    mode_t existingMode;  // 0: the target does not exist yet
    mode_t expectedMode;
  };
  const Case cases[] = {
      {"a plain file with its owner's mode", {}, "home/table.dat", 0640, 0640},
      {"a new file", {}, "home/table.dat", 0, 0600},
      {"an absolute link", {{"home/table.dat", "@/dots/table.dat"}}, "dots/table.dat", 0644, 0644},
      {"a relative link", {{"home/table.dat", "../dots/table.dat"}}, "dots/table.dat", 0604, 0604},
      {"a link to a link", {{"home/table.dat", "../dots/via.dat"}, {"dots/via.dat", "deeper/table.dat"}},
       "dots/deeper/table.dat", 0660, 0660},
      {"a link to no file yet", {{"home/table.dat", "../dots/table.dat"}}, "dots/table.dat", 0, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = testenv::MakeTempDir("linked");
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/dots/deeper");
    for (const auto& [link, to] : c.links)
      fs::create_symlink(to[0] == '@' ? dir + to.substr(1) : to, dir + "/" + link);
    const std::string target = dir + "/" + c.target;
    if (c.existingMode) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), c.existingMode), 0);
    }
    std::string error;
    ASSERT_TRUE(platform::ReplaceFileContents(dir + "/home/table.dat", "new", 0600, error)) << error;
    EXPECT_EQ(Read(target), "new");
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.expectedMode);
    for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir + "/" + link)) << link;
    EXPECT_EQ(FilesIn(dir + "/home"), 1) << "no temporary file stays behind";
    EXPECT_EQ(FilesIn(dir + "/dots/deeper"), std::string(c.target) == "dots/deeper/table.dat" ? 1 : 0);
  }
}
