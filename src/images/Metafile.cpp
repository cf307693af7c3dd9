#include "images/Metafile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace corvane {
namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The state shared by both readers: the picture being filled, the object table and the bounds.
class Builder {
 public:
  enum class Obj : uint8_t { Free, Pen, Brush, Font, Other };
  struct Slot {
    Obj kind = Obj::Free;
    int32_t index = 0;
  };

  Builder(VectorPicture& pic, size_t tableSize) : pic_(pic), table_(tableSize) {}

  bool full() const {
    return pic_.commands.size() >= kMaxVectorCommands || pic_.points.size() >= kMaxVectorPoints;
  }
  VecCommand& add(VecOp op) { return pic_.add(op); }
  VecCommand& add(VecOp op, std::initializer_list<int32_t> args) {
    VecCommand& c = pic_.add(op);
    std::copy(args.begin(), args.end(), c.a.begin());
    return c;
  }

  // A new object goes to the lowest free slot; with none free the creation fails and the
  // picture goes on, as a context would.
  bool place(Obj kind, int32_t index) {
    for (Slot& s : table_) {
      if (s.kind == Obj::Free) {
        s = {kind, index};
        return true;
      }
    }
    return false;
  }
  bool placeAt(size_t slot, Obj kind, int32_t index) {
    if (slot >= table_.size()) return false;
    table_[slot] = {kind, index};
    return true;
  }
  void addPen(const VecPen& pen, std::optional<size_t> slot = {}) {
    pic_.pens.push_back(pen);
    int32_t i = static_cast<int32_t>(pic_.pens.size() - 1);
    slot ? placeAt(*slot, Obj::Pen, i) : place(Obj::Pen, i);
  }
  void addBrush(const VecBrush& brush, std::optional<size_t> slot = {}) {
    pic_.brushes.push_back(brush);
    int32_t i = static_cast<int32_t>(pic_.brushes.size() - 1);
    slot ? placeAt(*slot, Obj::Brush, i) : place(Obj::Brush, i);
  }
  void addFont(const LogFont& font, std::optional<size_t> slot = {}) {
    pic_.fonts.push_back(font);
    int32_t i = static_cast<int32_t>(pic_.fonts.size() - 1);
    slot ? placeAt(*slot, Obj::Font, i) : place(Obj::Font, i);
  }
  // False when the index is outside the table: the record breaks a bound.
  bool select(uint32_t slot) {
    if (slot >= table_.size()) return false;
    const Slot& s = table_[slot];
    if (s.kind == Obj::Pen) add(VecOp::SelectPen, {s.index});
    if (s.kind == Obj::Brush) add(VecOp::SelectBrush, {s.index});
    if (s.kind == Obj::Font) add(VecOp::SelectFont, {s.index});
    return true;
  }
  bool remove(uint32_t slot) {
    if (slot >= table_.size()) return false;
    table_[slot] = {};
    return true;
  }

  // Reads count points of 16-bit (x, y) or 32-bit pairs; false when the record does not hold them.
  bool points(ByteReader& r, uint32_t count, bool wide) {
    size_t each = wide ? 8 : 4;
    if (count > r.remaining() / each) return r.invalid("point count past the record");
    if (pic_.points.size() + count > kMaxVectorPoints) return r.invalid("too many points");
    for (uint32_t i = 0; i < count; ++i) {
      int32_t x = wide ? r.i32le() : r.i16le();
      int32_t y = wide ? r.i32le() : r.i16le();
      pic_.points.push_back({x, y});
    }
    return true;
  }
  void polyCommand(VecOp op, uint32_t first, uint32_t count) {
    VecCommand& c = add(op);
    c.first = first;
    c.count = count;
  }
  uint32_t pointCount() const { return static_cast<uint32_t>(pic_.points.size()); }
  VectorPicture& pic() { return pic_; }

 private:
  VectorPicture& pic_;
  std::vector<Slot> table_;
};

// A DIB kept with its command: the destination and source rectangles and the bytes.
void AddDib(Builder& b, std::string_view dib, std::array<int32_t, 8> rects, VecOp op = VecOp::Dib) {
  if (dib.size() < 12) return;
  b.pic().dibs.emplace_back(dib.begin(), dib.end());
  VecCommand& c = b.add(op);
  std::copy(rects.begin(), rects.end(), c.a.begin());
  c.a[8] = static_cast<int32_t>(b.pic().dibs.size() - 1);
}

// An EMF record's bitmap: its header and its pixel rows, each at an offset from the record's start
// (8 bytes before the reader), kept as one packed block. False when either lies outside the record.
bool SourceDib(const ByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, std::string& dib) {
  const size_t size = r.size();
  if (offBmi < 8 || offBits < 8 || offBmi - 8 > size || cbBmi > size - (offBmi - 8) || offBits - 8 > size ||
      cbBits > size - (offBits - 8))
    return false;
  dib.assign(r.all().substr(offBmi - 8, cbBmi));
  dib.append(r.all().substr(offBits - 8, cbBits));
  return true;
}

LogFont ReadLogFont(ByteReader& r, bool wide) {
  LogFont f;
  f.lfHeight = wide ? r.i32le() : r.i16le();
  f.lfWidth = wide ? r.i32le() : r.i16le();
  f.lfEscapement = wide ? r.i32le() : r.i16le();
  f.lfOrientation = wide ? r.i32le() : r.i16le();
  f.lfWeight = wide ? r.i32le() : r.i16le();
  f.lfItalic = r.u8();
  f.lfUnderline = r.u8();
  f.lfStrikeOut = r.u8();
  f.lfCharSet = r.u8();
  f.lfOutPrecision = r.u8();
  f.lfClipPrecision = r.u8();
  f.lfQuality = r.u8();
  f.lfPitchAndFamily = r.u8();
  std::string face;
  if (wide) {
    size_t n = std::min<size_t>(64, r.remaining());
    std::string_view raw = r.bytes(n);
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      if (raw[i] == 0 && raw[i + 1] == 0) {
        raw = raw.substr(0, i);
        break;
      }
    }
    face = platform::Utf8ToCp1252(Utf16LeToUtf8(raw));
  } else {
    face = r.fixedString(std::min<size_t>(32, r.remaining()));
  }
  face = face.substr(0, sizeof f.lfFaceName - 1);
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, face.data(), face.size());
  return f;
}

// One WMF record; false when it breaks a bound or ends the picture.
bool WmfRecord(Builder& b, uint16_t fn, ByteReader& r) {
  auto s16 = [&r] { return static_cast<int32_t>(r.i16le()); };
  auto rect = [&](VecOp op) {
    int32_t bottom = s16(), right = s16(), top = s16(), left = s16();
    if (r) b.add(op, {left, top, right, bottom});
  };
  auto yx = [&](VecOp op) {
    int32_t y = s16(), x = s16();
    if (r) b.add(op, {x, y});
  };
  switch (fn) {
    case 0x0000: return false;  // end of the metafile
    case 0x0103: b.add(VecOp::SetMapMode, {s16()}); break;
    case 0x020B: yx(VecOp::SetWindowOrg); break;
    case 0x020C: yx(VecOp::SetWindowExt); break;
    case 0x020D: yx(VecOp::SetViewportOrg); break;
    case 0x020E: yx(VecOp::SetViewportExt); break;
    case 0x001E: b.add(VecOp::SaveDC); break;
    case 0x0127: b.add(VecOp::RestoreDC, {s16()}); break;
    case 0x0209: b.add(VecOp::SetTextColor, {static_cast<int32_t>(r.u32le())}); break;
    case 0x0201: b.add(VecOp::SetBkColor, {static_cast<int32_t>(r.u32le())}); break;
    case 0x0102: b.add(VecOp::SetBkMode, {s16()}); break;
    case 0x012E: b.add(VecOp::SetTextAlign, {r.u16le()}); break;
    case 0x0106: b.add(VecOp::SetPolyFillMode, {s16()}); break;
    case 0x0416: rect(VecOp::IntersectClipRect); break;
    case 0x0213: yx(VecOp::LineTo); break;
    case 0x0214: yx(VecOp::MoveTo); break;
    case 0x041B: rect(VecOp::Rectangle); break;
    case 0x0418: rect(VecOp::Ellipse); break;
    case 0x061C: {
      int32_t h = s16(), w = s16();
      int32_t bottom = s16(), right = s16(), top = s16(), left = s16();
      if (r) b.add(VecOp::RoundRect, {left, top, right, bottom, w, h});
      break;
    }
    case 0x0817:
    case 0x081A:
    case 0x0830: {
      int32_t ye = s16(), xe = s16(), ys = s16(), xs = s16();
      int32_t bottom = s16(), right = s16(), top = s16(), left = s16();
      VecOp op = fn == 0x0817 ? VecOp::Arc : fn == 0x081A ? VecOp::Pie : VecOp::Chord;
      if (r) b.add(op, {left, top, right, bottom, xs, ys, xe, ye});
      break;
    }
    case 0x0325:
    case 0x0324: {
      int32_t n = s16();
      uint32_t first = b.pointCount();
      if (n < 0 || !b.points(r, static_cast<uint32_t>(n), false)) return false;
      b.polyCommand(fn == 0x0325 ? VecOp::Polyline : VecOp::Polygon, first, static_cast<uint32_t>(n));
      break;
    }
    case 0x0538: {
      int32_t polys = s16();
      if (polys < 0 || static_cast<size_t>(polys) > r.remaining() / 2) return r.invalid("polygon count past the record");
      VectorPicture& pic = b.pic();
      size_t countsAt = pic.polyCounts.size();
      uint64_t total = 0;
      for (int32_t i = 0; i < polys; ++i) {
        int32_t n = r.u16le();
        pic.polyCounts.push_back(n);
        total += static_cast<uint32_t>(n);
      }
      uint32_t first = b.pointCount();
      if (total > UINT32_MAX || !b.points(r, static_cast<uint32_t>(total), false)) {
        pic.polyCounts.resize(countsAt);
        return false;
      }
      VecCommand& c = b.add(VecOp::PolyPolygon, {static_cast<int32_t>(countsAt), polys});
      c.first = first;
      c.count = static_cast<uint32_t>(total);
      break;
    }
    case 0x0521: {
      int32_t n = s16();
      if (n < 0 || static_cast<size_t>(n) > r.remaining()) return r.invalid("text length past the record");
      std::string_view text = r.bytes(static_cast<size_t>(n));
      if (n & 1) r.skip(1);
      int32_t y = s16(), x = s16();
      if (!r) return false;
      b.pic().texts.push_back(platform::Cp1252ToUtf8(text));
      b.add(VecOp::Text, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
      break;
    }
    case 0x0A32: {
      int32_t y = s16(), x = s16(), n = s16();
      uint16_t options = r.u16le();
      if (options & 0x0006) r.skip(8);  // the opaque or clipping rectangle
      if (!r) return false;
      if (n < 0 || static_cast<size_t>(n) > r.remaining()) return r.invalid("text length past the record");
      b.pic().texts.push_back(platform::Cp1252ToUtf8(r.bytes(static_cast<size_t>(n))));
      b.add(VecOp::Text, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
      break;
    }
    case 0x02FA: {
      VecPen pen;
      pen.style = r.u16le();
      pen.width = s16();
      s16();
      pen.color = r.u32le();
      if (!r) return false;
      b.addPen(pen);
      break;
    }
    case 0x02FC: {
      VecBrush brush;
      brush.style = r.u16le();
      brush.color = r.u32le();
      brush.hatch = r.u16le();
      if (!r) return false;
      b.addBrush(brush);
      break;
    }
    case 0x02FB: {
      LogFont f = ReadLogFont(r, false);
      if (!r) return false;
      b.addFont(f);
      break;
    }
    // Objects this player does not draw with still take their slot, so later indices stay right.
    case 0x00F7:
    case 0x0142:
    case 0x01F9:
    case 0x06FF: b.place(Builder::Obj::Other, 0); break;
    case 0x012D: return b.select(r.u16le()) && r.ok();
    case 0x01F0: return b.remove(r.u16le()) && r.ok();
    case 0x0F43: {  // StretchDIBits
      r.u32le();
      r.u16le();
      int32_t sh = s16(), sw = s16(), sy = s16(), sx = s16();
      int32_t dh = s16(), dw = s16(), dy = s16(), dx = s16();
      if (!r) return false;
      AddDib(b, r.bytes(r.remaining()), {dx, dy, dw, dh, sx, sy, sw, sh});
      break;
    }
    case 0x0B41: {  // DibStretchBlt
      const uint32_t rop = r.u32le();
      int32_t sh = s16(), sw = s16(), sy = s16(), sx = s16();
      // Without a bitmap the record carries one reserved word before the destination.
      const bool pattern = r.remaining() == 10;
      if (pattern) r.u16le();
      int32_t dh = s16(), dw = s16(), dy = s16(), dx = s16();
      if (!r) return false;
      if (pattern) b.add(VecOp::PatBlt, {dx, dy, dw, dh, static_cast<int32_t>(rop)});
      else AddDib(b, r.bytes(r.remaining()), {dx, dy, dw, dh, sx, sy, sw, sh}, VecOp::BitmapBlt);
      break;
    }
    case 0x0940: {  // DibBitBlt
      const uint32_t rop = r.u32le();
      int32_t sy = s16(), sx = s16();
      const bool pattern = r.remaining() == 10;
      if (pattern) r.u16le();
      int32_t h = s16(), w = s16(), dy = s16(), dx = s16();
      if (!r) return false;
      if (pattern) b.add(VecOp::PatBlt, {dx, dy, w, h, static_cast<int32_t>(rop)});
      else AddDib(b, r.bytes(r.remaining()), {dx, dy, w, h, sx, sy, w, h}, VecOp::BitmapBlt);
      break;
    }
    case 0x061D: {  // PatBlt
      const uint32_t rop = r.u32le();
      int32_t h = s16(), w = s16(), y = s16(), x = s16();
      if (!r) return false;
      b.add(VecOp::PatBlt, {x, y, w, h, static_cast<int32_t>(rop)});
      break;
    }
    default: break;  // palettes, escapes and records without a drawing of their own
  }
  return r.ok();
}

// Reads the 32-bit rectangle of an EMF record.
std::array<int32_t, 4> Rect32(ByteReader& r) {
  int32_t l = r.i32le(), t = r.i32le(), rt = r.i32le(), bt = r.i32le();
  return {l, t, rt, bt};
}

VecBrush StockBrush(uint32_t n) {
  static constexpr uint32_t kGrey[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  if (n <= 4) return {0, kGrey[n], 0};
  return {1, 0, 0};
}

bool EmfRecord(Builder& b, uint32_t type, ByteReader& r) {
  auto pair = [&](VecOp op) {
    int32_t x = r.i32le(), y = r.i32le();
    if (r) b.add(op, {x, y});
  };
  auto one = [&](VecOp op) { b.add(op, {r.i32le()}); };
  auto rect = [&](VecOp op) {
    auto v = Rect32(r);
    if (r) b.add(op, {v[0], v[1], v[2], v[3]});
  };
  switch (type) {
    case 14: return false;  // end of file
    case 9: pair(VecOp::SetWindowExt); break;
    case 10: pair(VecOp::SetWindowOrg); break;
    case 11: pair(VecOp::SetViewportExt); break;
    case 12: pair(VecOp::SetViewportOrg); break;
    case 17: one(VecOp::SetMapMode); break;
    case 18: one(VecOp::SetBkMode); break;
    case 19: one(VecOp::SetPolyFillMode); break;
    case 22: one(VecOp::SetTextAlign); break;
    case 24: one(VecOp::SetTextColor); break;
    case 25: one(VecOp::SetBkColor); break;
    case 27: pair(VecOp::MoveTo); break;
    case 54: pair(VecOp::LineTo); break;
    case 30: rect(VecOp::IntersectClipRect); break;
    case 33: b.add(VecOp::SaveDC); break;
    case 34: one(VecOp::RestoreDC); break;
    case 35:
    case 36: {
      VecCommand c;
      for (float& f : c.m) {
        uint32_t bits = r.u32le();
        std::memcpy(&f, &bits, sizeof f);
      }
      int32_t mode = type == 36 ? static_cast<int32_t>(r.u32le()) : 4;
      if (!r) return false;
      VecCommand& out = b.add(type == 35 ? VecOp::SetWorldTransform : VecOp::ModifyWorldTransform, {mode});
      out.m = c.m;
      break;
    }
    case 37: {
      uint32_t index = r.u32le();
      if (!r) return false;
      if (index & 0x80000000u) {
        uint32_t stock = index & 0x7FFFFFFF;
        VectorPicture& pic = b.pic();
        if (stock <= 5) {
          pic.brushes.push_back(StockBrush(stock));
          b.add(VecOp::SelectBrush, {static_cast<int32_t>(pic.brushes.size() - 1)});
        } else if (stock >= 6 && stock <= 8) {
          pic.pens.push_back({stock == 8 ? 5u : 0u, 0, stock == 6 ? 0xFFFFFFu : 0u});
          b.add(VecOp::SelectPen, {static_cast<int32_t>(pic.pens.size() - 1)});
        }
        break;
      }
      return b.select(index);
    }
    case 40: {
      uint32_t index = r.u32le();
      return r.ok() && b.remove(index);
    }
    case 38: {
      uint32_t slot = r.u32le();
      VecPen pen;
      pen.style = r.u32le();
      pen.width = r.i32le();
      r.i32le();
      pen.color = r.u32le();
      if (!r || slot == 0) return false;
      b.addPen(pen, slot);
      break;
    }
    case 95: {  // ExtCreatePen: the logical pen follows five offsets and sizes
      uint32_t slot = r.u32le();
      r.skip(16);
      VecPen pen;
      pen.style = r.u32le();
      pen.width = static_cast<int32_t>(r.u32le());
      r.u32le();  // brush style
      pen.color = r.u32le();
      if (!r || slot == 0) return false;
      b.addPen(pen, slot);
      break;
    }
    case 39: {
      uint32_t slot = r.u32le();
      VecBrush brush;
      brush.style = r.u32le();
      brush.color = r.u32le();
      brush.hatch = r.u32le();
      if (!r || slot == 0) return false;
      b.addBrush(brush, slot);
      break;
    }
    case 82: {
      uint32_t slot = r.u32le();
      LogFont f = ReadLogFont(r, true);
      if (!r || slot == 0) return false;
      b.addFont(f, slot);
      break;
    }
    case 49:  // palettes and brushes made from bitmaps take their slot; nothing draws with them
    case 93:
    case 94: {
      uint32_t slot = r.u32le();
      if (!r || slot == 0) return false;
      b.placeAt(slot, Builder::Obj::Other, 0);
      break;
    }
    case 42: rect(VecOp::Ellipse); break;
    case 43: rect(VecOp::Rectangle); break;
    case 44: {
      auto v = Rect32(r);
      int32_t w = r.i32le(), h = r.i32le();
      if (r) b.add(VecOp::RoundRect, {v[0], v[1], v[2], v[3], w, h});
      break;
    }
    case 45:
    case 46:
    case 47: {
      auto v = Rect32(r);
      int32_t xs = r.i32le(), ys = r.i32le(), xe = r.i32le(), ye = r.i32le();
      VecOp op = type == 45 ? VecOp::Arc : type == 46 ? VecOp::Chord : VecOp::Pie;
      if (r) b.add(op, {v[0], v[1], v[2], v[3], xs, ys, xe, ye});
      break;
    }
    case 2: case 3: case 4: case 5: case 6:
    case 85: case 86: case 87: case 88: case 89: {
      bool wide = type < 85;
      static constexpr VecOp kOps[5] = {VecOp::PolyBezier, VecOp::Polygon, VecOp::Polyline, VecOp::PolyBezierTo,
                                        VecOp::PolylineTo};
      r.skip(16);
      uint32_t n = r.u32le();
      uint32_t first = b.pointCount();
      if (!r || !b.points(r, n, wide)) return false;
      b.polyCommand(kOps[(wide ? type : type - 83) - 2], first, n);
      break;
    }
    case 7: case 8: case 90: case 91: {
      bool wide = type < 90;
      r.skip(16);
      uint32_t polys = r.u32le(), total = r.u32le();
      if (!r || polys > r.remaining() / 4) return r.invalid("polygon count past the record");
      VectorPicture& pic = b.pic();
      size_t countsAt = pic.polyCounts.size();
      uint64_t sum = 0;
      for (uint32_t i = 0; i < polys; ++i) {
        uint32_t n = r.u32le();
        sum += n;
        pic.polyCounts.push_back(static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX)));
      }
      uint32_t first = b.pointCount();
      if (sum != total || !b.points(r, total, wide)) {
        pic.polyCounts.resize(countsAt);
        return false;
      }
      bool polygon = type == 8 || type == 91;
      VecCommand& c = b.add(polygon ? VecOp::PolyPolygon : VecOp::PolyPolyline,
                            {static_cast<int32_t>(countsAt), static_cast<int32_t>(polys)});
      c.first = first;
      c.count = total;
      break;
    }
    case 59: b.add(VecOp::BeginPath); break;
    case 60: b.add(VecOp::EndPath); break;
    case 61: b.add(VecOp::CloseFigure); break;
    case 62: b.add(VecOp::FillPath); break;
    case 63: b.add(VecOp::StrokeAndFillPath); break;
    case 64: b.add(VecOp::StrokePath); break;
    case 83:
    case 84: {
      // The text's offsets count from the record's start, which is 8 bytes before the reader.
      r.skip(16 + 12);
      int32_t x = r.i32le(), y = r.i32le();
      uint32_t n = r.u32le(), off = r.u32le();
      if (!r) return false;
      size_t bytes = type == 84 ? size_t{n} * 2 : n;
      if (off < 8 || off - 8 > r.size() || bytes > r.size() - (off - 8)) return r.invalid("text past the record");
      std::string_view raw = r.all().substr(off - 8, bytes);
      b.pic().texts.push_back(type == 84 ? Utf16LeToUtf8(raw) : platform::Cp1252ToUtf8(raw));
      b.add(VecOp::Text, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
      break;
    }
    case 81: {  // StretchDIBits
      r.skip(16);
      int32_t dx = r.i32le(), dy = r.i32le(), sx = r.i32le(), sy = r.i32le(), sw = r.i32le(), sh = r.i32le();
      uint32_t offBmi = r.u32le(), cbBmi = r.u32le(), offBits = r.u32le(), cbBits = r.u32le();
      r.skip(8);
      int32_t dw = r.i32le(), dh = r.i32le();
      if (!r) return false;
      std::string dib;
      if (!SourceDib(r, offBmi, cbBmi, offBits, cbBits, dib)) return false;
      AddDib(b, dib, {dx, dy, dw, dh, sx, sy, sw, sh});
      break;
    }
    case 76:    // BitBlt
    case 77: {  // StretchBlt
      r.skip(16);
      int32_t dx = r.i32le(), dy = r.i32le(), dw = r.i32le(), dh = r.i32le();
      const uint32_t rop = r.u32le();
      int32_t sx = r.i32le(), sy = r.i32le();
      r.skip(24 + 4 + 4);  // the source's world transform, background colour and colour usage
      uint32_t offBmi = r.u32le(), cbBmi = r.u32le(), offBits = r.u32le(), cbBits = r.u32le();
      int32_t sw = dw, sh = dh;
      if (type == 77) sw = r.i32le(), sh = r.i32le();
      if (!r) return false;
      if (cbBmi == 0) {
        // No source bitmap: the operation paints with the brush, or black or white.
        b.add(VecOp::PatBlt, {dx, dy, dw, dh, static_cast<int32_t>(rop)});
        break;
      }
      std::string dib;
      if (!SourceDib(r, offBmi, cbBmi, offBits, cbBits, dib)) return false;
      AddDib(b, dib, {dx, dy, dw, dh, sx, sy, sw, sh}, VecOp::BitmapBlt);
      break;
    }
    default: break;  // comments (EMF+ included), palettes, unknown records
  }
  return r.ok();
}

// Where a record stopped the picture: its type, its offset in the file and, when reading its
// parameters failed, what they lacked (offsets there count from the parameters' start).
std::string StoppedAt(const std::string& type, size_t at, const ByteReader& params) {
  std::string text = "record " + type + " out of bounds at " + std::to_string(at);
  if (!params.ok()) text += ": parameters " + params.failReason();
  return text;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t u = static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t lo = static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8;
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

VectorPicture ReadWmf(std::span<const uint8_t> bytes) {
  VectorPicture pic;
  ByteReader file(bytes.data(), bytes.size());
  size_t start = 0;
  bool placeable = file.u32le() == kPlaceableKey;
  if (placeable) {
    file.u16le();
    int32_t left = file.i16le(), top = file.i16le(), right = file.i16le(), bottom = file.i16le();
    if (!file) return pic;
    // The box's extent is taken as the context would after converting it: |left| + |right|.
    pic.frame.windowWidth = std::abs(left) + std::abs(right);
    pic.frame.windowHeight = std::abs(top) + std::abs(bottom);
    start = 22;
  }
  if (!file.seek(start)) return pic;
  uint16_t type = file.u16le();
  uint16_t headerWords = file.u16le();
  file.u16le();
  uint32_t sizeWords = file.u32le();
  uint16_t objects = file.u16le();
  if (!file || (type != 1 && type != 2)) return pic;
  // The size field is believed only as far as the file goes.
  size_t size = std::min<uint64_t>(uint64_t{sizeWords} * 2, bytes.size() - start);
  if (size < 18) return pic;
  pic.kind = placeable ? VecKind::PlaceableWmf : VecKind::PlainWmf;
  ByteReader r(bytes.data() + start, size);
  r.seek(std::max<size_t>(18, size_t{headerWords} * 2));
  Builder b(pic, objects);
  while (r.remaining() >= 6) {
    if (b.full()) {
      pic.stoppedAt = "too many drawing commands";
      return pic;
    }
    size_t at = r.offset();
    uint32_t words = r.u32le();
    uint16_t fn = r.u16le();
    if (words < 3 || uint64_t{words} * 2 > size - at) {
      pic.stoppedAt = "record size out of bounds at " + std::to_string(start + at);
      return pic;
    }
    ByteReader params(bytes.data() + start + at + 6, size_t{words} * 2 - 6);
    if (!WmfRecord(b, fn, params)) {
      if (fn != 0) {
        std::string type = "0x";
        ascii::AppendHex(type, static_cast<unsigned char>(fn >> 8));
        ascii::AppendHex(type, static_cast<unsigned char>(fn & 0xFF));
        pic.stoppedAt = StoppedAt(type, start + at, params);
      }
      return pic;
    }
    r.seek(at + size_t{words} * 2);
  }
  return pic;
}

VectorPicture ReadEmf(std::span<const uint8_t> bytes) {
  VectorPicture pic;
  ByteReader r(bytes.data(), bytes.size());
  uint32_t type = r.u32le();
  uint32_t headerSize = r.u32le();
  if (!r || type != kEmfHeaderRecord || headerSize < 88 || headerSize % 4 || headerSize > bytes.size()) return pic;
  auto bounds = Rect32(r);
  (void)bounds;
  auto frame = Rect32(r);
  r.skip(4 + 4 + 4 + 4);  // signature, version, bytes, records
  uint16_t handles = r.u16le();
  r.skip(2 + 4 + 4 + 4);  // reserved, description
  int32_t devW = r.i32le(), devH = r.i32le(), mmW = r.i32le(), mmH = r.i32le();
  if (!r) return pic;
  pic.kind = VecKind::Emf;
  if (mmW > 0 && mmH > 0 && devW > 0 && devH > 0) {
    // Frames in 0.01 mm to pixels of the reference device, with their signs.
    auto px = [](int32_t v, int32_t dev, int32_t mm) {
      return static_cast<int32_t>(int64_t{v} * dev / (int64_t{mm} * 100));
    };
    VecFrame& f = pic.frame;
    f.playLeft = px(frame[0], devW, mmW);
    f.playTop = px(frame[1], devH, mmH);
    f.playRight = px(frame[2], devW, mmW);
    f.playBottom = px(frame[3], devH, mmH);
    f.deviceWidth = devW;
    f.deviceHeight = devH;
    f.haveEmfHeader = true;
  }
  Builder b(pic, handles);
  r.seek(headerSize);
  while (r.remaining() >= 8) {
    if (b.full()) {
      pic.stoppedAt = "too many drawing commands";
      return pic;
    }
    size_t at = r.offset();
    uint32_t t = r.u32le();
    uint32_t size = r.u32le();
    if (size < 8 || size % 4 || size > bytes.size() - at) {
      pic.stoppedAt = "record size out of bounds at " + std::to_string(at);
      return pic;
    }
    ByteReader params(bytes.data() + at + 8, size - 8);
    if (!EmfRecord(b, t, params)) {
      if (t != 14) pic.stoppedAt = StoppedAt(std::to_string(t), at, params);
      return pic;
    }
    r.seek(at + size);
  }
  return pic;
}

}  // namespace corvane
