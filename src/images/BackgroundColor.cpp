/*
 * Translates between a gradient window's stored values and the radio positions of its settings
 * dialog. Opening copies the window's state into a plain choice, the installed dialog edits that
 * choice, and applying writes it back, then rebuilds the palette, saves the chunk and repaints.
 * Values outside a radio group's range fall back to a default on opening and leave the window's
 * value alone on applying.
 */
#include "images/BackgroundColor.h"

#include "images/Gradient.h"
#include "platform/MessageBox.h"

namespace images {
namespace {

// The colour index of each radio, in the dialog's order.
constexpr int32_t kIndexOfRadio[7] = {1, 2, 4, 3, 5, 6, 7};

// Built on first use, so a dialog can be installed even during static initialisation.
BackgroundColorDialog& InstalledDialog() {
  static BackgroundColorDialog dialog;
  return dialog;
}

}  // namespace

BackgroundColorEnabling EnablingOfType(int32_t type) {
  switch (type) {
    case 1: return {false, true, false, 1};
    case 2: return {false, false, true, 0};
    default: return {true, false, false, 0};
  }
}

// Searches the table backwards: index 4 gives radio 2 and index 3 gives radio 3.
int32_t ColourRadioOfIndex(int32_t colourIndex) {
  for (int32_t radio = 0; radio < 7; ++radio)
    if (kIndexOfRadio[radio] == colourIndex) return radio;
  return 2;  // blue
}

int32_t ColourIndexOfRadio(int32_t radio, int32_t current) {
  return radio >= 0 && radio < 7 ? kIndexOfRadio[radio] : current;
}

BackgroundColorChoice OpenBackgroundColor(const CGradientWnd& gradient) {
  BackgroundColorChoice c;
  c.colourRadio = ColourRadioOfIndex(gradient.ColourIndex());
  const int32_t direction = gradient.Direction();
  // A direction outside 1 to 3 selects the first radio.
  c.directionRadio = direction >= 1 && direction <= 3 ? direction : 0;
  c.type = gradient.BackgroundType();
  c.solid = gradient.Solid() ? 1 : 0;
  c.solidColour = gradient.SolidColour();
  return c;
}

void ApplyBackgroundColor(const BackgroundColorChoice& c, CGradientWnd& gradient) {
  gradient.m_bRemove = c.remove;
  gradient.m_values[3] = c.solid;
  gradient.m_values[4] = static_cast<int32_t>(c.solidColour);
  gradient.m_values[5] = c.type;
  // With no radio chosen (-1) the current index is written back unchanged.
  gradient.m_values[0] = ColourIndexOfRadio(c.colourRadio, gradient.m_values[0]);
  if (c.directionRadio >= 0 && c.directionRadio <= 3) gradient.m_values[1] = c.directionRadio;
  if (gradient.HasPalette()) gradient.CreateGradientPalette(1);
  gradient.UpdateDataChunk(1);
  gradient.InvalidateWindow(true);
}

// Installing an empty function removes the dialog, and running it then returns Cancel.
void SetBackgroundColorDialog(BackgroundColorDialog dialog) { InstalledDialog() = std::move(dialog); }

int RunBackgroundColorDialog(BackgroundColorChoice& choice) {
  return InstalledDialog() ? InstalledDialog()(choice) : platform::kIdCancel;
}

}  // namespace images
