#include "images/Tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "images/RasterSupport.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {
constexpr uint32_t kMsgTiff = 5113100;

// The library's messages are formatted and dropped: a damaged picture shows what could be read,
// without a box for every strip.
void DiscardError(const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
}
void DiscardWarning(const char*, const char* format, va_list args) {
  char text[512];
  char line[600];
  std::vsnprintf(text, sizeof text, format, args);
  std::snprintf(line, sizeof line, "Warning in LIBTIFF: %s\n", text);
}

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) {
  if (count <= 0) return 0;
  return static_cast<tmsize_t>(TiffMemoryRead(*static_cast<TiffMemorySource*>(h), buffer, static_cast<size_t>(count)));
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  TIFFErrorExt(nullptr, "TIFFOpen", "Function disabled.");
  return 0;
}
toff_t SeekProc(thandle_t h, toff_t offset, int origin) {
  return TiffMemorySeek(*static_cast<TiffMemorySource*>(h), static_cast<int64_t>(offset), origin);
}
int CloseProc(thandle_t h) {
  delete static_cast<TiffMemorySource*>(h);
  return 0;
}
toff_t SizeProc(thandle_t h) { return static_cast<TiffMemorySource*>(h)->size; }
// The bytes are in memory already, so "mapping" hands them over. Without it the library reads
// uncompressed tiles through a path that leaves them black.
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* source = static_cast<TiffMemorySource*>(h);
  *base = const_cast<uint8_t*>(source->data);
  *size = source->size;
  return 1;
}
// The mapped bytes belong to the reader, which frees them after closing.
void UnmapProc(thandle_t, void*, toff_t) {}
}  // namespace

size_t TiffMemoryRead(TiffMemorySource& source, void* buffer, size_t count) {
  if (source.position >= source.size) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, source.size - source.position));
  std::memcpy(buffer, source.data + source.position, n);
  source.position += n;
  return n;
}

uint64_t TiffMemorySeek(TiffMemorySource& source, int64_t offset, int origin) {
  // The library passes unsigned offsets; from the current position or the end they may mean a
  // step back. The end's offset counts forward from the size, as for any file.
  int64_t base = 0;
  if (origin == SEEK_CUR) base = static_cast<int64_t>(source.position);
  else if (origin == SEEK_END) base = static_cast<int64_t>(source.size);
  int64_t to = base + offset;
  if (to < 0) to = 0;
  if (static_cast<uint64_t>(to) > source.size) to = static_cast<int64_t>(source.size);
  source.position = static_cast<uint64_t>(to);
  return source.position;
}

tiff* OpenTiffFromMemory(const uint8_t* data, size_t size) {
  auto source = std::make_unique<TiffMemorySource>(TiffMemorySource{data, size, 0});
  TIFF* tif = TIFFClientOpen("MemSource", "r", source.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                             MapProc, UnmapProc);
  // An open handle owns the source from now on and frees it through the close procedure; a
  // refused one never calls that procedure.
  if (tif) source.release();
  return tif;
}

namespace {

constexpr uint8_t kMissingGrey = 128;  // what rows that never arrived show, as in a cut PNG or JPEG

bool HasTiffHeader(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  const bool intel = bytes[0] == 'I' && bytes[1] == 'I' && bytes[3] == 0 && (bytes[2] == 42 || bytes[2] == 43);
  const bool motorola = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
  return intel || motorola;
}

// Whether a tag of the directory at `directory` keeps its values outside the entry, at a place
// that lies past the end of the file. Writers put such values (the colour table, the strip
// arrays, the bits per sample) after the directory, so a file cut in its last bytes loses them
// while its directory still reads; the library then drops the tag and shows the picture without
// it (a palette picture without its colours), which is damage, not a picture. A directory that
// itself does not lie inside the file is left to the library.
bool TagValuesPastEnd(const std::vector<uint8_t>& bytes, uint64_t directory) {
  if (bytes.size() < 8) return false;
  const bool intel = bytes[0] == 'I';
  const bool big = (intel ? bytes[2] : bytes[3]) == 43;
  const uint64_t size = bytes.size();
  const auto number = [&](uint64_t at, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      const uint64_t b = bytes[static_cast<size_t>(at + (intel ? n - 1 - i : i))];
      v = v << 8 | b;
    }
    return v;
  };
  const unsigned countSize = big ? 8 : 2;
  const unsigned entrySize = big ? 20 : 12;
  const unsigned valueSize = big ? 8 : 4;
  if (directory > size || size - directory < countSize) return false;
  const uint64_t entries = number(directory, countSize);
  if (entries > (size - directory - countSize) / entrySize) return false;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = directory + countSize + i * entrySize;
    const uint64_t type = number(at + 2, 2);
    const uint64_t count = number(at + 4, big ? 8 : 4);
    uint64_t unit = 0;
    switch (type) {
      case TIFF_BYTE: case TIFF_ASCII: case TIFF_SBYTE: case TIFF_UNDEFINED: unit = 1; break;
      case TIFF_SHORT: case TIFF_SSHORT: unit = 2; break;
      case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT: case TIFF_IFD: unit = 4; break;
      case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_DOUBLE: case TIFF_LONG8: case TIFF_SLONG8: case TIFF_IFD8:
        unit = 8;
        break;
      default: continue;  // a type the library does not know is skipped by it too
    }
    if (count > UINT64_MAX / unit) return true;
    const uint64_t length = count * unit;
    if (length <= valueSize) continue;
    const uint64_t offset = number(at + 4 + (big ? 8 : 4), valueSize);
    if (offset > size || length > size - offset) return true;
  }
  return false;
}

// The library decodes a strip from bytes it is handed: `rows` rows of it into out (false when
// the bytes do not hold them all). The decoder may change the bytes it reads, so it gets a copy.
bool DecodeStripRows(TIFF* tif, uint32_t strip, uint32_t rows, const uint8_t* data, uint64_t available,
                     std::vector<uint8_t>& out) {
  const uint64_t need = TIFFVStripSize64(tif, rows);
  if (need == 0 || need > kMaxBitmapBytes) return false;
  std::vector<uint8_t> in(data, data + available);
  out.resize(static_cast<size_t>(need));
  return TIFFReadFromUserBuffer(tif, strip, in.data(), static_cast<tmsize_t>(in.size()), out.data(),
                                static_cast<tmsize_t>(need)) == 1;
}

// The rows of one strip, counted from its top, that its bytes up to the end of the file decode
// to: all the bytes of stored rows, else the most rows the decoder fills from the bytes (it
// succeeds only when they fill what it was asked for), found by halving.
uint32_t RowsFromBytes(TIFF* tif, uint32_t strip, uint32_t rows, const uint8_t* data, uint64_t available) {
  if (available == 0 || rows == 0) return 0;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  std::vector<uint8_t> out;
  const auto fits = [&](uint32_t n) {
    return compression == COMPRESSION_NONE ? TIFFVStripSize64(tif, n) <= available
                                           : DecodeStripRows(tif, strip, n, data, available, out);
  };
  uint32_t whole = 0;
  for (uint32_t step = uint32_t{1} << 31; step; step >>= 1)
    if (whole + step <= rows && fits(whole + step)) whole += step;
  return whole;
}

// Which parts of the picture the file holds whole when it ends early: for every row (from the
// top) whether it arrived; for a tiled picture, whether each tile did. Strips and tiles that lie
// wholly past the end never arrived; of a strip the file ends inside, the rows its bytes decode
// to did, and are read again from those bytes (`partial`), as the library reads no strip whose
// bytes are not all there.
struct PartialStrip {
  uint32_t strip = 0, top = 0, rows = 0;
};
struct Arrival {
  bool cut = false;
  std::vector<uint8_t> rows;
  std::vector<PartialStrip> partial;
  std::vector<uint8_t> tiles;
  uint32_t tileWidth = 0, tileHeight = 0, tilesAcross = 0, tilesDown = 0;
};

Arrival ArrivalOf(TIFF* tif, const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
  Arrival a;
  const uint64_t size = bytes.size();
  const bool tiled = TIFFIsTiled(tif) != 0;
  const uint32_t striles = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const auto endOf = [&](uint32_t i) {
    const uint64_t offset = TIFFGetStrileOffset(tif, i);
    const uint64_t count = TIFFGetStrileByteCount(tif, i);
    return offset > UINT64_MAX - count ? UINT64_MAX : offset + count;
  };
  for (uint32_t i = 0; i < striles && !a.cut; ++i) a.cut = endOf(i) > size;
  if (!a.cut) return a;
  uint16_t planes = 1;
  uint16_t samples = 1;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planes);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  const uint32_t planeCount = planes == PLANARCONFIG_SEPARATE ? samples : 1;
  if (tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &a.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &a.tileHeight);
    if (a.tileWidth == 0 || a.tileHeight == 0) return a;
    a.tilesAcross = (width + a.tileWidth - 1) / a.tileWidth;
    a.tilesDown = (height + a.tileHeight - 1) / a.tileHeight;
    const uint64_t perPlane = uint64_t{a.tilesAcross} * a.tilesDown;
    if (perPlane * planeCount > striles) return a;
    a.tiles.assign(static_cast<size_t>(perPlane), 1);
    for (uint32_t p = 0; p < planeCount; ++p)
      for (uint64_t t = 0; t < perPlane; ++t)
        if (endOf(static_cast<uint32_t>(p * perPlane + t)) > size) a.tiles[static_cast<size_t>(t)] = 0;
    return a;
  }
  uint32_t rowsPerStrip = height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
  const uint32_t perPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
  a.rows.assign(height, 0);
  if (uint64_t{perPlane} * planeCount > striles) return a;
  for (uint32_t s = 0; s < perPlane; ++s) {
    const uint32_t top = s * rowsPerStrip;
    const uint32_t rows = std::min(rowsPerStrip, height - top);
    const uint64_t end = endOf(s);
    uint32_t arrived = rows;
    if (planeCount > 1) {
      // Planes stored apart: a strip shows when all its planes arrived whole.
      for (uint32_t p = 0; p < planeCount; ++p)
        if (endOf(p * perPlane + s) > size) arrived = 0;
    } else if (end > size) {
      // The rows of a strip the file ends inside are put where the picture's rows go only for
      // pictures stored from the top down (nearly all).
      const uint64_t offset = TIFFGetStrileOffset(tif, s);
      arrived = offset < size && orientation == ORIENTATION_TOPLEFT
                    ? RowsFromBytes(tif, s, rows, bytes.data() + offset, size - offset)
                    : 0;
      if (arrived > 0) a.partial.push_back(PartialStrip{s, top, arrived});
    }
    std::fill_n(a.rows.begin() + top, arrived, uint8_t{1});
  }
  return a;
}

// The rows of the strips the file ends inside, decoded from the bytes that arrived and turned
// into the raster's pixels by the library's own conversion, where the whole picture's read
// left them out.
void ShowPartialStrips(TIFF* tif, const Arrival& a, const std::vector<uint8_t>& bytes, uint32_t* raster,
                       uint32_t width, uint32_t height) {
  if (a.partial.empty()) return;
  TIFFRGBAImage image;
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 0, message)) return;
  std::vector<uint8_t> decoded;
  for (const PartialStrip& p : a.partial) {
    const uint64_t offset = TIFFGetStrileOffset(tif, p.strip);
    if (!image.put.contig || offset >= bytes.size() || p.top + p.rows > height ||
        !DecodeStripRows(tif, p.strip, p.rows, bytes.data() + offset, bytes.size() - offset, decoded))
      continue;
    // The raster is bottom-up: the strip's first row is stored highest, each next one a row
    // below it, as the library itself puts rows that it turns over.
    image.row_offset = 0;
    image.col_offset = 0;
    (*image.put.contig)(&image, raster + size_t{height - 1 - p.top} * width, 0, p.top, width, p.rows, 0,
                        -2 * static_cast<int32_t>(width), decoded.data());
  }
  TIFFRGBAImageEnd(&image);
}

// Whether any pixel arrived; the pixels that did not become grey. The raster is bottom-up.
bool GreyWhatNeverArrived(const Arrival& a, uint32_t* raster, uint32_t width, uint32_t height) {
  const uint32_t grey = 0xFF000000u | uint32_t{kMissingGrey} * 0x010101u;
  bool any = false;
  if (!a.tiles.empty() || a.tileWidth != 0) {
    for (uint32_t ty = 0; ty < a.tilesDown; ++ty)
      for (uint32_t tx = 0; tx < a.tilesAcross; ++tx) {
        const bool whole = !a.tiles.empty() && a.tiles[size_t{ty} * a.tilesAcross + tx];
        any = any || whole;
        if (whole) continue;
        const uint32_t x0 = tx * a.tileWidth, x1 = std::min(width, x0 + a.tileWidth);
        for (uint32_t y = ty * a.tileHeight; y < std::min(height, (ty + 1) * a.tileHeight); ++y)
          std::fill(raster + size_t{height - 1 - y} * width + x0, raster + size_t{height - 1 - y} * width + x1, grey);
      }
    return any;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const bool arrived = y < a.rows.size() && a.rows[y];
    any = any || arrived;
    if (!arrived) std::fill_n(raster + size_t{height - 1 - y} * width, width, grey);
  }
  return any;
}

}  // namespace

int CTiff::Load(const std::string& path) {
  m_dib.Free();
  m_bits = nullptr;
  TIFFSetErrorHandler(DiscardError);
  TIFFSetWarningHandler(DiscardWarning);
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_course, path, CFile::modeRead)) {
    AppMessageBoxF(kMsgTiff + 1, platform::kMbOk | platform::kMbIconStop, "Can't Open %s", path.c_str());
    return 0;
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadWholeStream(file, bytes);
  file.Close();
  if (!read) return 0;
  // Writers put the directory after the pixels, so a file cut short anywhere has lost it: a TIFF
  // whose directory cannot be read is said to be damaged, once.
  const auto damaged = [&] {
    AppMessageBoxF(kMsgTiff + 2, platform::kMbOk | platform::kMbIconStop, "[%s] cannot be shown: %s.", path.c_str(),
                   kTiffDamagedText);
    return 0;
  };
  TIFF* tif = OpenTiffFromMemory(bytes.data(), bytes.size());
  if (!tif) return HasTiffHeader(bytes) ? damaged() : 0;
  if (TagValuesPastEnd(bytes, TIFFCurrentDirOffset(tif))) {
    TIFFClose(tif);
    return damaged();
  }
  uint32_t width = 0;
  uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (!PictureFitsLimits(width, height)) {
    TIFFClose(tif);
    ReportPictureTooLarge(path);
    return 0;
  }
  // A file cut short after its directory holds some of its strips: the library reads the picture
  // with the strips that arrived whole, and what did not arrive is made grey.
  const Arrival arrival = ArrivalOf(tif, bytes, width, height);
  if (!m_dib.CreateInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), 32, 0)) {
    TIFFClose(tif);
    return 0;
  }
  SetDibField32(m_dib, 20, 0);  // image size: left 0, as the header of a 32-bit picture may
  uint8_t* pixels = m_dib.Bits();
  // The raster is the bitmap's own pixel area, which starts 4-byte aligned behind the header.
  auto* raster = reinterpret_cast<uint32_t*>(pixels);
  // A read the library gives up (a JPEG-coded file whose tables, written after the directory,
  // were cut off) is the damage a cut file gets: said once, nothing shown.
  const bool readWhole = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_BOTLEFT, 0) != 0;
  if (!readWhole && !arrival.cut) {
    TIFFClose(tif);
    m_dib.Free();
    return damaged();
  }
  if (arrival.cut) {
    const bool any = GreyWhatNeverArrived(arrival, raster, width, height);
    if (any) ShowPartialStrips(tif, arrival, bytes, raster, width, height);
    TIFFClose(tif);
    if (!any) {
      m_dib.Free();
      return damaged();
    }
  } else {
    TIFFClose(tif);
  }
  const size_t count = size_t{width} * height;
  if constexpr (std::endian::native == std::endian::little) {
    // The raster's bytes are R, G, B, A: swapping the first and third of each pixel as one
    // 32-bit step lets the compiler do many pixels at once.
    for (size_t i = 0; i < count; ++i) {
      uint32_t v;
      std::memcpy(&v, pixels + i * 4, 4);
      v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
      std::memcpy(pixels + i * 4, &v, 4);
    }
    return 1;
  }
  for (size_t i = 0; i < count; ++i) {
    uint32_t abgr;
    std::memcpy(&abgr, pixels + i * 4, 4);
    pixels[i * 4 + 0] = static_cast<uint8_t>(TIFFGetB(abgr));
    pixels[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(abgr));
    pixels[i * 4 + 2] = static_cast<uint8_t>(TIFFGetR(abgr));
    pixels[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(abgr));
  }
  return 1;
}

CRect CTiff::GetRect() { return PackedBitmapRect(m_dib, m_bits); }

}  // namespace corvane
