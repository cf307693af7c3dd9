#include "resources/MediaBitmaps.h"

#include <cmath>
#include <cstdlib>

#include "resources/Bitmaps.h"

namespace res {
namespace {

constexpr uint8_t kBlack = 0, kNavy = 2, kDeep = 3, kSlate = 5, kBlue = 7, kSky = 9, kPale = 10, kWhite = 11;
constexpr uint8_t kGoldDark = 12, kGold = 13, kGoldLight = 14, kGrey = 15;

// A landscape by day: sky in bands, a sun, two rows of hills and a field.
uint8_t DayPixel(int x, int y) {
  const int sunX = 210, sunY = 70;
  const int dx = x - sunX, dy = y - sunY;
  if (dx * dx + dy * dy <= 30 * 30) return dx * dx + dy * dy <= 24 * 24 ? kGoldLight : kGold;
  const double far = 150 + 25 * std::sin(x / 40.0) + 10 * std::sin(x / 13.0);
  const double near = 200 + 20 * std::sin(x / 55.0 + 2);
  if (y >= near) return ((x + y) / 6) % 5 == 0 ? kGoldDark : kSlate;
  if (y >= far) return kDeep;
  return y < 45 ? kBlue : y < 95 ? kSky : kPale;
}

// A sea at dusk: a warm sky, dark water with wave lines and a sailing boat.
uint8_t DuskPixel(int x, int y) {
  constexpr int horizon = 170;
  if (y < horizon) {
    // Hull and sail stand over the horizon line.
    if (y >= 80 && y < 165 && x >= 158 && (x - 158) * 5 <= (y - 80) * 3) return kWhite;
    if (y >= 75 && x >= 155 && x <= 157) return kBlack;  // the mast
    return y < 60 ? kGoldDark : y < 120 ? kGold : kGoldLight;
  }
  if (y < 185 && x >= 100 && x < 220 && x - 100 >= y - horizon && 220 - x >= y - horizon) return kBlack;
  return (y - horizon) % 14 < 2 && ((x + y * 3) / 20) % 2 == 0 ? kSky : (y < 230 ? kSlate : kNavy);
}

// The tree images: a closed folder, an open folder and a page.
uint8_t TreePixel(int x, int y) {
  const int image = x / kTreeImageSize, px = x % kTreeImageSize;
  switch (image) {
    case 0:
      if (y >= 3 && y <= 4 && px >= 1 && px <= 6) return kGoldDark;
      if (y >= 5 && y <= 13 && px >= 1 && px <= 14) return (y == 5 || y == 13 || px == 1 || px == 14) ? kGoldDark : kGold;
      return kGrey;
    case 1:
      if (y >= 3 && y <= 4 && px >= 1 && px <= 6) return kGoldDark;
      if (y >= 5 && y <= 13 && px >= 1 && px <= 3) return kGoldDark;
      if (y >= 8 && y <= 13 && px >= 1 + (13 - y) / 2 && px <= 14 - (13 - y) / 2)
        return (y == 8 || y == 13) ? kGoldDark : kGoldLight;
      return kGrey;
    default:
      if (px >= 3 && px <= 12 && y >= 1 && y <= 14) {
        if (px >= 10 && y <= 4 && px - 10 > y - 1) return kGrey;  // the folded corner
        return (px == 3 || px == 12 || y == 1 || y == 14) ? kBlack : (y % 3 == 0 && px > 4 && px < 11 ? kSlate : kWhite);
      }
      return kGrey;
  }
}

bool InBox(int x, int y, int l, int t, int r, int b) { return x >= l && x <= r && y >= t && y <= b; }

uint8_t AnimationIcon(int x, int y) {
  // A film strip with its holes.
  if (!InBox(x, y, 2, 3, 21, 20)) return kGrey;
  if ((x <= 4 || x >= 19) && y % 4 == 1) return kWhite;
  if (x <= 4 || x >= 19) return kBlack;
  return y % 6 == 2 ? kBlack : kSky;
}
uint8_t PicturesIcon(int x, int y) {
  // A framed picture of a mountain under a sun.
  if (!InBox(x, y, 1, 3, 22, 20)) return kGrey;
  if (x <= 2 || x >= 21 || y <= 4 || y >= 19) return kGoldDark;
  if ((x - 16) * (x - 16) + (y - 8) * (y - 8) <= 6) return kGoldLight;
  return y >= 18 - std::abs(x - 9) ? kSlate : kSky;
}
uint8_t SoundsIcon(int x, int y) {
  // A note: a head and a stem with a flag.
  if ((x - 8) * (x - 8) + (y - 17) * (y - 17) <= 10) return kBlack;
  if (x >= 10 && x <= 11 && y >= 3 && y <= 17) return kBlack;
  if (y >= 3 && y <= 8 && x >= 12 && x <= 12 + (y - 3)) return kBlack;
  return kGrey;
}
uint8_t VideosIcon(int x, int y) {
  // A camera body with a lens and a film reel on top.
  if ((x - 8) * (x - 8) + (y - 6) * (y - 6) <= 12) return kSlate;
  if (InBox(x, y, 2, 10, 16, 20)) return InBox(x, y, 6, 13, 11, 17) ? kSky : kBlack;
  if (InBox(x, y, 17, 12, 22, 18) && x - 17 >= std::abs(y - 15) - 1) return kBlack;
  return kGrey;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMediaBitmaps() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  out.emplace_back("TRANSIT1", MakeBmp4(kTransitPictureWidth, kTransitPictureHeight, DayPixel));
  out.emplace_back("TRANSIT2", MakeBmp4(kTransitPictureWidth, kTransitPictureHeight, DuskPixel));
  for (const char* name : {"#166", "#226"}) out.emplace_back(name, MakeBmp4(3 * kTreeImageSize, kTreeImageSize, TreePixel));
  out.emplace_back("IDI_ANIMATION", MakeBmp4(kLibraryTabIconSize, kLibraryTabIconSize, AnimationIcon));
  out.emplace_back("IDI_PICTURES", MakeBmp4(kLibraryTabIconSize, kLibraryTabIconSize, PicturesIcon));
  out.emplace_back("IDI_SOUNDS", MakeBmp4(kLibraryTabIconSize, kLibraryTabIconSize, SoundsIcon));
  out.emplace_back("IDI_VIDEOS", MakeBmp4(kLibraryTabIconSize, kLibraryTabIconSize, VideosIcon));
  return out;
}

}  // namespace res
