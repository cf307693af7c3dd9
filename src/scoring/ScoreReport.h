#pragma once
// What the end-of-test dialogs and the printed score show, as plain rows and lines: the windows
// and the printer only place them.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"

struct CReportRow {
  std::vector<std::string> cells;
  int64_t data = 0;  // the row's number (the percent as a whole number), else 0
};

// "Questions Left": report name and page title of every result not done. The page title is
// empty when the books, the result's book or its page are not there.
std::vector<CReportRow> QuestionsLeftRows(const CScoreRecord& record, CNavObjArray* books);
// "Score", itemized: name, "Correct"/"Incorrect" (earned points above 0), signed points,
// "Seen"/"Not Seen", "Answered"/"Not Answered", the first 80 characters of the value.
std::vector<CReportRow> ScoreItemRows(const CScoreRecord& record);
// "Score", summary: test name, the login values that are not empty (numbered by their place),
// totals, start time and time elapsed.
std::vector<CReportRow> ScoreSummaryRows(const CScoreRecord& record);

// Percent correct over the record's totals, 0 without questions.
double ScorePercent(const CScoreRecord& record);
// Elapsed seconds as total hours, minutes and seconds: 25 hours read "25:00:00".
std::string ElapsedText(int64_t seconds);
// "%A, %B %d, %Y, %I:%M:%S%p" in local time, with English names and AM/PM in any locale
// (LongTimeText).
std::string StartTimeText(int64_t t);

// The printed summary lines, from "Field" lines to "Time Elapsed".
std::vector<std::string> PrintedSummaryLines(const CScoreRecord& record);
inline constexpr char kPrintedDetailHeader[] = "Question Report Name          Correct   Points Seen    Answered  Value";
// One printed detail line: each piece cut to its column (name 29, "Correct"/"Incorrect" 9,
// points 6, seen 8, answered 9, value 10), so no piece runs into the next.
std::string PrintedDetailLine(const CQuestionResult& result);
