#include "resources/Bitmaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/BitmapHeaders.h"
#include "foundation/BmpFile.h"
#include "foundation/ByteReader.h"
#include "resources/MarkerBitmaps.h"
#include "resources/MatchBitmaps.h"
#include "resources/TabIconBitmaps.h"
#include "resources/MediaBitmaps.h"

namespace res {
namespace {

constexpr std::array<SkinPiece, 9> kSkinPieces = {{
    {"BKG_TOP", {117, 40}},
    {"BKG_UR", {41, 41}},
    {"BKG_RT", {40, 108}},
    {"BKG_LR", {41, 41}},
    {"BKG_BOT", {117, 40}},
    {"BKG_LL", {41, 41}},
    {"BKG_LFT", {40, 108}},
    {"BKG_UL", {41, 41}},
    {"BKG_MID", {161, 158}},
}};

// The skin's colours (red, green, blue): blue-slate shades for the surface, a gold trim.
constexpr std::array<std::array<uint8_t, 3>, 16> kSkinColours = {{
    {0, 0, 0},
    {14, 22, 44},
    {22, 34, 66},
    {29, 45, 86},
    {37, 57, 106},
    {47, 71, 128},
    {60, 88, 152},
    {78, 108, 174},
    {102, 132, 196},
    {140, 166, 216},
    {192, 208, 236},
    {255, 255, 255},
    {120, 88, 26},
    {190, 150, 52},
    {240, 208, 112},
    {128, 128, 128},
}};
enum Colour : uint8_t { kBlack = 0, kDeep = 1, kGoldDark = 12, kGold = 13, kGoldLight = 14 };

constexpr int kFrame = 40;  // thickness of the frame pieces

}  // namespace

std::vector<uint8_t> MakeBmp4(int width, int height, const std::function<uint8_t(int, int)>& pixel) {
  const uint32_t rowBytes = ((static_cast<uint32_t>(width) * 4 + 31) / 32) * 4;
  // The packed bitmap (header, the skin's 16 colours, rows); the one BMP writer puts the file
  // header in front of it.
  CBitmapInfoHeader info;
  BITMAPINFOHEADER& h = info.Get();
  h.biWidth = width;
  h.biHeight = height;  // bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = 4;
  h.biSizeImage = rowBytes * static_cast<uint32_t>(height);
  h.biXPelsPerMeter = 2835;
  h.biYPelsPerMeter = 2835;
  h.biClrUsed = 16;
  h.biClrImportant = 16;
  corvane::ByteWriter w;
  info.Write(w);
  for (const auto& c : kSkinColours) {
    w.u8(c[2]);
    w.u8(c[1]);
    w.u8(c[0]);
    w.u8(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      const uint8_t v = pixel(x, y) & 0x0F;
      row[static_cast<size_t>(x / 2)] = static_cast<char>(row[static_cast<size_t>(x / 2)] | (x % 2 == 0 ? v << 4 : v));
    }
    w.bytes(row);
  }
  const std::string& s = w.str();
  return corvane::MakeBmpFileImage(corvane::DibBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

namespace {

// The frame seen in cross-section, by the distance d from the window's outer edge; lit tells
// the top and left sides (catching the light) from the bottom and right ones. The frame shows a
// slim bevel and trim; further in it takes the middle's darkest tone, since controls of a
// skinned window reach into it.
uint8_t FrameProfile(int d, bool lit) {
  if (d <= 0) return kBlack;
  if (d <= 2) return lit ? 10 : 3;
  if (d <= 4) return lit ? 9 : 4;
  if (d == 5) return kGoldDark;
  if (d == 6) return kGoldLight;
  if (d == 7) return kGold;
  if (d == 8) return kGoldDark;
  if (d <= 10) return kDeep;
  if (d == 11) return lit ? 2 : 5;
  return 3;
}

// The trim's studs: small gold dots centred on the trim every `period` pixels.
constexpr int kStudLine = 7;

bool OnStud(int x, int y, int cx, int cy) {
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= 2;
}

uint8_t Stud(int x, int y, int cx, int cy) {
  const int dx = x - cx, dy = y - cy;
  if (dx + dy < 0) return kGoldLight;
  return dx == 0 && dy == 0 ? kGold : kGoldDark;
}

// Edge pieces: d runs across the edge; along the edge, studs every `period` pixels on the trim
// (the period divides the piece's length, so copies join without a seam).
uint8_t EdgePixel(int along, int d, bool lit, int period) {
  const int cx = (along / period) * period + period / 2;
  if (OnStud(along, d, cx, kStudLine)) return Stud(along, d, cx, kStudLine);
  return FrameProfile(d, lit);
}

// Corner pieces: the nearer side decides the profile, and a gold diamond sits where the trims
// meet.
uint8_t CornerPixel(int dx, int dy, bool litX, bool litY) {
  const int d = std::min(dx, dy);
  const int manhattan = std::abs(dx - kStudLine) + std::abs(dy - kStudLine);
  if (manhattan <= 3) return manhattan <= 1 ? kGoldLight : kGold;
  if (d >= kFrame) return FrameProfile(kFrame, true);
  return FrameProfile(d, dx <= dy ? litX : litY);
}

// The middle: slow waves whose periods divide the piece, quantised to four dark shades.
uint8_t MiddlePixel(int x, int y, int width, int height) {
  const double tx = 2 * std::numbers::pi * x / width, ty = 2 * std::numbers::pi * y / height;
  const double v = std::sin(tx + 2 * std::sin(ty)) + 0.6 * std::sin(2 * ty + std::cos(tx)) + 0.35 * std::sin(3 * tx - 2 * ty);
  const double n = (v + 1.95) / 3.9;  // about 0 .. 1
  return static_cast<uint8_t>(2 + std::clamp(static_cast<int>(n * 4), 0, 3));
}

std::vector<uint8_t> DrawPiece(const SkinPiece& p) {
  const int w = p.size.cx, h = p.size.cy;
  const std::string name = p.name;
  constexpr int last = kFrame;  // last pixel of a 41-pixel corner, on the outer edge for R and B
  if (name == "BKG_TOP") return MakeBmp4(w, h, [](int x, int y) { return EdgePixel(x, y, true, 13); });
  if (name == "BKG_BOT") return MakeBmp4(w, h, [h](int x, int y) { return EdgePixel(x, h - 1 - y, false, 13); });
  if (name == "BKG_LFT") return MakeBmp4(w, h, [](int x, int y) { return EdgePixel(y, x, true, 12); });
  if (name == "BKG_RT") return MakeBmp4(w, h, [w](int x, int y) { return EdgePixel(y, w - 1 - x, false, 12); });
  if (name == "BKG_UL") return MakeBmp4(w, h, [](int x, int y) { return CornerPixel(x, y, true, true); });
  if (name == "BKG_UR") return MakeBmp4(w, h, [](int x, int y) { return CornerPixel(last - x, y, false, true); });
  if (name == "BKG_LL") return MakeBmp4(w, h, [](int x, int y) { return CornerPixel(x, last - y, true, false); });
  if (name == "BKG_LR")
    return MakeBmp4(w, h, [](int x, int y) { return CornerPixel(last - x, last - y, false, false); });
  return MakeBmp4(w, h, [w, h](int x, int y) { return MiddlePixel(x, y, w, h); });
}

// The page tiles (resource type MYBITMAP): small seamless patterns in
// the skin's colours.
struct TileBitmap {
  const char* name;
  int size;
  uint8_t (*pixel)(int, int);
};
constexpr TileBitmap kTileBitmaps[] = {
    {"BKGTILE", 64, [](int x, int y) -> uint8_t { return ((x / 16 + y / 16) % 2) ? 6 : 7; }},
    {"BKGTILE2", 64, [](int x, int y) -> uint8_t { return ((x + y) / 8) % 2 ? 8 : 9; }},
    {"CLIENTTILE", 32, [](int x, int y) -> uint8_t { return (x % 16 == 0 || y % 16 == 0) ? 9 : 10; }},
};

const std::map<std::string, std::vector<uint8_t>, std::less<>>& Library() {
  static const auto* library = [] {
    auto* m = new std::map<std::string, std::vector<uint8_t>, std::less<>>;
    for (const SkinPiece& p : kSkinPieces) (*m)[p.name] = DrawPiece(p);
    for (const TileBitmap& t : kTileBitmaps) (*m)[t.name] = MakeBmp4(t.size, t.size, t.pixel);
    for (auto& [name, image] : DrawMarkerBitmaps()) (*m)[name] = std::move(image);
    auto [iconsName, icons] = DrawTabIcons();
    (*m)[iconsName] = std::move(icons);
    for (auto& [name, image] : DrawMediaBitmaps()) (*m)[name] = std::move(image);
    for (auto& [name, image] : DrawMatchLights()) (*m)[name] = std::move(image);
    return m;
  }();
  return *library;
}

}  // namespace

std::span<const uint8_t> FindBitmapResource(std::string_view name) {
  const auto& lib = Library();
  auto it = lib.find(name);
  if (it == lib.end()) return {};
  return it->second;
}

std::span<const SkinPiece> SkinPieces() { return kSkinPieces; }

}  // namespace res
