/*
 * Reads and builds device-independent bitmaps held as one block: header, optional colour masks,
 * colour table, pixels. The free functions check that the header lies inside the block, then
 * derive each offset from the one before: the header size leads to the table, and the table size
 * to the pixels. Zero or null means that a part cannot be located. CPackedBitmap holds such a
 * block and finds its table, pixels and rows through the same functions, so the layout CreateInfo
 * writes must agree with what they compute.
 */
#include "foundation/PackedBitmap.h"

#include "foundation/ByteReader.h"

namespace corvane {
namespace {

constexpr uint32_t kCoreSize = 12;
constexpr uint32_t kInfoSize = 40;
// The colours-used field ends at byte 36 of an information header.
constexpr uint32_t kColoursUsedEnd = 36;

uint32_t Field32(DibBytes dib, size_t at) {
  ByteReader in(dib.data(), dib.size());
  // A failed seek looks like a field holding 0, so the callers establish that the header is
  // present first.
  return in.seek(at) ? in.u32le() : 0;
}
uint16_t Field16(DibBytes dib, size_t at) {
  ByteReader in(dib.data(), dib.size());
  return in.seek(at) ? in.u16le() : 0;
}
// A header whose fields can be read: a core header of its 12 bytes, or an information header of
// at least the width, height, planes and bit count (16 bytes) that lies inside the block.
bool HasHeader(DibBytes dib) {
  const uint32_t size = GetDibHeaderSize(dib);
  if (size == kCoreSize) return dib.size() >= kCoreSize;
  return size >= 16 && size <= dib.size();
}
// end is the offset just past the field. The header's own stated length must reach it, since in a
// shorter header those bytes already belong to the table or the pixels.
bool HasInfoField(DibBytes dib, uint32_t end) { return HasHeader(dib) && GetDibHeaderSize(dib) >= end; }

}  // namespace

uint32_t GetDibHeaderSize(DibBytes dib) { return dib.size() >= 4 ? Field32(dib, 0) : 0; }

bool IsCoreDib(DibBytes dib) { return GetDibHeaderSize(dib) == kCoreSize && dib.size() >= kCoreSize; }

uint16_t GetDibWidth(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  return IsCoreDib(dib) ? Field16(dib, 4) : static_cast<uint16_t>(Field32(dib, 4));
}

uint16_t GetDibHeight(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  return IsCoreDib(dib) ? Field16(dib, 6) : static_cast<uint16_t>(Field32(dib, 8));
}

int32_t GetDibSignedHeight(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  return IsCoreDib(dib) ? Field16(dib, 6) : static_cast<int32_t>(Field32(dib, 8));
}

uint32_t GetDibRowCount(DibBytes dib) {
  const int32_t height = GetDibSignedHeight(dib);
  // Negated as unsigned because the smallest 32-bit height has no positive counterpart; it gives
  // 2147483648 rows.
  return height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
}

uint16_t GetDibBitCount(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  return IsCoreDib(dib) ? Field16(dib, 10) : Field16(dib, 14);
}

uint32_t GetDibCompression(DibBytes dib) { return HasInfoField(dib, 20) ? Field32(dib, 16) : 0; }

uint32_t GetDibColorEntrySize(DibBytes dib) { return IsCoreDib(dib) ? 3 : 4; }

uint32_t GetDibNumColors(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  if (HasInfoField(dib, kColoursUsedEnd)) {
    // Returned as stored, without a cap: an 8-bit image that states 300 colours gives 300 here but
    // 256 in GetDibTableEntries. Layout calculations use the latter.
    const uint32_t used = Field32(dib, 32);
    if (used != 0) return used;
  }
  switch (GetDibBitCount(dib)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// The number of entries that take up space before the pixels. A 1-bit image has 2 whatever its
// header says, and an out-of-range count for 4 or 8 bits falls back to the full table. Deeper
// images have no implied table, so a stated count is taken as it is.
uint32_t GetDibTableEntries(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  const uint16_t bits = GetDibBitCount(dib);
  if (IsCoreDib(dib)) return bits >= 24 ? 0 : (bits < 16 ? (1u << bits) : 0);
  if (HasInfoField(dib, kColoursUsedEnd)) {
    const uint32_t used = Field32(dib, 32);
    switch (bits) {
      case 1: return 2;
      case 4: return used >= 1 && used <= 16 ? used : 16;
      case 8: return used >= 1 && used <= 256 ? used : 256;
      default: return used;
    }
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

size_t GetDibColorTableOffset(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  // 64 bits wide, so adding the masks cannot wrap. A header takes at least 12 bytes, which leaves
  // 0 free to mean failure.
  uint64_t at = GetDibHeaderSize(dib);
  // Headers longer than the 40-byte one (version 4 and 5) carry the masks inside themselves.
  if (!IsCoreDib(dib) && GetDibCompression(dib) == kDibBitFields && at <= kInfoSize) at += 12;
  return at <= dib.size() ? static_cast<size_t>(at) : 0;
}

size_t GetDibBitsOffset(DibBytes dib) {
  const size_t table = GetDibColorTableOffset(dib);
  if (table == 0) return 0;
  // For a 40-byte header and 8 bits with no stated count this is 40 + 256 * 4 = 1064. The product
  // is 64-bit because a stated count can be close to the 32-bit limit.
  const uint64_t at = table + uint64_t{GetDibTableEntries(dib)} * GetDibColorEntrySize(dib);
  return at <= dib.size() ? static_cast<size_t>(at) : 0;
}

const uint8_t* GetDibBits(DibBytes dib) {
  const size_t at = GetDibBitsOffset(dib);
  // An offset equal to the block size is valid for an empty pixel area, but there is no byte to
  // point at.
  return at != 0 && at < dib.size() ? dib.data() + at : nullptr;
}

uint64_t GetRGB32DibSize(DibBytes dib) {
  if (!HasHeader(dib)) return 0;
  return uint64_t{GetDibWidth(dib)} * GetDibRowCount(dib) * 4 + kInfoSize;
}

uint64_t DibRowBytes(uint32_t bitCount, uint32_t width) {
  // Rounds the bits up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  return (uint64_t{bitCount} * width + 31) / 32 * 4;
}

bool CPackedBitmap::Allocate(size_t bytes) {
  // Comes before the size check, so a refused request does not keep the old bitmap either.
  Free();
  if (bytes > kMaxBitmapBytes) return false;
  m_bytes.assign(bytes, 0);
  return true;
}

bool CPackedBitmap::CreateInfo(int32_t width, int32_t height, uint16_t bitCount, uint32_t colours) {
  Free();
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  // An indexed image cannot state more colours than its bits can select, 16 for 4 bits; deeper
  // ones may carry up to 256.
  if (bitCount <= 8 ? colours > (1u << bitCount) : colours > 256) return false;
  const uint64_t image = DibRowBytes(bitCount, static_cast<uint32_t>(width)) * static_cast<uint64_t>(height);
  // The table takes what the pixel offset rule gives for this header and colour count.
  uint64_t entries = colours;
  if (bitCount == 1) entries = 2;
  else if (bitCount == 4 && colours == 0) entries = 16;
  else if (bitCount == 8 && colours == 0) entries = 256;
  // A 3 x 2 image of 8 bits with colours 0 needs 40 + 1024 + 2 * 4 = 1072 bytes.
  const uint64_t total = kInfoSize + entries * 4 + image;
  if (total > kMaxBitmapBytes) return false;
  m_bytes.assign(static_cast<size_t>(total), 0);
  ByteWriter header;
  header.u32le(kInfoSize);
  header.i32le(width);
  // Height is positive here, which marks the rows as stored bottom up; Row turns the order round.
  header.i32le(height);
  header.u16le(1);
  header.u16le(bitCount);
  header.u32le(kDibRgb);
  header.u32le(static_cast<uint32_t>(image));
  header.i32le(0);
  header.i32le(0);
  // Written as given, even 0, which the readers take as a full table for 4 and 8 bits.
  header.u32le(colours);
  header.u32le(0);
  // The fields above add up to exactly 40 bytes, the space reserved in front of the table.
  std::copy(header.str().begin(), header.str().end(), m_bytes.begin());
  return true;
}

bool CPackedBitmap::Reshape(size_t bytes) {
  if (bytes > kMaxBitmapBytes) {
    Free();
    return false;
  }
  // Within the present capacity the buffer is reused and its old bytes stay, so unlike after
  // Allocate the caller cannot count on zeros. Growing beyond it goes through Free first, leaving
  // resize no old content to carry over.
  if (bytes > m_bytes.capacity()) Free();
  m_bytes.resize(bytes);
  return true;
}

bool CPackedBitmap::Assign(std::vector<uint8_t> bytes) {
  Free();
  if (bytes.size() > kMaxBitmapBytes) return false;
  // Takes over the vector without looking at its header; the accessors check it at each use.
  m_bytes = std::move(bytes);
  return true;
}

uint8_t* CPackedBitmap::ColorTable() {
  const size_t at = GetDibColorTableOffset(Bytes());
  // The pixel offset is 0 when the table runs past the block, so a non-null result has all its
  // entries inside.
  return at != 0 && GetDibTableEntries(Bytes()) != 0 && GetDibBitsOffset(Bytes()) != 0 ? Data() + at : nullptr;
}

uint8_t* CPackedBitmap::Bits() {
  const size_t at = GetDibBitsOffset(Bytes());
  return at != 0 && at < Size() ? Data() + at : nullptr;
}

bool CPackedBitmap::SetColor(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* table = ColorTable();
  // Core headers are refused because their entries are 3 bytes long, while the code below steps
  // and writes 4.
  if (table == nullptr || IsCoreDib(Bytes()) || index >= GetDibTableEntries(Bytes())) return false;
  uint8_t* entry = table + size_t{index} * 4;
  entry[0] = blue;
  entry[1] = green;
  entry[2] = red;
  entry[3] = 0;
  return true;
}

const uint8_t* CPackedBitmap::Row(int32_t yFromTop) const {
  const DibBytes dib = Bytes();
  const uint32_t compression = GetDibCompression(dib);
  // Run-length rows vary in size, so a row's position cannot be calculated.
  if (compression == kDibRle8 || compression == kDibRle4) return nullptr;
  const int32_t signedHeight = GetDibSignedHeight(dib);
  const int64_t rows = signedHeight < 0 ? -int64_t{signedHeight} : signedHeight;
  if (yFromTop < 0 || yFromTop >= rows) return nullptr;
  const size_t bits = GetDibBitsOffset(dib);
  if (bits == 0) return nullptr;
  const uint64_t rowBytes = DibRowBytes(GetDibBitCount(dib), GetDibWidth(dib));
  // A positive height means bottom up: with 3 rows, row 0 from the top is stored row 2. A negative
  // height stores them in reading order.
  const uint64_t stored = signedHeight < 0 ? static_cast<uint64_t>(yFromTop) : static_cast<uint64_t>(rows - 1 - yFromTop);
  const uint64_t at = bits + stored * rowBytes;
  // The whole row must fit, not just its first byte, so a cut-off image still gives the rows that
  // are complete.
  if (at + rowBytes > dib.size()) return nullptr;
  return dib.data() + at;
}

uint8_t* CPackedBitmap::Row(int32_t yFromTop) {
  // Casting const away is sound because this overload is called on a non-const object. The pointer
  // leads into the block and is lost when the block is resized or replaced.
  return const_cast<uint8_t*>(static_cast<const CPackedBitmap&>(*this).Row(yFromTop));
}

}  // namespace corvane
