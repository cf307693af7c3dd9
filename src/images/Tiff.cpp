#include "images/Tiff.h"

#include <tiffio.h>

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
  TIFF* tif = OpenTiffFromMemory(bytes.data(), bytes.size());
  if (!tif) return 0;
  uint32_t width = 0;
  uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (!BitmapFitsLimits(width, height, 32) ||
      !m_dib.CreateInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), 32, 0)) {
    TIFFClose(tif);
    return 0;
  }
  SetDibField32(m_dib, 20, 0);  // image size: left 0, as the header of a 32-bit picture may
  uint8_t* pixels = m_dib.Bits();
  // The raster is the bitmap's own pixel area, which starts 4-byte aligned behind the header.
  auto* raster = reinterpret_cast<uint32_t*>(pixels);
  TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_BOTLEFT, 0);
  TIFFClose(tif);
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
