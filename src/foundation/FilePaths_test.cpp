/*
 * Checks the path and file helpers against real files: most tests build a fresh temporary folder,
 * run calls on it and compare results, file contents or captured message text. Table-driven tests
 * walk an array of cases and print the failing input. The working folder belongs to the whole
 * process, so the tests that change it go back to where they began before they end. Failures that
 * the helpers report to the user reach these tests through standard error, which is captured
 * around the failing calls.
 */
#include "foundation/FilePaths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Bytes 0..n-1 as a recognisable pattern.
std::string Pattern(size_t n) {
  // The i / 251 term breaks the 256-byte cycle that i * 7 alone would have: byte 0 is 0, but byte
  // 256 is (1792 + 1) & 0xFF = 1. A copy that starts 256 bytes off therefore shows up as a
  // difference.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// A folder with a.txt, B.TXT, .hidden, notes.md and the sub-folder "sub".
std::string MakeSampleFolder() {
  // The mixed-case B.TXT, the dot file and the sub-folder are there for the case, hidden-name and
  // folder rules. Tests compare complete listings, so adding an entry here changes their expected
  // results.
  std::string dir = testenv::MakeTempDir("paths");
  testenv::WriteFileBytes(dir + "/a.txt", "12345");
  testenv::WriteFileBytes(dir + "/B.TXT", "x");
  testenv::WriteFileBytes(dir + "/.hidden", "h");
  testenv::WriteFileBytes(dir + "/notes.md", "n");
  fs::create_directory(dir + "/sub");
  return dir;
}

}  // namespace

TEST(FilePaths, SplittingAndTheInPlaceHelpers) {
  struct Case {
    // The field dir keeps its trailing separator as SplitPath returns it, while directory is what
    // GetPathDirectory leaves. They agree only for the root "/" and for a bare name.
    std::string path, dir, name, ext, directory;
  };
  // A dot counts only after the last separator, so "/dir.v2/file" has no extension, and only the
  // last dot splits, so "archive.tar.gz" gives ".gz". A drive letter stays in the folder part:
  // "C:\" is cut to "C:", since the exception for the root covers "/" alone.
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b/", "c", ".txt", "/a/b"},
      {"/a.txt", "/", "a", ".txt", "/"},
      {"a.txt", "", "a", ".txt", ""},
      {"/", "/", "", "", "/"},
      {"/dir.v2/file", "/dir.v2/", "file", "", "/dir.v2"},
      {"/x/archive.tar.gz", "/x/", "archive.tar", ".gz", "/x"},
      // Names from courses keep their backslashes and split at them.
      {"C:\\Dir\\Sub\\a.txt", "C:\\Dir\\Sub\\", "a", ".txt", "C:\\Dir\\Sub"},
      {"C:\\a.txt", "C:\\", "a", ".txt", "C:"},
      {"C:\\", "C:\\", "", "", "C:"},
  };
  for (const Case& c : cases) {
    PathParts p = SplitPath(c.path);
    EXPECT_EQ(p.drive, "") << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
    EXPECT_EQ(GetPathExtension(c.path), c.ext) << c.path;
    // The in-place helpers overwrite their argument, so each one starts from a new copy of the
    // path.
    std::string s = c.path;
    GetPathFileName(s);
    EXPECT_EQ(s, c.name + c.ext) << c.path;
    s = c.path;
    GetPathTitle(s);
    EXPECT_EQ(s, c.name) << c.path;
    s = c.path;
    GetPathDirectory(s);
    EXPECT_EQ(s, c.directory) << c.path;
  }
}

TEST(FilePaths, JoiningAndReplacingParts) {
  EXPECT_EQ(JoinPath("/Dir", "x.htm"), "/Dir/x.htm");
  EXPECT_EQ(JoinPath("/Dir/", "x.htm"), "/Dir/x.htm");
  EXPECT_EQ(JoinPath("", "x.htm"), "/x.htm");

  std::string path = "/courses/intro.vcc";
  std::string out;
  // A nullptr keeps a part, and "BMP" gets its missing dot. With an output string given, path
  // itself must stay as it was.
  ReplacePathParts(path, &out, nullptr, nullptr, nullptr, "BMP");
  EXPECT_EQ(out, "/courses/intro.BMP");
  EXPECT_EQ(path, "/courses/intro.vcc");
  ReplacePathParts(path, nullptr, nullptr, "/tmp", "title", ".jpg");
  EXPECT_EQ(path, "/tmp/title.jpg");
  // An empty string removes a part where nullptr would keep it: the folder and the extension go,
  // with no stray separator or dot left, and only "title" remains.
  ReplacePathParts(path, nullptr, nullptr, "", nullptr, "");
  EXPECT_EQ(path, "title");

  std::string o1, o2;
  // Both joins are plain concatenation and add no separator or dot, which is why the suffix brings
  // its own dot.
  JoinWithSuffix(o1, "/a/page", o2, "/b/page", ".idx");
  EXPECT_EQ(o1, "/a/page.idx");
  EXPECT_EQ(o2, "/b/page.idx");
  JoinPairs(o1, "x", "y", o2, "1", "2");
  EXPECT_EQ(o1, "xy");
  EXPECT_EQ(o2, "12");
}

TEST(FilePaths, FinderMatchesFilesFoldersAndPatterns) {
  std::string dir = MakeSampleFolder();
  struct Case {
    std::string pattern;
    int exists;
  };
  // A name without wildcards is compared exactly, so A.txt fails beside a.txt, while the pattern
  // *.TXT still finds it.
  const Case cases[] = {
      {dir, 1},                  // a folder
      {dir + "/sub", 1},         // a folder inside
      {dir + "/a.txt", 1},       // a file
      {dir + "/A.txt", 0},       // a plain name must match exactly
      {dir + "/*.txt", 1},       // pattern with matches
      {dir + "/*.TXT", 1},       // patterns ignore letter case
      {dir + "/?.txt", 1},
      {dir + "/*.doc", 0},
      {dir + "/sub/*.txt", 0},   // pattern in an empty folder
      {dir + "/missing", 0},
      {dir + "/missing/*", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.pattern), c.exists) << c.pattern;

  EXPECT_EQ(GetFindFileSize(dir + "/a.txt"), 5);
  // Only a.txt fits a.*, so the size found through the pattern is that of its five bytes.
  EXPECT_EQ(GetFindFileSize(dir + "/a.*"), 5);
  EXPECT_EQ(GetFindFileSize(dir + "/none.*"), -1);
  int64_t created = 0;
  EXPECT_EQ(GetFileCreationTime(dir + "/missing", created), 0);
  ASSERT_EQ(GetFileCreationTime(dir + "/a.txt", created), 1);
  EXPECT_GT(created, 0);
  // The upper bound catches a time in a finer unit than seconds, which would lie far in the
  // future.
  EXPECT_LE(created, static_cast<int64_t>(std::time(nullptr)));
}

// A path written on the author's machine (backslashes, another letter case in any of its parts)
// names the entry under the folder that the file system spells otherwise.
TEST(FilePaths, FindPathAnyCaseFollowsEveryPartInAnyCase) {
  const std::string dir = testenv::MakeTempDir("anycase");
  // "Lessons" leads nowhere for part2.vcc: its twin "lessons" holds it.
  for (const char* folder : {"/lessons", "/lessons/Deep", "/Lessons", "/only-folder"})
    ASSERT_EQ(::mkdir((dir + folder).c_str(), 0700), 0);
  for (const char* file : {"/lessons/part2.vcc", "/lessons/Deep/End.txt", "/plain.txt"})
    ASSERT_TRUE(testenv::WriteFileBytes(dir + file, "x"));
  struct Case {
    std::string relative;
    bool folders;
    std::string found;  // under dir; "-" for nothing
  };
  // For "LESSONS\PART2.VCC" both folders fit and "Lessons" sorts first, but it is empty, so the
  // search has to go back and try "lessons". Even "Lessons\Part2.vcc", whose folder exists as
  // written, needs that second try. Doubled separators collapse, "." and ".." stay in the result,
  // and a file in the middle of a path ends the search.
  const Case cases[] = {
      {"lessons/part2.vcc", false, "/lessons/part2.vcc"},
      {"Lessons\\Part2.vcc", false, "/lessons/part2.vcc"},
      {"LESSONS\\PART2.VCC", false, "/lessons/part2.vcc"},
      {"lessons\\deep\\end.TXT", false, "/lessons/Deep/End.txt"},
      {"lessons//part2.vcc", false, "/lessons/part2.vcc"},
      {"./lessons/../lessons/part2.vcc", false, "/./lessons/../lessons/part2.vcc"},
      {"PLAIN.TXT", false, "/plain.txt"},
      {"plain.txt/more", false, "-"},
      {"only-folder", false, "-"},
      {"Only-Folder", true, "/only-folder"},
      {"lessons\\gone.vcc", false, "-"},
      {"", false, "-"},
      {"\\", false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(FindPathAnyCase(dir, c.relative, c.folders), c.found == "-" ? std::string() : dir + c.found);
  }
  // The working folder stands for an empty folder.
  char before[4096] = {};
  // The old folder is kept so that the relative lookups below can run inside dir and later tests
  // still start where this one did.
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  // With an empty folder the result is relative, without a leading '/', which would turn it into a
  // path from the root.
  EXPECT_EQ(FindPathAnyCase("", "LESSONS\\part2.VCC", false), "lessons/part2.vcc");
  EXPECT_EQ(FindFileBeside("", "C:\\Courses\\PLAIN.txt"), "plain.txt");
  ASSERT_EQ(::chdir(before), 0);
}

TEST(FilePaths, ListingFilesInNameOrder) {
  std::string dir = MakeSampleFolder();
  auto all = ListFiles(dir + "/*");
  ASSERT_NE(all, nullptr);
  // The order ignores letter case: by byte value B.TXT would come before a.txt.
  const std::vector<std::string> expected = {dir + "/.",        dir + "/..",       dir + "/.hidden", dir + "/a.txt",
                                             dir + "/B.TXT",    dir + "/notes.md", dir + "/sub"};
  EXPECT_EQ(*all, expected);
  auto txt = ListFiles(dir + "/*.txt");
  ASSERT_NE(txt, nullptr);
  EXPECT_EQ(*txt, (std::vector<std::string>{dir + "/a.txt", dir + "/B.TXT"}));
  EXPECT_EQ(ListFiles(dir + "/*.doc"), nullptr);

  // The entry already in the vector must survive, because matches are appended. Names with a
  // leading dot are left out although the pattern fits them.
  std::vector<std::string> plain = {"kept"};
  ListPlainFiles(dir + "/*.*", plain);
  EXPECT_EQ(plain, (std::vector<std::string>{"kept", dir + "/a.txt", dir + "/B.TXT", dir + "/notes.md"}));
}

TEST(FilePaths, ShortAndLongFormsCheckEveryComponent) {
  std::string dir = MakeSampleFolder();
  std::string p = dir + "/sub";
  EXPECT_EQ(MakeShortPath(p), 1);
  EXPECT_EQ(p, dir + "/sub");

  p = dir + "//a.txt";  // a doubled separator is dropped
  EXPECT_EQ(MakeLongPath(p), 1);
  EXPECT_EQ(p, dir + "/a.txt");

  p = dir + "/b.tx?";  // a pattern component becomes the name found
  EXPECT_EQ(MakeShortPath(p), 1);
  EXPECT_EQ(p, dir + "/B.TXT");

  // One path lacks a folder, one lacks its last component and one is not absolute. All three must
  // fail without touching the caller's strings.
  for (std::string bad : {dir + "/missing/a.txt", dir + "/sub/missing", std::string("relative/a.txt")}) {
    std::string q = bad;
    EXPECT_EQ(MakeShortPath(q), 0) << bad;
    EXPECT_EQ(q, bad);
    std::string out = "old";
    EXPECT_EQ(GetShortPath(bad, out), 0) << bad;
    EXPECT_EQ(out, "old");
    // Unlike GetShortPath, this reports success for the same bad path and overwrites "old" with
    // the path as given.
    EXPECT_EQ(GetLongPath(bad, out), 1) << bad;
    EXPECT_EQ(out, bad);
  }
  std::string out;
  EXPECT_EQ(GetShortPath(dir + "/notes.md", out), 1);
  EXPECT_EQ(out, dir + "/notes.md");
}

TEST(FilePaths, CopyFileRangeCases) {
  const std::string source = Pattern(80000);
  struct Case {
    const char* what;
    int64_t sourceOffset, count, destOffset;
    std::string destBefore;  // "" = no destination file
    std::string destAfter;
  };
  const std::string existing(10, '#');
  // The sizes sit around the 32700-byte chunk: one case fills it exactly, and 70000 bytes take two
  // full chunks plus 4600. A count of 100 from offset 79990 yields just the 10 bytes that are
  // left. Writing at offset 12 of a 10-byte file leaves a gap of two zero bytes.
  const Case cases[] = {
      {"count -1 copies to the end", 100, -1, 0, "", source.substr(100)},
      {"a few bytes", 5, 7, 0, "", source.substr(5, 7)},
      {"exactly one chunk", 0, 32700, 0, "", source.substr(0, 32700)},
      {"more than two chunks", 1, 70000, 0, "", source.substr(1, 70000)},
      {"count past the end of the source", 79990, 100, 0, "", source.substr(79990)},
      {"nothing", 0, 0, 0, "", ""},
      {"offset 0 empties the destination", 0, 3, 0, existing, source.substr(0, 3)},
      {"into an existing file", 10, 4, 3, existing, "###" + source.substr(10, 4) + "###"},
      {"past the end of an existing file", 0, 2, 12, existing, existing + std::string(2, '\0') + source.substr(0, 2)},
  };
  for (const Case& c : cases) {
    std::string dir = testenv::MakeTempDir("copy");
    testenv::WriteFileBytes(dir + "/src.bin", source);
    // Without this file the copy has to create the destination itself, which it does only for
    // offset 0.
    if (!c.destBefore.empty()) testenv::WriteFileBytes(dir + "/dst.bin", c.destBefore);
    EXPECT_EQ(CopyFileRange(dir + "/src.bin", c.sourceOffset, c.count, dir + "/dst.bin", c.destOffset), 1) << c.what;
    EXPECT_EQ(testenv::ReadFileBytes(dir + "/dst.bin"), c.destAfter) << c.what;
    EXPECT_EQ(testenv::ReadFileBytes(dir + "/src.bin"), source) << c.what;
  }
}

TEST(FilePaths, CopyFileRangeRefusals) {
  std::string dir = testenv::MakeTempDir("copy");
  testenv::WriteFileBytes(dir + "/src.bin", "abcdef");
  // One file under two names is never copied onto itself.
  EXPECT_EQ(CopyFileRange(dir + "/src.bin", 0, -1, dir + "/src.bin", 0), 0);
  EXPECT_EQ(CopyFileRange(dir + "/src.bin", 0, -1, dir + "/./src.bin", 0), 0);
  // A hard link gives the same file a second, unrelated name, so comparing path text cannot detect
  // it. Opening it as a destination at offset 0 would empty the source before a byte was read.
  ASSERT_EQ(::link((dir + "/src.bin").c_str(), (dir + "/hard.bin").c_str()), 0);
  EXPECT_EQ(CopyFileRange(dir + "/src.bin", 2, -1, dir + "/hard.bin", 0), 0);
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/src.bin"), "abcdef");

  // The source has to be opened before the destination is created, or a failed copy would leave an
  // empty out.bin behind.
  EXPECT_EQ(CopyFileRange(dir + "/missing", 0, -1, dir + "/out.bin", 0), 0);
  EXPECT_FALSE(fs::exists(dir + "/out.bin"));

  testing::internal::CaptureStderr();
  // A destination offset other than 0 needs an existing file, so absent.bin is refused and not
  // created.
  EXPECT_EQ(CopyFileRange(dir + "/src.bin", 0, -1, dir + "/absent.bin", 4), 0);
  EXPECT_EQ(CopyFileRange(dir + "/src.bin", 0, -1, dir + "/nofolder/out.bin", 0), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message: Copy File | Can't create " + dir + "/absent.bin. | ok -> ok"), std::string::npos)
      << err;
  EXPECT_NE(err.find("Can't create " + dir + "/nofolder/out.bin."), std::string::npos) << err;
}

TEST(FilePaths, SeekFileDescriptor) {
  std::string dir = testenv::MakeTempDir("seek");
  testenv::WriteFileBytes(dir + "/f", "0123456789");
  int fd = ::open((dir + "/f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The calls build on each other: 4 from the start, then 3 further on is 7, then 2 before the end
  // of 10 bytes is 8. A target before the start, an unknown method and a closed descriptor each
  // give -1.
  EXPECT_EQ(SeekFileDescriptor(fd, 4, 0), 4);
  EXPECT_EQ(SeekFileDescriptor(fd, 3, 1), 7);
  EXPECT_EQ(SeekFileDescriptor(fd, -2, 2), 8);
  EXPECT_EQ(SeekFileDescriptor(fd, -20, 0), -1);
  EXPECT_EQ(SeekFileDescriptor(fd, 0, 3), -1);
  ::close(fd);
  EXPECT_EQ(SeekFileDescriptor(fd, 0, 0), -1);
  EXPECT_EQ(SeekFileDescriptor(-1, 0, 0), -1);
}

TEST(FilePaths, ChangeAndRestoreDirectory) {
  const fs::path start = fs::current_path();
  // The system reports the current folder with symbolic links resolved, so the temporary path is
  // resolved too before the two are compared.
  std::string dir = fs::canonical(testenv::MakeTempDir("cd")).string();

  ASSERT_EQ(ChangeDirectory(dir), 1);
  EXPECT_EQ(fs::current_path(), dir);
  RestoreDirectory();
  EXPECT_EQ(fs::current_path(), start);

  EXPECT_EQ(ChangeDirectory(""), 1);
  EXPECT_EQ(fs::current_path(), start);

  testing::internal::CaptureStderr();
  EXPECT_EQ(ChangeDirectory(dir + "/missing"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_NE(err.find("Can't change directory to " + dir + "/missing:"), std::string::npos) << err;

  // A saved folder that vanished is reported when going back.
  std::string doomed = fs::canonical(testenv::MakeTempDir("cd")).string();
  // Entering the folder directly makes it the one that the next ChangeDirectory saves. It is
  // removed only after that call has moved away from it.
  ASSERT_EQ(::chdir(doomed.c_str()), 0);
  ASSERT_EQ(ChangeDirectory(dir), 1);
  fs::remove(doomed);
  testing::internal::CaptureStderr();
  RestoreDirectory();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Can't change directory to " + doomed + ":"), std::string::npos) << err;
  // The failed restore did not lead back to the starting folder, so the test returns there itself.
  ASSERT_EQ(::chdir(start.c_str()), 0);
}

TEST(FilePaths, ProgramPathAndDirectory) {
  std::string path = GetProgramPath();
  std::string dir = GetProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(path.substr(0, dir.size()), dir);
  // The expected name is that of the test executable, so renaming the build target means changing
  // it here.
  EXPECT_EQ(path.substr(dir.size()), "corvane_foundation_tests");
  EXPECT_EQ(FileExists(path), 1);
}
