/*
 * Fills question records with their defaults and moves them to and from a data chunk. One
 * UpdateDataChunk call saves or loads, depending on its flag: a derived question first lets
 * CQuestionData handle the shared values, then handles its own numbers and its list of answers. A
 * list value is stored at a base id plus the answer's index. The three kinds end their lists
 * differently: choice by its count, blank by an empty text, matching by whichever of the two comes
 * first.
 */
#include "questions/QuestionData.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "foundation/Numbers.h"
#include "foundation/Random.h"
#include "storage/DataChunk.h"

namespace {

// The jump action's sub-chunk and the feedback actions' sub-chunks are told apart by name.
constexpr const char* kJumpChunkName = "ACTJMP";
// Both feedback actions share this name, so it is the id they are stored under that keeps the
// first and the second apart.
constexpr const char* kFeedbackChunkName = "ACTFEED";

// Gives the action a chunk of its own, so the ids it uses inside cannot clash with the question's.
// UpdateCRC comes after the action has written its values, since it could not cover later ones.
void SaveAction(CDataChunk& chunk, int32_t id, const char* name, CAction& action) {
  CDataChunk sub;
  sub.SetName(name);
  action.UpdateDataChunk(1, &sub);
  sub.UpdateCRC(1);
  chunk.SetDataChunk(id, sub);
}

// With no sub-chunk under this id the action keeps its current values. The sub-chunk is owned here
// and freed on return, so it is only good for the length of the call.
void LoadAction(const CDataChunk& chunk, int32_t id, CAction& action) {
  if (std::unique_ptr<CDataChunk> sub = chunk.GetDataChunk(id)) action.UpdateDataChunk(0, sub.get());
}

// Makes a count usable as a loop bound over a fixed array: with `most` at 24, -3 becomes 0 and 30
// becomes 24.
int32_t ClampCount(int32_t count, int32_t most) { return std::clamp(count, 0, most); }

}  // namespace

// ----- CQuestionAnswer --------------------------------------------------------------------------

CQuestionAnswer::CQuestionAnswer()
    : m_nCreationTime(static_cast<int32_t>(std::time(nullptr))), m_nRandom(RandomInt(-1)) {}

// The creation time and random number are copied too, so the copy has the same GetAnswerId as its
// source. The members are listed by hand: a field added to the class needs a line here or
// assignment drops it.
CQuestionAnswer& CQuestionAnswer::operator=(const CQuestionAnswer& other) {
  if (this == &other) return *this;
  m_nType = other.m_nType;
  m_nPoints = other.m_nPoints;
  m_nCreationTime = other.m_nCreationTime;
  m_nRandom = other.m_nRandom;
  m_jumpAction = other.m_jumpAction;
  m_feedbackAction1 = other.m_feedbackAction1;
  m_feedbackAction2 = other.m_feedbackAction2;
  m_strText = other.m_strText;
  return *this;
}

// Joins the two identity numbers as zero-padded hex, so the id is 16 characters long, plus the
// closing zero in the buffer. The casts give a negative number its 8 digits: time 1 and random -1
// make 00000001FFFFFFFF.
std::string CQuestionAnswer::GetAnswerId() const {
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", static_cast<uint32_t>(m_nCreationTime), static_cast<uint32_t>(m_nRandom));
  return text;
}

// The type of answer 2 goes to vars.type + 2, and the other values follow the same pattern. Text
// and points are left to the callers, because the blank question writes an identity even for the
// empty answer that closes its list.
void CQuestionAnswer::SaveIdentity(CDataChunk& chunk, const AnswerVariables& vars, int32_t i) const {
  chunk.SetInt(vars.type + i, m_nType);
  chunk.SetInt(vars.creationTime + i, m_nCreationTime);
  chunk.SetInt(vars.random + i, m_nRandom);
}

void CQuestionAnswer::SaveActions(CDataChunk& chunk, const AnswerVariables& vars, int32_t i) {
  SaveAction(chunk, vars.jumpAction + i, kJumpChunkName, m_jumpAction);
  SaveAction(chunk, vars.feedback1 + i, kFeedbackChunkName, m_feedbackAction1);
  SaveAction(chunk, vars.feedback2 + i, kFeedbackChunkName, m_feedbackAction2);
}

// Counterpart of SaveIdentity, together with the points that the callers save themselves. The
// stored creation time and random number take the place of those made by the constructor, so a
// loaded answer goes by its old id.
void CQuestionAnswer::LoadNumbers(const CDataChunk& chunk, const AnswerVariables& vars, int32_t i) {
  chunk.GetInt(vars.points + i, m_nPoints);
  chunk.GetInt(vars.type + i, m_nType);
  chunk.GetInt(vars.creationTime + i, m_nCreationTime);
  chunk.GetInt(vars.random + i, m_nRandom);
}

void CQuestionAnswer::LoadActions(const CDataChunk& chunk, const AnswerVariables& vars, int32_t i) {
  LoadAction(chunk, vars.jumpAction + i, m_jumpAction);
  LoadAction(chunk, vars.feedback1 + i, m_feedbackAction1);
  LoadAction(chunk, vars.feedback2 + i, m_feedbackAction2);
}

// Does nothing when `out` is null. A type outside the three known ones is shown by its number
// after "?: ", so it can still be recognised.
void GetAnswerTypeName(int32_t type, std::string* out) {
  if (!out) return;
  switch (type) {
    case kAnswerIncorrect: *out = "Incorrect"; break;
    case kAnswerCorrect: *out = "Correct"; break;
    case kAnswerSurvey: *out = "Survey Choice"; break;
    default: *out = "?: " + std::to_string(type); break;
  }
}

// ----- CQuestionData ----------------------------------------------------------------------------

CQuestionData::CQuestionData() : m_guid(1) {}

std::string CQuestionData::GetGuidText() const { return m_guid.ToString(); }

// The table of ids and fields serves both directions, so a number added to it is saved and loaded
// alike.
void CQuestionData::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  // The stored order of the numbers.
  const std::pair<int32_t, int32_t*> ints[] = {
      {DC_QUEST_ID, &m_nQuestionId},         {DC_QUEST_VERSION, &m_nVersion},   {DC_QUEST_SIZE, &m_nSize},
      {DC_QUEST_HIDDEN_WND, &m_nHidden},     {DC_QUEST_CATEGORY, &m_nCategory}, {DC_QUEST_NAME_SIZE, &m_nNameSize},
      {DC_QUEST_BORDER, &m_nBorder},         {DC_QUEST_RETRY_TYPE, &m_nRetryType}, {DC_QUEST_EDITION, &m_nEdition},
      {DC_QUEST_RETRIES, &m_nRetries},
  };
  int32_t words[4];
  // Read before the branch: a save writes these four words, while a load reads the stored ones
  // over them and rebuilds the GUID from all four together.
  m_guid.GetAsInts(words[0], words[1], words[2], words[3]);
  if (save) {
    for (auto [id, field] : ints) chunk->SetInt(id, *field);
    chunk->SetString(DC_QUEST_NAME, m_strName);
    chunk->SetInt(DC_QUEST_USE_FONT, m_nUseFont);
    chunk->SetInt(DC_QUEST_FONT_COLOR, m_nFontColor);
    const std::string font = m_font.ToBytes();
    chunk->SetCharArray(DC_QUEST_LOGFONT, static_cast<int32_t>(font.size()), font.data());
    for (int k = 0; k < 4; ++k) chunk->SetInt(DC_QUEST_GUID1 + k, words[k]);
    return;
  }
  for (auto [id, field] : ints) chunk->GetInt(id, *field);
  m_strName = chunk->GetString(DC_QUEST_NAME);
  chunk->GetInt(DC_QUEST_USE_FONT, m_nUseFont);
  chunk->GetInt(DC_QUEST_FONT_COLOR, m_nFontColor);
  for (int k = 0; k < 4; ++k) chunk->GetInt(DC_QUEST_GUID1 + k, words[k]);
  m_guid.SetFromInts(words[0], words[1], words[2], words[3]);
  // A font shorter than its stored size is damaged: the caption keeps the font it had.
  int32_t size = 0;
  const uint8_t* bytes = nullptr;
  // The size is signed and must be checked before the cast, as -1 would become a huge size_t.
  if (chunk->GetCharArray(DC_QUEST_LOGFONT, &size, &bytes) && bytes && size > 0)
    m_font.FromBytes(bytes, static_cast<size_t>(size));
}

// ----- CMCQuestionData --------------------------------------------------------------------------

CMCQuestionData::CMCQuestionData() {
  m_nQuestionId = kQuestionIdChoice;
  m_strName = "Multiple Choice";
  for (int32_t i = 0; i < kMaxAnswers; ++i) m_answers[i].SetText("Answer Number " + NumberToWordsString(i + 1));
  // Only the first answer is made correct here; the others keep the type and points an answer is
  // constructed with.
  m_answers[0].m_nType = kAnswerCorrect;
  m_answers[0].m_nPoints = 1;
}

int32_t CMCQuestionData::UsedAnswers() const { return ClampCount(m_nAnswerCount, kMaxAnswers); }

void CMCQuestionData::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  CQuestionData::UpdateDataChunk(save, chunk);
  const std::pair<int32_t, int32_t*> ints[] = {{DC_DB_MC_COLUMNS, &m_nColumns},
                                               {DC_DB_MC_ANSWERS, &m_nAnswerCount},
                                               {DC_DB_MC_ORDERED, &m_nOrdered},
                                               {DC_DB_MC_RANDOMIZED, &m_nRandomized},
                                               {DC_DB_MC_TYPE, &m_nType}};
  const AnswerVariables& vars = kChoiceAnswerVars;
  if (save) {
    for (auto [id, field] : ints) chunk->SetInt(id, *field);
    // The count above is stored as it stands, but the loop runs to the clamped one: a count of 30
    // is saved as 30 with 24 answers, and a load brings it back to 24.
    for (int32_t i = 0; i < UsedAnswers(); ++i) {
      CQuestionAnswer& a = m_answers[i];
      chunk->SetString(vars.text + i, a.m_strText);
      chunk->SetInt(vars.points + i, a.m_nPoints);
      a.SaveIdentity(*chunk, vars, i);
      a.SaveActions(*chunk, vars, i);
    }
    return;
  }
  for (auto [id, field] : ints) chunk->GetInt(id, *field);
  // The record holds 24 answers whatever count a damaged chunk claims.
  m_nAnswerCount = UsedAnswers();
  // Answers from the count upwards are not touched. With a count of 3, indexes 3 to 23 keep what
  // they held before the load.
  for (int32_t i = 0; i < m_nAnswerCount; ++i) {
    CQuestionAnswer& a = m_answers[i];
    a.m_strText = chunk->GetString(vars.text + i);
    a.LoadNumbers(*chunk, vars, i);
    a.LoadActions(*chunk, vars, i);
  }
}

// ----- CFibQuestionData -------------------------------------------------------------------------

CFibQuestionData::CFibQuestionData() {
  m_nQuestionId = kQuestionIdBlank;
  m_strName = "Fill in the Blank";
  m_answers[0].SetText("*");
  // Starts at 1, so the "*" answer keeps the type and points it was constructed with.
  for (int32_t i = 1; i < kMaxAnswers; ++i) {
    m_answers[i].m_nType = kAnswerCorrect;
    m_answers[i].m_nPoints = 1;
  }
}

void CFibQuestionData::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  CQuestionData::UpdateDataChunk(save, chunk);
  const AnswerVariables& vars = kBlankAnswerVars;
  if (save) {
    chunk->SetInt(DC_DB_FIB_PASSWORD, m_nMasked);
    chunk->SetInt(DC_DB_FIB_WILDCARD, m_nMatchMode);
    // Text and identity are written before the test for an empty text, so the closing answer is
    // stored too: "cat", "dog" and an empty third give three texts and identities but two sets of
    // points and actions. The stored empty text also stops a load from running on into entries of
    // a longer list saved earlier in the same chunk. A full list of 24 has no closing answer.
    for (int32_t i = 0; i < kMaxAnswers; ++i) {
      CQuestionAnswer& a = m_answers[i];
      chunk->SetString(vars.text + i, a.m_strText);
      a.SaveIdentity(*chunk, vars, i);
      // The empty text ends the list.
      if (a.m_strText.empty()) break;
      chunk->SetInt(vars.points + i, a.m_nPoints);
      a.SaveActions(*chunk, vars, i);
    }
    return;
  }
  chunk->GetInt(DC_DB_FIB_PASSWORD, m_nMasked);
  chunk->GetInt(DC_DB_FIB_WILDCARD, m_nMatchMode);
  for (int32_t i = 0; i < kMaxAnswers; ++i) {
    CQuestionAnswer& a = m_answers[i];
    std::string text = chunk->GetString(vars.text + i);
    if (text.empty()) {
      // Later texts are cleared as well, so a longer list held before the load does not show
      // through. The points, types and actions of these answers stay as they were.
      for (int32_t k = i; k < kMaxAnswers; ++k) m_answers[k].m_strText.clear();
      break;
    }
    a.m_strText = std::move(text);
    a.LoadNumbers(*chunk, vars, i);
    a.LoadActions(*chunk, vars, i);
  }
}

// ----- CMatchQuestionData -----------------------------------------------------------------------

CMatchQuestionData::CMatchQuestionData() {
  m_nQuestionId = kQuestionIdMatching;
  m_strName = "Matching";
  for (int32_t i = 0; i < kMaxPairs; ++i) {
    const std::string words = NumberToWordsString(i + 1);
    m_left[i].SetText("Question " + words);
    m_right[i].SetText("Answer " + words);
    // Both sides start with 1 point, but only the right item's points go through the chunk.
    for (CQuestionAnswer* item : {&m_left[i], &m_right[i]}) {
      item->m_nType = kAnswerCorrect;
      item->m_nPoints = 1;
    }
  }
}

void CMatchQuestionData::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  CQuestionData::UpdateDataChunk(save, chunk);
  if (save) {
    chunk->SetInt(kMatchShuffleLeftVar, m_nShuffleLeft);
    chunk->SetInt(kMatchPairCountVar, m_nPairCount);
    // Of a left item only the text is stored; of a right item the text, the points and the two
    // identity numbers. An empty left text is written before the loop stops, so a load finds the
    // end there even when the stored pair count is higher.
    for (int32_t i = 0; i < ClampCount(m_nPairCount, kMaxPairs); ++i) {
      chunk->SetString(kMatchLeftTextVar + i, m_left[i].m_strText);
      if (m_left[i].m_strText.empty()) break;
      const CQuestionAnswer& right = m_right[i];
      chunk->SetString(kMatchRightTextVar + i, right.m_strText);
      chunk->SetInt(kMatchRightPointsVar + i, right.m_nPoints);
      chunk->SetInt(kMatchRightCreationVar + i, right.m_nCreationTime);
      chunk->SetInt(kMatchRightRandomVar + i, right.m_nRandom);
    }
    return;
  }
  chunk->GetInt(kMatchShuffleLeftVar, m_nShuffleLeft);
  chunk->GetInt(kMatchPairCountVar, m_nPairCount);
  m_nPairCount = ClampCount(m_nPairCount, kMaxPairs);
  // A missing text marks the rest of its column as unknown.
  const auto unknownFrom = [](std::array<CQuestionAnswer, kMaxPairs>& items, int32_t from) {
    // Runs to the end of the array and leaves the pair count alone: with 3 pairs and left text 1
    // missing, left items 1 to 23 become "?" and the question still has 3 pairs.
    for (int32_t k = from; k < kMaxPairs; ++k) items[k].m_strText = "?";
  };
  for (int32_t i = 0; i < m_nPairCount; ++i) {
    std::string left = chunk->GetString(kMatchLeftTextVar + i);
    // Ends the whole load, before the right text of this pair is read, so right items from i on
    // keep what they held.
    if (left.empty()) return unknownFrom(m_left, i);
    m_left[i].m_strText = std::move(left);
    std::string right = chunk->GetString(kMatchRightTextVar + i);
    // Left item i has already been taken over, so the pair shows its question beside a "?"; the
    // points and identity numbers of this right item are not read.
    if (right.empty()) return unknownFrom(m_right, i);
    CQuestionAnswer& r = m_right[i];
    r.m_strText = std::move(right);
    chunk->GetInt(kMatchRightPointsVar + i, r.m_nPoints);
    chunk->GetInt(kMatchRightCreationVar + i, r.m_nCreationTime);
    chunk->GetInt(kMatchRightRandomVar + i, r.m_nRandom);
  }
}
