/*
 * Checks the exported page of a multiple-choice question as text, against a golden file and lists
 * of expected fragments, and as behaviour, by loading it in a headless browser. HtmlQuestion
 * builds the same small course each time, with a view, three books, a host and its question page,
 * and then saves and reloads the question so that edited fields take effect. Body and Script run
 * the two writers into memory, and the tests search that text, compare it or assemble it into a
 * page. The browser pages report what happened through the document's own text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "publishing/HtmlOutput.h"
#include "publishing/testing/HeadlessBrowser.h"
#include "questions/MCQuestionPage.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/StorageTestFiles.h"
#include "testsupport/TestEnv.h"

namespace {

// A view over three books (ids 3, 4 and 9) showing a page of the third; the question's results go
// to it, and its page 5 holds the question.
class HtmlBooksView : public CModelView {
 public:
  CNavObjArray* GetBookList() override { return &books; }
  CNavObjBase* FindBook(int32_t bookId) const override { return books.FindBookById(bookId); }
  // The third book counts as the current one, which is how the question page finds the book for
  // its result. The size check covers the time before the fixture has added its books.
  CNavObjBase* GetCurrentPageBook() const override { return books.GetSize() > 2 ? books.GetAt(2) : nullptr; }
  CNavObjArray books;
};

// The GUID's fields joined by underscores, then book index 2 as "02" and page index 5 as "0005".
constexpr const char* kHtmlKey = "{12345678_9abc_def0_0102_030405060708}020005";

// A question of the kind on a 220 x 130 host; answers "First", "Second", ... with points 1, 2, ...
struct HtmlQuestion {
  // The host gets the rectangle 40, 30, 260, 160, which is 220 x 130. adjust runs after the
  // default fields are set and before the save, so a case can override any of them.
  explicit HtmlQuestion(int32_t kind, int32_t count = 4, int32_t randomized = 1,
                        const std::function<void(CMCQuestionData&)>& adjust = {})
      : host(&view) {
    // The maker has to be installed before Create asks for a child of this kind, or the cast below
    // would find no multiple-choice page.
    InstallChoiceQuestions();
    for (int32_t id : {3, 4, 9}) view.books.Add(new CNavObjBase(nullptr, id));
    CNavObjBase* book = view.books.GetAt(2);
    for (int i = 0; i < 6; ++i) book->AddNewPage("page", "", 0, 0);
    host.m_nKind = kind;
    host.m_nBookId = 9;
    host.m_pageGuid = book->GetPageGuid(5);
    EXPECT_TRUE(host.Create("QuestionBase", "Question", 0, CRect(40, 30, 260, 160), 1000));
    page = dynamic_cast<CMCQuestionPage*>(host.GetChild());
    EXPECT_NE(page, nullptr);
    CMCQuestionData& q = page->Question();
    GuidValue& g = q.m_guid.Value();
    g.Data1 = 0x12345678;
    g.Data2 = 0x9abc;
    g.Data3 = 0xdef0;
    for (uint8_t b = 0; b < 8; ++b) g.Data4[b] = static_cast<uint8_t>(b + 1);
    q.m_nAnswerCount = count;
    q.m_nColumns = 2;
    q.m_nRetries = 1;
    q.m_nRetryType = 0;
    q.m_nRandomized = randomized;
    const char* texts[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    // Texts exist for six answers; a larger count leaves the rest as they were. The points 1, 2, 3
    // and so on tell the answers apart in the ScoreIt calls.
    for (int32_t i = 0; i < count && i < 6; ++i) {
      q.m_answers[i].SetText(texts[i]);
      q.m_answers[i].m_nPoints = i + 1;
    }
    if (adjust) adjust(q);
    // Saving comes first because it writes the edited fields to the chunk; a load alone would
    // bring back the values from before the edits. The load then shuffles the answers and
    // registers the result under the GUID set above.
    host.UpdateDataChunk(1);
    host.UpdateDataChunk(0);
  }
  std::string Body() {
    storagetest::MemoryFile file;
    // The first button sits at 10, 10 inside the host, so with 5 and 7 added its DIV is written at
    // left 15, top 17, and 3 becomes the z-index.
    page->WriteHtmlBody(&file, "Q0", 5, 7, 3);
    return file.text;
  }
  std::string Script() {
    storagetest::MemoryFile file;
    page->WriteHtmlScript(&file, "Q0");
    return file.text;
  }

  // view stands before host because members are built in this order and host takes its address.
  // Destruction runs in reverse, so the page, which stores its result in a book as it goes, still
  // finds the books. page points to the host's child and is not deleted here.
  HtmlBooksView view;
  CQuestionBase host;
  CMCQuestionPage* page = nullptr;
};

// A carriage return is dropped only when a line feed follows, so a lone one stays and shows up as
// a difference from the golden text.
std::string HtmlUnixLines(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

bool HtmlEveryLineEndsInCrLf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

TEST(QuestionHtmlExport, FourAnswerOrderedQuestionMatchesTheGoldenFile) {
  HtmlQuestion q(kQuestionOrdered);
  // Body and script walk the answers by index and not by m_order, so the text is the same on each
  // run although the question is randomized; the shuffling is left to the browser.
  const std::string out = q.Body() + q.Script();
  // Line ends are checked on the raw output, because the comparison below drops the carriage
  // returns and would accept a bare line feed.
  EXPECT_TRUE(HtmlEveryLineEndsInCrLf(out));
  const std::string golden = testenv::ReadFileBytes(testenv::SourceDir() + "/src/questions/testing/OrderedQuestion.golden");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(HtmlUnixLines(out), golden);
}

// One case names a kind of question, a change to its fields and the part to write. Each text in
// present has to occur in that part, and no text in absent may.
struct HtmlCase {
  const char* what;
  int32_t kind;
  int32_t randomized;
  std::function<void(CMCQuestionData&)> adjust;
  bool body;  // which part: the body or the script
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

// GoogleTest finds this function through the type's namespace and prints the description where it
// would otherwise dump the object's bytes.
void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.what; }

class QuestionHtmlCases : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(QuestionHtmlCases, PartHoldsWhatTheQuestionAsksFor) {
  const HtmlCase& c = GetParam();
  HtmlQuestion q(c.kind, 3, c.randomized, c.adjust);
  const std::string text = c.body ? q.Body() : q.Script();
  for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << c.what << ": " << s << "\n" << text;
  for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": " << s << "\n" << text;
}

void HtmlHide(CMCQuestionData& q) { q.m_nHidden = 1; }

// The tests are named by index because a parameterized test name may hold letters, digits and
// underscores, while the descriptions contain spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionHtmlCases,
    ::testing::Values(
        HtmlCase{"a hidden question writes no body", kQuestionMultipleChoice, 1, HtmlHide, true, {}, {"<"}},
        HtmlCase{"a hidden question's Enable functions are empty", kQuestionMultipleChoice, 1, HtmlHide, false,
                 {"function Q0A0Enable(iEnable)\r\n{\r\n};\r\n", "function Q0A2Enable(iEnable)\r\n{\r\n};\r\n",
                  "function Q0Disable(bAll)"},
                 {"if(iEnable == 0)"}},
        HtmlCase{"not randomized: visible DIVs and no shuffling",
                 kQuestionMultipleChoice, 0, {}, true,
                 {"<DIV ID=Q0A0D STYLE=\"position:absolute;left:15;top:17;width:97;height:52;z-index:3\">\r\n",
                  "</DIV>\r\n\r\n", "</font>\r\n"},
                 {"visibility", "RANDX", "<SCRIPT"}},
        HtmlCase{"actions of id -2 are not called: the function ends after the iResult test",
                 kQuestionMultipleChoice, 1, {}, false,
                 {"  if(iResult == 0) { return; };\r\n};\r\n\r\nfunction Q0A1()",
                  "  if(iResult == 0) { return; };\r\n};\r\n\r\n"},
                 {"FB1", "FB2", "J1"}},
        HtmlCase{"actions other than -2 are called in the order first feedback, second feedback, jump",
                 kQuestionMultipleChoice, 1,
                 [](CMCQuestionData& q) {
                   // The second answer gets a jump and a first feedback but no second feedback, so
                   // the expected text shows both the order and the gap. kActionUndefined still
                   // counts as an action to export.
                   q.m_answers[1].m_jumpAction.m_nActionId = kActionJump;
                   q.m_answers[1].m_feedbackAction1.m_nActionId = kActionUndefined;
                 },
                 false, {"  if(iResult == 0) { return; };\r\n  Q0A1FB1();\r\n  Q0A1J1();\r\n};\r\n\r\n"},
                 {"Q0A0FB1", "Q0A1FB2", "Q0A2J1"}},
        HtmlCase{"multiple choice: the answer's type, one answer needed, Disable(0)",
                 kQuestionMultipleChoice, 1,
                 [](CMCQuestionData& q) {
                   for (int32_t i = 0; i < 3; ++i) q.m_answers[i].m_nType = i == 2 ? kAnswerCorrect : kAnswerIncorrect;
                 },
                 false,
                 {"GetTriesLeft('" + std::string(kHtmlKey) + "', 2, 0, 0, 0, 0, location.href)",
                  "GetTriesLeftMMC(1, '", "  iAnswerType = 0;\r\n", "  iAnswerType = 1;\r\n",
                  ", 2, 2, 3, iAnswerType, 0, location.href, 1);\r\n  Q0Disable(0)\r\n  if(iResult == 0)"},
                 {"Sequence", "iAnswerType = 3"}},
        HtmlCase{"multiple multiple: type plus 2, the correct answers needed, a correct answer disables itself",
                 kQuestionMultipleMultiple, 1,
                 [](CMCQuestionData& q) {
                   // Two correct answers make the needed count 2. Their type 1 is written as 3 and
                   // the second answer's 0 as 2, and that answer has no Disable lines of its own
                   // after Q0Disable(1).
                   q.m_answers[0].m_nType = kAnswerCorrect;
                   q.m_answers[2].m_nType = kAnswerCorrect;
                   q.m_nRetryType = 1;
                 },
                 false,
                 {"GetTriesLeftMMC(2, '", "  iAnswerType = 3;\r\n", "  iAnswerType = 2;\r\n",
                  ", 2, 0, 1, iAnswerType, 1, location.href, 2);\r\n  Q0Disable(1)\r\n  if(is_ie != 0)\r\n"
                  "    { document.Q0A0.Disable(); }\r\n   else\r\n",
                  ", 2, 1, 2, iAnswerType, 1, location.href, 2);\r\n  Q0Disable(1)\r\n  if(iResult == 0)"},
                 {"Sequence"}},
        HtmlCase{"the question's own font: face, points of its height and colour",
                 kQuestionMultipleChoice, 1,
                 [](CMCQuestionData& q) {
                   q.m_nUseFont = 1;
                   q.m_font.lfHeight = -16;
                   std::snprintf(q.m_font.lfFaceName, sizeof q.m_font.lfFaceName, "Arial");
                   q.m_nFontColor = 255;
                 },
                 true,
                 {"<PARAM name='FONTSIZE'  value='12'>", "<PARAM name='FACE'      value='Arial'>",
                  "<PARAM name='TEXTCOLOR' value='255'>"},
                 {"MS Sans Serif"}},
        HtmlCase{"a quote in an answer's text cannot end the applet's parameter",
                 kQuestionMultipleChoice, 1, [](CMCQuestionData& q) { q.m_answers[1].SetText("say \"no\" <b>"); },
                 true, {"value=\"say &quot;no&quot; &lt;b&gt;\">"}, {"\"no\""}}),
    [](const ::testing::TestParamInfo<HtmlCase>& info) { return "Case" + std::to_string(info.index); });

TEST(QuestionHtmlExport, AnswerScriptCallNamesTheButtonOrComplains) {
  HtmlQuestion q(kQuestionMultipleChoice, 4, 0);
  testing_support::CapturedMessages log;
  const std::string third = q.page->Question().m_answers[2].GetAnswerId();
  EXPECT_EQ(q.page->GetAnswerScriptCall("Q0", third), "Q0A2()");
  EXPECT_EQ(q.host.GetAnswerScriptName("Q4", third), "Q4A2()");
  EXPECT_TRUE(log.boxes.empty());
  // An id that no answer has gives an empty call and exactly one box; the check above shows that
  // the ids found raised none.
  EXPECT_EQ(q.page->GetAnswerScriptCall("Q0", "0000000000000000"), "");
  ASSERT_EQ(log.boxes.size(), 1u);
  EXPECT_EQ(log.boxes[0].text, "Can't find associated answer.");
  EXPECT_EQ(log.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
}

TEST(QuestionHtmlExport, AnswerScriptCallFollowsTheShuffledButtons) {
  HtmlQuestion q(kQuestionMultipleChoice, 4, 1);
  const auto& order = q.page->DisplayOrder();
  // order[p] is the answer at position p, so each answer is looked up by its id and has to come
  // back with the number of its position, whatever the shuffle gave.
  for (int32_t p = 0; p < 4; ++p) {
    const std::string id = q.page->Question().m_answers[order[p]].GetAnswerId();
    EXPECT_EQ(q.page->GetAnswerScriptCall("Q0", id), "Q0A" + std::to_string(p) + "()");
  }
}

TEST(QuestionHtmlExport, HtmlIdNamesTheBookAndThePageOfTheResult) {
  HtmlQuestion q(kQuestionMultipleChoice);
  EXPECT_EQ(q.page->GetHtmlId(), kHtmlKey);
  // The question's book outside the view's list, and a result on no page of the book.
  CNavObjBase other(nullptr, 9);
  // This book has the same id as the right one but is another object, so the view's list does not
  // find it, and both numbers in the key fall back to zeros.
  q.page->SetBook(&other);
  EXPECT_EQ(q.page->GetHtmlId(), "{12345678_9abc_def0_0102_030405060708}000000");
  // other is declared after q and so is destroyed first, while the page still stores its result in
  // its book when q goes. Clearing the book here keeps the page from reaching for one that is
  // gone.
  q.page->SetBook(nullptr);
  EXPECT_EQ(q.page->GetHtmlId(), "{12345678_9abc_def0_0102_030405060708}000000");
}

TEST(QuestionHtmlExport, HostHandsTheExportToItsChild) {
  HtmlQuestion q(kQuestionTrueFalse, 2);
  storagetest::MemoryFile file;
  q.host.WriteHeadHtml(&file);
  q.host.WriteOnUnload(&file, "Q7");
  EXPECT_EQ(file.text, "");
  q.host.WriteOnLoad(&file, "Q7");
  EXPECT_EQ(file.text, "Q7Disable(0);\r\n");
}

TEST(QuestionHtmlExport, QuestionKindsAreTheScoredOnesAndTheUnknown) {
  // Kinds -1 to 11 without a gap, each with the expected answer; one host serves them all, with
  // m_nKind changed between the calls.
  const std::vector<std::pair<int32_t, BOOL>> kinds = {{-1, 1}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 1}, {5, 1},
                                                       {6, 1},  {7, 0}, {8, 1}, {9, 0}, {10, 0}, {11, 1}};
  CQuestionBase host(nullptr);
  for (const auto& [kind, expected] : kinds) {
    host.m_nKind = kind;
    EXPECT_EQ(host.IsQuestionKind(), expected) << "kind " << kind;
  }
}

// ---- The page in a headless browser ------------------------------------------------------------

// The course's run-time library reduced to what the question calls; each APPLET gets a stub
// object with Disable, and the calls are kept for the report.
constexpr const char* kQuestionStubLibrary = R"(
var scriptErrors = [];
window.onerror = function (message) { scriptErrors.push(String(message)); };
var is_ie = 1;
var RANDX = [], RANDY = [];
var seen = [], tries = [], scored = [], disabled = [];
function SetSeen(key) { seen.push(key); }
function GetTriesLeft(key, maxTries, a, b, type, retryType, href) { tries.push(maxTries + '/' + type); return 0; }
function GetTriesLeftMMC(needed, key) { tries.push('mmc' + needed); return 1; }
function ScoreIt(key, maxTries, i, points, type, retryType, href, needed) {
  scored.push(i + ':' + points + ':' + type + ':' + needed); return 1;
}
function installApplets() {
  var applets = document.getElementsByTagName('applet');
  for (var k = 0; k < applets.length; ++k) {
    (function (name) { document[name] = { Disable: function () { disabled.push(name); } }; })(
        applets[k].getAttribute('name'));
  }
}
function report(n) {
  var shown = [];
  for (var i = 0; i < n; ++i) shown.push(document.getElementById('Q0A' + i + 'D').style.visibility === '' ? 'v' : 'h');
  document.body.textContent = 'RESULT ' + (scriptErrors.length ? 'errors ' + scriptErrors.join(' | ') : 'ok') +
      ' seen=' + seen.join(',') + ' tries=' + tries.join(',') + ' scored=' + scored.join(',') +
      ' disabled=' + disabled.join(',') + ' shown=' + shown.join('') + ' END';
}
)";

class QuestionHtmlInBrowser : public browsertest::HeadlessBrowserTest {};

TEST_F(QuestionHtmlInBrowser, OrderedQuestionPageRunsBesideTheLibrary) {
  HtmlQuestion q(kQuestionOrdered);
  browsertest::WriteText(m_folder + "/library.js", kQuestionStubLibrary);
  storagetest::MemoryFile onLoad;
  q.page->WriteOnLoad(&onLoad, "Q0");
  // The order matters. The library comes first because the question script calls SetSeen as it
  // loads. The applet stubs are installed after the body, when the APPLET tags exist, and the load
  // line and the two presses follow, because they call Disable on those stubs.
  const std::string page = "<html><head><script src=\"library.js\"></script>\r\n<script>\r\n" + q.Script() +
                           "</script></head><body>\r\n" + q.Body() + "<script>installApplets();\r\n" + onLoad.text +
                           "Q0A0(); Q0A2();\r\nreport(4);</script></body></html>\r\n";
  browsertest::WriteText(m_folder + "/question.htm", page);
  const std::string dom = browsertest::LoadInBrowser(m_folder, "question.htm");
  // The load disables all four (no tries left); answer 0 is due and scores as right, answer 2 is
  // out of sequence, disables all four again and scores as wrong; both disable their own applets.
  EXPECT_NE(dom.find(std::string("RESULT ok seen=") + kHtmlKey + " tries=2/1,mmc4,mmc4 scored=0:1:3:4,2:3:2:4 "
                     "disabled=Q0A0,Q0A1,Q0A2,Q0A3,Q0A0,Q0A0,Q0A1,Q0A2,Q0A3,Q0A2 shown=vvvv END"),
            std::string::npos)
      << dom;
}

// A shuffled question page as a current browser meets it: the program's own browser-detection
// script decides the branch (no stand-in sets is_ie), and nothing but the page declares what
// its scripts use. The browser must show every answer, each at one of the places the page's
// DIVs were written with.
TEST_F(QuestionHtmlInBrowser, ShuffledPageTakesTheCurrentBrowsersBranch) {
  HtmlQuestion q(kQuestionMultipleChoice, 4, 1);
  storagetest::MemoryFile detect;
  publishing::HtmlBrowserDetectScript(&detect);
  const std::string body = q.Body();
  std::vector<std::string> written;
  const std::regex div("<DIV ID=Q0A\\dD STYLE=\"position:absolute;left:(\\d+);top:(\\d+);");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), div); it != std::sregex_iterator(); ++it)
    written.push_back((*it)[1].str() + "px/" + (*it)[2].str() + "px");
  ASSERT_EQ(written.size(), 4u) << body;
  // Which DIV lands on which place is random, so both lists are sorted and compared as a whole.
  // Each side sorts as text, which gives the same order for these plain characters.
  std::sort(written.begin(), written.end());
  // The error handler stands in a script of its own ahead of the rest, so a failure in the
  // detection or shuffle script is reported. The last script reads places and visibility after the
  // shuffle has run.
  const std::string page =
      "<html><head><script>\r\nvar scriptErrors = [];\r\n"
      "window.onerror = function (message) { scriptErrors.push(String(message)); };\r\n</script>\r\n"
      "<script>\r\n" + detect.text + "</script></head><body>\r\n" + body +
      "<script>\r\nvar placed = [], shown = '';\r\n"
      "for (var i = 0; i < 4; ++i) { var e = document.getElementById('Q0A' + i + 'D');\r\n"
      "  placed.push(e.style.left + '/' + e.style.top);\r\n"
      "  shown += getComputedStyle(e).visibility === 'visible' ? 'v' : 'h'; }\r\n"
      "document.body.textContent = 'RESULT errors=' + scriptErrors.join(' | ') + ' is_ie=' + is_ie + ' shown=' + "
      "shown + ' placed=' + placed.sort().join(',') + ' END';\r\n</script></body></html>\r\n";
  browsertest::WriteText(m_folder + "/shuffled.htm", page);
  const std::string dom = browsertest::LoadInBrowser(m_folder, "shuffled.htm");
  std::string places;
  for (const std::string& w : written) places += (places.empty() ? "" : ",") + w;
  EXPECT_NE(dom.find("RESULT errors= is_ie=false shown=vvvv placed=" + places + " END"), std::string::npos) << dom;
}

}  // namespace
