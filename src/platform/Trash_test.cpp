/*
 * Checks the trash against real files in a temporary folder. The fixture points XDG_DATA_HOME at a
 * data folder below it, which steers MoveToTrash there, and puts the variable back afterwards. The
 * tests then read the files and info folders to see what was stored; the escaping test needs no
 * fixture, as it works on strings alone.
 */
#include "platform/Trash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Every test trashes into a private data folder, never the user's own trash.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override {
    // An unset variable and an empty one are kept apart, so the environment ends up as it was.
    if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  // These initialisers run in the order of declaration, so root_ must stay ahead of the paths
  // built from it.
  fs::path root_ = testenv::MakeTempDir("trash");
  fs::path data_ = root_ / "data";
  fs::path work_ = root_ / "work";
  fs::path trash_ = data_ / "Trash";

 private:
  std::optional<std::string> saved_;
};

}  // namespace

TEST_F(TrashTest, FileGoesToHomeTrashWithItsInfo) {
  fs::create_directories(work_);
  fs::path course = work_ / "course.vcc";
  testenv::WriteFileBytes(course, "old course");

  EXPECT_EQ(platform::HomeTrashDir(), trash_.string());
  ASSERT_EQ(platform::MoveToTrash(course.string()), 0);
  EXPECT_FALSE(fs::exists(course));
  EXPECT_EQ(testenv::ReadFileBytes(trash_ / "files" / "course.vcc"), "old course");
  std::string info = testenv::ReadFileBytes(trash_ / "info" / "course.vcc.trashinfo");
  // The date is checked by shape only, since its value depends on the clock.
  std::regex expected("\\[Trash Info\\]\nPath=" + platform::EscapeTrashPath(course.string()) +
                      "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  EXPECT_TRUE(std::regex_match(info, expected)) << info;
  EXPECT_EQ(fs::status(trash_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TrashTest, SameNameTwiceKeepsBoth) {
  fs::create_directories(work_ / "a");
  fs::create_directories(work_ / "b");
  testenv::WriteFileBytes(work_ / "a" / "course.vcc", "first");
  testenv::WriteFileBytes(work_ / "b" / "course.vcc", "second");
  ASSERT_EQ(platform::MoveToTrash((work_ / "a" / "course.vcc").string()), 0);
  // The second file finds course.vcc.trashinfo taken and gets n = 2, hence course.2.vcc; its
  // record still names the original path.
  ASSERT_EQ(platform::MoveToTrash((work_ / "b" / "course.vcc").string()), 0);
  EXPECT_EQ(testenv::ReadFileBytes(trash_ / "files" / "course.vcc"), "first");
  EXPECT_EQ(testenv::ReadFileBytes(trash_ / "files" / "course.2.vcc"), "second");
  EXPECT_NE(testenv::ReadFileBytes(trash_ / "info" / "course.2.vcc.trashinfo").find("/b/course.vcc\n"), std::string::npos);
}

TEST_F(TrashTest, FoldersAndRelativePaths) {
  fs::create_directories(work_ / "pictures");
  testenv::WriteFileBytes(work_ / "pictures" / "title.bmp", "bmp");
  fs::path old = fs::current_path();
  fs::current_path(work_);
  int result = platform::MoveToTrash("pictures/");
  // The working folder goes back before the first assertion, which on failure would leave the test
  // with the process still in work_.
  fs::current_path(old);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(testenv::ReadFileBytes(trash_ / "files" / "pictures" / "title.bmp"), "bmp");
  // The path is compared unescaped, which holds as long as the temporary folder's path has only
  // characters that EscapeTrashPath leaves alone.
  EXPECT_NE(testenv::ReadFileBytes(trash_ / "info" / "pictures.trashinfo").find("Path=" + (work_ / "pictures").string() + "\n"),
            std::string::npos);
}

TEST_F(TrashTest, MissingFileFailsAndLeavesNoInfo) {
  fs::create_directories(work_);
  EXPECT_EQ(platform::MoveToTrash((work_ / "missing.vcc").string()), ENOENT);
  EXPECT_EQ(platform::MoveToTrash(""), ENOENT);
  // MoveToTrash returns at its lstat, before a name is reserved.
  EXPECT_FALSE(fs::exists(trash_ / "info" / "missing.vcc.trashinfo"));
}

TEST(TrashPath, Escaping) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"/home/u/course.vcc", "/home/u/course.vcc"},
      {"/home/u/My Course 100%.vcc", "/home/u/My%20Course%20100%25.vcc"},
      {"/tmp/\xE9t\xE9", "/tmp/%E9t%E9"},
      {"a#b?c", "a%23b%3Fc"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::EscapeTrashPath(c.in), c.out);
}
