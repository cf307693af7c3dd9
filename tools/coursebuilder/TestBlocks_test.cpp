// The test configuration and login list blocks of course descriptions, read back by the player's
// own readers from the course file they make.
#include <gtest/gtest.h>

#include <string>

#include "coursebuilder/CourseDescription.h"
#include "storage/ModelTestSupport.h"
#include "scoring/LoginList.h"
#include "scoring/TestCfg.h"

namespace coursebuilder {
namespace {

TEST(TestBlocks, TestConfigurationsAndLoginListsReadBack) {
  const std::string description = R"(
test FINAL.TST
  title "Final exam"
  restrict 1
  certificate 1
  minimum 75.5
  score-dialog 1
  review 0
  certificate-book 3
  certificate-guid 1 -2 3 4
  certificate-page "Well done"
  book A.NAV ask 2 order random name "Book A" total 5
  book B.NAV order user excluded
  book C.NAV order 7
end
subfile OLD.TST text "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\r\nOld\r\n0\r\n0\r\n"
login-config
  names "First Name" "Last Name"
  required 1
  shown 1 "0"
  password "" 1
end
login-users
  user John Smith
  user "Ann" "Jones" "HR"
end
book A.NAV
  page
    title "Start"
    button
      caption "Start the test"
      action
        id 260
        nav-object FINAL.TST
        scope 4
      end
    end
  end
end
book C.NAV
end
)";
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(description, "t.course", "", builder, error)) << error;
  const std::string path = modeltest::WriteCourse(builder, &error);
  ASSERT_FALSE(path.empty()) << error;
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0) && pmt.LoadTables());

  CTestCfg cfg;
  cfg.SetCourseFile(&pmt);
  ASSERT_TRUE(cfg.Load("FINAL.TST"));
  EXPECT_EQ(cfg.GetTitle(), "Final exam");
  EXPECT_EQ(cfg.m_nRestrictToUsers, 1);
  EXPECT_EQ(cfg.m_nShowCertificate, 1);
  EXPECT_DOUBLE_EQ(cfg.m_dMinimumPercent, 75.5);
  EXPECT_EQ(cfg.m_nShowScoreDialog, 1);
  EXPECT_EQ(cfg.m_nAllowReview, 0);
  EXPECT_EQ(cfg.m_nCertificateBookId, 3);
  int32_t w[4];
  cfg.m_certificateGuid.GetAsInts(w[0], w[1], w[2], w[3]);
  EXPECT_EQ(std::vector<int32_t>(w, w + 4), (std::vector<int32_t>{1, -2, 3, 4}));
  EXPECT_EQ(cfg.m_strCertificatePageName, "Well done");
  ASSERT_EQ(cfg.GetSize(), 3);
  const CTestCfgElement a = cfg.GetElement(0);
  EXPECT_EQ(a.GetInclude(), 1);
  EXPECT_EQ(a.GetBookFile(), "A.NAV");
  EXPECT_EQ(a.GetBookName(), "Book A");
  EXPECT_EQ(a.GetToBeAsked(), 2);
  EXPECT_EQ(a.GetQuestionTotal(), 5);
  EXPECT_EQ(a.GetOrder(), kTestOrderRandom);
  EXPECT_EQ(cfg.GetElement(1).GetInclude(), 0);
  EXPECT_EQ(cfg.GetElement(1).GetOrder(), kTestOrderUserDriven);
  EXPECT_EQ(cfg.GetElement(2).GetOrder(), 7);
  // The raw form keeps the older formats.
  CTestCfg old;
  old.SetCourseFile(&pmt);
  ASSERT_TRUE(old.Load("OLD.TST"));
  EXPECT_EQ(old.GetTitle(), "Old");

  CLoginList config;
  ASSERT_TRUE(config.ReadFromCourse(&pmt, kLoginConfigName));
  ASSERT_EQ(config.GetSize(), 4);
  EXPECT_EQ(config.GetField(0, 1), "Last Name");
  EXPECT_EQ(config.GetField(1, 0), "1");
  EXPECT_EQ(config.GetField(1, 1), "");
  EXPECT_EQ(config.GetField(2, 1), "0");
  EXPECT_EQ(config.GetField(3, 1), "1");
  EXPECT_EQ(config.GetField(3, 7), "");
  CLoginList users;
  ASSERT_TRUE(users.ReadFromCourse(&pmt, kLoginUsersName));
  ASSERT_EQ(users.GetSize(), 2);
  EXPECT_EQ(users.GetField(0, 1), "Smith");
  EXPECT_EQ(users.GetField(1, 2), "HR");
}

TEST(TestBlocks, BadLinesAreReported) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"test A.TST\n  bogus 1\nend\n", "t.course:2: unknown line \"bogus\" in a test"},
      {"test A.TST\n  book A.NAV ask\nend\n", "t.course:2: expected: book FILE-NAME [ask N] [order "
                                             "forward|random|user|N] [total N] [name TEXT] [excluded]"},
      {"login-users\n  user \"a,b\"\nend\n", "t.course:2: a login text holds no comma and no double quote"},
      {"login-config\n  names 1 2 3 4 5 6 7 8 9\nend\n", "t.course:2: expected: names TEXT..."},
  };
  for (const auto& c : cases) {
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(c.text, "t.course", "", builder, error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace coursebuilder
