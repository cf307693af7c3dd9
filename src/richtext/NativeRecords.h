/*
 * Turns formatting records into little-endian bytes and back. Each record type has a template that
 * names its fields in stored order and calls the same method names on whichever IO it gets: a
 * FieldWriter stores the fields, a FieldReader fills them in. Both classes keep only a reference
 * to a byte stream, which must outlive them and which holds the position, so one list can follow
 * another on the same stream. The order and width of the calls are the format itself: moving or
 * resizing one shifts every field after it.
 */
#pragma once
// The stored layout of each formatting record, written once as a list of fields that both the
// writer and the reader walk; a record is never copied as a struct.
#include <cstring>
#include <string>

#include "foundation/ByteReader.h"
#include "richtext/NativeDocument.h"

namespace richtext {

// FontFields gives 88 bytes, the link length 4 and FontFieldsAfterLink 28, which makes 120.
// ComputeNativeSize multiplies this by the number of fonts, so a field added to the lists needs a
// new size here too.
inline constexpr size_t kFontRecordSize = 120;
inline constexpr size_t kOldFontRecordSize = 100;
inline constexpr size_t kOldestFontRecordSize = 34;
inline constexpr size_t kParaRecordSize = 72;
inline constexpr size_t kTabRecordSize = 184;
inline constexpr size_t kSectionRecordSize = 68;
inline constexpr size_t kRowRecordSize = 104;
inline constexpr size_t kCellRecordSize = 92;
inline constexpr size_t kFrameRecordSize = 86;
inline constexpr size_t kStyleRecordSize = 192;
// Six 32-bit fields and three single bytes come to 27; the held bytes make up the rest.
inline constexpr size_t kBulletRecordSize = 55;
inline constexpr size_t kTagRecordSize = 28;
inline constexpr size_t kAnimationRecordSize = 52;

// Writes fields in order.
class FieldWriter {
 public:
  explicit FieldWriter(corvane::ByteWriter& w) : w_(w) {}
  void u8(uint8_t v) { w_.u8(v); }
  void u16(uint16_t v) { w_.u16le(v); }
  void i16(int16_t v) { w_.i16le(v); }
  void u32(uint32_t v) { w_.u32le(v); }
  void i32(int32_t v) { w_.i32le(v); }
  // The bit pattern goes out as an integer, so FieldReader::f32 gets back the same bits and floats
  // share the byte order of the other fields.
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    w_.u32le(bits);
  }
  // No count is stored. N comes from the array type, so resizing a held array changes the length
  // of the record.
  template <size_t N>
  void held(const std::array<uint8_t, N>& a) {
    for (uint8_t b : a) w_.u8(b);
  }
  template <size_t N>
  void held(const std::array<int32_t, N>& a) {
    for (int32_t v : a) w_.i32le(v);
  }
  // A NUL-terminated name in a field of n bytes, zero after the terminator.
  void name(const std::string& s, size_t n) { w_.fixedString(s, n); }
  void zeros(size_t n) { w_.zeros(n); }
  // The font's 32-byte name field: up to 31 characters, zeros, and byte 31 as the document held
  // it (a name of 31 characters needs that byte as its terminator).
  void typeface(const std::string& s, uint8_t byte31) {
    // For "Arial" len is 5: 5 characters, 26 zeros and byte31 make 32 bytes. A name of 40
    // characters is cut to 31, gets no zeros and ends with a 0 byte.
    size_t len = s.size() < 31 ? s.size() : 31;
    w_.bytes(std::string_view(s).substr(0, len));
    w_.zeros(31 - len);
    w_.u8(len == 31 ? 0 : byte31);
  }

 private:
  corvane::ByteWriter& w_;
};

// Reads fields in order from a record image that is always as long as the record.
class FieldReader {
 public:
  explicit FieldReader(corvane::ByteReader& r) : r_(r) {}
  void u8(uint8_t& v) { v = r_.u8(); }
  void u16(uint16_t& v) { v = r_.u16le(); }
  void i16(int16_t& v) { v = r_.i16le(); }
  void u32(uint32_t& v) { v = r_.u32le(); }
  void i32(int32_t& v) { v = r_.i32le(); }
  void f32(float& v) {
    uint32_t bits = r_.u32le();
    std::memcpy(&v, &bits, sizeof v);
  }
  template <size_t N>
  void held(std::array<uint8_t, N>& a) {
    for (uint8_t& b : a) b = r_.u8();
  }
  template <size_t N>
  void held(std::array<int32_t, N>& a) {
    for (int32_t& v : a) v = r_.i32le();
  }
  void name(std::string& s, size_t n) { s = r_.fixedString(n); }
  // The skipped bytes are not checked; nonzero ones are lost, and FieldWriter puts zeros in their
  // place.
  void zeros(size_t n) { r_.skip(n); }
  void typeface(std::string& s, uint8_t& byte31) {
    s = r_.fixedString(31);
    byte31 = r_.u8();
  }

 private:
  corvane::ByteReader& r_;
};

// The font record without its picture block. The name field keeps its byte 31 as held.
template <class IO, class R>
void FontFields(IO& io, R& f) {
  io.u32(f.style);
  io.i32(f.pointSize);
  io.typeface(f.typeface, f.nameByte31);
  io.i32(f.pictureKind);
  io.u32(f.textColour);
  io.i32(f.naturalWidth);
  io.i32(f.naturalHeight);
  io.i32(f.objectKind);
  io.u32(f.objectSize);
  io.u32(f.backColour);
  io.i32(f.fieldKind);
  io.i32(f.pictureAlign);
  io.i32(f.auxId);
  io.i32(f.charStyle);
  io.u32(f.held84);
}
// Offset 88 (the link name length) sits between these two halves; the caller handles it.
template <class IO, class R>
void FontFieldsAfterLink(IO& io, R& f) {
  io.i32(f.floatAlign);
  io.i32(f.frameId);
  io.i32(f.expansion);
  io.zeros(16);
}

// PutPicture writes this record inline, at the end of a picture block, not in a table of its own.
template <class IO, class R>
void AnimationFields(IO& io, R& a) {
  io.i32(a.firstFrame);
  io.i32(a.nextFrame);
  io.i32(a.loopsLeft);
  io.i32(a.loops);
  io.i32(a.delay);
  io.i32(a.ownId);
  io.i32(a.counter);
  io.held(a.held);
}

template <class IO, class R>
void ParaFields(IO& io, R& p) {
  io.i32(p.leftIndent);
  io.i32(p.rightIndent);
  io.i32(p.firstIndent);
  io.u32(p.flags);
  io.i32(p.tabId);
  io.i32(p.bulletId);
  io.i32(p.shading);
  io.u32(p.flags2);
  io.i32(p.spaceBefore);
  io.i32(p.spaceAfter);
  io.i32(p.lineSpacing);
  io.u32(p.held44);
  io.i32(p.styleId);
  io.u32(p.backColour);
  // The fourteen 32-bit fields above come to 56 bytes; these 16 complete the 72.
  io.zeros(16);
}

// The three arrays go out whole whatever count says, so all tab records have the same length.
template <class IO, class R>
void TabFields(IO& io, R& t) {
  io.u32(t.count);
  io.held(t.position);
  io.held(t.kind);
  io.held(t.leader);
}

template <class IO, class R>
void SectionFields(IO& io, R& s) {
  io.u32(s.inUse);
  io.f32(s.leftMargin);
  io.f32(s.rightMargin);
  io.f32(s.topMargin);
  io.f32(s.bottomMargin);
  io.i32(s.columns);
  io.f32(s.columnSpace);
  io.i32(s.firstLine);
  io.i32(s.lastLine);
  io.i32(s.orientation);
  io.u32(s.flags);
  io.held(s.held44);
  // This 16-bit field sits at offset 52 and puts the next two floats at 54 and 58, where a plain
  // struct would normally insert padding.
  io.i16(s.firstPage);
  io.f32(s.headerDistance);
  io.f32(s.footerDistance);
  io.i16(s.firstBin);
  io.i16(s.otherBin);
  io.u16(s.held66);
}

template <class IO, class R>
void RowFields(IO& io, R& r) {
  // The braced list deduces a single pointer type, so its fields must all have the same type.
  // Twenty of them give 80 bytes, the offset at which held80 starts.
  for (auto* v : {&r.inUse, &r.held4, &r.firstCell, &r.lastCell, &r.held16, &r.held20, &r.prevRow, &r.nextRow,
                  &r.left, &r.flags, &r.gap, &r.borderFlags, &r.borderTop, &r.borderBottom, &r.borderLeft,
                  &r.borderRight, &r.held64, &r.held68, &r.pageOffset, &r.height})
    io.i32(*v);
  io.held(r.held80);
}

template <class IO, class R>
void CellFields(IO& io, R& c) {
  for (auto* v : {&c.inUse, &c.rowId, &c.nextCell, &c.prevCell, &c.left, &c.width, &c.borderFlags, &c.borderTop,
                  &c.borderBottom, &c.borderLeft, &c.borderRight})
    io.i32(*v);
  io.held(c.held44);
  for (auto* v : {&c.shading, &c.flags, &c.rowSpan, &c.colSpan}) io.i32(*v);
  // Unsigned, so it cannot join the pointer lists of signed fields and needs its own call at its
  // place in the order.
  io.u32(c.backColour);
  io.held(c.held80);
}

template <class IO, class R>
void FrameFields(IO& io, R& f) {
  for (auto* v : {&f.inUse, &f.x, &f.held8, &f.y, &f.width, &f.margin, &f.drawHeight, &f.height, &f.distance,
                  &f.held36, &f.flags, &f.held44, &f.lineDirection})
    io.i32(*v);
  io.u32(f.fillColour);
  for (auto* v : {&f.fillPattern, &f.lineWidth, &f.held64}) io.i32(*v);
  io.u32(f.lineColour);
  io.i32(f.held72);
  io.i32(f.stackHeight);
  io.held(f.held80);
}

template <class IO, class R>
void StyleFields(IO& io, R& s) {
  io.u32(s.inUse);
  io.name(s.name, 64);
  io.i32(s.kind);
  // Goes through name(), so the last byte of this 32-byte field is not held separately as it is in
  // the font record.
  io.name(s.typeface, 32);
  io.i32(s.pointSize);
  io.u32(s.charStyle);
  io.u32(s.textColour);
  io.u32(s.backColour);
  io.i32(s.leftIndent);
  io.i32(s.rightIndent);
  io.i32(s.firstIndent);
  io.u32(s.paraFlags);
  for (auto* v : {&s.shading, &s.spaceBefore, &s.spaceAfter, &s.lineSpacing, &s.tabId}) io.i32(*v);
  io.u32(s.additive);
  io.held(s.held160);
  io.i32(s.linkedStyle);
  io.u32(s.paraFlags2);
  io.i32(s.bulletId);
  io.u32(s.paraBack);
  io.i32(s.expansion);
  io.u32(s.held188);
}

template <class IO, class R>
void BulletFields(IO& io, R& b) {
  io.u32(b.isBullet);
  io.u32(b.flags);
  io.i32(b.start);
  io.i32(b.level);
  io.i32(b.numberStyle);
  io.i32(b.font);
  io.u8(b.character);
  io.u8(b.before);
  io.u8(b.after);
  io.held(b.held);
}

template <class IO, class R>
void TagFields(IO& io, R& t) {
  // The strings of a tag are not part of its 28 bytes; PutCfmt writes them behind each record.
  for (auto* v : {&t.inUse, &t.nameRef, &t.kind, &t.text2Ref, &t.textRef, &t.owner, &t.nextTag}) io.i32(*v);
}

// A record written to bytes through its field list.
template <class R, class Fields>
void PutRecord(corvane::ByteWriter& w, const R& rec, Fields fields) {
  FieldWriter io(w);
  // The field list works on a private copy, so rec stays as it is whatever the list does to its
  // argument.
  R copy = rec;
  fields(io, copy);
}

}  // namespace richtext
