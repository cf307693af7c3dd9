#pragma once
// The state of the Background Color dialog as plain values: what it opens with for a gradient
// window, which of its groups a background type enables, and what OK gives back. No command of
// the player opens the dialog (the view's command is disabled and the window takes no mouse
// input), so the gradient's own editing stays idle; the window side installs the dialog.
#include <cstdint>
#include <functional>

#include "foundation/Bool.h"

namespace images {

class CGradientWnd;

struct BackgroundColorChoice {
  int32_t colourRadio = 0;     // Red, Green, Blue, Yellow, Purple, Cyan, Gray: 0 to 6; -1 none
  int32_t directionRadio = 0;  // Top to Bottom, Bottom to Top, Left to Right, Right to Left; -1 none
  int32_t type = 0;            // Gradient Color, Solid Color, Image
  BOOL solid = 0;
  uint32_t solidColour = 0x808080;  // 0x00BBGGRR
  BOOL remove = 0;                  // "&Delete" closes with OK and this set
};

// What the type radio turns on.
struct BackgroundColorEnabling {
  bool colourAndDirection = false;
  bool select = false;
  bool image = false;
  BOOL solid = 0;
};
BackgroundColorEnabling EnablingOfType(int32_t type);

int32_t ColourRadioOfIndex(int32_t colourIndex);
// The colour index of a radio; the current index for none (-1).
int32_t ColourIndexOfRadio(int32_t radio, int32_t current);

// The dialog's starting values for the window.
BackgroundColorChoice OpenBackgroundColor(const CGradientWnd& gradient);
// OK: the choice goes into the window, its palette is built again when it had one and the chunk
// is saved.
void ApplyBackgroundColor(const BackgroundColorChoice& choice, CGradientWnd& gradient);

// Runs the dialog on the choice, which OK leaves changed; returns the button it ended with.
using BackgroundColorDialog = std::function<int(BackgroundColorChoice& choice)>;
void SetBackgroundColorDialog(BackgroundColorDialog dialog);
// IDCANCEL, with the choice as it was, while no dialog is installed.
int RunBackgroundColorDialog(BackgroundColorChoice& choice);

}  // namespace images
