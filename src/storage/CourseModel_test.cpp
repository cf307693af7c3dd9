/*
 * Drives the course model without a real window: courses are written to disk with the course
 * builder, opened through a document, and checked through the model, a test view and recorded
 * message boxes. Session joins document, view and model the way the tests need them. The cases
 * cover page titles, a book without pages, settings remarks that must appear once, and a second
 * course that must inherit nothing from the first.
 */
#include "storage/CourseModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "coursebuilder/CourseDescription.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseSettings.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"

namespace {

using coursebuilder::BookDef;
using coursebuilder::CourseBuilder;

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The sample course the build makes; when this build has not made it, it is made here from the
// same description.
std::string SampleCourse() {
  std::string built = testenv::BinaryDir() + "/sample/sample.vcc";
  if (Exists(built)) return built;
  CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(testenv::SourceDir() + "/sample/sample.course", builder, error)) {
    // ADD_FAILURE does not end the test, so the empty path returned next is what the caller has to
    // check.
    ADD_FAILURE() << "no sample course: " << error;
    return {};
  }
  std::string path = modeltest::WriteCourse(builder, &error, "sample.vcc");
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

// Member order matters: the model takes the view's address and is declared last, so it is
// destroyed first, while the view its page and settings point to still exists.
struct Session {
  CCorvaneDoc doc;
  modeltest::TestView view;
  CCourseModel model{&view};
  Session() {
    view.document = &doc;
    view.settings = &model.GetSettings();
    doc.SetView(&view);
  }
  // Gives the number of books, or -1 when the document refuses the file, so a refused file cannot
  // be mistaken for a course with no books.
  int32_t Open(const std::string& path) {
    if (!doc.OnOpenDocument(path)) return -1;
    return model.OpenCourse(&doc);
  }
};

// Shows each page of each book in turn; a page must load, hold at least one editor, button or
// image, and set the document title.
TEST(CourseModel, HeadlessWalkOverEverySampleCoursePage) {
  std::string path = SampleCourse();
  ASSERT_FALSE(path.empty());
  Session s;
  storagetest::MessageRecorder messages;
  ASSERT_GE(s.Open(path), 2);
  int pages = 0;
  for (int32_t b = 0; b < s.model.GetBooks().GetSize(); ++b) {
    CNavObjBase* book = s.model.GetBooks().GetAt(b);
    ASSERT_GT(book->GetPageCount(), 0) << book->GetTitle();
    for (int32_t i = 0; i < book->GetPageCount(); ++i) {
      ASSERT_TRUE(s.model.ShowPage(book, i)) << book->GetTitle() << " page " << i;
      CPage* page = s.model.GetCurrentPage();
      EXPECT_GT(page->GetEditorCount() + page->GetButtonCount() + page->GetImageCount(), 0)
          << book->GetTitle() << " page " << i;
      EXPECT_EQ(s.doc.GetTitle(), "sample - " + book->GetPageTitle(i));
      ++pages;
    }
  }
  EXPECT_GE(pages, 4);
  // The message after << is evaluated only when the check fails, so boxes[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes[0].text;
  // One open must size the frame exactly once, through ApplyScreenSize.
  EXPECT_EQ(s.view.frames.size(), 1u);
  EXPECT_TRUE(s.view.frames.empty() || (s.view.frames[0].w == 640 && s.view.frames[0].h == 480));
}

TEST(CourseModel, DocumentTitleIsCourseDashPage) {
  BookDef book;
  book.AddPage("Welcome");
  // This page has no title of its own; at index 1 its automatic title counts from one and spells
  // the number, giving "Page Two".
  book.AddPage("").autoTitle = 1;
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(book));
  std::string path = modeltest::WriteCourse(builder, nullptr, "Intro.vcc");
  Session s;
  ASSERT_EQ(s.Open(path), 1);
  ASSERT_TRUE(s.model.ShowFirstPage());
  EXPECT_EQ(s.doc.GetTitle(), "Intro - Welcome");
  EXPECT_EQ(s.model.GetCurrentPage()->GetTitle(), "Welcome");
  ASSERT_TRUE(s.model.ShowPage(s.model.GetBooks().GetAt(0), 1));
  EXPECT_EQ(s.doc.GetTitle(), "Intro - Page Two");
}

TEST(CourseModel, BookWithoutPagesShowsNothing) {
  BookDef empty;
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(empty));
  std::string path = modeltest::WriteCourse(builder);
  Session s;
  ASSERT_EQ(s.Open(path), 1);
  // The recorder starts after the open, so it catches just what ShowFirstPage itself would say.
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(s.model.ShowFirstPage());
  EXPECT_EQ(s.model.GetCurrentPage(), nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

// The settings are read once when a course opens: a chunk the record does not know is said once,
// wherever it stands and however many there are, and the record around it still applies.
TEST(CourseModel, SettingsAreReadOnceWhenTheCourseOpens) {
  struct Case {
    std::vector<std::string> before, after;  // unknown chunks around the CRS_CFG chunk
  };
  // The unknown chunk stands before the record, after it, on both sides, or nowhere, so the
  // expected remarks number 1, 1, 2 and 0.
  const Case cases[] = {{{"NOTES"}, {}}, {{}, {"NOTES"}}, {{"NOTES"}, {"EXTRA"}}, {{}, {}}};
  for (const Case& c : cases) {
    coursebuilder::CourseSettingsDef def;
    def.frameText = "Settings once";
    def.SetPassword("secret");
    std::vector<CDataChunk> chunks;
    std::vector<std::string> expected;
    for (const std::string& name : c.before) {
      chunks.push_back(coursebuilder::MakeChunk(name));
      chunks.back().SetInt(1, 1);
      expected.push_back("Unknown Chunk [" + name + "]");
    }
    chunks.push_back(coursebuilder::MakeCourseSettingsChunk(def));
    for (const std::string& name : c.after) {
      chunks.push_back(coursebuilder::MakeChunk(name));
      chunks.back().SetInt(1, 1);
      expected.push_back("Unknown Chunk [" + name + "]");
    }
    BookDef book;
    book.AddPage("One");
    CourseBuilder builder;
    ASSERT_TRUE(builder.AddBook(book));
    ASSERT_TRUE(builder.AddChunkStream(kCourseSettingsFile, chunks));
    std::string path = modeltest::WriteCourse(builder, nullptr, "notes.vcc");
    Session s;
    // Recording starts before the open, so remarks from the document and from the model both
    // count. If the model read the file again, the third case would give four texts instead of
    // two.
    storagetest::MessageRecorder messages;
    ASSERT_EQ(s.Open(path), 1);
    EXPECT_EQ(messages.Texts(), expected) << expected.size() << " unknown chunks";
    EXPECT_EQ(s.view.frameText, "Settings once");
    EXPECT_EQ(s.model.GetSettings().m_bPasswordRequired, 1);
  }
}

TEST(CourseModel, OpeningAnotherCourseDropsThePrevious) {
  BookDef a1;
  a1.fileName = "A1.NAV";
  a1.bookId = 1;
  a1.AddPage("One");
  // A copy of the first book, page included; just the file name and the id are changed below.
  BookDef a2 = a1;
  a2.fileName = "A2.NAV";
  a2.bookId = 2;
  coursebuilder::CourseSettingsDef settings;
  settings.SetPassword("secret");
  settings.emailRecipient = "tutor@example.com";
  settings.frameText = "Course A";
  CourseBuilder first;
  ASSERT_TRUE(first.AddBook(a1));
  ASSERT_TRUE(first.AddBook(a2));
  ASSERT_TRUE(first.AddCourseSettings(settings));
  BookDef b;
  b.AddPage("Only");
  CourseBuilder second;
  ASSERT_TRUE(second.AddBook(b));
  std::string pathA = modeltest::WriteCourse(first, nullptr, "a.vcc");
  std::string pathB = modeltest::WriteCourse(second, nullptr, "b.vcc");

  Session s;
  ASSERT_EQ(s.Open(pathA), 2);
  EXPECT_EQ(s.model.GetSettings().m_bPasswordRequired, 1);
  EXPECT_EQ(s.view.frameText, "Course A");
  ASSERT_TRUE(s.model.ShowFirstPage());
  s.model.GetPageStack().Push("A1", 1, CGuid(1), 2);
  // The first open has already reset the view once, because OpenCourse closes before it opens. The
  // count is therefore compared with this value and not with zero.
  int resets = s.view.resets;

  ASSERT_EQ(s.Open(pathB), 1);
  EXPECT_EQ(s.view.resets, resets + 1) << "the view drops its pending jump and cache";
  EXPECT_EQ(s.model.GetBooks().GetAt(0)->GetFileName(), "MAIN.NAV");
  EXPECT_EQ(s.model.GetBooks().GetCurrentBook(), s.model.GetBooks().GetAt(0));
  EXPECT_TRUE(s.model.GetPageStack().IsEmpty());
  // Opening a course shows no page by itself, so null here means that the page of the first course
  // is gone.
  EXPECT_EQ(s.model.GetCurrentPage(), nullptr);
  const CCourseSettings& now = s.model.GetSettings();
  EXPECT_EQ(now.m_bPasswordRequired, 0);
  EXPECT_EQ(now.m_nPasswordCheck, -1);
  // Reset takes the recipient from the profile, and settings reach the profile only in their
  // destructor, so the first course's address is not there while this session lives.
  EXPECT_EQ(now.m_strEmailRecipient, "");
  EXPECT_EQ(now.m_strFrameText, "Halvenworks");
  EXPECT_EQ(s.view.frameText, "Halvenworks");
  ASSERT_TRUE(s.model.ShowFirstPage());
  EXPECT_EQ(s.doc.GetTitle(), "b - Only");
}

}  // namespace
