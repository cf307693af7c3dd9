/*
 * Checks the score line at two levels: the free functions that format times and join the
 * switched-on items, and whole CDBScoreDisplay objects that load flags and read a running test's
 * record. The first group passes hand-filled records straight to the functions and compares exact
 * text. The second stores flags through UpdateDataChunk(1), installs a query that answers with a
 * local book, and loads with UpdateDataChunk(0) to have the line made. The query and the TZ
 * variable are shared by the whole process, so the tests that set them put them back at their end.
 */
#include "questions/ScoreDisplay.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"
#include "testsupport/TestEnv.h"

namespace {

// Each item is used directly as an index, so it must lie in 0 to 17. Login values count up from
// kScoreLogin1: kScoreLogin1 + 7 is place 9, the last one before kScoreFileName.
ScoreFlags FlagsOn(std::initializer_list<int32_t> items) {
  ScoreFlags flags{};
  for (int32_t item : items) flags[static_cast<size_t>(item)] = 1;
  return flags;
}

ScoreFlags AllFlags() {
  ScoreFlags flags{};
  flags.fill(1);
  return flags;
}

// Two login values are filled in for each record, so a case that needs others, or none, has to
// replace them.
CScoreRecord RecordOf(int64_t elapsed, uint32_t correct, double percent) {
  CScoreRecord r;
  r.m_loginValues = {"Smith", "John"};
  r.m_tElapsed = elapsed;
  r.m_nAnsweredCorrectly = correct;
  r.m_dPercentCorrect = percent;
  return r;
}

TEST(ScoreDisplay, TextTable) {
  struct Case {
    const char* what;
    ScoreFlags flags;
    bool inTest;
    CScoreRecord record;
    std::string expected;
  };
  CScoreRecord full = RecordOf(3 * 3600 + 4 * 60 + 5, 3, 75.4);
  // The empty value stands between two filled ones to show that it leaves no doubled separator:
  // the line must read "Smith, Blue".
  full.m_loginValues = {"Smith", "", "Blue"};
  full.m_strFileName = "final.tst";
  full.m_strTitle = "Final Test";
  // This is 90423 seconds, just over a day, so the limit reads "1 Days, 01 Hours, 07 Minutes, 03
  // Seconds", where the elapsed format would give 25 hours.
  full.m_tTimeLimit = 86400 + 3600 + 7 * 60 + 3;
  full.m_nTotalQuestions = 4;
  full.m_nTotalEarned = 12;
  full.m_nQuestionsSeen = 4;
  const Case cases[] = {
      {"outside a test, whatever the flags", AllFlags(), false, RecordOf(725, 1, 50), "No Test Nav Object"},
      {"every flag 0", ScoreFlags{}, true, RecordOf(725, 1, 50), ""},
      {"zero counts are left out, a percent of 0 shows",
       FlagsOn({kScoreAnsweredCorrectly, kScoreSeen, kScoreTotalQuestions, kScorePoints, kScorePercent}), true,
       RecordOf(0, 0, 0), "0%"},
      {"login value 1, elapsed time and percent", FlagsOn({kScoreLogin1, kScoreElapsed, kScorePercent}), true,
       RecordOf(12 * 60 + 5, 1, 50), "Smith, 12 Minutes, 05 Seconds, 50%"},
      {"25 hours 7 minutes 3 seconds", FlagsOn({kScoreElapsed}), true, RecordOf(25 * 3600 + 7 * 60 + 3, 0, -1),
       "25 Hours, 07 Minutes, 03 Seconds"},
      {"a time limit of 0 never shows; an elapsed time of 0 neither", FlagsOn({kScoreTimeLimit, kScoreElapsed}),
       true, RecordOf(0, 0, -1), ""},
      {"login values past those the learner has, and empty ones, are left out",
       FlagsOn({kScoreLogin1, kScoreLogin1 + 1, kScoreLogin1 + 2, kScoreLogin1 + 7}), true, full, "Smith, Blue"},
      {"points below 0 read as negative, a negative elapsed time is left out", FlagsOn({kScorePoints, kScoreElapsed}),
       true, [] {
         CScoreRecord r = RecordOf(-5, 0, -1);
         r.m_nTotalEarned = -3;
         return r;
       }(),
       "-3"},
      {"every generated item in its order", AllFlags(), true, [&] {
         // Without login values the line holds only the other items. Their order is not that of
         // the flags: the file name (place 10) and title (16) come before the elapsed time (0).
         CScoreRecord r = full;
         r.m_loginValues.clear();
         return r;
       }(),
       "final.tst, Final Test, 03 Hours, 04 Minutes, 05 Seconds, 1 Days, 01 Hours, 07 Minutes, 03 Seconds, 4, 3, "
       "12, 4, 75%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null record is how ComposeScoreText learns that no test runs.
    EXPECT_EQ(ComposeScoreText(c.flags, c.inTest ? &c.record : nullptr), c.expected);
  }
}

TEST(ScoreDisplay, TimeFormats) {
  struct Case {
    int64_t seconds;
    const char* elapsed;
    const char* limit;
  };
  // The values sit on the borders: 3600 is the first to show hours, and 86400 the first where the
  // two formats part, 24 hours against 1 day.
  const Case cases[] = {
      {59, "00 Minutes, 59 Seconds", "00 Minutes, 59 Seconds"},
      {3600, "01 Hours, 00 Minutes, 00 Seconds", "01 Hours, 00 Minutes, 00 Seconds"},
      {86399, "23 Hours, 59 Minutes, 59 Seconds", "23 Hours, 59 Minutes, 59 Seconds"},
      {86400, "24 Hours, 00 Minutes, 00 Seconds", "1 Days, 00 Hours, 00 Minutes, 00 Seconds"},
      {3 * 86400 + 5, "72 Hours, 00 Minutes, 05 Seconds", "3 Days, 00 Hours, 00 Minutes, 05 Seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatScoreElapsed(c.seconds), c.elapsed) << c.seconds;
    EXPECT_EQ(FormatScoreTimeLimit(c.seconds), c.limit) << c.seconds;
  }
}

// The start item reads as the Score window writes it, "%A, %B %d, %Y, %I:%M:%S%p" as the date
// command gives it in the C locale, whatever language the learner's desktop speaks: an afternoon
// keeps its "PM" and a month its English name.
TEST(ScoreDisplay, StartTimeReadsTheSameInEveryDesktopLanguage) {
  const char* oldTz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned. Afterwards
  // oldTz only tells whether TZ was set at all.
  const std::string savedTz = oldTz ? oldTz : "";
  // A POSIX rule, one hour ahead of UTC and two in summer, so 15:47:19 UTC in March must read
  // 04:47:19PM.
  const std::string zone = "CET-1CEST,M3.5.0,M10.5.0/3";
  setenv("TZ", zone.c_str(), 1);
  tzset();
  for (const char* language : {"", "de", "fr"}) {
    SCOPED_TRACE(language);
    std::optional<testenv::DesktopLocale> desktop;
    // The empty name leaves the optional unset, and that round runs in the locale the process
    // already has.
    if (*language) {
      desktop.emplace(language);
      if (!desktop->Active()) CORVANE_SKIP_UNLESS_CI(desktop->Why());
    }
    // 4 March and 16 December 2026 at 15:47:19 UTC, 1 September 2001 at 01:46:40 UTC.
    for (const int64_t t : {int64_t{1772639239}, int64_t{1797436039}, int64_t{1'000'000'000}}) {
      SCOPED_TRACE(t);
      const std::string expected = testenv::DateCommandText(t, "%A, %B %d, %Y, %I:%M:%S%p", zone);
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(FormatScoreStartTime(t), expected);
      // The same text must also come through the composed line, alone and with no separator added.
      CScoreRecord r;
      r.m_tStartTime = t;
      EXPECT_EQ(ComposeScoreText(FlagsOn({kScoreStartTime}), &r), expected);
    }
  }
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

class ScoreTestView : public CModelView {};

TEST(ScoreDisplay, LoadsFlagsAndFontAndReadsTheTestBooksScore) {
  ScoreTestView view;
  CQuestionBase host(&view);
  CNavObjBase testBook(nullptr, 9);
  CScoreRecord& record = testBook.GetScoreRecord();
  record.m_loginValues = {"Jones"};
  record.AddResult(9, CGuid(), 1, CGuid(), "Q1", 1, 0);
  record.StartTest();
  // GetAt fills a local object, so the changed points reach the record only through SetAt.
  CQuestionResult answered = record.GetAt(0);
  answered.m_nEarned = 10;
  record.SetAt(0, answered);

  CDBScoreDisplay stored(&host);
  stored.Flags()[kScoreLogin1] = 1;
  stored.Flags()[kScorePercent] = 1;
  stored.Font().SetFaceName("Arial");
  stored.UpdateDataChunk(1);

  CDBScoreDisplay display(&host);
  // Handing over the chunk stands in for saving and reopening a page: the flags and font reach the
  // second display by no other way.
  display.GetDataChunk() = stored.GetDataChunk();
  display.UpdateDataChunk(0);
  EXPECT_EQ(display.Text(), "No Test Nav Object");
  EXPECT_EQ(display.Flags(), stored.Flags());
  EXPECT_STREQ(display.Font().lfFaceName, "Arial");
  EXPECT_TRUE(host.IsTransparent());

  // The lambda holds testBook by reference, so the query must be removed before the book goes out
  // of scope.
  SetTestBookQuery([&testBook](const CModelView&) { return &testBook; });
  display.UpdateDataChunk(0);
  // Removing the query does not touch the line, which the load above has already made and kept.
  SetTestBookQuery(nullptr);
  EXPECT_EQ(display.Text(), "Jones, 100%");
}

// While the test runs, the display shows what the learner's answers have earned so far (the
// totals are written into the record only at the test's end).
TEST(ScoreDisplay, DuringATestItShowsTheAnswersSoFar) {
  ScoreTestView view;
  CQuestionBase host(&view);
  CNavObjBase testBook(nullptr, 9);
  CScoreRecord& record = testBook.GetScoreRecord();
  for (int q = 1; q <= 4; ++q) record.AddResult(9, CGuid(), q, CGuid(), "Q" + std::to_string(q), 1, 0);
  record.StartTest();
  CDBScoreDisplay display(&host);
  display.Flags()[kScoreAnsweredCorrectly] = 1;
  display.Flags()[kScorePoints] = 1;
  display.Flags()[kScorePercent] = 1;
  // The flags are saved first because each load below reads them back from the chunk.
  display.UpdateDataChunk(1);
  SetTestBookQuery([&testBook](const CModelView&) { return &testBook; });
  // earned points of the four questions, and what the display reads
  const struct {
    int32_t earned[4];
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0}, "0%"},
      {{10, 0, 0, 0}, "1, 10, 25%"},
      {{10, 0, 5, 0}, "2, 15, 50%"},
      {{10, 3, 5, 2}, "4, 20, 100%"},
  };
  // A question with any points above 0 counts as correct, and the percentage goes by questions,
  // not points: 10, 0, 5, 0 gives 2 correct, 15 points and 2 of 4, or 50%.
  for (const auto& c : cases) {
    for (int q = 0; q < 4; ++q) {
      CQuestionResult r = record.GetAt(q);
      r.m_nEarned = c.earned[q];
      record.SetAt(q, r);
    }
    // The line is made only at a load, so new points show after another one.
    display.UpdateDataChunk(0);
    EXPECT_EQ(display.Text(), c.text);
  }
  SetTestBookQuery(nullptr);
  // Reading it changes nothing of the record: its totals are still the test's start.
  EXPECT_EQ(record.m_nAnsweredCorrectly, 0u);
  EXPECT_EQ(record.m_dPercentCorrect, 0.0);
}

}  // namespace
