/*
 * Turns a test's score record into one line of comma-separated text and shows it in a child window
 * of a question. Loading the data chunk drives the work: it reads the item flags and the font,
 * asks the registered query for the view's test book, composes the text from a copy of the score
 * record and hands it to the window. The query and the window makers are process-wide statics
 * shared by all displays, so the query must be set before a load for a record to be found.
 */
#include "questions/ScoreDisplay.h"

#include <cstdio>
#include <utility>

#include "foundation/Numbers.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

// Pads to at least two digits but never cuts: 5 gives "05" and 100 gives "100".
std::string TwoDigits(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
  return text;
}

std::string MinutesSeconds(int64_t seconds) {
  return TwoDigits(seconds / 60 % 60) + " Minutes, " + TwoDigits(seconds % 60) + " Seconds";
}

void Append(std::string& text, const std::string& item) {
  if (!text.empty()) text += ", ";
  text += item;
}

}  // namespace

// Hours are not split into days, so 90061 seconds read "25 Hours, 01 Minutes, 01 Seconds".
std::string FormatScoreElapsed(int64_t seconds) {
  if (seconds < kHour) return MinutesSeconds(seconds);
  if (seconds < kDay) return TwoDigits(seconds / kHour) + " Hours, " + MinutesSeconds(seconds);
  return std::to_string(seconds / kHour) + " Hours, " + MinutesSeconds(seconds);
}

// From one day up the days are split off, unlike the elapsed time: 90061 seconds read "1 Days, 01
// Hours, 01 Minutes, 01 Seconds".
std::string FormatScoreTimeLimit(int64_t seconds) {
  if (seconds < kDay) return FormatScoreElapsed(seconds);
  return std::to_string(seconds / kDay) + " Days, " + TwoDigits(seconds / kHour % 24) + " Hours, " +
         MinutesSeconds(seconds);
}

std::string FormatScoreStartTime(int64_t secondsSince1970) {
  // The start time reads as the Score window writes it, in English whatever the desktop's
  // language.
  return LongTimeText(secondsSince1970);
}

// A null record gives kNoTestText, while a record with nothing to show gives an empty string. The
// order of the checks below is the order of the items in the text.
std::string ComposeScoreText(const ScoreFlags& flags, const CScoreRecord* record) {
  if (!record) return kNoTestText;
  const CScoreRecord& r = *record;
  // Only the value 1 switches an item on; any other stored number leaves it out.
  auto on = [&flags](int32_t item) { return flags[static_cast<size_t>(item)] == 1; };
  std::string text;
  for (int32_t k = 0; k < 8; ++k) {
    const size_t i = static_cast<size_t>(k);
    // The login flags must be numbered consecutively from kScoreLogin1. The size check comes
    // before the access because a record may hold fewer than eight values.
    if (on(kScoreLogin1 + k) && r.m_loginValues.size() > i && !r.m_loginValues[i].empty())
      Append(text, r.m_loginValues[i]);
  }
  if (on(kScoreFileName) && !r.m_strFileName.empty()) Append(text, r.m_strFileName);
  if (on(kScoreTitle) && !r.m_strTitle.empty()) Append(text, r.m_strTitle);
  if (on(kScoreStartTime) && r.m_tStartTime != 0) Append(text, FormatScoreStartTime(r.m_tStartTime));
  // A negative span (a clock set back during the test) has no sensible reading: left out like 0.
  if (on(kScoreElapsed) && r.m_tElapsed > 0) Append(text, FormatScoreElapsed(r.m_tElapsed));
  if (on(kScoreTimeLimit) && r.m_tTimeLimit > 0) Append(text, FormatScoreTimeLimit(r.m_tTimeLimit));
  if (on(kScoreTotalQuestions) && r.m_nTotalQuestions != 0) Append(text, std::to_string(r.m_nTotalQuestions));
  if (on(kScoreAnsweredCorrectly) && r.m_nAnsweredCorrectly != 0) Append(text, std::to_string(r.m_nAnsweredCorrectly));
  // Stored signed: a negative total (answers worth negative points) reads as such, not wrapped.
  if (on(kScorePoints) && r.m_nTotalEarned != 0) Append(text, std::to_string(r.m_nTotalEarned));
  if (on(kScoreSeen) && r.m_nQuestionsSeen != 0) Append(text, std::to_string(r.m_nQuestionsSeen));
  // Unlike the counts above, a zero is shown here, as "0%"; only a negative percentage is left
  // out.
  if (on(kScorePercent) && r.m_dPercentCorrect >= 0) {
    char percent[64];
    // Rounds to a whole number, so 66.7 reads "67%".
    std::snprintf(percent, sizeof percent, "%0.0f%%", r.m_dPercentCorrect);
    Append(text, percent);
  }
  return text;
}

namespace {
// The static inside the function is built on first use, so a query can be registered even during
// static initialisation.
TestBookQuery& TestBookQueryRef() {
  static TestBookQuery query;
  return query;
}
}  // namespace

void SetTestBookQuery(TestBookQuery query) { TestBookQueryRef() = std::move(query); }

ScoreDisplayMakers& GetScoreDisplayMakers() {
  static ScoreDisplayMakers makers;
  return makers;
}

// The host may be null here; CreateChildWindow sets host and view again.
CDBScoreDisplay::CDBScoreDisplay(CQuestionBase* host) : CQuestionChild(kQuestionScoreDisplay), m_pHost(host) {
  if (host) m_pView = host->GetView();
}

CDBScoreDisplay::~CDBScoreDisplay() {
  GetScoreDisplayMakers().Destroy(*this, m_pWindow);
}

BOOL CDBScoreDisplay::CreateChildWindow(CQuestionBase& host) {
  m_pHost = &host;
  m_pView = host.GetView();
  return GetScoreDisplayMakers().Make(*this, host, m_pWindow);
}

void CDBScoreDisplay::OnHostLoaded(const CRect& client) {
  GetScoreDisplayMakers().Place(*this, m_pWindow, client);
}

// Saving only writes the chunk and returns early; loading also recomposes the text and refreshes
// the window.
BOOL CDBScoreDisplay::UpdateDataChunk(BOOL save) {
  auto var = [](int32_t item) { return kScoreFirstFlagVar + item; };
  if (save) {
    for (int32_t item = kScoreLogin1; item < kScoreItemCount; ++item) m_chunk.SetInt(var(item), m_flags[static_cast<size_t>(item)]);
    // The loop above starts at kScoreLogin1, whereas loading starts at item 0, so these two flags
    // are written by name.
    m_chunk.SetInt(var(kScoreElapsed), m_flags[kScoreElapsed]);
    m_chunk.SetInt(var(kScoreAnsweredCorrectly), m_flags[kScoreAnsweredCorrectly]);
    m_chunk.SetString(kScoreFontVar, m_font.Format());
    return 1;
  }
  for (int32_t item = 0; item < kScoreItemCount; ++item) m_chunk.GetInt(var(item), m_flags[static_cast<size_t>(item)]);
  const std::string font = m_chunk.GetString(kScoreFontVar);
  // An empty font string keeps the current font.
  if (!font.empty()) m_font.Parse(font);
  // Without a view the text and the window stay as they were; with a view but no test book the
  // text becomes kNoTestText.
  if (m_pView) {
    const TestBookQuery& query = TestBookQueryRef();
    CNavObjBase* testBook = query ? query(*m_pView) : nullptr;
    if (testBook) {
      // The record's totals are written only when the test ends: while it runs, the display
      // counts the answers given so far, on a copy, so the record itself stays as it is.
      CScoreRecord now = testBook->GetScoreRecord();
      if (!now.IsScoreWritten()) {
        now.ComputeTotals();
        if (now.m_tStartTime != 0) now.GetElapsed();
      }
      m_strText = ComposeScoreText(m_flags, &now);
    } else {
      m_strText = ComposeScoreText(m_flags, nullptr);
    }
    if (m_pWindow) {
      m_pWindow->ApplyFont(m_font);
      m_pWindow->SetText(m_strText);
    }
  }
  if (m_pHost) m_pHost->SetTransparent(1, 0);
  return 1;
}
