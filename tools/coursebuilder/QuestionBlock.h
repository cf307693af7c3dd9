#pragma once
// The "question" page block: a question object's chunk, written by the question records' own
// save direction, and the host's rectangle.
//
//   question KIND                MC, TF, ORDER, MMC, FIB, MATCH or SCORE
//     place X Y WIDTH HEIGHT     (default 20 20 and the kind's size)
//     name TEXT                  (default the kind's name)
//     retries N, retry-type N, hidden N, edition N, category N, border N
//     font TEXT                  the caption font in its text form; sets use-font 1
//     use-font N, font-colour N (0x00BBGGRR)
//     guid D0 D1 D2 D3           the question's GUID (default: made from the block's line)
//     columns N, randomized N, count N           MC, TF, ORDER and MMC
//     masked N, match-mode N                      FIB
//     shuffle-left N                              MATCH
//     answer TYPE POINTS TEXT [id TIME RANDOM] [actions JUMP FEEDBACK FEEDBACK2]
//     pair LEFT RIGHT [POINTS] [id TIME RANDOM]  MATCH only
//   end
// A SCORE block takes only place, font TEXT and show ITEM... (elapsed, correct, login1 to
// login8, file-name, percent, points, seen, start, time-limit, title, total).
// A choice question starts from what its kind's window gives a new question (true/false: "True"
// and "False"; the others four answers; one column). TYPE is incorrect, correct, survey or a
// number. The answers replace the question's own from the first one on: a choice question's count becomes the number given (unless count says
// otherwise), the texts of a blank question after the last one given are emptied (an empty text
// ends its list), and a matching question's pair count becomes the number of pairs. Without
// answers the question keeps those it starts with. An answer's identity defaults to
// creation time 1000000000 plus the answer's line (the block's line for the record's own
// answers) and random number 1 plus its place; its actions do nothing unless given action ids.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/DataChunk.h"

class CDBScoreDisplay;
class CQuestionData;

namespace coursebuilder {

class QuestionBlock {
 public:
  // The block opened by "question KIND" at that line; Error() says what is wrong with the kind.
  QuestionBlock(const std::string& kind, int line);
  ~QuestionBlock();
  const std::string& Error() const { return m_error; }

  // One field line: its words (the keyword first); number(i) reads word i as a 32-bit number.
  // line is its line in the description. Empty when the line was taken, else what is wrong.
  std::string Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number, int line);

  // What is wrong with a given count (a count outside 0 to 24, or one that shows more answers
  // than the question has), with the line of the count; empty when nothing is.
  std::string CheckCount(int& line) const;

  // Why some of the tries the question's retries give can never earn a point (the player scores a
  // try after the first only as its retry type says: 0, the default, gives none, and type N from 2
  // to 6 none past the Nth try); empty when every try can.
  std::string RetriesWithoutCredit() const;

  // The chunk a page holds for the question.
  CDataChunk Write();

 private:
  std::string Answer(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number, int line);
  std::string Pair(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number, int line);
  std::string ScoreLine(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number);

  std::string m_error;
  int32_t m_nKind = -1;
  std::string m_chunkName;
  std::unique_ptr<CQuestionData> m_record;
  // A score display keeps show flags and a font instead of a question record.
  std::unique_ptr<CDBScoreDisplay> m_score;
  int32_t m_rect[4] = {20, 20, 0, 0};
  int32_t m_nCount = 0;  // the choice count, when given
  bool m_bCountGiven = false;
  int m_nCountLine = 0;
  int32_t m_nAnswers = 0;
  int32_t m_nPairs = 0;
};

}  // namespace coursebuilder
