#include "images/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "images/RasterSupport.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {

constexpr size_t kFeedBytes = 65536;
// What a picture cut short shows where no row arrived: the grey that a JPEG cut short shows.
constexpr uint8_t kMissingGrey = 128;

// Everything that must outlive a jump back from the library lives here, made before the jump
// point, so that a library error leaves no object half destroyed.
struct PngJob {
  CPackedBitmap* dib = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> feed;
  bool tooLarge = false;
  bool started = false;  // the header was read and the bitmap made
  bool ended = false;    // the library reached the end of the picture
  uint16_t bitCount = 0;
  bool palette = false;
  // Rows handed over with pixels: their count, and the pass and picture row of the last one.
  uint64_t rowsGiven = 0;
  int lastPass = -1;
  uint32_t lastRow = 0;
};

bool DecodeSetup(png_structp png, png_infop info, PngJob& job) {
  if (!PictureFitsLimits(png_get_image_width(png, info), png_get_image_height(png, info))) {
    job.tooLarge = true;
    return false;
  }
  png_color_16p fileBackground = nullptr;
  if (png_get_bKGD(png, info, &fileBackground) && fileBackground) {
    png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  } else {
    png_color_16 background{};
    background.red = 31;
    background.green = 127;
    background.blue = 255;
    png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  png_set_strip_16(png);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE && depth == 2) png_set_packing(png);
  if (colorType & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const int outType = png_get_color_type(png, info);
  const int outDepth = png_get_bit_depth(png, info);
  const int channels = png_get_channels(png, info);
  uint16_t bitCount = 8;
  uint32_t colours = 256;
  png_colorp palette = nullptr;
  int paletteEntries = 0;
  if (outType == PNG_COLOR_TYPE_PALETTE) {
    bitCount = static_cast<uint16_t>(outDepth);
    if (!png_get_PLTE(png, info, &palette, &paletteEntries)) paletteEntries = 0;
    colours = std::min<uint32_t>(static_cast<uint32_t>(paletteEntries), 1u << bitCount);
  } else if (outType & PNG_COLOR_MASK_COLOR) {
    bitCount = 24;
    colours = 0;
  }
  // Composing removed any alpha; what is left must be the layout chosen above.
  const int wantChannels = bitCount == 24 ? 3 : 1;
  if (channels != wantChannels || outDepth > 8) return false;
  if (png_get_rowbytes(png, info) > DibRowBytes(bitCount, width)) return false;
  if (!job.dib->CreateInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), bitCount, colours)) return false;
  SetDibField32(*job.dib, kDibColorsImportantField, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    if (palette) job.dib->SetColor(i, palette[i].red, palette[i].green, palette[i].blue);
    else job.dib->SetColor(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
  }
  job.rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) job.rows[y] = job.dib->Row(static_cast<int32_t>(y));
  job.bitCount = bitCount;
  job.palette = palette != nullptr;
  job.started = true;
  return true;
}

void OnInfo(png_structp png, png_infop info) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  // The library's own side limit is lifted (below, before the header) so that the one picture
  // limit decides, with its message.
  if (!DecodeSetup(png, info, *job)) png_error(png, "picture not shown");
}

void OnRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  // An interlaced picture's rows that a pass leaves as they were come without pixels.
  if (!row || number >= job->rows.size()) return;
  png_progressive_combine_row(png, job->rows[number], row);
  ++job->rowsGiven;
  job->lastPass = pass;
  job->lastRow = number;
}

void OnEnd(png_structp png, png_infop) { static_cast<PngJob*>(png_get_progressive_ptr(png))->ended = true; }

// Feeds the file to the library piece by piece, so that every row the file holds whole reaches
// the bitmap before the library meets the end of a file cut short or damage after it.
void Feed(png_structp png, png_infop info, CFile& file, PngJob& job) {
  if (setjmp(png_jmpbuf(png))) return;
  png_set_progressive_read_fn(png, &job, OnInfo, OnRow, OnEnd);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  job.feed.resize(kFeedBytes);
  while (!job.ended) {
    const size_t got = file.Read(job.feed.data(), kFeedBytes);
    if (got == 0) return;
    png_process_data(png, info, job.feed.data(), got);
  }
}

uint32_t PaletteIndexAt(const uint8_t* row, uint32_t x, uint16_t bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    default: return row[x];
  }
}

// A palette picture cut short becomes 24 bits, so that the rows that never arrived can show grey
// whatever its palette holds.
bool ToTrueColour(PngJob& job) {
  CPackedBitmap& dib = *job.dib;
  const int32_t width = GetDibWidth(dib.Bytes());
  const int32_t height = static_cast<int32_t>(GetDibRowCount(dib.Bytes()));
  const uint8_t* table = dib.Data() + GetDibColorTableOffset(dib.Bytes());
  const uint32_t entries = GetDibTableEntries(dib.Bytes());
  CPackedBitmap full;
  if (!full.CreateInfo(width, height, 24, 0)) return false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = dib.Row(y);
    uint8_t* out = full.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t i = PaletteIndexAt(in, static_cast<uint32_t>(x), job.bitCount);
      if (i < entries) std::memcpy(out + x * 3, table + size_t{i} * 4, 3);
    }
  }
  dib = std::move(full);
  job.bitCount = 24;
  job.rows.clear();
  return true;
}

// What a picture cut short shows: the rows that arrived, and grey below them. The library shows
// an interlaced picture's passes as they arrive, each pixel standing for the block the later
// passes fill (as viewers show such a picture while it loads), so only rows that no pixel of the
// first pass reached are left.
bool ShowWhatArrived(PngJob& job) {
  const uint32_t width = static_cast<uint32_t>(GetDibWidth(job.dib->Bytes()));
  const uint32_t height = GetDibRowCount(job.dib->Bytes());
  const uint32_t greyFrom = job.lastPass == 0 ? job.lastRow + 1 : height;
  if (greyFrom >= height) return true;
  if (job.palette && !ToTrueColour(job)) return false;
  const size_t rowBytes = DibRowBytes(job.bitCount, width);
  for (uint32_t y = greyFrom; y < height; ++y) std::memset(job.dib->Row(static_cast<int32_t>(y)), kMissingGrey, rowBytes);
  return true;
}

bool Decode(CFile& file, PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Feed(png, info, file, job);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!job.started || job.rowsGiven == 0) return false;
  // A picture whose every row arrived is whole, whatever damage follows it (a checksum, the end).
  return job.ended || ShowWhatArrived(job);
}

}  // namespace

namespace {

struct MemoryInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > in->size - in->at) png_error(png, "cut short");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}

// Everything that must outlive a jump back from the library, made before the jump point.
struct ReduceJob {
  MemoryInput input;
  Surface reduced;
  std::vector<uint32_t> line;
  std::unique_ptr<AveragingReducer> reducer;
  bool transparent = false;
};

// A colour channel times alpha over 255, rounded as Qt's premultiplication rounds it.
inline uint32_t Premultiplied(uint32_t channel, uint32_t alpha) {
  const uint32_t t = channel * alpha;
  return (t + (t >> 8) + 0x80) >> 8;
}

bool ReduceRows(png_structp png, png_infop info, ReduceJob& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &job.input, ReadFromMemory);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  if (!PictureFitsLimits(width, height, 0) || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
  const int colorType = png_get_color_type(png, info);
  job.transparent = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Every layout becomes 8-bit blue, green, red, alpha: a little-endian 0xAARRGGBB.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) return false;
  job.line.resize(width);
  job.reducer = std::make_unique<AveragingReducer>(job.reduced, static_cast<int32_t>(width), static_cast<int32_t>(height));
  for (uint32_t y = 0; y < height; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(job.line.data()), nullptr);
    if (job.transparent) {
      for (uint32_t& p : job.line) {
        const uint32_t a = p >> 24;
        p = a << 24 | Premultiplied((p >> 16) & 0xFF, a) << 16 | Premultiplied((p >> 8) & 0xFF, a) << 8 |
            Premultiplied(p & 0xFF, a);
      }
    }
    job.reducer->AddRow(job.line.data());
  }
  return true;
}

}  // namespace

bool DecodePngReduced(std::string_view file, Surface& target, bool* transparent) {
  if (target.Empty()) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  ReduceJob job;
  job.input = MemoryInput{reinterpret_cast<const uint8_t*>(file.data()), file.size(), 0};
  job.reduced = Surface(target.width, target.height, 0);
  const bool ok = ReduceRows(png, info, job);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  target = std::move(job.reduced);
  if (transparent) *transparent = job.transparent;
  return true;
}

int CPng::Load(const std::string& path) {
  m_dib.Free();
  m_bits = nullptr;
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_course, path, CFile::modeRead)) return 0;
  PngJob job;
  job.dib = &m_dib;
  // A file cut short or damaged after some of its rows shows those rows, as a JPEG does.
  const bool ok = Decode(file, job);
  file.Close();
  if (!ok) {
    if (job.tooLarge) ReportPictureTooLarge(path);
    m_dib.Free();
    return 0;
  }
  return 1;
}

CRect CPng::GetRect() { return PackedBitmapRect(m_dib, m_bits); }

namespace {
int WriteEmptyHeader(FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_init_io(png, out);
  png_set_invalid(png, info, ~0);
  png_write_info(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}
}  // namespace

int CPng::WritePng(const std::string& fileName) {
  if (fileName.empty()) return 0;
  FILE* out = std::fopen(fileName.c_str(), "wb");
  if (!out) return 0;
  const int result = WriteEmptyHeader(out);
  std::fclose(out);
  return result;
}

}  // namespace corvane
