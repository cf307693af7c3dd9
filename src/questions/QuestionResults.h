#pragma once
// A question window's entry in its book's score record: the identity it is found by (the host's
// book and page, the question's GUID and type code), the learner's earlier state fetched back at
// a load, and the live result written over the entry after every answer.
#include <cstdint>

#include "storage/Guid.h"
#include "storage/ScoreRecord.h"

class CNavObjBase;
class CQuestionBase;
class CQuestionData;

// The host's book id and page GUID (none without a host), the question's GUID and type code.
void SetQuestionResultIds(CQuestionResult& result, const CQuestionBase* host, const CGuid& questionGuid,
                          int32_t questionId);
// The index of the entry with result's identity in the book's score record, copied into result;
// -1 (result unchanged) without a book or such an entry.
int32_t FetchQuestionResult(CNavObjBase* book, CQuestionResult& result);
// A load: the learner's earlier entry comes back into result (FetchQuestionResult), the question's
// retry settings apply and it counts as seen; then result is written over that entry or appended
// to the score record. The entry's index, -1 when there was none (or no book: nothing stored).
int32_t AttachQuestionResult(CNavObjBase* book, CQuestionResult& result, const CQuestionData& question);
// Writes result over its entry unless the score has been written already; an entry that is not
// there is not added.
void StoreQuestionResult(CNavObjBase* book, const CQuestionResult& result);
