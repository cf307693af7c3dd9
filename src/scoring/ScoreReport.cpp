/*
 * Turns a score record into text for people: rows of cells, printed summary lines and fixed-column
 * detail lines. The totals are taken from the record as stored, so they must be computed before
 * these functions run; only the percentage is worked out here, from the stored counts. The summary
 * rows and the printed summary use the same percent, start time and elapsed time helpers, which
 * keeps the two in agreement.
 */
#include "scoring/ScoreReport.h"

#include <cstdio>

#include "foundation/Numbers.h"

namespace {

// The format must match the value's type, and the result must fit in 63 characters, because n is
// the length before any cut.
std::string Number(const char* format, auto value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, value);
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

// A piece of a printed line, cut so that at least one blank separates it from the next column.
void Put(std::string& line, size_t column, size_t width, const std::string& piece) {
  const std::string cut = piece.substr(0, width);
  // Grows the line with blanks only when it is too short: "Q1" leaves 2 characters, then "Correct"
  // at column 30 pads the line to 37 before it is copied in.
  if (line.size() < column + cut.size()) line.resize(column + cut.size(), ' ');
  line.replace(column, cut.size(), cut);
}

}  // namespace

// Without books, or when the book or page is not found, the question is still listed with an empty
// page.
std::vector<CReportRow> QuestionsLeftRows(const CScoreRecord& record, CNavObjArray* books) {
  std::vector<CReportRow> rows;
  for (int32_t i = 0; i < record.GetSize(); ++i) {
    const CQuestionResult& r = record.GetAt(i);
    if (r.IsDone()) continue;
    std::string page;
    if (CNavObjBase* book = books ? books->FindBookById(r.GetObjectTag()) : nullptr) {
      const int32_t index = book->FindPageOfRecord(r);
      if (index >= 0) page = book->GetPageTitle(index);
    }
    rows.push_back({{r.GetReportName(), page}, 0});
  }
  return rows;
}

// Lists results of every edition, while the tracking file's question lines keep edition 1 only.
// Zero points or a penalty reads "Incorrect".
std::vector<CReportRow> ScoreItemRows(const CScoreRecord& record) {
  std::vector<CReportRow> rows;
  for (int32_t i = 0; i < record.GetSize(); ++i) {
    const CQuestionResult& r = record.GetAt(i);
    rows.push_back({{r.GetReportName(), r.m_nEarned > 0 ? "Correct" : "Incorrect", Number("%d", r.m_nEarned),
                     r.m_nSeen ? "Seen" : "Not Seen", r.IsDone() ? "Answered" : "Not Answered", r.GetValue().substr(0, 80)},
                    0});
  }
  return rows;
}

double ScorePercent(const CScoreRecord& record) {
  if (record.m_nTotalQuestions == 0) return 0.0;
  // The cast comes before the division, since 2 / 3 in whole numbers would give 0 instead of 66.67
  // percent.
  return static_cast<double>(record.m_nAnsweredCorrectly) / record.m_nTotalQuestions * 100.0;
}

std::string ElapsedText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  // Hours are not wrapped into days: 90000 seconds gives 25:00:00, and 3725 gives 01:02:05.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string StartTimeText(int64_t t) {
  // The names and the clock are the report's own, whatever the learner's desktop language: a
  // German locale has no AM/PM for "%p", so its 12-hour clock would lose the afternoon.
  return LongTimeText(t);
}

std::vector<CReportRow> ScoreSummaryRows(const CScoreRecord& record) {
  std::vector<CReportRow> rows;
  rows.push_back({{"Test Name", record.m_strTitle}, 0});
  // Empty values are skipped but numbering follows the position, so a lone second value is still
  // "Field 2".
  for (size_t i = 0; i < record.m_loginValues.size(); ++i)
    if (!record.m_loginValues[i].empty())
      rows.push_back({{Number("Field %zu", i + 1), record.m_loginValues[i]}, 0});
  const double percent = ScorePercent(record);
  rows.push_back({{"Total Questions", Number("%u", record.m_nTotalQuestions)}, record.m_nTotalQuestions});
  rows.push_back({{"Answered Correctly", Number("%u", record.m_nAnsweredCorrectly)}, record.m_nAnsweredCorrectly});
  // The number beside the cells drops the fraction: 66.67 is passed as 66.
  rows.push_back({{"Percent Correct", FixedPointText(percent, 2) + "%"}, static_cast<int64_t>(percent)});
  rows.push_back({{"Points Earned", Number("%d", record.m_nTotalEarned)}, record.m_nTotalEarned});
  rows.push_back({{"Questions Seen", Number("%u", record.m_nQuestionsSeen)}, record.m_nQuestionsSeen});
  rows.push_back({{"Start Time", StartTimeText(record.m_tStartTime)}, 0});
  rows.push_back({{"Time Elapsed", ElapsedText(record.m_tElapsed)}, 0});
  return rows;
}

std::vector<std::string> PrintedSummaryLines(const CScoreRecord& record) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < record.m_loginValues.size(); ++i)
    if (!record.m_loginValues[i].empty()) lines.push_back(Number("Field %zu           : ", i + 1) + record.m_loginValues[i]);
  lines.push_back(Number("Total Questions   : %u", record.m_nTotalQuestions));
  lines.push_back(Number("Answered Correctly: %u", record.m_nAnsweredCorrectly));
  lines.push_back("Percent Correct   : " + FixedPointText(ScorePercent(record), 2) + "%");
  lines.push_back(Number("Points Earned     : %d", record.m_nTotalEarned));
  lines.push_back(Number("Questions Seen    : %u", record.m_nQuestionsSeen));
  lines.push_back("Start Time        : " + StartTimeText(record.m_tStartTime));
  lines.push_back("Time Elapsed      : " + ElapsedText(record.m_tElapsed));
  return lines;
}

std::string PrintedDetailLine(const CQuestionResult& r) {
  std::string line;
  Put(line, 0, 29, r.GetReportName());
  Put(line, 30, 9, r.m_nEarned > 0 ? "Correct" : "Incorrect");
  Put(line, 40, 6, Number("%d", r.m_nEarned));
  Put(line, 47, 8, r.m_nSeen ? "Seen" : "Not Seen");
  Put(line, 55, 9, r.IsDone() ? "Yes" : "No");
  // Even an empty value pads the line to 65 characters; a long one ends it at 75.
  Put(line, 65, 10, r.GetValue());
  return line;
}
