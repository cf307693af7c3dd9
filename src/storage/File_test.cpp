/*
 * Exercises CFile against real files in temporary folders: transfers and positions, the causes
 * reported by failed opens, and status by handle and by name. The round trip is one sequence on
 * one object, so each step relies on the position and contents left by those before it.
 */
#include "storage/File.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/TestEnv.h"

TEST(File, WriteSeekReadRoundTrip) {
  std::string path = testenv::MakeTempDir("file") + "/a.bin";
  CFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
  EXPECT_EQ(f.GetFilePath(), path);
  EXPECT_EQ(f.Write("hello world", 11), 11u);
  EXPECT_EQ(f.GetLength(), 11u);
  EXPECT_EQ(f.GetPosition(), 11u);
  struct Case { int64_t offset; int origin; int64_t pos; };
  // Relative rows build on the row before: -2 from position 6 gives 4, while -5 from the end of 11
  // bytes gives 6. An unknown origin and a negative target both give -1.
  const Case cases[] = {{0, CFile::begin, 0}, {6, CFile::begin, 6}, {-2, CFile::current, 4}, {-5, CFile::end, 6},
                        {3, 7, -1}, {-20, CFile::begin, -1}};
  for (const Case& c : cases) EXPECT_EQ(f.Seek(c.offset, c.origin), c.pos) << c.offset << "/" << c.origin;
  ASSERT_EQ(f.Seek(6, CFile::begin), 6);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);

  EXPECT_EQ(f.WriteAt(0, "J", 1), 1u);
  EXPECT_EQ(f.GetPosition(), 11u);  // positioned writes leave the position alone
  EXPECT_EQ(f.ReadAt(0, buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "Jello");
  // Only bytes 9 and 10 exist past that offset, so 2 of the 5 arrive.
  EXPECT_EQ(f.ReadAt(9, buf, 5), 2u);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Read(buf, 1), 0u);
  EXPECT_EQ(f.Seek(0, CFile::begin), -1);

  // Create keeps the old bytes only when asked to.
  ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  EXPECT_EQ(f.GetLength(), 11u);
  ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 0u);
}

TEST(File, OpenFailuresCarryTheirCause) {
  std::string dir = testenv::MakeTempDir("file");
  struct Case { std::string name; unsigned flags; int cause; };
  // A missing parent folder also yields ENOENT, hence fileNotFound rather than badPath.
  const Case cases[] = {
      {dir + "/missing.bin", CFile::modeRead, CFileException::fileNotFound},
      {dir + "/no/such/folder.bin", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {dir, CFile::modeRead, CFileException::accessDenied},
  };
  for (const Case& c : cases) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.name, c.flags, &e)) << c.name;
    EXPECT_EQ(e.m_cause, c.cause) << c.name;
    EXPECT_EQ(e.m_strFileName, c.name);
    EXPECT_NE(e.m_lOsError, 0);
    EXPECT_FALSE(f.IsOpen());
  }
}

TEST(File, StatusByNameAndTimes) {
  std::string path = testenv::MakeTempDir("file") + "/s.bin";
  {
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    f.Write("abc", 3);
    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(st.m_size, 3u);
  }
  // The inner scope has closed the file by now, so these checks go by name alone.
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(path, st));
  // A time far from the present, so a SetStatus that changed nothing would fail the comparison
  // below.
  st.m_mtime = 946447200;
  ASSERT_TRUE(CFile::SetStatus(path, st));
  CFileStatus again;
  ASSERT_TRUE(CFile::GetStatus(path, again));
  EXPECT_EQ(again.m_mtime, 946447200);
  EXPECT_FALSE(CFile::GetStatus(path + ".none", again));
}
