#include "storage/BookMark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  struct Case {
    const char* name;
    std::string bytes;
    BOOL result;
    size_t kept;
  } cases[] = {
      {"intact", good, 1, 2},
      {"one byte", "\x01", 0, 0},
      {"count larger than records", std::string("\x05", 1) + good.substr(1), 0, 2},
      {"second record cut short", good.substr(0, good.size() - 3), 0, 1},
      {"title longer than the file", std::string("\x01\x00\xFF\xF0\xFF", 5) + "abc", 0, 0},
      {"32-bit title length past the end", std::string("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9), 0, 0},
      {"wide-character marker", std::string("\x01\x00\xFF\xFE\xFF", 5), 0, 0},
  };
  const std::string dir = testenv::MakeTempDir("bmk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/d.BMK";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    CBookMarkList list;
    list.m_strFileName = path;
    EXPECT_EQ(list.LoadBookmarks(), c.result);
    EXPECT_EQ(list.m_bookmarks.size(), c.kept);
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

}  // namespace
