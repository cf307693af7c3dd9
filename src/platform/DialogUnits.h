#pragma once
// Dialog layouts are given in dialog units, which scale with the dialog's font: one horizontal
// unit is a quarter of the font's average character width, one vertical unit an eighth of its
// height. Windows takes the average width from the 52 letters A-Z and a-z, rounded as below; the
// same arithmetic here keeps every dialog laid out as its template says. The Qt side that measures
// a QFont is platform/qt/Dialogs.h.
#include <cstdint>

namespace platform {

// The 52 letters whose width gives the average character width.
inline constexpr char kDialogUnitAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct DialogBaseUnits {
  int x = 0;  // average character width in pixels
  int y = 0;  // character height in pixels
};

// From the pixel width of kDialogUnitAlphabet and the font's height (ascent plus descent).
DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight);

// a * b / c rounded to the nearest integer, halves away from zero, without overflow; -1 when c
// is 0 (the Windows contract).
int MulDiv(int a, int b, int c);

// A rectangle by its edges, in dialog units or pixels.
struct DialogRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DialogRect&) const = default;
};

int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);
// Each edge is converted on its own, so a control's width in pixels follows from its edges.
DialogRect DialogRectToPixels(DialogRect units, DialogBaseUnits base);

}  // namespace platform
