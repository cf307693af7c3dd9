/*
 * Checks the rows, texts and printed lines made from a score record against literal expected
 * values. Each test fills a CScoreRecord by hand, either through AddResult followed by SetResult
 * for the outcome of a question, or by setting the totals directly. It then passes the record to
 * the report functions and compares cells through CellsOf. The start time is written in local
 * time, so the fixture fixes the time zone before each test and removes the setting afterwards.
 */
#include "scoring/ScoreReport.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "testsupport/TestEnv.h"

namespace {

// Only the first integer varies, so equal arguments give equal GUIDs. The tests use small numbers
// for pages and 101 upwards for questions, which keeps the two apart.
CGuid ReportGuid(int32_t d0) {
  CGuid g;
  g.SetFromInts(d0, 0x5C, 0, 0);
  return g;
}

using Cells = std::vector<std::string>;

// Drops each row's data number, so a test that cares about it must compare it separately, as the
// summary test does.
std::vector<Cells> CellsOf(const std::vector<CReportRow>& rows) {
  std::vector<Cells> out;
  for (const CReportRow& r : rows) out.push_back(r.cells);
  return out;
}

// Edits a local result and puts it back with SetAt. Passing false for done leaves the flag as it
// was; it does not clear it.
void SetResult(CScoreRecord& record, int32_t i, int32_t earned, int32_t seen, bool done, const std::string& value) {
  CQuestionResult q = record.GetAt(i);
  q.m_nEarned = earned;
  q.m_nSeen = seen;
  if (done) q.SetDone();
  q.SetValue(value);
  record.SetAt(i, q);
}

// tzset makes the C library read the changed TZ. A test may set another zone in its body, since
// TearDown drops whatever is set.
class ScoreReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

}  // namespace

TEST_F(ScoreReportTest, QuestionsLeftListsOpenResultsWithTheirPageTitles) {
  CNavObjArray books;
  auto* book = new CNavObjBase(nullptr, 5);
  book->SetPageEntry(0, 5, ReportGuid(1), "Intro page", "", 0, 0, 0, 0);
  book->SetPageCount(1);
  books.Add(book);
  CScoreRecord r;
  r.AddResult(5, ReportGuid(1), 1, ReportGuid(101), "On a page", 1, 0);
  r.AddResult(5, ReportGuid(1), 2, ReportGuid(102), "Done", 1, 0);
  // Book 5 is there but has no page with GUID 9. The next result is the reverse: a known page GUID
  // under book 8, which is not in the array. Both keep their row and lose only the title.
  r.AddResult(5, ReportGuid(9), 3, ReportGuid(103), "Page gone", 1, 0);
  r.AddResult(8, ReportGuid(1), 4, ReportGuid(104), "Book gone", 1, 0);
  SetResult(r, 1, 1, 1, true, "");
  EXPECT_EQ(CellsOf(QuestionsLeftRows(r, &books)),
            (std::vector<Cells>{{"On a page", "Intro page"}, {"Page gone", ""}, {"Book gone", ""}}));
  EXPECT_EQ(CellsOf(QuestionsLeftRows(r, nullptr)),
            (std::vector<Cells>{{"On a page", ""}, {"Page gone", ""}, {"Book gone", ""}}));
}

TEST_F(ScoreReportTest, ItemRowsShowSignedPointsAndCutValues) {
  CScoreRecord r;
  r.AddResult(1, ReportGuid(1), 1, ReportGuid(101), "Plus", 1, 0);
  r.AddResult(1, ReportGuid(2), 2, ReportGuid(102), "Minus", 1, 0);
  // Gets no SetResult, so it shows a fresh result: 0 points count as "Incorrect", because only
  // points above 0 are correct.
  r.AddResult(1, ReportGuid(3), 3, ReportGuid(103), "Zero", 1, 0);
  SetResult(r, 0, 2, 1, true, std::string(200, 'v'));
  SetResult(r, 1, -3, 1, true, "b");
  EXPECT_EQ(CellsOf(ScoreItemRows(r)),
            (std::vector<Cells>{{"Plus", "Correct", "2", "Seen", "Answered", std::string(80, 'v')},
                                {"Minus", "Incorrect", "-3", "Seen", "Answered", "b"},
                                {"Zero", "Incorrect", "0", "Not Seen", "Not Answered", ""}}));
}

TEST_F(ScoreReportTest, SummaryRowsSkipEmptyLoginValuesAndCarryTheirNumbers) {
  CScoreRecord r;
  r.m_strTitle = "Final";
  r.m_loginValues = {"Ann", "", "A7"};
  // The record holds no results, so the expected rows can come only from these stored totals.
  r.m_nTotalQuestions = 3;
  r.m_nAnsweredCorrectly = 2;
  r.m_nTotalEarned = -1;
  r.m_nQuestionsSeen = 3;
  r.m_tStartTime = 957362820;  // Wednesday 3 May 2000 14:07 UTC
  // 90061 seconds: 25 hours, 1 minute and 1 second, which must not wrap into a day.
  r.m_tElapsed = 25 * 3600 + 61;
  const std::vector<CReportRow> rows = ScoreSummaryRows(r);
  EXPECT_EQ(CellsOf(rows), (std::vector<Cells>{{"Test Name", "Final"},
                                               {"Field 1", "Ann"},
                                               {"Field 3", "A7"},
                                               {"Total Questions", "3"},
                                               {"Answered Correctly", "2"},
                                               {"Percent Correct", "66.67%"},
                                               {"Points Earned", "-1"},
                                               {"Questions Seen", "3"},
                                               {"Start Time", "Wednesday, May 03, 2000, 02:07:00PM"},
                                               {"Time Elapsed", "25:01:01"}}));
  std::vector<int64_t> data;
  for (const CReportRow& row : rows) data.push_back(row.data);
  // Two correct out of three is 66.67 as text, rounded, but 66 as the row's number, with the
  // fraction dropped. Text and time rows carry 0.
  EXPECT_EQ(data, (std::vector<int64_t>{0, 0, 0, 3, 2, 66, -1, 3, 0, 0}));
  // The printed form leaves out the test name and pads each label to 18 characters, the length of
  // "Answered Correctly".
  EXPECT_EQ(PrintedSummaryLines(r),
            (std::vector<std::string>{"Field 1           : Ann", "Field 3           : A7", "Total Questions   : 3",
                                      "Answered Correctly: 2", "Percent Correct   : 66.67%", "Points Earned     : -1",
                                      "Questions Seen    : 3",
                                      "Start Time        : Wednesday, May 03, 2000, 02:07:00PM",
                                      "Time Elapsed      : 25:01:01"}));
  CScoreRecord none;
  // Without login values the percent row moves up to index 3. No questions must give 0, not a
  // division by zero.
  EXPECT_EQ(ScoreSummaryRows(none)[3].cells[1], "0.00%");
}

TEST_F(ScoreReportTest, ElapsedCountsTotalHours) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {25 * 3600, "25:00:00"}, {-5, "00:00:00"}};
  // 3661 seconds is one hour, one minute and one second; a negative time reads as zero.
  for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.seconds), c.text) << c.seconds;
}

TEST_F(ScoreReportTest, DetailLinePiecesStayInTheirColumns) {
  CScoreRecord r;
  r.AddResult(1, ReportGuid(1), 1, ReportGuid(101), std::string(300, 'N'), 1, 0);
  r.AddResult(1, ReportGuid(2), 2, ReportGuid(102), "Short", 1, 0);
  // Every piece is too long or just fits: -1234567 is cut to the six characters "-12345", and "Not
  // Seen" fills its eight columns, so "No" follows without a blank.
  SetResult(r, 0, -1234567, 0, false, std::string(200, 'v'));
  SetResult(r, 1, 5, 1, true, "abc");
  //                  0         1         2         3         4         5         6         7
  //                  0123456789012345678901234567890123456789012345678901234567890123456789012345
  EXPECT_EQ(PrintedDetailLine(r.GetAt(0)), std::string(29, 'N') + " Incorrect -12345 Not SeenNo        vvvvvvvvvv");
  EXPECT_EQ(PrintedDetailLine(r.GetAt(1)), "Short                         Correct   5      Seen    Yes       abc");
  // The columns before the value take 30, 10, 7, 8 and 10 characters, blanks included, which puts
  // it at 65, under its heading.
  EXPECT_EQ(std::string(kPrintedDetailHeader).find("Value"), 65u);
}

// A learner whose desktop speaks German or French, a test started in the afternoon: the Score
// window's start time and the printed summary's read with English names and the afternoon's
// "PM", as the date command writes the format in the C locale.
TEST_F(ScoreReportTest, StartTimeReadsTheSameInEveryDesktopLanguage) {
  // POSIX zone texts count westwards, so CET-1 is one hour ahead of UTC; summer time runs from the
  // last Sunday in March to the last in October.
  const std::string zone = "CET-1CEST,M3.5.0,M10.5.0/3";
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
  // In this zone the local hours are 16, 16 and 23, so all three are "PM" and stay on the same
  // date.
  const int64_t afternoons[] = {
      1772639239,  // Wednesday 4 March 2026, 15:47:19 UTC ("März")
      1797436039,  // Wednesday 16 December 2026, 15:47:19 UTC ("décembre")
      1754600709,  // Thursday 7 August 2025, 21:05:09 UTC ("août"), summer time
  };
  for (const char* language : {"", "de", "fr"}) {
    SCOPED_TRACE(language);
    // Declared inside the loop so that one language's locale object is gone before the next is
    // made; the empty language makes none.
    std::optional<testenv::DesktopLocale> desktop;
    if (*language) {
      desktop.emplace(language);
      if (!desktop->Active()) CORVANE_SKIP_UNLESS_CI(desktop->Why());
    }
    for (const int64_t t : afternoons) {
      SCOPED_TRACE(t);
      const std::string expected = testenv::DateCommandText(t, "%A, %B %d, %Y, %I:%M:%S%p", zone);
      ASSERT_FALSE(expected.empty());
      // Guards the reference itself: without "PM" in it, a match would prove nothing about the
      // afternoon marker.
      ASSERT_NE(expected.find("PM"), std::string::npos) << expected;
      EXPECT_EQ(StartTimeText(t), expected);
      CScoreRecord r;
      r.m_tStartTime = t;
      const std::vector<CReportRow> rows = ScoreSummaryRows(r);
      // Stops before size() - 2 could wrap around. Counting from the end finds the start time,
      // just before the elapsed time, however many login rows come first.
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(rows[rows.size() - 2].cells, (Cells{"Start Time", expected}));
      const std::vector<std::string> lines = PrintedSummaryLines(r);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2], "Start Time        : " + expected);
    }
  }
}
