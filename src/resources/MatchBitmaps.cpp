#include "resources/MatchBitmaps.h"

#include "resources/Bitmaps.h"

namespace res {
namespace {

constexpr uint8_t kBlack = 0, kDeep = 3, kWhite = 11, kGoldDark = 12, kGold = 13, kGoldLight = 14, kGrey = 15;

// A lamp of the given face colour with a black rim; the centre takes `centre`.
uint8_t LampPixel(int x, int y, uint8_t face, uint8_t centre) {
  // Twice the distance from the picture's centre (5.5, 5.5), so the lamp is symmetric.
  const int dx = 2 * x - (kMatchLightSize - 1), dy = 2 * y - (kMatchLightSize - 1);
  const int d2 = dx * dx + dy * dy;
  if (d2 > 11 * 11) return kGrey;
  if (d2 > 9 * 9) return kBlack;
  if (d2 <= 3 * 3) return centre;
  return face;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMatchLights() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  out.emplace_back("INDLEFTT", MakeBmp4(kMatchLightSize, kMatchLightSize, [](int x, int y) {
                     return LampPixel(x, y, kDeep, kDeep);
                   }));
  out.emplace_back("INDLEFTF", MakeBmp4(kMatchLightSize, kMatchLightSize, [](int x, int y) {
                     return LampPixel(x, y, kGold, kGoldDark);
                   }));
  out.emplace_back("INDLEFTB", MakeBmp4(kMatchLightSize, kMatchLightSize, [](int x, int y) {
                     return LampPixel(x, y, kGoldLight, kWhite);
                   }));
  return out;
}

}  // namespace res
