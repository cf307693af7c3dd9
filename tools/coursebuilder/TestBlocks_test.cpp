// The test configuration and login list blocks of course descriptions, read back by the player's
// own readers from the course file they make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/DescriptionChecks.h"
#include "coursebuilder/BuilderTestSupport.h"
#include "foundation/testing/ScopedAnswers.h"
#include "storage/ModelTestSupport.h"
#include "scoring/LoginList.h"
#include "scoring/TestCfg.h"
#include "scoring/TestDialogs.h"
#include "testsupport/TestEnv.h"

namespace coursebuilder {
namespace {

// Writes the builder's course and opens it as the player does; false with the reason in error.
bool OpenWrittenCourse(const CourseBuilder& builder, CPmtFile& pmt, std::string& error) {
  const std::string path = modeltest::WriteCourse(builder, &error);
  if (path.empty()) return false;
  if (pmt.OpenFile(path, 0) && pmt.LoadTables()) return true;
  error = path + " does not open";
  return false;
}

// A user line refused for a letter without a Windows-1252 byte says the line that admits the
// learner who types the name as written: the spelling the player's login records and compares.
// That spelling comes here from the C library's transliteration; the line it names builds, and the
// player's own login admits the learner who types the name as written (after the box that says how
// it is recorded). Other lines with such a letter say nothing more.
TEST(TestBlocks, AUserLineWithALetterWithoutAByteNamesTheSpellingTheLoginCompares) {
  const auto nearForm = [](const std::string& utf8) {
    const std::string bytes = testenv::IconvUtf8ToCp1252Translit(utf8);
    EXPECT_FALSE(bytes.empty()) << utf8;
    return bytes;
  };
  const std::string lukasz = "\xC5\x81ukasz", zolc = "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", dvorak = "Dvo\xC5\x99\xC3\xA1k";
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // as typed (UTF-8); empty: no learner could type the name
  } cases[] = {
      {"user \"" + lukasz + "\" \"" + zolc + "\"", {lukasz, zolc}},
      {"user " + lukasz + " " + zolc, {lukasz, zolc}},
      {"user Ann \"" + dvorak + "\" HR", {"Ann", dvorak, "HR"}},
      {"user \"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\" Petrov", {}},
  };
  const std::string head = "test FINAL.TST\n  restrict 1\nend\nlogin-config\n  names First Last Department\n"
                           "  required 1 1 0\n  shown 1 1 1\nend\nlogin-users\n  ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(head + c.line + "\nend\nbook A.NAV\nend\n", "t.course", "", builder, error));
    EXPECT_EQ(error.rfind("t.course:10: ", 0), 0u) << error;
    if (c.fields.empty()) {
      EXPECT_NE(error.find("no learner could type this name"), std::string::npos) << error;
      EXPECT_EQ(error.find("admitted by"), std::string::npos) << error;
      continue;
    }
    std::string written = "user";
    for (const std::string& f : c.fields) written += " \"" + testenv::IconvCp1252ToUtf8(nearForm(f)) + "\"";
    const std::string said = "admitted by: ";
    const size_t at = error.find(said);
    ASSERT_NE(at, std::string::npos) << error;
    // Up to the end of its message: other findings may follow on lines of their own.
    const std::string line = error.substr(at + said.size(), error.find('\n', at) - at - said.size());
    EXPECT_EQ(line, written);

    // The line the message gives builds, and the learner who types the name as written gets in.
    CourseBuilder rebuilt;
    ASSERT_TRUE(ParseCourseDescription(head + line + "\nend\nbook A.NAV\nend\n", "t.course", "", rebuilt, error))
        << error;
    CPmtFile pmt;
    ASSERT_TRUE(OpenWrittenCourse(rebuilt, pmt, error)) << error;
    testing_support::CapturedMessages messages(platform::kIdOk);
    CLoginDlg login;
    login.SetCompoundFile(&pmt);
    login.SetLoginSetting(1);
    ASSERT_EQ(login.OnInitDialog(), CLoginDlg::kOpenShow);
    for (size_t i = 0; i < c.fields.size(); ++i) login.SetTypedValue(static_cast<int32_t>(i), c.fields[i]);
    login.OnFieldChange();
    EXPECT_EQ(login.OnOK(), CLoginDlg::kOkAccepted);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("recorded as the nearest letters"), std::string::npos)
        << messages.boxes[0].text;
  }
  CourseBuilder builder;
  std::string error;
  EXPECT_FALSE(ParseCourseDescription("subfile a text \"" + lukasz + "\"\n", "t.course", "", builder, error));
  EXPECT_EQ(error.find("admitted by"), std::string::npos) << error;
}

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
book D.NAV
  id 3
  page
    title "Well done"
    guid 1 -2 3 4
    button
      action
        id 258
      end
    end
  end
end
)";
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(description, "t.course", "", builder, error)) << error;
  CPmtFile pmt;
  ASSERT_TRUE(OpenWrittenCourse(builder, pmt, error)) << error;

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
    CPmtFile pmt;
    ASSERT_TRUE(OpenWrittenCourse(builder, pmt, error)) << error;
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

// Whether every learner a login description means to admit gets in, through the player's own
// login code with the built course's configuration and users, the way the login window drives it:
// each shown field typed with the learner's value, then OK once it enables. For a restricted test
// the learners are the listed users (none listed: nobody gets in); a test that is not restricted
// reads no list, and its learner types a value into every field shown.
bool EveryLearnerLogsIn(const std::string& path, int32_t restrict, std::vector<std::vector<std::string>> learners,
                        std::string& why) {
  CPmtFile pmt;
  if (!pmt.OpenFile(path, 0) || !pmt.LoadTables()) {
    why = "the course does not open";
    return false;
  }
  if (!restrict) learners = {{"Una", "Learner", "Sales", "17", "e", "f", "g", "h"}};
  if (learners.empty()) {
    why = "nobody is listed";
    return false;
  }
  for (const std::vector<std::string>& learner : learners) {
    testing_support::CapturedMessages messages(platform::kIdOk);
    CLoginDlg login;
    login.SetCompoundFile(&pmt);
    login.SetLoginSetting(restrict);
    const CLoginDlg::OpenResult opened = login.OnInitDialog();
    const std::string who = learner.size() > 1 ? learner[1] : "?";
    if (opened == CLoginDlg::kOpenPassOver) continue;
    if (opened == CLoginDlg::kOpenDenied) {
      why = who + ": the login does not open (" + (messages.boxes.empty() ? "" : messages.boxes[0].text) + ")";
      return false;
    }
    for (int32_t i = 0; i < kLoginFieldCount; ++i)
      if (login.GetRow(i) != -1 && static_cast<size_t>(i) < learner.size()) login.SetValue(i, learner[static_cast<size_t>(i)]);
    login.OnFieldChange();
    if (!login.IsOkEnabled()) {
      why = who + ": OK stays disabled";
      return false;
    }
    if (login.OnOK() != CLoginDlg::kOkAccepted) {
      why = who + ": refused (" + (messages.boxes.empty() ? "" : messages.boxes[0].text) + ")";
      return false;
    }
  }
  return true;
}

// The family of natural login descriptions: restricted or not, each login configuration an author
// may write (or none), each list of users (or none). Each either builds and lets every learner it
// lists in through the player's own login, or is refused; a refused one is one that lets somebody
// listed not in, or one that requires a field it does not show (OK could never enable for it,
// even where the player passes such a login over).
TEST(TestBlocks, EveryListedLearnerLogsInOrTheDescriptionIsRefused) {
  struct Config {
    const char* what;
    const char* lines;     // the login-config block, "" for none
    const char* required;  // the fields required and shown, one character a field from the first
    const char* shown;
  };
  const Config configs[] = {
      {"no login-config block", "", "1111", "1111"},
      {"the last name", "login-config\n  names First Last\n  required \"\" 1\n  shown \"\" 1\nend\n", "01", "01"},
      {"both names", "login-config\n  names First Last\n  required 1 1\n  shown 1 1\nend\n", "11", "11"},
      {"a third field required, not shown",
       "login-config\n  names First Last Dept\n  required 1 1 1\n  shown 1 1 0\nend\n", "111", "11"},
      {"a shown line shorter than the required one",
       "login-config\n  names First Last Dept\n  required 1 1 1\n  shown 1 1\nend\n", "111", "11"},
      {"no shown line", "login-config\n  names First Last\n  required \"\" 1\nend\n", "01", ""},
      {"nothing required", "login-config\n  names First Last\n  required 0 0\n  shown 1 1\nend\n", "", "11"},
      {"no required line", "login-config\n  names First Last\n  shown 1 1\nend\n", "", "11"},
      {"a third field shown, not required",
       "login-config\n  names First Last Dept\n  required 1 1\n  shown 1 1 1\nend\n", "11", "111"},
      {"names alone", "login-config\n  names First Last\nend\n", "", ""},
  };
  struct Users {
    const char* what;
    const char* lines;  // the login-users block, "" for none
    std::vector<std::vector<std::string>> listed;
  };
  const Users userLists[] = {
      {"no login-users block", "", {}},
      {"an empty login-users block", "login-users\nend\n", {}},
      {"last names", "login-users\n  user \"\" Smith\n  user \"\" Jones\nend\n", {{"", "Smith"}, {"", "Jones"}}},
      {"two names", "login-users\n  user John Smith\n  user Ann Jones\nend\n", {{"John", "Smith"}, {"Ann", "Jones"}}},
      {"four fields", "login-users\n  user John Smith Sales 7\n  user Ann Jones HR 9\nend\n",
       {{"John", "Smith", "Sales", "7"}, {"Ann", "Jones", "HR", "9"}}},
      // Names pasted from a spreadsheet, a blank or tab around them; the learner types the name.
      {"names with blanks around them", "login-users\n  user \" John\" \"Smith \"\n  user Ann \"\\tJones\"\nend\n",
       {{"John", "Smith"}, {"Ann", "Jones"}}},
      {"four fields, a blank behind one", "login-users\n  user John Smith \"Sales \" 7\nend\n",
       {{"John", "Smith", "Sales", "7"}}},
  };
  int built = 0, refused = 0;
  bool testDemoBuilt = false;
  for (int32_t restrict : {0, 1})
    for (const Config& config : configs)
      for (const Users& users : userLists) {
        SCOPED_TRACE(std::string(restrict ? "restricted, " : "not restricted, ") + config.what + ", " + users.what);
        const std::string description = "test FINAL.TST\n  restrict " + std::to_string(restrict) + "\nend\n" +
                                        config.lines + users.lines + "book A.NAV\n  page\n  end\nend\n";
        CourseBuilder checked;
        std::string error;
        const bool builds = ParseCourseDescription(description, "t.course", "", checked, error);
        // The course the player would get from the same lines.
        CourseBuilder unchecked;
        std::string uncheckedError;
        ASSERT_TRUE(ParseCourseDescription(description + "unchecked-references\n", "t.course", "", unchecked,
                                           uncheckedError))
            << uncheckedError;
        const std::string path = modeltest::WriteCourse(unchecked, &uncheckedError);
        ASSERT_FALSE(path.empty()) << uncheckedError;
        std::string why;
        const bool everyoneIn = EveryLearnerLogsIn(path, restrict, users.listed, why);
        bool hiddenRequired = false;
        for (size_t i = 0; config.required[i]; ++i)
          if (config.required[i] == '1' && (i >= std::strlen(config.shown) || config.shown[i] != '1')) hiddenRequired = true;
        EXPECT_EQ(builds, everyoneIn && !hiddenRequired) << (builds ? "built, yet " + why : error);
        if (!builds) {
          // Refused at a line of the description, with what to change.
          EXPECT_EQ(error.rfind("t.course:", 0), 0u) << error;
          EXPECT_NE(error.find(": "), std::string::npos) << error;
        }
        (builds ? built : refused)++;
        if (restrict && std::string(config.what) == "the last name" && std::string(users.what) == "last names")
          testDemoBuilt = builds;
      }
  EXPECT_TRUE(testDemoBuilt) << "the test demo's login";
  EXPECT_GT(built, 20);
  EXPECT_GT(refused, 20);
}

// What each login that lets a listed learner not in is told, at the line to change.
TEST(TestBlocks, ALoginThatAdmitsNobodyIsRefusedAtItsLine) {
  const std::string restricted = "test FINAL.TST\n  restrict 1\nend\n";  // lines 1 to 3
  const std::string book = "book A.NAV\nend\n";
  const std::string lastNames = "login-users\n  user \"\" Smith\n  user \"\" Jones\nend\n";
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a required field not shown",
       restricted + "login-config\n  names First Last Dept\n  required 1 1 1\n  shown 1 1 0\nend\n" +
           "login-users\n  user John Smith Sales\nend\n" + book,
       "t.course:7: the login requires field 3 (\"Dept\") but does not show it, so its OK button never enables and "
       "nobody can log in: show what it requires (shown 1 1 1) or require only what it shows (required 1 1)"},
      {"a shown line shorter than the required one, in a test that is not restricted",
       "test FINAL.TST\nend\nlogin-config\n  names First Last Dept\n  required 1 1 1\n  shown 1 1\nend\n" + book,
       "t.course:6: the login requires field 3 (\"Dept\") but does not show it, so its OK button never enables and "
       "nobody can log in: show what it requires (shown 1 1 1) or require only what it shows (required 1 1)"},
      {"no shown line",
       restricted + "login-config\n  names First Last\n  required \"\" 1\nend\n" + lastNames + book,
       "t.course:4: the login configuration has no shown line, so its login shows none of the fields it requires "
       "(field 2 (\"Last\")) and nobody can log in: show what it requires (shown \"\" 1)"},
      {"no login-config block, users listed by two names",
       restricted + "login-users\n  user John Smith\nend\n" + book,
       "t.course:5: the user line \"user John Smith\" leaves field 3 (\"Department\") empty, a field the login of the "
       "restricted test \"FINAL.TST\" (line 1) requires, so this user can never log in: without a login-config block "
       "the login requires First Name, Last Name, Department and ID Number; add one that requires the fields the "
       "users are listed by"},
      {"an empty login-users block",
       restricted + "login-config\n  required \"\" 1\n  shown \"\" 1\nend\nlogin-users\nend\n" + book,
       "t.course:8: the login-users block lists nobody, so the restricted test \"FINAL.TST\" (line 1) admits nobody: "
       "add a user line for each learner"},
      {"no login-users block",
       restricted + "login-config\n  required \"\" 1\n  shown \"\" 1\nend\n" + book,
       "t.course:2: the restricted test \"FINAL.TST\" (line 1) admits only the users of a login-users block, and "
       "there is none: list them (login-users, a user line each, end)"},
      {"nothing required",
       restricted + "login-config\n  names First Last\n  required 0 0\n  shown 1 1\nend\n" + lastNames + book,
       "t.course:6: the restricted test \"FINAL.TST\" (line 1) tells its users apart by the fields its login "
       "requires, and the login requires none, so the test cannot start: require the fields the users are listed by "
       "(required 1 1)"},
      {"a user without the required field",
       restricted + "login-config\n  names First Last\n  required 1 1\n  shown 1 1\nend\n" + lastNames + book,
       "t.course:10: the user line \"user \"\" Smith\" leaves field 1 (\"First\") empty, a field the login of the "
       "restricted test \"FINAL.TST\" (line 1) requires, so this user can never log in: give it, or require less "
       "(required \"\" 1)\n"
       "t.course:11: the user line \"user \"\" Jones\" leaves field 1 (\"First\") empty, a field the login of the "
       "restricted test \"FINAL.TST\" (line 1) requires, so this user can never log in: give it, or require less "
       "(required \"\" 1)"},
      {"names with a blank in front and behind",
       restricted + "login-config\n  names First Last\n  required 1 1\n  shown 1 1\nend\n" +
           "login-users\n  user \" Ada\" \"Lovelace \"\n  user Ann \"\\tJones\" \" HR \"\nend\n" + book,
       "t.course:10: the user line \"user \" Ada\" \"Lovelace \"\" gives field 1 (\"First\") as \" Ada\", with a blank "
       "in front, a field the login of the restricted test \"FINAL.TST\" (line 1) requires, so this user can never "
       "log in: write user Ada Lovelace\n"
       "t.course:11: the user line \"user Ann \tJones \" HR \"\" gives field 2 (\"Last\") as \"\tJones\", with a "
       "blank in front, a field the login of the restricted test \"FINAL.TST\" (line 1) requires, so this user can "
       "never log in: write user Ann Jones \" HR \""},
      {"a name behind a no-break space",
       restricted + "login-config\n  required \"\" 1\n  shown \"\" 1\nend\nlogin-users\n  user \"\" \"Smith\\xA0\"\nend\n" +
           book,
       "t.course:9: the user line \"user \"\" Smith\xC2\xA0\" gives field 2 as \"Smith\xC2\xA0\", with a blank behind, a field "
       "the login of the restricted test \"FINAL.TST\" (line 1) requires, so this user can never log in: write "
       "user \"\" Smith"},
      {"a name of blanks only",
       restricted + "login-config\n  names First Last\n  required 1 1\n  shown 1 1\nend\n" +
           "login-users\n  user \"  \" Smith\nend\n" + book,
       "t.course:10: the user line \"user \"  \" Smith\" gives field 1 (\"First\") as blanks only, a field the login "
       "of the restricted test \"FINAL.TST\" (line 1) requires, so this user can never log in: give it, or require "
       "less (required \"\" 1)"},
      {"a name longer than the login takes",
       restricted + "login-config\n  required \"\" 1\n  shown \"\" 1\nend\nlogin-users\n  user \"\" " +
           std::string(81, 'n') + "\nend\n" + book,
       "t.course:9: the user line \"user \"\" " + std::string(81, 'n') + "\" gives field 2 81 characters, more than "
       "the 80 the login takes, a field the login of the restricted test \"FINAL.TST\" (line 1) requires, so this "
       "user can never log in: shorten it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(c.text, "t.course", "", builder, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// The certificate page of a test, in each form an author may write it: the form that names the
// page by its title (as a jump does) stores its book and GUID, the one that names it by book and
// GUID stores its title; a page the player would not find is refused at the line that names it.
// (What the learner sees is played on the real player: PlayThrough.certificate.)
TEST(TestBlocks, ACertificatePageIsNamedByItsTitleOrByItsBookAndGuid) {
  // Lines 1 to 3, the certificate lines from line 4.
  const std::string head = "test FINAL.TST\n  certificate 1\n  minimum 50\n";
  const std::string books =
      "  book QUIZ.NAV\nend\nbook QUIZ.NAV\n  id 1\n  page\n    title Start\n  end\nend\n"
      "book END.NAV\n  id 3\n  page\n    title \"Well done\"\n    guid 5 -6 7 8\n"
      "    button\n      action\n        id 258\n      end\n    end\n  end\n"
      "  page\n    title Twice\n  end\n  page\n    title Twice\n  end\nend\n";
  struct Case {
    const char* what;
    std::string lines;
    std::string error;  // "" where the description builds
  };
  const std::string byTitle = "name the page by its title alone (certificate-page TITLE)";
  const std::string fix = ": write the book id and GUID of a described page, or " + byTitle;
  const Case cases[] = {
      {"by its title", "  certificate-page \"Well done\"\n", ""},
      {"by book and GUID", "  certificate-book 3\n  certificate-guid 5 -6 7 8\n", ""},
      {"by all three", "  certificate-guid 5 -6 7 8\n  certificate-page \"Well done\"\n  certificate-book 3\n", ""},
      {"a title no page has", "  certificate-page \"Welldone\"\n",
       "t.course:4: no page is titled \"Welldone\": write the title of the page a passing learner is shown "
       "(certificate-page TITLE)"},
      {"a title of two pages", "  certificate-page Twice\n",
       "t.course:4: the certificate page \"Twice\" is the title of 2 pages: give that page a title of its own, or "
       "name it by certificate-book N and certificate-guid D0 D1 D2 D3"},
      {"a GUID no page of the book has", "  certificate-book 3\n  certificate-guid 1 2 3 4\n",
       "t.course:5: book 3 has no page with the GUID 1 2 3 4" + fix},
      {"FORMAT.md's old example", "  certificate-book 3\n  certificate-guid 1 2 3 4\n  certificate-page \"Well done\"\n",
       "t.course:5: book 3 has no page with the GUID 1 2 3 4" + fix},
      {"a book that is not described", "  certificate-book 9\n  certificate-guid 5 -6 7 8\n",
       "t.course:4: book 9 holds no described page" + fix},
      {"a book without a GUID", "  certificate-book 3\n",
       "t.course:4: certificate-book needs certificate-guid to name a page: write both, or " + byTitle},
      {"a GUID without a book", "  certificate-page \"Well done\"\n  certificate-guid 5 -6 7 8\n",
       "t.course:5: certificate-guid needs certificate-book to name a page: write both, or " + byTitle},
      {"a title that is not the page's", "  certificate-book 3\n  certificate-guid 5 -6 7 8\n  certificate-page Start\n",
       "t.course:6: the page certificate-book and certificate-guid name is titled \"Well done\", not \"Start\": write "
       "certificate-page \"Well done\", or leave the line out"},
      {"no page at all", "",
       "t.course:2: the test shows a certificate but names no certificate page, so a passing learner gets none: " +
           byTitle + ", or by certificate-book N and certificate-guid D0 D1 D2 D3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CourseBuilder builder;
    std::string error;
    const bool built = ParseCourseDescription(head + c.lines + books, "t.course", "", builder, error);
    EXPECT_EQ(error, c.error);
    if (!built) continue;
    CPmtFile pmt;
    ASSERT_TRUE(OpenWrittenCourse(builder, pmt, error)) << error;
    CTestCfg cfg;
    cfg.SetCourseFile(&pmt);
    ASSERT_TRUE(cfg.Load("FINAL.TST"));
    // The page of the description: book 3, GUID 5 -6 7 8, "Well done".
    EXPECT_EQ(cfg.m_nCertificateBookId, 3);
    int32_t w[4];
    cfg.m_certificateGuid.GetAsInts(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(std::vector<int32_t>(w, w + 4), (std::vector<int32_t>{5, -6, 7, 8}));
    EXPECT_EQ(cfg.m_strCertificatePageName, "Well done");
  }
  // A test without a certificate needs no page.
  CourseBuilder builder;
  std::string error;
  EXPECT_TRUE(ParseCourseDescription("test FINAL.TST\n  certificate 0\n" + books, "t.course", "", builder, error))
      << error;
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

// On its certificate page a test waits for its end, which Next gives there: a certificate page
// with nothing on it that leads on would hold the learner who passed, so the builder refuses it at
// the page's line and says what to add. Next, Exit and Close current book lead on; a page that is
// no shown certificate needs none of them.
TEST(TestBlocks, ACertificatePageWithoutAWayOnIsRefusedAtItsLine) {
  // The page opens at line 15; its lines go in at line 17.
  const std::string text =
      "@UNCHECKED@test FINAL.TST\n  certificate @SHOWN@\n  minimum 50\n  certificate-page \"Well done\"\n"
      "  book QUIZ.NAV\nend\nbook QUIZ.NAV\n  id 1\n  page\n    title Start\n  end\nend\n"
      "book END.NAV\n  id 3\n  page\n    title \"Well done\"\n@WAY@  end\nend\n";
  const auto button = [](int id, const char* more = "") {
    return std::string("    button\n      place 500 420 100 32\n") + more + "      action\n        id " +
           std::to_string(id) + "\n      end\n    end\n";
  };
  const std::string refused =
      "t.course:15: the page \"Well done\" is the certificate of the test \"FINAL.TST\", and nothing on it leads "
      "on, so a learner who passes could not leave it: give it a button with action 258 (Next), which ends the "
      "test there";
  struct Case {
    const char* what;
    std::string shown, way;
    bool unchecked;
    std::string error;
  };
  const Case cases[] = {
      {"no button (FORMAT.md's example as it was)", "1", "", false, refused},
      {"a button that only returns", "1", button(14), false, refused},
      {"a Next button", "1", button(258), false, ""},
      {"a hidden Next that fires by itself", "1", "    chunk FCNBT base 100\n      int 113 0\n      action\n"
                                                  "        id 258\n        start 50\n      end\n    end\n", false, ""},
      {"an Exit button", "1", button(512), false, ""},
      {"a Close current book button", "1", button(515), false, ""},
      {"a test that shows no certificate", "0", "", false, ""},
      {"a course broken on purpose", "1", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string description = text;
    description.replace(description.find("@WAY@"), 5, c.way);
    description.replace(description.find("@SHOWN@"), 7, c.shown);
    // unchecked-references takes a line of its own: the line numbers above hold without it only.
    description.replace(description.find("@UNCHECKED@"), 11, c.unchecked ? "unchecked-references\n" : "");
    CourseBuilder builder;
    std::string error;
    EXPECT_EQ(ParseCourseDescription(description, "t.course", "", builder, error), c.error.empty());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
// The player finds a jump's page in the book whose id the jump gives (its NAV id) and, in it, by
// GUID alone: a page whose entry holds another book id is reached through the id of the book it is
// described in. Each way of naming such a page by its title (a jump, a certificate page) stores that
// book's id (the "id 1" the description gives); naming it by the entry's book id is refused.
TEST(TestBlocks, APageWithItsOwnBookIdIsReachedThroughItsBook) {
  const std::string books =
      "book A.NAV\n  id 1\n  page\n    title Home\n    guid 1 2 3 4\n    button\n      place 0 0 90 30\n"
      "      action\n        id 0\n        jump Borrowed\n      end\n    end\n  end\n"
      "  page\n    title Borrowed\n    guid 9 8 7 6\n    book-id 77\n    button\n      place 0 0 90 30\n"
      "      action\n        id 258\n      end\n    end\n  end\nend\n";
  const std::string test = "test T.TST\n  certificate 1\n  minimum 50\n  certificate-page Borrowed\n  book A.NAV\nend\n";
  std::string error;
  const std::vector<CDataChunk> buttons = buildertest::PageChunksNamed(books + test, "FCNBT", error);
  ASSERT_EQ(buttons.size(), 1u) << error;
  const ActionReferences refs = ActionReferencesOf(buttons[0]);
  EXPECT_EQ(refs.bookId, 1);
  EXPECT_TRUE(refs.pageGuid == GuidFromInts(9, 8, 7, 6));

  CourseBuilder builder;
  ASSERT_TRUE(ParseCourseDescription(books + test, "t.course", "", builder, error)) << error;
  // The page's own file keeps its entry's book id.
  EXPECT_TRUE(FindSubfile(builder.Subfiles(), PageFileName(77, GuidFromInts(9, 8, 7, 6))));
  CPmtFile pmt;
  ASSERT_TRUE(OpenWrittenCourse(builder, pmt, error)) << error;
  CTestCfg cfg;
  cfg.SetCourseFile(&pmt);
  ASSERT_TRUE(cfg.Load("T.TST"));
  EXPECT_EQ(cfg.m_nCertificateBookId, 1);
  EXPECT_TRUE(cfg.m_certificateGuid == GuidFromInts(9, 8, 7, 6));

  // By the entry's book id, the player finds no page: refused at the line.
  const std::string byEntryId =
      "book A.NAV\n  id 1\n  page\n    guid 1 2 3 4\n    button\n      place 0 0 90 30\n"
      "      action\n        id 0\n        book 77\n        page-guid 9 8 7 6\n      end\n    end\n  end\n"
      "  page\n    guid 9 8 7 6\n    book-id 77\n  end\nend\n";
  CourseBuilder refused;
  EXPECT_FALSE(ParseCourseDescription(byEntryId, "t.course", "", refused, error));
  EXPECT_NE(error.find("t.course:10: no book has the id 77"), std::string::npos) << error;
}

}  // namespace coursebuilder
