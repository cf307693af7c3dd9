#pragma once
// Message boxes as the rest of the system sees them: a caption, a text and the style bits of a
// standard box (button set in the low four bits, icon in the next four, default button above).
// A presenter installed by the window layer shows them; with CORVANE_AUTO_ANSWER set, or when no
// presenter is installed, the box is answered without a person and logged to standard error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbTypeMask = 0xF,
  kMbIconStop = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconExclamation = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
  kMbDefMask = 0xF00,
};

enum : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

struct MessageBoxRequest {
  std::string caption;
  std::string text;  // single-byte course/system text
  uint32_t type = kMbOk;
  uint32_t helpId = 0;
};

// Returns the id of the button that closed the box, 0 when it could not be shown.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
int ShowMessageBox(const MessageBoxRequest& request);

// Answers a box without a person: from the CORVANE_AUTO_ANSWER list when its next answer is a
// button of the box, else with the default button, and logs
// "message: <caption> | <text> | <buttons> -> <answer>" to standard error.
int AnswerHeadless(const MessageBoxRequest& request);

// The buttons of a style, left to right, and the one that answers by default.
std::vector<int> ButtonsOf(uint32_t type);
int DefaultButtonOf(uint32_t type);
std::string ButtonList(uint32_t type);  // "yes,no"
const char* ButtonName(int id);          // "ok", "cancel", ... ("" for an unknown id)
int ButtonFromName(const std::string&);  // 0 for an unknown name

// Headless answering (CORVANE_AUTO_ANSWER). Active() is true when the variable is set.
namespace autoanswer {
bool Active();
// The next answer of the list; "" once the list runs out or when the value is "default".
std::string Next();
// Re-reads the variable and restarts the list (tests).
void Reset();
// Writes one line of the program's Windows-1252 text to standard error, in UTF-8; line breaks
// inside are written as "\n". Every message of the program to standard error goes through here.
void Log(const std::string& line);
std::string Escape(const std::string& text);
}  // namespace autoanswer

}  // namespace platform
