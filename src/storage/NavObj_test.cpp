/*
 * Checks the page table of a single book and the array that owns the books of a course. Tests of
 * pure table logic fill a book in memory, while tests of reading describe a course to a builder,
 * write it to a file, open that file and load the books from it. A message recorder catches the
 * boxes raised while it exists, so it is created just before the step whose messages matter, and
 * its texts are compared whole and in order. Tests of the array hand it books made with new and
 * leave their deletion to it.
 */
#include "storage/NavObj.h"

#include <gtest/gtest.h>

#include <optional>

#include "coursebuilder/DamagedCourse.h"
#include "foundation/Random.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"

namespace {

using coursebuilder::BookDef;
using coursebuilder::CourseBuilder;
using coursebuilder::PageDef;
using modeltest::OneBook;
using modeltest::WriteCourse;

// The four parts stand in the order in which a page file name prints them after the book id.
CGuid G(int32_t d0, int32_t d1, int32_t d2, int32_t d3) { return coursebuilder::GuidFromInts(d0, d1, d2, d3); }

// A book of n pages with fixed GUIDs (d0 = index + 1, d1 = 0xAB).
void FillBook(CNavObjBase& book, int n) {
  // Insert is 0, so each call overwrites its slot and shifts nothing. The count is set separately
  // below, since file names and display titles are bounded by it. Because d0 is the index plus
  // one, a page can still be recognized after it has moved: G(2, 0xAB, 0, 0) began at index 1.
  for (int i = 0; i < n; ++i) book.SetPageEntry(i, book.GetBookId(), G(i + 1, 0xAB, 0, 0), "", "", 0, 0, 0, 0);
  book.SetPageCount(n);
}

// Holds the opened file for as long as a test needs it. Books keep a plain pointer to pmt, so a
// test declares its OpenedCourse before its books, which are then destroyed first.
struct OpenedCourse {
  std::string path;
  CPmtFile pmt;
  // The steps stop at the first failure: nothing is opened without a path, and the tables are not
  // loaded from a file that did not open. The builder's error text is shown by the failed
  // expectation.
  bool Open(const CourseBuilder& b) {
    std::string error;
    path = WriteCourse(b, &error);
    EXPECT_FALSE(path.empty()) << error;
    return !path.empty() && pmt.OpenFile(path, 0) && pmt.LoadTables();
  }
};

TEST(NavObjBase, PageFileNamesHaveThreeOrFiveParts) {
  struct Case {
    int32_t bookId;
    int32_t d[4];
    const char* name;
  };
  // The third case sets only d3, and d2 still has to be printed as eight zeros so that the parts
  // keep their places. The last case shows that negative numbers are printed as their 32-bit
  // pattern, -2 as FFFFFFFE; its book id cannot be -1, which would mark the entry as empty.
  const Case cases[] = {
      {0x3E9, {0x1001A001, 0x4C3B2A19, 0, 0}, "000003E91001A0014C3B2A19.PG"},
      {0x3E9, {0x1001A001, 0x4C3B2A19, 0x01020304, 0}, "000003E91001A0014C3B2A190102030400000000.PG"},
      {0x3E9, {0x1001A001, 0x4C3B2A19, 0, 0x05060708}, "000003E91001A0014C3B2A190000000005060708.PG"},
      {-2, {-1, 0, 0, 0}, "FFFFFFFEFFFFFFFF00000000.PG"},
  };
  for (const Case& c : cases) {
    CNavObjBase book(nullptr, 1);
    book.SetPageEntry(0, c.bookId, G(c.d[0], c.d[1], c.d[2], c.d[3]), "t", "", 0, 0, 0, 0);
    book.SetPageCount(1);
    std::string name = book.GetPageFileName(0);
    EXPECT_EQ(name, c.name);
    // Each part takes eight digits and ".PG" three characters: 3 * 8 + 3 = 27 and 5 * 8 + 3 = 43.
    EXPECT_EQ(name.size(), (c.d[2] || c.d[3]) ? 43u : 27u);
    EXPECT_EQ(name, coursebuilder::PageFileName(c.bookId, G(c.d[0], c.d[1], c.d[2], c.d[3])));
    EXPECT_EQ(book.GetPageFileName(1), "") << "index at the page count";
    EXPECT_EQ(book.GetPageFileName(-1), "");
  }
}

TEST(NavObjBase, DisplayTitles) {
  CNavObjBase book(nullptr, 1);
  FillBook(book, 5);
  book.SetPageTitle(1, "Intro");
  book.SetPageEntry(2, 1, G(3, 0xAB, 0, 0), "Stored", "", 0, 0, 1, 0);  // auto title
  struct Case {
    int32_t index;
    const char* title;
  };
  // Index 3 has no title and gets its place counted from one in digits. Index 2 is marked as auto
  // title, so the place in words wins over its stored text. Index 5 equals the page count and is
  // the first invalid one.
  const Case cases[] = {{3, "Page 4"}, {1, "Intro"}, {2, "Page Three"}, {5, "N/A"}, {-1, "N/A"}};
  for (const Case& c : cases) EXPECT_EQ(book.GetPageTitle(c.index), c.title) << c.index;
  // The generated "Page %u" title is stored into the entry.
  EXPECT_EQ(book.GetEntry(3)->m_strPageTitle, "Page 4");
  // An auto title is made for display only and leaves the stored text alone, unlike the generated
  // title of index 3.
  EXPECT_EQ(book.GetEntry(2)->m_strPageTitle, "Stored");
}

TEST(NavObjBase, ChapterTitles) {
  CNavObjBase book(nullptr, 1);
  FillBook(book, 6);
  // Chapters start at 1 and 4 of six pages, so the table falls into page 0, pages 1 to 3 and pages
  // 4 to 5. Page 0 belongs to no chapter.
  book.SetChapterStart(1, 1);
  book.SetChapterTitle(1, "Basics");
  book.SetChapterStart(4, 1);
  book.SetChapterTitle(4, "More");
  EXPECT_EQ(book.GetChapterTitle(0), "?") << "no chapter start before it";
  EXPECT_EQ(book.GetChapterTitle(3), "Basics") << "third page of the chapter";
  EXPECT_EQ(book.GetChapterTitle(4), "More");
  EXPECT_EQ(book.GetChapterTitle(9), "N/A");
  book.SetChapterNumbering(1);
  // Index 4 is the second chapter start, hence "Two". The number and the title are joined without
  // a blank.
  EXPECT_EQ(book.GetChapterTitle(4), "Chapter TwoMore");
  EXPECT_EQ(book.GetChapterTitle(3), "Basics") << "only chapter starts are numbered";
  EXPECT_EQ(book.GetChapterCount(), 2);
  // The length is that of the whole chapter around the index, not the rest of it: index 2 lies in
  // pages 1 to 3 and gives 3, index 5 lies in pages 4 to 5 and gives 2. The single page before the
  // first chapter start gives 1.
  EXPECT_EQ(book.GetChapterLength(2), 3);
  EXPECT_EQ(book.GetChapterLength(5), 2);
  EXPECT_EQ(book.GetChapterLength(0), 1);
}

TEST(NavObjBase, NavigationPassesOverHiddenAndEmptyEntries) {
  CNavObjBase book(nullptr, 1);
  FillBook(book, 6);
  book.SetPageHidden(0, 1);
  book.SetPageHidden(2, 1);
  book.SetPageHidden(5, 1);
  // An empty entry inside the table is always passed over.
  book.SetPageEntry(3, -1, CGuid(), "", "", 0, 0, 0, 0);
  EXPECT_EQ(book.GetFirstPage(1), 1);
  EXPECT_EQ(book.GetFirstPage(0), 0);
  ASSERT_TRUE(book.SetCurrentPage(1));
  // From page 1 the search passes hidden page 2 and empty entry 3. Without skip it stops at page
  // 2, because being hidden then no longer matters.
  EXPECT_EQ(book.GetNextPage(1), 4);
  EXPECT_EQ(book.GetNextPage(0), 2);
  ASSERT_TRUE(book.SetCurrentPage(4));
  EXPECT_EQ(book.GetPrevPage(1), 1);
  // Entry 3 is passed over even without skip, so the page before 4 is the hidden page 2.
  EXPECT_EQ(book.GetPrevPage(0), 2);
  EXPECT_EQ(book.GetNextPage(1), -1);
  EXPECT_EQ(book.GetLastPage(), 5) << "hidden entries count for the last page";
  EXPECT_FALSE(book.SetCurrentPage(3)) << "an empty entry cannot be current";
  EXPECT_FALSE(book.SetCurrentPage(-1));
  // A refused SetCurrentPage leaves the current page as it was.
  EXPECT_EQ(book.GetCurrentPage(), 4);
}

TEST(NavObjBase, FullTableRefusesNewPages) {
  storagetest::MessageRecorder messages;
  CNavObjBase book(nullptr, 1);
  // Each new page lands in the next free slot, so the returned index follows the loop up to 255.
  for (int i = 0; i < kMaxPages; ++i) ASSERT_EQ(book.AddNewPage("p", "", 0, 0), i);
  EXPECT_EQ(book.AddNewPage("one too many", "", 0, 0), -1);
  EXPECT_EQ(book.InsertPage(3, "one too many", "", 0, 0, 0), -1);
  EXPECT_FALSE(book.InsertEntryAt(0));
  EXPECT_EQ(book.GetPageCount(), kMaxPages);
  // Three calls were refused but only two boxes appear: AddNewPage and InsertPage speak, while
  // InsertEntryAt reports a full table through its result alone.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't add any more pages.", "Can't add any more pages."}));
}

TEST(NavObjBase, InsertAndDeleteKeepTheTableWithoutGaps) {
  CNavObjBase book(nullptr, 1);
  FillBook(book, 3);
  // The old pages 1 and 2 move up by one, so the page with d0 = 2 is found at index 2 afterwards.
  ASSERT_EQ(book.InsertPage(1, "new", "", 1, 0, 0), 1);
  EXPECT_EQ(book.GetPageCount(), 4);
  EXPECT_EQ(book.GetPageGuid(2), G(2, 0xAB, 0, 0));
  EXPECT_EQ(book.GetPageTitle(1), "new");
  book.DeletePage(0);
  EXPECT_EQ(book.GetPageCount(), 3);
  EXPECT_EQ(book.GetPageTitle(0), "new");
  // Deleting page 0 moved the rest down, and the slot left over at the end must be an empty entry
  // again, not a second copy of the last page.
  EXPECT_EQ(book.GetPageBookId(3), -1);
  book.RemoveAllPages();
  EXPECT_EQ(book.GetPageCount(), 0);
  EXPECT_EQ(book.GetFirstPage(0), -1);
}

TEST(NavObjBase, KeepOpenQuestionPagesOnly) {
  CNavObjBase book(nullptr, 1);
  FillBook(book, 4);
  CScoreRecord& record = book.GetScoreRecord();
  // The two results name the pages with d0 = 2 and 4, which are indexes 1 and 3. Pages 0 and 2
  // have no result and go; the kept ones close up in their old order. A result that was just added
  // counts as open.
  record.AddResult(1, G(2, 0xAB, 0, 0), 1000, G(9, 9, 9, 9), "q", 1, 0);
  record.AddResult(1, G(4, 0xAB, 0, 0), 1000, G(8, 8, 8, 8), "r", 1, 0);
  book.KeepOpenQuestionPagesOnly();
  ASSERT_EQ(book.GetPageCount(), 2);
  EXPECT_EQ(book.GetPageGuid(0), G(2, 0xAB, 0, 0));
  EXPECT_EQ(book.GetPageGuid(1), G(4, 0xAB, 0, 0));
}

TEST(NavObjBase, LoadsEntriesFromItsBookFile) {
  BookDef def = OneBook({});
  def.title = "Basics";
  def.chapterNumbering = 1;
  def.guid = G(5, 6, 7, 8);
  PageDef& a = def.AddPage("Welcome");
  a.chapterStart = 1;
  a.chapterTitle = "Start";
  a.htmlName = "welcome.htm";
  PageDef& b = def.AddPage("Hidden one");
  b.hidden = 1;
  b.guid = G(0x11, 0x22, 0x33, 0x44);
  def.AddPage("Third").autoTitle = 1;
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(def)) << builder.Error();
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));

  // Id -1 draws a random id, so the 7 expected below shows that the stored id has replaced it.
  CNavObjBase book(&course.pmt, -1);
  book.SetFileName("MAIN.NAV");
  ASSERT_TRUE(book.Load(0));
  EXPECT_EQ(book.GetTitle(), "Basics");
  EXPECT_EQ(book.GetBookId(), 7);
  EXPECT_EQ(book.GetPageCount(), 3);
  EXPECT_TRUE(book.GetChapterNumbering());
  EXPECT_EQ(book.GetPageTitle(0), "Welcome");
  // Chapter numbering comes from the file too, which is why the number stands before the stored
  // title "Start".
  EXPECT_EQ(book.GetChapterTitle(0), "Chapter OneStart");
  EXPECT_TRUE(book.IsPageHidden(1));
  EXPECT_EQ(book.GetPageGuid(1), G(0x11, 0x22, 0x33, 0x44));
  // The page was stored as "Third" with its auto title flag set, and the flag decides.
  EXPECT_EQ(book.GetPageTitle(2), "Page Three");
  EXPECT_EQ(book.GetEntry(0)->m_strHtmlName, "welcome.htm");
  EXPECT_EQ(book.GetGuid(), def.guid);
  EXPECT_EQ(book.GetPageFileName(1), coursebuilder::PageFileName(7, G(0x11, 0x22, 0x33, 0x44)));
  EXPECT_FALSE(book.IsModified());
}

TEST(NavObjBase, DamagedBookFiles) {
  // A claimed page count beyond the table is held to 256; a book without GUID variables keeps
  // the GUID it was made with; a missing sub-file is reported unless quiet.
  BookDef big = OneBook({});
  big.fileName = "BIG.NAV";
  // The count is claimed in the record while only three entries are stored with it.
  big.pageCount = 300;
  big.storeGuid = false;
  for (int i = 0; i < 3; ++i) big.AddPage("p");
  BookDef empty = OneBook({}, 8);
  empty.fileName = "EMPTY.NAV";
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(big)) << builder.Error();
  ASSERT_TRUE(builder.AddBook(empty)) << builder.Error();
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));

  storagetest::MessageRecorder messages;
  CNavObjBase loaded(&course.pmt, 5);
  CGuid made = loaded.GetGuid();
  loaded.SetFileName("BIG.NAV");
  ASSERT_TRUE(loaded.Load(0));
  EXPECT_EQ(loaded.GetPageCount(), kMaxPages);
  // The last page is found from the entries and not from the count, so it is 2 although the count
  // was held to 256.
  EXPECT_EQ(loaded.GetLastPage(), 2);
  EXPECT_EQ(loaded.GetGuid(), made);

  CNavObjBase none(&course.pmt, 5);
  none.SetFileName("EMPTY.NAV");
  // A book without pages is a valid book: the load succeeds, and only navigation finds nothing.
  ASSERT_TRUE(none.Load(0));
  EXPECT_EQ(none.GetPageCount(), 0);
  EXPECT_EQ(none.GetFirstPage(0), -1);

  CNavObjBase missing(&course.pmt, 5);
  missing.SetFileName("GONE.NAV");
  // The same missing file is tried twice. Both loads fail, but the quiet one must leave no box, so
  // the single text at the end belongs to the second.
  EXPECT_FALSE(missing.Load(1));
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_FALSE(missing.Load(0));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't open nav object file: GONE.NAV"}));
}

TEST(NavObjArray, BooksOfACourse) {
  struct Case {
    const char* label;
    std::vector<std::string> books;  // book files added
    const char* list;                // NAV.LST text, or null for none
    std::vector<std::string> loaded;
  };
  // Names are separated by "~", and a doubled separator yields no empty name. Without a list,
  // sub-files are taken by an upper case ".NAV", so "low.nav" is left out. A listed name keeps its
  // place even when its file is absent.
  const Case cases[] = {
      {"list with a doubled separator", {"A.NAV", "B.NAV"}, "A.NAV~~B.NAV", {"A.NAV", "B.NAV"}},
      {"no list: every .NAV sub-file", {"A.NAV", "low.nav", "B.NAV"}, nullptr, {"A.NAV", "B.NAV"}},
      {"no list and no book", {}, nullptr, {"MAIN.NAV"}},
      {"listed book without its file", {"A.NAV"}, "A.NAV~X.NAV", {"A.NAV", "X.NAV"}},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    // Leaves it to each case whether the course has a NAV.LST and what stands in it.
    builder.SetAutoBookList(false);
    int32_t id = 100;
    for (const std::string& file : c.books) {
      // Each book gets an id of its own, since two books with one id would raise a warning.
      BookDef def = OneBook({}, id++);
      def.fileName = file;
      def.title = file;
      def.AddPage("p");
      ASSERT_TRUE(builder.AddBook(def)) << builder.Error();
    }
    if (c.list) {
      ASSERT_TRUE(builder.AddSubfile("NAV.LST", c.list));
    }
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder)) << c.label;
    CNavObjArray books;
    books.LoadCourseBooks(&course.pmt);
    std::vector<std::string> files;
    for (int32_t i = 0; i < books.GetSize(); ++i) files.push_back(books.GetAt(i)->GetFileName());
    EXPECT_EQ(files, c.loaded) << c.label;
    EXPECT_EQ(books.GetCurrentBook(), books.GetAt(0)) << c.label;
  }
}

TEST(NavObjArray, NewCourseBookIsMainWithoutPages) {
  CourseBuilder builder;
  builder.SetAutoBookList(false);
  // The course holds a sub-file, but neither a list nor a book, which is the condition for making
  // the new book "MAIN".
  ASSERT_TRUE(builder.AddSubfile("README.TXT", "x"));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  CNavObjArray books;
  ASSERT_EQ(books.LoadCourseBooks(&course.pmt), 1);
  EXPECT_EQ(books.GetAt(0)->GetTitle(), "MAIN");
  EXPECT_EQ(books.GetAt(0)->GetFileName(), "MAIN.NAV");
  EXPECT_EQ(books.GetAt(0)->GetPageCount(), 0);
  // The new book exists only in memory and counts as modified, whereas a book read from its file
  // does not.
  EXPECT_TRUE(books.GetAt(0)->IsModified());
}

TEST(NavObjArray, DuplicateBookIdsWarnOnceWithTheSecondTitle) {
  CourseBuilder builder;
  BookDef a = OneBook({}, 42);
  a.fileName = "A.NAV";
  a.title = "First";
  // One page in the course is enough to keep the box about books without pages away, so the id
  // warning must be the only message.
  a.AddPage("p");
  BookDef b = OneBook({}, 42);
  b.fileName = "B.NAV";
  b.title = "Second";
  ASSERT_TRUE(builder.AddBook(a));
  ASSERT_TRUE(builder.AddBook(b));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  storagetest::MessageRecorder messages;
  CNavObjArray books;
  EXPECT_EQ(books.LoadCourseBooks(&course.pmt), 2);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("The book titled \"Second\""), std::string::npos) << messages.boxes[0].text;
  // The type also carries the buttons, so the icon bits are masked out before comparing.
  EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconExclamation);
}

// A book list names at most as many books as a course holds; the books it names that are not
// there are reported in one box, and their made-up ids never raise the duplicate-id warning.
TEST(NavObjArray, BookListsAreBoundedAndMissingBooksReportedTogether) {
  struct Case {
    const char* label;
    int missing;  // names of absent books listed after the one present book
    size_t books;
    std::vector<std::string> boxes;
  };
  const std::string cutText = "This course names more than 256 books.\nOnly the first 256 are read.";
  // The last case lists 1001 names. The first 256 are A.NAV and M0.NAV to M254.NAV, which makes
  // 255 unreadable books, not 1000: names beyond the limit are not even tried. The box about
  // unread books comes before the one about the cut list.
  const Case cases[] = {
      {"every book there", 0, 1, {}},
      {"one missing", 1, 2, {"The book file \"M0.NAV\" named in this course's book list cannot be read."}},
      {"three missing", 3, 4,
       {"3 book files named in this course's book list cannot be read.\nThe first of them is \"M0.NAV\"."}},
      {"far more than a course holds", 1000, 256,
       {"255 book files named in this course's book list cannot be read.\nThe first of them is \"M0.NAV\".",
        cutText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CourseBuilder builder;
    builder.SetAutoBookList(false);
    BookDef a = OneBook({}, 9);
    a.fileName = "A.NAV";
    a.AddPage("p");
    ASSERT_TRUE(builder.AddBook(a));
    std::vector<std::string> names{"A.NAV"};
    for (int i = 0; i < c.missing; ++i) names.push_back("M" + std::to_string(i) + ".NAV");
    ASSERT_TRUE(builder.AddSubfile("NAV.LST", coursebuilder::BookListText(names)));
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder));
    storagetest::MessageRecorder messages;
    CNavObjArray books;
    EXPECT_EQ(books.LoadCourseBooks(&course.pmt), static_cast<int32_t>(c.books));
    EXPECT_EQ(messages.Texts(), c.boxes);
    ASSERT_EQ(static_cast<size_t>(books.GetSize()), c.books);
    EXPECT_EQ(books.GetAt(0)->GetBookId(), 9);
    // A book that could not be read stays in the array with its defaults.
    EXPECT_EQ(books.GetAt(static_cast<int32_t>(c.books) - 1)->GetFileName(), names[c.books - 1]);
  }
}

// A course whose first listed books cannot be read starts in the first book that can; with none
// that can, in the first.
TEST(NavObjArray, TheCourseStartsInItsFirstReadableBook) {
  struct Case {
    const char* label;
    std::vector<std::string> list;  // A.NAV (id 9) and B.NAV (id 11) are there, M*.NAV not
    std::string current;
  };
  // What counts is the order of the list, not that of the files: with M0, B, A the course starts
  // in B. A.NAV and B.NAV are in the course in the last case too, but the list does not name them,
  // so they are not used instead.
  const Case cases[] = {
      {"first there", {"A.NAV", "M0.NAV", "B.NAV"}, "A.NAV"},
      {"first missing", {"M0.NAV", "B.NAV", "A.NAV"}, "B.NAV"},
      {"two missing first", {"M0.NAV", "M1.NAV", "A.NAV", "B.NAV"}, "A.NAV"},
      {"none there", {"M0.NAV", "M1.NAV"}, "M0.NAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CourseBuilder builder;
    builder.SetAutoBookList(false);
    int32_t id = 9;
    for (const char* file : {"A.NAV", "B.NAV"}) {
      BookDef def = OneBook({}, id);
      id += 2;
      def.fileName = file;
      def.AddPage("p");
      ASSERT_TRUE(builder.AddBook(def));
    }
    ASSERT_TRUE(builder.AddSubfile("NAV.LST", coursebuilder::BookListText(c.list)));
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder));
    // Keeps the boxes about missing books out of the run; their texts are checked in the test
    // before.
    storagetest::MessageRecorder messages;
    CNavObjArray books;
    books.LoadCourseBooks(&course.pmt);
    ASSERT_NE(books.GetCurrentBook(), nullptr);
    EXPECT_EQ(books.GetCurrentBook()->GetFileName(), c.current);
  }
  // Without a list, the course's books in the order it holds them: the same.
  CourseBuilder builder;
  builder.SetAutoBookList(false);
  // 300 zero bytes hold no book record. The sub-file is still found by its name, so the array has
  // two books, and the start must pass over the first.
  ASSERT_TRUE(builder.AddSubfile("A.NAV", std::string(300, '\0')));
  BookDef def = OneBook({}, 11);
  def.fileName = "B.NAV";
  def.AddPage("p");
  ASSERT_TRUE(builder.AddBook(def));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  storagetest::MessageRecorder messages;
  CNavObjArray books;
  books.LoadCourseBooks(&course.pmt);
  ASSERT_EQ(books.GetSize(), 2);
  ASSERT_NE(books.GetCurrentBook(), nullptr);
  EXPECT_EQ(books.GetCurrentBook()->GetFileName(), "B.NAV");
}

// A course whose book list names no book, or whose books hold no page, lost them (a copy that
// kept its length but not its data): said once, by the one box that fits. A book file whose
// bytes hold no book record is a book that cannot be read. A course without a list or books
// gets its empty book "MAIN" without a word.
TEST(NavObjArray, ABookListOrBooksThatLostTheirPagesAreSaidOnce) {
  const std::string noBook = "This course's book list names no book.\nThe course file is damaged.";
  const std::string noPage = "This course's books hold no page.\nThe course file is damaged.";
  // An absent list writes no NAV.LST at all, while a given one is written even when it has no
  // length. The two lead to different results: a list that names nothing is damage, a course
  // without a list is not.
  struct Case {
    const char* label;
    std::optional<std::string> list;
    std::vector<std::pair<std::string, int>> books;  // file and pages; -1: the file is zeros
    std::vector<std::string> boxes;
  };
  // The first three cases hold a sound A.NAV with two pages, and the damaged list is reported all
  // the same. Books of zeros give the box about unread files when a list names them, but the box
  // about missing pages when they were found without a list. One book with a page is enough to
  // silence that second box.
  const Case cases[] = {
      {"list of zeros", std::string(40, '\0'), {{"A.NAV", 2}}, {noBook}},
      {"empty list", std::string(), {{"A.NAV", 2}}, {noBook}},
      {"list of separators", std::string("~~"), {{"A.NAV", 2}}, {noBook}},
      {"listed book of zeros", std::string("A.NAV"), {{"A.NAV", -1}},
       {"The book file \"A.NAV\" named in this course's book list cannot be read."}},
      {"listed books of zeros", std::string("A.NAV~B.NAV"), {{"A.NAV", -1}, {"B.NAV", -1}},
       {"2 book files named in this course's book list cannot be read.\nThe first of them is \"A.NAV\"."}},
      {"listed book without pages", std::string("A.NAV"), {{"A.NAV", 0}}, {noPage}},
      {"listed books, one with pages", std::string("A.NAV~B.NAV"), {{"A.NAV", 0}, {"B.NAV", 1}}, {}},
      {"unlisted book without pages", std::nullopt, {{"A.NAV", 0}}, {noPage}},
      {"unlisted book of zeros", std::nullopt, {{"A.NAV", -1}}, {noPage}},
      {"unlisted books, one of zeros", std::nullopt, {{"A.NAV", -1}, {"B.NAV", 3}}, {}},
      {"no list and no book", std::nullopt, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CourseBuilder builder;
    builder.SetAutoBookList(false);
    int32_t id = 20;
    for (const auto& [file, pages] : c.books) {
      if (pages < 0) {
        ASSERT_TRUE(builder.AddSubfile(file, std::string(300, '\0')));
        continue;
      }
      BookDef def = OneBook({}, id++);
      def.fileName = file;
      for (int p = 0; p < pages; ++p) def.AddPage("p" + std::to_string(p));
      ASSERT_TRUE(builder.AddBook(def));
    }
    if (c.list) {
      ASSERT_TRUE(builder.AddSubfile("NAV.LST", *c.list));
    }
    // Gives the course without books some content, so that it can be written and opened like the
    // others.
    if (c.books.empty()) {
      ASSERT_TRUE(builder.AddSubfile("README.TXT", "x"));
    }
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder));
    storagetest::MessageRecorder messages;
    CNavObjArray books;
    // Whatever is damaged, the array does not end up empty.
    EXPECT_GE(books.LoadCourseBooks(&course.pmt), 1);
    EXPECT_EQ(messages.Texts(), c.boxes);
  }
}

// A book chunk whose first variable record has an unknown version: every look-up of the load
// reads as missing, and the damage is shown once, with one dump, not once per variable.
TEST(NavObjArray, DamagedVariableRecordIsReportedOncePerLoad) {
  BookDef def = OneBook({});
  // Forty pages mean several look-ups for each entry, so a report for every failed one would show
  // up as a long row of boxes.
  for (int i = 0; i < 40; ++i) def.AddPage("p" + std::to_string(i));
  const CDataChunk bad = coursebuilder::WithBadVersionFirst(coursebuilder::MakeBookChunk(def), DC_NAV_NEW_PAGE_ID);
  CourseBuilder builder;
  builder.SetAutoBookList(false);
  ASSERT_TRUE(builder.AddChunkStream("MAIN.NAV", {bad}));
  ASSERT_TRUE(builder.AddSubfile("NAV.LST", "MAIN.NAV"));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));

  // The second round uses a new array and a new recorder on the same open file. The damage must be
  // reported again, so the limit of one holds for a load and not for the whole run.
  for (int load = 1; load <= 2; ++load) {
    storagetest::MessageRecorder messages;
    CNavObjArray books;
    ASSERT_EQ(books.LoadCourseBooks(&course.pmt), 1);
    EXPECT_EQ(books.GetAt(0)->GetPageCount(), 0);  // nothing behind the damaged record is read
    // The whole list is compared, so this also shows that no box about missing pages follows,
    // although the book ends with a page count of 0.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Invalid Variable Version"})) << "load " << load;
    EXPECT_EQ(messages.dumps.size(), 1u) << "load " << load;
  }
}

// A book record changed in any one field after it was written (its check value no longer
// matches) is a book that cannot be read: said once, naming the book, and none of the record's
// values is taken, while the book beside it is read whole. The record as written reads without a
// word.
TEST(NavObjArray, ABookRecordDamagedInAnyFieldIsABookThatCannotBeRead) {
  // The two pages together set titles, a chapter start, an HTML name, the auto title flag and the
  // hidden flag, so the undamaged round reads a record with real content in it.
  BookDef def = OneBook({}, 31);
  def.fileName = "MAIN.NAV";
  def.title = "Damaged";
  def.chapterNumbering = 1;
  def.guid = G(5, 6, 7, 8);
  PageDef& first = def.AddPage("First");
  first.chapterStart = 1;
  first.chapterTitle = "Start";
  first.htmlName = "first.htm";
  first.autoTitle = 1;
  def.AddPage("Second").hidden = 1;
  BookDef other = OneBook({}, 32);
  other.fileName = "OTHER.NAV";
  other.AddPage("Kept");
  const CDataChunk record = coursebuilder::MakeBookChunk(def);
  std::vector<int32_t> fields;
  for (uint32_t id : record.GetVariableIds()) fields.push_back(static_cast<int32_t>(id));
  // Every field of the book and of each of its entries is stored: page count, id, title,
  // numbering, the book's GUID and eleven for each of the two entries.
  ASSERT_EQ(fields.size(), 4u + 4u + 2u * 11u);
  // Zero is free for this use because the variable ids of a book record start far above it. With
  // it the loop makes 31 rounds.
  fields.push_back(0);  // 0: the record as written
  const std::string unread = "The book file \"MAIN.NAV\" named in this course's book list cannot be read.";
  for (int32_t field : fields) {
    SCOPED_TRACE(testing::Message() << "field " << field);
    std::string stored;
    if (field == 0) {
      ASSERT_TRUE(coursebuilder::ChunkStreamBytes({record}, stored));
    } else {
      ASSERT_TRUE(coursebuilder::StoredChunkWithDamagedValue(record, field, stored));
    }
    CourseBuilder builder;
    builder.SetAutoBookList(false);
    ASSERT_TRUE(builder.AddSubfile("MAIN.NAV", stored));
    ASSERT_TRUE(builder.AddBook(other)) << builder.Error();
    ASSERT_TRUE(builder.AddSubfile("NAV.LST", "MAIN.NAV~OTHER.NAV"));
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder));
    storagetest::MessageRecorder messages;
    CNavObjArray books;
    ASSERT_EQ(books.LoadCourseBooks(&course.pmt), 2);
    const CNavObjBase* book = books.GetAt(0);
    const CNavObjBase* kept = books.GetAt(1);
    ASSERT_NE(book, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetPageCount(), 1);
    EXPECT_EQ(kept->GetBookId(), 32);
    // The round with the undamaged record proves that the failures in the other rounds come from
    // the changed field and not from the way the course is put together.
    if (field == 0) {
      EXPECT_TRUE(messages.boxes.empty());
      EXPECT_EQ(book->GetPageCount(), 2);
      EXPECT_EQ(book->GetTitle(), "Damaged");
      EXPECT_EQ(book->GetBookId(), 31);
      continue;
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{unread});
    // Count and title are both checked because a load that stopped halfway could have taken one of
    // them already.
    EXPECT_EQ(book->GetPageCount(), 0);
    EXPECT_EQ(book->GetTitle(), "MAIN");  // the defaults of a book that was not read
  }
}

TEST(NavObjArray, NextAndPreviousBookSkipBooksWithoutPages) {
  CNavObjArray books;
  // Adds a book with the given number of pages, all hidden or all shown. The array owns the book;
  // the returned pointer is only for comparing and stays valid while the array holds it.
  auto add = [&books](int32_t id, int pages, bool hidden) {
    auto* book = new CNavObjBase(nullptr, id);
    FillBook(*book, pages);
    for (int i = 0; i < pages; ++i) book->SetPageHidden(i, hidden);
    books.Add(book);
    return book;
  };
  CNavObjBase* first = add(1, 2, false);
  add(2, 0, false);
  CNavObjBase* hiddenOnly = add(3, 2, true);
  CNavObjBase* last = add(4, 1, false);
  books.SetCurrentBook(first);
  // With skip the search passes book 2, which has no page, and book 3, whose pages are all hidden.
  // Without skip only the book without pages is passed.
  EXPECT_EQ(books.GetNextBook(1), last);
  EXPECT_EQ(books.GetNextBook(0), hiddenOnly);
  books.SetCurrentBook(last);
  EXPECT_EQ(books.GetPrevBook(1), hiddenOnly) << "the previous book counts hidden pages";
  books.SetCurrentBook(first);
  EXPECT_EQ(books.GetPrevBook(0), nullptr);
  // This book is never added, and making it current does not hand it over. With a current book the
  // array does not hold there is no place to search from.
  CNavObjBase outside(nullptr, 9);
  books.SetCurrentBook(&outside);
  EXPECT_EQ(books.GetNextBook(0), nullptr);
}

TEST(NavObjArray, GrowthFollowsTheGrowStep) {
  struct Case {
    int32_t growBy;
    std::vector<int32_t> sizes;
    std::vector<int32_t> capacities;
  };
  // Without a set step the capacity grows by 4 at first (1 to 5, 5 to 9) and by 5 from 40 to 45.
  // With step 3 it goes 1, 4, 7, 10. A size beyond one step, such as 40 after 9, gets exactly the
  // slots it asks for, and a size that fits, such as 7 in 9, changes nothing.
  const Case cases[] = {
      {-1, {1, 2, 6, 7, 40, 41}, {1, 5, 9, 9, 40, 45}},
      {3, {1, 2, 5, 9}, {1, 4, 7, 10}},
  };
  for (const Case& c : cases) {
    CNavObjArray books;
    // Sets the step while the array is still empty; the later calls leave out growBy and so keep
    // it.
    if (c.growBy != -1) books.SetSize(0, c.growBy);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      books.SetSize(c.sizes[i]);
      EXPECT_EQ(books.GetCapacity(), c.capacities[i]) << "size " << c.sizes[i];
    }
    books.SetSize(0);
    EXPECT_EQ(books.GetCapacity(), 0);
  }
}

TEST(NavObjArray, TitlesAndIds) {
  CNavObjArray books;
  books.Add(new CNavObjBase(nullptr, 10));
  books.GetAt(0)->SetTitle("Glossary");
  books.Add(new CNavObjBase(nullptr, 11));
  EXPECT_EQ(books.FindBookByTitle("GLOSSARY", 1), books.GetAt(0));
  EXPECT_EQ(books.FindBookByTitle("GLOSSARY", 0), nullptr);
  // The stored title is upper-cased for the comparison and the given text is not, so a caller has
  // to pass it in upper case.
  EXPECT_TRUE(books.TitleExists("GLOSSARY"));
  EXPECT_FALSE(books.TitleExists("Glossary")) << "the text given is not upper-cased";
  EXPECT_EQ(books.FindBookById(11), books.GetAt(1));
  // Hands out a fixed row of numbers. Ids 10 and 11 are taken, so the first three draws are
  // rejected and the fourth, 12, is the answer.
  struct Fixed : CRandomGenerator {
    void Seed(uint32_t) override {}
    int Next() override { return values[n++ % values.size()]; }
    std::vector<int> values{10, 11, 10, 12};
    size_t n = 0;
  } fixed;
  SetRandomGenerator(&fixed);
  EXPECT_EQ(books.NewUniqueBookId(), 12);
  // The generator is a local object, so it has to be taken out again before it goes out of scope.
  SetRandomGenerator(nullptr);
  EXPECT_TRUE(books.RemoveBookByTitle("glossary", 1));
  EXPECT_EQ(books.GetSize(), 1);
  EXPECT_FALSE(books.RemoveBookByTitle("glossary", 1));
  // After the removal the book with id 11 is at index 0. Clearing its listed flag keeps it out of
  // the list text, and the new book, listed from the start, is the only name left.
  books.GetAt(0)->ClearListed();
  books.Add(new CNavObjBase(nullptr, 12));
  books.GetAt(1)->SetFileName("B.NAV");
  EXPECT_EQ(books.GetNavListText(), "B.NAV");
}

TEST(NavObjArray, CountsQuestionsOfEveryPage) {
  // Builds a question object with its question id, a GUID of which only the first part is set, and
  // its title. Two questions made with the same d0 therefore count as the same question.
  auto question = [](const char* name, int32_t qid, int32_t d0, const char* title) {
    CDataChunk c = modeltest::ObjectChunk(name);
    c.SetInt(13002, qid);
    for (int k = 0; k < 4; ++k) c.SetInt(13022 + k, k == 0 ? d0 : 0);
    c.SetString(13008, title);
    return c;
  };
  // Three of the five objects are questions; "SCORE" and "WEBWIDGET" must not be counted. The
  // second page is stored compressed, so both ways of storing a page are read.
  PageDef p1;
  p1.objects = {question("MC", 1000, 1, "Q1"), modeltest::ObjectChunk("SCORE"), question("FIB", 1001, 2, "Q2")};
  PageDef p2;
  p2.compressed = true;
  p2.objects = {question("MATCH", 1003, 1, "Q1 again"), modeltest::ObjectChunk("WEBWIDGET")};
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(OneBook({p1, p2})));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  CNavObjArray books;
  books.LoadCourseBooks(&course.pmt);
  // This call does the counting and fills the score records, so it has to come before they are
  // looked at.
  EXPECT_FALSE(books.HasNoQuestions()) << "one question GUID comes twice";
  const CScoreRecord& record = books.GetAt(0)->GetScoreRecord();
  ASSERT_EQ(record.GetSize(), 3);
  EXPECT_EQ(record.GetAt(0).GetReportName(), "Q1");
  EXPECT_EQ(record.GetAt(1).GetQuestionId(), 1001);
  EXPECT_EQ(record.GetAt(1).m_nEdition, 1) << "edition defaults to 1";
  // A result carries the GUID of the page it was found on. The third one comes from the second
  // page, which also shows that results follow the order of the pages.
  EXPECT_EQ(record.GetAt(2).GetObjectGuid(), books.GetAt(0)->GetPageGuid(1));
  EXPECT_EQ(record.GetAt(2).GetObjectTag(), 7);
  EXPECT_EQ(record.m_nCounter, 1);
  books.ClearQuestionRecords();
  EXPECT_EQ(books.GetAt(0)->GetScoreRecord().GetSize(), 0);
}

TEST(NavObjArray, CountingQuestionsOfAMissingPage) {
  PageDef gone;
  // The book keeps its entry for the page, but no page file is written.
  gone.writeFile = false;
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(OneBook({gone})));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  CNavObjArray books;
  books.LoadCourseBooks(&course.pmt);
  // Created after the load, so only the messages of the counting are compared.
  storagetest::MessageRecorder messages;
  // A page that cannot be opened adds no question, and counting ends normally: first the file is
  // named, then the failed count is reported.
  EXPECT_TRUE(books.HasNoQuestions());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't open " + books.GetAt(0)->GetPageFileName(0) + ".",
                                                        "Error: Can't load page to count questions."}));
}

TEST(NavObjArray, InsertAtOwnsEachBookOnce) {
  storagetest::MessageRecorder messages;
  CNavObjArray books;
  books.Add(new CNavObjBase(nullptr, 1));
  auto* inserted = new CNavObjBase(nullptr, 2);
  // Opening two slots at 0 moves the old book from index 0 to 2. The new book goes into slot 0
  // alone and slot 1 stays null; held in both, it would be deleted twice when the array ends.
  books.InsertAt(0, inserted, 2);
  ASSERT_EQ(books.GetSize(), 3);
  EXPECT_EQ(books.GetAt(0), inserted);
  EXPECT_EQ(books.GetAt(1), nullptr);
  EXPECT_EQ(books.GetAt(2)->GetBookId(), 1);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>(2, "CNavObjArray::InsertAt() is incomplete")));
}

TEST(NavObjArray, SetAtAndSetSizeFreeTheBooksTheyDrop) {
  // A book that counts its own end.
  struct Counted : CNavObjBase {
    Counted(int32_t id, std::vector<int32_t>& gone) : CNavObjBase(nullptr, id), m_gone(gone) {}
    ~Counted() override { m_gone.push_back(GetBookId()); }
    std::vector<int32_t>& m_gone;
  };
  std::vector<int32_t> gone;
  {
    CNavObjArray books;
    for (int32_t id = 1; id <= 4; ++id) books.Add(new Counted(id, gone));
    books.SetCurrentBook(books.GetAt(3));

    books.SetAt(1, new Counted(20, gone));
    EXPECT_EQ(gone, (std::vector<int32_t>{2})) << "the replaced book is freed";
    books.SetAt(1, books.GetAt(1));
    EXPECT_EQ(gone.size(), 1u) << "setting a slot to its own book keeps it";
    // Book 3 moves from slot 2 to slot 0, where book 1 is deleted. Its old slot must become null,
    // or the book would be owned twice.
    books.SetAt(0, books.GetAt(2));
    EXPECT_EQ(gone, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(books.GetAt(2), nullptr) << "a moved book is held once";
    EXPECT_EQ(books.GetAt(0)->GetBookId(), 3);

    // The slots hold 3, 20, null and 4. Cutting to two drops the null and book 4, which was
    // current, so the array must forget it as well.
    books.SetSize(2);
    EXPECT_EQ(gone, (std::vector<int32_t>{2, 1, 4})) << "books beyond the new size are freed";
    EXPECT_EQ(books.GetCurrentBook(), nullptr) << "the current book went with them";
    books.SetAt(7, new Counted(70, gone));
    EXPECT_EQ(gone.back(), 70) << "a book with no slot to go to is not kept";
    books.SetSize(0);
    // The two remaining books are freed in slot order, 3 before 20.
    EXPECT_EQ(gone, (std::vector<int32_t>{2, 1, 4, 70, 3, 20}));
    books.Add(new Counted(5, gone));
  }
  EXPECT_EQ(gone.back(), 5) << "the array frees what it holds at its end";
  // The books made are 1 to 4, 20, 70 and 5, seven in all.
  EXPECT_EQ(gone.size(), 7u) << "every book freed exactly once";
}

std::vector<int32_t> IdsOf(const CNavObjArray& books) {
  std::vector<int32_t> ids;
  // An empty slot shows as -1, so a gap is visible in the comparison.
  for (int32_t i = 0; i < books.GetSize(); ++i) ids.push_back(books.GetAt(i) ? books.GetAt(i)->GetBookId() : -1);
  return ids;
}

// Each book stays in exactly one array, so each is deleted exactly once (the sanitizer run
// checks the deletions).
TEST(NavObjArray, AppendAndCopyHandTheBooksOver) {
  CNavObjArray a, b, c, empty;
  for (int32_t id : {1, 2}) a.Add(new CNavObjBase(nullptr, id));
  for (int32_t id : {3, 4}) b.Add(new CNavObjBase(nullptr, id));
  a.SetCurrentBook(a.GetAt(1));
  b.SetCurrentBook(b.GetAt(1));
  // Moving a book hands over its pointer and leaves the object where it is, so this address
  // identifies the book in each array it passes through.
  CNavObjBase* second = a.GetAt(1);

  // Returns 2, the index at which the first moved book now stands. The current book of the source
  // is cleared, since the source no longer owns it.
  EXPECT_EQ(a.Append(b), 2);
  EXPECT_EQ(IdsOf(a), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetCurrentBook(), nullptr);
  EXPECT_EQ(a.GetCurrentBook(), second);
  EXPECT_EQ(a.Append(empty), 4);
  EXPECT_EQ(a.Append(a), 4);  // onto itself: nothing moves
  EXPECT_EQ(IdsOf(a), (std::vector<int32_t>{1, 2, 3, 4}));

  c.Add(new CNavObjBase(nullptr, 9));
  // Book 9 is deleted first. Unlike Append, Copy also takes over the current book.
  c.Copy(a);
  EXPECT_EQ(IdsOf(c), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(c.GetCurrentBook(), second);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetCurrentBook(), nullptr);
  // Copying an array onto itself must do nothing; deleting its own books first would leave none to
  // move.
  c.Copy(c);
  EXPECT_EQ(IdsOf(c), (std::vector<int32_t>{1, 2, 3, 4}));
  // The emptied array takes books again.
  a.Add(new CNavObjBase(nullptr, 5));
  EXPECT_EQ(IdsOf(a), (std::vector<int32_t>{5}));
}

}  // namespace
