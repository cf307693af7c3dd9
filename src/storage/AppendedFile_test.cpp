/*
 * Checks how carried files are found, read and copied out of an executable, and how a program
 * recognises its own executable file. The reader tests hand CAppendedFileReader a directory image
 * and the path of a throwaway executable, so the names, offsets and sizes can be set independently
 * of the bytes on disk. Carried supplies a matching pair, and the tests of bad input replace one
 * half of it. Reading, seeking, status and extraction depend on a successful Open beforehand. The
 * OwnExe tests use the running test program instead, which carries nothing.
 */
#include "storage/AppendedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "storage/AppendedTestData.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using namespace appendedtest;

namespace {

// A stand-in executable: 100 bytes of image, then two carried files back to back.
struct Carried {
  // Members are initialised in declaration order, so dir has to stay above exe, which is built
  // from it.
  std::string dir = testenv::MakeTempDir("appended");
  std::string exe = dir + "/player";
  std::string first = "hello world";
  std::string second = "second file data";
  // The numbers follow from the bytes written below: 100 of filler, 11 of first up to 111, then 16
  // of second, so the executable ends at 127. A change to either text needs new numbers here.
  std::string image = DirImage("FILLED", {{"A.vcc", 100, 11}, {"notes.txt", 111, 16}});

  Carried() { WriteFile(exe, std::string(100, 'X') + first + second); }
};

TEST(AppendedReader, ProgramWithoutCarriedFilesReportsNone) {
  // This test program is built with an empty directory; the packaged copy test fills one.
  CAppendedFileReader reader;
  EXPECT_EQ(reader.GetFileCount(), 0);
  EXPECT_EQ(reader.GetFirstFileName(), nullptr);
  EXPECT_FALSE(reader.IsDamaged());
  EXPECT_EQ(reader.FindEntry(""), nullptr);
  EXPECT_EQ(reader.Open(""), 0);
  EXPECT_FALSE(reader.IsOpen());
}

// A count that cannot be right yields no files at all, not the ones that would fit. Count and
// damage are still separate answers: a zeroed first name is damage, yet both entries stay counted.
TEST(AppendedReader, DirectoryStatusAndCountDecideWhatIsCarried) {
  std::string longName(256, 'n');
  std::string unterminated = DirImage("FILLED", {{"x", 0, 1}});
  // Replacing 256 bytes with 256 keeps the offset and size behind the name where they were.
  unterminated.replace(adir::EntryPos(0), longName.size(), longName);  // the whole field, no zero
  // A directory is 8 status bytes, a 4-byte count and 264 bytes per entry: 30 entries take 12 + 30
  // * 264 = 7,932 bytes and fit into 8,192, while 31 would take 8,196.
  struct Case {
    const char* what;
    std::string image;
    int count;
    const char* first;  // null: none
    bool damaged;       // the section cannot be what the packager or the build left
  } cases[] = {
      {"empty", DirImage("EMPTY", {}), 0, nullptr, false},
      {"empty with stale entries", DirImage("EMPTY", {{"old.vcc", 0, 1}}), 0, nullptr, false},
      {"filled without entries", DirImage("FILLED", {}), 0, nullptr, true},
      {"filled", DirImage("FILLED", {{"course.vcc", 10, 20}, {"b", 30, 1}}), 2, "course.vcc", false},
      {"status in lower case", DirImage("filled", {{"course.vcc", 10, 20}}), 0, nullptr, true},
      {"unknown status", DirImage("FULL", {{"course.vcc", 10, 20}}), 0, nullptr, true},
      {"30 entries fill 8,192 bytes", DirImage("FILLED", std::vector<Entry>(30, {"x", 0, 1})), 30, "x", false},
      {"count beyond the section", DirImage("FILLED", std::vector<Entry>(30, {"x", 0, 1}), 8192, 31), 0, nullptr, true},
      {"count of four billion", DirImage("FILLED", {{"x", 0, 1}}, 8192, 0xFFFFFFFF), 0, nullptr, true},
      {"shorter than its header", std::string("FILLED\0\0\1", 9), 0, nullptr, true},
      {"first name zeroed", DirImage("FILLED", {{"", 10, 20}, {"b", 30, 1}}), 2, "", true},
      {"name without terminator", unterminated, 1, longName.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path leads nowhere, so these answers have to come from the image alone.
    CAppendedFileReader reader(c.image, "/nonexistent");
    EXPECT_EQ(reader.GetFileCount(), c.count);
    if (c.first == nullptr) {
      EXPECT_EQ(reader.GetFirstFileName(), nullptr);
    } else {
      ASSERT_NE(reader.GetFirstFileName(), nullptr);
      EXPECT_STREQ(reader.GetFirstFileName(), c.first);
    }
    EXPECT_EQ(reader.IsDamaged(), c.damaged);
  }
}

TEST(AppendedReader, FindsEntriesByExactName) {
  Carried c;
  CAppendedFileReader reader(c.image, c.exe);
  ASSERT_NE(reader.FindEntry("notes.txt"), nullptr);
  EXPECT_EQ(reader.FindEntry("notes.txt")->offset, 111u);
  EXPECT_EQ(reader.FindEntry("NOTES.TXT"), nullptr);
  EXPECT_EQ(reader.FindEntry("notes"), nullptr);
  EXPECT_EQ(reader.FindEntry(nullptr), nullptr);
}

TEST(AppendedReader, ReadStopsAtTheEntryEndThoughMoreFollows) {
  Carried c;
  CAppendedFileReader reader(c.image, c.exe);
  ASSERT_EQ(reader.Open("A.vcc"), 1);
  EXPECT_EQ(reader.GetOffset(), 100u);
  EXPECT_EQ(reader.GetLength(), 11);
  char buf[64] = {};
  // The buffer takes 64 bytes and the file has 27 from offset 100 on, so a result of 11 shows that
  // the entry's size sets the limit.
  ASSERT_EQ(reader.Read(buf, sizeof buf), 11);
  EXPECT_EQ(std::string(buf, 11), c.first);
  EXPECT_EQ(reader.Read(buf, sizeof buf), 0);  // at the end: nothing, but not outside
}

TEST(AppendedReader, SeekIsCountedFromTheEntry) {
  Carried c;
  // Origins 0, 1 and 2 count from the entry's start, the current position and its end: -5 from the
  // end of 11 bytes is 6. Positions outside the entry are accepted down to the file's first byte,
  // here -100, but reading there gives -1. A returned -1 is therefore ambiguous, and the read that
  // follows tells position -1 (fails) from a refusal (still reads "hello").
  struct Case {
    int64_t offset;
    int origin;
    int64_t position;  // relative to the entry's start, -1 refused
    int64_t readResult;
    const char* text;
  } cases[] = {
      {0, 0, 0, 5, "hello"},    {6, 0, 6, 5, "world"},   {-5, 2, 6, 5, "world"}, {-2, 2, 9, 2, "ld"},
      {11, 0, 11, 0, ""},       {12, 0, 12, -1, ""},     {-1, 0, -1, -1, ""},    {-100, 0, -100, -1, ""},
      {-101, 0, -1, 5, "hello"},  // before the file's start: refused, the position stays at 0
      {0, 3, -1, 5, "hello"},      // no such origin
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.offset << " from " << k.origin);
    // A new reader for each case starts at position 0, which the refused seeks rely on.
    CAppendedFileReader reader(c.image, c.exe);
    ASSERT_EQ(reader.Open("A.vcc"), 1);
    EXPECT_EQ(reader.Seek(k.offset, k.origin), k.position);
    char buf[5] = {};
    int64_t n = reader.Read(buf, sizeof buf);
    EXPECT_EQ(n, k.readResult);
    // Without this check a result of -1 would become a huge string length.
    if (n > 0) {
      EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), k.text);
    }
  }
  CAppendedFileReader reader(c.image, c.exe);
  ASSERT_EQ(reader.Open("A.vcc"), 1);
  reader.Seek(3, 0);
  EXPECT_EQ(reader.Seek(2, 1), 5);
}

TEST(AppendedReader, ClosedReaderRefusesEverything) {
  Carried c;
  CAppendedFileReader reader(c.image, c.exe);
  char buf[4];
  CFileStatus st;
  EXPECT_EQ(reader.Read(buf, sizeof buf), -1);
  // A closed reader answers 0 here, the same as a successful seek to the start, so the result
  // alone does not reveal that nothing is open.
  EXPECT_EQ(reader.Seek(1, 0), 0);
  EXPECT_EQ(reader.GetLength(), -1);
  EXPECT_EQ(reader.GetOffset(), 0u);
  EXPECT_EQ(reader.GetStatus(st), 0);
  EXPECT_EQ(reader.Extract((c.dir + "/out").c_str()), 0);
  EXPECT_FALSE(fs::exists(c.dir + "/out"));

  ASSERT_EQ(reader.Open("notes.txt"), 1);
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.GetLength(), -1);
  EXPECT_EQ(reader.Read(buf, sizeof buf), -1);
}

TEST(AppendedReader, OpenFailures) {
  Carried c;
  // The last case misses by one byte: 100 + 28 is 128, and the executable has 127.
  struct Case {
    const char* what;
    std::string image;
    std::string exe;
    const char* name;
  } cases[] = {
      {"directory empty", DirImage("EMPTY", {{"A.vcc", 100, 11}}), c.exe, "A.vcc"},
      {"no such entry", c.image, c.exe, "B.vcc"},
      {"name differs in case", c.image, c.exe, "a.vcc"},
      {"no executable", c.image, c.dir + "/missing", "A.vcc"},
      // The entry cannot be positioned at: its data lies beyond the executable's end.
      {"entry beyond the end", DirImage("FILLED", {{"A.vcc", 5000, 11}}), c.exe, "A.vcc"},
      {"entry running past the end", DirImage("FILLED", {{"A.vcc", 100, 28}}), c.exe, "A.vcc"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CAppendedFileReader reader(k.image, k.exe);
    EXPECT_EQ(reader.Open(k.name), 0);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetLength(), -1);
  }

  CAppendedFileReader reader(c.image, c.exe);
  ASSERT_EQ(reader.Open("A.vcc"), 1);
  EXPECT_EQ(reader.Open("notes.txt"), 0);  // already open: stays on the first entry
  EXPECT_EQ(reader.GetOffset(), 100u);
}

TEST(AppendedReader, StatusCarriesTheEntrysSizeAndName) {
  Carried c;
  CAppendedFileReader reader(c.image, c.exe);
  ASSERT_EQ(reader.Open("notes.txt"), 1);
  CFileStatus st;
  ASSERT_EQ(reader.GetStatus(st), 1);
  struct stat real;
  ASSERT_EQ(::stat(c.exe.c_str(), &real), 0);
  // Size and name describe the entry, not the 127-byte executable around it; only the time is
  // taken from the executable.
  EXPECT_EQ(st.m_size, 16u);
  EXPECT_EQ(st.m_szFullName, "notes.txt");
  EXPECT_EQ(st.m_mtime, real.st_mtime);
}

TEST(AppendedReader, ExtractCopiesTheEntryOrLeavesNothing) {
  Carried c;
  std::string big = Pattern(200000, 7);  // several 64 KB blocks
  WriteFile(c.exe, std::string(100, 'X') + big + c.first);
  std::string image = DirImage("FILLED", {{"big", 100, 200000}, {"zero", 200100, 0}});

  CAppendedFileReader reader(image, c.exe);
  ASSERT_EQ(reader.Open("big"), 1);
  std::string out = c.dir + "/big.out";
  ASSERT_EQ(reader.Extract(out.c_str()), 1);
  EXPECT_EQ(testenv::ReadFileBytes(out), big);
  EXPECT_EQ(reader.Extract((c.dir + "/no/such/folder").c_str()), 0);

  // The executable is cut short after opening: the copy fails midway and its file goes again.
  ASSERT_EQ(::truncate(c.exe.c_str(), 100 + 150000), 0);
  std::string partial = c.dir + "/partial.out";
  EXPECT_EQ(reader.Extract(partial.c_str()), 0);
  EXPECT_FALSE(fs::exists(partial));
  reader.Close();

  // The full length has to be back before opening, because the entry at 200,100 would otherwise
  // lie beyond the end.
  WriteFile(c.exe, std::string(100, 'X') + big + c.first);
  ASSERT_EQ(reader.Open("zero"), 1);
  std::string empty = c.dir + "/zero.out";
  // An entry of size 0 can be opened but not extracted.
  EXPECT_EQ(reader.Extract(empty.c_str()), 0);
  EXPECT_FALSE(fs::exists(empty));
}

TEST(OwnExe, PathOfTheRunningProgram) {
  std::string own;
  ASSERT_EQ(GetOwnExePath(own), 1);
  EXPECT_TRUE(fs::path(own).is_absolute());

  std::string dir = testenv::MakeTempDir("own");
  std::string link = dir + "/link";
  std::string copy = dir + "/copy";
  ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
  fs::copy_file(own, copy);
  struct Case {
    std::string path;
    bool own;
  } cases[] = {
      {own, true}, {link, true}, {copy, false}, {dir + "/missing", false}, {"", false}, {dir, false},
  };
  // What counts is the file itself: a link to it qualifies, a copy with the same bytes does not.
  for (const Case& c : cases) EXPECT_EQ(IsOwnExePath(c.path), c.own) << c.path;
}

TEST(OwnExe, LocatesTheCourseOnlyBehindTheOwnExecutable) {
  std::string own;
  ASSERT_EQ(GetOwnExePath(own), 1);
  std::string dir = testenv::MakeTempDir("locate");
  std::string other = dir + "/course.vcc";
  WriteFile(other, "not ours");

  // The odd starting values make any write to the outputs visible. A foreign file gives 0 and
  // touches neither; the own executable without a course gives -1 and clears only the name.
  int64_t base = 7;
  std::string first = "unchanged";
  EXPECT_EQ(LocateAppendedCourse(other, base, first), 0);
  EXPECT_EQ(base, 7);
  EXPECT_EQ(first, "unchanged");
  // This program carries nothing: the course behind it cannot be opened, and it has no name.
  EXPECT_EQ(LocateAppendedCourse(own, base, first), -1);
  EXPECT_EQ(base, 7);
  EXPECT_EQ(first, "");
}

}  // namespace
