#include "storage/CorvaneDoc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
