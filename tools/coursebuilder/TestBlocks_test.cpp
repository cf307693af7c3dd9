// The test configuration and login list blocks of course descriptions, read back by the player's
// own readers from the course file they make.
#include <gtest/gtest.h>

#include <string>

#include "coursebuilder/CourseDescription.h"
#include "foundation/testing/ScopedAnswers.h"
#include "storage/ModelTestSupport.h"
#include "scoring/LoginList.h"
#include "scoring/TestCfg.h"
#include "scoring/TestDialogs.h"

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
  // The author's "0" is the empty field the player takes as "not shown".
  EXPECT_EQ(config.GetField(2, 1), "");
  EXPECT_EQ(config.GetField(3, 1), "1");
  EXPECT_EQ(config.GetField(3, 7), "");
  CLoginList users;
  ASSERT_TRUE(users.ReadFromCourse(&pmt, kLoginUsersName));
  ASSERT_EQ(users.GetSize(), 2);
  EXPECT_EQ(users.GetField(0, 1), "Smith");
  EXPECT_EQ(users.GetField(1, 2), "HR");
}

// A learner logs in to the built course through the player's own login: the flags an author
// writes as 1 and 0 (or leaves empty) mean set and not set for the required, shown and password
// lines alike.
TEST(TestBlocks, ALearnerLogsInAsTheLoginConfigurationSays) {
  struct Case {
    const char* what;
    const char* config;  // the lines of the login-config block after "names"
    std::vector<std::string> typed;
    bool admitted;
    std::vector<int32_t> rows;  // the row of each of the first three fields, -1 for hidden
    std::string keptThird;      // the third field as the learner's record keeps it
  };
  const Case cases[] = {
      {"0 is not required", "  required 1 1 0\n  shown 1 1 1\n", {"Ann", "Jones", ""}, true, {0, 1, 2}, ""},
      {"0 is not required, a department typed", "  required 1 1 0\n  shown 1 1 1\n", {"ann", "JONES", "Sales"}, true,
       {0, 1, 2}, "Sales"},
      {"a wrong name is still refused", "  required 1 1 0\n  shown 1 1 1\n", {"Ann", "Smith", ""}, false, {0, 1, 2}, ""},
      {"0 is not shown", "  required 1 1 0 0 0 0 0 0\n  shown 1 1 0 0 0 0 0 0\n", {"Ann", "Jones"}, true,
       {0, 1, -1}, ""},
      {"the empty flag", "  required 1 1 \"\"\n  shown 1 1 \"\"\n", {"Ann", "Jones"}, true, {0, 1, -1}, ""},
      {"0 is not masked", "  required 1 1 0\n  shown 1 1 1\n  password 0 0 0\n", {"Ann", "Jones", "HR"}, true,
       {0, 1, 2}, "HR"},
      {"1 masks", "  required 1 1 0\n  shown 1 1 1\n  password 0 0 1\n", {"Ann", "Jones", "HR"}, true, {0, 1, 2},
       ""},
      {"a field not required is not compared", "  required 1 0 1\n  shown 1 1 1\n", {"Ann", "whoever", "hr"}, true,
       {0, 1, 2}, "hr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string description = std::string("test FINAL.TST\n  restrict 1\nend\nlogin-config\n"
                                                 "  names First Last Department\n") +
                                     c.config + "end\nlogin-users\n  user Ann Jones HR\nend\nbook A.NAV\nend\n";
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

    testing_support::CapturedMessages messages(platform::kIdOk);
    CLoginDlg login;
    login.SetCompoundFile(&pmt);
    login.SetLoginSetting(cfg.m_nRestrictToUsers);
    ASSERT_EQ(login.OnInitDialog(), CLoginDlg::kOpenShow);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(login.GetRow(i), c.rows[static_cast<size_t>(i)]) << "field " << i;
    for (size_t i = 0; i < c.typed.size(); ++i) login.SetValue(static_cast<int32_t>(i), c.typed[i]);
    login.OnFieldChange();
    EXPECT_TRUE(login.IsOkEnabled());
    EXPECT_EQ(login.OnOK(), c.admitted ? CLoginDlg::kOkAccepted : CLoginDlg::kOkRefused);
    if (!c.admitted) {
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].text, "Access Denied.");
      continue;
    }
    EXPECT_TRUE(messages.boxes.empty());
    ASSERT_EQ(login.GetLearnerFields().size(), 8u);
    EXPECT_EQ(login.GetLearnerFields()[2], c.keptThird);
  }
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
      {"login-config\n  required 1 yes\nend\n",
       "t.course:2: the required flags are 1 (set), 0 or \"\" (not set), not \"yes\""},
      {"login-config\n  shown 1 -1\nend\n", "t.course:2: the shown flags are 1 (set), 0 or \"\" (not set), not \"-1\""},
      {"login-config\n  password \" 1\"\nend\n",
       "t.course:2: the password flags are 1 (set), 0 or \"\" (not set), not \" 1\""},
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
