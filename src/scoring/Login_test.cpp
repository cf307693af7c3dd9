/*
 * Checks the login's line format and the dialog's rules against small courses built in memory for
 * each case. A test writes configuration and user lines, opens the course, hands it to a CLoginDlg
 * with the restriction setting, and then follows the dialog's order: OnInitDialog, SetValue,
 * OnFieldChange, OnOK. The field configuration is one static list shared by all dialogs, so a case
 * sees its own configuration only after OnInitDialog or OnOK has read it again. Message boxes are
 * captured and given a fixed answer, which lets a test choose between refusal and another try.
 */
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "testsupport/TestEnv.h"
#include "scoring/LoginList.h"
#include "scoring/TestCourse_testing.h"
#include "scoring/TestDialogs.h"

namespace scoringtest {
namespace {

using testing_support::CapturedMessages;

std::string Line(std::vector<std::string> texts) { return CLoginList::BuildLoginLine(texts); }

// login_config.txt from its four lines.
std::string Config(std::vector<std::string> names, std::vector<std::string> required, std::vector<std::string> shown,
                   std::vector<std::string> password) {
  return Line(names) + "\r\n" + Line(required) + "\r\n" + Line(shown) + "\r\n" + Line(password) + "\r\n";
}

TEST(LoginListTest, FieldsOfALine) {
  CLoginList list;
  list.AddLine({"A", "B", "C", "D", "E", "F", "G", "H"});
  list.Add("Plain, \"B\", \"C\"");
  // An unquoted part is returned untouched, its leading blanks included; a quoted one loses what
  // stands outside the quotes.
  list.Add("  lead,\"x\"");
  list.AddLine({"Smi,th", "B"});
  // The first part holds a single quote and gives an empty text; the damage ends at the comma, so
  // the second part still gives y.
  list.Add("\"open, \"y\"");
  EXPECT_EQ(list.GetAt(0), "\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\"");
  const struct {
    int32_t line, field;
    const char* text;
  } cases[] = {
      {0, 0, "A"}, {0, 7, "H"}, {0, 8, ""}, {0, -1, ""}, {5, 0, ""},
      {1, 0, "Plain"}, {1, 1, "B"}, {1, 2, "C"}, {1, 6, "C"},  // fewer parts: the last one serves
      {2, 0, "  lead"},
      {3, 0, ""}, {3, 1, ""}, {3, 2, "B"},  // a comma in a text cuts it: nothing of it comes back whole
      {4, 0, ""}, {4, 1, "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(list.GetField(c.line, c.field), c.text) << c.line << "/" << c.field;
}

TEST(LoginListTest, ReadsAndWritesCourseAndDisk) {
  coursebuilder::CourseBuilder builder;
  // Three line shapes in one file: one ended by CR LF, an empty one ended by a bare line feed, and
  // a last one with no ending.
  ASSERT_TRUE(builder.AddSubfile(kLoginUsersName, Line({"Ann"}) + "\r\n\n" + Line({"Bob"})));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder, true));
  CLoginList list;
  ASSERT_TRUE(list.ReadFromCourse(&course.pmt, kLoginUsersName));
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{Line({"Ann"}), "", Line({"Bob"})})) << "the last line has no line feed";
  EXPECT_FALSE(list.ReadFromCourse(&course.pmt, "missing.txt"));
  // The three lines read before are gone, because the list is emptied before the sub-file is
  // opened.
  EXPECT_EQ(list.GetSize(), 0);

  list.AddLine({"Cy"});
  list.AddLine({"Di"});
  ASSERT_TRUE(list.WriteToCourse(&course.pmt, "copy.txt"));
  EXPECT_EQ(course.Read("copy.txt"), Line({"Cy"}) + "\r\n" + Line({"Di"}) + "\r\n");

  const std::string path = testenv::MakeTempDir("login") + "/users.txt";
  ASSERT_TRUE(list.ExportFile(path));
  CLoginList back;
  ASSERT_TRUE(back.ImportFile(path));
  EXPECT_EQ(back.Lines(), list.Lines());
  EXPECT_FALSE(back.ImportFile(path + ".none"));
  EXPECT_FALSE(list.WriteToCourse(nullptr, "x.txt"));
}

// The course of one login test: its configuration (none when empty) and users.
struct LoginCourse {
  // Owns the opened course; dialogs get a pointer to its pmt, so it must live as long as they use
  // it.
  OpenedCourse course;
  bool Open(const std::string& config, const std::string& users) {
    coursebuilder::CourseBuilder builder;
    if (!config.empty()) {
      EXPECT_TRUE(builder.AddSubfile(kLoginConfigName, config));
    }
    if (!users.empty()) {
      EXPECT_TRUE(builder.AddSubfile(kLoginUsersName, users));
    }
    // Gives the course a sub-file even when both texts are empty.
    EXPECT_TRUE(builder.AddSubfile("other", "x"));
    // Writable, so that nothing written back could hide behind a read-only file.
    return course.Open(builder, true);
  }
};

TEST(LoginDialogTest, OpeningShowsTheConfiguredRows) {
  const std::vector<std::string> names = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
  struct Case {
    const char* what;
    std::string config;
    int32_t restrict;
    CLoginDlg::OpenResult open;
    int32_t hidden;
    std::vector<int32_t> rows;  // GetRow of fields 1 to 8
    std::vector<bool> masked;
    const char* firstLabel;
    bool denied;
  };
  // Show counts as set when its text is not empty, so "0" shows a field, while Password needs
  // exactly "1". A row is the number of shown fields before it: with fields 1 and 8 shown, field 8
  // lands on row 1. Three configuration lines are treated like none, hence the label "First Name"
  // instead of N1; the defaults fill four Show texts and so hide four rows.
  const Case cases[] = {
      {"no configuration, unrestricted", "", 0, CLoginDlg::kOpenPassOver, 4, {0, 1, 2, 3, -1, -1, -1, -1},
       {0, 0, 0, 0, 0, 0, 0, 0}, "First Name", false},
      {"no configuration, restricted: the default fields", "", 1, CLoginDlg::kOpenShow, 4, {0, 1, 2, 3, -1, -1, -1, -1},
       {0, 0, 0, 0, 0, 0, 0, 0}, "First Name", false},
      {"three lines, restricted", Line(names) + "\r\n" + Line({"1"}) + "\r\n" + Line({"1"}) + "\r\n", 1,
       CLoginDlg::kOpenShow, 4, {0, 1, 2, 3, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}, "First Name", false},
      {"fields 1 and 8 shown", Config(names, {"1"}, {"1", "", "", "", "", "", "", "1"}, {}), 0, CLoginDlg::kOpenShow,
       6, {0, -1, -1, -1, -1, -1, -1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, "N1", false},
      {"Show 0 shows, Password 2 does not mask", Config(names, {}, {"0", "0"}, {"1", "2", "0"}), 0,
       CLoginDlg::kOpenShow, 6, {0, 1, -1, -1, -1, -1, -1, -1}, {1, 0, 0, 0, 0, 0, 0, 0}, "N1", false},
      {"nothing shown, unrestricted", Config(names, {"1"}, {}, {}), 0, CLoginDlg::kOpenPassOver, 8,
       {-1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}, "N1", false},
      {"nothing shown, restricted", Config(names, {"1"}, {}, {}), 1, CLoginDlg::kOpenDenied, 8,
       {-1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}, "N1", true},
      // Without a required field every user line would match whatever is typed.
      {"shown, none required, restricted", Config(names, {}, {"1", "1"}, {}), 1, CLoginDlg::kOpenDenied, 6,
       {0, 1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}, "N1", true},
  };
  for (const Case& c : cases) {
    LoginCourse fixture;
    ASSERT_TRUE(fixture.Open(c.config, ""));
    CapturedMessages messages;
    CLoginDlg dlg;
    // The course and the setting must be in place before OnInitDialog, which reads the
    // configuration from the one and decides by the other whether a missing configuration skips
    // the login.
    dlg.SetCompoundFile(&fixture.course.pmt);
    dlg.SetLoginSetting(c.restrict);
    EXPECT_EQ(dlg.OnInitDialog(), c.open) << c.what;
    // Asked after OnInitDialog, because the hidden count, rows and masks come from the shared
    // configuration it has just loaded.
    EXPECT_EQ(dlg.CountHiddenRows(), c.hidden) << c.what;
    for (int32_t i = 0; i < kLoginFieldCount; ++i) {
      EXPECT_EQ(dlg.GetRow(i), c.rows[static_cast<size_t>(i)]) << c.what << " field " << i + 1;
      EXPECT_EQ(dlg.IsMasked(i), c.masked[static_cast<size_t>(i)]) << c.what << " field " << i + 1;
    }
    EXPECT_EQ(dlg.GetLabel(0), c.firstLabel) << c.what;
    // OK starts disabled even where nothing is required; the first OnFieldChange works it out.
    EXPECT_FALSE(dlg.IsOkEnabled()) << c.what;
    // The check for a required field comes before the count of hidden rows. With field 1 required
    // but all eight hidden, the first check passes and the second denies; with two fields shown
    // and none required, the first one already denies.
    ASSERT_EQ(messages.boxes.size(), c.denied ? 1u : 0u) << c.what;
    if (c.denied) {
      // A login that cannot identify anybody says so, rather than that this learner was refused.
      EXPECT_EQ(messages.boxes[0].text, c.hidden == 8 ? "Access Denied." : kLoginNoIdentifyingField) << c.what;
      EXPECT_EQ(messages.boxes[0].type, platform::kMbOk | platform::kMbIconStop) << c.what;
    }
    // The default configuration stays in memory: the course is never written.
    if (c.config.empty()) {
      EXPECT_EQ(fixture.course.Read(kLoginConfigName), "<none>") << c.what;
    }
  }
}

TEST(LoginDialogTest, OkWaitsForEveryRequiredField) {
  const std::vector<std::string> names = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
  struct Case {
    const char* what;
    std::string config;
    int32_t restrict;
    std::vector<std::string> typed;  // typed one field after the other
    std::vector<bool> enabled;       // OK after each change
  };
  // With the defaults, four fields are required, so only the fourth value enables OK. With none
  // required, even an empty value does. A required field that is hidden keeps OK disabled although
  // SetValue gives it "b".
  const Case cases[] = {
      {"the default fields", "", 1, {"a", "b", "c", "d"}, {false, false, false, true}},
      {"shown, none required", Config(names, {}, {"1", "1"}, {}), 0, {"", "x"}, {true, true}},
      {"a required field hidden", Config(names, {"1", "1"}, {"1"}, {}), 1, {"a", "b"}, {false, false}},
  };
  for (const Case& c : cases) {
    LoginCourse fixture;
    ASSERT_TRUE(fixture.Open(c.config, ""));
    CLoginDlg dlg;
    dlg.SetCompoundFile(&fixture.course.pmt);
    dlg.SetLoginSetting(c.restrict);
    ASSERT_EQ(dlg.OnInitDialog(), CLoginDlg::kOpenShow) << c.what;
    EXPECT_FALSE(dlg.IsOkEnabled()) << c.what;
    for (size_t i = 0; i < c.typed.size(); ++i) {
      dlg.SetValue(static_cast<int32_t>(i), c.typed[i]);
      // SetValue stores the value without touching the OK state, so each change has to be followed
      // by this call.
      dlg.OnFieldChange();
      EXPECT_EQ(dlg.IsOkEnabled(), c.enabled[i]) << c.what << " after field " << i + 1;
    }
  }
  // No course is needed here: SetValue cuts the text without looking at the configuration.
  CLoginDlg dlg;
  dlg.SetValue(0, std::string(100, 'x'));
  EXPECT_EQ(dlg.GetValue(0).size(), CLoginDlg::kMaxValueLength);
}

TEST(LoginDialogTest, RestrictedTestsAdmitListedUsers) {
  const std::vector<std::string> names = {"First", "Last", "Dept", "Pin", "N5", "N6", "N7", "N8"};
  // First and last name and the PIN are required, the department is shown but not compared;
  // the PIN is a password.
  const std::string config = Config(names, {"1", "1", "", "1"}, {"1", "1", "1", "1"}, {"0", "0", "0", "1"});
  const std::string users = Line({"Ann", "Jones", "HR", "11"}) + "\r\n" + Line({"John", "Smith", "Sales", "42"});
  struct Case {
    const char* what;
    std::string config, users;
    int32_t restrict;
    std::vector<std::string> typed;
    bool admitted;
  };
  // All required fields must match within one user line: Ann with Smith fails on the first line by
  // the last name and on the second by the first name. A missing user list leaves no lines to
  // compare and so refuses. The case of four empty values is refused before the list is read,
  // since its blank line would otherwise equal them.
  const Case cases[] = {
      {"case does not matter", config, users, 1, {"JOHN", "SMITH", "Sales", "42"}, true},
      {"a field not required is not compared", config, users, 1, {"john", "smith", "", "42"}, true},
      {"the last line without a line feed", config, users, 1, {"John", "Smith", "x", "42"}, true},
      {"wrong in one required field", config, users, 1, {"John", "Smyth", "Sales", "42"}, false},
      {"fields of two lines mixed", config, users, 1, {"Ann", "Smith", "Sales", "42"}, false},
      {"no user list", config, "", 1, {"John", "Smith", "Sales", "42"}, false},
      {"unrestricted", config, "", 0, {"anyone", "at", "all", "1"}, true},
      {"no configuration: the default fields are compared", "", Line({"A", "B", "C", "D"}), 1, {"a", "b", "c", "d"},
       true},
      // Windows-1252 letters: 0xFC/0xDC (u/U with diaeresis), 0xFF/0x9F (y/Y with diaeresis),
      // 0xE9/0xC9 (e/E acute); the sharp s (0xDF) has no capital in the code page.
      {"accented capitals", config, Line({"J\xE9r\xF4me", "M\xFCller", "", "\xFF" "1"}), 1,
       {"J\xC9R\xD4ME", "M\xDCLLER", "", "\x9F" "1"}, true},
      {"sharp s is not SS", config, Line({"Ann", "Stra\xDF" "e", "", "1"}), 1, {"Ann", "STRASSE", "", "1"}, false},
      {"a blank line of the list matches no empty values", config, "\r\n" + users, 1, {"", "", "", ""}, false},
      {"nothing required: nobody identified", Config(names, {}, {"1", "1"}, {}), users, 1, {"John", "Smith"}, false},
  };
  for (const Case& c : cases) {
    LoginCourse fixture;
    ASSERT_TRUE(fixture.Open(c.config, c.users));
    // The OK answer turns a denial into kOkRefused; Cancel would give kOkRetry.
    CapturedMessages messages(platform::kIdOk);
    CLoginDlg dlg;
    dlg.SetCompoundFile(&fixture.course.pmt);
    dlg.SetLoginSetting(c.restrict);
    // The result is left aside because the case with nothing required is already denied here; the
    // later steps must refuse it too.
    dlg.OnInitDialog();
    for (size_t i = 0; i < c.typed.size(); ++i) dlg.SetValue(static_cast<int32_t>(i), c.typed[i]);
    EXPECT_EQ(dlg.CheckUserList() != 0, c.admitted) << c.what;
    // OnOK reads the configuration again and repeats the user check itself, so it does not depend
    // on the call above.
    const CLoginDlg::OkResult ok = dlg.OnOK();
    EXPECT_EQ(ok, c.admitted ? CLoginDlg::kOkAccepted : CLoginDlg::kOkRefused) << c.what;
    if (!c.admitted) {
      ASSERT_FALSE(messages.boxes.empty()) << c.what;
      // The last box is the one from OnOK; where nothing is required, OnInitDialog has put its own
      // message before it.
      EXPECT_EQ(messages.boxes.back().text, "Access Denied.");
      EXPECT_EQ(messages.boxes.back().type, platform::kMbOkCancel | platform::kMbIconStop);
      EXPECT_TRUE(dlg.GetLearnerFields().empty()) << c.what;
      continue;
    }
    EXPECT_TRUE(messages.boxes.empty()) << c.what;
    // One entry for each of the eight fields, hidden ones included, so a field's number is also
    // its index here.
    ASSERT_EQ(dlg.GetLearnerFields().size(), 8u) << c.what;
    // The learner is recorded as typed, "JOHN", not in the spelling of the user list.
    EXPECT_EQ(dlg.GetLearnerFields()[0], c.typed[0]) << c.what;
    // The password served the check only.
    EXPECT_EQ(dlg.GetLearnerFields()[3], c.config.empty() ? c.typed[3] : "") << c.what;
  }
}

// A restricted login over the default fields whose one user is A B C D.
struct RestrictedLogin {
  // Declared before the dialog and therefore destroyed after it, as the dialog holds a pointer
  // into this course.
  LoginCourse fixture;
  CLoginDlg dlg;
  bool Open() {
    // The pointer may be set before the course is opened: it is the address of a member, and the
    // course is first read in OnInitDialog or OnOK.
    dlg.SetCompoundFile(&fixture.course.pmt);
    dlg.SetLoginSetting(1);
    return fixture.Open("", Line({"A", "B", "C", "D"}));
  }
};

TEST(LoginDialogTest, AccessDeniedAnsweredCancelKeepsTheValues) {
  RestrictedLogin login;
  ASSERT_TRUE(login.Open());
  CLoginDlg& dlg = login.dlg;
  CapturedMessages messages(platform::kIdCancel);
  ASSERT_EQ(dlg.OnInitDialog(), CLoginDlg::kOpenShow);
  for (int32_t i = 0; i < 4; ++i) dlg.SetValue(i, "typed" + std::to_string(i));
  // Cancel on the denial means another try: the typed values stay and no learner fields are
  // collected.
  EXPECT_EQ(dlg.OnOK(), CLoginDlg::kOkRetry);
  EXPECT_EQ(dlg.GetValue(2), "typed2");
  EXPECT_TRUE(dlg.GetLearnerFields().empty());
  dlg.SetValue(0, "a");
  dlg.SetValue(1, "b");
  dlg.SetValue(2, "c");
  dlg.SetValue(3, "d");
  EXPECT_EQ(dlg.OnOK(), CLoginDlg::kOkAccepted);
  // The one box belongs to the first attempt; the second matches A B C D without regard to case
  // and raises none.
  EXPECT_EQ(messages.boxes.size(), 1u);
}

TEST(LoginDialogTest, WithoutAWindowARestrictedTestAdmitsNobody) {
  RestrictedLogin login;
  ASSERT_TRUE(login.Open());
  CapturedMessages messages(platform::kIdOk);
  CLoginDlg& dlg = login.dlg;
  // Nobody typed the user's fields: "Access Denied." ends the login.
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  // A single box shows that the opening itself raised none: the default fields are shown and
  // required, and the denial comes from the check of the empty values.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Access Denied.");
  EXPECT_TRUE(dlg.GetLearnerFields().empty());
  // Without the restriction the missing configuration makes the opening pass over the login, and
  // the same dialog ends with OK.
  dlg.SetLoginSetting(0);
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
}

}  // namespace
}  // namespace scoringtest
