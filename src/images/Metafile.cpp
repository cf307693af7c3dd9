/*
 * Decodes WMF and EMF files into a VectorPicture: a list of drawing commands that refer by index
 * to its pens, brushes, fonts, texts, points and bitmaps. ReadWmf and ReadEmf check the header and
 * walk the records, giving each a reader limited to its own parameters. A table row picks the
 * handler, which appends to the picture through a Builder that also keeps the file's object table.
 * A handler returns false at the end record or on a broken bound. The picture then keeps what it
 * has so far, and stoppedAt gives the reason unless the end record was reached.
 */
#include "images/Metafile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace corvane {
namespace {

// Writes one code point in one to four bytes, chosen by its size: 0xE9 becomes C3 A9. Surrogates
// are not checked here; Utf16LeToUtf8 replaces unpaired ones before calling.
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
  // Other marks a slot as taken by an object that no command uses; only Free slots are handed out
  // by place().
  enum class Obj : uint8_t { Free, Pen, Brush, Font, Other };
  // One entry of the file's object table. The index points into the picture's pens, brushes or
  // fonts, as the kind says, and means nothing for Free and Other.
  struct Slot {
    Obj kind = Obj::Free;
    int32_t index = 0;
  };

  // The table's size comes from the file header and stays fixed. The picture is held by reference
  // and must outlive the builder.
  Builder(VectorPicture& pic, size_t tableSize) : pic_(pic), table_(tableSize) {}

  // Asked by both readers before each record, so a picture that reaches a limit ends between two
  // records; points() checks its own count as well, since one record can bring many.
  bool full() const {
    return pic_.commands.size() >= kMaxVectorCommands || pic_.points.size() >= kMaxVectorPoints;
  }
  VecCommand& add(VecOp op) { return pic_.add(op); }
  VecCommand& add(VecOp op, std::initializer_list<int32_t> args) {
    VecCommand& c = pic_.add(op);
    // Fills c.a from the front, so the list must not be longer than that array.
    std::copy(args.begin(), args.end(), c.a.begin());
    return c;
  }

  // A new object goes to the lowest free slot; with none free the creation fails and the
  // picture goes on, as a context would.
  bool place(Obj kind, int32_t index) {
    // WMF records do not name a slot, so this search must give the number the file counts on: with
    // slots 0 to 2 taken and 1 deleted, the next object becomes 1, not 3.
    for (Slot& s : table_) {
      if (s.kind == Obj::Free) {
        s = {kind, index};
        return true;
      }
    }
    return false;
  }
  // EMF records name their slot, and whatever was there is replaced. The create handlers do not
  // act on a false, so the picture goes on without the object.
  bool placeAt(size_t slot, Obj kind, int32_t index) {
    if (slot >= table_.size()) return false;
    table_[slot] = {kind, index};
    return true;
  }
  // With a slot the pen goes exactly there, as EMF asks; without one it takes the lowest free
  // slot, as WMF does. Pens are only appended to the picture, so the index in an earlier SelectPen
  // command stays right when a slot is used again.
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
    // The slot is resolved while reading, and the command carries the picture's own index.
    // Playback therefore needs no object table, and a later deletion cannot change what was
    // selected here. A Free or Other slot adds no command and is no error.
    const Slot& s = table_[slot];
    if (s.kind == Obj::Pen) add(VecOp::SelectPen, {s.index});
    if (s.kind == Obj::Brush) add(VecOp::SelectBrush, {s.index});
    if (s.kind == Obj::Font) add(VecOp::SelectFont, {s.index});
    return true;
  }
  bool remove(uint32_t slot) {
    if (slot >= table_.size()) return false;
    // Only the slot is freed. The pen, brush or font stays in the picture, because commands
    // already added may refer to it.
    table_[slot] = {};
    return true;
  }

  // Reads count points of 16-bit (x, y) or 32-bit pairs; false when the record does not hold them.
  bool points(ByteReader& r, uint32_t count, bool wide) {
    size_t each = wide ? 8 : 4;
    // Dividing the bytes left avoids an overflow from multiplying a large count: 14 bytes hold 3
    // narrow points. Both checks come before the first push, so a refusal leaves the points as
    // they were.
    if (count > r.remaining() / each) return r.invalid("point count past the record");
    if (pic_.points.size() + count > kMaxVectorPoints) return r.invalid("too many points");
    for (uint32_t i = 0; i < count; ++i) {
      int32_t x = wide ? r.i32le() : r.i16le();
      int32_t y = wide ? r.i32le() : r.i16le();
      pic_.points.push_back({x, y});
    }
    return true;
  }
  // The command covers points first to first + count - 1. Callers take first from pointCount()
  // before they call points(), since afterwards it would lie past the new ones.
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
  // 12 bytes is the smallest bitmap header there is. A shorter block is dropped without ending the
  // picture.
  if (dib.size() < 12) return;
  b.pic().dibs.emplace_back(dib.begin(), dib.end());
  VecCommand& c = b.add(op);
  // Entries 0 to 3 are the destination's x, y, width and height, 4 to 7 the source's, and 8 the
  // index of the bytes in dibs.
  std::copy(rects.begin(), rects.end(), c.a.begin());
  c.a[8] = static_cast<int32_t>(b.pic().dibs.size() - 1);
}

// An EMF record's bitmap: its header and its pixel rows, each at an offset from the record's start
// (8 bytes before the reader), kept as one packed block. False when either lies outside the record.
bool SourceDib(const ByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, std::string& dib) {
  const size_t size = r.size();
  // Each offset is tested before its length, so size - (offset - 8) cannot wrap below zero. With
  // 100 parameter bytes and an offset of 88, the block starts at 80 and may be 20 bytes long.
  if (offBmi < 8 || offBits < 8 || offBmi - 8 > size || cbBmi > size - (offBmi - 8) || offBits - 8 > size ||
      cbBits > size - (offBits - 8))
    return false;
  // The pixel rows follow the header directly, whatever lay between the two in the record.
  dib.assign(r.all().substr(offBmi - 8, cbBmi));
  dib.append(r.all().substr(offBits - 8, cbBits));
  return true;
}

// Reads the font layout both formats share: five numbers, 32 bits wide in EMF and 16 in WMF, then
// eight single bytes and the face name. The order of the reads is the order in the file.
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
    // A face name has up to 32 UTF-16 units, but a record may end sooner, so only what is left is
    // taken.
    size_t n = std::min<size_t>(64, r.remaining());
    std::string_view raw = r.bytes(n);
    // Goes by whole units: a zero byte alone is part of most Latin letters ("A" is 41 00), and
    // only two zero bytes together end the name.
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
  // Leaves one byte for the closing zero, which the memset supplies.
  face = face.substr(0, sizeof f.lfFaceName - 1);
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, face.data(), face.size());
  return f;
}

// ----- WMF records: one handler per kind of record, found through the table below ----------------

// A WMF record's row: its function number, its handler, which reads the parameters and returns
// false when they break a bound or end the picture, and the drawing operation that a handler
// shared by several records adds (the others leave it unset).
struct WmfRow;
using WmfHandler = bool (*)(Builder& b, const WmfRow& row, ByteReader& r);
struct WmfRow {
  uint16_t fn;
  WmfHandler handler;
  VecOp op{};
};

int32_t S16(ByteReader& r) { return static_cast<int32_t>(r.i16le()); }

// The false ends the loop in ReadWmf, which sees function 0 and leaves stoppedAt empty.
bool WmfEnd(Builder&, const WmfRow&, ByteReader&) { return false; }
bool WmfPlain(Builder& b, const WmfRow& row, ByteReader& r) {
  b.add(row.op);
  return r.ok();
}
bool WmfOne16(Builder& b, const WmfRow& row, ByteReader& r) {
  b.add(row.op, {S16(r)});
  return r.ok();
}
bool WmfOneU16(Builder& b, const WmfRow& row, ByteReader& r) {
  b.add(row.op, {r.u16le()});
  return r.ok();
}
bool WmfColour(Builder& b, const WmfRow& row, ByteReader& r) {
  b.add(row.op, {static_cast<int32_t>(r.u32le())});
  return r.ok();
}
// WMF stores parameters last to first, so y comes before x. The reads stand in a declaration
// because its parts run left to right; as arguments of one call their order would not be fixed.
bool WmfPoint(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t y = S16(r), x = S16(r);
  if (r) b.add(row.op, {x, y});
  return r.ok();
}
// The file has bottom, right, top, left; the command gets them as left, top, right, bottom, as
// EmfRect does.
bool WmfRect(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t bottom = S16(r), right = S16(r), top = S16(r), left = S16(r);
  if (r) b.add(row.op, {left, top, right, bottom});
  return r.ok();
}
// The corner's height and width come ahead of the box and go to the end of the arguments, width
// first.
bool WmfRoundRect(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t h = S16(r), w = S16(r);
  int32_t bottom = S16(r), right = S16(r), top = S16(r), left = S16(r);
  if (r) b.add(row.op, {left, top, right, bottom, w, h});
  return r.ok();
}
// The end point comes first in the file, then the start point, then the box. The command has box,
// start, end, the same layout EmfArc produces, so both formats can share the operation.
bool WmfArc(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t ye = S16(r), xe = S16(r), ys = S16(r), xs = S16(r);
  int32_t bottom = S16(r), right = S16(r), top = S16(r), left = S16(r);
  if (r) b.add(row.op, {left, top, right, bottom, xs, ys, xe, ye});
  return r.ok();
}
bool WmfPoly(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t n = S16(r);
  uint32_t first = b.pointCount();
  // A negative count must be refused before the cast, which would turn it into a huge one.
  if (n < 0 || !b.points(r, static_cast<uint32_t>(n), false)) return false;
  b.polyCommand(row.op, first, static_cast<uint32_t>(n));
  return r.ok();
}
bool WmfPolyPolygon(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t polys = S16(r);
  // Each polygon has a 2-byte count, so this keeps the loop below within the record.
  if (polys < 0 || static_cast<size_t>(polys) > r.remaining() / 2) return r.invalid("polygon count past the record");
  VectorPicture& pic = b.pic();
  // Marks where this record's counts begin: the command needs it, and a failure cuts the list back
  // to it so that no orphaned counts remain.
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
  // Argument 0 is the start in polyCounts and argument 1 the number of polygons; first and count
  // span the points of all of them. Counts of 3 and 4 give one run of 7 points.
  VecCommand& c = b.add(row.op, {static_cast<int32_t>(countsAt), polys});
  c.first = first;
  c.count = static_cast<uint32_t>(total);
  return r.ok();
}
bool WmfTextOut(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t n = S16(r);
  if (n < 0 || static_cast<size_t>(n) > r.remaining()) return r.invalid("text length past the record");
  std::string_view text = r.bytes(static_cast<size_t>(n));
  // The text is padded to a whole 16-bit word, so after 5 characters one byte is passed before y
  // and x.
  if (n & 1) r.skip(1);
  int32_t y = S16(r), x = S16(r);
  if (!r) return false;
  b.pic().texts.push_back(platform::Cp1252ToUtf8(text));
  b.add(row.op, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
  return r.ok();
}
// Unlike WmfTextOut, the position comes before the text. Nothing after the characters is read,
// which does no harm because ReadWmf moves on by the record's size.
bool WmfExtTextOut(Builder& b, const WmfRow& row, ByteReader& r) {
  int32_t y = S16(r), x = S16(r), n = S16(r);
  uint16_t options = r.u16le();
  if (options & 0x0006) r.skip(8);  // the opaque or clipping rectangle
  if (!r) return false;
  if (n < 0 || static_cast<size_t>(n) > r.remaining()) return r.invalid("text length past the record");
  b.pic().texts.push_back(platform::Cp1252ToUtf8(r.bytes(static_cast<size_t>(n))));
  b.add(row.op, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
  return r.ok();
}
bool WmfCreatePen(Builder& b, const WmfRow&, ByteReader& r) {
  VecPen pen;
  pen.style = r.u16le();
  pen.width = S16(r);
  // The width is stored as a point of which only x counts. Its y must still be read, or the colour
  // would start two bytes early.
  S16(r);
  pen.color = r.u32le();
  if (!r) return false;
  b.addPen(pen);
  return r.ok();
}
bool WmfCreateBrush(Builder& b, const WmfRow&, ByteReader& r) {
  VecBrush brush;
  brush.style = r.u16le();
  brush.color = r.u32le();
  brush.hatch = r.u16le();
  if (!r) return false;
  b.addBrush(brush);
  return r.ok();
}
bool WmfCreateFont(Builder& b, const WmfRow&, ByteReader& r) {
  LogFont f = ReadLogFont(r, false);
  if (!r) return false;
  b.addFont(f);
  return r.ok();
}
// Objects this player does not draw with still take their slot, so later indices stay right.
bool WmfOtherObject(Builder& b, const WmfRow&, ByteReader& r) {
  b.place(Builder::Obj::Other, 0);
  return r.ok();
}
// An index outside the table ends the picture.
bool WmfSelect(Builder& b, const WmfRow&, ByteReader& r) { return b.select(r.u16le()) && r.ok(); }
bool WmfDelete(Builder& b, const WmfRow&, ByteReader& r) { return b.remove(r.u16le()) && r.ok(); }
bool WmfStretchDib(Builder& b, const WmfRow&, ByteReader& r) {
  // The raster operation and the colour usage, read only to reach the sizes.
  r.u32le();
  r.u16le();
  int32_t sh = S16(r), sw = S16(r), sy = S16(r), sx = S16(r);
  int32_t dh = S16(r), dw = S16(r), dy = S16(r), dx = S16(r);
  if (!r) return false;
  // All that is left of the record is the bitmap, its header and pixels in one block.
  AddDib(b, r.bytes(r.remaining()), {dx, dy, dw, dh, sx, sy, sw, sh});
  return r.ok();
}
bool WmfDibStretchBlt(Builder& b, const WmfRow&, ByteReader& r) {
  const uint32_t rop = r.u32le();
  int32_t sh = S16(r), sw = S16(r), sy = S16(r), sx = S16(r);
  // Without a bitmap the record carries one reserved word before the destination.
  const bool pattern = r.remaining() == 10;
  // Ten bytes are the reserved word and four 16-bit destination values. With a bitmap the
  // destination follows at once and the bitmap's bytes come after it.
  if (pattern) r.u16le();
  int32_t dh = S16(r), dw = S16(r), dy = S16(r), dx = S16(r);
  if (!r) return false;
  if (pattern) b.add(VecOp::PatBlt, {dx, dy, dw, dh, static_cast<int32_t>(rop)});
  else AddDib(b, r.bytes(r.remaining()), {dx, dy, dw, dh, sx, sy, sw, sh}, VecOp::BitmapBlt);
  return r.ok();
}
// Works as WmfDibStretchBlt, except that the record has a single size, which serves as both the
// destination's and the source's.
bool WmfDibBitBlt(Builder& b, const WmfRow&, ByteReader& r) {
  const uint32_t rop = r.u32le();
  int32_t sy = S16(r), sx = S16(r);
  const bool pattern = r.remaining() == 10;
  if (pattern) r.u16le();
  int32_t h = S16(r), w = S16(r), dy = S16(r), dx = S16(r);
  if (!r) return false;
  if (pattern) b.add(VecOp::PatBlt, {dx, dy, w, h, static_cast<int32_t>(rop)});
  else AddDib(b, r.bytes(r.remaining()), {dx, dy, w, h, sx, sy, w, h}, VecOp::BitmapBlt);
  return r.ok();
}
// Gives the same argument layout as the blits without a bitmap: x, y, width, height and the raster
// operation in entry 4.
bool WmfPatBlt(Builder& b, const WmfRow& row, ByteReader& r) {
  const uint32_t rop = r.u32le();
  int32_t h = S16(r), w = S16(r), y = S16(r), x = S16(r);
  if (!r) return false;
  b.add(row.op, {x, y, w, h, static_cast<int32_t>(rop)});
  return r.ok();
}

// Records not in the table (palettes, escapes, records without a drawing of their own) are
// passed over.
constexpr WmfRow kWmfRows[] = {
    {0x0000, WmfEnd},  // end of the metafile
    {0x0103, WmfOne16, VecOp::SetMapMode},
    {0x020B, WmfPoint, VecOp::SetWindowOrg},
    {0x020C, WmfPoint, VecOp::SetWindowExt},
    {0x020D, WmfPoint, VecOp::SetViewportOrg},
    {0x020E, WmfPoint, VecOp::SetViewportExt},
    {0x001E, WmfPlain, VecOp::SaveDC},
    {0x0127, WmfOne16, VecOp::RestoreDC},
    {0x0209, WmfColour, VecOp::SetTextColor},
    {0x0201, WmfColour, VecOp::SetBkColor},
    {0x0102, WmfOne16, VecOp::SetBkMode},
    {0x012E, WmfOneU16, VecOp::SetTextAlign},
    {0x0106, WmfOne16, VecOp::SetPolyFillMode},
    {0x0416, WmfRect, VecOp::IntersectClipRect},
    {0x0213, WmfPoint, VecOp::LineTo},
    {0x0214, WmfPoint, VecOp::MoveTo},
    {0x041B, WmfRect, VecOp::Rectangle},
    {0x0418, WmfRect, VecOp::Ellipse},
    {0x061C, WmfRoundRect, VecOp::RoundRect},
    {0x0817, WmfArc, VecOp::Arc},
    {0x081A, WmfArc, VecOp::Pie},
    {0x0830, WmfArc, VecOp::Chord},
    {0x0325, WmfPoly, VecOp::Polyline},
    {0x0324, WmfPoly, VecOp::Polygon},
    {0x0538, WmfPolyPolygon, VecOp::PolyPolygon},
    {0x0521, WmfTextOut, VecOp::Text},
    {0x0A32, WmfExtTextOut, VecOp::Text},
    {0x02FA, WmfCreatePen},
    {0x02FC, WmfCreateBrush},
    {0x02FB, WmfCreateFont},
    {0x00F7, WmfOtherObject},
    {0x0142, WmfOtherObject},
    {0x01F9, WmfOtherObject},
    {0x06FF, WmfOtherObject},
    {0x012D, WmfSelect},
    {0x01F0, WmfDelete},
    {0x0F43, WmfStretchDib},     // StretchDIBits
    {0x0B41, WmfDibStretchBlt},  // DibStretchBlt
    {0x0940, WmfDibBitBlt},      // DibBitBlt
    {0x061D, WmfPatBlt, VecOp::PatBlt},  // PatBlt
};

// One WMF record; false when it breaks a bound or ends the picture.
bool WmfRecord(Builder& b, uint16_t fn, ByteReader& r) {
  // A function without a row leaves the reader untouched and counts as success, so ReadWmf steps
  // over it.
  for (const WmfRow& row : kWmfRows)
    if (row.fn == fn) return row.handler(b, row, r);
  return r.ok();
}

// Reads the 32-bit rectangle of an EMF record.
std::array<int32_t, 4> Rect32(ByteReader& r) {
  // EMF stores rectangles forwards, left first, unlike WMF.
  int32_t l = r.i32le(), t = r.i32le(), rt = r.i32le(), bt = r.i32le();
  return {l, t, rt, bt};
}

// Stock brushes 0 to 4 run from white to black; any other number gives style 1, the brush that
// paints nothing, which EmfSelectObject uses for 5.
VecBrush StockBrush(uint32_t n) {
  static constexpr uint32_t kGrey[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  if (n <= 4) return {0, kGrey[n], 0};
  return {1, 0, 0};
}

// ----- EMF records: one handler per kind of record, found through the table below ----------------

// An EMF record's row, as a WMF record's: its type, its handler and the drawing operation that a
// handler shared by several records adds.
struct EmfRow;
using EmfHandler = bool (*)(Builder& b, const EmfRow& row, ByteReader& r);
struct EmfRow {
  uint32_t type;
  EmfHandler handler;
  VecOp op{};
};

// As WmfEnd: false without an error, and ReadEmf leaves stoppedAt empty for type 14.
bool EmfEnd(Builder&, const EmfRow&, ByteReader&) { return false; }
bool EmfPlain(Builder& b, const EmfRow& row, ByteReader& r) {
  b.add(row.op);
  return r.ok();
}
bool EmfOne(Builder& b, const EmfRow& row, ByteReader& r) {
  b.add(row.op, {r.i32le()});
  return r.ok();
}
bool EmfPoint(Builder& b, const EmfRow& row, ByteReader& r) {
  int32_t x = r.i32le(), y = r.i32le();
  if (r) b.add(row.op, {x, y});
  return r.ok();
}
bool EmfRect(Builder& b, const EmfRow& row, ByteReader& r) {
  auto v = Rect32(r);
  if (r) b.add(row.op, {v[0], v[1], v[2], v[3]});
  return r.ok();
}
bool EmfTransform(Builder& b, const EmfRow& row, ByteReader& r) {
  // Collects the matrix apart from the picture, so a record that is too short adds no command.
  VecCommand c;
  for (float& f : c.m) {
    uint32_t bits = r.u32le();
    // The file holds the float's bits; copying them keeps the value, where a cast from the integer
    // would convert it.
    std::memcpy(&f, &bits, sizeof f);
  }
  // Only ModifyWorldTransform has a mode in its record. The other operation gets 4, so entry 0 is
  // filled for both.
  int32_t mode = row.op == VecOp::ModifyWorldTransform ? static_cast<int32_t>(r.u32le()) : 4;
  if (!r) return false;
  VecCommand& out = b.add(row.op, {mode});
  out.m = c.m;
  return r.ok();
}
bool EmfSelectObject(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t index = r.u32le();
  if (!r) return false;
  // The top bit marks a stock object, which has no slot in the table: 0x80000005 is stock object
  // 5.
  if (index & 0x80000000u) {
    uint32_t stock = index & 0x7FFFFFFF;
    VectorPicture& pic = b.pic();
    if (stock <= 5) {
      // Stock brushes are not in the file's table, so each selection appends its own copy for the
      // command to refer to.
      pic.brushes.push_back(StockBrush(stock));
      b.add(VecOp::SelectBrush, {static_cast<int32_t>(pic.brushes.size() - 1)});
    } else if (stock >= 6 && stock <= 8) {
      // 6 is the white pen, 7 the black one and 8 the pen that draws nothing, style 5. Stock
      // numbers above 8, such as fonts, add no command and the picture goes on.
      pic.pens.push_back({stock == 8 ? 5u : 0u, 0, stock == 6 ? 0xFFFFFFu : 0u});
      b.add(VecOp::SelectPen, {static_cast<int32_t>(pic.pens.size() - 1)});
    }
    return r.ok();
  }
  return b.select(index);
}
bool EmfDeleteObject(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t index = r.u32le();
  return r.ok() && b.remove(index);
}
bool EmfCreatePen(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t slot = r.u32le();
  VecPen pen;
  pen.style = r.u32le();
  pen.width = r.i32le();
  r.i32le();
  pen.color = r.u32le();
  // Entry 0 of an EMF object table stands for the metafile itself, so no object may be created
  // there.
  if (!r || slot == 0) return false;
  b.addPen(pen, slot);
  return r.ok();
}
// ExtCreatePen: the logical pen follows five offsets and sizes.
bool EmfExtCreatePen(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t slot = r.u32le();
  r.skip(16);
  VecPen pen;
  pen.style = r.u32le();
  pen.width = static_cast<int32_t>(r.u32le());
  r.u32le();  // brush style
  pen.color = r.u32le();
  if (!r || slot == 0) return false;
  b.addPen(pen, slot);
  return r.ok();
}
bool EmfCreateBrush(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t slot = r.u32le();
  VecBrush brush;
  brush.style = r.u32le();
  brush.color = r.u32le();
  brush.hatch = r.u32le();
  if (!r || slot == 0) return false;
  b.addBrush(brush, slot);
  return r.ok();
}
bool EmfCreateFont(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t slot = r.u32le();
  // The wide form: 32-bit numbers and a UTF-16 face name. Bytes after the name are left unread.
  LogFont f = ReadLogFont(r, true);
  if (!r || slot == 0) return false;
  b.addFont(f, slot);
  return r.ok();
}
// Palettes and brushes made from bitmaps take their slot; nothing draws with them.
bool EmfOtherObject(Builder& b, const EmfRow&, ByteReader& r) {
  uint32_t slot = r.u32le();
  if (!r || slot == 0) return false;
  b.placeAt(slot, Builder::Obj::Other, 0);
  return r.ok();
}
bool EmfRoundRect(Builder& b, const EmfRow& row, ByteReader& r) {
  auto v = Rect32(r);
  int32_t w = r.i32le(), h = r.i32le();
  if (r) b.add(row.op, {v[0], v[1], v[2], v[3], w, h});
  return r.ok();
}
// Here the start point comes before the end point, the opposite of the WMF record, and no
// reordering is needed.
bool EmfArc(Builder& b, const EmfRow& row, ByteReader& r) {
  auto v = Rect32(r);
  int32_t xs = r.i32le(), ys = r.i32le(), xe = r.i32le(), ye = r.i32le();
  if (r) b.add(row.op, {v[0], v[1], v[2], v[3], xs, ys, xe, ye});
  return r.ok();
}
// Poly records with 32-bit points (types below 85) and their 16-bit forms.
bool EmfPoly(Builder& b, const EmfRow& row, ByteReader& r) {
  const bool wide = row.type < 85;
  // Passes the record's bounding rectangle, which is not used.
  r.skip(16);
  uint32_t n = r.u32le();
  uint32_t first = b.pointCount();
  if (!r || !b.points(r, n, wide)) return false;
  b.polyCommand(row.op, first, n);
  return r.ok();
}
bool EmfPolyPoly(Builder& b, const EmfRow& row, ByteReader& r) {
  // Types 7 and 8 have 32-bit points, 90 and 91 their 16-bit forms.
  const bool wide = row.type < 90;
  r.skip(16);
  uint32_t polys = r.u32le(), total = r.u32le();
  // Each count takes four bytes, so the loop cannot run past the record.
  if (!r || polys > r.remaining() / 4) return r.invalid("polygon count past the record");
  VectorPicture& pic = b.pic();
  size_t countsAt = pic.polyCounts.size();
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    uint32_t n = r.u32le();
    sum += n;
    // The list is signed, hence the limit. A limited count never stays: the sum would then be more
    // points than a record with a 32-bit size can hold, and the check below removes the counts
    // again.
    pic.polyCounts.push_back(static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX)));
  }
  uint32_t first = b.pointCount();
  // The sum is kept in 64 bits so that it cannot wrap round to match the total: 0xFFFFFFFF and 4
  // would make 3 in 32 bits.
  if (sum != total || !b.points(r, total, wide)) {
    pic.polyCounts.resize(countsAt);
    return false;
  }
  VecCommand& c = b.add(row.op, {static_cast<int32_t>(countsAt), static_cast<int32_t>(polys)});
  c.first = first;
  c.count = total;
  return r.ok();
}
// ExtTextOutA (83) and ExtTextOutW (84). The text's offsets count from the record's start,
// which is 8 bytes before the reader.
bool EmfExtTextOut(Builder& b, const EmfRow& row, ByteReader& r) {
  const bool utf16 = row.type == 84;
  // The bounding rectangle, then the graphics mode and the two scales.
  r.skip(16 + 12);
  int32_t x = r.i32le(), y = r.i32le();
  uint32_t n = r.u32le(), off = r.u32le();
  if (!r) return false;
  // Widened before doubling, as the length is counted in UTF-16 units.
  size_t bytes = utf16 ? size_t{n} * 2 : n;
  // Tests the offset before the length, as SourceDib does. An offset of 76 with 5 UTF-16 units
  // means bytes 68 to 77 of the parameters.
  if (off < 8 || off - 8 > r.size() || bytes > r.size() - (off - 8)) return r.invalid("text past the record");
  std::string_view raw = r.all().substr(off - 8, bytes);
  b.pic().texts.push_back(utf16 ? Utf16LeToUtf8(raw) : platform::Cp1252ToUtf8(raw));
  b.add(row.op, {x, y, static_cast<int32_t>(b.pic().texts.size() - 1)});
  return r.ok();
}
bool EmfStretchDib(Builder& b, const EmfRow&, ByteReader& r) {
  r.skip(16);
  int32_t dx = r.i32le(), dy = r.i32le(), sx = r.i32le(), sy = r.i32le(), sw = r.i32le(), sh = r.i32le();
  uint32_t offBmi = r.u32le(), cbBmi = r.u32le(), offBits = r.u32le(), cbBits = r.u32le();
  // The colour usage and the raster operation stand between the bitmap's offsets and the
  // destination size, so the size can be read only now.
  r.skip(8);
  int32_t dw = r.i32le(), dh = r.i32le();
  if (!r) return false;
  std::string dib;
  if (!SourceDib(r, offBmi, cbBmi, offBits, cbBits, dib)) return false;
  AddDib(b, dib, {dx, dy, dw, dh, sx, sy, sw, sh});
  return r.ok();
}
// BitBlt (76) and StretchBlt (77), which adds the source's size.
bool EmfBlt(Builder& b, const EmfRow& row, ByteReader& r) {
  r.skip(16);
  int32_t dx = r.i32le(), dy = r.i32le(), dw = r.i32le(), dh = r.i32le();
  const uint32_t rop = r.u32le();
  int32_t sx = r.i32le(), sy = r.i32le();
  r.skip(24 + 4 + 4);  // the source's world transform, background colour and colour usage
  uint32_t offBmi = r.u32le(), cbBmi = r.u32le(), offBits = r.u32le(), cbBits = r.u32le();
  // BitBlt does not scale, so the source is as large as the destination; StretchBlt replaces both
  // values with its own.
  int32_t sw = dw, sh = dh;
  if (row.type == 77) sw = r.i32le(), sh = r.i32le();
  if (!r) return false;
  if (cbBmi == 0) {
    // No source bitmap: the operation paints with the brush, or black or white.
    b.add(VecOp::PatBlt, {dx, dy, dw, dh, static_cast<int32_t>(rop)});
    return r.ok();
  }
  std::string dib;
  if (!SourceDib(r, offBmi, cbBmi, offBits, cbBits, dib)) return false;
  AddDib(b, dib, {dx, dy, dw, dh, sx, sy, sw, sh}, VecOp::BitmapBlt);
  return r.ok();
}

// Records not in the table (comments, EMF+ included, palettes, unknown records) are passed over.
constexpr EmfRow kEmfRows[] = {
    {14, EmfEnd},  // end of file
    {9, EmfPoint, VecOp::SetWindowExt},
    {10, EmfPoint, VecOp::SetWindowOrg},
    {11, EmfPoint, VecOp::SetViewportExt},
    {12, EmfPoint, VecOp::SetViewportOrg},
    {17, EmfOne, VecOp::SetMapMode},
    {18, EmfOne, VecOp::SetBkMode},
    {19, EmfOne, VecOp::SetPolyFillMode},
    {22, EmfOne, VecOp::SetTextAlign},
    {24, EmfOne, VecOp::SetTextColor},
    {25, EmfOne, VecOp::SetBkColor},
    {27, EmfPoint, VecOp::MoveTo},
    {54, EmfPoint, VecOp::LineTo},
    {30, EmfRect, VecOp::IntersectClipRect},
    {33, EmfPlain, VecOp::SaveDC},
    {34, EmfOne, VecOp::RestoreDC},
    {35, EmfTransform, VecOp::SetWorldTransform},
    {36, EmfTransform, VecOp::ModifyWorldTransform},
    {37, EmfSelectObject},
    {40, EmfDeleteObject},
    {38, EmfCreatePen},
    {95, EmfExtCreatePen},
    {39, EmfCreateBrush},
    {82, EmfCreateFont},
    {49, EmfOtherObject},
    {93, EmfOtherObject},
    {94, EmfOtherObject},
    {42, EmfRect, VecOp::Ellipse},
    {43, EmfRect, VecOp::Rectangle},
    {44, EmfRoundRect, VecOp::RoundRect},
    {45, EmfArc, VecOp::Arc},
    {46, EmfArc, VecOp::Chord},
    {47, EmfArc, VecOp::Pie},
    {2, EmfPoly, VecOp::PolyBezier},
    {3, EmfPoly, VecOp::Polygon},
    {4, EmfPoly, VecOp::Polyline},
    {5, EmfPoly, VecOp::PolyBezierTo},
    {6, EmfPoly, VecOp::PolylineTo},
    {85, EmfPoly, VecOp::PolyBezier},
    {86, EmfPoly, VecOp::Polygon},
    {87, EmfPoly, VecOp::Polyline},
    {88, EmfPoly, VecOp::PolyBezierTo},
    {89, EmfPoly, VecOp::PolylineTo},
    {7, EmfPolyPoly, VecOp::PolyPolyline},
    {8, EmfPolyPoly, VecOp::PolyPolygon},
    {90, EmfPolyPoly, VecOp::PolyPolyline},
    {91, EmfPolyPoly, VecOp::PolyPolygon},
    {59, EmfPlain, VecOp::BeginPath},
    {60, EmfPlain, VecOp::EndPath},
    {61, EmfPlain, VecOp::CloseFigure},
    {62, EmfPlain, VecOp::FillPath},
    {63, EmfPlain, VecOp::StrokeAndFillPath},
    {64, EmfPlain, VecOp::StrokePath},
    {83, EmfExtTextOut, VecOp::Text},
    {84, EmfExtTextOut, VecOp::Text},
    {81, EmfStretchDib},  // StretchDIBits
    {76, EmfBlt},         // BitBlt
    {77, EmfBlt},         // StretchBlt
};

bool EmfRecord(Builder& b, uint32_t type, ByteReader& r) {
  // As in WmfRecord, a type without a row is no error and the reader moves to the next record.
  for (const EmfRow& row : kEmfRows)
    if (row.type == type) return row.handler(b, row, r);
  return r.ok();
}

// Where a record stopped the picture: its type, its offset in the file and, when reading its
// parameters failed, what they lacked (offsets there count from the parameters' start).
std::string StoppedAt(const std::string& type, size_t at, const ByteReader& params) {
  // Gives, for example, "record 84 out of bounds at 108". The second part is added only if the
  // parameter reader itself failed; an object index outside the table, for one, leaves it in
  // order.
  std::string text = "record " + type + " out of bounds at " + std::to_string(at);
  if (!params.ok()) text += ": parameters " + params.failReason();
  return text;
}

}  // namespace

// Converts little-endian UTF-16 to UTF-8. A single byte left at the end is ignored, and a zero
// unit is converted like any other, so callers cut the text themselves.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t u = static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t lo = static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8;
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // step of 2 passes the second half.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // An unpaired half becomes U+FFFD; the unit after it is then read on its own.
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

VectorPicture ReadWmf(std::span<const uint8_t> bytes) {
  VectorPicture pic;
  ByteReader file(bytes.data(), bytes.size());
  size_t start = 0;
  // The placeable header is optional, and its key tells whether it is there.
  bool placeable = file.u32le() == kPlaceableKey;
  if (placeable) {
    file.u16le();
    int32_t left = file.i16le(), top = file.i16le(), right = file.i16le(), bottom = file.i16le();
    if (!file) return pic;
    // The box's extent is taken as the context would after converting it: |left| + |right|.
    pic.frame.windowWidth = std::abs(left) + std::abs(right);
    // A top of -50 and a bottom of 200 give 250.
    pic.frame.windowHeight = std::abs(top) + std::abs(bottom);
    // The placeable header is 22 bytes long; the 8 after the box are not read.
    start = 22;
  }
  // Also takes a plain file back to 0, as the key test has used up its first four bytes.
  if (!file.seek(start)) return pic;
  uint16_t type = file.u16le();
  uint16_t headerWords = file.u16le();
  file.u16le();
  uint32_t sizeWords = file.u32le();
  uint16_t objects = file.u16le();
  if (!file || (type != 1 && type != 2)) return pic;
  // The size field is believed only as far as the file goes.
  size_t size = std::min<uint64_t>(uint64_t{sizeWords} * 2, bytes.size() - start);
  // 18 bytes are the nine words of the standard header.
  if (size < 18) return pic;
  // Set only once the header has passed, so an earlier return leaves the kind at its default.
  pic.kind = placeable ? VecKind::PlaceableWmf : VecKind::PlainWmf;
  ByteReader r(bytes.data() + start, size);
  // The first record follows the header at the length it states, but never inside the 18 bytes
  // just read.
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
    // The size counts 16-bit words, its own three included, so less than 3 could not move the loop
    // forward. The product is made in 64 bits: 0x80000003 words would wrap to 6 bytes in 32.
    if (words < 3 || uint64_t{words} * 2 > size - at) {
      pic.stoppedAt = "record size out of bounds at " + std::to_string(start + at);
      return pic;
    }
    // Starts after the size and function and ends with the record, so no handler can read into the
    // next one.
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
    // Moves on by the stated size, not by what the handler read. Running out of data without an
    // end record also ends the loop, with no reason given.
    r.seek(at + size_t{words} * 2);
  }
  return pic;
}

VectorPicture ReadEmf(std::span<const uint8_t> bytes) {
  VectorPicture pic;
  ByteReader r(bytes.data(), bytes.size());
  uint32_t type = r.u32le();
  uint32_t headerSize = r.u32le();
  // 88 bytes is the basic EMF header; longer ones are accepted if they are a multiple of four and
  // fit in the file.
  if (!r || type != kEmfHeaderRecord || headerSize < 88 || headerSize % 4 || headerSize > bytes.size()) return pic;
  auto bounds = Rect32(r);
  (void)bounds;
  auto frame = Rect32(r);
  r.skip(4 + 4 + 4 + 4);  // signature, version, bytes, records
  // The number of table entries, with the reserved entry 0 among them.
  uint16_t handles = r.u16le();
  r.skip(2 + 4 + 4 + 4);  // reserved, description
  int32_t devW = r.i32le(), devH = r.i32le(), mmW = r.i32le(), mmH = r.i32le();
  if (!r) return pic;
  pic.kind = VecKind::Emf;
  // Zero sizes cannot be divided by. The records are still read then, but the frame stays unset
  // and haveEmfHeader is not raised.
  if (mmW > 0 && mmH > 0 && devW > 0 && devH > 0) {
    // Frames in 0.01 mm to pixels of the reference device, with their signs.
    auto px = [](int32_t v, int32_t dev, int32_t mm) {
      // An edge at 21000, or 210 mm, on a device 1920 pixels and 480 mm wide gives 21000 * 1920 /
      // 48000 = 840. The product needs 64 bits for large frames.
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
  // Goes to the end of the header by its stated size, past extensions that are not read.
  r.seek(headerSize);
  while (r.remaining() >= 8) {
    if (b.full()) {
      pic.stoppedAt = "too many drawing commands";
      return pic;
    }
    size_t at = r.offset();
    uint32_t t = r.u32le();
    uint32_t size = r.u32le();
    // The size includes the 8 bytes of type and size, so a smaller one is refused; 0 would read
    // the same record for ever.
    if (size < 8 || size % 4 || size > bytes.size() - at) {
      pic.stoppedAt = "record size out of bounds at " + std::to_string(at);
      return pic;
    }
    // The parameters start 8 bytes into the record, which is why offsets stored in a record are
    // reduced by 8 where they are used.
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
