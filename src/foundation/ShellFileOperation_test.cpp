/*
 * Checks the name lists byte by byte through ListBytes and Record, then runs real operations on
 * files in a temporary folder. The fixture points XDG_DATA_HOME into that folder, so trashed files
 * land where the tests can read them. The operations are table-driven: each case gets a fresh set
 * of files, fills both lists, runs one operation and compares its result and the files left
 * behind.
 */
#include "foundation/ShellFileOperation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  testenv::WriteFileBytes(p, text);
}

// The environment belongs to the whole process, so the fixture puts it back after each test.
class ShellFileOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one, so that TearDown can unset it again.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  // Must stay declared before trashFiles_, whose initialiser uses it.
  fs::path root_ = testenv::MakeTempDir("shellop");
  fs::path trashFiles_ = root_ / "data" / "Trash" / "files";

 private:
  std::optional<std::string> saved_;
};

using List = CShellFileOperation::List;

}  // namespace

TEST(ShellFileOperationLists, NamesEndInTwoNuls) {
  CShellFileOperation op;
  EXPECT_EQ(op.ListBytes(List::kSource), "");
  EXPECT_EQ(op.Record().source, nullptr);

  op.AddFile(List::kSource, "first.vcc");
  op.AddFile(List::kSource, "second.vcc");
  // The length is given because the literal contains NULs: 9 + 1 + 10 + 1 + 1 = 22 bytes.
  EXPECT_EQ(op.ListBytes(List::kSource), std::string("first.vcc\0second.vcc\0\0", 22));
  // Reads through the record's raw pointer, which fails if the record was not updated when the
  // second name made the buffer grow.
  EXPECT_EQ(std::string(op.Record().source, 22), op.ListBytes(List::kSource));

  // An empty name gives an empty list and hides nothing added after it.
  op.AddFile(List::kTarget, "");
  // The empty name allocates the buffer but leaves length at 0, so "b" is then written at its
  // start.
  EXPECT_EQ(op.ListBytes(List::kTarget), std::string("\0\0", 2));
  op.AddFile(List::kTarget, "b");
  EXPECT_EQ(op.ListBytes(List::kTarget), std::string("b\0\0", 3));

  // Reserving keeps the names and the buffer the record points at stays current.
  op.Reserve(List::kSource, 200);
  op.AddFile(List::kSource, "third");
  EXPECT_EQ(op.ListBytes(List::kSource), std::string("first.vcc\0second.vcc\0third\0\0", 28));
  EXPECT_EQ(std::string(op.Record().source, 28), op.ListBytes(List::kSource));
  // The buffer does shrink, from 201 bytes to 29: the three names use 27, and two more are kept.
  op.Reserve(List::kSource, 1);  // smaller than the names: they stay
  EXPECT_EQ(op.ListBytes(List::kSource), std::string("first.vcc\0second.vcc\0third\0\0", 28));

  op.ClearList(List::kSource);
  EXPECT_EQ(op.ListBytes(List::kSource), "");
  EXPECT_EQ(op.Record().source, nullptr);
  // Clearing one list must leave the other alone.
  EXPECT_EQ(op.ListBytes(List::kTarget), std::string("b\0\0", 3));
}

TEST(ShellFileOperationLists, TitleWindowAndFlags) {
  CShellFileOperation op;
  op.SetTitle("Copying");
  EXPECT_STREQ(op.Record().progressTitle, "Copying");
  op.SetTitle("");
  EXPECT_EQ(op.Record().progressTitle, nullptr);
  op.SetFlags(FOF_ALLOWUNDO | FOF_SILENT);
  // 0x40 for FOF_ALLOWUNDO plus 0x04 for FOF_SILENT.
  EXPECT_EQ(op.GetFlags(), 0x44);
  int marker = 0;
  op.SetWindow(&marker);
  EXPECT_EQ(op.Record().window, &marker);
  EXPECT_EQ(op.AnyOperationsAborted(), 0);
}

TEST_F(ShellFileOperationTest, MoveToRecycleBin) {
  fs::path course = root_ / "work" / "course.vcc";
  WriteFile(course, "previous");
  EXPECT_NE(CShellFileOperation::MoveToRecycleBin(course.c_str()), 0);
  EXPECT_FALSE(fs::exists(course));
  EXPECT_EQ(testenv::ReadFileBytes(trashFiles_ / "course.vcc"), "previous");

  EXPECT_EQ(CShellFileOperation::MoveToRecycleBin(course.c_str()), 0);  // missing now
  // An empty path adds no source, so the operation ends with EINVAL, which the call reports as 0.
  EXPECT_EQ(CShellFileOperation::MoveToRecycleBin(""), 0);

  // The record that the call builds.
  WriteFile(course, "again");
  int result = -1;
  // 0x50 is FOF_ALLOWUNDO (0x40) with FOF_NOCONFIRMATION (0x10), the flags MoveToRecycleBin
  // passes.
  CShellFileOperation op(nullptr, FO_DELETE, course.c_str(), "", 0x50, "Moving file to recycle bin", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(op.Record().function, FO_DELETE);
  EXPECT_EQ(op.GetFlags(), 0x50);
  EXPECT_STREQ(op.Record().progressTitle, "Moving file to recycle bin");
  EXPECT_EQ(op.ListBytes(List::kTarget), std::string("\0\0", 2));
  // The first file still holds the name course.vcc in the trash, so the second one gets a number
  // before its extension.
  EXPECT_EQ(testenv::ReadFileBytes(trashFiles_ / "course.2.vcc"), "again");
}

TEST_F(ShellFileOperationTest, Operations) {
  const fs::path w = root_ / "ops";
  struct Case {
    const char* what;
    uint32_t function;
    std::vector<std::string> sources, targets;  // relative to w
    uint16_t flags;
    int result;
    // Because empty content stands for a missing file, a case cannot expect an empty file.
    std::vector<std::pair<std::string, std::string>> after;  // file -> content ("" = must be gone)
  };
  // The folder cases turn on whether the target exists: "dir" does, so a.txt goes inside it, while
  // "moved" does not and becomes the folder's new name. "dir/inner" is refused before anything is
  // created, so dir stays as it was. In the unpaired move the counts are compared before the first
  // file is touched, so a.txt remains.
  const Case cases[] = {
      {"copy to a new name", FO_COPY, {"a.txt"}, {"c.txt"}, 0, 0, {{"a.txt", "A"}, {"c.txt", "A"}}},
      {"copy two into a folder", FO_COPY, {"a.txt", "b.txt"}, {"out"}, 0, 0, {{"out/a.txt", "A"}, {"out/b.txt", "B"}}},
      {"copy into an existing folder", FO_COPY, {"a.txt"}, {"dir"}, 0, 0, {{"dir/a.txt", "A"}, {"dir/x.txt", "X"}}},
      {"move with a target each", FO_MOVE, {"a.txt", "b.txt"}, {"m/1.txt", "m/2.txt"}, FOF_MULTIDESTFILES, 0,
       {{"a.txt", ""}, {"b.txt", ""}, {"m/1.txt", "A"}, {"m/2.txt", "B"}}},
      {"move a folder", FO_MOVE, {"dir"}, {"moved"}, 0, 0, {{"dir/x.txt", ""}, {"moved/x.txt", "X"}}},
      {"rename", FO_RENAME, {"a.txt"}, {"z.txt"}, 0, 0, {{"a.txt", ""}, {"z.txt", "A"}}},
      {"rename onto a file", FO_RENAME, {"a.txt"}, {"b.txt"}, 0, EEXIST, {{"a.txt", "A"}, {"b.txt", "B"}}},
      {"delete outright", FO_DELETE, {"a.txt", "dir"}, {}, 0, 0, {{"a.txt", ""}, {"dir/x.txt", ""}, {"b.txt", "B"}}},
      {"delete a missing file", FO_DELETE, {"nothing"}, {}, 0, ENOENT, {{"a.txt", "A"}}},
      {"copy a missing file", FO_COPY, {"nothing"}, {"c.txt"}, 0, ENOENT, {{"c.txt", ""}}},
      {"copy a folder into itself", FO_COPY, {"dir"}, {"dir/inner"}, 0, EINVAL, {{"dir/inner/x.txt", ""}}},
      {"targets do not pair", FO_MOVE, {"a.txt", "b.txt"}, {"m/1.txt"}, FOF_MULTIDESTFILES, EINVAL, {{"a.txt", "A"}}},
      {"no sources", FO_COPY, {}, {"c.txt"}, 0, EINVAL, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from the same three files, whatever the one before it moved or deleted.
    fs::remove_all(w);
    WriteFile(w / "a.txt", "A");
    WriteFile(w / "b.txt", "B");
    WriteFile(w / "dir" / "x.txt", "X");
    CShellFileOperation op;
    for (const std::string& s : c.sources) op.AddFile(List::kSource, (w / s).c_str());
    for (const std::string& t : c.targets) op.AddFile(List::kTarget, (w / t).c_str());
    op.SetFlags(c.flags);
    int result = c.function == FO_COPY ? op.Copy()
                 : c.function == FO_MOVE ? op.Move()
                 : c.function == FO_RENAME ? op.Rename()
                                           : op.Delete();
    // The case name is added to the message because all cases share these lines.
    EXPECT_EQ(result, c.result) << c.what;
    for (const auto& [file, content] : c.after) {
      if (content.empty()) EXPECT_FALSE(fs::exists(w / file)) << c.what << ": " << file;
      else EXPECT_EQ(testenv::ReadFileBytes(w / file), content) << c.what << ": " << file;
    }
  }
  // Holds for the whole table, since no case sets that flag.
  EXPECT_FALSE(fs::exists(trashFiles_));  // nothing went to the trash without FOF_ALLOWUNDO
}
