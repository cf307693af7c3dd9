#include "storage/BookMark.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/testing/TestTraceMonitor.h"
#include "platform/PrivateTemp.h"
#include "testsupport/TestEnv.h"

namespace {

std::unique_ptr<CBookMark> Mark(const std::string& book, const std::string& page, uint32_t id) {
  auto m = std::make_unique<CBookMark>();
  m->m_strBookTitle = book;
  m->m_strPageTitle = page;
  m->m_dwBookId = id;
  m->m_guid.SetFromInts(0x11223344, -2, 3, 0x7FFFFFFF);
  return m;
}

TEST(BookMarkFile, EmptyListIsTwoZeroBytesAndLoadsEmpty) {
  CBookMarkList list;
  list.m_strFileName = testenv::MakeTempDir("bmk") + "/course.BMK";
  ASSERT_EQ(list.SaveBookmarks(), 1);
  EXPECT_EQ(testenv::ReadFileBytes(list.m_strFileName), std::string(2, '\0'));
  CBookMarkList back;
  back.m_strFileName = list.m_strFileName;
  EXPECT_EQ(back.LoadBookmarks(), 1);
  EXPECT_TRUE(back.m_bookmarks.empty());
}

TEST(BookMarkFile, RecordBytesAndLongTitlesRoundTrip) {
  CBookMarkList list;
  list.m_strFileName = testenv::MakeTempDir("bmk") + "/course.BMK";
  list.m_bookmarks.push_back(Mark("Intro", "P\x92s", 7));
  list.m_bookmarks.push_back(Mark("B", std::string(300, 'x'), 0xFFFFFFFEu));
  ASSERT_EQ(list.SaveBookmarks(), 1);
  const std::string bytes = testenv::ReadFileBytes(list.m_strFileName);
  const std::string guid("\x44\x33\x22\x11\xFE\xFF\xFF\xFF\x03\x00\x00\x00\xFF\xFF\xFF\x7F", 16);
  std::string expected = std::string("\x02\x00", 2) + "\x05" + "Intro" + "\x03" + "P\x92s" +
                         std::string("\x07\x00\x00\x00", 4) + guid + "\x01" + "B" +
                         std::string("\xFF\x2C\x01", 3) + std::string(300, 'x') + "\xFE\xFF\xFF\xFF" + guid;
  EXPECT_EQ(bytes, expected);

  CBookMarkList back;
  back.m_strFileName = list.m_strFileName;
  ASSERT_EQ(back.LoadBookmarks(), 1);
  ASSERT_EQ(back.m_bookmarks.size(), 2u);
  EXPECT_EQ(back.m_bookmarks[1]->m_strPageTitle, std::string(300, 'x'));
  EXPECT_EQ(back.m_bookmarks[1]->m_dwBookId, 0xFFFFFFFEu);
  EXPECT_EQ(back.m_bookmarks[0]->m_strPageTitle, "P\x92s");
  EXPECT_TRUE(back.m_bookmarks[0]->m_guid == list.m_bookmarks[0]->m_guid);
}

TEST(BookMarkFile, StringLengthForms) {
  struct Case {
    size_t length;
    std::string prefix;
  } cases[] = {
      {0, std::string("\x00", 1)},
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {0xFFFD, "\xFF\xFD\xFF"},
      {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    corvane::ByteWriter w;
    WriteArchiveString(w, std::string(c.length, 'q'));
    EXPECT_EQ(w.str(), c.prefix + std::string(c.length, 'q'));
    corvane::ByteReader r(w.str());
    std::string back;
    ASSERT_TRUE(ReadArchiveString(r, back));
    EXPECT_EQ(back.size(), c.length);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(BookMarkFile, DamagedFileKeepsWhatWasReadBefore) {
  std::vector<std::unique_ptr<CBookMark>> two;
  two.push_back(Mark("A", "one", 1));
  two.push_back(Mark("B", "two", 2));
  const std::string good = CBookMarkList::Encode(two);
  // Where the trace places the damage, from the layout: a 2-byte count, then records of 26
  // bytes here (two texts of a length byte and 1 and 3 characters, the book id, 16 bytes of GUID).
  struct Case {
    const char* name;
    std::string bytes;
    BOOL result;
    size_t kept;
    const char* where;
  } cases[] = {
      {"intact", good, 1, 2, nullptr},
      {"one byte", "\x01", 0, 0, "offset 0 (needs 2 bytes at offset 0, 1 remain)"},
      {"count larger than records", std::string("\x05", 1) + good.substr(1), 0, 2,
       "offset 54 (needs 1 bytes at offset 54, 0 remain)"},
      {"second record cut short", good.substr(0, good.size() - 3), 0, 1,
       "offset 50 (needs 4 bytes at offset 50, 1 remain)"},
      {"title longer than the file", std::string("\x01\x00\xFF\xF0\xFF", 5) + "abc", 0, 0,
       "offset 5 (needs 65520 bytes at offset 5, 3 remain)"},
      {"32-bit title length past the end", std::string("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9), 0, 0,
       "offset 9 (needs 2147483647 bytes at offset 9, 0 remain)"},
      {"wide-character marker", std::string("\x01\x00\xFF\xFE\xFF", 5), 0, 0,
       "offset 3 (wide-character text at offset 3)"},
  };
  const std::string dir = testenv::MakeTempDir("bmk");
  const std::string monitorPath = dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  ASSERT_EQ(good.size(), 54u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/d.BMK";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    CBookMarkList list;
    list.m_strFileName = path;
    EXPECT_EQ(list.LoadBookmarks(), c.result);
    EXPECT_EQ(list.m_bookmarks.size(), c.kept);
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("Bookmarks: ");
    if (!c.where) {
      EXPECT_FALSE(traced) << *traced;
      continue;
    }
    ASSERT_TRUE(traced);
    EXPECT_EQ(*traced, "Bookmarks: " + path + " damaged at " + c.where);
  }
  CBookMarkList missing;
  missing.m_strFileName = dir + "/none.BMK";
  EXPECT_EQ(missing.LoadBookmarks(), 0);
  EXPECT_TRUE(missing.m_bookmarks.empty());
}

TEST(BookMarkFile, FileLivesBesideTheCourseElsePrivateFolder) {
  const std::string dir = testenv::MakeTempDir("bmk");
  // No file yet, writable folder: beside the course, and the probe leaves nothing behind.
  EXPECT_EQ(BookMarkFileName(dir + "/course.vcc"), dir + "/course.BMK");
  EXPECT_FALSE(std::filesystem::exists(dir + "/course.BMK"));

  std::ofstream(dir + "/kept.BMK") << "";
  EXPECT_EQ(BookMarkFileName(dir + "/kept.vcc"), dir + "/kept.BMK");
  // A folder that takes no new file (here: one that does not exist): a folder of this user's own
  // data that lasts, never the shared temporary one nor the runtime folder emptied at logout.
  const std::string fallback = BookMarkFileName(dir + "/gone/other.vcc");
  ASSERT_FALSE(fallback.empty());
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(fallback.rfind(std::string(data) + "/", 0), 0u) << fallback;
  EXPECT_NE(fallback.rfind(platform::PrivateTempDir() + "/", 0), 0u) << fallback;
  // Named by the course's whole file name, the folder's name left out.
  const std::string name = fallback.substr(fallback.rfind('/') + 1);
  EXPECT_EQ(name.rfind("other.vcc", 0), 0u) << name;
  // Shut to everyone else.
  struct stat st {};
  ASSERT_EQ(::stat(std::filesystem::path(fallback).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// Courses of one name in two folders that take no new file (a share, a disc, an installed copy)
// keep a list each, and find it again after the runtime folder was emptied and made anew (a new
// login) and when named by another spelling of the same path.
TEST(BookMarkFile, ReadOnlyCoursesOfOneNameKeepTheirOwnListsForGood) {
  const std::string dir = testenv::MakeTempDir("bmk-readonly");
  const std::string runtime = testenv::MakeTempDir("bmk-runtime");
  const char* before = std::getenv("CORVANE_PRIVATE_TMP");
  const std::string savedRuntime = before ? before : "";
  ::setenv("CORVANE_PRIVATE_TMP", (runtime + "/first").c_str(), 1);
  const std::string courses[] = {dir + "/share/gone/intro.vcc", dir + "/disc/gone/intro.vcc"};
  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    files[i] = BookMarkFileName(courses[i]);
    ASSERT_FALSE(files[i].empty()) << courses[i];
    CBookMarkList list;
    list.m_strFileName = files[i];
    list.m_bookmarks.push_back(Mark(courses[i], "page " + std::to_string(i), static_cast<uint32_t>(i + 1)));
    ASSERT_TRUE(list.SaveBookmarks()) << files[i];
  }
  EXPECT_NE(files[0], files[1]);
  // A new login: the runtime folder is gone, another one is given.
  std::filesystem::remove_all(runtime + "/first");
  ::setenv("CORVANE_PRIVATE_TMP", (runtime + "/second").c_str(), 1);
  const std::string spelled[] = {dir + "/share/./gone/intro.vcc", dir + "/disc/gone/../gone/intro.vcc"};
  for (int i = 0; i < 2; ++i) {
    for (const std::string& course : {courses[i], spelled[i]}) {
      EXPECT_EQ(BookMarkFileName(course), files[i]) << course;
      CBookMarkList list;
      list.m_strFileName = BookMarkFileName(course);
      ASSERT_TRUE(list.LoadBookmarks()) << course;
      ASSERT_EQ(list.m_bookmarks.size(), 1u) << course;
      EXPECT_EQ(list.m_bookmarks[0]->m_strBookTitle, courses[i]);
      EXPECT_EQ(list.m_bookmarks[0]->m_dwBookId, static_cast<uint32_t>(i + 1));
    }
  }
  if (before)
    ::setenv("CORVANE_PRIVATE_TMP", savedRuntime.c_str(), 1);
  else
    ::unsetenv("CORVANE_PRIVATE_TMP");
}

// The extension gives way to BMK; a name without one (a packaged copy's program) keeps all of
// itself, so copies of two courses side by side keep their bookmarks apart. Each file is then
// written and read back beside the others.
TEST(BookMarkFile, EachCourseNameHasItsOwnFile) {
  const std::string dir = testenv::MakeTempDir("bmk-names");
  std::filesystem::create_directory(dir + "/v1.2");
  struct Case {
    const char* course;
    const char* bookmarks;
  };
  const Case cases[] = {
      {"lesson1", "lesson1.BMK"},
      {"lesson2", "lesson2.BMK"},
      {"lesson1.vcc", "lesson1.BMK"},
      {"v1.2/lesson", "v1.2/lesson.BMK"},
      {"ab", "ab.BMK"},
  };
  for (const Case& c : cases) {
    const std::string file = BookMarkFileName(dir + "/" + c.course);
    EXPECT_EQ(file, dir + "/" + c.bookmarks) << c.course;
    CBookMarkList list;
    list.m_strFileName = file;
    auto mark = std::make_unique<CBookMark>();
    mark->m_strPageTitle = c.course;
    list.m_bookmarks.push_back(std::move(mark));
    EXPECT_TRUE(list.SaveBookmarks()) << c.course;
  }
  // lesson1 and lesson1.vcc are the same course's two forms and share a file; the others do not.
  for (const Case& c : {cases[1], cases[3], cases[4]}) {
    CBookMarkList list;
    list.m_strFileName = dir + "/" + c.bookmarks;
    ASSERT_TRUE(list.LoadBookmarks()) << c.course;
    ASSERT_EQ(list.m_bookmarks.size(), 1u) << c.course;
    EXPECT_EQ(list.m_bookmarks[0]->m_strPageTitle, c.course);
  }
}

}  // namespace

namespace {

struct BookmarkFileState {
  std::string bytes;
  ino_t inode = 0;
  int64_t modified = 0;  // nanoseconds
  bool operator==(const BookmarkFileState&) const = default;
};

BookmarkFileState BookmarkStateOf(const std::string& path) {
  BookmarkFileState state;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return state;
  state.bytes = testenv::ReadFileBytes(path);
  state.inode = st.st_ino;
  state.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return state;
}

std::string BookmarkListOf(std::initializer_list<const char*> pages) {
  std::vector<std::unique_ptr<CBookMark>> marks;
  uint32_t id = 0;
  for (const char* page : pages) marks.push_back(Mark("Book", page, ++id));
  return CBookMarkList::Encode(marks);
}

// The page titles of a list's file, or "not a whole list".
std::vector<std::string> BookmarkPagesIn(const std::string& path) {
  CBookMarkList list;
  list.m_strFileName = path;
  if (!list.LoadBookmarks()) return {"not a whole list"};
  std::vector<std::string> pages;
  for (const auto& mark : list.m_bookmarks) pages.push_back(mark->m_strPageTitle);
  return pages;
}

// A course's bookmark file as a learner may find it: a list, another program's file of that name,
// a list cut short, a list with more behind it, and links to a list and to another program's file.
struct BookmarkFileCase {
  const char* what;
  std::string bytes;
  bool list;        // a whole bookmark list
  bool linked;      // the name is a link to the file, in another folder
};

std::vector<BookmarkFileCase> BookmarkFileCases() {
  const std::string three = BookmarkListOf({"one", "two", "three"});
  return {
      {"a list", three, true, false},
      {"another program's file", "[tool]\nlesson=1\n", false, false},
      {"a list cut short", three.substr(0, three.size() - 5), false, false},
      {"a list with more behind it", three + "more", false, false},
      {"a link to a list", three, true, true},
      {"a link to another program's file", "[tool]\nlesson=1\n", false, true},
  };
}

// Lays the case down: the file the name leads to.
std::string LayDownBookmarkFile(const BookmarkFileCase& c, const std::string& dir) {
  std::filesystem::create_directories(dir + "/course");
  std::filesystem::create_directories(dir + "/elsewhere");
  const std::string name = dir + "/course/lesson.BMK";
  const std::string file = c.linked ? dir + "/elsewhere/kept.BMK" : name;
  testenv::WriteFileBytes(file, c.bytes);
  if (c.linked) std::filesystem::create_symlink(file, name);
  return file;
}

}  // namespace

// The dialog closed without a change: nothing is written, whatever the file is.
TEST(BookMarkFile, AListThatDidNotChangeIsNotWritten) {
  for (const BookmarkFileCase& c : BookmarkFileCases()) {
    SCOPED_TRACE(c.what);
    const std::string dir = testenv::MakeTempDir("bmk-same");
    const std::string file = LayDownBookmarkFile(c, dir);
    const BookmarkFileState before = BookmarkStateOf(file);
    CBookMarkList list;
    list.m_strFileName = dir + "/course/lesson.BMK";
    list.LoadBookmarks();
    EXPECT_EQ(list.SaveBookmarks(), 1);
    EXPECT_TRUE(BookmarkStateOf(file) == before);
    EXPECT_EQ(std::filesystem::is_symlink(list.m_strFileName), c.linked);
  }
  // Nor is a file made for a list that stayed empty.
  const std::string dir = testenv::MakeTempDir("bmk-none");
  CBookMarkList list;
  list.m_strFileName = dir + "/lesson.BMK";
  EXPECT_EQ(list.LoadBookmarks(), 0);
  EXPECT_EQ(list.SaveBookmarks(), 1);
  EXPECT_FALSE(std::filesystem::exists(list.m_strFileName));
}

// A mark added or deleted: a whole list takes the change through a new file that replaces it
// (a reader of the old one reads it whole; a link stays a link); any other file is left as it
// is and the save fails.
TEST(BookMarkFile, AChangeReplacesAWholeListAndNothingElse) {
  for (const BookmarkFileCase& c : BookmarkFileCases()) {
    for (const bool add : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (add ? ", a mark added" : ", a mark deleted"));
      const std::string dir = testenv::MakeTempDir("bmk-change");
      const std::string file = LayDownBookmarkFile(c, dir);
      const BookmarkFileState before = BookmarkStateOf(file);
      const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      CBookMarkList list;
      list.m_strFileName = dir + "/course/lesson.BMK";
      list.LoadBookmarks();
      if (add) {
        list.m_bookmarks.push_back(Mark("Book", "new", 9));
      } else if (!list.m_bookmarks.empty()) {
        list.m_bookmarks.erase(list.m_bookmarks.begin());
      } else {
        ::close(reader);
        continue;  // nothing read, nothing to delete
      }
      EXPECT_EQ(list.SaveBookmarks(), c.list ? 1 : 0);
      EXPECT_EQ(std::filesystem::is_symlink(list.m_strFileName), c.linked);
      std::string old(before.bytes.size() + 1, '\0');
      EXPECT_EQ(::pread(reader, old.data(), old.size(), 0), static_cast<ssize_t>(before.bytes.size()));
      old.resize(before.bytes.size());
      EXPECT_EQ(old, before.bytes) << "what a reader had open stays whole";
      ::close(reader);
      if (!c.list) {
        EXPECT_TRUE(BookmarkStateOf(file) == before);
        continue;
      }
      const std::vector<std::string> expected =
          add ? std::vector<std::string>{"one", "two", "three", "new"} : std::vector<std::string>{"two", "three"};
      EXPECT_EQ(BookmarkPagesIn(file), expected);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/course"), std::filesystem::directory_iterator()), 1);
    }
  }
}

// Two copies of the program with the dialog open: each adds a mark, one deletes one; whichever
// closes last, the file keeps both new marks and loses only the deleted one.
TEST(BookMarkFile, TwoCopiesKeepEachOthersChanges) {
  const std::string dir = testenv::MakeTempDir("bmk-two");
  const std::string path = dir + "/lesson.BMK";
  testenv::WriteFileBytes(path, BookmarkListOf({"one", "two"}));
  CBookMarkList first, second;
  first.m_strFileName = second.m_strFileName = path;
  ASSERT_EQ(first.LoadBookmarks(), 1);
  ASSERT_EQ(second.LoadBookmarks(), 1);
  first.m_bookmarks.push_back(Mark("Book", "first's", 7));
  second.m_bookmarks.push_back(Mark("Book", "second's", 8));
  second.m_bookmarks.erase(second.m_bookmarks.begin());
  ASSERT_EQ(first.SaveBookmarks(), 1);
  ASSERT_EQ(second.SaveBookmarks(), 1);
  EXPECT_EQ(BookmarkPagesIn(path), (std::vector<std::string>{"two", "first's", "second's"}));
}

// A disk that takes no more than a few bytes (a file size limit, in a child process): the save
// fails, the list stays as it was and no part of the new one is left.
TEST(BookMarkFile, AListThatCannotBeWrittenWholeLeavesTheOldOne) {
  const std::string dir = testenv::MakeTempDir("bmk-full");
  const std::string path = dir + "/lesson.BMK";
  const std::string old = BookmarkListOf({"one"});
  testenv::WriteFileBytes(path, old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CBookMarkList list;
    list.m_strFileName = path;
    list.LoadBookmarks();
    for (int i = 0; i < 20; ++i) list.m_bookmarks.push_back(Mark("Book", "a page of its own", 10 + i));
    std::_Exit(list.SaveBookmarks() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save said it worked";
  EXPECT_EQ(testenv::ReadFileBytes(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}
