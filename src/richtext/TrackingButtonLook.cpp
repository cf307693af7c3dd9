/*
 * Works out by arithmetic alone how a button looks, keeping no state between calls. ComputeLayout
 * turns the item rectangle, style bits and measured sizes into one Layout, taking the frame state
 * from FrameStateFor and the face window from FaceWindowRect; FrameColoursFor then maps such a
 * state to ring colours. The delta from AutoSizeDelta is meant for AutoSizedRect. Both
 * packed-bitmap functions go through FindColourTable, which checks header and table against the
 * bytes before anything is written. The closing functions map action ids, border codes and face
 * file names to captions and style bits.
 */
#include "richtext/TrackingButtonLook.h"

#include <algorithm>
#include <optional>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"
#include "foundation/TextUtil.h"
#include "platform/Ascii.h"

namespace trackbutton {

// The first match wins when several frame bits are set: normal, then sunken, then flat.
uint32_t FrameStateFor(uint32_t style, bool pressed) {
  if (style & kNormalFrame) return pressed ? kFramePushed : kFrameRaised;
  if (style & kSunkenFrame) return pressed ? kFrameFlat : kFramePushed;
  if (style & kFlatFrame) return pressed ? (kFrameFlat | kFramePushed) : kFrameFlat;
  return pressed ? kFramePushed : kFrameRaised;
}

FrameColours FrameColoursFor(uint32_t frameState, platform::ColorRef face) {
  const bool pushed = frameState & kFramePushed;
  // Flat is tested before pushed because a pressed flat button carries both bits: 0x4200 must give
  // two shadow lines, not the pushed rings.
  if (frameState & kFrameFlat) {
    const FrameRing line{kColourShadow, kColourShadow};
    return {line, pushed ? line : FrameRing{face, face}};
  }
  if (pushed) return {{kColourDarkShadow, kColourHighlight}, {kColourShadow, kColourLight}};
  return {{kColourHighlight, kColourDarkShadow}, {kColourLight, kColourShadow}};
}

int32_t TenthsOfPoint(int32_t pixels, int32_t dpi) {
  if (dpi <= 0) return 0;
  // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t magnitude = pixels < 0 ? -static_cast<int64_t>(pixels) : pixels;
  return static_cast<int32_t>(72 * magnitude / dpi * 10);
}

namespace {

CRect Deflated(const CRect& r, int32_t by) { return CRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

CPoint CentreOf(const CRect& r) { return CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

CRect FaceWindowRect(CPoint at, CSize image, uint32_t style) {
  CRect r(at.x, at.y, at.x + image.cx, at.y + image.cy);
  if (!(style & kNoFrame)) r = CRect(r.left + 4, r.top + 4, r.right - 8, r.bottom - 8);
  return r;
}

// The order of steps matters: the outline shrinks both rectangles before the centre is taken, the
// image position is settled before a caption that hangs off it, and the pressed shift of the
// caption comes last.
Layout ComputeLayout(const LayoutInput& in) {
  Layout out;
  const uint32_t style = in.style;
  CRect outer = in.item;
  CRect inner = Deflated(outer, 2);
  out.frameState = FrameStateFor(style, in.pressed);
  if (style & kOutline) {
    out.outline = true;
    out.outlineRect = outer;
    outer = Deflated(outer, 1);
    inner = Deflated(inner, 1);
  }
  out.drawFrame = !(style & kNoFrame);
  out.frameRect = outer;
  // Without a frame the fill also covers the ring the frame would have taken; inner stays inset
  // either way, so the focus rectangle does not move.
  out.fillRect = (style & kNoFrame) ? outer : inner;
  out.inner = inner;

  const CPoint centre = CentreOf(outer);
  CSize half{in.caption.cx / 2, in.caption.cy / 2};
  CPoint caption{centre.x - half.cx, centre.y - half.cy};

  // A bitmap or picture needs both its data and its style bit; a video needs no bit.
  out.hasFace = (in.hasPicture && (style & kPictureFace)) || (in.hasBitmap && (style & kBitmapFace)) || in.hasVideo;
  if (out.hasFace) {
    CPoint pos = caption;
    if (style & (kBitmapFace | kPictureFace | kVideoFace)) {
      // half grows from half the caption to half of caption and image together. With a 32 x 32
      // image left of a 40 x 16 caption in a 100 x 80 item it becomes (36, 16), so the image lands
      // at (14, 24) and the caption at (46, 32).
      if (style & kImageLeft) {
        half.cx += in.image.cx / 2;
        half.cy = in.image.cy / 2;
      }
      if (style & kImageAbove) {
        half.cx = in.image.cx / 2;
        half.cy += in.image.cy / 2;
      }
      pos = CPoint{centre.x - half.cx, centre.y - half.cy};
      // The fixed layout replaces the centred position, so it has to come before the pressed
      // shift, which would otherwise be lost.
      if (style & kFixedLayout) pos = (style & kNoFrame) ? CPoint{outer.left, outer.top} : CPoint{inner.left, inner.top};
      if (in.pressed) pos = CPoint{pos.x + 2, pos.y + 2};
    }
    out.imagePos = pos;
    out.faceWindowRect = FaceWindowRect(pos, in.image, style);
    if (style & kImageLeft) caption = CPoint{pos.x + in.image.cx, centre.y - in.caption.cy / 2};
    if (style & kImageAbove) caption = CPoint{centre.x - in.caption.cx / 2, pos.y + in.image.cy};
    // Tested last so that the fixed text point wins: 0x405B, for one, has the image-above bit set
    // as well.
    if (style & kFixedLayout) caption = in.textPoint;
  }
  if (in.pressed) caption = CPoint{caption.x + 2, caption.y + 2};
  out.captionPos = caption;
  out.drawCaption = !(style & kPictureFace);
  out.focusRect = Deflated(inner, 2);
  return out;
}

CSize AutoSizeDelta(uint32_t style, CSize window, CSize caption, CSize image) {
  CSize content = caption;
  if (style & (kBitmapFace | kPictureFace)) {
    if (style & kImageLeft) content = CSize(caption.cx + image.cx, std::max(caption.cy, image.cy));
    if (style & kImageAbove) content = CSize(std::max(caption.cx, image.cx), caption.cy + image.cy);
    if (style & kFixedLayout) content = image;
  }
  // Tested before the image bits, which may be set too. Only this branch can return a positive
  // delta, one that shrinks the window.
  if (style & kFixedLayout) {
    const int32_t margin = (style & kNoFrame) ? 0 : 1;
    return CSize(window.cx - margin - content.cx, window.cy - margin - content.cy);
  }
  if (style & (kImageLeft | kImageAbove)) {
    return CSize(std::min(0, window.cx - 5 - content.cx), std::min(0, window.cy - 5 - content.cy));
  }
  return CSize(0, 0);
}

CRect AutoSizedRect(const CRect& window, CSize delta) {
  // Division truncates toward zero, so left and top get the smaller share for either sign: -55
  // splits into -27 and -28.
  const int32_t left = delta.cx / 2, top = delta.cy / 2;
  return CRect(window.left + left, window.top + top, window.right - (delta.cx - left),
               window.bottom - (delta.cy - top));
}

uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue, uint32_t style) {
  // The weights add up to 255, so white stays 255 and the result fits a byte.
  const int gray = (77 * red + 153 * green + 25 * blue) / 255;
  if (style & kGrayTwoLevels) return gray < 128 ? 0 : 255;
  // 0 to 63 becomes 0, 64 to 127 becomes 128, 128 to 191 becomes 192 and the rest 255.
  if (style & kGrayFourLevels) {
    if (gray < 64) return 0;
    if (gray < 128) return 128;
    if (gray >= 192) return 255;
    return 192;
  }
  return static_cast<uint8_t>(gray);
}

platform::ColorRef TransparentColourOf(uint32_t style) {
  if (style & kTransparentWhite) return 0xFFFFFF;
  if (style & kTransparentGray192) return 0xC0C0C0;
  if (style & kTransparentGray128) return 0x808080;
  return 0;
}

namespace {

// The new value of one entry, or the entry itself when it is kept.
platform::ColorRef GrayEntry(platform::ColorRef entry, uint32_t style) {
  const uint8_t g = GrayOf(platform::RedOf(entry), platform::GreenOf(entry), platform::BlueOf(entry), style);
  const platform::ColorRef gray = platform::MakeColorRef(g, g, g);
  // Compared after the level reduction, so a whole band of colours can match. Without a
  // transparent bit the colour is black, and entries that reduce to black are kept.
  if ((style & kGrayKeepTransparent) && gray == TransparentColourOf(style)) return entry;
  return gray;
}

}  // namespace

void GrayColourTable(std::vector<platform::ColorRef>& table, uint32_t style) {
  for (platform::ColorRef& entry : table) entry = GrayEntry(entry, style);
}

namespace {

// Where the colour table and the pixels of a packed bitmap of 1 to 8 bits per pixel lie, checked
// against the bytes there are.
struct ColourTable {
  size_t start = 0;
  size_t entrySize = 0;
  size_t entries = 0;
  uint16_t bitCount = 0;
  uint32_t width = 0;
  uint32_t rows = 0;
};

std::optional<ColourTable> FindColourTable(std::span<const uint8_t> packed) {
  corvane::ByteReader in(packed.data(), packed.size());
  const uint32_t headerSize = in.u32le();
  // The leading size field tells the header kinds apart; the reader then goes back to read the
  // whole header.
  if (!in || !in.seek(0)) return std::nullopt;
  ColourTable t;
  int64_t width = 0, height = 0;
  if (headerSize == kBitmapCoreHeaderSize) {
    BITMAPCOREHEADER h;
    if (!ReadHeader(in, h)) return std::nullopt;
    t.bitCount = h.bcBitCount;
    width = h.bcWidth;
    height = h.bcHeight;
    t.entrySize = 3;
  } else if (headerSize >= kBitmapInfoHeaderSize) {
    BITMAPINFOHEADER h;
    // Seeking to the stated size skips the extra fields of longer headers, so that the table is
    // taken from behind them.
    if (!ReadHeader(in, h) || !in.seek(headerSize)) return std::nullopt;
    t.bitCount = h.biBitCount;
    width = h.biWidth;
    // A negative height marks a top-down bitmap; only the number of rows matters here.
    height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    t.entrySize = 4;
  } else {
    return std::nullopt;
  }
  if (t.bitCount < 1 || t.bitCount > 8 || width < 0) return std::nullopt;
  t.entries = size_t{1} << t.bitCount;
  t.start = in.offset();
  // EntryAt and SetEntry have no bounds test of their own and rely on this one.
  if (!in.has(t.entries * t.entrySize)) return std::nullopt;
  t.width = static_cast<uint32_t>(width);
  t.rows = static_cast<uint32_t>(height);
  return t;
}

platform::ColorRef EntryAt(std::span<const uint8_t> packed, const ColourTable& t, size_t i) {
  const uint8_t* e = packed.data() + t.start + i * t.entrySize;
  // Entries are stored blue, green, red. The fourth byte of a 4-byte entry is neither read here
  // nor written by SetEntry.
  return platform::MakeColorRef(e[2], e[1], e[0]);
}

void SetEntry(std::span<uint8_t> packed, const ColourTable& t, size_t i, platform::ColorRef c) {
  uint8_t* e = packed.data() + t.start + i * t.entrySize;
  e[0] = platform::BlueOf(c);
  e[1] = platform::GreenOf(c);
  e[2] = platform::RedOf(c);
}

}  // namespace

bool GrayPackedBitmap(std::span<uint8_t> packed, uint32_t style) {
  const std::optional<ColourTable> t = FindColourTable(packed);
  if (!t) return false;
  for (size_t i = 0; i < t->entries; ++i) SetEntry(packed, *t, i, GrayEntry(EntryAt(packed, *t, i), style));
  return true;
}

bool RecolourBlackEntries(std::span<uint8_t> packed) {
  const std::optional<ColourTable> t = FindColourTable(packed);
  if (!t) return false;
  // Pixels are packed whole into bytes only at 1, 2, 4 and 8 bits.
  if (8 % t->bitCount != 0) return false;
  // A bitmap without pixels has nothing to recolour, however many empty rows it claims.
  if (t->width == 0 || t->rows == 0) return true;
  // Rows are padded to 4 bytes: five pixels of 4 bits take 20 bits and so one unit of 32.
  const uint64_t stride = (static_cast<uint64_t>(t->width) * t->bitCount + 31) / 32 * 4;
  const size_t pixels = t->start + t->entries * t->entrySize;
  // Dividing the bytes left avoids the overflow that rows times stride could bring. The stride is
  // not 0 because the width is not, and the subtraction cannot wrap because the table was found
  // complete.
  if (t->rows > (packed.size() - pixels) / stride) return false;
  const uint32_t perByte = 8u / t->bitCount, mask = (1u << t->bitCount) - 1;
  auto indexAt = [&](size_t row, uint32_t x) {
    const uint8_t byte = packed[pixels + row * stride + x / perByte];
    // The leftmost pixel lies in the highest bits: at 4 bits, x 0 shifts by 4 and x 1 by 0.
    const uint32_t shift = 8 - t->bitCount * (x % perByte + 1);
    return (byte >> shift) & mask;
  };
  for (size_t row = 0; row < t->rows; ++row) {
    for (uint32_t x = 0; x < t->width; ++x) {
      const uint32_t index = indexAt(row, x);
      // The table changes during the walk, so a black entry acts only at its first pixel; later
      // pixels that use it find it gray and are passed over.
      if (EntryAt(packed, *t, index) != 0) continue;
      SetEntry(packed, *t, index, 0xC0C0C0);
      if (x >= 2) SetEntry(packed, *t, indexAt(row, x - 2), 0x808080);
    }
  }
  return true;
}

std::string CaptionForActionId(int32_t actionId) {
  struct Row {
    int32_t id;
    const char* caption;
  };
  static constexpr Row kCaptions[] = {
      {0, "&Jump"},    {1, "&Jump"},   {2, "&Text"},   {10, "&Text"},   {3, "&Audio"},   {4, "&Audio"},
      {5, "&Video"},   {13, "&Video"}, {6, "&App"},    {8, "&Image"},   {12, "&DOC"},    {21, "&Web"},
      {256, "&First"}, {257, "&Prev"}, {258, "&Next"}, {259, "&Last"},  {512, "&Exit"},  {513, "&TOC"},
      {514, "&Dialog"}, {515, "&Close"},
  };
  for (const Row& row : kCaptions)
    if (row.id == actionId) return row.caption;
  return {};
}

uint32_t BorderStyleBit(int32_t border) {
  switch (border) {
    case 1: return kFlatFrame;
    case 2: return kSunkenFrame;
    case 3: return kOutline;
    case 4: return kNoFrame;
    default: return kNormalFrame;
  }
}

// Style 0x49 with border 1 and a video file goes through 0x09, 0x209 and 0x421B to 0xC21B.
uint32_t FaceStyleFor(uint32_t style, int32_t border, const std::string& faceFile) {
  style = (style & ~kFrameBits) | BorderStyleBit(border);
  if (faceFile.empty()) return style & ~kFaceFileBits;
  style |= kFaceFileBits;
  if (IsVideoFileExt(faceFile)) return style | kVideoFace;
  return style & ~static_cast<uint32_t>(kVideoFace);
}

bool FaceGetsGrayCopy(const std::string& faceFile) {
  // Shorter names are compared whole; for them the subtraction would wrap and substr would throw.
  const std::string last = ascii::Upper(faceFile.size() >= 3 ? faceFile.substr(faceFile.size() - 3) : faceFile);
  return last != "WMF" && last != "EMF" && last != "PLT";
}

}  // namespace trackbutton
