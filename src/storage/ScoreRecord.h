#pragma once
// The question results that a book keeps for the questions of its pages. Every book embeds one
// score record; the book rebuilds its list from its stored pages (one result per question chunk)
// and a test reads it when it ends. What the model needs of the record lives here: the results
// with the two ids that tie each to its page and its question, and the list operations the
// books use. Scoring and writing a run's score belong to the test side.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "storage/Guid.h"

class CQuestionResult {
 public:
  CQuestionResult() { Reset(); }
  virtual ~CQuestionResult() = default;
  CQuestionResult(const CQuestionResult&) = default;
  CQuestionResult& operator=(const CQuestionResult&) = default;

  // Page GUID and question GUID all 0xFF, ids -1, counters and flags 0, max tries 1.
  void Reset();

  // The first id: the page (GUID and book id); the second: the question (GUID and id).
  int32_t GetObjectTag() const { return m_nBookId; }
  void SetObjectTag(int32_t bookId) { m_nBookId = bookId; }
  const CGuid& GetObjectGuid() const { return m_pageGuid; }
  void CopyObjectId(const CGuid& guid) { m_pageGuid = guid; }
  const CGuid& GetQuestionGuid() const { return m_questionGuid; }
  void CopyQuestionId(const CGuid& guid) { m_questionGuid = guid; }
  int32_t GetQuestionId() const { return m_nQuestionId; }
  void SetQuestionIdValue(int32_t id) { m_nQuestionId = id; }
  const std::string& GetReportName() const { return m_strReportName; }
  void SetReportName(const std::string& name) { m_strReportName = name; }

  int32_t m_nEdition = 0;
  int32_t m_nCategory = 0;
  int32_t m_nSeen = 0;
  int32_t m_nEarned = 0;
  int32_t m_nPossible = 0;  // points the question can give
  int32_t m_nMaxTries = 1;
  int32_t m_nTriesUsed = 0;
  int32_t m_nDone = 0;

 private:
  CGuid m_pageGuid;
  int32_t m_nBookId = -1;
  CGuid m_questionGuid;
  int32_t m_nQuestionId = -1;
  std::string m_strReportName;
};

// The framework-style array of results the score record is made of.
class CQuestionResultArray {
 public:
  int32_t GetSize() const { return static_cast<int32_t>(m_results.size()); }
  const CQuestionResult& GetAt(int32_t i) const { return m_results.at(static_cast<size_t>(i)); }
  void SetAt(int32_t i, const CQuestionResult& result) { m_results.at(static_cast<size_t>(i)) = result; }
  int32_t Add(const CQuestionResult& result) {
    m_results.push_back(result);
    return GetSize() - 1;
  }
  void RemoveAll() { m_results.clear(); }

 protected:
  std::vector<CQuestionResult> m_results;
};

class CScoreRecord : public CQuestionResultArray {
 public:
  // Appends a fresh result with these values. TRUE when a result with the same question GUID
  // was already in the list (both stay); that raises the counter. The first result added to an
  // empty list starts the counter at 0.
  BOOL AddResult(int32_t bookId, const CGuid& pageGuid, int32_t questionId, const CGuid& questionGuid,
                 const std::string& name, int32_t edition, int32_t category);
  // Index of the first result with that question GUID, -1 when none.
  int32_t FindResultByQuestion(const CQuestionResult& result) const;
  // Results of that page whose earned points are 0.
  int32_t CountUnscored(const CGuid& pageGuid) const;

  // A test begins: the totals go back to 0, the possible points are summed and the start time
  // becomes now. The score of the new run has not been written yet.
  void StartTest();
  // Stores and sends the score as the tracking options ask, through the writer that the test
  // side installs. Once per run: a second call writes nothing and answers as the first did.
  BOOL WriteScore(int32_t trackingOptions);
  BOOL IsScoreWritten() const { return m_bScoreWritten; }

  // Where a score goes. Without a writer nothing is stored and the call succeeds.
  using ScoreWriter = std::function<BOOL(CScoreRecord& record, int32_t trackingOptions)>;
  static void SetScoreWriter(ScoreWriter writer);

  int32_t m_nCounter = 0;
  double m_dPercentCorrect = 0.0;
  int32_t m_nTotalEarned = 0;
  int32_t m_nTotalPossible = 0;
  int64_t m_tStartTime = 0;  // seconds since 1970

 private:
  BOOL m_bScoreWritten = 0;
  BOOL m_bWriteResult = 0;
};
