#pragma once
// The page's coloured background: a solid colour or a ramp of bands from black to one of seven
// colours in one of four directions. Its entries are its palette; the bands are drawn here into
// a plain surface and the window side shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Surface.h"
#include "storage/PageObjects.h"

namespace images {

inline constexpr int32_t kMaxGradientBands = 220;

// The palette entries (0x00RRGGBB): one for a solid background, else one per band, entry n
// = MulDiv(n, 256, bands) in each channel whose bit (1 red, 2 green, 4 blue) is set. Bands are
// kept to 1..220.
std::vector<uint32_t> GradientEntries(int32_t colourIndex, int32_t bands, bool solid, uint32_t solidColour);

struct GradientBand {
  CRect rect;
  uint32_t rgb;
};
// The bands of a width x height area in drawing order: band i takes entry i, or entry
// bands - 1 - i for directions 1 and 3 (so at 220 bands the first band of direction 1 is full).
std::vector<GradientBand> GradientBands(int32_t width, int32_t height, int32_t direction, const std::vector<uint32_t>& entries);

class CGradientWnd : public ::CGradientWnd {
 public:
  explicit CGradientWnd(CModelView* view);
  // The window goes before the entries it draws.
  ~CGradientWnd() override { DestroyWindow(); }

  int32_t ColourIndex() const { return m_values[0]; }
  int32_t Direction() const { return m_values[1]; }
  int32_t Bands() const { return m_values[2]; }
  bool Solid() const { return m_values[3] != 0; }
  uint32_t SolidColour() const { return static_cast<uint32_t>(m_values[4]); }  // 0x00BBGGRR
  int32_t BackgroundType() const { return m_values[5]; }

  // Reading rebuilds an existing palette.
  BOOL UpdateDataChunk(BOOL save) override;
  void CreateGradientPalette(BOOL force) override;
  bool HasPalette() const { return m_bPalette; }
  // Changes whenever the entries are built again (never 0 once they exist).
  uint64_t Generation() const { return m_nGeneration; }
  const std::vector<uint32_t>& Entries() const { return m_entries; }
  // Draws the background; without a palette it draws nothing (the page builds it when it
  // realises its palettes).
  void Draw(corvane::Surface& target, int32_t width, int32_t height) const;

  // The Background Color dialog over the settings; OK takes them over. The button it ended with.
  int EditProperties() override;

  // The window's own menu (275). The mouse never opens it: clicks pass through to the view.
  static constexpr int kEditCommand = 33035;
  static constexpr int kDeleteCommand = 33014;
  static constexpr int kEffectsCommand = 32798;
  static constexpr int kTransitionCommand = 33034;
  // The view's command that deletes the page object whose delete flag is set.
  static constexpr int kViewDeleteCommand = 32800;
  // Runs a command of the menu; true when the view is to be told (32800) to delete the window.
  // Effects and Transition do nothing.
  bool OnMenuCommand(int id);

  // The file name a page export would give the ramp's picture, as "blue_btt_grad.jpg".
  std::string GetHtmlImageName() const;

 private:
  std::vector<uint32_t> m_entries;
  bool m_bPalette = false;
  uint64_t m_nGeneration = 0;
};

}  // namespace images
