/*
 * Collects the lines of one question block and turns them into the data chunk a page stores. The
 * constructor picks either a question record or, for SCORE, a score display, and exactly one of
 * the two exists once the kind is accepted. Line writes most values straight into that object,
 * while the rectangle, the count and the number of answers wait in the block until Write. Problems
 * come back as text, with an empty string for success. CheckCount belongs after the last line,
 * since later answers change what it compares with.
 */
#include "coursebuilder/QuestionBlock.h"

#include <algorithm>
#include <array>

#include "questions/MCQuestionPage.h"
#include "questions/QuestionData.h"
#include "questions/ScoreDisplay.h"
#include "storage/PageObjects.h"
#include "storage/ScoreRecord.h"

namespace coursebuilder {

namespace {

// Host variables the question window keeps beside the record's.
constexpr int32_t kHostTransparentVar = 302;
// Write stores -1 here and 0 in the page GUID variables below, whatever the block says.
constexpr int32_t kHostBookIdVar = 13009;
constexpr int32_t kHostPageGuidVars[4] = {13010, 13011, 13020, 13021};

// The default identity of the builder's answers: the same on every build.
constexpr int32_t kAnswerTimeBase = 1000000000;

// The constructor only tests whether choiceType is negative, to choose the record class; the
// question kind itself comes from QuestionKindOfChunk.
struct KindRow {
  const char* word;
  int32_t choiceType;  // -1 for the kinds outside the multiple-choice family
};
constexpr KindRow kKinds[] = {{"MC", kChoiceSingle}, {"TF", kChoiceTrueFalse}, {"ORDER", kChoiceOrdered},
                              {"MMC", kChoiceMultiple}, {"FIB", -1},          {"MATCH", -1}};

// The words of a score display's show flags.
struct ScoreItemWord {
  const char* word;
  int32_t item;
};
// The login words count on eight consecutive item numbers from kScoreLogin1: "login8" is
// kScoreLogin1 + 7. The item also serves as the index into the display's flags.
constexpr ScoreItemWord kScoreItemWords[] = {
    {"elapsed", kScoreElapsed},      {"correct", kScoreAnsweredCorrectly},
    {"login1", kScoreLogin1},        {"login2", kScoreLogin1 + 1},
    {"login3", kScoreLogin1 + 2},    {"login4", kScoreLogin1 + 3},
    {"login5", kScoreLogin1 + 4},    {"login6", kScoreLogin1 + 5},
    {"login7", kScoreLogin1 + 6},    {"login8", kScoreLogin1 + 7},
    {"file-name", kScoreFileName},   {"percent", kScorePercent},
    {"points", kScorePoints},        {"seen", kScoreSeen},
    {"start", kScoreStartTime},      {"time-limit", kScoreTimeLimit},
    {"title", kScoreTitle},          {"total", kScoreTotalQuestions},
};

// Whether the word can be an answer's type: one of the three names, or a number (read later).
bool IsAnswerTypeWord(const std::string& word) {
  if (word == "incorrect" || word == "correct" || word == "survey") return true;
  // One leading sign is skipped and the next character must be a digit: "-3" passes and a lone "-"
  // does not. What follows the first digit is left to number.
  const size_t digits = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  return word.size() > digits && word[digits] >= '0' && word[digits] <= '9';
}

// The type is word 1 of an answer line, so that is the word number reads when no name matches.
int32_t AnswerType(const std::string& word, const std::function<int32_t(size_t)>& number) {
  if (word == "incorrect") return kAnswerIncorrect;
  if (word == "correct") return kAnswerCorrect;
  if (word == "survey") return kAnswerSurvey;
  return number(1);
}

// The optional "id TIME RANDOM" and "actions JUMP FEEDBACK FEEDBACK2" groups from word from on.
std::string Extras(const std::vector<std::string>& words, size_t from, const std::function<int32_t(size_t)>& number,
                   bool actionsAllowed, CQuestionAnswer& answer) {
  // The groups may come in either order, and a repeated one overwrites the first. A group cut
  // short, such as "id 5", fails its length test and ends in the usage message. Values given here
  // replace those from Identify, so the answer must be prepared before this runs.
  size_t i = from;
  while (i < words.size()) {
    if (words[i] == "id" && i + 2 < words.size()) {
      answer.m_nCreationTime = number(i + 1);
      answer.m_nRandom = number(i + 2);
      i += 3;
    } else if (actionsAllowed && words[i] == "actions" && i + 3 < words.size()) {
      answer.m_jumpAction.m_nActionId = number(i + 1);
      answer.m_feedbackAction1.m_nActionId = number(i + 2);
      answer.m_feedbackAction2.m_nActionId = number(i + 3);
      i += 4;
    } else {
      return actionsAllowed ? "expected: answer TYPE POINTS TEXT [id TIME RANDOM] [actions JUMP FEEDBACK FEEDBACK2]"
                            : "expected: pair LEFT RIGHT [POINTS] [id TIME RANDOM]";
    }
  }
  return {};
}

// The builder's identity for an answer and GUIDs for its actions that follow the line, in place of
// the clock and random values a new answer takes.
void Identify(CQuestionAnswer& answer, int line, int32_t place) {
  answer.m_nCreationTime = kAnswerTimeBase + line;
  answer.m_nRandom = place + 1;
  CAction* actions[] = {&answer.m_jumpAction, &answer.m_feedbackAction1, &answer.m_feedbackAction2};
  // The last number tells the three actions of one answer apart, so their GUIDs differ.
  for (int32_t k = 0; k < 3; ++k) actions[k]->m_guid.SetFromInts(0x57534E41, line, place, k);
}

void Prepare(CQuestionAnswer& answer, int line, int32_t place) {
  // The reset drops the type, points and text the record started with. It must come before
  // Identify, or it would wipe the new identity as well.
  answer = CQuestionAnswer();
  Identify(answer, line, place);
}

// Every answer a record holds; the answers a description does not give keep the record's own.
template <size_t N>
void IdentifyAll(std::array<CQuestionAnswer, N>& answers, int line) {
  for (size_t i = 0; i < N; ++i) Identify(answers[i], line, static_cast<int32_t>(i));
}

}  // namespace

QuestionBlock::QuestionBlock(const std::string& kind, int line) {
  // SCORE is no row of kKinds and returns early, leaving m_record null; the other methods tell a
  // display from a question by which pointer is set.
  if (kind == "SCORE") {
    m_chunkName = kind;
    m_nKind = kQuestionScoreDisplay;
    if (const QuestionKindInfo* info = GetQuestionKindInfo(m_nKind)) {
      m_rect[2] = info->width;
      m_rect[3] = info->height;
    }
    m_score = std::make_unique<CDBScoreDisplay>(nullptr);
    return;
  }
  const KindRow* row = nullptr;
  for (const KindRow& r : kKinds)
    if (kind == r.word) row = &r;
  // An unknown kind leaves both m_record and m_score null, so Error() has to be empty before Line
  // or Write is called.
  if (!row) {
    m_error = "unknown question kind \"" + kind + "\" (expected MC, TF, ORDER, MMC, FIB, MATCH or SCORE)";
    return;
  }
  m_chunkName = row->word;
  m_nKind = QuestionKindOfChunk(m_chunkName);
  // Only width and height come from the kind; x and y keep their default of 20. A later place line
  // replaces all four.
  if (const QuestionKindInfo* info = GetQuestionKindInfo(m_nKind)) {
    m_rect[2] = info->width;
    m_rect[3] = info->height;
  }
  if (row->choiceType >= 0) {
    // What the kind's window gives a new question (count, columns, texts), as the player shows a
    // question that stores nothing else.
    auto mc = std::make_unique<CMCQuestionData>(CMCQuestionPage(m_nKind, nullptr).Question());
    // The page object above is a temporary, so the record is built from its question within that
    // one statement. Its answers then get identities that depend on the line instead of the clock.
    IdentifyAll(mc->m_answers, line);
    m_record = std::move(mc);
  } else if (m_chunkName == "FIB") {
    auto fib = std::make_unique<CFibQuestionData>();
    IdentifyAll(fib->m_answers, line);
    m_record = std::move(fib);
  } else {
    auto match = std::make_unique<CMatchQuestionData>();
    IdentifyAll(match->m_left, line);
    IdentifyAll(match->m_right, line);
    m_record = std::move(match);
  }
  // Made from the block's line, so two blocks of one description differ and a rebuild of the same
  // text gives the same GUID. Moving the block to another line changes it, unless a guid line sets
  // it.
  m_record->m_guid.SetFromInts(0x53455551, line, 0, 0x4E4F4954);
}

// Defined here because the header only declares CQuestionData and CDBScoreDisplay, and unique_ptr
// needs the complete types to delete them.
QuestionBlock::~QuestionBlock() = default;

std::string QuestionBlock::RetriesWithoutCredit() const {
  if (!m_record || m_record->m_nRetries <= 0) return {};
  // Widened before adding one, so the largest 32-bit retry count does not overflow.
  const int64_t tries = int64_t{m_record->m_nRetries} + 1;
  // The first try the player's scoring gives nothing for, whatever the answer is worth: the
  // retry types give credit up to their own try at most (6), so no later try needs asking.
  int32_t first = 0;
  // Asks the scoring itself with an answer worth 1 point, from the second try on, and stops at the
  // first try it refuses. With retries 3 and retry-type 2 there are 4 tries, the third is the
  // first without credit, and the message below proposes retry-type 4.
  for (int32_t t = 2; t <= std::min<int64_t>(tries, 8) && first == 0; ++t)
    if (int32_t earned = 0; !CQuestionResult::PointsForTry(1, m_record->m_nRetryType, t, earned)) first = t;
  if (first == 0) return {};
  const std::string retries = "retries " + std::to_string(m_record->m_nRetries);
  const std::string type = "retry-type " + std::to_string(m_record->m_nRetryType);
  if (first == 2)
    return retries + " with " + type + (m_record->m_nRetryType == 0 ? " (the default, no credit)" : "") +
           ": a retry can never earn a point, so a learner who answers right after the first try is recorded Incorrect "
           "with 0 points; give retry-type 1 (full credit) or 2 to 6 (less for each retry)";
  // The proposed type is the number of tries, capped at 6: 7 retries make 8 tries, so the text
  // names type 6 and adds the limit of 5 retries.
  return retries + " with " + type + ": the tries from the " + std::to_string(first) +
         (first == 3 ? "rd" : "th") + " on can never earn a point; give retry-type " + std::to_string(std::min<int64_t>(tries, 6)) +
         (tries > 6 ? " and at most 5 retries" : "") + " or 1 (full credit)";
}

std::string QuestionBlock::Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number,
                                int line) {
  if (m_score) return ScoreLine(words, number);
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  // At most one of these is set, and which one decides the fields and lines the block accepts.
  auto* mc = dynamic_cast<CMCQuestionData*>(m_record.get());
  auto* fib = dynamic_cast<CFibQuestionData*>(m_record.get());
  auto* match = dynamic_cast<CMatchQuestionData*>(m_record.get());
  struct Field {
    const char* word;
    int32_t* field;
  };
  // Built anew on each call because the pointers aim into this block's record. A null pointer
  // marks a word that exists but belongs to another kind, which gets its own message instead of
  // "unknown line".
  const Field fields[] = {
      {"retries", &m_record->m_nRetries},
      {"retry-type", &m_record->m_nRetryType},
      {"hidden", &m_record->m_nHidden},
      {"edition", &m_record->m_nEdition},
      {"category", &m_record->m_nCategory},
      {"border", &m_record->m_nBorder},
      {"use-font", &m_record->m_nUseFont},
      {"font-colour", &m_record->m_nFontColor},
      {"columns", mc ? &mc->m_nColumns : nullptr},
      {"randomized", mc ? &mc->m_nRandomized : nullptr},
      {"masked", fib ? &fib->m_nMasked : nullptr},
      {"match-mode", fib ? &fib->m_nMatchMode : nullptr},
      {"shuffle-left", match ? &match->m_nShuffleLeft : nullptr},
  };
  for (const Field& f : fields) {
    if (k != f.word) continue;
    if (!f.field) return "\"" + k + "\" does not belong to a " + m_chunkName + " question";
    if (args != 1) return std::string("expected: ") + f.word + " N";
    *f.field = number(1);
    return {};
  }
  if (k == "count") {
    if (!mc) return "\"count\" does not belong to a " + m_chunkName + " question";
    if (args != 1) return "expected: count N";
    // Only kept for now: answer lines may still follow, so the comparison waits for CheckCount and
    // the record is changed in Write.
    m_nCount = number(1);
    m_bCountGiven = true;
    m_nCountLine = line;
  } else if (k == "place") {
    if (args != 4) return "expected: place X Y WIDTH HEIGHT";
    for (size_t i = 0; i < 4; ++i) m_rect[i] = number(i + 1);
  } else if (k == "name") {
    if (args != 1) return "expected: name TEXT";
    m_record->m_strName = words[1];
  } else if (k == "font") {
    if (args != 1) return "expected: font TEXT";
    m_record->m_font.Parse(words[1]);
    // Lines apply in order, so a use-font line after this one still has the last word.
    m_record->m_nUseFont = 1;
  } else if (k == "guid") {
    if (args != 4) return "expected: guid D0 D1 D2 D3";
    m_record->m_guid.SetFromInts(number(1), number(2), number(3), number(4));
  } else if (k == "answer") {
    return Answer(words, number, line);
  } else if (k == "pair") {
    return Pair(words, number, line);
  } else {
    return "unknown line \"" + k + "\" in a question";
  }
  return {};
}

std::string QuestionBlock::Answer(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number,
                                  int line) {
  CQuestionAnswer* answers = nullptr;
  int32_t most = 0;
  if (auto* mc = dynamic_cast<CMCQuestionData*>(m_record.get())) {
    answers = mc->m_answers.data();
    most = CMCQuestionData::kMaxAnswers;
  } else if (auto* fib = dynamic_cast<CFibQuestionData*>(m_record.get())) {
    answers = fib->m_answers.data();
    most = CFibQuestionData::kMaxAnswers;
  } else {
    return "a MATCH question takes pair lines, not answers";
  }
  // The keyword counts as a word, so four words are the shortest complete answer; the reads of
  // words 1 to 3 below rely on it.
  if (words.size() < 4) return "expected: answer TYPE POINTS TEXT [id TIME RANDOM] [actions JUMP FEEDBACK FEEDBACK2]";
  if (!IsAnswerTypeWord(words[1]))
    return "unknown answer type \"" + words[1] + "\" (expected correct, incorrect, survey or a number)";
  // Checked before the array is indexed: m_nAnswers is both the number of answers so far and the
  // slot the next one takes.
  if (m_nAnswers == most) return "a " + m_chunkName + " question holds at most " + std::to_string(most) + " answers";
  const int32_t type = AnswerType(words[1], number);
  // The player takes a blank's first answer when no other matches and never compares it with
  // the entry: an answer meant to be typed there would mark every entry wrong.
  if (m_chunkName == "FIB" && m_nAnswers == 0 && type != kAnswerIncorrect)
    return "the first answer of a FIB question is the one taken when no other matches, never compared with "
           "the entry: write it as incorrect (answer incorrect 0 \"*\") and the answers to compare after it";
  CQuestionAnswer& a = answers[m_nAnswers];
  // Prepare clears the whole answer, so type, points and text have to be set after it.
  Prepare(a, line, m_nAnswers);
  a.m_nType = type;
  a.m_nPoints = number(2);
  a.SetText(words[3]);
  ++m_nAnswers;
  // Word 4 is the first one after the text, where the optional groups begin.
  return Extras(words, 4, number, true, a);
}

std::string QuestionBlock::Pair(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number,
                                int line) {
  auto* match = dynamic_cast<CMatchQuestionData*>(m_record.get());
  if (!match) return "pair lines belong to a MATCH question";
  if (words.size() < 3) return "expected: pair LEFT RIGHT [POINTS] [id TIME RANDOM]";
  if (m_nPairs == CMatchQuestionData::kMaxPairs) return "a MATCH question holds at most 24 pairs";
  CQuestionAnswer& left = match->m_left[m_nPairs];
  CQuestionAnswer& right = match->m_right[m_nPairs];
  // The left side takes only its text and keeps the identity the constructor gave it from the
  // block's line. The right side is prepared anew from this line and carries the points and any id
  // group.
  left.SetText(words[1]);
  Prepare(right, line, m_nPairs);
  right.m_nType = kAnswerCorrect;
  right.m_nPoints = 1;
  right.SetText(words[2]);
  size_t from = 3;
  // The points are optional, and the word "id" in their place means they were left out. "pair A B
  // 2 id 5 6" stores 2 points and hands Extras word 4; "pair A B id 5 6" keeps 1 point and hands
  // it word 3.
  if (words.size() > 3 && words[3] != "id") right.m_nPoints = number(from++);
  ++m_nPairs;
  // Kept up to date with each pair, so Write has no pair count to set; without pair lines the
  // record's own count stays.
  match->m_nPairCount = m_nPairs;
  return Extras(words, from, number, false, right);
}

std::string QuestionBlock::ScoreLine(const std::vector<std::string>& words,
                                     const std::function<int32_t(size_t)>& number) {
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  if (k == "place") {
    if (args != 4) return "expected: place X Y WIDTH HEIGHT";
    for (size_t i = 0; i < 4; ++i) m_rect[i] = number(i + 1);
  } else if (k == "font") {
    if (args != 1) return "expected: font TEXT";
    m_score->Font().Parse(words[1]);
  } else if (k == "show") {
    if (args == 0) return "expected: show ITEM...";
    for (size_t i = 1; i < words.size(); ++i) {
      const ScoreItemWord* found = nullptr;
      for (const ScoreItemWord& w : kScoreItemWords)
        if (words[i] == w.word) found = &w;
      if (!found) return "unknown score item \"" + words[i] + "\"";
      // Flags are only switched on here, so several show lines add up and a repeated item changes
      // nothing.
      m_score->Flags()[static_cast<size_t>(found->item)] = 1;
    }
  } else {
    return "\"" + k + "\" does not belong to a SCORE display (place, font and show do)";
  }
  return {};
}

// Sets line only when a choice question was given a count; otherwise the caller's value is left as
// it was.
std::string QuestionBlock::CheckCount(int& line) const {
  const auto* mc = dynamic_cast<const CMCQuestionData*>(m_record.get());
  if (!mc || !m_bCountGiven) return {};
  line = m_nCountLine;
  if (m_nCount < 0 || m_nCount > CMCQuestionData::kMaxAnswers)
    return "a question shows 0 to " + std::to_string(CMCQuestionData::kMaxAnswers) + " answers, not " +
           std::to_string(m_nCount);
  // Answer lines replace the starting answers, so they decide the limit once there is one: three
  // answer lines refuse count 4. Without them the record's starting count applies.
  const int32_t has = m_nAnswers > 0 ? m_nAnswers : mc->m_nAnswerCount;
  if (m_nCount > has)
    return "count " + std::to_string(m_nCount) + " shows more answers than the " + std::to_string(has) +
           " the question has";
  return {};
}

CDataChunk QuestionBlock::Write() {
  CDataChunk chunk;
  if (m_score) {
    // The display's own save direction writes its flags and font.
    m_score->UpdateDataChunk(1);
    chunk = m_score->GetDataChunk();
  } else {
    // The order matters, as a given count must win over the number of answer lines: four answers
    // with count 3 store 3.
    if (auto* mc = dynamic_cast<CMCQuestionData*>(m_record.get()); mc && m_nAnswers > 0)
      mc->m_nAnswerCount = m_nAnswers;
    if (auto* mc = dynamic_cast<CMCQuestionData*>(m_record.get()); mc && m_bCountGiven)
      mc->m_nAnswerCount = m_nCount;
    // Clears the starting texts behind the last given answer. With no answer line the loop is
    // skipped and the record's own texts stay.
    if (auto* fib = dynamic_cast<CFibQuestionData*>(m_record.get()); fib && m_nAnswers > 0)
      for (int32_t i = m_nAnswers; i < CFibQuestionData::kMaxAnswers; ++i) fib->m_answers[i].SetText("");
    // As the host saves: the record's variables first, then the host's own.
    m_record->UpdateDataChunk(1, &chunk);
  }
  // Set after both branches because the score display's chunk replaces the whole object, and a
  // name given earlier would be lost.
  chunk.SetName(m_chunkName);
  // Variables 0 to 3 are x, y, width and height, in the order of the place line.
  for (int32_t i = 0; i < 4; ++i) chunk.SetInt(i, m_rect[i]);
  chunk.SetInt(kHostTransparentVar, 1);
  // The border is written here for both kinds of block; a score display has no record to take it
  // from and stores 0.
  chunk.SetInt(DC_QUEST_BORDER, m_record ? m_record->m_nBorder : 0);
  chunk.SetInt(kHostBookIdVar, -1);
  for (int32_t id : kHostPageGuidVars) chunk.SetInt(id, 0);
  return chunk;
}

}  // namespace coursebuilder
