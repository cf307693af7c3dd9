/*
 * Checks the course-level HTML writers by building small courses, writing them to a file, loading
 * them back and comparing the text that the writers put into a memory file. LoadedCourse holds the
 * reopened course; ScriptOf or WriteTocHtmlPage gives the text that Matches and Count then search.
 * The tests on the browser fixture put the same output beside a stub of the run-time library, load
 * it in a headless browser and compare what the page reports. The strip setting is a global shared
 * by the tests, so one that turns it on turns it off straight after the writer has run.
 */
#include "publishing/CourseHtml.h"

#include <gtest/gtest.h>

#include <regex>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/Ascii.h"
#include "platform/MessageBox.h"
#include "publishing/testing/HeadlessBrowser.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestFiles.h"
#include "scoring/TestCfg.h"
#include "scoring/testing/TestCfgRows.h"
#include "testsupport/TestEnv.h"

namespace publishing {
namespace {

using coursebuilder::BookDef;
using coursebuilder::CourseBuilder;
using coursebuilder::PageDef;

// A question object of the page: its question id, GUID word and report name.
CDataChunk QuestionObject(int32_t questionId, int32_t guidWord, const std::string& reportName) {
  CDataChunk chunk = modeltest::ObjectChunk("MC");
  chunk.SetInt(13002, questionId);
  chunk.SetInt(13022, guidWord);
  chunk.SetInt(13023, 0x5151);
  chunk.SetInt(13024, 0);
  chunk.SetInt(13025, 0);
  // Several tests overwrite this same field on a finished book to try awkward report names.
  chunk.SetString(13008, reportName);
  return chunk;
}

// A book whose pages hold the given numbers of questions; names "<book>-<n>".
BookDef QuestionBook(const std::string& file, int32_t id, const std::vector<int>& perPage) {
  std::vector<PageDef> pages;
  // n runs on over the pages and is not reset, so {2, 1} gives ids 2000 and 2001 on the first page
  // and 2002 on the second. The question ids repeat from book to book; the GUID words, id * 100 +
  // n, stay apart as long as a book has no more than 100 questions.
  int n = 0;
  for (size_t p = 0; p < perPage.size(); ++p) {
    PageDef page;
    page.title = file + " page " + std::to_string(p);
    for (int q = 0; q < perPage[p]; ++q, ++n)
      page.objects.push_back(QuestionObject(2000 + n, id * 100 + n, file + "-" + std::to_string(n)));
    pages.push_back(page);
  }
  BookDef book = modeltest::OneBook(pages, id);
  book.fileName = file;
  book.title = file;
  return book;
}

// A course reopened from its file. The books are loaded from pmt, which is declared first and so
// is destroyed after them.
struct LoadedCourse {
  CPmtFile pmt;
  CNavObjArray books;
  bool Open(const CourseBuilder& builder) {
    const std::string path = modeltest::WriteCourse(builder);
    // Stops at the first step that fails, so the books are loaded only from an opened file whose
    // tables are in memory.
    if (path.empty() || !pmt.OpenFile(path, 0) || !pmt.LoadTables()) return false;
    books.LoadCourseBooks(&pmt);
    return true;
  }
};

using ScriptRow = testcfgtest::Row;

// The configuration sub-file "T.TST" holding the rows.
void AddTestConfiguration(CourseBuilder& builder, const std::vector<ScriptRow>& rows) {
  CTestCfg cfg;
  cfg.SetTitle("Quiz");
  testcfgtest::AddRows(cfg, rows);
  // A failed ASSERT in a helper ends the helper alone; the calling test goes on and fails later,
  // where the configuration is missed.
  ASSERT_TRUE(builder.AddSubfile("T.TST", cfg.Format()));
}

// The default name is the one AddTestConfiguration stores under. The memory file is new for each
// call, so the text is that of a single run.
std::string ScriptOf(LoadedCourse& course, const std::string& cfgName = "T.TST") {
  storagetest::MemoryFile file;
  WriteTestScript(course.books, cfgName, &course.pmt, &file);
  return file.text;
}

// Gives the first capture group of every match, or the whole match when the pattern has no group.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterators keep a pointer to the expression, so it must be a named object that outlives the
  // loop.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
  return found;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search restarts one character on, not after the match, so overlapping finds count
  // separately: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CourseHtmlNames, StoredNameKeptEmptyOneFromThePageFile) {
  PageDef named;
  named.title = "named";
  named.htmlName = "intro.htm";
  PageDef plain;
  plain.title = "plain";
  CourseBuilder builder;
  BookDef book = modeltest::OneBook({named, plain}, 0x10);
  book.guid = coursebuilder::GuidFromInts(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  ASSERT_TRUE(builder.AddBook(book));
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  CNavObjBase& b = *course.books.GetAt(0);
  EXPECT_EQ(b.GetPageHtmlName(0), "intro.htm");
  EXPECT_EQ(b.GetDefaultPageHtmlName(0), "intro.htm");
  EXPECT_EQ(b.GetPageHtmlName(1), "");
  // The second page has no stored name, so its default is made from the page file's name: the last
  // two characters go, the dot stays and "htm" follows.
  const std::string file = b.GetPageFileName(1);
  ASSERT_EQ(file.substr(file.size() - 3), ".PG");
  EXPECT_EQ(b.GetDefaultPageHtmlName(1), file.substr(0, file.size() - 2) + "htm");
  // The book has two pages, so 5, -1 and 7 are out of range: reading gives an empty name and
  // setting leaves no trace.
  EXPECT_EQ(b.GetDefaultPageHtmlName(5), "");
  EXPECT_EQ(b.GetPageHtmlName(-1), "");
  b.SetPageHtmlName(1, "second.htm");
  b.SetPageHtmlName(7, "nowhere.htm");
  EXPECT_EQ(b.GetDefaultPageHtmlName(1), "second.htm");
  EXPECT_EQ(b.GetPageHtmlName(7), "");
  ASSERT_TRUE(b.SetCurrentPage(1));
  EXPECT_EQ(b.GetCurrentPageHtmlName(), "second.htm");
  const std::string guid = b.GetGuid().ToString(0, 0, 1);
  EXPECT_EQ(guid.find('-'), std::string::npos);
  // The first word appears as it stands. The second, 0x05060708, gives its low half 0708 and then
  // 0506. The last two come byte by byte from the low end: 0x090A0B0C as 0c0b and 0a09, 0x0D0E0F10
  // as 100f0e0d.
  EXPECT_EQ(b.GetHtmlFileName(), "01020304_0708_0506_0c0b_0a09100f0e0d.htm");
}

TEST(CourseTestScript, ForwardBooksNumberTheirQuestionsOnward) {
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(QuestionBook("ONE.NAV", 1, {3, 2})));
  ASSERT_TRUE(builder.AddBook(QuestionBook("TWO.NAV", 2, {2, 3})));
  // Both books hold five questions but are asked for three, so only the first three of each may be
  // registered. For TWO.NAV that means both questions of its first page and one of its second.
  AddTestConfiguration(builder, {{1, "ONE.NAV", 3, 0}, {1, "TWO.NAV", 3, 0}});
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  const std::string script = ScriptOf(course);
  EXPECT_EQ(Matches(script, "RegisterScore\\('[^']*',-1,-1,-1,'[^']*','([^']*)'\\);"),
            (std::vector<std::string>{"ONE.NAV-0", "ONE.NAV-1", "ONE.NAV-2", "TWO.NAV-0", "TWO.NAV-1", "TWO.NAV-2"}));
  // Element index, page index and question number: the second book goes on from 3.
  EXPECT_EQ(Matches(script, "Randomizer\\[Randomizer.length\\]=\"1(\\d{13})\";"),
            (std::vector<std::string>{"000000000" "0000", "000000000" "0001", "000000000" "0002",
                                      "001000000" "0003", "001000000" "0004", "001000001" "0005"}));
  EXPECT_EQ(Matches(script, "QuestionsToAsk\\[QuestionsToAsk.length\\]=(\\d+);"), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(Count(script, "FirstQuestionInBook[FirstQuestionInBook.length]=ScoreGuid.length;"), 2);
  // The sort belongs to the closing block, so it appears once however many books there are.
  EXPECT_EQ(Count(script, "Randomizer.sort(Compare);"), 1);
}

TEST(CourseTestScript, RandomBookDrawsPerPageAndDashesQuotes) {
  CourseBuilder builder;
  BookDef book = QuestionBook("R.NAV", 3, {2, 1});
  // This is the third question, the only one on the second page; its name holds both kinds of
  // quote.
  book.pages[1].objects[0].SetString(13008, "He said \"hi\", it's");
  ASSERT_TRUE(builder.AddBook(book));
  // The first row is not included but still takes an index, so the entries of R.NAV start with
  // "1001": a fixed 1, then element index 001.
  AddTestConfiguration(builder, {{0, "NONE.NAV", 0, 0}, {1, "R.NAV", 0, 1}});
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  const std::string script = ScriptOf(course);
  // One draw for each of the two pages, not for each of the three questions. Questions 0 and 1
  // follow the same draw, so a page's questions stay together when the entries are sorted.
  EXPECT_EQ(Count(script, "iRandom=Math.round(Math.random()*1000);"), 2);
  EXPECT_EQ(Matches(script, "=\"1001\"\\+iRandom\\+\"(\\d{7})\";"),
            (std::vector<std::string>{"0000000", "0000001", "0010002"}));
  EXPECT_EQ(Count(script, "'He said -hi-, it-s'"), 1);
  EXPECT_EQ(Matches(script, "BookQuestionOrder\\[BookQuestionOrder.length\\]=(\\d+);"), (std::vector<std::string>{"1"}));
}

TEST(CourseTestScript, ShortNamesWhenStripping) {
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(QuestionBook("S.NAV", 4, {1})));
  AddTestConfiguration(builder, {{1, "S.NAV", 0, 0}});
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  // Set just for the one call: left on, it would give the later tests short names where they look
  // for the long ones.
  g_DebugStripJSWhiteSpace = 1;
  const std::string script = ScriptOf(course);
  g_DebugStripJSWhiteSpace = 0;
  EXPECT_EQ(Count(script, "RegisterScore("), 0);
  EXPECT_EQ(Count(script, "F733431X('"), 1);
  EXPECT_EQ(Count(script, "arr2216[arr2216.length]=\"1"), 1);
  EXPECT_EQ(Count(script, "Randomizer"), 0);
}

TEST(CourseTestScript, UnloadedConfigurationGivesTheClosingBlockOnly) {
  CourseBuilder builder;
  ASSERT_TRUE(builder.AddBook(QuestionBook("S.NAV", 4, {1})));
  ASSERT_TRUE(builder.AddSubfile("BAD.TST", "not a test configuration\r\n"));
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  // Two ways of not loading: the sub-file is absent, or it is there but its text is no
  // configuration.
  for (const char* name : {"MISSING.TST", "BAD.TST"}) {
    const std::string script = ScriptOf(course, name);
    // The variable belongs to the opening of a loaded test, so its absence shows that the script
    // starts directly with the closing block.
    EXPECT_EQ(script.find("var iRandom;"), std::string::npos) << name;
    EXPECT_EQ(script.substr(0, 18), "function Compare(a") << name;
    EXPECT_EQ(Count(script, "if(strWork.charAt(0)=='0')"), 3) << name;
  }
}

TEST(CourseTestScript, EmptyTestsAreReportedAndTheScriptCompleted) {
  struct EmptyCase {
    std::vector<ScriptRow> rows;
    const char* box;
  };
  // The first case has a row that is not included. The second has included rows, but one names a
  // book the course lacks and the other a book whose single page has no questions.
  const EmptyCase cases[] = {
      {{{0, "Q.NAV", 0, 0}}, "This test does not have any books included in it."},
      {{{1, "NOPE.NAV", 0, 0}, {1, "E.NAV", 0, 0}}, "None of the books included in this\ntest have any questions in them."},
  };
  for (const EmptyCase& c : cases) {
    CourseBuilder builder;
    ASSERT_TRUE(builder.AddBook(QuestionBook("Q.NAV", 5, {1})));
    ASSERT_TRUE(builder.AddBook(QuestionBook("E.NAV", 6, {0})));
    AddTestConfiguration(builder, c.rows);
    LoadedCourse course;
    ASSERT_TRUE(course.Open(builder));
    // Made anew for each case, so the count of one box below is that of this case alone.
    testing_support::CapturedMessages log;
    const std::string script = ScriptOf(course);
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text, c.box);
    // The type word carries more than the icon, so the other bits are masked off before comparing.
    EXPECT_EQ(log.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
    // Thirteen characters, the carriage return among them, so the line ending is checked as well.
    EXPECT_EQ(script.substr(0, 13), "var iRandom;\r");
    EXPECT_EQ(Count(script, "RegisterScore("), 0);
    EXPECT_EQ(Count(script, "Randomizer.sort(Compare);"), 1);
  }
}

TEST(CourseToc, PagesBeforeTheFirstChapterAreUnderChapterZero) {
  CourseBuilder builder;
  BookDef book;
  book.fileName = "T.NAV";
  book.title = "Tom's \"best\" book";
  book.bookId = 5;
  book.AddPage("first");
  // Three pages with the middle one hidden and no chapter start, so both visible pages belong
  // under chapter 0.
  book.AddPage("hidden one").hidden = 1;
  book.AddPage("quote \" page");
  ASSERT_TRUE(builder.AddBook(book));
  BookDef chaptered = QuestionBook("C.NAV", 6, {0, 0});
  // The chapter starts at the second page, so the first one still falls under chapter 0 of its
  // book and B1C1 gets a single link.
  chaptered.pages[1].chapterStart = 1;
  chaptered.pages[1].chapterTitle = "Part two";
  ASSERT_TRUE(builder.AddBook(chaptered));
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  storagetest::MemoryFile file;
  WriteTocHtmlPage(course.books, &file, "My </script> course");
  const std::string& page = file.text;
  EXPECT_EQ(Count(page, "B0 = insFld(foldersTree, gFld(\"Tom\\'s \\\"best\\\" book\", \"\"))\r\n"), 1);
  EXPECT_EQ(Count(page, "  B0C0 = B0\r\n"), 1) << "chapter 0 is defined before its first use";
  // A script variable must have its value before insDoc uses it, so the order of the two lines
  // matters as much as their presence.
  EXPECT_LT(page.find("B0C0 = B0"), page.find("insDoc(B0C0"));
  EXPECT_EQ(Count(page, "insDoc(B0C0, gLnk(3, "), 2) << "the hidden page is left out";
  EXPECT_EQ(Count(page, "gLnk(3, \"quote \\\" page\""), 1);
  EXPECT_EQ(Count(page, "B0C1"), 0);
  EXPECT_EQ(Count(page, "  B1C1 = insFld(B1, gFld(\"Part two\", \"\"))\r\n"), 1);
  EXPECT_EQ(Count(page, "insDoc(B1C1, "), 1);
  // Count is case-sensitive and looks at the whole page, so the page's own closing tags must not
  // use this lower-case spelling either.
  EXPECT_EQ(Count(page, "</script>"), 0) << "a title cannot close the script";
  EXPECT_EQ(page.substr(0, 8), "<html>\r\n");
  EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
}

// ---- Loading the pages in a headless browser ------------------------------------------------

// The run-time script library the published course brings, reduced to what the pages call:
// it keeps what they register and reports every script error.
constexpr const char* kStubLibrary = R"(
var scriptErrors = [];
window.onerror = function (message) { scriptErrors.push(String(message)); };
function gFld(title, link) { return { title: title, link: link, kids: [] }; }
function insFld(parent, child) { parent.kids.push(child); return child; }
function gLnk(kind, title, link) { return { title: title, link: link }; }
function insDoc(parent, doc) { parent.kids.push(doc); return doc; }
var foldersTree;
var treeReady = false;
function initializeDocument() { treeReady = true; }
var ScoreGuid = [], ScorePage = [], ScoreReportName = [];
var FirstQuestionInBook = [], LastQuestionInBook = [], BookQuestionOrder = [], QuestionsToAsk = [];
var Randomizer = [];
function RegisterScore(key, a, b, c, page, name) { ScoreGuid.push(key); ScorePage.push(page); ScoreReportName.push(name); }
var arr9313 = FirstQuestionInBook, arr0212 = LastQuestionInBook, arr6114 = BookQuestionOrder;
var arr5415 = QuestionsToAsk, arr2216 = Randomizer, F733431X = RegisterScore;
function reportToc() {
  var book = foldersTree.kids[0];
  document.body.textContent = 'RESULT ' + (scriptErrors.length ? 'errors ' + scriptErrors.join(' | ') : 'ok') +
      ' ready=' + treeReady + ' course=' + foldersTree.title + ' book=' + book.title +
      ' link=' + book.kids[book.kids.length - 1].link + ' END';
}
function reportScript() {
  document.body.textContent = 'RESULT ' + (scriptErrors.length ? 'errors ' + scriptErrors.join(' | ') : 'ok') +
      ' order=' + Randomizer.join(',') + ' names=' + ScoreReportName.join(',') + ' END';
}
)";

// The URL standard's percent-decoding, which a browser applies to a javascript: link's text
// before it runs it: "%" and two hexadecimal digits become that byte; any other "%" stays.
std::string PercentDecodedAsTheBrowserDoes(const std::string& text) {
  // Decodes in one pass: the result of an escape is not looked at again, so "50%2541" becomes
  // "50%41" and not "50A".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. A "%" in the last two places gets -1 here and is
    // copied as it stands.
    const int hi = i + 2 < text.size() ? ascii::HexValue(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? ascii::HexValue(text[i + 2]) : -1;
    if (text[i] == '%' && hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

using browsertest::LoadInBrowser;
using browsertest::WriteText;

// Puts the stub library into the test's folder, where the pages load it by its relative name.
class CourseHtmlInBrowser : public browsertest::HeadlessBrowserTest {
 protected:
  void SetUp() override {
    HeadlessBrowserTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself.
    if (IsSkipped()) return;
    WriteText(m_folder + "/library.js", kStubLibrary);
  }
};

TEST_F(CourseHtmlInBrowser, TableOfContentsLoadsWithoutScriptErrors) {
  CourseBuilder builder;
  BookDef book;
  book.fileName = "T.NAV";
  book.title = "Tom's \"best\" book";
  book.bookId = 5;
  book.AddPage("first");
  // "%41" would reach the script as "A" if the link kept it as it stands.
  book.AddPage("a \"quoted\" page</script>").htmlName = "it's 50%41.htm";
  ASSERT_TRUE(builder.AddBook(book));
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  storagetest::MemoryFile file;
  WriteTocHtmlPage(course.books, &file, "Course \"One\"");
  std::string page = file.text;
  const size_t head = page.find("  <head>\r\n");
  ASSERT_NE(head, std::string::npos);
  // The marker is ten characters long with its line end, so the library lands first in the head
  // and its functions exist before the page's own scripts call them.
  page.insert(head + 10, "<script src=\"library.js\"></script>\r\n");
  const size_t body = page.find("  </body>");
  ASSERT_NE(body, std::string::npos);
  // At the end of the body the page's scripts have run, so the report sees the finished tree and
  // any errors they raised.
  page.insert(body, "<script>reportToc();</script>\r\n");
  WriteText(m_folder + "/toc.htm", page);
  const std::string dom = LoadInBrowser(m_folder, "toc.htm");
  const std::string result = "RESULT ok ready=true course=Course \"One\" book=Tom's \"best\" book link=";
  // The link is cut out between the fixed start of the report and " END", because it is compared
  // after decoding and not as it stands.
  const size_t at = dom.find(result), end = dom.find(" END", at);
  ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << dom;
  // A javascript: link runs as the browser percent-decodes it: the page name must come out whole.
  const std::string link = dom.substr(at + result.size(), end - at - result.size());
  EXPECT_EQ(PercentDecodedAsTheBrowserDoes(link), "javascript:showIt(\"it\\'s 50%41.htm\");") << link;
}

TEST_F(CourseHtmlInBrowser, TestScriptRunsBesideTheLibrary) {
  CourseBuilder builder;
  BookDef questions = QuestionBook("Q.NAV", 8, {2, 1});
  questions.pages[0].objects[1].SetString(13008, "say \"no\"");
  ASSERT_TRUE(builder.AddBook(questions));
  AddTestConfiguration(builder, {{1, "Q.NAV", 0, 0}});
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  // Runs once with the long names and once with the short ones; the stub library defines both for
  // the same arrays, so the result must be equal.
  for (int strip : {0, 1}) {
    g_DebugStripJSWhiteSpace = strip;
    const std::string script = ScriptOf(course);
    g_DebugStripJSWhiteSpace = 0;
    WriteText(m_folder + "/test.htm", "<html><head><script src=\"library.js\"></script>\r\n<script>\r\n" + script +
                                          "</script></head><body><script>reportScript();</script></body></html>\r\n");
    const std::string dom = LoadInBrowser(m_folder, "test.htm");
    // The entries were written as long digit strings; order=0,1,2 shows that the closing block has
    // sorted them and cut them down to plain question numbers.
    EXPECT_NE(dom.find("RESULT ok order=0,1,2 names=Q.NAV-0,say -no-,Q.NAV-2 END"), std::string::npos)
        << "strip " << strip << ": " << dom;
  }
}

// The character codes of each text, "." between codes and "," between texts: what the browser
// registered can be compared whatever characters the names hold.
std::string CharCodesOf(const std::vector<std::string>& texts) {
  // {"ab", "c"} gives "97.98,99". Only digits, dots and commas appear, which come through the
  // browser's page dump unchanged.
  std::string out;
  for (size_t t = 0; t < texts.size(); ++t) {
    if (t) out += ",";
    for (size_t i = 0; i < texts[t].size(); ++i)
      out += (i ? "." : "") + std::to_string(static_cast<unsigned char>(texts[t][i]));
  }
  return out;
}

// Report and page names are the author's text: whatever they hold, each question registers
// with its names as written (quotes dashed), and the script block stays whole.
TEST_F(CourseHtmlInBrowser, NamesOfAnyTextRegisterTheirQuestions) {
  // Each text strains the script in its own way: a final backslash would take the closing quote
  // with it, a line break would end the string, the script tags and comment openers would move the
  // end of the block, and the blanks around "=" could fall to the strip filters.
  const std::vector<std::string> names = {"ends in \\", "two\r\nlines", "a </script> inside", "x, y = z",
                                          "<!--<script", "<!-- <script>"};
  CourseBuilder builder;
  BookDef questions = QuestionBook("N.NAV", 9, {2, 2, 2});
  // Two questions to a page: name 3 goes to page 1, object 1.
  for (size_t i = 0; i < names.size(); ++i) questions.pages[i / 2].objects[i % 2].SetString(13008, names[i]);
  questions.pages[1].htmlName = "it's.htm";
  questions.pages[2].htmlName = "third.htm";
  ASSERT_TRUE(builder.AddBook(questions));
  AddTestConfiguration(builder, {{1, "N.NAV", 0, 0}});
  LoadedCourse course;
  ASSERT_TRUE(course.Open(builder));
  // This page has no stored name, so the expected one is read from the loaded book.
  const std::string firstPage = course.books.GetAt(0)->GetDefaultPageHtmlName(0);
  const std::string expectedNames = CharCodesOf(names);
  const std::string expectedPages = CharCodesOf({firstPage, firstPage, "it's.htm", "it's.htm", "third.htm", "third.htm"});
  for (int strip : {0, 1}) {
    g_DebugStripJSWhiteSpace = strip;
    const std::string script = ScriptOf(course);
    g_DebugStripJSWhiteSpace = 0;
    // The page reports character codes instead of the names, because names holding tags or quotes
    // would be changed in the dumped page.
    WriteText(m_folder + "/names.htm",
              "<html><head><script src=\"library.js\"></script>\r\n<script>\r\n" + script +
                  "</script></head><body><script>\r\n"
                  "function codes(list) { return list.map(function (s) { var c = []; for (var i = 0; i < s.length; "
                  "++i) c.push(s.charCodeAt(i)); return c.join('.'); }).join(','); }\r\n"
                  "document.body.textContent = 'RESULT errors=' + scriptErrors.length + ' names=' + "
                  "codes(ScoreReportName) + ' pages=' + codes(ScorePage) + ' END';\r\n"
                  "</script></body></html>\r\n");
    const std::string dom = LoadInBrowser(m_folder, "names.htm");
    EXPECT_NE(dom.find("RESULT errors=0 names=" + expectedNames + " pages=" + expectedPages + " END"),
              std::string::npos)
        << "strip " << strip << ": " << dom << "\nscript:\n" << script;
  }
}

}  // namespace
}  // namespace publishing
