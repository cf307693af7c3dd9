#pragma once
// The question results that a book keeps for the questions of its pages, and the totals of one
// test run. Every book embeds one score record; the book rebuilds its list from its stored pages
// (one result per question chunk), each question window stores its live result back after every
// answer, and a test reads the record when it ends.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Bool.h"
#include "storage/Guid.h"
#include "storage/TrackingOptions.h"

// How the learner's answer looked on the question's window: where the answers stood, which were
// chosen (or each left item's partner), the text as typed. The program keeps it with the result
// while it runs, so that a test page shown again shows each question as it was answered; no file
// holds it.
struct CShownAnswer {
  bool kept = false;
  std::vector<int32_t> order;   // the answers' places: button positions, or matching rows (left, then right)
  std::vector<int32_t> chosen;  // the answers chosen, or each left item's partner (-1 none)
  std::string text;             // the text as typed (Windows-1252)
};

class CQuestionResult {
 public:
  CQuestionResult() { Reset(); }
  virtual ~CQuestionResult() = default;
  CQuestionResult(const CQuestionResult&) = default;
  CQuestionResult& operator=(const CQuestionResult&) = default;

  // Page GUID and question GUID all 0xFF, ids -1, counters and flags 0, max tries 1. The answer
  // index is left alone: only SetAnswerIndex changes it.
  void Reset();

  // The first id: the page (GUID and book id); the second: the question (GUID and id).
  int32_t GetObjectTag() const { return m_nBookId; }
  void SetObjectTag(int32_t bookId) { m_nBookId = bookId; }
  const CGuid& GetObjectGuid() const { return m_pageGuid; }
  void CopyObjectId(const CGuid& guid) { m_pageGuid = guid; }
  // The page GUID from the four words a chunk stores it as.
  void SetObjectId(int32_t w0, int32_t w1, int32_t w2, int32_t w3) { m_pageGuid.SetFromInts(w0, w1, w2, w3); }
  // Word 0 (or 1) of the page GUID's chunk form.
  int32_t GetPageGuidWords(int which = 0) const;
  const CGuid& GetQuestionGuid() const { return m_questionGuid; }
  void CopyQuestionId(const CGuid& guid) { m_questionGuid = guid; }
  void SetQuestionId(int32_t w0, int32_t w1, int32_t w2, int32_t w3) { m_questionGuid.SetFromInts(w0, w1, w2, w3); }
  int32_t GetQuestionId() const { return m_nQuestionId; }
  void SetQuestionIdValue(int32_t id) { m_nQuestionId = id; }
  const std::string& GetReportName() const { return m_strReportName; }
  void SetReportName(const std::string& name) { m_strReportName = name; }
  const std::string& GetValue() const { return m_strValue; }
  void SetValue(const std::string& value) { m_strValue = value; }
  int32_t GetAnswerIndex() const { return m_nAnswerIndex; }
  void SetAnswerIndex(int32_t index) { m_nAnswerIndex = index; }
  int32_t GetRetryType() const { return m_nRetryType; }
  const CShownAnswer& GetShownAnswer() const { return m_shown; }
  void SetShownAnswer(CShownAnswer shown) { m_shown = std::move(shown); }
  void SetRetryType(int32_t mode) { m_nRetryType = mode; }

  // Same page.
  bool IsSameObject(const CQuestionResult& other) const { return m_pageGuid == other.m_pageGuid; }
  // Same question on the same page; the book id does not take part, so a result found again
  // through another book (a test book made of copied pages) is the same result.
  bool IsSameResult(const CQuestionResult& other) const;

  // Counts one try; the tries left after it.
  int32_t UseTry();
  // 1 in review mode, 0 once done, else the tries not used yet; using the last one marks the
  // result done.
  int32_t GetTriesLeft();
  BOOL IsDone() const;
  void SetDone() { m_nDone = 1; }
  // Records the points of one answer as the try it is and the partial-credit mode allow (see
  // ScoreRecord.cpp); nothing happens once no try is left.
  void ScoreAnswer(int32_t points);
  // Points that try t earns under partial-credit mode m; false when it earns nothing.
  static bool PointsForTry(int32_t points, int32_t mode, int32_t t, int32_t& earned);

  // Review mode belongs to the view: while it runs every question can be answered again. The
  // view installs its query at start-up (nullptr: never in review).
  using ReviewQuery = BOOL (*)();
  static void SetReviewQuery(ReviewQuery query);
  static BOOL IsReviewMode();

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
  int32_t m_nRetryType = 0;
  std::string m_strValue;
  int32_t m_nAnswerIndex = 0;
  CShownAnswer m_shown;
};

// The framework-style array of results the score record is made of.
class CQuestionResultArray {
 public:
  int32_t GetSize() const { return static_cast<int32_t>(m_results.size()); }
  const CQuestionResult& GetAt(int32_t i) const { return m_results.at(static_cast<size_t>(i)); }
  void SetAt(int32_t i, const CQuestionResult& result) {
    m_results.at(static_cast<size_t>(i)) = result;
    ++m_revision;
  }
  int32_t Add(const CQuestionResult& result) {
    m_results.push_back(result);
    return GetSize() - 1;
  }
  void RemoveAll() {
    m_results.clear();
    ++m_revision;
  }

 protected:
  std::vector<CQuestionResult> m_results;
  // Counts every change to the results other than an append, so that what is kept about them
  // can tell whether it still holds.
  uint64_t m_revision = 0;
};

class CScoreRecord : public CQuestionResultArray {
 public:
  // Empty, times and totals 0, a new score GUID.
  CScoreRecord();

  // Appends a fresh result with these values. TRUE when a result with the same question GUID
  // was already in the list (both stay); that raises the counter. The first result added to an
  // empty list starts the counter at 0.
  BOOL AddResult(int32_t bookId, const CGuid& pageGuid, int32_t questionId, const CGuid& questionGuid,
                 const std::string& name, int32_t edition, int32_t category);
  // Index of the first result that IsSameResult matches, -1 when none.
  int32_t FindResult(const CQuestionResult& result) const;
  // Index of the first result with that question GUID, -1 when none.
  int32_t FindResultByQuestion(const CQuestionResult& result) const;
  // Removes the first result that IsSameResult matches; TRUE when one went.
  BOOL RemoveResult(const CQuestionResult& result);
  // Results of that page whose earned points are 0.
  int32_t CountUnscored(const CGuid& pageGuid) const;
  void SetObjectTagAll(int32_t bookId);

  // A test begins: the score is not written yet, total questions is the number of results, the
  // totals go back to 0, the possible points are summed and the start time becomes now.
  void StartTest();
  // Stores and sends the score as the course's tracking options ask, through the writer that the
  // test side installs. Once per run: a second call writes nothing and answers as the first did.
  BOOL WriteScore(CTrackingOptions options);
  BOOL IsScoreWritten() const { return m_bScoreWritten; }
  // The totals of the run over its first total-questions results: points earned, answered
  // correctly (earned above 0), questions seen and the percent correct (0 without questions).
  void ComputeTotals();

  // Seconds from the start to now, kept as the elapsed time.
  int64_t GetElapsed();
  // -1 without a time limit; else the seconds left (not below 0), the elapsed time brought up to
  // date on the way.
  int64_t GetRemaining();

  // Where a score goes. Without a writer nothing is stored and the call succeeds.
  using ScoreWriter = std::function<BOOL(CScoreRecord& record, const CTrackingOptions& options)>;
  static void SetScoreWriter(ScoreWriter writer);
  static bool HasScoreWriter();
  // "Now" in seconds since 1970; tests replace it (nullptr: the system clock).
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);
  static int64_t Now();

  int32_t m_nCounter = 0;
  std::vector<std::string> m_loginValues;  // the learner's login fields 1-8, in order
  std::string m_strTitle;
  std::string m_strFileName;
  std::string m_strScoreDirectory;
  int64_t m_tStartTime = 0;  // seconds since 1970
  int64_t m_tElapsed = 0;    // seconds
  int64_t m_tTimeLimit = 0;  // seconds; 0: no limit
  std::string m_strTrackingPath;
  double m_dPercentCorrect = 0.0;
  uint32_t m_nTotalQuestions = 0;
  uint32_t m_nAnsweredCorrectly = 0;
  int32_t m_nTotalEarned = 0;  // points earned
  uint32_t m_nQuestionsSeen = 0;
  int32_t m_nTotalPossible = 0;
  CGuid m_scoreGuid;

 private:
  BOOL m_bScoreWritten = 0;
  BOOL m_bWriteResult = 0;

  // Whether a result of the question is held. The question identifiers of the results are kept
  // in a set as the results grow, so that adding every question of a book (as assembling a test
  // does) does not compare each with all before it; the set is made again after any other change.
  bool HoldsQuestion(const CGuid& question);
  struct QuestionKey {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const QuestionKey&) const = default;
  };
  struct QuestionKeyHash {
    size_t operator()(const QuestionKey& key) const {
      return static_cast<size_t>(key.low * 0x9E3779B97F4A7C15ull ^ key.high);
    }
  };
  std::unordered_set<QuestionKey, QuestionKeyHash> m_questionKeys;
  size_t m_questionsKept = 0;
  uint64_t m_questionsRevision = 0;
};
