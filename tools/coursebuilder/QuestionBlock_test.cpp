// Question blocks of course descriptions: the chunk a page stores for each question kind, read
// back through the question records' load direction.
#include "coursebuilder/QuestionBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "questions/QuestionData.h"
#include "questions/ScoreDisplay.h"

namespace coursebuilder {

namespace {

// The chunks of the page with GUID 1 2 3 4 in book 1, after PAGEDATA.
std::vector<CDataChunk> QuestionChunks(const std::string& blocks, std::string& error) {
  const std::string description = "book ONE.NAV\n  page\n    guid 1 2 3 4\n" + blocks + "  end\nend\n";
  CourseBuilder builder;
  std::vector<CDataChunk> chunks, objects;
  // The parser is what fills error. The other early return, for a page that is absent or does not
  // read back cleanly, leaves error as the parser left it, so an empty result can come with no
  // message.
  if (!ParseCourseDescription(description, "q.course", "", builder, error)) return objects;
  const std::vector<Subfile> subfiles = builder.Subfiles();
  // The book number and the four GUID parts must match the book and guid lines written above,
  // since the page's file name is made from them.
  const Subfile* s = FindSubfile(subfiles, PageFileName(1, GuidFromInts(1, 2, 3, 4)));
  std::string stream;
  if (!s || !PageStream(s->bytes, stream) || ReadChunkStream(stream, chunks) != StreamEnd::kClean) return objects;
  // Dropping PAGEDATA makes a chunk's index the position of its question in blocks, which the
  // tests rely on.
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() != "PAGEDATA") objects.push_back(chunk);
  return objects;
}

// Puts six question kinds on one page and loads the stored chunks back into question records. The
// blocks differ on purpose in what they leave out, so both given values and the defaults that
// replace missing lines are checked.
TEST(QuestionBlock, EachKindIsStoredAsItsRecordWritesIt) {
  std::string error;
  std::vector<CDataChunk> chunks = QuestionChunks(R"(
    question MC
      place 40 200 300 120
      name "Capital of France"
      retries 2
      retry-type 3
      font "-16;0;0;0;700;0;0;0;0;0;0;0;0;Arial"
      font-colour 0xFF
      guid 7 8 9 10
      columns 2
      answer correct 10 "Paris" actions 258 15 513
      answer incorrect 0 "Lyon" id 975000000 4660
      answer survey 1 "Not sure"
    end
    question TF
      answer 1 5 "True"
      answer 0 0 "False"
      count 1
    end
    question ORDER
      hidden 1
    end
    question MMC
      edition 0
      category 4
    end
    question FIB
      masked 1
      match-mode 2
      answer incorrect 0 "*"
      answer correct 3 "blue"
      answer correct 2 "navy"
    end
    question MATCH
      shuffle-left 1
      pair "France" "Paris" 2
      pair "Italy" "Rome" id 1 2
    end
)",
                                                  error);
  // Stops the test here on a wrong count, because the code below indexes chunks 0 to 5.
  ASSERT_EQ(chunks.size(), 6u) << error;
  const char* names[] = {"MC", "TF", "ORDER", "MMC", "FIB", "MATCH"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(chunks[i].GetName(), names[i]);

  // The host's rectangle and flags beside the record's variables.
  EXPECT_EQ(buildertest::IntOf(chunks[0], 0), 40);
  // The four numbers of the place line are stored from variable 0 on, so the last of 40 200 300
  // 120, the height, is variable 3.
  EXPECT_EQ(buildertest::IntOf(chunks[0], 3), 120);
  EXPECT_EQ(buildertest::IntOf(chunks[0], 302), 1);
  EXPECT_EQ(buildertest::IntOf(chunks[4], 2), 270) << "the kind's own width by default";

  CMCQuestionData mc;
  // The 0 selects loading: the record takes its members from the chunk.
  mc.UpdateDataChunk(0, &chunks[0]);
  EXPECT_EQ(mc.m_strName, "Capital of France");
  EXPECT_EQ(mc.m_nRetries, 2);
  EXPECT_EQ(mc.m_nRetryType, 3);
  // The block has no line of its own for this flag; it is expected to be 1 where a font is given.
  EXPECT_EQ(mc.m_nUseFont, 1);
  EXPECT_EQ(std::string(mc.m_font.lfFaceName), "Arial");
  // The weight is the fifth field of the font string, and the face name is the last.
  EXPECT_EQ(mc.m_font.lfWeight, 700);
  EXPECT_EQ(mc.m_nFontColor, 0xFF);
  int32_t w[4];
  mc.m_guid.GetAsInts(w[0], w[1], w[2], w[3]);
  EXPECT_EQ((std::vector<int32_t>{w[0], w[1], w[2], w[3]}), (std::vector<int32_t>{7, 8, 9, 10}));
  EXPECT_EQ(mc.m_nType, kChoiceSingle);
  EXPECT_EQ(mc.m_nColumns, 2);
  // Without a count line the count is the number of answer lines, here three.
  EXPECT_EQ(mc.m_nAnswerCount, 3);
  EXPECT_EQ(mc.m_answers[0].GetText(), "Paris");
  EXPECT_EQ(mc.m_answers[0].m_nType, kAnswerCorrect);
  EXPECT_EQ(mc.m_answers[0].m_nPoints, 10);
  // The numbers after the word actions go to the jump, the first feedback and the second feedback
  // in that order: 258, 15, 513.
  EXPECT_EQ(mc.m_answers[0].m_jumpAction.m_nActionId, kActionNextPage);
  EXPECT_EQ(mc.m_answers[0].m_feedbackAction1.m_nActionId, kActionIndex);
  EXPECT_EQ(mc.m_answers[0].m_feedbackAction2.m_nActionId, kActionContents);
  // An id given as two numbers reads back as eight hexadecimal digits for each, the first number
  // leading: 975000000 is 3A1D51C0 and 4660 is 00001234.
  EXPECT_EQ(mc.m_answers[1].GetAnswerId(), "3A1D51C000001234");
  EXPECT_EQ(mc.m_answers[1].m_jumpAction.m_nActionId, kActionNothing);
  EXPECT_EQ(mc.m_answers[2].m_nType, kAnswerSurvey);
  // Neither of these answers was given an id, and the ones made for them must differ.
  EXPECT_NE(mc.m_answers[0].GetAnswerId(), mc.m_answers[2].GetAnswerId());

  CMCQuestionData tf;
  tf.UpdateDataChunk(0, &chunks[1]);
  EXPECT_EQ(tf.m_nType, kChoiceTrueFalse);
  EXPECT_EQ(buildertest::IntOf(chunks[1], DC_DB_MC_ANSWERS), 1) << "a count is stored as given";
  // Two answers were described, but the count line of 1 decides how many the record has.
  EXPECT_EQ(tf.m_nAnswerCount, 1);
  EXPECT_EQ(tf.m_answers[0].GetText(), "True");

  CMCQuestionData order, mmc;
  order.UpdateDataChunk(0, &chunks[2]);
  mmc.UpdateDataChunk(0, &chunks[3]);
  EXPECT_EQ(order.m_nType, kChoiceOrdered);
  EXPECT_EQ(order.m_nHidden, 1);
  EXPECT_EQ(order.m_answers[0].GetText(), "Ordered Answer #1") << "no answers: the kind's own";
  EXPECT_EQ(mmc.m_nType, kChoiceMultiple);
  EXPECT_EQ(mmc.m_nEdition, 0);
  EXPECT_EQ(mmc.m_nCategory, 4);

  CFibQuestionData fib;
  fib.UpdateDataChunk(0, &chunks[4]);
  // The block has no name line, so this is the kind's default name.
  EXPECT_EQ(fib.m_strName, "Fill in the Blank");
  EXPECT_EQ(fib.m_nMasked, 1);
  EXPECT_EQ(fib.m_nMatchMode, 2);
  // The first entry is the "*" answer, which is not compared with what the learner types, so the
  // accepted words start at index 1.
  EXPECT_EQ(fib.m_answers[0].GetText(), "*");
  EXPECT_EQ(fib.m_answers[1].GetText(), "blue");
  EXPECT_EQ(fib.m_answers[2].m_nPoints, 2);
  EXPECT_EQ(fib.m_answers[3].GetText(), "") << "the given answers end the list";

  CMatchQuestionData match;
  match.UpdateDataChunk(0, &chunks[5]);
  EXPECT_EQ(match.m_nShuffleLeft, 1);
  EXPECT_EQ(match.m_nPairCount, 2);
  EXPECT_EQ(match.m_left[1].GetText(), "Italy");
  EXPECT_EQ(match.m_right[0].GetText(), "Paris");
  EXPECT_EQ(match.m_right[0].m_nPoints, 2);
  // The second pair gives an id but no points, and its points default to 1. Points and id are both
  // read from the right-hand answer.
  EXPECT_EQ(match.m_right[1].m_nPoints, 1);
  EXPECT_EQ(match.m_right[1].GetAnswerId(), "0000000100000002");
}

// A choice question described without answer lines is stored as a new question of its kind
// starts: the family window's defaults for the member, not the bare record's 24 placeholders.
TEST(QuestionBlock, ChoiceKindsWithoutAnswersKeepTheirKindsDefaults) {
  // What a question with an empty block must store: the answer count, the answer texts in order,
  // the type of the first answer and the retry type.
  struct Case {
    const char* kind;
    int32_t count;
    // Left empty for MC, whose answer texts are then not compared; its count is still checked.
    std::vector<std::string> texts;
    int32_t firstType;
    int32_t retryType;
  };
  const Case cases[] = {
      {"TF", 2, {"True", "False"}, kAnswerCorrect, 0},
      {"ORDER", 4, {"Ordered Answer #1", "Ordered Answer #2", "Ordered Answer #3", "Ordered Answer #4"},
       kAnswerCorrect, 0},
      {"MMC", 4, {"MMC Answer #1", "MMC Answer #2", "MMC Answer #3", "MMC Answer #4"}, kAnswerCorrect, 1},
      {"MC", 4, {}, kAnswerCorrect, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::vector<CDataChunk> chunks = QuestionChunks(std::string("question ") + c.kind + "\nend\n", error);
    ASSERT_EQ(chunks.size(), 1u) << c.kind << ": " << error;
    const CDataChunk& chunk = chunks[0];
    EXPECT_EQ(buildertest::IntOf(chunk, DC_DB_MC_ANSWERS), c.count) << c.kind;
    EXPECT_EQ(buildertest::IntOf(chunk, DC_DB_MC_COLUMNS), 1) << c.kind;
    EXPECT_EQ(buildertest::IntOf(chunk, 12300), c.firstType) << c.kind;
    EXPECT_EQ(buildertest::IntOf(chunk, DC_QUEST_RETRY_TYPE), c.retryType) << c.kind;
    // Answer texts sit in consecutive variables from 12200, so TF has "True" in 12200 and "False"
    // in 12201, and 12202 must be empty.
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(chunk.GetString(12200 + static_cast<int32_t>(i)), c.texts[i]) << c.kind;
    // Nothing past the count is stored, so the player shows the count's buttons only.
    EXPECT_EQ(chunk.GetString(12200 + c.count), "") << c.kind;
  }
}

// Neither question gives a guid and the answer has no id, so whatever the builder supplies for
// them must come out the same on a second build.
TEST(QuestionBlock, TheSameDescriptionGivesTheSameChunks) {
  const std::string blocks = "question MC\n answer correct 1 \"a\"\nend\nquestion FIB\nend\n";
  std::string error;
  const std::vector<CDataChunk> first = QuestionChunks(blocks, error);
  const std::vector<CDataChunk> second = QuestionChunks(blocks, error);
  ASSERT_EQ(first.size(), 2u) << error;
  ASSERT_EQ(second.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(first[i].GetHandle(), second[i].GetHandle()) << i;
}

// Feeds one faulty block at a time and expects no chunks and a message that names the fault.
TEST(QuestionBlock, WrongLinesAreReported) {
  struct Case {
    const char* block;
    const char* message;
  };
  // The count limit follows the answers in force: a TF question without answer lines has its two
  // defaults, while two given MC answers replace that kind's four.
  const Case cases[] = {
      {"question ESSAY\nend\n", "unknown question kind \"ESSAY\""},
      {"question\nend\n", "expected: question KIND"},
      {"question MC\n pair a b\nend\n", "pair lines belong to a MATCH question"},
      {"question MATCH\n answer 1 1 a\nend\n", "a MATCH question takes pair lines"},
      {"question FIB\n columns 2\nend\n", "\"columns\" does not belong to a FIB question"},
      // A blank's first answer is never compared with the entry.
      {"question FIB\n answer correct 1 \"Seine\"\nend\n", "q.course:5: the first answer of a FIB question is"},
      {"question FIB\n answer survey 0 \"*\"\n answer correct 1 x\nend\n", "never compared with the entry"},
      {"question FIB\n answer 1 1 x\nend\n", "write it as incorrect (answer incorrect 0 \"*\")"},
      {"question MC\n answer 1 1\nend\n", "expected: answer TYPE POINTS TEXT"},
      {"question MC\n answer 1 1 a id 5\nend\n", "expected: answer TYPE POINTS TEXT"},
      {"question MATCH\n pair a b 1 actions 1 2 3\nend\n", "expected: pair LEFT RIGHT"},
      {"question MC\n retries\nend\n", "expected: retries N"},
      {"question MC\n place 1 2 3\nend\n", "expected: place X Y WIDTH HEIGHT"},
      {"question MC\n colour 3\nend\n", "unknown line \"colour\" in a question"},
      {"question SCORE\n show percent grade\nend\n", "unknown score item \"grade\""},
      {"question SCORE\n retries 2\nend\n", "\"retries\" does not belong to a SCORE display"},
      {"question TF\n count 30\nend\n", "q.course:5: a question shows 0 to 24 answers, not 30"},
      {"question TF\n count 3\nend\n", "q.course:5: count 3 shows more answers than the 2 the question has"},
      {"question MC\n answer 1 1 a\n answer 0 0 b\n count 3\nend\n", "q.course:7: count 3 shows more answers than the 2"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(QuestionChunks(c.block, error).empty()) << c.block;
    // The expected text may be any part of the message. Where it starts with q.course: it also
    // pins the line reported.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.block << ": " << error;
  }
  std::string many = "question MC\n";
  // 25 answers are one more than a question may have.
  for (int i = 0; i < 25; ++i) many += " answer 0 0 x\n";
  std::string error;
  EXPECT_TRUE(QuestionChunks(many + "end\n", error).empty());
  EXPECT_NE(error.find("at most 24 answers"), std::string::npos) << error;
}

// The show items of both show lines add up, so the second line must not clear what the first
// turned on.
TEST(QuestionBlock, ScoreDisplayKeepsItsShowFlagsAndFont) {
  std::string error;
  std::vector<CDataChunk> chunks = QuestionChunks(R"(
    question SCORE
      place 30 40 250 30
      show login1 elapsed percent
      show total
      font "-13;0;0;0;400;0;0;0;0;0;0;0;0;Courier New"
    end
)",
                                                  error);
  ASSERT_EQ(chunks.size(), 1u) << error;
  EXPECT_EQ(chunks[0].GetName(), "SCORE");
  EXPECT_EQ(buildertest::IntOf(chunks[0], 2), 250);
  EXPECT_EQ(buildertest::IntOf(chunks[0], 302), 1);
  // The variables by number, as the display stores them.
  const std::vector<int32_t> on = {202001, 202003, 202012, 202018};
  // Walks the whole range of 18 flags, so an item that was not asked for must read 0 as well as
  // the four asked for reading 1.
  for (int32_t var = 202001; var <= 202018; ++var) {
    const bool shown = std::find(on.begin(), on.end(), var) != on.end();
    EXPECT_EQ(buildertest::IntOf(chunks[0], var), shown ? 1 : 0) << var;
  }
  // Compares just the height field of the stored font; the face name is checked below, once the
  // display has loaded it.
  EXPECT_EQ(chunks[0].GetString(202019).substr(0, 4), "-13;");
  CDBScoreDisplay display(nullptr);
  // The display loads from its own chunk, unlike the question records, which are handed one. The
  // chunk must therefore be assigned before UpdateDataChunk runs.
  display.GetDataChunk() = chunks[0];
  display.UpdateDataChunk(0);
  EXPECT_STREQ(display.Font().lfFaceName, "Courier New");
  EXPECT_EQ(display.Flags()[kScorePercent], 1);
}

}  // namespace

}  // namespace coursebuilder
