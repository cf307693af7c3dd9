#pragma once
// What an "image" block holds on its picture besides its fields: hotspot polygons (stored as the
// hotspot record, variable 10100) and markers (nested MARKER chunks 19200 + i and the upper
// bound 19001), every field by name.
//
//   hotspot
//     point X Y                  a vertex in picture pixels (in order; three or more)
//     flags N                    trigger flags (default 1: a plain left click)
//     action ... end             what it does (ActionBlock.h; default: nothing)
//   end
//   marker [INDEX]               marker INDEX (default: the one after the last given)
//     rect L T R B               picture pixels: left, top, right, bottom
//     text TEXT, font TEXT (the stored font text), shape none|line|rect|ellipse|N,
//     direction N, blink N, transparent N, border N, background N (0x00BBGGRR),
//     text-colour N, point-size N, arrow N, font-height X
//   end
//   marker-bound N               stores N as the upper bound instead of the highest index
//
// A marker starts from the defaults of a new marker on a fresh installation: border 0,
// background 0xC0C0C0, the font -20;0;0;0;400;0;0;0;1;0;0;0;0;Arial.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "images/Hotspots.h"
#include "images/Markers.h"
#include "storage/DataChunk.h"

namespace coursebuilder {

class ImageOverlays {
 public:
  using Number = std::function<int32_t(size_t)>;

  // Opens a "hotspot" or "marker" block, or takes a "marker-bound" line. Empty, or what is wrong.
  std::string Begin(const std::vector<std::string>& words, const Number& number);
  // One line inside the open block.
  std::string Line(const std::vector<std::string>& words, const Number& number);
  // The open hotspot's action, as an action block stored it.
  void SetAction(CDataChunk& action);
  // Closes the open block.
  std::string End();
  // Stores the hotspots and markers into the image's chunk; nothing when none were given.
  void Write(CDataChunk& image) const;

 private:
  std::string HotspotLine(const std::vector<std::string>& words, const Number& number);
  std::string MarkerLine(const std::vector<std::string>& words, const Number& number);

  enum class Open { kNone, kHotspot, kMarker } m_open = Open::kNone;
  images::CHotspotArray m_hotspots;
  images::CPointArray m_polygon;
  std::map<int32_t, images::CMarker> m_markers;
  images::CMarker m_marker;
  int32_t m_nMarkerIndex = 0;
  std::optional<int32_t> m_bound;
};

}  // namespace coursebuilder
