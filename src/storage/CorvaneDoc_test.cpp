#include "storage/CorvaneDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "foundation/ByteReader.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

std::string SmallCourse(const std::string& name) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  book.AddPage("Welcome");
  EXPECT_TRUE(builder.AddBook(book));
  std::string error;
  std::string path = modeltest::WriteCourse(builder, &error, name);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

TEST(CorvaneDoc, Titles) {
  struct Case {
    const char* path;
    const char* subtitle;
    bool modified;
    const char* title;
  };
  const Case cases[] = {
      {"C:\\courses\\Intro.vcc", "", false, "Intro"},
      {"C:\\courses\\Intro.vcc", "Welcome", false, "Intro - Welcome"},
      {"/home/me/courses/Intro.vcc", "Welcome", true, "Intro * - Welcome"},
      {"", "", false, "Untitled"},
      {"", "Page", false, "Untitled - Page"},
      {"/courses/caf\xC3\xA9.vcc", "Caf\xE9", false, "caf\xC3\xA9 - Caf\xE9"},  // file name bytes, then course text
  };
  for (const Case& c : cases) {
    CCorvaneDoc doc;
    std::vector<std::string> shown;
    doc.m_onTitleChanged = [&shown](const std::string& t) { shown.push_back(t); };
    if (*c.path) doc.SetPathName(c.path, 0);
    doc.SetSubtitle(c.subtitle);
    if (c.modified) doc.SetModifiedFlag(1);
    EXPECT_EQ(doc.GetTitle(), c.title);
    EXPECT_EQ(doc.GetTitleName() + doc.GetTitleSuffix(), c.title);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.title);
  }
}

TEST(CorvaneDoc, Categories) {
  CCorvaneDoc doc;
  EXPECT_EQ(doc.GetCategoryCount(), 1);
  EXPECT_EQ(doc.GetCategory(0), "Main");
  EXPECT_EQ(doc.GetCategory(1), "");
  EXPECT_EQ(doc.GetCategory(-1), "");
  EXPECT_EQ(doc.AddCategory("Safety"), 1);
  EXPECT_EQ(doc.GetCategory(1), "Safety");
}

TEST(CorvaneDoc, OpeningAMissingFileLeavesTheOpenCourse) {
  std::string path = SmallCourse("intro.vcc");
  CCorvaneDoc doc;
  std::vector<std::string> recent;
  doc.m_onAddToRecent = [&recent](const std::string& p) { recent.push_back(p); };
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_EQ(doc.GetTitle(), "intro");
  EXPECT_EQ(recent, std::vector<std::string>{path});
  EXPECT_TRUE(doc.GetCourseFile().IsReadOnly());
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(doc.OnOpenDocument(path + ".missing"));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"File Not Found."}));
  EXPECT_TRUE(doc.GetCourseFile().IsLoaded());
  EXPECT_EQ(doc.GetPath(), path);
  EXPECT_EQ(doc.GetCourseFile().GetPath(), path);
}

TEST(CorvaneDoc, AFileThatIsNoCourseDoesNotOpen) {
  std::string path = testenv::MakeTempDir("doc") + "/notes.vcc";
  std::ofstream(path) << "plain text, no course";
  CCorvaneDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(path));
  EXPECT_FALSE(doc.GetCourseFile().IsLoaded());
  EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST(CorvaneDoc, AFailedOpenIsReportedOnce) {
  const std::string dir = testenv::MakeTempDir("doc");
  const std::string notes = dir + "/notes.vcc";
  std::ofstream(notes) << "plain text, no course";
  // A file name outside ASCII (the file system's UTF-8) shown in the single-byte box.
  const std::string accented = dir + "/caf\xC3\xA9.vcc";
  std::ofstream(accented) << "plain text, no course";
  // A course written by a newer version: the compound file says so itself.
  const std::string newer = SmallCourse("newer.vcc");
  {
    std::fstream f(newer, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(48);
    f.put(8).put(0);
  }
  struct Case {
    std::string path;
    std::vector<std::string> messages;
  } cases[] = {
      {dir + "/none.vcc", {"File Not Found."}},
      {notes, {"Can't open " + notes + "."}},
      {accented, {"Can't open " + dir + "/caf\xE9.vcc."}},
      {newer, {"VCC Version (8) is newer than this version (7).\nCan't open course."}},
  };
  for (const Case& c : cases) {
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    EXPECT_FALSE(doc.OnOpenDocument(c.path));
    EXPECT_EQ(messages.Texts(), c.messages) << c.path;
  }
}

// Where a course file's sectors lie, read from its header as the stored layout has it: the
// slot count, sector count and sector size at 54, 58 and 62; the slot and chain tables of 4 bytes
// an entry behind the 96-byte header; then the sectors. Also the directory's chain of sectors,
// from the directory slot at 66 through the slot and chain tables.
struct CutCourseLayout {
  uint64_t firstSector = 0;
  uint64_t sectorSize = 0;
  std::vector<int32_t> directorySectors;
  bool ok = false;
};
CutCourseLayout ReadCutCourseLayout(const std::string& bytes) {
  CutCourseLayout l;
  corvane::ByteReader r(bytes);
  r.seek(54);
  const int32_t slots = r.i32le(), sectors = r.i32le(), size = r.i32le(), directorySlot = r.i32le();
  if (!r || slots <= 0 || sectors <= 0 || size <= 0 || directorySlot < 0 || directorySlot >= slots) return l;
  l.firstSector = 96 + 4 * (static_cast<uint64_t>(slots) + static_cast<uint64_t>(sectors));
  l.sectorSize = static_cast<uint64_t>(size);
  r.seek(96 + 4 * static_cast<size_t>(directorySlot));
  for (int32_t s = r.i32le(); r && s >= 0 && s < sectors && l.directorySectors.size() < static_cast<size_t>(sectors);) {
    l.directorySectors.push_back(s);
    r.seek(96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(s)));
    s = r.i32le();
  }
  l.ok = static_cast<bool>(r);
  return l;
}

// A course that stops at any sector boundary (a download that broke off) is refused with one
// message, whether the cut takes sectors of the directory itself or only sectors behind it; the
// whole file opens without one.
TEST(CorvaneDoc, ACourseCutAtAnySectorIsRefusedOnce) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  for (const char* title : {"Welcome", "Tools", "Safety", "Practice", "Summary"}) book.AddPage(title);
  ASSERT_TRUE(builder.AddBook(book));
  std::string error;
  const std::string path = modeltest::WriteCourse(builder, &error, "whole.vcc");
  ASSERT_FALSE(path.empty()) << error;
  const std::string whole = testenv::ReadFileBytes(path);
  const CutCourseLayout layout = ReadCutCourseLayout(whole);
  ASSERT_TRUE(layout.ok);
  ASSERT_EQ((whole.size() - layout.firstSector) % layout.sectorSize, 0u);
  const uint64_t sectors = (whole.size() - layout.firstSector) / layout.sectorSize;
  // The directory spreads over several sectors with others between and behind them, so some
  // cuts fall inside the directory's own sectors and some only behind them.
  ASSERT_GE(layout.directorySectors.size(), 2u);
  ASSERT_LT(static_cast<uint64_t>(*std::max_element(layout.directorySectors.begin(), layout.directorySectors.end())) + 1,
            sectors);
  {
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(messages.Texts().empty());
  }
  const std::string dir = testenv::MakeTempDir("doc-cut");
  for (uint64_t k = 0; k < sectors; ++k) {
    const std::string cut = dir + "/cut-" + std::to_string(k) + ".vcc";
    testenv::WriteFileBytes(cut, whole.substr(0, layout.firstSector + k * layout.sectorSize));
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    EXPECT_FALSE(doc.OnOpenDocument(cut)) << "cut before sector " << k;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can't open " + cut + "."}) << "cut before sector " << k;
    EXPECT_FALSE(doc.GetCourseFile().IsLoaded());
  }
}

// Every single byte of a password course's settings record changed in turn: the course is either
// refused with one message or opens with the password it was written with, never without one.
TEST(CorvaneDoc, AChangedByteInTheSettingsNeverOpensAPasswordCourseWithoutIt) {
  coursebuilder::CourseSettingsDef def;
  def.passwordRequired = 1;
  def.passwordCheck = 0x2468ACE;
  std::string stream;
  ASSERT_TRUE(coursebuilder::ChunkStreamBytes({coursebuilder::MakeCourseSettingsChunk(def)}, stream));
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  book.AddPage("Welcome");
  ASSERT_TRUE(builder.AddBook(book));
  ASSERT_TRUE(builder.AddSubfile(kCourseSettingsFile, stream));
  // Sectors larger than the record, so that it lies in the file as written.
  builder.SetGeometry({64, 256, 8192});
  ASSERT_LT(stream.size(), 8192u);
  const std::string dir = testenv::MakeTempDir("doc-settings");
  const std::string path = dir + "/password.vcc";
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;
  const std::string whole = testenv::ReadFileBytes(path);
  const size_t at = whole.find(stream);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(whole.find(stream, at + 1), std::string::npos);

  const std::string changed = dir + "/changed.vcc";
  int refused = 0;
  for (size_t i = 0; i <= stream.size(); ++i) {
    SCOPED_TRACE(i == stream.size() ? std::string("unchanged") : "byte " + std::to_string(i) + " changed");
    std::string bytes = whole;
    if (i < stream.size()) bytes[at + i] = static_cast<char>(bytes[at + i] ^ 0x5A);
    testenv::WriteFileBytes(changed, bytes);
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    if (!doc.OnOpenDocument(changed)) {
      EXPECT_EQ(messages.Texts().size(), 1u);
      EXPECT_LT(i, stream.size()) << "the record as written opens";
      ++refused;
      continue;
    }
    EXPECT_TRUE(messages.Texts().empty());
    CCourseSettings settings;
    settings.m_pPmtFile = &doc.GetCourseFile();
    settings.LoadFromCourse();
    settings.UpdateDataChunk(0);
    EXPECT_EQ(settings.m_bPasswordRequired, 1);
    EXPECT_EQ(settings.m_nPasswordCheck, 0x2468ACE);
  }
  EXPECT_GT(refused, 0);
  // A byte of the record's data: its check value fails, and the box says so in the system's words.
  std::string bytes = whole;
  bytes[at + stream.size() - 1] = static_cast<char>(bytes[at + stream.size() - 1] ^ 0x5A);
  testenv::WriteFileBytes(changed, bytes);
  CCorvaneDoc doc;
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(doc.OnOpenDocument(changed));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bad CRC on page chunk: CRS_CFG."});
}

TEST(CorvaneDoc, ClosingWritesNothing) {
  std::string path = SmallCourse("intro.vcc");
  const std::string before = testenv::ReadFileBytes(path);
  {
    CCorvaneDoc doc;
    modeltest::TestView view;
    doc.SetView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.CanCloseFrame());
    doc.OnCloseDocument();
    EXPECT_FALSE(doc.GetCourseFile().IsOpen());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
  }
  {
    // Without a view the course stays open until the document goes.
    CCorvaneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.OnCloseDocument();
    EXPECT_TRUE(doc.GetCourseFile().IsOpen());
  }
  EXPECT_EQ(testenv::ReadFileBytes(path), before);
}

TEST(CorvaneDoc, FrameClosesOnlyWhenTheTestMayEnd) {
  // The view answers 1 when the test may end; 0 or 2 (the learner cancelled) keep it running.
  struct Answering : modeltest::TestView {
    int answer = 0;
    int ended = 0;
    BOOL QueryEndTest() override { return answer; }
    int EndTest(BOOL) override {
      ++ended;
      return 1;
    }
  };
  for (int answer : {0, 1, 2}) {
    Answering view;
    view.answer = answer;
    CCorvaneDoc doc;
    doc.SetView(&view);
    EXPECT_EQ(doc.CanCloseFrame(), answer == 1 ? 1 : 0) << answer;
    EXPECT_EQ(view.ended, answer == 1 ? 1 : 0) << answer;
  }
}

TEST(CorvaneDoc, SaveCommandsAreAlwaysDisabled) {
  EXPECT_FALSE(CCorvaneDoc::IsCommandEnabled(57603));
  EXPECT_FALSE(CCorvaneDoc::IsCommandEnabled(57604));
  EXPECT_TRUE(CCorvaneDoc::IsCommandEnabled(32772));
}

}  // namespace
