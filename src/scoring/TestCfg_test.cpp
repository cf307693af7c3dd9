/*
 * Checks that a test configuration survives the trip through its sub-file: text built line by line
 * goes into a fixture course, Load parses it, and fields, rows and saved text are compared with
 * expected values. Round trips need the course opened writable, because Save writes back into the
 * sub-file just loaded; a course opened for reading shows Save refusing. The exact text is checked
 * through Format, which needs no course, and the pass mark is read and written again under a
 * decimal comma.
 */
#include "scoring/TestCfg.h"

#include <gtest/gtest.h>

#include "scoring/TestCourse_testing.h"
#include "testsupport/TestEnv.h"

namespace scoringtest {
namespace {

// The last line gets its ending too, so a case that needs an unterminated line appends it after
// the call.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

TEST(TestCfgTest, LoadsEveryFormatAndSavesTheNewest) {
  // Longer than the 256 characters a row holds, so the cut shows.
  const std::string longName(300, 'N');
  // When loads is false the expected values after it are not looked at; such rows carry zeros as
  // filler.
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    int32_t restrict, certificate, score, review, bookId;
    int32_t guid[4];
    double percent;
    size_t rows;
  };
  // The position in this table gives the sub-file name: the first case becomes T0.TST. In the case
  // with a count of 2000000000 only "1" and "A.NAV" follow, so the loop makes one row, whose
  // missing numbers read as 0, and then stops at the end of the lines.
  const Case cases[] = {
      {"version 1 with two GUID lines",
       Lines({kTestCfgTagV1, "Final", "1", "1", "75.5", "0", "2", "12", "12", "-7", "Certificate", "1", "1",
              "BASICS.NAV", "Basics", "4", "2", "1"}),
       true, 1, 1, 0, 1, 12, {12, -7, 0, 0}, 75.5, 1},
      {"version 0 defaults", Lines({kTestCfgTagV0, "Old", "0", "0"}), true, 0, 0, 1, 1, -1, {0, 0, 0, 0}, 0.0, 0},
      {"flag 2 is on, 0x is off, empty is on, last line without a line feed",
       Lines({kTestCfgTagV2, "Flags", "2", "0x", "abc", "", "0", "-3", "1", "2", "3", "4", "Cert"}) + "0", true, 1, 0,
       1, 0, -3, {1, 2, 3, 4}, 0.0, 0},
      {"lines ending in a line feed alone", Lines({kTestCfgTagV0, "Unix", "1", "1", "0", "A.NAV", "A", "0", "0", "0"}, "\n"),
       true, 1, 0, 1, 1, -1, {0, 0, 0, 0}, 0.0, 1},
      {"a tag with a trailing blank", Lines({std::string(kTestCfgTagV2) + " ", "T", "1"}), false, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0.0, 0},
      {"a tag in other case", Lines({"{459fd4d3-b21f-11d4-8aee-204c4f4f5022}", "T", "1"}), false, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0.0, 0},
      {"a count beyond the lines", Lines({kTestCfgTagV0, "Cut", "0", "2000000000", "1", "A.NAV"}), true, 0, 0, 1, 1,
       -1, {0, 0, 0, 0}, 0.0, 1},
      {"a long book name", Lines({kTestCfgTagV0, "Long", "0", "1", "1", longName, longName, "0", "0", "0"}), true, 0,
       0, 1, 1, -1, {0, 0, 0, 0}, 0.0, 1},
  };
  coursebuilder::CourseBuilder builder;
  for (size_t i = 0; i < std::size(cases); ++i) ASSERT_TRUE(builder.AddSubfile("T" + std::to_string(i) + ".TST", cases[i].text));
  OpenedCourse course;
  // Writable, because the loop below saves each loaded case back into this course.
  ASSERT_TRUE(course.Open(builder, true));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string name = "T" + std::to_string(i) + ".TST";
    CTestCfg cfg;
    cfg.SetCourseFile(&course.pmt);
    ASSERT_EQ(cfg.Load(name) != 0, c.loads) << c.what;
    if (!c.loads) {
      // Load sets the remembered name as its last step, so an unknown tag leaves a new object
      // without one.
      EXPECT_EQ(cfg.GetSubfileName(), "") << c.what;
      continue;
    }
    EXPECT_EQ(cfg.m_nRestrictToUsers, c.restrict) << c.what;
    EXPECT_EQ(cfg.m_nShowCertificate, c.certificate) << c.what;
    EXPECT_EQ(cfg.m_nShowScoreDialog, c.score) << c.what;
    EXPECT_EQ(cfg.m_nAllowReview, c.review) << c.what;
    EXPECT_EQ(cfg.m_nCertificateBookId, c.bookId) << c.what;
    EXPECT_DOUBLE_EQ(cfg.m_dMinimumPercent, c.percent) << c.what;
    int32_t w[4];
    cfg.m_certificateGuid.GetAsInts(w[0], w[1], w[2], w[3]);
    // Compared as vectors so that a mismatch prints the four words together. Version 1 supplies
    // only the first two and version 0 none; the rest must be 0.
    EXPECT_EQ(std::vector<int32_t>(w, w + 4), std::vector<int32_t>(c.guid, c.guid + 4)) << c.what;
    ASSERT_EQ(static_cast<size_t>(cfg.GetSize()), c.rows) << c.what;
    EXPECT_EQ(cfg.GetSubfileName(), name);
    // The case is picked by its description, so this text must stay equal to the one in the table.
    if (std::string(c.what) == "a long book name") {
      // Names longer than a row holds are cut, not refused.
      EXPECT_EQ(cfg.GetElement(0).GetBookFile(), longName.substr(0, kTestCfgNameMax));
      EXPECT_EQ(cfg.GetElement(0).GetBookName(), longName.substr(0, kTestCfgNameMax));
    }

    // Saved back under the remembered name, every format comes out as the newest, and reads the same.
    ASSERT_TRUE(cfg.Save());
    const std::string saved = course.Read(name);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // prefix.
    EXPECT_EQ(saved.rfind(std::string(kTestCfgTagV2) + "\r\n", 0), 0u) << c.what;
    CTestCfg again;
    again.SetCourseFile(&course.pmt);
    ASSERT_TRUE(again.Load(name)) << c.what;
    EXPECT_EQ(again.m_nRestrictToUsers, c.restrict == 1 ? 1 : 0) << c.what;
    EXPECT_EQ(again.m_nShowScoreDialog, c.score) << c.what;
    EXPECT_EQ(again.m_certificateGuid, cfg.m_certificateGuid) << c.what;
    EXPECT_EQ(again.GetSize(), cfg.GetSize()) << c.what;
  }
}

TEST(TestCfgTest, SavedLinesAndRows) {
  CTestCfg cfg;
  cfg.SetTitle("Quiz");
  cfg.m_nRestrictToUsers = 2;  // anything but 1 is written as off
  cfg.m_nShowCertificate = 1;
  // Written with six decimals, hence "75.000000" in the expected text.
  cfg.m_dMinimumPercent = 75;
  cfg.m_nCertificateBookId = 9;
  cfg.m_certificateGuid.SetFromInts(1, -2, 3, -4);
  cfg.m_strCertificatePageName = "Well done";
  CTestCfgElement row;
  row.SetInclude(1);
  row.SetBookFile("A.NAV");
  row.SetBookName(std::string(300, 'x'));
  row.SetQuestionTotal(5);
  row.SetToBeAsked(3);
  row.SetOrder(kTestOrderRandom);
  // Add stores a copy, so the same object can be changed and added again; the second row differs
  // only in its book file.
  cfg.Add(row);
  row.SetBookFile("B.NAV");
  cfg.Add(row);
  EXPECT_EQ(cfg.GetElement(0).GetBookName().size(), kTestCfgNameMax);
  EXPECT_EQ(cfg.FindElement("B.NAV"), 1);
  EXPECT_EQ(cfg.FindElement("b.nav"), -1);
  const std::string x(kTestCfgNameMax, 'x');
  // The score and review flags were never set, so their default 0 gives the two "0" lines after
  // the percentage. The "2" after the page name is the row count, followed by six lines a row.
  EXPECT_EQ(cfg.Format(), Lines({kTestCfgTagV2, "Quiz", "0", "1", "75.000000", "0", "0", "9", "1", "-2", "3", "-4",
                                 "Well done", "2", "1", "A.NAV", x, "5", "3", "1", "1", "B.NAV", x, "5", "3", "1"}));

  // Without a course file or a sub-file that cannot be opened nothing loads.
  CTestCfg none;
  EXPECT_FALSE(none.Load("Q.TST"));
  EXPECT_FALSE(none.Save("Q.TST"));
  coursebuilder::CourseBuilder builder;
  // The course holds another sub-file only, so Q.TST is absent and Load fails on opening it, no
  // longer on the missing course file.
  ASSERT_TRUE(builder.AddSubfile("OTHER", "x"));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder));
  none.SetCourseFile(&course.pmt);
  EXPECT_FALSE(none.Load("Q.TST"));
  EXPECT_FALSE(none.Save("Q.TST")) << "a course opened for reading takes no writes";
}

// The pass mark is stored with a decimal point whatever the desktop's numbers look like: a
// course made elsewhere reads the same, and a course saved here reads the same elsewhere.
TEST(TestCfgTest, PassMarkKeepsItsPointUnderACommaDecimalLocale) {
  const testenv::CommaDecimalLocale comma;
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  coursebuilder::CourseBuilder builder;
  ASSERT_TRUE(builder.AddSubfile("P.TST", Lines({kTestCfgTagV2, "Pass", "0", "1", "62.75", "1", "1", "-1", "0", "0",
                                                 "0", "0", "Cert", "0"})));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder, true));
  CTestCfg cfg;
  cfg.SetCourseFile(&course.pmt);
  ASSERT_TRUE(cfg.Load("P.TST"));
  // A parse that followed the locale would stop at the point and yield 62.
  EXPECT_DOUBLE_EQ(cfg.m_dMinimumPercent, 62.75);
  const std::string text = cfg.Format();
  // The line breaks on both sides pin the whole line, so neither a comma nor a different number of
  // decimals passes.
  EXPECT_NE(text.find("\r\n62.750000\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace scoringtest
