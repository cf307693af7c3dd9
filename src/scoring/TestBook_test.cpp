/*
 * Runs BuildTestBook with the default assembly against a small course of three books and one test
 * configuration for each row of a case table. Each row states the configuration's book rows and
 * either the page titles expected in the test book or the message expected in place of a book. The
 * random generator and seed source are global, so they are installed just before each build and
 * reset right after it. A last check asks for a configuration the course does not have.
 */
#include "scoring/TestBook.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/Random.h"
#include "storage/StorageTestSupport.h"
#include "scoring/TestCfg.h"
#include "scoring/TestCourse_testing.h"
#include "scoring/testing/TestCfgRows.h"

namespace scoringtest {
namespace {

using coursebuilder::BookDef;
using coursebuilder::PageDef;

CDataChunk Question(int32_t id) {
  CDataChunk c = modeltest::ObjectChunk("MC");
  c.SetInt(13002, id);
  for (int k = 0; k < 4; ++k) c.SetInt(13022 + k, k == 0 ? id : 0x5A);
  c.SetString(13008, "Q" + std::to_string(id));
  return c;
}

// A book whose page i is titled <prefix><i> and holds questions[i] questions.
BookDef QuestionBook(const std::string& file, int32_t id, const std::string& prefix, std::vector<int> questions) {
  std::vector<PageDef> pages;
  for (size_t i = 0; i < questions.size(); ++i) {
    PageDef p;
    p.title = prefix + std::to_string(i);
    // Gives every question its own id: question 2 on page 0 of book 2 gets 2 * 100 + 0 * 10 + 2 =
    // 202. Ids stay distinct as long as a book has at most ten pages and a page at most ten
    // questions.
    for (int q = 0; q < questions[i]; ++q) p.objects.push_back(Question(id * 100 + static_cast<int32_t>(i) * 10 + q));
    pages.push_back(std::move(p));
  }
  BookDef book = modeltest::OneBook(std::move(pages), id);
  book.fileName = file;
  book.title = prefix;
  return book;
}

using testcfgtest::Row;

// Leaves m_nAllowReview at its default, which the check of m_bReviewAllowed below expects to be 0.
// The other settings get values that the end of each successful case looks for.
std::string Tst(const std::string& title, std::vector<Row> rows) {
  CTestCfg cfg;
  cfg.SetTitle(title);
  cfg.m_nRestrictToUsers = 1;
  cfg.m_nShowScoreDialog = 1;
  cfg.m_nShowCertificate = 1;
  cfg.m_dMinimumPercent = 80;
  cfg.m_nCertificateBookId = 3;
  cfg.m_strCertificatePageName = "Certificate";
  testcfgtest::AddRows(cfg, rows);
  return cfg.Format();
}

// Always the same value: RandomPermutation(4) then gives 0, 4, 3, 2, 1.
struct OnesGenerator : CRandomGenerator {
  // Ignoring the seed keeps the sequence constant whatever the seed source returns.
  void Seed(uint32_t) override {}
  int Next() override { return 1; }
};
uint32_t FixedSeed() { return 77; }

std::vector<std::string> Titles(CNavObjBase& book) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < book.GetPageCount(); ++i) out.push_back(book.GetPageTitle(i));
  return out;
}

// The configurations go into the course before it is opened, and all cases share one loaded book
// array. That works because the assembly returns the test book without adding it to the array.
TEST(TestBookAssembly, PicksPagesByOrder) {
  const int32_t F = kTestOrderForward, R = kTestOrderRandom, U = kTestOrderUserDriven;
  struct Case {
    const char* what;
    std::vector<Row> rows;
    bool ones;  // the fixed generator, else the built-in one with a fixed seed
    std::vector<std::string> pages;
    // For shuffled picks, where the set of pages is fixed by the rules but their order depends on
    // the generator.
    bool sorted;  // compare the pages in sorted order
    // When not empty, the build must return no book and show exactly this one text.
    std::string message;
  };
  const std::string noBooks = "This test does not have any books included in it.";
  const std::string noQuestions = "None of the books included in this\ntest have any questions in them.";
  // Book A has four questions, on pages 0, 0, 1 and 3, and book B has five, on pages 0, 0, 0, 1
  // and 2. Forward with 3 therefore uses both questions of A0 and the one of A1, while Forward
  // with 0 goes on to A3 and skips A2, which has none.
  const Case cases[] = {
      {"all books excluded", {{0, "A.NAV", 0, F}, {0, "B.NAV", 0, F}}, false, {}, false, noBooks},
      {"Forward 3 with two questions on the first page", {{1, "A.NAV", 3, F}}, false, {"A0", "A1"}, false, ""},
      {"Forward 0 takes all", {{1, "A.NAV", 0, F}}, false, {"A0", "A1", "A3"}, false, ""},
      {"Forward more than there are takes all", {{1, "A.NAV", 9, F}}, false, {"A0", "A1", "A3"}, false, ""},
      {"Random k = n holds each page once", {{1, "B.NAV", 0, R}}, false, {"B0", "B1", "B2"}, true, ""},
      {"Random k = 2 on a page of three questions", {{1, "B.NAV", 2, R}}, true, {"B0"}, false, ""},
      {"User Driven copies pages without questions", {{1, "A.NAV", 1, U}}, false, {"A0", "A1", "A2", "A3"}, false, ""},
      {"a book without questions beside one with", {{1, "A.NAV", 1, F}, {1, "C.NAV", 0, U}}, false, {"A0"}, false, ""},
      {"a missing book counts as included", {{1, "X.NAV", 0, F}, {0, "A.NAV", 0, F}}, false, {}, false, noQuestions},
      {"an unknown order adds nothing", {{1, "A.NAV", 0, 7}, {1, "B.NAV", 1, F}}, false, {"B0"}, false, ""},
      {"the book file is compared exactly", {{1, "a.nav", 0, F}}, false, {}, false, noQuestions},
  };
  coursebuilder::CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(QuestionBook("A.NAV", 1, "A", {2, 1, 0, 1})));
  ASSERT_TRUE(builder.AddBook(QuestionBook("B.NAV", 2, "B", {3, 1, 1})));
  ASSERT_TRUE(builder.AddBook(QuestionBook("C.NAV", 3, "C", {0, 0})));
  // The index in the file name and title ties each configuration to its case, so a mix-up shows in
  // the title checks.
  for (size_t i = 0; i < std::size(cases); ++i)
    ASSERT_TRUE(builder.AddSubfile("T" + std::to_string(i) + ".TST", Tst("Test " + std::to_string(i), cases[i].rows)));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  CNavObjArray books;
  // Three, not more: the .TST subfiles are not loaded as books.
  ASSERT_EQ(books.LoadCourseBooks(&course.pmt), 3);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    OnesGenerator ones;
    SetRandomGenerator(c.ones ? &ones : nullptr);
    SetRandomSeedSource(&FixedSeed);
    storagetest::MessageRecorder messages;
    // A value no case expects, so the later comparison proves that the build wrote the title.
    std::string title = "unchanged";
    const std::string name = "T" + std::to_string(i) + ".TST";
    std::unique_ptr<CTestBook> test = BuildTestBook(books, name, &course.pmt, title);
    // Reset before any check can leave the iteration, because the installed pointer refers to a
    // local object that ends with it.
    SetRandomGenerator(nullptr);
    SetRandomSeedSource(nullptr);
    if (!c.message.empty()) {
      EXPECT_EQ(test, nullptr) << c.what;
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.what;
      EXPECT_EQ(messages.boxes.at(0).type & platform::kMbIconMask, platform::kMbIconStop) << c.what;
      continue;
    }
    ASSERT_NE(test, nullptr) << c.what;
    EXPECT_TRUE(messages.boxes.empty()) << c.what;
    std::vector<std::string> pages = Titles(*test);
    if (c.sorted) std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, c.pages) << c.what;
    EXPECT_EQ(title, "Test " + std::to_string(i));
    // The book carries the configuration's file name, while the title handed back is the one
    // written inside the configuration. The file name's ending is what marks it as a test book.
    EXPECT_EQ(test->GetTitle(), name);
    EXPECT_TRUE(IsTestBookTitle(test->GetTitle()));
    EXPECT_FALSE(test->IsListed());
    EXPECT_EQ(books.Find(test.get()), -1) << "the caller adds the test book";
    for (int32_t p = 0; p < test->GetPageCount(); ++p) {
      // Only the first page starts a chapter, also when the pages come from more than one book.
      EXPECT_EQ(test->IsChapterStart(p), p == 0 ? 1 : 0) << c.what << " page " << p;
      EXPECT_EQ(test->GetChapterTitle(p), title) << c.what;
      // The entry leads to the source page itself.
      CNavObjBase* source = books.GetAt(test->GetPageBookId(p) - 1);
      // The books were given ids 1, 2 and 3 in the order they were added, so id minus 1 is the
      // position in the array. A book added with another id would break this lookup.
      ASSERT_NE(source, nullptr);
      EXPECT_GE(source->FindPage(test->GetPageBookId(p), test->GetPageGuid(p)), 0) << c.what;
    }
    EXPECT_EQ(test->m_nLoginSetting, 1);
    EXPECT_EQ(test->m_bShowScoreDialog, 1);
    EXPECT_EQ(test->m_bReviewAllowed, 0);
    EXPECT_EQ(test->m_bCertificateConfigured, 1);
    EXPECT_EQ(test->m_nCertificateBookId, 3);
    EXPECT_EQ(test->m_strCertificateText, "Certificate");
    EXPECT_DOUBLE_EQ(test->m_dPassMark, 80.0);
  }

  // A configuration that is not in the course gives no book and no message: the view reports it.
  storagetest::MessageRecorder messages;
  std::string title;
  // Loading fails before any row is looked at, so neither of the two messages can appear.
  EXPECT_EQ(BuildTestBook(books, "NONE.TST", &course.pmt, title), nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace scoringtest
