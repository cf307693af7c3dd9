#include "storage/ScoreRecord.h"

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
}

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
  BOOL existed = FindResultByQuestion(result) >= 0 ? 1 : 0;
  if (existed) ++m_nCounter;
  Add(result);
  return existed;
}

int32_t CScoreRecord::FindResultByQuestion(const CQuestionResult& result) const {
  for (size_t i = 0; i < m_results.size(); ++i)
    if (m_results[i].GetQuestionGuid() == result.GetQuestionGuid()) return static_cast<int32_t>(i);
  return -1;
}

int32_t CScoreRecord::CountUnscored(const CGuid& pageGuid) const {
  int32_t n = 0;
  for (const CQuestionResult& r : m_results)
    if (r.GetObjectGuid() == pageGuid && r.m_nEarned == 0) ++n;
  return n;
}

void CScoreRecord::StartTest() {
  m_nTotalEarned = 0;
  m_dPercentCorrect = 0.0;
  m_nTotalPossible = 0;
  for (const CQuestionResult& r : m_results) m_nTotalPossible += r.m_nPossible;
  m_tStartTime = static_cast<int64_t>(std::time(nullptr));
  m_bScoreWritten = 0;
  m_bWriteResult = 0;
}

void CScoreRecord::SetScoreWriter(ScoreWriter writer) {
  std::lock_guard<std::mutex> lock(WriterMutex());
  WriterHook() = std::move(writer);
}

BOOL CScoreRecord::WriteScore(int32_t trackingOptions) {
  if (m_bScoreWritten) return m_bWriteResult;
  m_bScoreWritten = 1;
  ScoreWriter writer;
  {
    std::lock_guard<std::mutex> lock(WriterMutex());
    writer = WriterHook();
  }
  m_bWriteResult = writer ? writer(*this, trackingOptions) : 1;
  return m_bWriteResult;
}
