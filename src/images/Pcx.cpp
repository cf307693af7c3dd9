#include "images/Pcx.h"

#include <algorithm>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"
#include "images/RasterSupport.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {
constexpr uint32_t kMsgPcx = 5113000;
// The 128-byte header and where its checked fields lie.
constexpr size_t kHeaderSize = 128;
constexpr size_t kManufacturerAt = 0;
constexpr size_t kBitsPerPixelAt = 3;
constexpr size_t kXMinAt = 4;
constexpr size_t kXMaxAt = 8;
constexpr size_t kYMaxAt = 10;
constexpr size_t kPlanesAt = 65;
constexpr size_t kBytesPerLineAt = 66;

struct PcxHeader {
  uint8_t manufacturer = 0;
  uint8_t version = 0;
  uint8_t bitsPerPixel = 0;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint8_t palette[48] = {};
  uint8_t planes = 0;
  uint16_t bytesPerLine = 0;
};

PcxHeader ReadHeader(ByteReader& r) {
  PcxHeader h;
  h.manufacturer = r.u8();
  h.version = r.u8();
  r.skip(1);  // encoding: run-length coding is assumed
  h.bitsPerPixel = r.u8();
  h.xmin = r.u16le();
  h.ymin = r.u16le();
  h.xmax = r.u16le();
  h.ymax = r.u16le();
  r.skip(4);
  r.copy(h.palette, sizeof h.palette);
  r.skip(1);
  h.planes = r.u8();
  h.bytesPerLine = r.u16le();
  r.skip(60);
  return h;
}

// How the decoded bytes become stored rows.
enum class Layout { kPacked, kPlanes, kRgbPlanes, kInvalid };

Layout LayoutOf(const PcxHeader& h) {
  if (h.planes == 1 && (h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8)) return Layout::kPacked;
  if ((h.planes == 3 || h.planes == 4) && h.bitsPerPixel == 1) return Layout::kPlanes;
  if (h.planes == 3 && h.bitsPerPixel == 8) return Layout::kRgbPlanes;
  return Layout::kInvalid;
}
}  // namespace

const uint8_t CPcx::kDefaultPalette[16][3] = {
    {0, 0, 0},     {255, 0, 0},    {0, 255, 0},    {255, 255, 0},  {0, 0, 255},    {255, 0, 255},
    {0, 255, 255}, {255, 255, 255}, {255, 85, 85}, {85, 85, 85},   {0, 170, 0},    {0, 0, 170},
    {255, 255, 85}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

CRect CPcx::PackedBitmapRectOf() { return PackedBitmapRect(m_dib, m_bits); }

int CPcx::Load(const std::string& path) {
  m_dib.Free();
  m_bits = nullptr;
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_course, path, CFile::modeRead)) return 0;
  std::vector<uint8_t> bytes;
  const bool read = ReadWholeStream(file, bytes);
  file.Close();
  if (!read) return 0;
  // Every refusal is traced with the offset of the field that cannot be right; the messages keep
  // their texts.
  ByteReader at(bytes.data(), bytes.size());
  const auto damaged = [&](size_t field, const char* reason) {
    at.seek(field);
    if (reason) at.invalid(reason);
    else at.skip(kHeaderSize);  // a header cut short
    Trace("CPcx: %s damaged at %s", path.c_str(), DamageWhere(at).c_str());
    return 0;
  };
  if (bytes.size() < kHeaderSize) return damaged(0, nullptr);
  ByteReader r(bytes.data(), bytes.size());
  const PcxHeader h = ReadHeader(r);
  const auto invalid = [&](size_t field, const char* reason) {
    damaged(field, reason);
    AppMessageBoxF(kMsgPcx + 1, platform::kMbOk | platform::kMbIconStop, "[%s] is not a valid PCX file.", path.c_str());
    return 0;
  };
  if (h.manufacturer != 10) return invalid(kManufacturerAt, "manufacturer not 10");
  const Layout layout = LayoutOf(h);
  const int32_t width = int32_t{h.xmax} - h.xmin + 1;
  const int32_t height = int32_t{h.ymax} - h.ymin + 1;
  uint32_t bitCount = uint32_t{h.bitsPerPixel} * h.planes;
  if (bitCount == 3) bitCount = 4;
  // A line of one plane must hold the picture's width; more is padding.
  const uint64_t planeBits = layout == Layout::kPacked ? bitCount : h.bitsPerPixel;
  // One plane takes 1, 4 or 8 bits; other bit counts need 3 or 4 planes: blame the field that
  // leaves the other no layout.
  if (layout == Layout::kInvalid)
    return h.planes == 1 ? invalid(kBitsPerPixelAt, "bits per pixel that one plane cannot hold")
                         : invalid(kPlanesAt, "plane count that the bits per pixel cannot have");
  if (width < 1) return invalid(kXMaxAt, "right edge left of the left edge");
  if (height < 1) return invalid(kYMaxAt, "bottom edge above the top edge");
  if (uint64_t{h.bytesPerLine} * 8 < planeBits * static_cast<uint64_t>(width))
    return invalid(kBytesPerLineAt, "bytes per line too few for the width");
  if (!PictureFitsLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) {
    damaged(kXMinAt, "picture too large");
    ReportPictureTooLarge(path);
    return 0;
  }
  // Two bytes code at most 63: a picture its data cannot fill even so is not made.
  const uint64_t coded = uint64_t{h.bytesPerLine} * h.planes * static_cast<uint64_t>(height);
  if (coded > (bytes.size() - kHeaderSize) * 32) return damaged(kHeaderSize, "coded rows far shorter than the picture");

  uint32_t colours = layout == Layout::kRgbPlanes ? 0 : bitCount == 1 ? 2 : 16;
  const uint8_t* palette = h.palette;
  if (h.version == 5 && layout == Layout::kPacked && bitCount == 8 && bytes.size() >= kHeaderSize + 769 &&
      bytes[bytes.size() - 769] == 12) {
    colours = 256;
    palette = bytes.data() + bytes.size() - 768;
  }
  bool allBlack = true;
  for (uint32_t i = 0; i < colours * 3; ++i) allBlack = allBlack && palette[i] == 0;
  const bool ownTable = (h.version == 2 || h.version > 3) && !allBlack;
  // Without a table of its own a file of up to 16 colours shows the default colours; a black
  // 256-colour table is kept whole so that the rows stay where the header says.
  if (colours > 0 && colours <= 16 && !ownTable) palette = &kDefaultPalette[0][0];

  if (!m_dib.CreateInfo(width, height, static_cast<uint16_t>(bitCount), colours)) return 0;
  SetDibField32(m_dib, kDibColorsImportantField, colours);
  for (uint32_t i = 0; i < colours; ++i) m_dib.SetColor(i, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);

  const size_t rowBytes = static_cast<size_t>(DibRowBytes(bitCount, static_cast<uint32_t>(width)));
  const size_t bpl = h.bytesPerLine;
  const size_t lineBytes = bpl * h.planes;
  const size_t total = lineBytes * static_cast<size_t>(height);
  const uint8_t* data = bytes.data() + kHeaderSize;
  const size_t dataSize = bytes.size() - kHeaderSize;
  size_t in = 0;
  size_t n = 0;
  // One decoded byte at position x of its line: where it lands depends on the layout.
  const auto store = [&](uint8_t* row, size_t x, uint8_t value) {
    switch (layout) {
      case Layout::kPacked:
        if (x < rowBytes) row[x] = value;
        break;
      case Layout::kPlanes: {
        const size_t plane = x / bpl;
        const size_t at = (x % bpl) * 4;
        for (int bit = 0; bit < 8; ++bit) {
          if (!(value & (0x80 >> bit))) continue;
          const size_t byte = at + static_cast<size_t>(bit / 2);
          if (byte >= rowBytes) break;
          row[byte] |= static_cast<uint8_t>((bit & 1) ? (0x01 << plane) : (0x10 << plane));
        }
        break;
      }
      case Layout::kRgbPlanes: {
        const size_t plane = x / bpl;
        const size_t pixel = x % bpl;
        if (pixel < static_cast<size_t>(width)) row[pixel * 3 + (2 - plane)] = value;
        break;
      }
      case Layout::kInvalid:
        break;
    }
  };
  while (n < total && in < dataSize) {
    const uint8_t code = data[in++];
    size_t count = 1;
    uint8_t value = code;
    if ((code & 0xC0) == 0xC0) {
      if (in >= dataSize) break;
      count = code & 0x3F;
      value = data[in++];
    }
    // A run that crosses the end of a line goes on at the start of the next one.
    for (; count > 0 && n < total; --count, ++n) {
      const size_t line = n / lineBytes;
      uint8_t* row = m_dib.Row(static_cast<int32_t>(line));
      if (row) store(row, n % lineBytes, value);
    }
  }
  return 1;
}

}  // namespace corvane
