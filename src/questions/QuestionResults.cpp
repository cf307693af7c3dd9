/*
 * Gives a question's result its identity, then finds, refreshes and rewrites its entry in the
 * book's score record. The lookup goes by that identity, so SetQuestionResultIds has to run before
 * the other functions. Attaching adds a missing entry, while storing only replaces one, so a
 * result stored without an earlier entry is dropped.
 */
#include "questions/QuestionResults.h"

#include "questions/QuestionData.h"
#include "storage/NavObj.h"
#include "storage/PageObjects.h"

void SetQuestionResultIds(CQuestionResult& result, const CQuestionBase* host, const CGuid& questionGuid,
                          int32_t questionId) {
  int32_t w[4] = {0, 0, 0, 0};
  if (host) {
    host->m_pageGuid.GetAsInts(w[0], w[1], w[2], w[3]);
    result.SetObjectTag(host->m_nBookId);
  }
  result.SetObjectId(w[0], w[1], w[2], w[3]);
  questionGuid.GetAsInts(w[0], w[1], w[2], w[3]);
  result.SetQuestionId(w[0], w[1], w[2], w[3]);
  result.SetQuestionIdValue(questionId);
}

int32_t FetchQuestionResult(CNavObjBase* book, CQuestionResult& result) {
  if (!book) return -1;
  const int32_t found = book->GetScoreRecord().FindResult(result);
  if (found >= 0) result = book->GetScoreRecord().GetAt(found);
  return found;
}

int32_t AttachQuestionResult(CNavObjBase* book, CQuestionResult& result, const CQuestionData& question) {
  // Fetching comes first because a found entry replaces all of result, which would undo the
  // settings below.
  const int32_t found = FetchQuestionResult(book, result);
  result.SetRetryType(question.m_nRetryType);
  // The first try is not a retry: 2 retries allow 3 tries.
  result.m_nMaxTries = question.m_nRetries + 1;
  result.m_nSeen = 1;
  if (!book) return -1;
  if (found >= 0)
    book->GetScoreRecord().SetAt(found, result);
  else
    book->GetScoreRecord().Add(result);
  return found;
}

void StoreQuestionResult(CNavObjBase* book, const CQuestionResult& result) {
  if (!book) return;
  CScoreRecord& record = book->GetScoreRecord();
  if (record.IsScoreWritten()) return;
  const int32_t i = record.FindResult(result);
  if (i >= 0) record.SetAt(i, result);
}
