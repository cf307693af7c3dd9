#include "resources/MarkerBitmaps.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "resources/Bitmaps.h"

namespace res {
namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 11;
constexpr int kSize = kMarkerBitmapSize;

using Figure = std::function<bool(int, int)>;

// An arrow pointing up, in coordinates centred on the picture: a head from y -13 to -2 and a
// shaft down to 13.
bool UpArrow(double x, double y) {
  if (y >= -13 && y <= -2 && std::abs(x) <= (y + 13) + 0.5) return true;
  return std::abs(x) <= 2.5 && y > -2 && y <= 13;
}

// The up arrow turned clockwise by eighths of a turn, sampled at the pixels' centres.
Figure Arrow(int eighths) {
  const double angle = eighths * std::numbers::pi / 4;
  const double c = std::cos(angle), s = std::sin(angle);
  return [c, s](int x, int y) {
    const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
    // Back into the upright arrow's frame.
    return UpArrow(dx * c + dy * s, -dx * s + dy * c);
  };
}

// Digits 5 x 7, one row a byte (bit 4 the leftmost column), drawn four times as large.
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

Figure Digit(int d) {
  return [d](int x, int y) {
    const int col = (x - 6) / 4, row = (y - 2) / 4;
    if (x < 6 || y < 2 || col >= 5 || row >= 7) return false;
    return ((kDigits[static_cast<size_t>(d)][static_cast<size_t>(row)] >> (4 - col)) & 1) != 0;
  };
}

// The silhouette: every pixel with a figure pixel among its eight neighbours or itself.
bool Grown(const Figure& figure, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && x + dx < kSize && y + dy >= 0 && y + dy < kSize && figure(x + dx, y + dy)) return true;
  return false;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMarkerBitmaps() {
  std::vector<std::pair<std::string, Figure>> figures;
  const char* const arrows[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  for (int i = 0; i < 8; ++i) figures.emplace_back(arrows[i], Arrow(i));
  for (int d = 0; d < 10; ++d) figures.emplace_back(std::to_string(d), Digit(d));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  // Named references, not a structured binding: older clang cannot capture bindings in lambdas.
  for (const auto& entry : figures) {
    const std::string& code = entry.first;
    const Figure& figure = entry.second;
    out.emplace_back("M" + code + "M", MakeBmp4(kSize, kSize, [&figure](int x, int y) { return figure(x, y) ? kWhite : kBlack; }));
    out.emplace_back("M" + code + "B",
                     MakeBmp4(kSize, kSize, [&figure](int x, int y) { return Grown(figure, x, y) ? kWhite : kBlack; }));
  }
  return out;
}

}  // namespace res
