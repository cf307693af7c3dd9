#pragma once
// A question's content: its name, retry settings, caption font, answers and the actions tied to
// each answer. The question window holds one record and loads it from the question's data chunk;
// saving writes the same variables back, which is the stored form the loader reads (and what the
// course builder writes fixtures with). The host window keeps its own variables in the same
// chunk; the records never touch them.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "foundation/FontDescription.h"
#include "storage/Action.h"
#include "storage/Guid.h"

class CDataChunk;

// Answer types.
enum : int32_t { kAnswerIncorrect = 0, kAnswerCorrect = 1, kAnswerSurvey = 2 };

// Question type codes (variable 13002).
enum : int32_t { kQuestionIdChoice = 1000, kQuestionIdBlank = 1001, kQuestionIdMatching = 1003 };

// Family members of the multiple-choice record (variable 12004).
enum : int32_t { kChoiceSingle = 0, kChoiceTrueFalse = 1, kChoiceOrdered = 2, kChoiceMultiple = 3 };

// Variables of the question base.
enum : int32_t {
  DC_QUEST_BORDER = 13001,
  DC_QUEST_ID = 13002,
  DC_QUEST_VERSION = 13003,
  DC_QUEST_SIZE = 13004,
  DC_QUEST_CATEGORY = 13006,
  DC_QUEST_NAME_SIZE = 13007,
  DC_QUEST_NAME = 13008,
  DC_QUEST_RETRY_TYPE = 13012,
  DC_QUEST_RETRIES = 13013,
  DC_QUEST_USE_FONT = 13014,
  DC_QUEST_FONT_COLOR = 13015,
  DC_QUEST_LOGFONT = 13016,
  DC_QUEST_HIDDEN_WND = 13018,
  DC_QUEST_EDITION = 13019,
  DC_QUEST_GUID1 = 13022,  // and the three words after it
};

// Variables of the multiple-choice record.
enum : int32_t {
  DC_DB_MC_ORDERED = 12001,
  DC_DB_MC_COLUMNS = 12002,
  DC_DB_MC_ANSWERS = 12003,
  DC_DB_MC_TYPE = 12004,
  DC_DB_MC_RANDOMIZED = 12005,
};

// Variables of the fill-in-the-blank record.
enum : int32_t { DC_DB_FIB_PASSWORD = 9600, DC_DB_FIB_WILDCARD = 9601 };

// Variables of the matching record.
enum : int32_t { kMatchShuffleLeftVar = 203001, kMatchPairCountVar = 203002 };

// Where one list of answers keeps each answer's variables: the first id of each, answer i at
// first + i.
struct AnswerVariables {
  int32_t text, points, type, creationTime, random, jumpAction, feedback1, feedback2;
};
inline constexpr AnswerVariables kChoiceAnswerVars = {12200, 12100, 12300, 12700, 12800, 12400, 12500, 12600};
inline constexpr AnswerVariables kBlankAnswerVars = {9100, 9200, 9700, 9800, 9900, 9300, 9400, 9500};
// Of the matching record's items only texts and the right items' numbers are stored.
inline constexpr int32_t kMatchLeftTextVar = 203200;
inline constexpr int32_t kMatchRightTextVar = 203300;
inline constexpr int32_t kMatchRightCreationVar = 204000;
inline constexpr int32_t kMatchRightRandomVar = 204100;
inline constexpr int32_t kMatchRightPointsVar = 204200;

// One answer, pair item or accepted blank text.
class CQuestionAnswer {
 public:
  // Type Incorrect, no points, an empty text, and an identity made now: the clock in seconds
  // and one value of the random generator.
  CQuestionAnswer();
  CQuestionAnswer(const CQuestionAnswer& other) { *this = other; }
  CQuestionAnswer& operator=(const CQuestionAnswer& other);

  void SetText(const std::string& text) { m_strText = text; }
  const std::string& GetText() const { return m_strText; }
  // The identity answer links name the answer by: creation time and random number as
  // "%08X%08X".
  std::string GetAnswerId() const;

  // Answer i of a list. The lists store their texts and points by rules of their own; these
  // are the parts they share. Saving writes type, creation time and random number, or the three
  // actions as sub-chunks; loading takes points, type, creation time and random number, or the
  // actions, from those that are present.
  void SaveIdentity(CDataChunk& chunk, const AnswerVariables& vars, int32_t i) const;
  void SaveActions(CDataChunk& chunk, const AnswerVariables& vars, int32_t i);
  void LoadNumbers(const CDataChunk& chunk, const AnswerVariables& vars, int32_t i);
  void LoadActions(const CDataChunk& chunk, const AnswerVariables& vars, int32_t i);

  int32_t m_nType = kAnswerIncorrect;
  int32_t m_nPoints = 0;
  int32_t m_nCreationTime = 0;
  int32_t m_nRandom = 0;
  // Performed after the answer is chosen: first feedback, second feedback, then the jump.
  CAction m_jumpAction;
  CAction m_feedbackAction1;
  CAction m_feedbackAction2;
  std::string m_strText;
};

// "Incorrect", "Correct", "Survey Choice", or "?: N" for any other type; nothing is written
// without an output.
void GetAnswerTypeName(int32_t type, std::string* out);

// The variables every question kind shares.
class CQuestionData {
 public:
  CQuestionData();
  virtual ~CQuestionData() = default;
  CQuestionData(const CQuestionData&) = default;
  CQuestionData& operator=(const CQuestionData&) = default;

  // save 1 writes the variables into the chunk, 0 reads them back; no chunk, nothing. A kind
  // does the shared variables first, then its own.
  virtual void UpdateDataChunk(BOOL save, CDataChunk* chunk);
  // The GUID as plain text, the way answer links name the question.
  std::string GetGuidText() const;

  int32_t m_nQuestionId = -1;
  int32_t m_nVersion = 0;
  int32_t m_nSize = -1;
  int32_t m_nEdition = 1;
  int32_t m_nHidden = 0;
  CGuid m_guid;
  int32_t m_nCategory = 0;
  int32_t m_nRetryType = 0;  // the partial-credit mode of the question's result
  int32_t m_nRetries = 0;    // tries beyond the first
  int32_t m_nNameSize = -1;
  std::string m_strName = "Question";
  int32_t m_nBorder = 0;
  int32_t m_nTransparent = 1;  // kept by the question window, not stored here
  int32_t m_nUseFont = 0;
  CFontDescription m_font;
  int32_t m_nFontColor = 0;  // 0x00BBGGRR
};

// Multiple choice, true/false, ordered and multiple multiple choice.
class CMCQuestionData : public CQuestionData {
 public:
  static constexpr int32_t kMaxAnswers = 24;

  CMCQuestionData();
  void UpdateDataChunk(BOOL save, CDataChunk* chunk) override;
  // The answer count as far as answers exist: 0 to 24.
  int32_t UsedAnswers() const;

  int32_t m_nColumns = 4;
  int32_t m_nAnswerCount = kMaxAnswers;
  int32_t m_nType = kChoiceSingle;
  int32_t m_nOrdered = 0;
  int32_t m_nRandomized = 1;
  std::array<CQuestionAnswer, kMaxAnswers> m_answers;
};

// Fill in the blank: the accepted texts, ended by the first empty one.
class CFibQuestionData : public CQuestionData {
 public:
  static constexpr int32_t kMaxAnswers = 32;

  CFibQuestionData();
  void UpdateDataChunk(BOOL save, CDataChunk* chunk) override;

  int32_t m_nMasked = 0;
  int32_t m_nMatchMode = 0;
  std::array<CQuestionAnswer, kMaxAnswers> m_answers;
};

// Matching: pair i is (left item i, right item i).
class CMatchQuestionData : public CQuestionData {
 public:
  static constexpr int32_t kMaxPairs = 24;

  CMatchQuestionData();
  void UpdateDataChunk(BOOL save, CDataChunk* chunk) override;

  std::array<CQuestionAnswer, kMaxPairs> m_left;
  std::array<CQuestionAnswer, kMaxPairs> m_right;
  std::array<int32_t, kMaxPairs> m_pairState{};  // the matching window's, never stored
  int32_t m_nPairCount = 4;
  int32_t m_nShuffleLeft = 0;
};
