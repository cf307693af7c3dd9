#include "storage/HandedAway.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Sets a file's or folder's times `days` days back from now.
void SetDaysBack(const std::string& path, int days) {
  const time_t then = std::time(nullptr) - static_cast<time_t>(days) * 86400;
  utimbuf times{then, then};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

}  // namespace

// Two courses' documents of one name are handed away side by side, each with its own bytes, in
// this user's private folder, closed to everyone else; the source stays as it was.
TEST(HandedAway, DocumentsOfOneNameFromTwoCoursesDoNotMeet) {
  const std::string dir = testenv::MakeTempDir("handed-sources");
  ASSERT_EQ(::mkdir((dir + "/a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir + "/b").c_str(), 0700), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/a/sheet.doc", "first course"));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/b/sheet.doc", "second course"));
  std::string first, second;
  ASSERT_TRUE(HandAwayCopy(dir + "/a/sheet.doc", &first));
  ASSERT_TRUE(HandAwayCopy(dir + "/b/sheet.doc", &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).filename(), "sheet.doc");
  EXPECT_EQ(fs::path(second).filename(), "sheet.doc");
  EXPECT_EQ(testenv::ReadFileBytes(first), "first course");
  EXPECT_EQ(testenv::ReadFileBytes(second), "second course");
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/a/sheet.doc"), "first course");
  const std::string root = std::string(std::getenv("CORVANE_PRIVATE_TMP")) + "/handed-away";
  EXPECT_EQ(fs::path(first).parent_path().parent_path(), root);
  struct stat st {};
  ASSERT_EQ(::stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Nothing is made of a source that is not there.
  std::string none;
  EXPECT_FALSE(HandAwayCopy(dir + "/gone.doc", &none));
  EXPECT_EQ(none, "");
}

// A later start clears the copies nobody has touched for the days kept, and only those: a
// document read or saved lately, a file some other program put beside a copy, a file put in the
// copy's place, and anything of another maker in the folder stay.
TEST(HandedAway, ALaterStartClearsOnlyOldCopiesOfItsOwn) {
  const std::string dir = testenv::MakeTempDir("handed-clear");
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/sheet.doc", "sheet"));
  const std::string root = HandedAwayDir();
  ASSERT_NE(root, "");
  // Left by whoever else: a folder and a file not of the player's naming, both old.
  ASSERT_EQ(::mkdir((root + "/notes").c_str(), 0700), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(root + "/notes/mine.txt", "mine"));
  ASSERT_TRUE(testenv::WriteFileBytes(root + "/doc-abcdef", "a file"));
  SetDaysBack(root + "/notes/mine.txt", 30);
  SetDaysBack(root + "/notes", 30);
  SetDaysBack(root + "/doc-abcdef", 30);
  struct Case {
    const char* what;
    int documentDays;  // how old the document is made
    bool besideFile;   // a program left a file of its own beside it
    bool replaced;     // a program saved by putting a new file in its place
    bool documentGoes;
    bool folderGoes;
  };
  const Case cases[] = {
      {"old", 8, false, false, true, true},
      {"saved lately", 1, false, false, false, false},
      {"just kept", kHandedAwayKeepDays - 1, false, false, false, false},
      {"old, with a file beside", 8, true, false, true, false},
      {"old, replaced", 8, false, true, false, false},
  };
  std::vector<std::string> copies;
  for (const Case& c : cases) {
    std::string copy;
    ASSERT_TRUE(HandAwayCopy(dir + "/sheet.doc", &copy)) << c.what;
    const std::string folder = fs::path(copy).parent_path().string();
    if (c.replaced) {
      ASSERT_TRUE(testenv::WriteFileBytes(copy + ".new", "saved"));
      ASSERT_EQ(::rename((copy + ".new").c_str(), copy.c_str()), 0);
    }
    if (c.besideFile) {
      ASSERT_TRUE(testenv::WriteFileBytes(folder + "/.~lock.sheet.doc#", "lock"));
      SetDaysBack(folder + "/.~lock.sheet.doc#", 30);
    }
    for (const auto& e : fs::directory_iterator(folder)) SetDaysBack(e.path().string(), 30);
    SetDaysBack(copy, c.documentDays);
    SetDaysBack(folder, 30);
    copies.push_back(copy);
  }
  const int cleared = ClearOldHandedAway(kHandedAwayKeepDays, static_cast<int64_t>(std::time(nullptr)));
  int expected = 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string folder = fs::path(copies[i]).parent_path().string();
    EXPECT_EQ(fs::exists(copies[i]), !cases[i].documentGoes);
    EXPECT_EQ(fs::exists(folder), !cases[i].folderGoes);
    if (cases[i].documentGoes) ++expected;
    if (cases[i].besideFile) {
      EXPECT_EQ(testenv::ReadFileBytes(folder + "/.~lock.sheet.doc#"), "lock");
    }
    if (cases[i].replaced) {
      EXPECT_EQ(testenv::ReadFileBytes(copies[i]), "saved");
    }
  }
  EXPECT_EQ(cleared, expected);
  EXPECT_EQ(testenv::ReadFileBytes(root + "/notes/mine.txt"), "mine");
  EXPECT_EQ(testenv::ReadFileBytes(root + "/doc-abcdef"), "a file");
}

// Whatever lies in the folder of documents handed away, the start's clearing neither stops, nor
// waits, nor reaches outside it: a record whose number passes 64 bits, a record that is a named
// pipe, and the folder itself a link to another's folder of the same shape.
TEST(HandedAway, ClearingTakesNothingButItsOwnRecordsOnTrust) {
  const std::string privateDir = std::getenv("CORVANE_PRIVATE_TMP");
  const std::string root = privateDir + "/handed-away";
  ASSERT_EQ(HandedAwayDir(), root);
  const auto oldCopy = [](const std::string& folder, const std::string& record) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(testenv::WriteFileBytes(folder + "/sheet.doc", "sheet"));
    if (!record.empty()) {
      ASSERT_TRUE(testenv::WriteFileBytes(folder + "/.corvane-handed-away", record));
    }
    for (const auto& e : fs::directory_iterator(folder)) SetDaysBack(e.path().string(), 30);
    SetDaysBack(folder, 30);
  };
  oldCopy(root + "/doc-BIGNUM", "99999999999999999999\nsheet.doc");
  ASSERT_EQ(::mkdir((root + "/doc-FIFO01").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((root + "/doc-FIFO01/.corvane-handed-away").c_str(), 0600), 0);
  SetDaysBack(root + "/doc-FIFO01", 30);
  // A child clears, so that a wait on the pipe fails the test instead of holding it. The clearing
  // takes milliseconds; the alarm only ends a wait that never ends, far beyond any busy machine's
  // delay and before the test's own limit (300 s), so that the failure names its cause.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(120);
    ClearOldHandedAway(kHandedAwayKeepDays, static_cast<int64_t>(std::time(nullptr)));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the clearing ended with status " << status;
  EXPECT_EQ(testenv::ReadFileBytes(root + "/doc-BIGNUM/sheet.doc"), "sheet");

  // Another's folder of the same shape, reached through a link where the folder should be.
  const std::string other = testenv::MakeTempDir("handed-other");
  struct stat st {};
  oldCopy(other + "/doc-LINKED", "");
  ASSERT_EQ(::stat((other + "/doc-LINKED/sheet.doc").c_str(), &st), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(other + "/doc-LINKED/.corvane-handed-away",
                                      std::to_string(st.st_ino) + "\nsheet.doc"));
  SetDaysBack(other + "/doc-LINKED/.corvane-handed-away", 30);
  SetDaysBack(other + "/doc-LINKED", 30);
  fs::remove_all(root);
  ASSERT_EQ(::symlink(other.c_str(), root.c_str()), 0);
  EXPECT_EQ(ClearOldHandedAway(kHandedAwayKeepDays, static_cast<int64_t>(std::time(nullptr))), 0);
  EXPECT_EQ(testenv::ReadFileBytes(other + "/doc-LINKED/sheet.doc"), "sheet");
  ::unlink(root.c_str());
}
