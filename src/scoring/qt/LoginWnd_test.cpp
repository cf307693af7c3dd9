#include "scoring/qt/LoginWnd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"
#include "scoring/TestCourse_testing.h"

namespace scoring {
namespace {

std::string LoginLine(std::vector<std::string> texts) { return CLoginList::BuildLoginLine(texts); }

// A course whose login configuration shows the given fields (none: no configuration).
struct LoginFixture {
  scoringtest::OpenedCourse course;
  CLoginDlg login;
  explicit LoginFixture(std::vector<std::string> shown, std::vector<std::string> required = {},
                        std::vector<std::string> password = {}, std::string users = {}) {
    coursebuilder::CourseBuilder builder;
    if (!shown.empty()) {
      const std::string config = LoginLine({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"}) + "\r\n" +
                                 LoginLine(required) + "\r\n" + LoginLine(shown) + "\r\n" + LoginLine(password) + "\r\n";
      EXPECT_TRUE(builder.AddSubfile(kLoginConfigName, config));
    }
    if (!users.empty()) {
      EXPECT_TRUE(builder.AddSubfile(kLoginUsersName, users));
    }
    EXPECT_TRUE(builder.AddSubfile("other", "x"));
    EXPECT_TRUE(course.Open(builder));
    login.SetCompoundFile(&course.pmt);
    // A restricted test needs a required field to tell its users apart; a configuration that
    // requires none is laid out for an open test.
    const bool anyRequired = shown.empty() || std::any_of(required.begin(), required.end(),
                                                          [](const std::string& r) { return !r.empty(); });
    login.SetLoginSetting(anyRequired ? 1 : 0);
    login.SetTitle("Final exam");
  }
};

QLineEdit* Edit(CLoginWnd& wnd, int32_t field) { return wnd.Item<QLineEdit>(CLoginDlg::kEditIds[field]); }

TEST(LoginWnd, TheDefaultLoginShowsFourRowsAndWaitsForThem) {
  LoginFixture all({"1", "1", "1", "1", "1", "1", "1", "1"});
  ASSERT_EQ(all.login.OnInitDialog(), CLoginDlg::kOpenShow);
  CLoginWnd full(all.login, nullptr);
  full.EnsureInitialized();

  LoginFixture fixture({});
  ASSERT_EQ(fixture.login.OnInitDialog(), CLoginDlg::kOpenShow);
  CLoginWnd wnd(fixture.login, nullptr);
  wnd.EnsureInitialized();
  const int spacing = Edit(wnd, 1)->y() - Edit(wnd, 0)->y();
  EXPECT_GE(spacing, 30);
  EXPECT_EQ(wnd.height(), full.height() - 4 * spacing);
  EXPECT_EQ(wnd.GetDlgItemText(CLoginDlg::kDocumentNameId), "Final exam");
  EXPECT_EQ(wnd.GetDlgItemText(CLoginDlg::kLabelIds[0]), "First Name");
  EXPECT_EQ(wnd.GetDlgItemText(CLoginDlg::kLabelIds[3]), "ID Number");
  for (int32_t i = 0; i < kLoginFieldCount; ++i) {
    EXPECT_EQ(Edit(wnd, i)->isHidden(), i >= 4) << i;
    EXPECT_EQ(wnd.GetDlgItem(CLoginDlg::kLabelIds[i])->isHidden(), i >= 4) << i;
  }
  QWidget* ok = wnd.GetDlgItem(res::IDOK);
  EXPECT_EQ(ok->y(), full.GetDlgItem(res::IDOK)->y() - 4 * spacing);
  EXPECT_FALSE(ok->isEnabled());
  const char* typed[] = {"Ada", "Lovelace", "Analytical", "1815"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(ok->isEnabled()) << i;
    Edit(wnd, i)->setText(typed[i]);
  }
  EXPECT_TRUE(ok->isEnabled());
  const char* demo = std::getenv("CORVANE_DEMO_DIR");
  const std::string folder = demo ? demo : testenv::MakeTempDir("login");
  EXPECT_TRUE(wnd.grab().save(QString::fromStdString(folder + "/login-default.png")));
}

TEST(LoginWnd, HiddenRowsMoveUpAndPasswordsAreMasked) {
  LoginFixture fixture({"1", "", "", "", "", "", "", "0"}, {}, {"2", "", "", "", "", "", "", "1"});
  ASSERT_EQ(fixture.login.OnInitDialog(), CLoginDlg::kOpenShow);
  CLoginWnd wnd(fixture.login, nullptr);
  wnd.EnsureInitialized();
  LoginFixture all({"1", "1", "1", "1", "1", "1", "1", "1"});
  ASSERT_EQ(all.login.OnInitDialog(), CLoginDlg::kOpenShow);
  CLoginWnd full(all.login, nullptr);
  full.EnsureInitialized();
  const int spacing = Edit(full, 1)->y() - Edit(full, 0)->y();
  EXPECT_EQ(Edit(wnd, 7)->y(), Edit(wnd, 0)->y() + spacing) << "field 8 sits right under field 1";
  EXPECT_EQ(wnd.height(), full.height() - 6 * spacing);
  EXPECT_EQ(wnd.GetDlgItemText(CLoginDlg::kLabelIds[7]), "Eight");
  EXPECT_EQ(Edit(wnd, 0)->echoMode(), QLineEdit::Normal) << "a Password flag of 2 does not mask";
  EXPECT_EQ(Edit(wnd, 7)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit(wnd, 0)->maxLength(), 80);
  // No field is required: OK waits for the first change all the same.
  EXPECT_FALSE(wnd.GetDlgItem(res::IDOK)->isEnabled());
  Edit(wnd, 7)->setText("x");
  EXPECT_TRUE(wnd.GetDlgItem(res::IDOK)->isEnabled());
  // A masked field shows an asterisk for every character, as Qt's entry displays it, whatever
  // the style's own masking character is.
  Edit(wnd, 7)->setText("4711");
  EXPECT_EQ(Edit(wnd, 7)->displayText().toStdString(), "****");
  EXPECT_EQ(Edit(wnd, 0)->displayText().toStdString(), "");
}

TEST(LoginWnd, TheInstalledWindowLogsAListedUserIn) {
  InstallLoginDialog();
  struct Case {
    const char* answers;
    int result;
    std::vector<std::string> fields;
  } cases[] = {
      {"text=smith", platform::kIdOk, {"smith", "", "", "", "", "", "", ""}},
      // Refused, and "Access Denied." answered OK ends the login.
      {"text=Jones,ok", platform::kIdCancel, {}},
  };
  for (const Case& c : cases) {
    LoginFixture fixture({"1"}, {"1"}, {}, LoginLine({"Smith"}));
    testing_support::ScopedAnswers answers(c.answers);
    EXPECT_EQ(fixture.login.DoModal(), c.result) << c.answers;
    EXPECT_EQ(fixture.login.GetLearnerFields(), c.fields) << c.answers;
  }
  CLoginDlg::SetPresenter(nullptr);
}

// A name the results (Windows-1252) cannot hold, typed into the real window: the learner is told
// how it will be recorded and may change it, and a letter with nothing near keeps the login open.
// The message boxes are read from the headless answering's log, in UTF-8.
TEST(LoginWnd, LettersTheResultsCannotHoldAreNeverChangedWithoutAWord) {
  InstallLoginDialog();
  const std::string nearest = "cannot be recorded in the results as they are";
  const std::string none = "they would read as \"?\"";
  struct Case {
    const char* answers;
    int result;
    std::string recorded;  // field 1 as the results keep it (Windows-1252)
    std::vector<std::string> said;  // what each box said, in order
  } cases[] = {
      {"text=\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87,ok", platform::kIdOk, "Lukasz Z\xF3lc",
       {nearest + ". They will be recorded as the nearest letters:\\nOne: \"Lukasz Z\xC3\xB3lc\""}},
      // Cancel goes back to the field; what is typed then is taken as it is.
      {"text=\xC5\x81ukasz,cancel,text=Lucas", platform::kIdOk, "Lucas", {nearest}},
      {"text=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,ok,text=Ivan", platform::kIdOk, "Ivan",
       {none + ":\\nOne: \"????\""}},
      {"text=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,ok,cancel", platform::kIdCancel, "", {none}},
      {"text=M\xC3\xBCller", platform::kIdOk, "M\xFCller", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    LoginFixture fixture({"1"}, {"1"});
    fixture.login.SetLoginSetting(0);
    testing_support::ScopedAnswers answers(c.answers);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fixture.login.DoModal(), c.result);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> boxes;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("message: ", 0) == 0) boxes.push_back(line);
    ASSERT_EQ(boxes.size(), c.said.size()) << err;
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_NE(boxes[i].find(c.said[i]), std::string::npos) << boxes[i];
    const std::vector<std::string> fields = fixture.login.GetLearnerFields();
    if (c.result == platform::kIdOk) {
      ASSERT_EQ(fields.size(), 8u);
      EXPECT_EQ(fields[0], c.recorded);
    } else {
      EXPECT_TRUE(fields.empty());
    }
  }
  CLoginDlg::SetPresenter(nullptr);
}

}  // namespace
}  // namespace scoring
