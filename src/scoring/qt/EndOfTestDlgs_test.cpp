/*
 * Tests the end-of-test windows and the printed score against records built in memory, usually by
 * ScoredRun. Column and Headers turn a list into string vectors for comparison, and PdfWords reads
 * a printed PDF back as words with positions. EnsureInitialized is enough to fill a window's
 * lists; where pixels matter, the test also shows the window and processes events. When
 * CORVANE_DEMO_DIR is set, some tests save pictures there as well.
 */
#include "scoring/qt/EndOfTestDlgs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace {

// Guids differ in their first number alone, so equal arguments give matching ids: the Questions
// Left test ties a page to its question this way.
CGuid LeftGuid(int32_t d0) {
  CGuid g;
  g.SetFromInts(d0, 0x77, 0, 0);
  return g;
}

std::vector<std::string> Column(const CAppListCtrl* list, int column) {
  std::vector<std::string> out;
  // A missing list yields a text that no expectation contains, so the comparison fails readably
  // instead of crashing.
  if (list == nullptr) return {"(no list)"};
  for (int i = 0; i < list->rowCount(); ++i) out.push_back(list->GetItemText(i, column));
  return out;
}

std::vector<std::string> Headers(const CAppListCtrl* list) {
  std::vector<std::string> out;
  for (int c = 0; list && c < list->columnCount(); ++c) out.push_back(list->horizontalHeaderItem(c)->text().toStdString());
  return out;
}

// A run of n questions, every third one answered correctly, under three login values whose
// second is empty.
CScoreRecord ScoredRun(int n) {
  CScoreRecord r;
  r.m_strTitle = "Final Test";
  r.m_loginValues = {"Ann", "", "A7"};
  for (int i = 0; i < n; ++i) r.AddResult(1, LeftGuid(i + 1), i, LeftGuid(100 + i), "Question " + std::to_string(i + 1), 1, 0);
  r.StartTest();
  for (int i = 0; i < n; i += 3) {
    // q is a copy, so the changes count only after SetAt writes it back.
    CQuestionResult q = r.GetAt(i);
    q.m_nEarned = 2;
    q.m_nSeen = 1;
    q.SetDone();
    // Longer than the 80 characters the item list shows, so that the cut is exercised.
    q.SetValue(std::string(200, 'x'));
    r.SetAt(i, q);
  }
  // The totals are computed last, from the finished results. With n = 3 only question 1 is
  // answered, which makes 33.33%.
  r.ComputeTotals();
  return r;
}

// Pages count from 1; yMin grows downwards from the top of the page, 72 points to the inch.
struct Word {
  int page;
  double yMin;
  std::string text;
};

// The words of a PDF with their page and top in points, as pdftotext reads them.
std::vector<Word> PdfWords(const std::string& pdf) {
  const std::string html = pdf + ".html";
  std::vector<Word> words;
  if (testenv::RunProgram("/usr/bin/pdftotext", {"-bbox", pdf, html}, pdf + ".log") != 0) return words;
  std::ifstream in(html);
  std::string line;
  int page = 0;
  // The raw string has its own delimiter, re, because the pattern contains a closing parenthesis
  // followed by a quote, which would end a plain one early. Group 1 is the word's top, group 2 its
  // text.
  const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  while (std::getline(in, line)) {
    // Page tags precede their words, so the counter stands at 1 for the first page's words.
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word)) words.push_back({page, std::stod(m[1]), m[2]});
  }
  return words;
}

}  // namespace

TEST(EndOfTestDlgs, QuestionsLeftShowsOpenQuestionsAndEmptyTitlesForMissingBooks) {
  CNavObjArray books;
  auto* book = new CNavObjBase(nullptr, 1);
  // The book knows the page of question 2 (the same guid) but none for question 3, whose title
  // must come out empty. Question 1 is answered and so not listed at all.
  book->SetPageEntry(0, 1, LeftGuid(2), "Second page", "", 0, 0, 0, 0);
  book->SetPageCount(1);
  books.Add(book);
  CScoreRecord r = ScoredRun(3);
  CQuestionsLeftWnd wnd(&r, &books, nullptr);
  wnd.EnsureInitialized();
  EXPECT_EQ(wnd.windowTitle().toStdString(), "Questions Left");
  EXPECT_EQ(wnd.GetTemplateId(), 278u);
  EXPECT_EQ(Headers(wnd.List()), (std::vector<std::string>{"Question Name", "Question's Page Name"}));
  EXPECT_EQ(Column(wnd.List(), 0), (std::vector<std::string>{"Question 2", "Question 3"}));
  EXPECT_EQ(Column(wnd.List(), 1), (std::vector<std::string>{"Second page", ""}));
}

TEST(EndOfTestDlgs, ScoreShowsSummaryAndItemsWithValuesCutTo80) {
  CScoreRecord r = ScoredRun(3);
  CScoreWnd wnd(&r, nullptr);
  wnd.EnsureInitialized();
  EXPECT_EQ(wnd.GetTemplateId(), 240u);
  EXPECT_EQ(wnd.windowTitle().toStdString(), "Score");
  EXPECT_EQ(Headers(wnd.Items()),
            (std::vector<std::string>{"Question Name", "Correct/Incorrect", "Points", "Seen", "Answered", "Value"}));
  // Field 2 is absent because its login value is empty.
  EXPECT_EQ(Column(wnd.Summary(), 0),
            (std::vector<std::string>{"Test Name", "Field 1", "Field 3", "Total Questions", "Answered Correctly",
                                      "Percent Correct", "Points Earned", "Questions Seen", "Start Time",
                                      "Time Elapsed"}));
  EXPECT_EQ(Column(wnd.Summary(), 1)[5], "33.33%");
  EXPECT_EQ(Column(wnd.Items(), 1), (std::vector<std::string>{"Correct", "Incorrect", "Incorrect"}));
  EXPECT_EQ(Column(wnd.Items(), 5)[0], std::string(80, 'x'));
  // The row's data carries the whole percent, 33, beside the text 33.33%.
  EXPECT_EQ(wnd.Summary()->GetItemData(5), 33);
  // Cancel and the places of the compact layout stay out of sight; Print and OK show.
  EXPECT_TRUE(wnd.GetDlgItem(res::IDCANCEL)->isHidden());
  EXPECT_TRUE(wnd.GetDlgItem(res::IDC_SCORE_PLACE_OK)->isHidden());
  EXPECT_FALSE(wnd.GetDlgItem(res::IDC_SCORE_PRINT)->isHidden());
  wnd.show();
  QCoreApplication::processEvents();
  const QImage face = wnd.grab().toImage();
  EXPECT_FALSE(face.isNull());
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(face.save(QString::fromStdString(std::string(demo) + "/score-dialog.png")));
  }
}

// The itemized list as the screen shows it: every Value and Answered cell, short or long, is one
// line of ink (a second band of ink below the first is a wrapped value) that is the whole text as
// Qt's font metrics measure it, not cut with an ellipsis.
TEST(EndOfTestDlgs, ScoreItemsShowEachValueWholeOnOneLine) {
  CScoreRecord r;
  r.m_strTitle = "Final Test";
  const std::vector<std::string> values = {"Paris", "TRUE", "A=A;B=B;C=C;D=D;", "Answer 12", "LYON"};
  for (size_t i = 0; i < values.size(); ++i)
    r.AddResult(1, LeftGuid(static_cast<int32_t>(i) + 1), static_cast<int32_t>(i), LeftGuid(100 + static_cast<int32_t>(i)),
                "Question " + std::to_string(i + 1), 1, 0);
  r.StartTest();
  for (size_t i = 0; i < values.size(); ++i) {
    CQuestionResult q = r.GetAt(static_cast<int32_t>(i));
    q.m_nSeen = 1;
    // Question 4 stays unanswered, so the Answered column has both its texts to measure.
    if (i != 3) q.SetDone();
    q.SetValue(values[i]);
    r.SetAt(static_cast<int32_t>(i), q);
  }
  r.ComputeTotals();
  CScoreWnd wnd(&r, nullptr);
  // The window has to be shown and laid out, since the test works on real pixels and cell
  // rectangles.
  wnd.show();
  QCoreApplication::processEvents();
  CAppListCtrl* items = wnd.Items();
  ASSERT_NE(items, nullptr);
  // No row drawn selected: the ink looked at is the text's.
  items->clearSelection();
  QCoreApplication::processEvents();
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(wnd.grab().toImage().save(QString::fromStdString(std::string(demo) + "/score-values.png")));
  }
  const QFontMetrics metrics(items->font());
  for (int column : {4, 5}) {
    for (int row = 0; row < items->rowCount(); ++row) {
      const std::string text = items->GetItemText(row, column);
      SCOPED_TRACE(text);
      // The list scrolls sideways to the cell, as the learner would.
      const QModelIndex index = items->model()->index(row, column);
      items->scrollTo(index);
      QCoreApplication::processEvents();
      const QImage shot = items->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // Both the cell and the picture use viewport coordinates; the cell is clipped to what was
      // grabbed.
      const QRect cell = items->visualRect(index).intersected(shot.rect());
      ASSERT_FALSE(cell.isEmpty());
      int bands = 0;
      bool inInk = false;
      // The edges start crossed over, so the first ink pixel sets both, and a cell without ink
      // ends with a width below the text's and fails.
      int left = cell.right(), right = cell.left();
      for (int y = cell.top(); y <= cell.bottom(); ++y) {
        bool ink = false;
        for (int x = cell.left(); x <= cell.right(); ++x) {
          // Gray levels from 96 up count as background, which leaves out faint smoothing at the
          // letters' edges.
          if (qGray(shot.pixel(x, y)) >= 96) continue;
          ink = true;
          left = std::min(left, x);
          right = std::max(right, x);
        }
        // A band begins where ink follows a blank row: ink in rows 5 to 14 and again in 18 to 27
        // makes 2, the sign of a wrapped value.
        if (ink && !inInk) ++bands;
        inInk = ink;
      }
      EXPECT_EQ(bands, 1) << "row " << row << ", column " << column;
      // The ink spans the text's whole advance (a cut text ends early with its ellipsis).
      const int advance = metrics.horizontalAdvance(QString::fromStdString(text));
      // A fifth is allowed for the blank sides of the letters: an advance of 50 pixels needs at
      // least 40 of ink.
      EXPECT_GE(right - left + 1, advance * 8 / 10) << "row " << row << ", column " << column;
    }
  }
}

// A learner whose desktop speaks German or French, a test started in the afternoon: the Score
// window's start time reads as the date command writes "%A, %B %d, %Y, %I:%M:%S%p" in the C
// locale, English names and "PM" included.
TEST(EndOfTestDlgs, ScoreWindowShowsTheStartTimeTheSameInEveryDesktopLanguage) {
  const char* oldTz = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer getenv gave.
  const std::string savedTz = oldTz ? oldTz : "";
  // Central European time, one hour ahead of UTC in winter, given as a rule so that no zone
  // database is needed. Both dates below fall in winter, so 15:47:19 UTC has to read 04:47:19PM.
  const std::string zone = "CET-1CEST,M3.5.0,M10.5.0/3";
  setenv("TZ", zone.c_str(), 1);
  tzset();
  for (const char* language : {"de", "fr"}) {
    SCOPED_TRACE(language);
    const testenv::DesktopLocale desktop(language);
    if (!desktop.Active()) CORVANE_SKIP_UNLESS_CI(desktop.Why());
    // 4 March and 16 December 2026 at 15:47:19 UTC.
    for (const int64_t t : {int64_t{1772639239}, int64_t{1797436039}}) {
      CScoreRecord r = ScoredRun(2);
      // Set after ScoredRun has called StartTest, so this fixed time is what the window reads.
      r.m_tStartTime = t;
      const std::string expected = testenv::DateCommandText(t, "%A, %B %d, %Y, %I:%M:%S%p", zone);
      // Makes sure the reference text itself has the PM that some locales leave out.
      ASSERT_NE(expected.find("PM"), std::string::npos) << expected;
      CScoreWnd wnd(&r, nullptr);
      wnd.EnsureInitialized();
      const std::vector<std::string> names = Column(wnd.Summary(), 0);
      const std::vector<std::string> values = Column(wnd.Summary(), 1);
      ASSERT_EQ(names.size(), values.size());
      ASSERT_GE(names.size(), 2u);
      // Time Elapsed comes last, so the start time is the row before it.
      EXPECT_EQ(names[names.size() - 2], "Start Time");
      EXPECT_EQ(values[values.size() - 2], expected);
    }
  }
  // A TZ that was unset is unset again rather than left empty; tzset then makes the change take
  // effect.
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(EndOfTestDlgs, PrintedScoreKeepsItsLinesAndContinuesOneInchDownPage2) {
  // poppler-utils (scripts/setup.sh) reads the printed page back.
  if (::access("/usr/bin/pdftotext", X_OK) != 0) CORVANE_SKIP_UNLESS_CI("pdftotext is not installed");
  const std::string pdf = testenv::MakeTempDir("print") + "/score.pdf";
  // 60 lines of 50 pixels (a sixth of an inch at 300 dpi) take 3000 of the 3150 usable, and the
  // blocks above them push the end onto page 2.
  CScoreRecord r = ScoredRun(60);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setResolution(300);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  // Without margins, printer.height() is the whole sheet and the positions in the PDF count from
  // the paper's edge, as the checks below assume.
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  ASSERT_TRUE(painter.begin(&printer));
  const int pages = PaintScore(painter, r, printer.logicalDpiX(), printer.logicalDpiY(), printer.height(),
                               [&printer] { return printer.newPage(); });
  painter.end();
  EXPECT_EQ(pages, 2);

  const std::vector<Word> words = PdfWords(pdf);
  ASSERT_FALSE(words.empty()) << "pdftotext read nothing from " << pdf;
  // The pointers returned point into words, which must stay unchanged from here on.
  auto first = [&](const std::string& text) -> const Word* {
    for (const Word& w : words)
      if (w.text == text) return &w;
    return nullptr;
  };
  const Word* title = first("Final");
  const Word* results = first("Results:");
  const Word* field3 = nullptr;
  // Two neighbouring words are needed, as Field also begins the line of field 1.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i].text == "Field" && words[i + 1].text == "3") field3 = &words[i];
  const Word* detail = first("Detail");
  ASSERT_TRUE(title && results && field3 && detail);
  // Page 1 from the top: the title half an inch down, then the results, fields 1 and 3, the detail.
  EXPECT_EQ(title->page, 1);
  // The title is drawn at 150 + 25 = 175 pixels, which at 300 dpi is 42 points, or 36 + 6.
  EXPECT_NEAR(title->yMin, 36 + 6, 6);
  EXPECT_LT(title->yMin, results->yMin);
  EXPECT_LT(results->yMin, field3->yMin);
  EXPECT_LT(field3->yMin, detail->yMin);
  // The list goes on at the top of page 2, one inch down.
  double top2 = 1e9;
  for (const Word& w : words)
    if (w.page == 2) top2 = std::min(top2, w.yMin);
  EXPECT_NEAR(top2, 72, 6);
  const Word* last = nullptr;
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i].text == "Question" && words[i + 1].text == "60") last = &words[i];
  ASSERT_TRUE(last);
  EXPECT_EQ(last->page, 2);
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_EQ(testenv::RunProgram("/usr/bin/pdftoppm", {"-r", "60", "-png", pdf, std::string(demo) + "/score-print"}, pdf + ".ppm.log"), 0);
  }
}

TEST(EndOfTestDlgs, CompactLayoutKeepsTheSummaryWithTheButtonsBelowIt) {
  CScoreRecord r = ScoredRun(3);
  CScoreWnd wnd(&r, nullptr);
  wnd.EnsureInitialized();
  const int fullHeight = wnd.height();
  wnd.CompactLayout();
  EXPECT_TRUE(wnd.Items()->isHidden());
  EXPECT_TRUE(wnd.GetDlgItem(res::IDC_SCORE_ITEMS_LABEL)->isHidden());
  EXPECT_FALSE(wnd.Summary()->isHidden());
  const struct {
    int button, place;
  } moved[] = {{res::IDCANCEL, res::IDC_SCORE_PLACE_CANCEL},
               {res::IDC_SCORE_PRINT, res::IDC_SCORE_PLACE_PRINT},
               {res::IDOK, res::IDC_SCORE_PLACE_OK}};
  for (const auto& m : moved) EXPECT_EQ(wnd.GetDlgItem(m.button)->geometry(), wnd.GetDlgItem(m.place)->geometry()) << m.button;
  EXPECT_TRUE(wnd.GetDlgItem(res::IDCANCEL)->isHidden());
  // Shorter, with OK inside it and below the summary.
  const QRect ok = wnd.GetDlgItem(res::IDOK)->geometry();
  EXPECT_LT(wnd.height(), fullHeight - 100);
  EXPECT_LT(ok.bottom(), wnd.height());
  EXPECT_GT(ok.top(), wnd.Summary()->geometry().bottom());
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    wnd.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wnd.grab().save(QString::fromStdString(std::string(demo) + "/score-compact.png")));
  }
}

TEST(EndOfTestDlgs, APrinterThatFailsIsToldAndNothingIsPrinted) {
  CScoreRecord r = ScoredRun(3);
  CScoreWnd wnd(&r, nullptr);
  wnd.EnsureInitialized();
  // A PDF printer whose file cannot be made: the job does not start.
  const std::string missing = testenv::MakeTempDir("print-fails") + "/no-such-folder/score.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(missing));
  struct Case {
    const char* name;
    QPrinter* printer;
    std::string message;
  } cases[] = {{"no device", nullptr, "GetPrinterDC Failed!"}, {"job does not start", &printer, "STARTDOC escape problem!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case, so that exactly one box belongs to it.
    testing_support::CapturedMessages boxes;
    wnd.PrintOn(c.printer);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_TRUE(boxes.boxes[0].type & platform::kMbIconStop);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST(EndOfTestDlgs, PrintGoesThroughThePrintDialogAndCancelPrintsNothing) {
  CScoreRecord r = ScoredRun(3);
  CScoreWnd wnd(&r, nullptr);
  wnd.EnsureInitialized();
  testing::internal::CaptureStderr();
  {
    // The answer is given in advance, so the print dialog ends with Cancel instead of waiting for
    // a person.
    testing_support::ScopedAnswers answers("cancel");
    static_cast<QPushButton*>(wnd.GetDlgItem(res::IDC_SCORE_PRINT))->click();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("-> cancel"), std::string::npos) << log;
  // No message box was logged either: a cancelled dialog must return before PrintOn.
  EXPECT_EQ(log.find("message:"), std::string::npos) << log;
}
