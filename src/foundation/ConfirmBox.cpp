/*
 * Decides whether a confirmation is shown at all, gets its answer and remembers it. Run adds the
 * default icon, lets StoredAnswer reply first, and otherwise asks the presenter or the headless
 * answerer before StoreAnswer writes the outcome to the profile. The presenter is process-wide
 * state behind a mutex. ButtonsOf, SplitLines, MeasureText and LayOut are pure arithmetic for
 * whoever draws the dialog, and Run does not call them.
 */
#include "foundation/ConfirmBox.h"

#include <algorithm>
#include <mutex>

#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"

namespace confirm {
namespace {

// Static inside a function, like the presenter below, so that it exists on first use even when
// another static initialiser sets a presenter.
std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
Presenter& CurrentPresenter() {
  static Presenter presenter;
  return presenter;
}

bool IsButtonOf(int id, uint32_t type) {
  std::vector<int> buttons = platform::ButtonsOf(type);
  return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

// Answers that decline: kept for a box without that button, they must not turn into its first
// button (a Yes).
bool IsRefusal(int id) { return id == platform::kIdCancel || id == platform::kIdNo || id == platform::kIdAbort; }

}  // namespace

uint32_t TypeWithDefaultIcon(uint32_t type) {
  if ((type & platform::kMbIconMask) == 0) type |= platform::kMbIconExclamation;
  return type;
}

int StoredAnswer(const std::string& key, uint32_t type) {
  if (key.empty()) return 0;
  int32_t stored = platform::GetProfileInt(kSection, key, 0);
  if (stored == 0) return 0;
  // The order of these tests matters: Cancel is a refusal but also a button of OK/Cancel, where it
  // must answer as itself. Stored for a Yes/No box it fails the first test, and the second one
  // shows the box again.
  if (IsButtonOf(stored, type)) return stored;
  if (IsRefusal(stored)) return 0;
  return platform::ButtonsOf(type).front();
}

void StoreAnswer(const std::string& key, uint32_t type, bool ticked, int answer) {
  if (key.empty()) return;
  // A box closed without one of its buttons (Escape or the close box on a Yes/No box) gave no
  // answer to keep: it asks again next time.
  const bool keep = ticked && IsButtonOf(answer, type);
  // The zero is written as well, so an unticked box overwrites whatever the key held before.
  platform::WriteProfileInt(kSection, key, keep ? answer : 0);
}

std::vector<Button> ButtonsOf(uint32_t type) {
  using namespace platform;
  // The offsets centre a row of 40-pixel buttons with 8-pixel gaps: three take 3 * 40 + 2 * 8 =
  // 136, so the first starts at -68 and the next ones 48 further each.
  switch (type & kMbTypeMask) {
    case kMbOkCancel: return {{"O&K", kIdOk, -44}, {"&Cancel", kIdCancel, 4}};
    case kMbAbortRetryIgnore: return {{"&Abort", kIdAbort, -68}, {"&Retry", kIdRetry, -20}, {"&Ignore", kIdIgnore, 28}};
    case kMbYesNoCancel: return {{"&Yes", kIdYes, -68}, {"&No", kIdNo, -20}, {"&Cancel", kIdCancel, 28}};
    case kMbYesNo: return {{"&Yes", kIdYes, -44}, {"&No", kIdNo, 4}};
    case kMbRetryCancel: return {{"&Retry", kIdRetry, -44}, {"&Cancel", kIdCancel, 4}};
    default: return {{"O&K", kIdOk, -20}};
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t br = text.find('\n', start);
    if (br == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, br - start));
    start = br + 1;
  }
}

CSize MeasureText(const std::vector<CSize>& lines) {
  CSize total;
  for (const CSize& line : lines) {
    total.cy += line.cy;
    // Order counts: widths 100 then 50 give 114, while 50 then 100 give 100. The first line is
    // compared with 0 + 14, so any text is at least 14 wide.
    total.cx = std::max(line.cx, total.cx + 14);
  }
  return total;
}

Layout LayOut(const LayoutInput& in, CSize measured, uint32_t type) {
  Layout out;
  out.text = {in.text.left, in.text.top, in.text.left + measured.cx, in.text.top + measured.cy};
  // The text keeps the icon's margin on its right too, clear of the skin's frame.
  out.clientWidth = std::max(in.clientWidth, out.text.right + std::max(in.icon.left, 0));

  const std::vector<Button> buttons = ButtonsOf(type);
  const int n = static_cast<int>(buttons.size());
  const int width = std::max(kButtonWidth, in.buttonWidth);
  const int extra = width - kButtonWidth;
  const int row = n * width + (n - 1) * kButtonGap;
  out.clientWidth = std::max(out.clientWidth, row + 2 * std::max(in.icon.left, 0));

  int top = std::max(in.icon.bottom, out.text.bottom) + 14;
  int centre = out.clientWidth / 2;
  for (int i = 0; i < n; ++i) {
    // The table assumes 40-pixel buttons, so the extra width is spread around the centre. For
    // three buttons of 60 in a width of 216: 108 - 68 - 30 = 10 for the first, then 78 and 146.
    const int left = centre + buttons[i].leftFromCentre - n * extra / 2 + i * extra;
    out.buttons.push_back({left, top, left + width, top + kButtonHeight});
  }

  int checkTop = top + kButtonHeight + 10;
  out.check = {in.check.left, checkTop, in.check.left + in.check.Width(), checkTop + in.check.Height()};
  out.clientHeight = out.check.bottom + 4;
  return out;
}

void SetPresenter(Presenter presenter) {
  std::lock_guard<std::mutex> lock(Mu());
  CurrentPresenter() = std::move(presenter);
}

int Run(const std::string& text, uint32_t type, const std::string& key) {
  type = TypeWithDefaultIcon(type);
  if (int stored = StoredAnswer(key, type)) return stored;

  Presenter presenter;
  {
    // The presenter is copied under the lock and called after it is released; the mutex is not
    // recursive, so a presenter that calls Run or SetPresenter would otherwise lock up.
    std::lock_guard<std::mutex> lock(Mu());
    presenter = CurrentPresenter();
  }
  Request request{platform::kApplicationName, text, type, key};
  Answer answer;
  // Automatic answers take precedence even when a presenter is set.
  if (presenter && !platform::autoanswer::Active()) {
    answer = presenter(request);
    if (answer.button == -1) return -1;  // never shown: nothing to keep
  } else {
    answer.button = platform::AnswerHeadless({request.caption, request.text, request.type, 0});
  }
  StoreAnswer(key, type, answer.ticked, answer.button);
  return answer.button;
}

}  // namespace confirm
