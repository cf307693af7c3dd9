// The test road and the media cache through the real view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/ViewTestSupport.h"
#include "storage/qt/CopyTestSupport.h"
#include "tests/TestBook.h"
#include "tests/TestDialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kBookA = 7;
constexpr int32_t kTestBookId = 900;

// A view over an open course, its test road its own.
struct ViewOverCourse {
  explicit ViewOverCourse(const std::string& path) {
    view.SetDocument(&doc);
    doc.SetView(&view);
    opened = doc.OnOpenDocument(path) != 0;
    if (opened) view.OnInitialUpdate();
  }
  ~ViewOverCourse() {
    view.ResetView();
    doc.OnCloseDocument();
  }
  void Drain() {
    bool reached = false;
    platform::PostToWindow(&view, [&reached] { reached = true; });
    testing_support::RunUntil([&] { return reached; });
  }
  std::pair<int32_t, int32_t> Position() const {
    CNavObjBase* book = view.GetCurrentBook();
    if (!view.GetCurrentPage() || !book) return {-1, -1};
    return {book->GetBookId(), book->GetCurrentPage()};
  }
  CCorvaneDoc doc;
  CCorvaneView view;
  bool opened = false;
};

}  // namespace

TEST(ViewTestsInView, ATestStartedByTheDeferredJumpEndsAtItsLastPageWithOneScore) {
  // The test side: a reader that assembles Book A's pages into a test book, a login, a writer.
  int logins = 0, writes = 0;
  SetTestBookBuilder([](CNavObjArray& books, const std::string& config, CPmtFile* pmt, std::string& title) {
    CNavObjBase* source = books.FindBookById(kBookA);
    if (config != "Final" || !source) return std::unique_ptr<CTestBook>();
    auto book = std::make_unique<CTestBook>(pmt, kTestBookId);
    book->SetTitle("FinalTST");
    for (int32_t i = 0; i < source->GetPageCount(); ++i) {
      book->AddNewPage("", "", 0, 0);
      book->SetPageEntry(i, kBookA, source->GetPageGuid(i), source->GetPageTitle(i), "", 0, 0, 0, 0);
    }
    title = "The final test";
    return book;
  });
  CLoginDlg::SetPresenter([&](CLoginDlg& dlg) {
    ++logins;
    dlg.SetLearnerFields({"Ada"});
    return 1;
  });
  CScoreRecord::SetScoreWriter([&](CScoreRecord&, int32_t) {
    ++writes;
    return 1;
  });

  {
    ViewOverCourse course(viewtest::WriteCourse());
    ASSERT_TRUE(course.opened);
    course.view.GoToPage(1, 1);
    const std::pair<int32_t, int32_t> start = course.Position();
    ASSERT_EQ(start, std::make_pair(kBookA, 1));

    // A function button asks for the test: the jump is queued, posted and performed later.
    ASSERT_TRUE(course.view.QueueJump(260, CGuid(), "Final", -1, 4));
    course.view.PostQueuedJump();
    EXPECT_FALSE(course.view.IsTestRunning());
    course.Drain();
    ASSERT_TRUE(course.view.IsTestRunning());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(course.Position(), std::make_pair(kTestBookId, 0));
    EXPECT_EQ(course.view.Books().GetSize(), 4);
    EXPECT_EQ(course.view.GetJumpMode(), 4);

    // Next through the test; Next on its last page ends it (no question is left open).
    for (int i = 0; i < 3 && course.view.IsTestRunning(); ++i) course.view.OnPageNext();
    EXPECT_FALSE(course.view.IsTestRunning());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(course.Position(), start);
    EXPECT_EQ(course.view.Books().GetSize(), 3);
    EXPECT_TRUE(course.view.PageStack().IsEmpty());
    // Nothing more to end.
    course.view.EndTest(0);
    EXPECT_EQ(writes, 1);
  }
  SetTestBookBuilder(nullptr);
  CLoginDlg::SetPresenter(nullptr);
  CScoreRecord::SetScoreWriter(nullptr);
}

TEST(ViewTestsInView, MediaComeOutOfTheCourseOnceAndTheCacheGoesWithTheView) {
  const std::string path = viewtest::WriteCourse();
  ASSERT_FALSE(path.empty());
  std::string folder;
  {
    ViewOverCourse course(path);
    ASSERT_TRUE(course.opened);
    folder = path.substr(0, path.size() - 4);
    // The fixture course carries its books only: a book file stands in for a medium.
    std::string cached, again;
    ASSERT_TRUE(course.view.ExtractMediaToCache("A.NAV", cached));
    EXPECT_EQ(cached, folder + "/A.NAV");
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_EQ(fs::file_size(folder + "/mmcache.idx"), 12u + 520u);
    ASSERT_TRUE(course.view.ExtractMediaToCache("A.NAV", again));
    EXPECT_EQ(again, cached);
    EXPECT_FALSE(course.view.ExtractMediaToCache("nothing.avi", again));
  }
  EXPECT_FALSE(fs::exists(folder));
}
