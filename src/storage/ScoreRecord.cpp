#include "storage/ScoreRecord.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

std::mutex& WriterMutex() {
  static std::mutex m;
  return m;
}
CScoreRecord::ScoreWriter& WriterHook() {
  static CScoreRecord::ScoreWriter w;
  return w;
}

CQuestionResult::ReviewQuery g_reviewQuery = nullptr;
CScoreRecord::Clock g_clock = nullptr;

CGuid AllOnes() {
  GuidValue v;
  v.Data1 = 0xFFFFFFFFu;
  v.Data2 = 0xFFFF;
  v.Data3 = 0xFFFF;
  std::memset(v.Data4, 0xFF, sizeof v.Data4);
  return CGuid(v);
}

}  // namespace

void CQuestionResult::Reset() {
  m_pageGuid = AllOnes();
  m_nBookId = -1;
  m_questionGuid = AllOnes();
  m_nQuestionId = -1;
  m_strReportName.clear();
  m_nEdition = 0;
  m_nCategory = 0;
  m_nSeen = 0;
  m_nEarned = 0;
  m_nPossible = 0;
  m_nMaxTries = 1;
  m_nTriesUsed = 0;
  m_nDone = 0;
  m_nRetryType = 0;
  m_strValue.clear();
  m_shown = CShownAnswer();
}

int32_t CQuestionResult::GetPageGuidWords(int which) const {
  int32_t w[4];
  m_pageGuid.GetAsInts(w[0], w[1], w[2], w[3]);
  return w[which == 1 ? 1 : 0];
}

bool CQuestionResult::IsSameResult(const CQuestionResult& other) const {
  return m_nQuestionId == other.m_nQuestionId && m_questionGuid == other.m_questionGuid &&
         m_pageGuid == other.m_pageGuid;
}

void CQuestionResult::SetReviewQuery(ReviewQuery query) { g_reviewQuery = query; }

BOOL CQuestionResult::IsReviewMode() { return g_reviewQuery && g_reviewQuery() ? 1 : 0; }

int32_t CQuestionResult::UseTry() {
  ++m_nTriesUsed;
  return GetTriesLeft();
}

int32_t CQuestionResult::GetTriesLeft() {
  if (IsReviewMode()) return 1;
  if (m_nDone) return 0;
  // A stored retry count below -1 gives fewer than no tries; counting the difference as tries
  // left would let such a question be scored without end.
  const int64_t left = static_cast<int64_t>(m_nMaxTries) - m_nTriesUsed;
  if (left <= 0) {
    m_nDone = 1;
    return 0;
  }
  return static_cast<int32_t>(left);
}

BOOL CQuestionResult::IsDone() const { return IsReviewMode() ? 0 : m_nDone; }

bool CQuestionResult::PointsForTry(int32_t points, int32_t mode, int32_t t, int32_t& earned) {
  if (t <= 1 || mode == 1) {
    earned = points;
    return true;
  }
  if (mode < 2 || mode > 6 || t > mode) return false;
  // Each retry takes 1/m of the points away: try t keeps (m - t + 1) / m of them, rounded up.
  // In whole numbers, so a share that is exactly whole never rounds up past it.
  const int64_t n = static_cast<int64_t>(points) * (mode - t + 1);
  int64_t q = n / mode;
  if (n % mode != 0 && n > 0) ++q;
  earned = static_cast<int32_t>(q);
  return true;
}

void CQuestionResult::ScoreAnswer(int32_t points) {
  const int32_t left = GetTriesLeft();
  if (left == 0) return;
  UseTry();
  // left is 1 to max tries here (1 in review mode), so t runs from 1 to max tries.
  const int64_t t = static_cast<int64_t>(m_nMaxTries) - left + 1;
  m_nDone = 1;
  int32_t earned = 0;
  if (PointsForTry(points, m_nRetryType, static_cast<int32_t>(std::max<int64_t>(t, 1)), earned)) m_nEarned = earned;
}

CScoreRecord::CScoreRecord() : m_scoreGuid(1) {}

BOOL CScoreRecord::AddResult(int32_t bookId, const CGuid& pageGuid, int32_t questionId, const CGuid& questionGuid,
                             const std::string& name, int32_t edition, int32_t category) {
  CQuestionResult result;
  result.SetObjectTag(bookId);
  result.CopyObjectId(pageGuid);
  result.SetQuestionIdValue(questionId);
  result.CopyQuestionId(questionGuid);
  result.SetReportName(name);
  result.m_nEdition = edition;
  result.m_nCategory = category;
  if (m_results.empty()) m_nCounter = 0;
  BOOL existed = HoldsQuestion(questionGuid) ? 1 : 0;
  if (existed) ++m_nCounter;
  Add(result);
  return existed;
}

int32_t CScoreRecord::FindResult(const CQuestionResult& result) const {
  for (size_t i = 0; i < m_results.size(); ++i)
    if (m_results[i].IsSameResult(result)) return static_cast<int32_t>(i);
  return -1;
}

BOOL CScoreRecord::RemoveResult(const CQuestionResult& result) {
  const int32_t i = FindResult(result);
  if (i < 0) return 0;
  m_results.erase(m_results.begin() + i);
  ++m_revision;
  return 1;
}

void CScoreRecord::SetObjectTagAll(int32_t bookId) {
  for (CQuestionResult& r : m_results) r.SetObjectTag(bookId);
}

bool CScoreRecord::HoldsQuestion(const CGuid& question) {
  static_assert(sizeof(GuidValue) == sizeof(QuestionKey), "an identifier is 16 bytes without padding");
  auto keyOf = [](const CGuid& guid) {
    uint64_t words[2];
    std::memcpy(words, &guid.Value(), sizeof words);
    return QuestionKey{words[0], words[1]};
  };
  if (m_questionsRevision != m_revision || m_questionsKept > m_results.size()) {
    m_questionKeys.clear();
    m_questionsKept = 0;
    m_questionsRevision = m_revision;
  }
  for (; m_questionsKept < m_results.size(); ++m_questionsKept)
    m_questionKeys.insert(keyOf(m_results[m_questionsKept].GetQuestionGuid()));
  return m_questionKeys.contains(keyOf(question));
}

int32_t CScoreRecord::FindResultByQuestion(const CQuestionResult& result) const {
  // Every question of a book is looked for among those counted before it when a test is
  // assembled: the identifiers are compared as the 16 bytes they are, without a call each.
  static_assert(sizeof(GuidValue) == 16, "an identifier is 16 bytes without padding");
  const GuidValue& wanted = result.GetQuestionGuid().Value();
  for (size_t i = 0; i < m_results.size(); ++i) {
    if (std::memcmp(&m_results[i].GetQuestionGuid().Value(), &wanted, sizeof wanted) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CScoreRecord::CountUnscored(const CGuid& pageGuid) const {
  int32_t n = 0;
  for (const CQuestionResult& r : m_results)
    if (r.GetObjectGuid() == pageGuid && r.m_nEarned == 0) ++n;
  return n;
}

void CScoreRecord::StartTest() {
  m_bScoreWritten = 0;
  m_bWriteResult = 0;
  m_nTotalQuestions = static_cast<uint32_t>(m_results.size());
  m_nAnsweredCorrectly = 0;
  m_nTotalEarned = 0;
  m_nQuestionsSeen = 0;
  // The percent starts the run at 0 with the other totals: a record run again would otherwise
  // carry the last run's percent into the new one, where the score display shows it beside
  // totals of 0 until the score is written.
  m_dPercentCorrect = 0.0;
  m_nTotalPossible = 0;
  for (const CQuestionResult& r : m_results) m_nTotalPossible += r.m_nPossible;
  m_tStartTime = Now();
  m_tElapsed = 0;
  m_tTimeLimit = 0;
}

void CScoreRecord::ComputeTotals() {
  m_nTotalEarned = 0;
  m_nAnsweredCorrectly = 0;
  m_nQuestionsSeen = 0;
  const size_t n = std::min<size_t>(m_nTotalQuestions, m_results.size());
  for (size_t i = 0; i < n; ++i) {
    const CQuestionResult& r = m_results[i];
    m_nTotalEarned += r.m_nEarned;
    if (r.m_nEarned > 0) ++m_nAnsweredCorrectly;
    if (r.m_nSeen == 1) ++m_nQuestionsSeen;
  }
  m_dPercentCorrect = m_nTotalQuestions ? static_cast<double>(m_nAnsweredCorrectly) / m_nTotalQuestions * 100.0 : 0.0;
}

int64_t CScoreRecord::GetElapsed() {
  m_tElapsed = Now() - m_tStartTime;
  return m_tElapsed;
}

int64_t CScoreRecord::GetRemaining() {
  if (m_tTimeLimit == 0) return -1;
  const int64_t left = m_tTimeLimit - GetElapsed();
  return left < 0 ? 0 : left;
}

void CScoreRecord::SetClock(Clock clock) { g_clock = clock; }

int64_t CScoreRecord::Now() { return g_clock ? g_clock() : static_cast<int64_t>(std::time(nullptr)); }

void CScoreRecord::SetScoreWriter(ScoreWriter writer) {
  std::lock_guard<std::mutex> lock(WriterMutex());
  WriterHook() = std::move(writer);
}

bool CScoreRecord::HasScoreWriter() {
  std::lock_guard<std::mutex> lock(WriterMutex());
  return static_cast<bool>(WriterHook());
}

BOOL CScoreRecord::WriteScore(CTrackingOptions options) {
  if (m_bScoreWritten) return m_bWriteResult;
  m_bScoreWritten = 1;
  ScoreWriter writer;
  {
    std::lock_guard<std::mutex> lock(WriterMutex());
    writer = WriterHook();
  }
  m_bWriteResult = writer ? writer(*this, options) : 1;
  return m_bWriteResult;
}
