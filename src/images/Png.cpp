#include "images/Png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "images/RasterSupport.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {

void ReadFromStream(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<CFile*>(png_get_io_ptr(png));
  if (file->Read(data, length) != length) png_error(png, "Read Error");
}

// Everything that must outlive a jump back from the library lives here, made before the jump
// point, so that a library error leaves no object half destroyed.
struct PngJob {
  CFile* file = nullptr;
  CPackedBitmap* dib = nullptr;
  std::vector<png_bytep> rows;
  bool tooLarge = false;
};

bool DecodeSetup(png_structp png, png_infop info, PngJob& job) {
  png_set_read_fn(png, job.file, ReadFromStream);
  // The library's own side limit is lifted so that the one picture limit below decides, with its
  // message; the header is all that is read before it.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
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
  return true;
}

bool Decode(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (!DecodeSetup(png, info, job)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_image(png, job.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

int CPng::Load(const std::string& path) {
  m_dib.Free();
  m_bits = nullptr;
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_course, path, CFile::modeRead)) return 0;
  PngJob job;
  job.file = &file;
  job.dib = &m_dib;
  const bool ok = Decode(job);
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
