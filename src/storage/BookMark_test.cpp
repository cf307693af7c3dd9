#include "storage/BookMark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  // A folder that takes no new file (here: one that does not exist): this user's private folder,
  // never the shared temporary one.
  const std::string fallback = BookMarkFileName(dir + "/gone/other.vcc");
  EXPECT_EQ(fallback, platform::PrivateTempPath("other.BMK"));
  EXPECT_FALSE(fallback.empty());
  EXPECT_EQ(fallback.rfind(platform::PrivateTempDir() + "/", 0), 0u);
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
