/*
 * Checks button sets and defaults, the choice between a presenter and scripted answers, and the
 * text logged for headless boxes. Tests that show a box first set the auto-answer variable through
 * a scoped helper, which reloads the list at both ends and removes the presenter afterwards,
 * because both outlive a single test. The log tests capture standard error around the call and
 * compare it with the expected bytes.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/TestEnv.h"

using namespace platform;

namespace {
// Sets the variable for one scope, or unsets it when given null. Each change is followed by Reset,
// because the list is otherwise read once and kept.
struct AutoAnswerEnv {
  explicit AutoAnswerEnv(const char* value) {
    // The old value is copied before setenv can invalidate the pointer; had tells a variable that
    // was set but empty from one that was not set.
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved = old, had = true;
    if (value) ::setenv("CORVANE_AUTO_ANSWER", value, 1); else ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }
  ~AutoAnswerEnv() {
    if (had) ::setenv("CORVANE_AUTO_ANSWER", saved.c_str(), 1); else ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
    // Presenters here capture test locals by reference, so one left installed would reach into a
    // finished test.
    SetMessageBoxPresenter(nullptr);
  }
  std::string saved;
  bool had = false;
};
}  // namespace

TEST(MessageBox, ButtonSetsAndDefaults) {
  struct Case { uint32_t type; std::vector<int> buttons; int def; };
  const Case cases[] = {
      {kMbOk | kMbIconStop, {kIdOk}, kIdOk},
      {kMbOkCancel | kMbDefButton2, {kIdOk, kIdCancel}, kIdCancel},
      {kMbYesNoCancel | kMbDefButton3, {kIdYes, kIdNo, kIdCancel}, kIdCancel},
      {kMbYesNo, {kIdYes, kIdNo}, kIdYes},
      {kMbRetryCancel, {kIdRetry, kIdCancel}, kIdRetry},
      {kMbAbortRetryIgnore | kMbDefButton3, {kIdAbort, kIdRetry, kIdIgnore}, kIdIgnore},
      {kMbYesNo | kMbDefButton3, {kIdYes, kIdNo}, kIdYes},  // out of range: first button
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonsOf(c.type), c.buttons) << c.type;
    EXPECT_EQ(DefaultButtonOf(c.type), c.def) << c.type;
  }
}

TEST(MessageBox, AutoAnswerListThenDefault) {
  AutoAnswerEnv env("no,cancel,yes");
  bool presented = false;
  // Returns 0, which is no button's id, so being called would upset the expected answers as well
  // as set presented.
  SetMessageBoxPresenter([&](const MessageBoxRequest&) { presented = true; return 0; });
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox({"Halvenworks", "Line one\nline two", kMbYesNo, 0}), kIdNo);
  // "cancel" is not a button of Yes/No: the default answers and the answer is used up.
  EXPECT_EQ(ShowMessageBox({"Halvenworks", "Again", kMbYesNo | kMbDefButton2, 0}), kIdNo);
  EXPECT_EQ(ShowMessageBox({"Halvenworks", "Third", kMbYesNoCancel, 0}), kIdYes);
  // The three answers are used up by now, so the default decides: kMbDefButton2 is index 1 of
  // ok,cancel.
  EXPECT_EQ(ShowMessageBox({"Halvenworks", "Fourth", kMbOkCancel | kMbDefButton2, 0}), kIdCancel);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(presented);
  EXPECT_NE(err.find("message: Halvenworks | Line one\\nline two | yes,no -> no\n"), std::string::npos) << err;
  EXPECT_NE(err.find("message: Halvenworks | Fourth | ok,cancel -> cancel\n"), std::string::npos) << err;
}

// What the program says on standard error is UTF-8, whatever Windows-1252 bytes its texts (a
// course's, a host's) hold: iconv's conversion of the same bytes.
TEST(MessageBox, HeadlessLogIsUtf8) {
  // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
  // and the c of "cher" is one.
  const std::string texts[] = {"caf\xe9", "b\xfc" "cher.example", "\x80 5, \x93quoted\x94 \x9f\xff", "plain"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string utf8 = testenv::IconvCp1252ToUtf8(text);
    ASSERT_FALSE(utf8.empty());
    AutoAnswerEnv env("default");
    testing::internal::CaptureStderr();
    // The caption carries a byte above 0x7f too, since the whole line is converted and not just
    // the text.
    EXPECT_EQ(ShowMessageBox({"Halvenworks \xc9", text, kMbOk, 0}), kIdOk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "message: Halvenworks " + testenv::IconvCp1252ToUtf8("\xc9") + " | " + utf8 + " | ok -> ok\n");
  }
}

TEST(MessageBox, PresenterShowsWhenNotAutoAnswering) {
  // With the variable unset Active() is false, which lets ShowMessageBox reach the presenter.
  AutoAnswerEnv env(nullptr);
  MessageBoxRequest seen;
  SetMessageBoxPresenter([&](const MessageBoxRequest& r) { seen = r; return kIdRetry; });
  EXPECT_EQ(ShowMessageBox({"Cap", "Text", kMbRetryCancel | kMbIconExclamation, 42}), kIdRetry);
  EXPECT_EQ(seen.caption, "Cap");
  EXPECT_EQ(seen.helpId, 42u);
}

TEST(MessageBox, HeadlessLogEscapesControlBytesOfCourseText) {
  struct Case { std::string text, logged; };
  // The explicit length of 8 keeps the bytes after the NUL, where a string built from the bare
  // literal would end.
  const Case cases[] = {
      {"Page \x1b[2J\x1b]0;title\x07 gone", "Page \\x1b[2J\\x1b]0;title\\x07 gone"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"a\tb\rc\nd\x7f", "a\\tb\\rc\\nd\\x7f"},
      // Backslashes stay as they are; the text's bytes are Windows-1252, written in UTF-8.
      {"caf\xe9 C:\\Temp", testenv::IconvCp1252ToUtf8("caf\xe9 C:\\Temp")},
  };
  for (const Case& c : cases) {
    AutoAnswerEnv env("default");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox({"Halvenworks", c.text, kMbOk, 0}), kIdOk);
    const std::string err = testing::internal::GetCapturedStderr();
    // Comparing the whole output also shows that one box logs exactly one line.
    EXPECT_EQ(err, "message: Halvenworks | " + c.logged + " | ok -> ok\n");
  }
}
