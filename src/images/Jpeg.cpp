#include "images/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// The JPEG library's header needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "images/RasterSupport.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {
constexpr uint32_t kMsgJpeg = 5112000;
constexpr size_t kSourceBufferSize = 4096;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  bool quiet = false;  // the caller tells of a picture that does not read in its own way
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (!err->quiet) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    platform::ShowMessageBox({"JPEG Fatal Error", text, platform::kMbOk | platform::kMbIconStop, 0});
  }
  std::longjmp(err->jump, 1);
}

// The library's data source, reading the course stream in pieces of 4,096 bytes.
struct StreamSource {
  jpeg_source_mgr pub;
  CFile* file;
  bool startOfFile;
  // Set once the stream gave no more bytes: a skip past the end (a marker claiming up to 64 KB)
  // refills two bytes at a time, and asking the file again each time cost a system call per refill.
  bool atEnd;
  JOCTET buffer[kSourceBufferSize];
};

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<StreamSource*>(cinfo->src)->startOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
  size_t n = src->file && !src->atEnd ? src->file->Read(src->buffer, kSourceBufferSize) : 0;
  if (n == 0) {
    src->atEnd = true;
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->startOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

// The source needs no closing: the stream belongs to the caller.
void TermSource(j_decompress_ptr) {}

void AttachStream(j_decompress_ptr cinfo, CFile* file) {
  auto* src = static_cast<StreamSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->file = file;
  src->startOfFile = true;
  src->atEnd = false;
  cinfo->src = &src->pub;
}

enum class DecodeResult { kOk, kLibraryError, kNoMemory, kTooLarge };

// Where the decoded rows go. Cameras store the picture as the sensor saw it and say in the Exif
// orientation how it is to be turned (1: as stored; 2 to 4 mirrored or turned half round; 5 to 8
// with rows and columns swapped); each decoded row is put where the turned picture has it, so
// no second bitmap of the picture's size is needed.
struct Placement {
  int orientation = 1;
  uint32_t width = 0, height = 0;  // as decoded, before turning
  bool Swapped() const { return orientation >= 5; }
  uint32_t OutWidth() const { return Swapped() ? height : width; }
  uint32_t OutHeight() const { return Swapped() ? width : height; }
  // Row y of the decoded picture, bytes bytes a pixel, into the turned bitmap.
  void Put(CPackedBitmap& dib, uint32_t y, const uint8_t* line, size_t bytes) const {
    uint8_t* top = dib.Row(0);
    const ptrdiff_t stride = OutHeight() > 1 ? dib.Row(1) - top : 0;
    const auto at = [&](uint32_t x, uint32_t row) { return top + static_cast<ptrdiff_t>(row) * stride + static_cast<ptrdiff_t>(size_t{x} * bytes); };
    if (!Swapped()) {
      const bool flipRows = orientation == 3 || orientation == 4;
      const bool mirror = orientation == 2 || orientation == 3;
      uint8_t* out = at(0, flipRows ? height - 1 - y : y);
      if (!mirror) {
        std::memcpy(out, line, size_t{width} * bytes);
        return;
      }
      for (uint32_t x = 0; x < width; ++x) std::memcpy(out + size_t{width - 1 - x} * bytes, line + size_t{x} * bytes, bytes);
      return;
    }
    // Row y becomes a column: the left one for 5 and 8, the right one for 6 and 7; its first
    // pixel stands at the top for 5 and 6, at the bottom for 7 and 8.
    const uint32_t column = orientation == 5 || orientation == 8 ? y : height - 1 - y;
    const bool upward = orientation == 7 || orientation == 8;
    for (uint32_t x = 0; x < width; ++x)
      std::memcpy(at(column, upward ? width - 1 - x : x), line + size_t{x} * bytes, bytes);
  }
};


// Kept out of Decode: a jump back from the library must find no object there to destroy.
void WriteHeader(uint8_t* header, uint32_t width, uint32_t height, uint16_t xDensity, uint16_t yDensity,
                 uint16_t bitCount) {
  ByteWriter h;
  h.u32le(40);
  h.i32le(static_cast<int32_t>(width));
  h.i32le(static_cast<int32_t>(height));
  h.u16le(1);
  h.u16le(bitCount);
  h.u32le(kDibRgb);
  h.u32le(0);
  h.i32le(int32_t{xDensity} * 100);
  h.i32le(int32_t{yDensity} * 100);
  h.u32le(bitCount == 8 ? 256 : 0);
  h.u32le(0);
  std::memcpy(header, h.str().data(), 40);
}

// A CMYK (or YCCK) picture as a 24-bit bitmap. Writers that put an Adobe marker in the file store
// the inks inverted (0 is full ink), as the library's own CMYK output does; without the marker
// 0 is no ink. Each channel is the paper's white less its ink, times what the black leaves.
// Called after the header was read and the size checked, with the recovery point of Decode
// still set.
DecodeResult DecodeInks(jpeg_decompress_struct& cinfo, CPackedBitmap& dib, int orientation) {
  jpeg_start_decompress(&cinfo);
  const Placement place{orientation, cinfo.output_width, cinfo.output_height};
  const uint32_t width = place.width;
  if (cinfo.output_components != 4 ||
      !dib.CreateInfo(static_cast<int32_t>(place.OutWidth()), static_cast<int32_t>(place.OutHeight()), 24, 0)) {
    jpeg_destroy_decompress(&cinfo);
    dib.Free();
    return DecodeResult::kNoMemory;
  }
  WriteHeader(dib.Data(), place.OutWidth(), place.OutHeight(), place.Swapped() ? cinfo.Y_density : cinfo.X_density,
              place.Swapped() ? cinfo.X_density : cinfo.Y_density, 24);
  const bool inverted = cinfo.saw_Adobe_marker;
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 4, 1);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, line, 1);
    const JSAMPLE* ink = line[0];
    uint8_t* out = row[0];
    for (uint32_t x = 0; x < width; ++x, ink += 4) {
      const auto left = [&](int i) { return inverted ? uint32_t{ink[i]} : 255u - ink[i]; };
      const uint32_t black = left(3);
      out[x * 3 + 0] = static_cast<uint8_t>((left(2) * black + 127) / 255);
      out[x * 3 + 1] = static_cast<uint8_t>((left(1) * black + 127) / 255);
      out[x * 3 + 2] = static_cast<uint8_t>((left(0) * black + 127) / 255);
    }
    place.Put(dib, cinfo.output_scanline - 1, out, 3);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return DecodeResult::kOk;
}

// Colour and grey pictures at their full depth: red, green and blue into a 24-bit bitmap, grey
// into an 8-bit one through a table of the 256 greys. Called like DecodeInks.
DecodeResult DecodeFullDepth(jpeg_decompress_struct& cinfo, CPackedBitmap& dib, int orientation) {
  const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
  // A picture whose rows keep their order and direction (as stored, or only turned upside down)
  // is decoded straight into the bitmap's rows, colour as blue, green, red: no row is copied or
  // reordered afterwards.
  const bool direct = orientation == 1 || orientation == 4;
#ifdef JCS_EXTENSIONS
  if (direct && !grey) cinfo.out_color_space = JCS_EXT_BGR;
#endif
  jpeg_start_decompress(&cinfo);
  const Placement place{orientation, cinfo.output_width, cinfo.output_height};
  const uint32_t width = place.width;
  const uint16_t bits = grey ? 8 : 24;
  const bool bgr = !grey && cinfo.out_color_space != JCS_RGB;
  if (cinfo.output_components != (grey ? 1 : 3) ||
      !dib.CreateInfo(static_cast<int32_t>(place.OutWidth()), static_cast<int32_t>(place.OutHeight()), bits,
                      grey ? 256 : 0)) {
    jpeg_destroy_decompress(&cinfo);
    dib.Free();
    return DecodeResult::kNoMemory;
  }
  WriteHeader(dib.Data(), place.OutWidth(), place.OutHeight(), place.Swapped() ? cinfo.Y_density : cinfo.X_density,
              place.Swapped() ? cinfo.X_density : cinfo.Y_density, bits);
  for (uint32_t i = 0; grey && i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    dib.SetColor(i, level, level, level);
  }
  if (direct && (grey || bgr)) {
    const uint32_t height = place.height;
    const bool upsideDown = orientation == 4;
    constexpr JDIMENSION kRowsAtOnce = 16;
    JSAMPROW rows[kRowsAtOnce];
    while (cinfo.output_scanline < height) {
      const JDIMENSION first = cinfo.output_scanline;
      const JDIMENSION count = std::min<JDIMENSION>(kRowsAtOnce, height - first);
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = dib.Row(static_cast<int32_t>(upsideDown ? height - 1 - (first + i) : first + i));
      if (jpeg_read_scanlines(&cinfo, rows, count) == 0) break;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return DecodeResult::kOk;
  }
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               width * static_cast<JDIMENSION>(cinfo.output_components), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, line, 1);
    // Red, green and blue become the bitmap's blue, green and red in place.
    JSAMPLE* in = line[0];
    for (uint32_t x = 0; !grey && x < width; ++x) std::swap(in[x * 3], in[x * 3 + 2]);
    place.Put(dib, cinfo.output_scanline - 1, in, grey ? 1 : 3);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return DecodeResult::kOk;
}

// The library decodes at 1/2, 1/4 or 1/8 of the size while it decodes: the smallest of these that
// still covers the size the picture is shown at (0 x 0: the full size).
unsigned ScaleDenominator(uint32_t width, uint32_t height, uint32_t shownWidth, uint32_t shownHeight) {
  if (shownWidth == 0 || shownHeight == 0) return 1;
  for (unsigned d = 8; d > 1; d /= 2)
    if ((width + d - 1) / d >= shownWidth && (height + d - 1) / d >= shownHeight) return d;
  return 1;
}

// The orientation in the first Exif marker the header read kept (1 without one).
int OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return ExifOrientation(std::string_view(reinterpret_cast<const char*>(m->data), m->data_length));
  return 1;
}

// A picture stored in several scans (progressive ones, and those that send their colours one at
// a time) is gathered whole before it is decoded, at any scale: 64 two-byte coefficients a block
// of every component, its rows and columns of blocks rounded up to its sampling, as the library
// allocates them.
uint64_t WholeCoefficientBytes(const jpeg_decompress_struct& cinfo) {
  uint64_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    const auto roundUp = [](uint64_t n, int by) { return by > 0 ? (n + uint64_t(by) - 1) / uint64_t(by) * uint64_t(by) : n; };
    bytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) * roundUp(comp.height_in_blocks, comp.v_samp_factor) *
             sizeof(JBLOCK);
  }
  return bytes;
}

// Only plain data lives in this frame, so the library's jump back leaves nothing undestroyed.
// The picture comes from the stream when there is one, else from the bytes.
DecodeResult Decode(CFile* file, const uint8_t* bytes, size_t size, bool quiet, CPackedBitmap& dib,
                    uint32_t shownWidth, uint32_t shownHeight, uint32_t* fullWidth, uint32_t* fullHeight) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.quiet = quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    dib.Free();
    return DecodeResult::kLibraryError;
  }
  jpeg_create_decompress(&cinfo);
  if (file)
    AttachStream(&cinfo, file);
  else
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  // The Exif marker is kept for its orientation; a marker holds at most 64 KB.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const int orientation = OrientationOf(cinfo);
  const bool swapped = orientation >= 5;
  *fullWidth = swapped ? cinfo.image_height : cinfo.image_width;
  *fullHeight = swapped ? cinfo.image_width : cinfo.image_height;
  // Checked from the header alone, before the library allocates anything of the picture's size:
  // first the picture's own size (larger than any other picture may be, as it is decoded
  // reduced when it is shown smaller), then what its decode at the shown size keeps (a bitmap
  // of up to 3 bytes a pixel and the image's 32-bit painted copy).
  if (!ReducedPictureFitsLimits(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeResult::kTooLarge;
  }
  // Four-colour pictures (CMYK, and YCCK, which the library turns into CMYK) are turned into
  // red, green and blue here; the others come out of the library as they are shown.
  const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = inks ? JCS_CMYK : cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  cinfo.scale_num = 1;
  // The shown size is the turned picture's: a picture turned a quarter is shown with its sides
  // swapped.
  cinfo.scale_denom = ScaleDenominator(cinfo.image_width, cinfo.image_height, swapped ? shownHeight : shownWidth,
                                       swapped ? shownWidth : shownHeight);
  // The library has no backing store: its whole-picture buffers stay within the bitmap limit.
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxBitmapBytes);
  jpeg_calc_output_dimensions(&cinfo);
  if (!PictureWorkFits(jpeg_has_multiple_scans(&cinfo) ? WholeCoefficientBytes(cinfo) : 0) ||
      !PictureFitsLimits(cinfo.output_width, cinfo.output_height, 3 + 4)) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeResult::kTooLarge;
  }
  return inks ? DecodeInks(cinfo, dib, orientation) : DecodeFullDepth(cinfo, dib, orientation);
}

}  // namespace

int ExifOrientation(std::string_view app1) {
  ByteReader r(app1);
  if (r.bytes(6) != std::string_view("Exif\0\0", 6)) return 1;
  // Offsets count from the TIFF header that follows, in the byte order it names.
  ByteReader tiff(app1.substr(6));
  const std::string_view order = tiff.bytes(2);
  if (order != "II" && order != "MM") return 1;
  const bool motorola = order == "MM";
  const auto u16 = [&] {
    const uint16_t v = tiff.u16le();
    return motorola ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
  };
  const auto u32 = [&] {
    const uint32_t v = tiff.u32le();
    return motorola ? (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24) : v;
  };
  if (u16() != 42) return 1;
  // The first directory, and all its entries, must lie inside the marker.
  if (!tiff.seek(u32())) return 1;
  const uint16_t entries = u16();
  if (!tiff.has(size_t{entries} * 12)) return 1;
  constexpr uint16_t kOrientationTag = 0x0112, kShort = 3;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint16_t tag = u16();
    const uint16_t type = u16();
    const uint32_t count = u32();
    if (tag != kOrientationTag) {
      tiff.skip(4);
      continue;
    }
    // One short, held in the entry itself; anything else is no orientation.
    const uint16_t value = u16();
    if (type != kShort || count != 1 || !tiff.ok() || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}

void CJpeg::FreeBuffers() {
  m_dib.Free();
  m_fullWidth = m_fullHeight = 0;
  m_bits = nullptr;
  m_bitCount = 0;
}

int CJpeg::Load(const std::string& path) {
  FreeBuffers();
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_course, path, CFile::modeRead)) {
    AppMessageBoxF(kMsgJpeg + 1, platform::kMbOk | platform::kMbIconExclamation, "JPEG :\nCan't open %s\n",
                   path.c_str());
    return 0;
  }
  uint32_t fullWidth = 0, fullHeight = 0;
  const DecodeResult result =
      Decode(&file, nullptr, 0, false, m_dib, m_shownWidth, m_shownHeight, &fullWidth, &fullHeight);
  if (result == DecodeResult::kLibraryError) {
    file.Seek(6, CFile::begin);
    char tag[4] = {};
    if (file.Read(tag, 4) != 4 || std::memcmp(tag, "JFIF", 4) != 0)
      AppMessageBoxF(kMsgJpeg + 2, platform::kMbOk | platform::kMbIconStop, "[%s] is not a valid JPG file.",
                     path.c_str());
  } else if (result == DecodeResult::kNoMemory) {
    AppMessageBox(kMsgJpeg + 3, "JpegFile :\nOut of memory", platform::kMbOk | platform::kMbIconStop);
  } else if (result == DecodeResult::kTooLarge) {
    ReportPictureTooLarge(path);
  }
  file.Close();
  if (result != DecodeResult::kOk) {
    FreeBuffers();
    return 0;
  }
  m_bitCount = GetDibBitCount(m_dib.Bytes());
  m_fullWidth = fullWidth;
  m_fullHeight = fullHeight;
  return 1;
}

int CJpeg::LoadBytes(std::string_view bytes) {
  FreeBuffers();
  uint32_t fullWidth = 0, fullHeight = 0;
  const DecodeResult result = Decode(nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true,
                                     m_dib, m_shownWidth, m_shownHeight, &fullWidth, &fullHeight);
  if (result != DecodeResult::kOk) {
    FreeBuffers();
    return result == DecodeResult::kTooLarge ? -1 : 0;
  }
  m_bitCount = GetDibBitCount(m_dib.Bytes());
  m_fullWidth = fullWidth;
  m_fullHeight = fullHeight;
  return 1;
}

CRect CJpeg::GetRect() { return PackedBitmapRect(m_dib, m_bits); }

namespace {

struct Mask {
  uint32_t mask;
  int low;
  int width;
};

Mask MaskOf(uint32_t mask) {
  Mask m{mask, 0, 0};
  if (mask == 0) return m;
  while (!(mask & (1u << m.low))) ++m.low;
  for (uint32_t v = mask >> m.low; v & 1; v >>= 1) ++m.width;
  return m;
}

uint8_t Channel16(uint32_t pixel, const Mask& m) {
  const uint32_t v = (pixel & m.mask) >> m.low;
  return static_cast<uint8_t>(m.width >= 8 ? v >> (m.width - 8) : v << (8 - m.width));
}

// Fills one scan line (red, green, blue) from stored row `row`; false when the bit count is not
// one the writer knows.
bool ConvertRow(DibBytes dib, const uint8_t* row, uint16_t bitCount, uint32_t width, const Mask masks[3],
                uint8_t* out) {
  const size_t table = GetDibColorTableOffset(dib);
  const uint32_t entries = GetDibTableEntries(dib);
  for (uint32_t x = 0; x < width; ++x) {
    uint8_t* rgb = out + size_t{x} * 3;
    switch (bitCount) {
      case 8: {
        const uint8_t i = row[x];
        if (i < entries && table + size_t{i} * 4 + 3 <= dib.size()) {
          const uint8_t* e = dib.data() + table + size_t{i} * 4;
          rgb[0] = e[2];
          rgb[1] = e[1];
          rgb[2] = e[0];
        } else {
          rgb[0] = rgb[1] = rgb[2] = 0;
        }
        break;
      }
      case 16: {
        const uint32_t p = uint32_t{row[x * 2]} | uint32_t{row[x * 2 + 1]} << 8;
        for (int c = 0; c < 3; ++c) rgb[c] = Channel16(p, masks[c]);
        break;
      }
      case 24:
        rgb[0] = row[x * 3 + 2];
        rgb[1] = row[x * 3 + 1];
        rgb[2] = row[x * 3];
        break;
      case 32: {
        const uint8_t* p4 = row + size_t{x} * 4;
        const uint32_t p = uint32_t{p4[0]} | uint32_t{p4[1]} << 8 | uint32_t{p4[2]} << 16 | uint32_t{p4[3]} << 24;
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((p & masks[c].mask) >> masks[c].low);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

int Compress(FILE* out, DibBytes dib, int quality, uint8_t* line) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  const uint32_t width = GetDibWidth(dib);
  const int32_t signedHeight = GetDibSignedHeight(dib);
  const uint32_t height = static_cast<uint32_t>(signedHeight < 0 ? -int64_t{signedHeight} : signedHeight);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const uint16_t bitCount = GetDibBitCount(dib);
  const bool fields = GetDibCompression(dib) == kDibBitFields && GetDibHeaderSize(dib) == 40 && dib.size() >= 52;
  uint32_t maskValues[3] = {bitCount == 16 ? 0x7C00u : 0xFF0000u, bitCount == 16 ? 0x03E0u : 0x00FF00u,
                            bitCount == 16 ? 0x001Fu : 0x0000FFu};
  if (fields) {
    ByteReader r(dib.data() + 40, 12);
    for (uint32_t& m : maskValues) m = r.u32le();
  }
  const Mask masks[3] = {MaskOf(maskValues[0]), MaskOf(maskValues[1]), MaskOf(maskValues[2])};
  const size_t bits = GetDibBitsOffset(dib);
  const uint64_t rowBytes = DibRowBytes(bitCount, width);
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    AppMessageBox(kMsgJpeg + 4, "Unsupported bit depth.", platform::kMbOk | platform::kMbIconStop);
  } else if (bits == 0 || bits + rowBytes * height > dib.size()) {
    // The rows the header promises are not all in the block.
    AppMessageBox(kMsgJpeg + 5, "pRGBTriple pointer invalid", platform::kMbOk | platform::kMbIconStop);
  } else {
    for (uint32_t y = 0; y < height; ++y) {
      const uint64_t stored = signedHeight < 0 ? y : height - 1 - y;
      ConvertRow(dib, dib.data() + bits + stored * rowBytes, bitCount, width, masks, line);
      JSAMPROW row = line;
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

}  // namespace

int CJpeg::WriteJpeg(const std::string& fileName, DibBytes dib, int quality) {
  if (GetDibHeaderSize(dib) == 0 || GetDibWidth(dib) == 0 || GetDibHeight(dib) == 0) return 0;
  FILE* out = std::fopen(fileName.c_str(), "wb");
  if (!out) {
    AppMessageBoxF(kMsgJpeg + 6, platform::kMbOk | platform::kMbIconExclamation, "JpegFile :\nCan't open %s\n",
                   fileName.c_str());
    return 0;
  }
  std::vector<uint8_t> line(size_t{GetDibWidth(dib)} * 3);
  const int result = Compress(out, dib, quality, line.data());
  std::fclose(out);
  return result;
}

}  // namespace corvane
