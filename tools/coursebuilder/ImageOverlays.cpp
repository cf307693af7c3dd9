/*
 * Collects the hotspots and markers of one picture from description lines and stores them in the
 * image's chunk. Begin opens a block, Line fills the polygon or marker being built, SetAction
 * gives an open hotspot its action, and End moves the finished item into the collection. Write
 * comes last and stores only what End has accepted. Apart from SetAction and Write, these calls
 * return an empty string on success and otherwise the message to show.
 */
#include "coursebuilder/ImageOverlays.h"

#include <algorithm>
#include <charconv>

namespace coursebuilder {
namespace {

// Members not set here keep the values a new CMarker has.
images::CMarker NewMarker() {
  images::CMarker m;
  m.m_bBorder = 0;
  m.m_crBackground = 0xC0C0C0;
  m.m_font = CFontDescription();
  m.m_font.lfHeight = -20;
  m.m_font.lfWeight = 400;
  m.m_font.lfItalic = 0;
  m.m_font.lfCharSet = 1;
  m.m_font.SetFaceName("Arial");
  return m;
}

// True when exactly n words follow the keyword.
bool Count(const std::vector<std::string>& words, size_t n) { return words.size() == n + 1; }

}  // namespace

// Any keyword other than marker-bound and hotspot is taken as a marker, so the caller must pass
// only these three.
std::string ImageOverlays::Begin(const std::vector<std::string>& words, const Number& number) {
  const std::string& k = words[0];
  if (k == "marker-bound") {
    if (!Count(words, 1)) return "expected: marker-bound N";
    // Opens no block, so no End belongs to it.
    m_bound = number(1);
    return {};
  }
  if (k == "hotspot") {
    if (!Count(words, 0)) return "expected: hotspot";
    m_polygon = images::CPointArray();
    m_open = Open::kHotspot;
    return {};
  }
  if (!Count(words, 0) && !Count(words, 1)) return "expected: marker [INDEX]";
  // The map is sorted, so without an index the marker gets the highest one so far plus 1: after 0
  // and 5 comes 6, and the first marker gets 0.
  m_nMarkerIndex = Count(words, 1) ? number(1) : (m_markers.empty() ? 0 : m_markers.rbegin()->first + 1);
  if (m_nMarkerIndex < 0) return "a marker index is 0 or more";
  if (m_markers.count(m_nMarkerIndex)) return "marker " + std::to_string(m_nMarkerIndex) + " is given twice";
  m_marker = NewMarker();
  m_open = Open::kMarker;
  return {};
}

std::string ImageOverlays::Line(const std::vector<std::string>& words, const Number& number) {
  return m_open == Open::kHotspot ? HotspotLine(words, number) : MarkerLine(words, number);
}

std::string ImageOverlays::HotspotLine(const std::vector<std::string>& words, const Number& number) {
  const std::string& k = words[0];
  if (k == "point") {
    if (!Count(words, 2)) return "expected: point X Y";
    m_polygon.Add(number(1), number(2));
  } else if (k == "flags") {
    if (!Count(words, 1)) return "expected: flags N";
    m_polygon.m_nFlags = static_cast<uint32_t>(number(1));
  } else {
    return "unknown line \"" + k + "\" in a hotspot (expected point, flags, action or end)";
  }
  return {};
}

// Works on the polygon being built, so it must be called before End copies that into the list.
void ImageOverlays::SetAction(CDataChunk& action) { m_polygon.m_action.UpdateDataChunk(0, &action); }

std::string ImageOverlays::MarkerLine(const std::vector<std::string>& words, const Number& number) {
  const std::string& k = words[0];
  images::CMarker& m = m_marker;
  // Handled first because it takes four values; the keywords below share one check for a single
  // value.
  if (k == "rect") {
    if (!Count(words, 4)) return "expected: rect L T R B";
    m.m_rect = CRect(number(1), number(2), number(3), number(4));
    // The marker's window spans left to right and top to bottom: with a corner reversed it has
    // no width or height, and the player shows nothing.
    if (m.m_rect.right < m.m_rect.left || m.m_rect.bottom < m.m_rect.top) {
      const CRect& r = m.m_rect;
      const auto word = [](int32_t v) { return std::to_string(v); };
      return std::string("a marker's rect is left top right bottom, and its ") +
             (r.right < r.left ? "right (" + word(r.right) + ") is left of its left (" + word(r.left) + ")"
                               : "bottom (" + word(r.bottom) + ") is above its top (" + word(r.top) + ")") +
             ", so the player shows no marker: write rect " + word(std::min(r.left, r.right)) + " " +
             word(std::min(r.top, r.bottom)) + " " + word(std::max(r.left, r.right)) + " " +
             word(std::max(r.top, r.bottom));
    }
    return {};
  }
  if (!Count(words, 1)) return "expected: " + k + " VALUE";
  const std::string& v = words[1];
  if (k == "text") {
    m.m_strText = v;
  } else if (k == "font") {
    if (m.m_font.Parse(v) != 14) return "\"" + v + "\" is no font text of 14 fields";
  } else if (k == "font-height") {
    // The whole word must be a number, so 12pt is refused.
    const auto r = std::from_chars(v.data(), v.data() + v.size(), m.m_dFontHeight);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return "\"" + v + "\" is not a number";
  } else if (k == "shape") {
    // The position in the list is the stored number: rect is 2. Any other word is read as a
    // number, so shape 3 equals ellipse.
    static const char* const kShapes[] = {"none", "line", "rect", "ellipse"};
    for (int32_t i = 0; i < 4; ++i)
      if (v == kShapes[i]) return m.m_nShape = i, std::string();
    m.m_nShape = number(1);
  } else {
    // Ties each keyword to the member it sets, so a new whole-number field needs just one more
    // entry. The colours are cast to fit the common pointer type and keep their 32 bits.
    struct Field {
      const char* name;
      int32_t* member;
    };
    const Field fields[] = {{"direction", &m.m_nDirection},
                            {"blink", &m.m_bBlink},
                            {"transparent", &m.m_bTransparent},
                            {"border", &m.m_bBorder},
                            {"background", reinterpret_cast<int32_t*>(&m.m_crBackground)},
                            {"text-colour", reinterpret_cast<int32_t*>(&m.m_crText)},
                            {"point-size", &m.m_nPointSize},
                            {"arrow", &m.m_nArrow}};
    for (const Field& f : fields)
      if (k == f.name) return *f.member = number(1), std::string();
    return "unknown line \"" + k + "\" in a marker";
  }
  return {};
}

std::string ImageOverlays::End() {
  if (m_open == Open::kHotspot) {
    // On this error the hotspot stays open and is not added.
    if (m_polygon.GetSize() < 3) return "a hotspot needs three points or more";
    m_hotspots.Add(m_polygon);
  } else if (m_open == Open::kMarker) {
    m_markers[m_nMarkerIndex] = m_marker;
  }
  m_open = Open::kNone;
  return {};
}

// Hotspots go into a single record, while each marker gets a nested chunk of its own.
void ImageOverlays::Write(CDataChunk& image) const {
  if (m_hotspots.GetSize() > 0) {
    const std::vector<uint8_t> record = m_hotspots.SaveToBlob();
    image.SetCharArray(images::kHotspotVariable, static_cast<int32_t>(record.size()), record.data());
  }
  if (m_markers.empty() && !m_bound) return;
  // A given bound wins over the highest index, and is stored even without markers. Markers 0 and 3
  // alone give 3.
  image.SetInt(images::kMarkerBoundVariable, m_bound ? *m_bound : (m_markers.empty() ? -1 : m_markers.rbegin()->first));
  for (const auto& [index, marker] : m_markers) {
    CDataChunk sub;
    // UpdateDataChunk is called on a copy because the stored marker is const here.
    images::CMarker copy = marker;
    copy.UpdateDataChunk(1, sub);
    // The checksum is updated after the fields are in and before the chunk is nested, so that it
    // covers the finished content.
    sub.UpdateCRC(1);
    image.SetDataChunk(images::kMarkerFirstChunk + index, sub);
  }
}

}  // namespace coursebuilder
