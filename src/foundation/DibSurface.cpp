/*
 * Turns packed bitmaps into 32-bit pixels. ReadDibFormat comes first on every path: it checks the
 * header and fills a DibFormat whose sides, masks, table and bitsOffset the later steps use
 * without checking them again. Uncompressed rows then go through DibLines, which fetches a stored
 * row and converts its pixels, while RLE streams go through PlayRle, which hands each pixel to a
 * callback. DecodeRLE8toRGB32 uses the same player but writes a complete 32-bit bitmap, header
 * included, into the caller's buffer.
 */
#include "foundation/DibSurface.h"

#include <algorithm>
#include <cstring>

#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"

namespace corvane {
namespace {

constexpr uint32_t kCoreSize = 12;
constexpr uint32_t kInfoSize = 40;
// Three 4-byte masks at offset 40 end at byte 52, so a longer header holds them whole only from
// this size on.
constexpr uint32_t kMasksInsideFrom = kInfoSize + 12;
// Pixels made without looking at the data's length, and pixels allowed per byte of data beyond
// that (an RLE run gives at most 255 pixels for two bytes).
constexpr uint64_t kFreePixels = uint64_t{1} << 20;
constexpr uint64_t kPixelsPerDataByte = 256;

uint32_t Read32(DibBytes dib, size_t at) {
  ByteReader in(dib.data(), dib.size());
  return in.seek(at) ? in.u32le() : 0;
}

// The value of a colour mask's field scaled to 0..255.
uint32_t MaskedChannel(uint32_t value, uint32_t mask) {
  // A zero mask has to leave here, because the loop below searches for a set bit and would never
  // end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint64_t m = mask >> shift;
  const uint64_t v = (value & mask) >> shift;
  // As v is at most m, the result stays within 255. Pixel 0x7C1F under mask 0x7C00 gives v = 31
  // and m = 31, so 255; a field of 16 gives 16 * 255 / 31 = 131. The product is 64 bits wide
  // because a mask may cover all 32 bits.
  return static_cast<uint32_t>(v * 255 / m);
}

bool ValidBitCount(uint16_t bits, bool core) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24: return true;
    case 16:
    case 32: return !core;
    default: return false;
  }
}

// The bytes of stored row `stored` (scratch holds one row's bytes), zero where the block ends
// early.
const uint8_t* StoredRow(DibBytes dib, const DibFormat& f, int32_t stored, std::vector<uint8_t>& scratch) {
  const uint64_t rowBytes = scratch.size();
  const uint64_t at = f.bitsOffset + static_cast<uint64_t>(stored) * rowBytes;
  // A complete row is returned as a pointer into the block itself, without a copy; otherwise the
  // pointer is into scratch and holds only until the next call that uses it.
  if (at + rowBytes <= dib.size()) return dib.data() + at;
  // Scratch may still hold an earlier row, so it is cleared before the bytes that exist are copied
  // in. With 5 bytes left of a 24-bit row, pixel 0 is whole, pixel 1 has its blue and green, and
  // the rest is zero.
  std::fill(scratch.begin(), scratch.end(), 0);
  if (at < dib.size()) std::memcpy(scratch.data(), dib.data() + at, static_cast<size_t>(dib.size() - at));
  return scratch.data();
}

// Plays an RLE8 or RLE4 code stream; `put` receives (x, row counted from the bottom, index) for
// every pixel inside the bitmap. Runs and deltas that leave the row or the bitmap are clipped.
template <typename Put>
void PlayRle(ByteReader in, const DibFormat& f, Put put) {
  const bool four = f.compression == kDibRle4;
  // The position is kept in 64 bits, so long chains of deltas cannot overflow it.
  int64_t x = 0;
  int64_t y = 0;
  const int64_t w = f.width;
  const int64_t h = f.Rows();
  auto pixel = [&](uint8_t index) {
    if (x < w && y < h) put(static_cast<int32_t>(x), static_cast<int32_t>(y), index);
    ++x;
  };
  // Each code starts with a pair of bytes; a stream that runs out before its end code simply
  // stops, leaving the remaining pixels unplayed.
  while (y < h && in.remaining() >= 2) {
    const uint8_t count = in.u8();
    const uint8_t value = in.u8();
    if (count > 0) {
      // An RLE4 run alternates the two halves of its byte, high half first: count 3 with value
      // 0x34 gives 3, 4, 3. What passes the row's end is dropped and does not wrap into the next
      // row.
      for (int i = 0; i < count && x < w; ++i) pixel(four ? ((i % 2 == 0) ? (value >> 4) : (value & 0x0F)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (in.remaining() < 2) return;
      // The delta moves right and up without calling put: after two pixels in row 0, a delta of
      // (1, 1) continues at x = 3 in row 1.
      x += in.u8();
      y += in.u8();
    } else {  // literal run, padded to a 16-bit boundary
      // Two RLE4 indices share a byte, rounded up: a literal of 3 takes 2 bytes in RLE4 and 3 in
      // RLE8.
      const size_t bytes = four ? (size_t{value} + 1) / 2 : value;
      if (!in.has(bytes)) return;
      const uint8_t* p = in.current();
      for (int i = 0; i < value; ++i) {
        const uint8_t b = p[four ? i / 2 : i];
        if (x >= w) break;
        pixel(four ? ((i % 2 == 0) ? (b >> 4) : (b & 0x0F)) : b);
      }
      // All bytes of the literal are skipped even if the row's end cut it short, since the next
      // code starts behind them. An odd byte count is followed by one padding byte.
      in.skip(bytes);
      if (bytes % 2 == 1 && !in.skip(1)) return;
    }
  }
}

}  // namespace

const char* DibErrorText(DibError error) {
  switch (error) {
    case DibError::kNone: return "";
    case DibError::kHeader: return "the bitmap header is damaged";
    case DibError::kTooLarge: return "the bitmap is too large";
    case DibError::kBitCount: return "the bit count is not supported";
    case DibError::kCompression: return "the compression is not supported";
    case DibError::kMasks: return "the colour masks lie outside the bitmap";
    case DibError::kTable: return "the colour table lies outside the bitmap";
    case DibError::kShortData: return "the bitmap holds far fewer bytes than its size needs";
  }
  return "";
}

DibError ReadDibFormat(DibBytes dib, DibFormat* out, ByteReader* damage) {
  // A refusal leaves the reader failed at the field that cannot be right, for the caller's
  // trace; nothing of that is made unless a block is refused.
  ByteReader at(dib.data(), dib.size());
  const auto refuse = [&](DibError error, size_t field, const char* reason, size_t need = 0) {
    at.seek(field);
    // Without a reason text it is the skip that fails the reader, so `need` must be more than the
    // block holds from that field on.
    if (reason) at.invalid(reason);
    else at.skip(need);
    if (damage) *damage = at;
    return error;
  };
  const uint32_t headerSize = GetDibHeaderSize(dib);
  const bool core = headerSize == kCoreSize;
  // Width, height and the 2-byte bit count at offset 14 need 16 bytes; the 12-byte core header is
  // exempt, its bit count lying at offset 10.
  if (dib.size() < 16 && !core) return refuse(DibError::kHeader, 0, nullptr, 16);
  if (!core && headerSize < 16) return refuse(DibError::kHeader, 0, "header size below 16 and not 12");
  if (headerSize > dib.size()) return refuse(DibError::kHeader, 0, nullptr, headerSize);
  // Where the fields lie: the core header keeps 16-bit sides and no compression.
  const size_t heightAt = core ? 6 : 8;
  const size_t bitCountAt = core ? 10 : 14;
  constexpr size_t kCompressionAt = 16;
  DibFormat f;
  ByteReader in(dib.data(), dib.size());
  in.skip(4);
  if (core) {
    f.width = in.u16le();
    f.height = in.u16le();
  } else {
    f.width = in.i32le();
    f.height = in.i32le();
  }
  f.bitCount = GetDibBitCount(dib);
  f.compression = core ? kDibRgb : GetDibCompression(dib);
  if (!in.ok()) {
    if (damage) *damage = in;
    return DibError::kHeader;
  }
  if (f.width <= 0) return refuse(DibError::kHeader, 4, "width below 1");
  // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before Rows() negates
  // the height.
  if (f.height == 0 || f.height == INT32_MIN) return refuse(DibError::kHeader, heightAt, "height of 0");
  if (f.width > kMaxBitmapSide) return refuse(DibError::kTooLarge, 4, "width too large");
  if (f.Rows() > kMaxBitmapSide) return refuse(DibError::kTooLarge, heightAt, "height too large");
  if (uint64_t{static_cast<uint32_t>(f.width)} * static_cast<uint32_t>(f.Rows()) * 4 + kInfoSize > kMaxBitmapBytes)
    return refuse(DibError::kTooLarge, 4, "width times height too large");
  if (!ValidBitCount(f.bitCount, core)) return refuse(DibError::kBitCount, bitCountAt, "unsupported bit count");
  const auto badCompression = [&] {
    return refuse(DibError::kCompression, kCompressionAt, "compression that does not fit the bit count");
  };
  switch (f.compression) {
    case kDibRgb: break;
    case kDibRle8:
      // PlayRle counts rows upwards from the bottom, which top-down storage would contradict.
      if (f.bitCount != 8 || f.TopDown()) return badCompression();
      break;
    case kDibRle4:
      if (f.bitCount != 4 || f.TopDown()) return badCompression();
      break;
    case kDibBitFields:
      if (f.bitCount != 16 && f.bitCount != 32) return badCompression();
      break;
    default: return refuse(DibError::kCompression, kCompressionAt, "unknown compression");
  }
  if (f.compression == kDibBitFields) {
    // After a 40-byte header (or a shorter one) the masks follow it; longer headers hold them.
    if (headerSize > kInfoSize && headerSize < kMasksInsideFrom)
      return refuse(DibError::kMasks, 0, "header size too small to hold the colour masks");
    // Either way the masks start at offset 40 when the header has 40 bytes or more; behind a
    // 16-byte header they start at 16.
    const size_t masksAt = std::min(headerSize, kInfoSize);
    if (uint64_t{masksAt} + 12 > dib.size()) return refuse(DibError::kMasks, masksAt, nullptr, 12);
    for (int i = 0; i < 3; ++i) f.masks[i] = Read32(dib, masksAt + 4 * static_cast<size_t>(i));
  } else if (f.bitCount == 16) {
    // Without masks of its own a 16-bit pixel has five bits per channel: 0x7C1F reads as 31, 0,
    // 31, which is magenta.
    f.masks[0] = 0x7C00;
    f.masks[1] = 0x03E0;
    f.masks[2] = 0x001F;
  } else if (f.bitCount == 32) {
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0x00FF00;
    f.masks[2] = 0x0000FF;
  }
  const size_t tableAt = GetDibColorTableOffset(dib);
  const size_t bitsAt = GetDibBitsOffset(dib);
  if (tableAt == 0) return refuse(DibError::kTable, 0, "colour table outside the bitmap");
  // An offset of 0 stands for failure in both results, and the table loop below relies on these
  // two refusals, as it has no bounds check.
  if (bitsAt == 0)
    return refuse(DibError::kTable, tableAt, nullptr, size_t{GetDibTableEntries(dib)} * GetDibColorEntrySize(dib));
  if (f.bitCount <= 8) {
    const uint32_t entries = GetDibTableEntries(dib);
    const uint32_t entrySize = GetDibColorEntrySize(dib);
    f.table.reserve(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = dib.data() + tableAt + size_t{i} * entrySize;
      // Entries are stored blue, green, red: the bytes 00 80 FF become 0xFF8000. Only three bytes
      // are read, and entrySize steps over whatever else an entry has.
      f.table.push_back((uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
    }
  }
  // The result is handed over only here, so a refusal leaves *out as it was.
  f.bitsOffset = bitsAt;
  *out = std::move(f);
  return DibError::kNone;
}

uint32_t DibPixelRgb(const DibFormat& f, const uint8_t* row, int32_t x) {
  auto fromTable = [&f](uint32_t index) -> uint32_t { return index < f.table.size() ? f.table[index] : 0; };
  const size_t ux = static_cast<size_t>(x);
  switch (f.bitCount) {
    // The leftmost pixel sits in the highest bit: x = 2 is shifted down by 5.
    case 1: return fromTable((row[ux / 8] >> (7 - ux % 8)) & 1);
    case 4: return fromTable((row[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0x0F);
    case 8: return fromTable(row[ux]);
    case 16: {
      const uint32_t v = row[2 * ux] | (uint32_t{row[2 * ux + 1]} << 8);
      return (MaskedChannel(v, f.masks[0]) << 16) | (MaskedChannel(v, f.masks[1]) << 8) | MaskedChannel(v, f.masks[2]);
    }
    case 24: return (uint32_t{row[3 * ux + 2]} << 16) | (uint32_t{row[3 * ux + 1]} << 8) | row[3 * ux];
    case 32: {
      const uint8_t* p = row + 4 * ux;
      const uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
      // The fourth byte of a plain 32-bit pixel is dropped, so it never reaches the colour.
      if (f.compression != kDibBitFields) return v & 0xFFFFFF;
      return (MaskedChannel(v, f.masks[0]) << 16) | (MaskedChannel(v, f.masks[1]) << 8) | MaskedChannel(v, f.masks[2]);
    }
    default: return 0;
  }
}

// Line may be called only after this returned kNone. An RLE refusal already leaves m_format
// filled, but m_row gets its size last, and StoredRow takes the row length from that size.
DibError DibLines::Open(DibBytes dib) {
  m_dib = dib;
  const DibError error = ReadDibFormat(dib, &m_format);
  if (error != DibError::kNone) return error;
  if (m_format.compression == kDibRle8 || m_format.compression == kDibRle4) return DibError::kCompression;
  const uint64_t pixelCount = uint64_t{static_cast<uint32_t>(m_format.width)} * static_cast<uint32_t>(m_format.Rows());
  // 1024 x 1100 = 1126400 pixels pass the free megapixel and so need at least 4400 bytes from
  // bitsOffset on. The test stands before the row buffer is made.
  if (pixelCount > kFreePixels && pixelCount > (dib.size() - m_format.bitsOffset) * kPixelsPerDataByte) return DibError::kShortData;
  m_row.assign(static_cast<size_t>(m_format.RowBytes()), 0);
  return DibError::kNone;
}

void DibLines::Line(int32_t y, uint32_t* line) {
  const int32_t stored = m_format.TopDown() ? y : m_format.Rows() - 1 - y;
  const uint8_t* row = StoredRow(m_dib, m_format, stored, m_row);
  const size_t w = static_cast<size_t>(m_format.width);
  const DibFormat& f = m_format;
  // The 24-bit and 8-bit loops avoid a switch per pixel and must give the same colours as
  // DibPixelRgb.
  if (f.bitCount == 24) {
    for (size_t x = 0; x < w; ++x)
      line[x] = 0xFF000000u | (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
  } else if (f.bitCount == 8) {
    for (size_t x = 0; x < w; ++x) line[x] = 0xFF000000u | (row[x] < f.table.size() ? f.table[row[x]] : 0);
  } else {
    for (int32_t x = 0; x < f.width; ++x) line[x] = 0xFF000000u | DibPixelRgb(f, row, x);
  }
}

DibError DecodeDibPixels(DibBytes dib, uint32_t eraseRgb, DibPixels* out) {
  DibFormat f;
  const DibError error = ReadDibFormat(dib, &f);
  if (error != DibError::kNone) return error;
  const uint64_t pixelCount = uint64_t{static_cast<uint32_t>(f.width)} * static_cast<uint32_t>(f.Rows());
  if (pixelCount > kFreePixels && pixelCount > (dib.size() - f.bitsOffset) * kPixelsPerDataByte) return DibError::kShortData;
  DibPixels p;
  p.width = f.width;
  p.height = f.Rows();
  const size_t w = static_cast<size_t>(p.width);
  const size_t h = static_cast<size_t>(p.height);
  if (f.compression == kDibRle8 || f.compression == kDibRle4) {
    // The whole picture is filled first, because PlayRle reports only the pixels it paints and the
    // gaps keep this value.
    p.argb.assign(w * h, eraseRgb == kDibGapsTransparent ? 0u : 0xFF000000u | eraseRgb);
    ByteReader in(dib.data() + f.bitsOffset, dib.size() - f.bitsOffset);
    PlayRle(in, f, [&](int32_t x, int32_t yFromBottom, uint8_t index) {
      const uint32_t rgb = index < f.table.size() ? f.table[index] : 0;
      // Rows come counted from the bottom while argb starts at the top: in a picture of 3 rows,
      // row 0 lands at index 2.
      p.argb[(h - 1 - static_cast<size_t>(yFromBottom)) * w + static_cast<size_t>(x)] = 0xFF000000u | rgb;
    });
  } else {
    DibLines lines;
    // Open repeats the checks this block has just passed.
    if (lines.Open(dib) != DibError::kNone) return DibError::kShortData;
    p.argb.resize(w * h);
    for (int32_t y = 0; y < p.height; ++y) lines.Line(y, p.argb.data() + static_cast<size_t>(y) * w);
  }
  *out = std::move(p);
  return DibError::kNone;
}

int DecodeRLE8toRGB32(DibBytes source, std::span<uint8_t> target) {
  DibFormat f;
  if (source.empty() || target.empty()) return 0;
  if (ReadDibFormat(source, &f) != DibError::kNone || f.compression != kDibRle8 || IsCoreDib(source)) return 0;
  if (GetDibBits(source) == nullptr) return 0;
  const uint64_t pixels = uint64_t{static_cast<uint32_t>(f.width)} * static_cast<uint32_t>(f.Rows());
  if (target.size() < pixels * 4 + kInfoSize) return 0;
  ByteWriter header;
  header.u32le(kInfoSize);
  header.i32le(f.width);
  // The height is positive here, top-down RLE having been refused, so the target is bottom-up too
  // and put below uses y without flipping it.
  header.i32le(f.height);
  header.u16le(1);
  header.u16le(32);
  header.u32le(kDibRgb);
  header.u32le(static_cast<uint32_t>(pixels * 4));
  // These 16 zero bytes complete the 40-byte header, the fields before them taking 24.
  header.zeros(16);
  std::memcpy(target.data(), header.str().data(), kInfoSize);
  const uint8_t* table = source.data() + GetDibColorTableOffset(source);
  const size_t entries = f.table.size();
  uint8_t* bits = target.data() + kInfoSize;
  // Table entries are copied whole (blue, green, red, reserved), as the 32-bit rows want them.
  auto put = [&](int32_t x, int32_t y, uint8_t index) {
    uint8_t* p = bits + (static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)) * 4;
    if (index < entries) std::memcpy(p, table + size_t{index} * 4, 4);
    else std::memset(p, 0, 4);
  };
  // A delta ends this expansion: find where the stream has one and stop the play there.
  ByteReader in(source.data() + f.bitsOffset, source.size() - f.bitsOffset);
  size_t end = in.size();
  {
    // The scan works on a copy and paints nothing. It must step over literals just as PlayRle
    // does, padding included, or a pair of pixel bytes such as 00 02 would be mistaken for a
    // delta.
    ByteReader scan = in;
    while (scan.remaining() >= 2) {
      const size_t at = scan.offset();
      const uint8_t count = scan.u8();
      const uint8_t value = scan.u8();
      if (count != 0 || value < 2) {
        if (count == 0 && value == 1) break;
        continue;
      }
      if (value == 2) {
        Trace("DecodeRLE8toRGB32: Encountered delta escape.\n");
        end = at;
        break;
      }
      if (!scan.skip(value + (value % 2))) break;
    }
  }
  // Only the bytes before the delta are played: for 01 01 00 02 00 01 05 00 `end` is 2 and a
  // single pixel is written. Pixels the play does not reach keep what the target held, and the
  // result is still 1.
  PlayRle(ByteReader(source.data() + f.bitsOffset, end), f, put);
  return 1;
}

}  // namespace corvane
