/*
 * Writes two pieces of a course's browser output: a contents page whose script builds a folder
 * tree, and the script that registers the questions of a test. WriteTocHtmlPage gives each book a
 * script variable and passes its name to WriteTocEntries, which hangs the chapters and pages below
 * it. WriteTestScript matches the elements of a test configuration to books by file name and
 * writes a sort key for each question it registers. The closing block then sorts those keys in the
 * browser and cuts them down to question numbers.
 */
#include "publishing/CourseHtml.h"

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/HtmlLine.h"
#include "foundation/TextUtil.h"
#include "publishing/HtmlOutput.h"
#include "scoring/TestCfg.h"

namespace publishing {

namespace {

constexpr uint32_t kMsgCourseHtml = 37100;

// Report names go into single-quoted script strings: their quotes become dashes (whatever else
// could end the string or the script block is escaped where they are written).
std::string DashedQuotes(std::string text) {
  for (char& c : text)
    if (c == '"' || c == '\'') c = '-';
  return text;
}

// Compare works on strings, so the leading digits of a key decide first. After the sort only the
// last four characters count, less up to three leading zeros: "0012" becomes "12" and "0000"
// becomes "0". A question number must therefore fit in four digits.
const char* const kClosingBlock[] = {
    "function Compare(a,b) {  if (a < b) { return -1 ; } else {  if (a > b) { return 1 ; } else { return 0 ; }}};",
    "Randomizer.sort(Compare);",
    "for(i=0 ; i < Randomizer.length ; i++)",
    "{ var iLength;",
    "  var strWork = Randomizer[i];",
    "  iLength = strWork.length;",
    "  strWork = strWork.substring(iLength-4, iLength+1);",
    "  iLength = strWork.length;",
    "  if(strWork.charAt(0) == '0') { strWork = strWork.substring(1, iLength); };",
    "  if(strWork.charAt(0) == '0') { strWork = strWork.substring(1, iLength); };",
    "  if(strWork.charAt(0) == '0') { strWork = strWork.substring(1, iLength); };",
    "  Randomizer[i] = strWork;",
    "};",
};

// The browser decodes %XX sequences of a javascript: link before it runs the script, so a "%"
// of a page name is written as "%25" to reach the script as it stands.
std::string PercentSafe(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%25") : std::string(1, c);
  return out;
}

// The comparison is exact and the first match wins; null entries are passed over, and null comes
// back when no book has the name.
CNavObjBase* BookByFileName(CNavObjArray& books, const std::string& name) {
  for (int32_t i = 0; i < books.GetSize(); ++i)
    if (CNavObjBase* book = books.GetAt(i); book && book->GetFileName() == name) return book;
  return nullptr;
}

}  // namespace

// Chapters are numbered from 1 within each book. For variable B0, the first chapter start defines
// B0C1 under B0, and the pages from there to the next start go into B0C1.
void WriteTocEntries(CNavObjBase& book, CFile* file, const std::string& folderVariable) {
  const char* v = folderVariable.c_str();
  uint32_t chapter = 0;
  // Pages before the first chapter start are filed under chapter 0, which no chapter line
  // defines: it is the book's own folder.
  for (int32_t p = 0; p < book.GetPageCount() && !book.IsChapterStart(p); ++p) {
    // One visible page is enough to need the C0 line, and hidden pages alone need none.
    if (book.IsPageHidden(p)) continue;
    WriteHtmlLine(file, FormatText("  %sC0 = %s", v, v));
    break;
  }
  for (int32_t p = 0; p < book.GetPageCount(); ++p) {
    if (book.IsChapterStart(p)) {
      // Done even when the starting page is hidden, because later visible pages of the chapter
      // refer to this folder.
      ++chapter;
      WriteHtmlLine(file, FormatText("  %sC%u = insFld(%s, gFld(\"%s\", \"\"))", v, chapter, v,
                                     EscapeJsString(book.GetChapterTitle(p)).c_str()));
    }
    if (!book.IsPageHidden(p)) {
      // The page name sits in a string inside a string inside a link: escaped for the link, the
      // inner string, then the outer.
      const std::string name = EscapeJsString(EscapeJsString(PercentSafe(book.GetDefaultPageHtmlName(p))));
      WriteHtmlLine(file, FormatText("    insDoc(%sC%u, gLnk(3, \"%s\", \"javascript:showIt(\\\"%s\\\");\"));", v,
                                     chapter, EscapeJsString(book.GetPageTitle(p)).c_str(), name.c_str()));
    }
  }
}

void WriteTocHtmlPage(CNavObjArray& books, CFile* file, const std::string& courseTitle) {
  WriteHtmlLine(file, "<html>");
  WriteHtmlLine(file, "  <head>");
  WriteHtmlLine(file, "  <TITLE>Table of Contents</TITLE>");
  HtmlNoCacheMeta(file);
  WriteHtmlLine(file, "<STYLE>BODY { background:white;color:black;font-family:Arial;};</STYLE>");
  HtmlScriptOpen(file);
  // A click on a page entry ends up here: the window that opened the contents shows the page, then
  // the contents window closes.
  WriteHtmlLine(file, "function showIt(page)");
  WriteHtmlLine(file, "{ javascript:self.opener.showPage(page);");
  WriteHtmlLine(file, "  self.close();");
  WriteHtmlLine(file, "};");
  WriteHtmlLine(file, "");
  // The root has to be defined before the books, which are inserted into it by name.
  WriteHtmlLine(file, FormatText("   foldersTree = gFld(\"%s\", \"\");", EscapeJsString(courseTitle).c_str()));
  for (int32_t n = 0; n < books.GetSize(); ++n) {
    CNavObjBase* book = books.GetAt(n);
    if (!book) continue;
    // Taken from the array index, so names stay unique even when a null entry leaves a gap.
    const std::string variable = "B" + std::to_string(n);
    WriteHtmlLine(file, FormatText("%s = insFld(foldersTree, gFld(\"%s\", \"\"))", variable.c_str(),
                                   EscapeJsString(book->GetTitle()).c_str()));
    WriteTocEntries(*book, file, variable);
  }
  // Comes last, when the whole tree has been defined.
  WriteHtmlLine(file, "     initializeDocument();");
  HtmlScriptClose(file);
  WriteHtmlLine(file, "  </head>");
  WriteHtmlLine(file, "  <body bgcolor=white>");
  WriteHtmlLine(file, "  </body>");
  WriteHtmlLine(file, "</html>");
}

// Each book that passes the checks adds one entry to FirstQuestionInBook, LastQuestionInBook,
// BookQuestionOrder and QuestionsToAsk, so the four stay parallel. A check that skips a book must
// come before the first of these writes. If the configuration does not load, only the closing
// block is written.
void WriteTestScript(CNavObjArray& books, const std::string& testCfgName, CPmtFile* courseFile, CFile* file) {
  CHtmlLine line;
  line.SetAllFilters(1);
  AddJsShortNames(line);
  auto write = [&](const std::string& text) {
    line.Set(text);
    line.WriteLine(file);
  };
  CTestCfg cfg;
  cfg.SetCourseFile(courseFile);
  if (cfg.Load(testCfgName)) {
    books.HasNoQuestions();
    write("var iRandom;");
    // Runs on across books, so that questions of different books get different numbers.
    uint32_t number = 0;
    int included = 0;
    bool anyQuestions = false;
    for (int32_t i = 0; i < cfg.GetSize(); ++i) {
      const CTestCfgElement e = cfg.GetElement(i);
      if (e.GetInclude() != 1) continue;
      // Counted before the book is looked up, so the messages at the end can tell a test without
      // included books from one whose books yield no questions.
      ++included;
      const int32_t order = e.GetOrder();
      CNavObjBase* book = BookByFileName(books, e.GetBookFile());
      if (!book || order < 0 || order > 2) continue;
      const CScoreRecord& record = book->GetScoreRecord();
      const uint32_t questions = static_cast<uint32_t>(record.GetSize());
      if (questions == 0) continue;
      anyQuestions = true;
      // A negative count in the file asks for all, as 0 does.
      const uint32_t asked = static_cast<uint32_t>(std::max(e.GetToBeAsked(), 0));
      // With 20 questions in the book, a request for 5 gives 5, while 0 or 30 gives 20.
      const uint32_t toAsk = asked == 0 || asked > questions ? questions : asked;
      // Order 0 goes through just the first toAsk questions; orders 1 and 2 go through them all
      // and leave the limit to QuestionsToAsk. For 5 out of 20 that is 5 against 20.
      const uint32_t walk = order == 0 ? toAsk : questions;
      write("FirstQuestionInBook[FirstQuestionInBook.length] = ScoreGuid.length;");
      const int32_t bookIndex = books.Find(book);
      int32_t previousPage = -1;
      for (uint32_t q = 0; q < walk; ++q) {
        const CQuestionResult& result = record.GetAt(static_cast<int32_t>(q));
        const uint32_t questionNumber = number++;
        const int32_t page = book->FindPageOfRecord(result);
        if (page < 0) continue;
        // Drawn once for a run of questions on the same page, so these share the random part of
        // their keys and sort by question number among themselves.
        if (page != previousPage) write("iRandom = Math.round(Math.random()*1000);");
        previousPage = page;
        const std::string key = QuestionHtmlKey(result.GetQuestionGuid(), bookIndex, page);
        write(FormatText("RegisterScore('%s', -1, -1, -1, '%s', '%s');", key.c_str(),
                         EscapeJsString(book->GetDefaultPageHtmlName(page)).c_str(),
                         EscapeJsString(DashedQuotes(result.GetReportName())).c_str()));
        // The element index leads the key, which keeps books in configuration order. For element
        // 2, page 5, question 12 and a drawn 640, order 1 gives "10026400050012"; the other orders
        // put 000 in place of the random part, giving "10020000050012", so pages keep their order.
        if (order == 1)
          write(FormatText("Randomizer[Randomizer.length]=\"1%03u\" + iRandom + \"%03u%04u\";",
                           static_cast<unsigned>(i), static_cast<unsigned>(page), questionNumber));
        else
          write(FormatText("Randomizer[Randomizer.length]=\"1%03u000%03u%04u\";", static_cast<unsigned>(i),
                           static_cast<unsigned>(page), questionNumber));
      }
      // The browser reads this length after the book's RegisterScore calls, as it read the first
      // index before them.
      write("LastQuestionInBook[LastQuestionInBook.length] = ScoreGuid.length - 1;");
      write(FormatText("BookQuestionOrder[BookQuestionOrder.length]   = %u;", static_cast<unsigned>(order)));
      write(FormatText("QuestionsToAsk[QuestionsToAsk.length]   = %u;", toAsk));
      write("");
    }
    if (included == 0)
      AppMessageBox(kMsgCourseHtml + 1, "This test does not have any books included in it.", platform::kMbIconStop);
    else if (!anyQuestions)
      AppMessageBox(kMsgCourseHtml + 2, "None of the books included in this\ntest have any questions in them.",
                    platform::kMbIconStop);
  }
  for (const char* text : kClosingBlock) write(text);
}

}  // namespace publishing
