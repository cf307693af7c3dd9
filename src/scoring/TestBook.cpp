/*
 * Builds the question book for a running test and tells which pages of a course belong to its
 * tests. BuildTestBook takes a copy of the installed builder, or falls back to AssembleTestBook,
 * which loads the configuration, has the question lists rebuilt and walks the included rows in
 * order. One CBookPicker serves all rows and turns the chosen questions into page entries through
 * AppendPage. CTestKeptPages works apart from this: its constructor gathers certificate pages and
 * question book names from the course's configurations, and its queries match pages by book id and
 * GUID.
 */
#include "scoring/TestBook.h"

#include <algorithm>
#include <mutex>

#include "foundation/AppMessageBox.h"
#include "foundation/Random.h"
#include "storage/Page.h"
#include "scoring/TestCfg.h"
#include "scoring/TestEditing.h"

namespace {

// A function-local static is created on first use, so the hook can be set or read even while other
// static objects are still being initialised.
std::mutex& BuilderMutex() {
  static std::mutex m;
  return m;
}
TestBookBuilder& BuilderHook() {
  static TestBookBuilder b;
  return b;
}

constexpr uint32_t kMsgNoBooks = 183101;
constexpr uint32_t kMsgNoQuestions = 183102;

// Appends an entry for page `page` of the source book; false once the test book is full.
bool AppendPage(CTestBook& test, CNavObjBase& source, int32_t page, const std::string& chapterTitle) {
  const int32_t at = test.GetPageCount();
  if (at >= kMaxPages) return false;
  // Only entry 0 gets the chapter start flag, so the whole test book forms one chapter, whichever
  // books its pages come from.
  if (test.SetPageEntry(at, source.GetPageBookId(page), source.GetPageGuid(page), source.GetPageTitle(page),
                        chapterTitle, at == 0 ? 1 : 0, 0, 0, 0) < 0)
    return false;
  // The count grows only after the entry is stored, so a refused entry leaves the book at its old
  // length.
  test.SetPageCount(at + 1);
  return true;
}

// The questions a test takes from one book, as page entries of the test book. `previous` is the
// page of the question taken last, carried from book to book (none at the start).
class CBookPicker {
 public:
  CBookPicker(CTestBook& test, const std::string& chapterTitle) : m_test(test), m_chapter(chapterTitle) {}

  // Relies on the caller having limited k to the record's size. k counts questions, not pages:
  // with questions on pages 0, 0, 1, 3 and k = 3, the second is skipped as a repeat and pages 0
  // and 1 are added.
  void Forward(CNavObjBase& source, int32_t k) {
    const CScoreRecord& rec = source.GetScoreRecord();
    for (int32_t i = 0; i < k; ++i) {
      const CQuestionResult& r = rec.GetAt(i);
      // The flag keeps the very first question from being compared with a GUID that was never set.
      if (m_hasPrevious && r.GetObjectGuid() == m_previous) continue;
      Take(source, r);
    }
  }

  // Draws questions in shuffled order until k are used up. The neighbour scans need the questions
  // of one page to stand next to each other in the record. With pages of 3, 1 and 1 questions, k =
  // 2 and the order 0, 4, 3, 2, 1, the list is cut to 0, 4; pick 0 brings 1 and 2 along, taken
  // becomes 3 and the loop ends with one page.
  void PickRandom(CNavObjBase& source, int32_t n, int32_t k) {
    const CScoreRecord& rec = source.GetScoreRecord();
    // The argument is the highest index, not the count, hence n - 1.
    std::vector<int> order = RandomPermutation(n - 1);
    if (order.size() > static_cast<size_t>(k)) order.resize(static_cast<size_t>(k));
    std::vector<int> waiting = order;
    int32_t taken = 0;
    // An index that was cut from the list or already removed is simply not found. The scans below
    // still count it, so taken can pass k.
    auto leave = [&waiting](int j) {
      auto it = std::find(waiting.begin(), waiting.end(), j);
      if (it != waiting.end()) waiting.erase(it);
    };
    while (taken < k && !waiting.empty()) {
      const int i = waiting.front();
      waiting.erase(waiting.begin());
      ++taken;
      const CQuestionResult& pick = rec.GetAt(i);
      Take(source, pick);
      // The other questions of the pick's page come with it and use up the count.
      for (int j = i + 1; j < n && rec.GetAt(j).IsSameObject(pick); ++j) {
        leave(j);
        ++taken;
      }
      for (int j = i - 1; j >= 0 && rec.GetAt(j).IsSameObject(pick); --j) {
        leave(j);
        ++taken;
      }
    }
  }

  // Ignores the number to be asked and copies every filled entry, with or without questions. It
  // leaves m_previous alone.
  void UserDriven(CNavObjBase& source) {
    for (int32_t p = 0; p < source.GetPageCount(); ++p) {
      const CNavPageEntry* e = source.GetEntry(p);
      if (!e || e->IsEmpty()) continue;
      AppendPage(m_test, source, p, m_chapter);
    }
  }

 private:
  void Take(CNavObjBase& source, const CQuestionResult& r) {
    m_hasPrevious = true;
    // Remembered before the page lookup, so Forward skips further questions of the same page even
    // when the page was not found.
    m_previous = r.GetObjectGuid();
    const int32_t page = source.FindPageOfRecord(r);
    if (page >= 0) AppendPage(m_test, source, page, m_chapter);
  }

  CTestBook& m_test;
  const std::string& m_chapter;
  bool m_hasPrevious = false;
  CGuid m_previous;
};

// The first book with exactly this file name wins; empty slots in the array are passed over.
CNavObjBase* BookOfFile(const CNavObjArray& books, const std::string& fileName) {
  for (int32_t i = 0; i < books.GetSize(); ++i)
    if (CNavObjBase* b = books.GetAt(i); b && b->GetFileName() == fileName) return b;
  return nullptr;
}

}  // namespace

std::unique_ptr<CTestBook> AssembleTestBook(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                            std::string& title) {
  CTestCfg cfg;
  cfg.SetCourseFile(pmt);
  if (!cfg.Load(configName)) return nullptr;
  auto test = std::make_unique<CTestBook>(pmt, -1);
  books.HasNoQuestions();  // every book's question list is rebuilt from its pages; the answer is not needed
  test->ClearListed();
  test->m_nLoginSetting = cfg.m_nRestrictToUsers;
  test->m_bReviewAllowed = cfg.m_nAllowReview;
  test->m_bShowScoreDialog = cfg.m_nShowScoreDialog;
  test->m_bCertificateConfigured = cfg.m_nShowCertificate;
  test->m_nCertificateBookId = cfg.m_nCertificateBookId;
  test->m_certificateGuid = cfg.m_certificateGuid;
  test->m_strCertificateText = cfg.m_strCertificatePageName;
  test->m_dPassMark = cfg.m_dMinimumPercent;
  test->SetTitle(configName);
  // Set once the configuration has loaded, so the caller also gets the title when one of the
  // messages below ends the assembly.
  title = cfg.GetTitle();

  CBookPicker picker(*test, cfg.GetTitle());
  bool included = false;
  bool anyQuestions = false;
  for (int32_t e = 0; e < cfg.GetSize(); ++e) {
    const CTestCfgElement element = cfg.GetElement(e);
    if (element.GetInclude() != 1) continue;
    // Set before the lookup, so a row naming a book that is not in the array leads to the message
    // about questions, not the one about books.
    included = true;
    CNavObjBase* source = BookOfFile(books, element.GetBookFile());
    if (!source) continue;
    const int32_t n = source->GetScoreRecord().GetSize();
    if (n == 0) continue;
    anyQuestions = true;
    int32_t k = element.GetToBeAsked();
    // Zero, a negative number or more than the book holds means all of them: with n = 4, both 0
    // and 9 become 4, while 3 stays 3.
    if (k <= 0 || k > n) k = n;
    switch (element.GetOrder()) {
      case kTestOrderForward:
        picker.Forward(*source, k);
        break;
      case kTestOrderRandom:
        picker.PickRandom(*source, n, k);
        break;
      case kTestOrderUserDriven:
        picker.UserDriven(*source);
        break;
      default:
        break;  // an order this player does not know adds nothing
    }
  }
  if (!included) {
    AppMessageBox(kMsgNoBooks, "This test does not have any books included in it.",
                  platform::kMbOk | platform::kMbIconStop);
    return nullptr;
  }
  if (!anyQuestions) {
    AppMessageBox(kMsgNoQuestions, "None of the books included in this\ntest have any questions in them.",
                  platform::kMbOk | platform::kMbIconStop);
    return nullptr;
  }
  return test;
}

CTestKeptPages::CTestKeptPages(CPmtFile* pmt) : m_pmt(pmt) {
  for (const TestListRow& row : FindCourseTests(pmt)) {
    CTestCfg cfg;
    cfg.SetCourseFile(pmt);
    // A configuration that cannot be read is passed over and the remaining ones still count.
    if (!cfg.Load(row.fileName)) continue;
    if (cfg.m_nShowCertificate) m_certificates.push_back({cfg.m_nCertificateBookId, cfg.m_certificateGuid});
    for (int32_t e = 0; e < cfg.GetSize(); ++e) {
      const CTestCfgElement element = cfg.GetElement(e);
      if (element.GetInclude() == 1 &&
          std::find(m_questionBooks.begin(), m_questionBooks.end(), element.GetBookFile()) == m_questionBooks.end())
        m_questionBooks.push_back(element.GetBookFile());
    }
  }
}

bool CTestKeptPages::IsCertificate(const CNavObjBase& book, int32_t index) const {
  if (!book.IsValidPage(index)) return false;
  const int32_t bookId = book.GetPageBookId(index);
  const CGuid guid = book.GetPageGuid(index);
  return std::any_of(m_certificates.begin(), m_certificates.end(),
                     [&](const PageRef& c) { return c.bookId == bookId && c.guid == guid; });
}

// Runs the cheap checks first and opens the page file only for a page that a question book lists.
// Not const, because the answer is kept in m_read.
bool CTestKeptPages::IsQuestionOfATest(const CNavObjArray& books, const CNavObjBase& book, int32_t index) {
  // Comes before the index check, so for a test book the answer is true whatever the index.
  if (dynamic_cast<const CTestBook*>(&book)) return true;
  if (!book.IsValidPage(index) || m_questionBooks.empty()) return false;
  const PageRef page{book.GetPageBookId(index), book.GetPageGuid(index)};
  auto same = [&page](const PageRef& other) { return other.bookId == page.bookId && other.guid == page.guid; };
  bool listed = false;
  for (int32_t i = 0; i < books.GetSize() && !listed; ++i) {
    const CNavObjBase* source = books.GetAt(i);
    // Test books in the array are no sources: their entries are copies of pages from other books.
    if (!source || dynamic_cast<const CTestBook*>(source) ||
        std::find(m_questionBooks.begin(), m_questionBooks.end(), source->GetFileName()) == m_questionBooks.end())
      continue;
    listed = source->FindPage(page.bookId, page.guid) != -1;
  }
  if (!listed) return false;
  // Keyed by page rather than by book, so a page listed in several books is read once. A later
  // change to its file is not noticed by this object.
  for (const ReadPage& read : m_read)
    if (same(read.page)) return read.holdsQuestion;
  const bool holds = CPage::HoldsQuestion(m_pmt, book.GetPageFileName(index));
  m_read.push_back({page, holds});
  return holds;
}

bool IsTestBookTitle(const std::string& title) {
  const std::string end = kTestBookTitleEnd;
  // The size test must come first, since the unsigned subtraction would wrap for a title shorter
  // than the ending. For "T0.TST" the comparison starts at 6 - 3 = 3.
  return title.size() >= end.size() && title.compare(title.size() - end.size(), end.size(), end) == 0;
}

void SetTestBookBuilder(TestBookBuilder builder) {
  std::lock_guard<std::mutex> lock(BuilderMutex());
  BuilderHook() = std::move(builder);
}

std::unique_ptr<CTestBook> BuildTestBook(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                         std::string& title) {
  TestBookBuilder builder;
  {
    std::lock_guard<std::mutex> lock(BuilderMutex());
    // Copied under the lock and called after its release, so a builder may itself call
    // SetTestBookBuilder without deadlock, and the mutex is not held while a message box is open.
    builder = BuilderHook();
  }
  if (!builder) return AssembleTestBook(books, configName, pmt, title);
  return builder(books, configName, pmt, title);
}
