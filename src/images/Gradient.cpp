/*
 * Turns background settings into palette entries and paints them as bands. GradientEntries makes
 * the colours, GradientBands spreads them over an area, and the window class keeps the entries
 * between the two. Direction and the solid flag are read from the settings at each draw, but
 * colours come from the stored entries, so a palette has to be built before anything is painted
 * and rebuilt before changed colours show.
 */
#include "images/Gradient.h"

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "images/BackgroundColor.h"
#include "platform/MessageBox.h"

namespace images {
namespace {

constexpr uint32_t kMsgGradient = 120400;

// Rounds to the nearest whole number for non-negative values; the 64-bit product keeps large sizes
// from overflowing. MulDiv(1, 10, 4) is (10 + 2) / 4 = 3.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) { return c == 0 ? -1 : static_cast<int32_t>((a * b + c / 2) / c); }

}  // namespace

std::vector<uint32_t> GradientEntries(int32_t colourIndex, int32_t bands, bool solid, uint32_t solidColour) {
  if (solid) {
    // Stored colours are 0x00BBGGRR.
    return {((solidColour & 0xFF) << 16) | (solidColour & 0xFF00) | ((solidColour >> 16) & 0xFF)};
  }
  // At least one band means the divisor below is never 0 and the result never empty, which Draw
  // relies on when it takes the first entry.
  const int32_t n = std::clamp(bands, 1, kMaxGradientBands);
  std::vector<uint32_t> entries;
  entries.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // The ramp starts at black: 4 bands give 0, 64, 128 and 192, while at 220 bands the last one
    // reaches 255.
    const uint32_t v = static_cast<uint32_t>(std::min(MulDiv(i, 256, n), 255));
    entries.push_back(((colourIndex & 1) ? v << 16 : 0) | ((colourIndex & 2) ? v << 8 : 0) | ((colourIndex & 4) ? v : 0));
  }
  return entries;
}

std::vector<GradientBand> GradientBands(int32_t width, int32_t height, int32_t direction, const std::vector<uint32_t>& entries) {
  std::vector<GradientBand> out;
  if (entries.empty()) return out;
  const int32_t bands = static_cast<int32_t>(entries.size());
  const bool across = direction == 2 || direction == 3;
  const bool reversed = direction == 1 || direction == 3;
  const int32_t extent = across ? width : height;
  int32_t near = 0;
  for (int32_t i = 0; i < bands; ++i) {
    // Each edge is worked out from the full extent, so rounding doesn't add up and the last band
    // ends exactly on it. An extent of 10 in 4 bands has edges at 3, 5, 8 and 10.
    const int32_t far = MulDiv(i + 1, extent, bands);
    const uint32_t rgb = entries[static_cast<size_t>(reversed ? bands - 1 - i : i)];
    out.push_back({across ? CRect(near, 0, far, height) : CRect(0, near, width, far), rgb});
    near = far;
  }
  return out;
}

CGradientWnd::CGradientWnd(CModelView* view) : ::CGradientWnd(view) {
  m_values[0] = 4;         // blue
  m_values[1] = 1;         // bottom to top
  m_values[2] = kMaxGradientBands;
  m_values[3] = 0;
  m_values[4] = 0x808080;  // solid colour
  m_values[5] = 0;
}

BOOL CGradientWnd::UpdateDataChunk(BOOL save) {
  ::CGradientWnd::UpdateDataChunk(save);
  // The force flag is needed because a palette already exists and the call would otherwise return
  // at once.
  if (!save && m_bPalette) CreateGradientPalette(1);
  return 1;
}

void CGradientWnd::CreateGradientPalette(BOOL force) {
  if (m_bPalette && !force) return;
  m_entries = GradientEntries(ColourIndex(), Bands(), Solid(), SolidColour());
  m_bPalette = true;
  ++m_nGeneration;
}

void CGradientWnd::Draw(corvane::Surface& target, int32_t width, int32_t height) const {
  if (!m_bPalette) return;
  if (target.width != width || target.height != height) target.Resize(width, height);
  if (Solid()) {
    // Entries leave the top byte 0, so it is filled in here and for the bands below.
    corvane::FillRect(target, CRect(0, 0, width, height), 0xFF000000u | m_entries.front());
    return;
  }
  for (const GradientBand& band : GradientBands(width, height, Direction(), m_entries))
    corvane::FillRect(target, band.rect, 0xFF000000u | band.rgb);
}

int CGradientWnd::EditProperties() {
  BackgroundColorChoice choice = OpenBackgroundColor(*this);
  const int result = RunBackgroundColorDialog(choice);
  if (result == IDOK) ApplyBackgroundColor(choice, *this);
  return result;
}

bool CGradientWnd::OnMenuCommand(int id) {
  switch (id) {
    case kEditCommand: EditProperties(); return false;
    case kDeleteCommand:
      if (AppMessageBox(kMsgGradient + 1, "Confirm Deletion from Book", platform::kMbOkCancel | platform::kMbIconQuestion) ==
          platform::kIdCancel)
        return false;
      // Set before returning true, since the view's delete command looks for the object carrying
      // this flag.
      m_bRemove = 1;
      return true;
    default: return false;  // Effects and Transition have nothing to do for a background
  }
}

std::string CGradientWnd::GetHtmlImageName() const {
  const char* colour = "BLUE";
  switch (ColourIndex()) {
    case 1: colour = "RED"; break;
    case 2: colour = "GREEN"; break;
    case 3: colour = "YELLOW"; break;
    case 5: colour = "PURPLE"; break;
    case 6: colour = "CYAN"; break;
    case 7: colour = "GREY"; break;
    // Index 4 and any value without a case keep BLUE, just as an unlisted direction keeps TTB.
    default: break;
  }
  const char* direction = "TTB";
  switch (Direction()) {
    case 1: direction = "BTT"; break;
    case 2: direction = "LTR"; break;
    case 3: direction = "RTL"; break;
    default: break;
  }
  std::string name = std::string(colour) + "_" + direction + "_GRAD.JPG";
  MakeHtmlName(name, false, false);
  return name;
}

}  // namespace images
