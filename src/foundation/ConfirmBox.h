#pragma once
// The confirmation box: a question that the user may silence for good with "Do not show this
// message again". The answer given with the tick is kept in the profile section Confirmations
// under the call's key and answers the later calls without showing anything.
//
// What needs no window lives here: the default icon, the stored answers, the button table and
// the layout arithmetic. The window layer shows the dialog through a presenter
// (foundation/qt/ConfirmBoxDlg.h); without one, or under CORVANE_AUTO_ANSWER, the box is
// answered headless like a plain message box (never ticked).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"

namespace confirm {

inline constexpr const char* kSection = "Confirmations";

// Dialog template 308 (dialog units) and its controls.
inline constexpr int kTemplateId = 308;
inline constexpr int kCheckId = 644;
inline constexpr int kIconId = 800;
inline constexpr int kTextId = 803;
inline constexpr const char* kCheckText = "Do not show this message again";

// The type with the exclamation icon added when it names no icon.
uint32_t TypeWithDefaultIcon(uint32_t type);

// The answer stored for a box of this type under Confirmations/<key>, or 0 when the box is to
// be shown (empty key, nothing stored). A stored button of the box answers as itself; a stored
// refusal (Cancel, No, Abort) that is not a button of the box shows the box again; any other
// non-zero value (the plain "do not show" flag of older profiles) answers with the box's first
// button: OK for OK and OK/Cancel, Yes for Yes/No and Yes/No/Cancel.
int StoredAnswer(const std::string& key, uint32_t type);

// After the box was shown: keeps the answer when the box was ticked and the answer is one of the
// box's buttons, 0 otherwise; an empty key writes nothing.
void StoreAnswer(const std::string& key, uint32_t type, bool ticked, int answer);

struct Button {
  const char* text;
  int id;
  int leftFromCentre;  // left edge relative to the dialog's horizontal centre, pixels
};
inline constexpr int kButtonWidth = 40;
inline constexpr int kButtonHeight = 25;
inline constexpr int kButtonGap = 8;  // between neighbouring buttons
std::vector<Button> ButtonsOf(uint32_t type);

// The text split at every line feed: n breaks give n + 1 lines (a trailing break gives an
// empty last line).
std::vector<std::string> SplitLines(const std::string& text);

// The text control's size from the measured lines: the heights add up; the width grows line by
// line to the larger of the line's width and the width so far plus 14 pixels.
CSize MeasureText(const std::vector<CSize>& lines);

// Positions in the dialog's client area, pixels.
struct LayoutInput {
  CRect icon;
  CRect text;  // the control's place from the template; its size comes from the measurement
  CRect check;
  int clientWidth = 0;
  // Buttons are kButtonWidth wide unless their captions need more in the dialog's font; wider
  // buttons keep the 8-pixel gaps and stay centred as a row, and the dialog widens to hold them.
  int buttonWidth = kButtonWidth;
};
struct Layout {
  CRect text;
  int clientWidth = 0;
  std::vector<CRect> buttons;  // in the order of ButtonsOf
  CRect check;
  // The client height; the window system adds the caption and the frame around it.
  int clientHeight = 0;
};
// The text control takes the measured size; the dialog widens to hold it with the icon's left
// margin on its right too; the buttons sit 14 pixels below the icon or the text, whichever ends
// lower, centred; the check box 10 pixels below them, and the client area ends 4 pixels lower.
Layout LayOut(const LayoutInput& input, CSize measured, uint32_t type);

// What a presenter is asked to show, and what it reports: the button that closed the box (-1
// when the dialog could not be created) and whether "Do not show this message again" was ticked.
struct Request {
  std::string caption;
  std::string text;
  uint32_t type = 0;  // with its icon already added
  std::string key;    // empty: no check box
};
struct Answer {
  int button = -1;
  bool ticked = false;
};
using Presenter = std::function<Answer(const Request&)>;
void SetPresenter(Presenter presenter);

// The whole call: default icon, stored answer, the box (presenter or headless), the answer kept.
int Run(const std::string& text, uint32_t type, const std::string& key);

}  // namespace confirm
