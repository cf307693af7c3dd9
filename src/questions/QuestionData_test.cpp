/*
 * Checks how question records load from and save to a data chunk. A table of cases fills a chunk
 * by hand, loads a new record of one kind from it and checks what missing, short or out-of-range
 * variables lead to. The round-trip tests give a record marked values, save it, load the chunk
 * into a second record and compare the two with shared helpers. Further tests cover the defaults
 * of new records, type names, a null chunk and copying. Many variable ids are written as plain
 * numbers, which makes a changed id in the header fail here.
 */
#include "questions/QuestionData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "storage/DataChunk.h"

namespace {

// The loading table uses the name "Q" for all three kinds while the round trips use names of their
// own, so these tests tie no kind to a chunk name.
CDataChunk QuestionChunk(const char* name) {
  CDataChunk chunk;
  chunk.SetName(name);
  return chunk;
}

// A 60-byte font image with a face of its own and a height of -20.
std::string StoredFontBytes(const char* face) {
  // Callers cut or lengthen the returned bytes: 59 of them must be refused, while 60 with a tail
  // behind them must load.
  CFontDescription font;
  font.lfHeight = -20;
  font.lfWeight = 700;
  font.SetFaceName(face);
  return font.ToBytes();
}

// One row of the loading table: make builds the record, fill writes into an empty chunk, and check
// looks at the record after the load. Several checks prove that something was not read by finding
// the constructor's value still in place.
struct RecordLoadCase {
  const char* what;
  std::function<std::unique_ptr<CQuestionData>()> make;
  std::function<void(CDataChunk&)> fill;
  std::function<void(const CQuestionData&)> check;
};

// A dynamic_cast to a reference throws std::bad_cast on the wrong type, so a row that pairs a
// check with another kind's factory fails instead of reading foreign fields.
const CMCQuestionData& AsChoice(const CQuestionData& q) { return dynamic_cast<const CMCQuestionData&>(q); }
const CFibQuestionData& AsBlank(const CQuestionData& q) { return dynamic_cast<const CFibQuestionData&>(q); }
const CMatchQuestionData& AsMatching(const CQuestionData& q) { return dynamic_cast<const CMatchQuestionData&>(q); }

// The table holds factories and not finished records, so each case loads into a record of its own
// and sees nothing another case has read.
std::unique_ptr<CQuestionData> NewChoice() { return std::make_unique<CMCQuestionData>(); }
std::unique_ptr<CQuestionData> NewBlank() { return std::make_unique<CFibQuestionData>(); }
std::unique_ptr<CQuestionData> NewMatching() { return std::make_unique<CMatchQuestionData>(); }

// Fills all 24 slots whatever the count says, so the cases can show that the count alone limits
// the load. Points are 10 + i, which gives answer 1 the value 11 and keeps every stored value
// apart from the defaults 0 and 1.
void SetChoiceAnswerCount(CDataChunk& c, int32_t count) {
  c.SetInt(DC_DB_MC_ANSWERS, count);
  for (int32_t i = 0; i < 24; ++i) {
    c.SetString(12200 + i, "stored " + std::to_string(i));
    c.SetInt(12100 + i, 10 + i);
  }
}

const RecordLoadCase kRecordLoadCases[] = {
    {"answer count 2 loads answers 0 and 1 only", NewChoice, [](CDataChunk& c) { SetChoiceAnswerCount(c, 2); },
     [](const CQuestionData& q) {
       const CMCQuestionData& mc = AsChoice(q);
       EXPECT_EQ(mc.m_nAnswerCount, 2);
       EXPECT_EQ(mc.m_answers[0].GetText(), "stored 0");
       EXPECT_EQ(mc.m_answers[1].GetText(), "stored 1");
       EXPECT_EQ(mc.m_answers[1].m_nPoints, 11);
       // The chunk holds "stored 2" and 12 points for this slot, but it lies beyond the count, so
       // the constructor's text and points remain.
       EXPECT_EQ(mc.m_answers[2].GetText(), "Answer Number Three");
       EXPECT_EQ(mc.m_answers[2].m_nPoints, 0);
       EXPECT_EQ(mc.m_answers[23].GetText(), "Answer Number Twenty Four");
     }},
    {"an answer count above 24 reads as 24", NewChoice, [](CDataChunk& c) { SetChoiceAnswerCount(c, 99); },
     [](const CQuestionData& q) {
       // The record's own count is cut from 99 to 24, so later loops up to m_nAnswerCount stay
       // inside the array.
       EXPECT_EQ(AsChoice(q).m_nAnswerCount, 24);
       EXPECT_EQ(AsChoice(q).m_answers[23].GetText(), "stored 23");
     }},
    {"a negative answer count reads as 0", NewChoice, [](CDataChunk& c) { SetChoiceAnswerCount(c, -7); },
     [](const CQuestionData& q) {
       // With -7 raised to 0 no slot is read, so answer 0 keeps its constructor text although
       // "stored 0" is in the chunk.
       EXPECT_EQ(AsChoice(q).m_nAnswerCount, 0);
       EXPECT_EQ(AsChoice(q).m_answers[0].GetText(), "Answer Number One");
     }},
    {"the identity is the creation time and random number in hexadecimal", NewChoice,
     [](CDataChunk& c) {
       c.SetInt(DC_DB_MC_ANSWERS, 1);
       c.SetString(12200, "x");
       // 975000000 is 3A1D51C0 in hexadecimal and 4660 is 1234, padded to 00001234; joined they
       // give the identity checked below.
       c.SetInt(12700, 975000000);
       c.SetInt(12800, 4660);
     },
     [](const CQuestionData& q) { EXPECT_EQ(AsChoice(q).m_answers[0].GetAnswerId(), "3A1D51C000001234"); }},
    {"a missing blank text ends the list", NewBlank,
     [](CDataChunk& c) {
       c.SetString(9100, "red");
       c.SetString(9101, "green");
       // No text is written at 9102, while 9103 and 9203 describe an answer behind that gap.
       c.SetString(9103, "blue");
       c.SetInt(9201, 4);
       c.SetInt(9203, 6);
     },
     [](const CQuestionData& q) {
       const CFibQuestionData& fib = AsBlank(q);
       EXPECT_EQ(fib.m_answers[0].GetText(), "red");
       EXPECT_EQ(fib.m_answers[1].GetText(), "green");
       EXPECT_EQ(fib.m_answers[1].m_nPoints, 4);
       for (int32_t i = 2; i < 32; ++i) EXPECT_EQ(fib.m_answers[i].GetText(), "") << i;
       // The chunk has 6 points at 9203, yet slot 3 shows 1: the loader stops at slot 2 and does
       // not go on to later numbers.
       EXPECT_EQ(fib.m_answers[3].m_nPoints, 1) << "nothing past the gap is read";
     }},
    {"a pair count of 30 loads 24 pairs; a missing right text marks the rest unknown", NewMatching,
     [](CDataChunk& c) {
       // Only right text 5 is left out, so whatever happens to the left column comes from that one
       // gap.
       c.SetInt(kMatchPairCountVar, 30);
       for (int32_t i = 0; i < 24; ++i) {
         c.SetString(kMatchLeftTextVar + i, "L" + std::to_string(i));
         if (i != 5) c.SetString(kMatchRightTextVar + i, "R" + std::to_string(i));
       }
     },
     [](const CQuestionData& q) {
       const CMatchQuestionData& m = AsMatching(q);
       EXPECT_EQ(m.m_nPairCount, 24);
       for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m.m_right[i].GetText(), "R" + std::to_string(i));
       for (int32_t i = 5; i < 24; ++i) EXPECT_EQ(m.m_right[i].GetText(), "?") << i;
       EXPECT_EQ(m.m_left[5].GetText(), "L5");
       // Pair 5 takes its left text and then finds no right one, which ends the load. Left item 6
       // therefore keeps its constructor text although "L6" is stored, while the right items from
       // 5 to the end of the array become "?".
       EXPECT_EQ(m.m_left[6].GetText(), "Question Seven");
     }},
    {"a missing left text marks the rest of the left column unknown", NewMatching,
     [](CDataChunk& c) {
       c.SetInt(kMatchPairCountVar, 3);
       c.SetString(kMatchLeftTextVar, "L0");
       c.SetString(kMatchRightTextVar, "R0");
       c.SetInt(kMatchRightPointsVar, 7);
     },
     [](const CQuestionData& q) {
       const CMatchQuestionData& m = AsMatching(q);
       EXPECT_EQ(m.m_left[0].GetText(), "L0");
       EXPECT_EQ(m.m_right[0].m_nPoints, 7);
       // The marking runs to slot 23, past the stored count of 3. The right column is not marked,
       // because a gap on the left marks the left column only.
       for (int32_t i = 1; i < 24; ++i) EXPECT_EQ(m.m_left[i].GetText(), "?") << i;
       EXPECT_EQ(m.m_right[1].GetText(), "Answer Two");
     }},
    {"no name variable gives an empty name", NewBlank, [](CDataChunk& c) { c.SetInt(DC_QUEST_RETRIES, 2); },
     [](const CQuestionData& q) {
       // Unlike a missing number, a missing name does not keep the old value: the constructor's
       // "Fill in the Blank" is replaced by an empty string.
       EXPECT_EQ(q.m_strName, "");
       EXPECT_EQ(q.m_nRetries, 2);
     }},
    {"no font variable keeps the default font", NewChoice, [](CDataChunk& c) { c.SetInt(DC_QUEST_USE_FONT, 1); },
     [](const CQuestionData& q) {
       // The use-font switch is loaded on its own and does not depend on a font image being there.
       EXPECT_EQ(q.m_font, CFontDescription());
       EXPECT_EQ(q.m_nUseFont, 1);
     }},
    {"a font shorter than 60 bytes keeps the default font", NewChoice,
     [](CDataChunk& c) {
       // One byte short of a whole image; the default font must stay complete and not be partly
       // overwritten.
       const std::string bytes = StoredFontBytes("Arial").substr(0, 59);
       c.SetCharArray(DC_QUEST_LOGFONT, 59, bytes.data());
     },
     [](const CQuestionData& q) { EXPECT_EQ(q.m_font, CFontDescription()); }},
    {"a stored font replaces the default", NewMatching,
     [](CDataChunk& c) {
       // Four extra bytes make the image 64 long, which must not stop it from loading.
       const std::string bytes = StoredFontBytes("Arial") + "tail";
       c.SetCharArray(DC_QUEST_LOGFONT, static_cast<int32_t>(bytes.size()), bytes.data());
     },
     [](const CQuestionData& q) {
       EXPECT_EQ(std::string(q.m_font.lfFaceName), "Arial");
       EXPECT_EQ(q.m_font.lfHeight, -20);
     }},
    {"missing numbers keep their values; GUID words replace one by one", NewBlank,
     [](CDataChunk& c) {
       c.SetInt(DC_QUEST_RETRY_TYPE, 3);
       // A value of the wrong type counts like a missing one, so the category stays 0.
       c.SetString(DC_QUEST_CATEGORY, "not a number");
       // Only the third of the four GUID words is stored, at 13024, and the load has to merge it
       // into the GUID made with the record.
       c.SetInt(DC_QUEST_GUID1 + 2, 0x01020304);
     },
     [](const CQuestionData& q) {
       EXPECT_EQ(q.m_nRetryType, 3);
       EXPECT_EQ(q.m_nCategory, 0);
       EXPECT_EQ(q.m_nEdition, 1);
       EXPECT_EQ(q.m_nSize, -1);
       EXPECT_EQ(q.m_nQuestionId, kQuestionIdBlank);
       int32_t w[4];
       q.m_guid.GetAsInts(w[0], w[1], w[2], w[3]);
       EXPECT_EQ(w[2], 0x01020304);
       EXPECT_NE(q.m_guid, CGuid()) << "the other words stay those of the new GUID";
     }},
};

TEST(QuestionData, LoadingTable) {
  for (const RecordLoadCase& c : kRecordLoadCases) {
    // The checks sit in lambdas shared by one loop, so the trace puts the case's text into each
    // failure message.
    SCOPED_TRACE(c.what);
    std::unique_ptr<CQuestionData> q = c.make();
    CDataChunk chunk = QuestionChunk("Q");
    c.fill(chunk);
    // The call goes through the base pointer with save 0, so the override of the record's kind
    // does the loading.
    q->UpdateDataChunk(0, &chunk);
    c.check(*q);
  }
}

TEST(QuestionData, AnswerTypeNames) {
  const std::pair<int32_t, const char*> names[] = {
      {0, "Incorrect"}, {1, "Correct"}, {2, "Survey Choice"}, {3, "?: 3"}, {-1, "?: -1"}};
  for (auto [type, name] : names) {
    // The old content shows that the name replaces the string and is not appended to it.
    std::string out = "old";
    GetAnswerTypeName(type, &out);
    EXPECT_EQ(out, name);
  }
  GetAnswerTypeName(1, nullptr);  // nowhere to write: nothing happens
}

TEST(QuestionData, NewRecordsHaveTheirKindsDefaults) {
  CMCQuestionData mc;
  EXPECT_EQ(mc.m_nQuestionId, 1000);
  EXPECT_EQ(mc.m_strName, "Multiple Choice");
  EXPECT_EQ(mc.m_answers[0].GetText(), "Answer Number One");
  // A new choice record is usable at once: answer 0 is correct for 1 point and answer 1 is
  // incorrect.
  EXPECT_EQ(mc.m_answers[0].m_nType, kAnswerCorrect);
  EXPECT_EQ(mc.m_answers[0].m_nPoints, 1);
  EXPECT_EQ(mc.m_answers[1].m_nType, kAnswerIncorrect);
  CFibQuestionData fib;
  EXPECT_EQ(fib.m_nQuestionId, 1001);
  EXPECT_EQ(fib.m_strName, "Fill in the Blank");
  // Slot 0 of a blank record is the catch-all "*" worth no points; the last slot is already typed
  // as correct before it has been given a text.
  EXPECT_EQ(fib.m_answers[0].GetText(), "*");
  EXPECT_EQ(fib.m_answers[0].m_nPoints, 0);
  EXPECT_EQ(fib.m_answers[31].m_nType, kAnswerCorrect);
  CMatchQuestionData match;
  EXPECT_EQ(match.m_nQuestionId, 1003);
  EXPECT_EQ(match.m_nPairCount, 4);
  EXPECT_EQ(match.m_left[1].GetText(), "Question Two");
  EXPECT_EQ(match.m_right[1].GetText(), "Answer Two");
  // Each record makes its own GUID, so even records built one after the other can be told apart by
  // answer links.
  EXPECT_NE(mc.GetGuidText(), fib.GetGuidText());
  // 36 characters are 32 hexadecimal digits and four hyphens, so the text carries no braces.
  EXPECT_EQ(mc.GetGuidText().size(), 36u);
}

TEST(QuestionData, ANullChunkChangesNothing) {
  CMCQuestionData mc;
  // A load from an empty chunk would clear the name, so a name that survives shows that the null
  // chunk was not treated as an empty one.
  mc.m_strName = "kept";
  mc.UpdateDataChunk(0, nullptr);
  mc.UpdateDataChunk(1, nullptr);
  EXPECT_EQ(mc.m_strName, "kept");
}

// Gives an answer an identity and three distinct actions.
void MarkAnswer(CQuestionAnswer& a, int32_t n) {
  // The numbers are derived from n, so answers marked with different n cannot be mistaken for each
  // other; n = 1 gives 900000001 and random number 3. The text is left alone for the caller to
  // set.
  a.m_nCreationTime = 900000000 + n;
  a.m_nRandom = n * 3;
  a.m_nPoints = n;
  // The remainder stays within the three answer types: n = 1, 2, 3 gives 1, 2, 0.
  a.m_nType = n % 3;
  // Each action gets another id and fills another string, so an action stored under the wrong
  // variable shows up in the comparison.
  a.m_jumpAction.m_nActionId = kActionNextPage;
  a.m_jumpAction.m_strNavObject = "jump " + std::to_string(n);
  a.m_feedbackAction1.m_nActionId = kActionAudio;
  a.m_feedbackAction1.m_strMedia = "feedback " + std::to_string(n) + ".wav";
  a.m_feedbackAction2.m_nActionId = kActionPopupText;
  a.m_feedbackAction2.m_strExtra = "second " + std::to_string(n);
}

// Creation time and random number are compared together through GetAnswerId. The checks are EXPECT
// and not ASSERT, so one run reports every field that differs.
void ExpectSameAnswer(const CQuestionAnswer& a, const CQuestionAnswer& b) {
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(a.GetAnswerId(), b.GetAnswerId());
  EXPECT_EQ(a.m_nPoints, b.m_nPoints);
  EXPECT_EQ(a.m_nType, b.m_nType);
  EXPECT_EQ(a.m_jumpAction.m_nActionId, b.m_jumpAction.m_nActionId);
  EXPECT_EQ(a.m_jumpAction.m_strNavObject, b.m_jumpAction.m_strNavObject);
  EXPECT_EQ(a.m_jumpAction.m_guid, b.m_jumpAction.m_guid);
  EXPECT_EQ(a.m_feedbackAction1.m_nActionId, b.m_feedbackAction1.m_nActionId);
  EXPECT_EQ(a.m_feedbackAction1.m_strMedia, b.m_feedbackAction1.m_strMedia);
  EXPECT_EQ(a.m_feedbackAction2.m_nActionId, b.m_feedbackAction2.m_nActionId);
  EXPECT_EQ(a.m_feedbackAction2.m_strExtra, b.m_feedbackAction2.m_strExtra);
}

// Each value differs from the default in the header, for instance edition 0 against 1, so a
// variable dropped in saving or loading is noticed.
void MarkBase(CQuestionData& q) {
  q.m_strName = "Capitals";
  q.m_nRetries = 2;
  q.m_nRetryType = 4;
  q.m_nHidden = 1;
  q.m_nEdition = 0;
  q.m_nCategory = 9;
  q.m_nBorder = 2;
  q.m_nUseFont = 1;
  // Red, because the lowest byte of 0x00BBGGRR is the red part.
  q.m_nFontColor = 0x0000FF;
  q.m_font.SetFaceName("Courier New");
  q.m_font.lfItalic = 1;
}

// Two new records have different GUIDs, so equal GUID texts prove that it was stored or copied.
// m_nTransparent is left out because the record does not store it.
void ExpectSameBase(const CQuestionData& a, const CQuestionData& b) {
  EXPECT_EQ(a.m_strName, b.m_strName);
  EXPECT_EQ(a.GetGuidText(), b.GetGuidText());
  EXPECT_EQ(a.m_nQuestionId, b.m_nQuestionId);
  EXPECT_EQ(a.m_nRetries, b.m_nRetries);
  EXPECT_EQ(a.m_nRetryType, b.m_nRetryType);
  EXPECT_EQ(a.m_nHidden, b.m_nHidden);
  EXPECT_EQ(a.m_nEdition, b.m_nEdition);
  EXPECT_EQ(a.m_nCategory, b.m_nCategory);
  EXPECT_EQ(a.m_nBorder, b.m_nBorder);
  EXPECT_EQ(a.m_nUseFont, b.m_nUseFont);
  EXPECT_EQ(a.m_nFontColor, b.m_nFontColor);
  EXPECT_EQ(a.m_font, b.m_font);
}

TEST(QuestionData, ChoiceSavedThenLoadedKeepsEverything) {
  CMCQuestionData saved;
  MarkBase(saved);
  saved.m_nAnswerCount = 3;
  saved.m_nType = kChoiceMultiple;
  saved.m_nColumns = 2;
  saved.m_nRandomized = 0;
  for (int32_t i = 0; i < 3; ++i) MarkAnswer(saved.m_answers[i], i + 1);
  // An empty text in the middle does not end a choice list, because the stored count does; answer
  // 2 must still come back.
  saved.m_answers[1].SetText("");
  CDataChunk chunk = QuestionChunk("MMC");
  saved.UpdateDataChunk(1, &chunk);

  // Every answer below the count writes all eight variables, an empty text too; none beyond.
  for (int32_t base : {12200, 12100, 12300, 12700, 12800, 12400, 12500, 12600}) {
    // Base + 1 belongs to the answer with the empty text, and base + 3 is the first place beyond
    // the count of 3.
    EXPECT_TRUE(chunk.FindVariable(base + 1).has_value()) << base;
    EXPECT_FALSE(chunk.FindVariable(base + 3).has_value()) << base;
  }
  // Both feedback actions use the same sub-chunk name, so only the variable id tells the first
  // from the second.
  for (auto [id, name] : {std::pair{12400, "ACTJMP"}, std::pair{12500, "ACTFEED"}, std::pair{12600, "ACTFEED"}}) {
    std::unique_ptr<CDataChunk> sub = chunk.GetDataChunk(id + 2);
    ASSERT_NE(sub, nullptr) << id;
    EXPECT_EQ(sub->GetName(), name);
  }
  int32_t font = 0;
  const uint8_t* fontBytes = nullptr;
  ASSERT_TRUE(chunk.GetCharArray(DC_QUEST_LOGFONT, &font, &fontBytes));
  // A saved image has exactly the 60 bytes that the loader needs at least.
  EXPECT_EQ(font, 60);

  CMCQuestionData loaded;
  loaded.UpdateDataChunk(0, &chunk);
  ExpectSameBase(loaded, saved);
  EXPECT_EQ(loaded.m_nAnswerCount, 3);
  EXPECT_EQ(loaded.m_nType, kChoiceMultiple);
  EXPECT_EQ(loaded.m_nColumns, 2);
  EXPECT_EQ(loaded.m_nRandomized, 0);
  // Answers past the count were not stored and keep identities of their own, so only the first
  // three can match.
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectSameAnswer(loaded.m_answers[i], saved.m_answers[i]);
  }
}

TEST(QuestionData, BlankSavedThenLoadedKeepsTheListUpToItsFirstEmptyText) {
  CFibQuestionData saved;
  MarkBase(saved);
  saved.m_nMasked = 1;
  saved.m_nMatchMode = 2;
  // Slot 0 keeps its "*", so the list is "*", "Paris", "paris"; texts that differ only in case
  // stay separate answers.
  saved.m_answers[1].SetText("Paris");
  saved.m_answers[2].SetText("paris");
  for (int32_t i = 0; i < 3; ++i) MarkAnswer(saved.m_answers[i], i + 5);
  CDataChunk chunk = QuestionChunk("FIB");
  saved.UpdateDataChunk(1, &chunk);

  // The empty text of answer 3 and its three numbers end the list; nothing else follows.
  EXPECT_EQ(chunk.GetString(9103), "");
  // The ending text must really be stored as an empty string, not merely read as one.
  EXPECT_TRUE(chunk.FindVariable(9103).has_value());
  for (int32_t id : {9703, 9803, 9903}) EXPECT_TRUE(chunk.FindVariable(id).has_value()) << id;
  // The ending entry gets no points (9203) and no actions (9303, 9403, 9503), and 9104 shows that
  // no text follows it.
  for (int32_t id : {9203, 9303, 9403, 9503, 9104}) EXPECT_FALSE(chunk.FindVariable(id).has_value()) << id;

  CFibQuestionData loaded;
  // The load must overwrite the ending slot too, or a record loaded again would show a leftover
  // answer behind the list.
  loaded.m_answers[3].SetText("stale");
  loaded.UpdateDataChunk(0, &chunk);
  ExpectSameBase(loaded, saved);
  EXPECT_EQ(loaded.m_nMasked, 1);
  EXPECT_EQ(loaded.m_nMatchMode, 2);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectSameAnswer(loaded.m_answers[i], saved.m_answers[i]);
  }
  EXPECT_EQ(loaded.m_answers[3].GetText(), "");
}

TEST(QuestionData, MatchingSavedThenLoadedKeepsTextsAndRightIdentities) {
  CMatchQuestionData saved;
  MarkBase(saved);
  saved.m_nPairCount = 3;
  saved.m_nShuffleLeft = 1;
  for (int32_t i = 0; i < 3; ++i) {
    saved.m_left[i].SetText("country " + std::to_string(i));
    // Only right items get points and an identity here, since for left items the chunk stores the
    // text alone.
    saved.m_right[i].SetText("capital " + std::to_string(i));
    saved.m_right[i].m_nPoints = 2 + i;
    saved.m_right[i].m_nCreationTime = 1000 + i;
    saved.m_right[i].m_nRandom = 77 + i;
  }
  CDataChunk chunk = QuestionChunk("MATCH");
  saved.UpdateDataChunk(1, &chunk);
  EXPECT_FALSE(chunk.FindVariable(kMatchLeftTextVar + 3).has_value());

  CMatchQuestionData loaded;
  loaded.UpdateDataChunk(0, &chunk);
  ExpectSameBase(loaded, saved);
  EXPECT_EQ(loaded.m_nPairCount, 3);
  EXPECT_EQ(loaded.m_nShuffleLeft, 1);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.m_left[i].GetText(), saved.m_left[i].GetText());
    EXPECT_EQ(loaded.m_right[i].GetText(), saved.m_right[i].GetText());
    EXPECT_EQ(loaded.m_right[i].m_nPoints, saved.m_right[i].m_nPoints);
    EXPECT_EQ(loaded.m_right[i].GetAnswerId(), saved.m_right[i].GetAnswerId());
  }
}

TEST(QuestionData, CopiesTakeTextsIdentitiesAndActions) {
  CMCQuestionData a;
  MarkBase(a);
  MarkAnswer(a.m_answers[4], 9);
  a.m_answers[4].SetText("copied");
  CMCQuestionData b;
  // b was built with a GUID and answer identities of its own, so the comparisons show that
  // assignment replaces them.
  b = a;
  ExpectSameBase(b, a);
  ExpectSameAnswer(b.m_answers[4], a.m_answers[4]);
  // The copy constructor is checked separately from the assignment, although it is written in
  // terms of it.
  CQuestionAnswer answer(a.m_answers[4]);
  ExpectSameAnswer(answer, a.m_answers[4]);
}

}  // namespace
