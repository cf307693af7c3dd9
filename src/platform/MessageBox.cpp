/*
 * Shows message boxes through an installed presenter, or answers them from a list taken from the
 * environment and logs the result. ShowMessageBox picks the path: an auto-answer setting wins over
 * the presenter, and with neither the default button answers. The presenter and the answer list
 * are process-wide and share one mutex, which is released before a presenter runs or a line is
 * logged. The list is read on first use and kept until Reset.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace platform {
namespace {

// Not recursive: code that holds it must not call Active, Next, Reset or SetMessageBoxPresenter.
std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
MessageBoxPresenter& Presenter() {
  static MessageBoxPresenter presenter;
  return presenter;
}

// With active set and no answers, each box takes its default button; that is the state for
// "default".
struct AnswerList {
  bool loaded = false;
  bool active = false;
  std::vector<std::string> answers;
  size_t next = 0;
};
AnswerList& Answers() {
  static AnswerList list;
  return list;
}

// The caller holds Mu().
void LoadAnswersLocked() {
  AnswerList& a = Answers();
  if (a.loaded) return;
  a = AnswerList{};
  a.loaded = true;
  const char* v = std::getenv("CORVANE_AUTO_ANSWER");
  if (!v) return;
  a.active = true;
  std::string s(v);
  if (s == "default" || s.empty()) return;
  size_t start = 0;
  // The <= lets a trailing comma yield a last, empty item. Empty items use up a turn and pick the
  // default button: "no,,yes" answers no, default, yes.
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // "text=..." keeps everything after the equals sign as typed, commas excepted.
    a.answers.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

}  // namespace

std::string ButtonList(uint32_t type) {
  std::string out;
  for (int id : ButtonsOf(type)) {
    if (!out.empty()) out += ',';
    out += ButtonName(id);
  }
  return out;
}

std::vector<int> ButtonsOf(uint32_t type) {
  switch (type & kMbTypeMask) {
    case kMbOkCancel: return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore: return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo: return {kIdYes, kIdNo};
    case kMbRetryCancel: return {kIdRetry, kIdCancel};
    default: return {kIdOk};
  }
}

int DefaultButtonOf(uint32_t type) {
  std::vector<int> buttons = ButtonsOf(type);
  // The bits hold a zero-based index: kMbDefButton3 is 0x200, which shifts down to 2. On a Yes/No
  // box that is past the end, so the first button answers.
  size_t index = (type & kMbDefMask) >> 8;
  if (index >= buttons.size()) index = 0;
  return buttons[index];
}

const char* ButtonName(int id) {
  switch (id) {
    case kIdOk: return "ok";
    case kIdCancel: return "cancel";
    case kIdAbort: return "abort";
    case kIdRetry: return "retry";
    case kIdIgnore: return "ignore";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    default: return "";
  }
}

int ButtonFromName(const std::string& name) {
  // Relies on the ids running from 1 to 7 without gaps.
  for (int id = kIdOk; id <= kIdNo; ++id)
    if (name == ButtonName(id)) return id;
  return 0;
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> lock(Mu());
  Presenter() = std::move(presenter);
}

int ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(Mu());
    // Copied out so that it runs unlocked: it may block while the box is up, or open another box,
    // without a deadlock.
    presenter = Presenter();
  }
  if (!autoanswer::Active() && presenter) return presenter(request);
  return AnswerHeadless(request);
}

int AnswerHeadless(const MessageBoxRequest& request) {
  int answer = 0;
  std::string given = autoanswer::Next();
  if (!given.empty()) {
    // An unknown name gives 0, which is no button's id, so answer stays 0 and the default is taken
    // below.
    int id = ButtonFromName(given);
    for (int b : ButtonsOf(request.type))
      if (b == id) answer = id;
  }
  if (answer == 0) answer = DefaultButtonOf(request.type);
  autoanswer::Log("message: " + request.caption + " | " + request.text + " | " + ButtonList(request.type) +
                  " -> " + ButtonName(answer));
  return answer;
}

namespace autoanswer {

bool Active() {
  std::lock_guard<std::mutex> lock(Mu());
  LoadAnswersLocked();
  return Answers().active;
}

std::string Next() {
  std::lock_guard<std::mutex> lock(Mu());
  LoadAnswersLocked();
  AnswerList& a = Answers();
  if (a.next >= a.answers.size()) return "";
  return a.answers[a.next++];
}

void Reset() {
  std::lock_guard<std::mutex> lock(Mu());
  // Without this the load would return at once and keep the old list.
  Answers().loaded = false;
  LoadAnswersLocked();
}

std::string Escape(const std::string& text) {
  // Course text reaches the log as it stands: a stray control byte must neither start a line of
  // its own nor reach the terminal (an escape sequence) when the log is read there.
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the c < 0x20 test and be
    // escaped as control bytes.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      ascii::AppendHex(out, c, ascii::kHexLower);
    } else {
      out += ch;
    }
  }
  return out;
}

// The closing newline is added after Escape, which would otherwise write it as a backslash and an
// n and run the log lines together.
void Log(const std::string& line) {
  // The program's texts are Windows-1252 bytes; a terminal or a reader of the log takes UTF-8.
  std::string text = Cp1252ToUtf8(Escape(line)) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace autoanswer
}  // namespace platform
