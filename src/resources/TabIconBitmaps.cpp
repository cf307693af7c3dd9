#include "resources/TabIconBitmaps.h"

#include <cmath>
#include <cstdlib>

#include "resources/Bitmaps.h"

namespace res {
namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 11;
constexpr uint8_t kGoldDark = 12;
constexpr uint8_t kGold = 13;
constexpr uint8_t kGray = 15;

// Distance of the pixel's centre from the icon's centre.
double Radius(int x, int y) {
  const double c = (kTabIconSize - 1) / 2.0;
  return std::hypot(x - c, y - c);
}

// A tick from (3, 7) down to (6, 10) and up to (11, 4), two pixels thick.
bool OnTick(int x, int y) {
  if (x >= 3 && x <= 6) return y - x >= 4 && y - x <= 5;
  if (x > 6 && x <= 11) return x + y >= 16 && x + y <= 17;
  return false;
}

uint8_t IconPixel(int icon, int x, int y) {
  const double r = Radius(x, y);
  if (icon == 0) return r >= 4.5 && r <= 6.5 ? kGray : kBlack;
  if (r > 7.0) return kBlack;
  if (OnTick(x, y)) return kWhite;
  return r > 6.0 ? kGoldDark : kGold;
}

}  // namespace

std::pair<std::string, std::vector<uint8_t>> DrawTabIcons() {
  return {kTabIconsBitmap, MakeBmp4(kTabIconSize * kTabIconCount, kTabIconSize, [](int x, int y) {
            return IconPixel(x / kTabIconSize, x % kTabIconSize, y);
          })};
}

}  // namespace res
