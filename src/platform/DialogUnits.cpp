/*
 * Turns dialog template coordinates into pixels: measurements of the font become base units, and
 * each edge is then scaled by them through one rounding multiply-divide.
 */
#include "platform/DialogUnits.h"

#include <climits>
#include <cstdlib>

namespace platform {

DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight) {
  // Windows halves the width of 26 letters and rounds up on a half.
  return DialogBaseUnits{(alphabetWidth / 26 + 1) / 2, fontHeight};
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t divisor = c;
  const bool negative = (product < 0) != (divisor < 0);
  const int64_t n = std::llabs(product), d = std::llabs(divisor);
  // Adding half the divisor to the magnitudes rounds halves away from zero once the sign is back:
  // -1 * 6 / 4 gives (6 + 2) / 4 = 2, so -2.
  int64_t q = (n + d / 2) / d;
  if (negative) q = -q;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}

int DialogUnitsToPixelsX(int units, DialogBaseUnits base) { return MulDiv(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) { return MulDiv(units, base.y, 8); }

DialogRect DialogRectToPixels(DialogRect u, DialogBaseUnits base) {
  return DialogRect{DialogUnitsToPixelsX(u.left, base), DialogUnitsToPixelsY(u.top, base),
                    DialogUnitsToPixelsX(u.right, base), DialogUnitsToPixelsY(u.bottom, base)};
}

}  // namespace platform
