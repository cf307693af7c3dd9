/*
 * Turns one decoded picture of five layouts into opaque 32-bit RGB, row by row. The conversion
 * function first checks the size, then, for the layout at hand, the byte order where one is used
 * and the length of the planes it reads, so a refused picture leaves the output untouched. The
 * YCbCr layouts then look up Y, Cb and Cr for each pixel and pass them to one fixed-point
 * converter, set up once per call; RGB only has its bytes rearranged.
 */
#include "media/VideoPixels.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Whether a plane holds rows of rowBytes, stride bytes apart.
bool PlaneHolds(const VideoPicture& p, int plane, size_t rowBytes, size_t rows) {
  if (!p.data[plane] || rows == 0) return false;
  const size_t stride = p.stride[plane], bytes = p.bytes[plane];
  if (stride < rowBytes || stride > bytes) return false;
  // Counts the strides that fit before the last row, which needs only rowBytes, not its padding.
  // Dividing avoids a product that could overflow. With rows of 64 bytes, a stride of 64 and 48
  // rows, 3072 bytes pass, while 3071 give 3007 / 64 = 46, less than 47.
  return (bytes - rowBytes) / stride >= rows - 1;
}

// Y'CbCr to R'G'B' in 16-bit fixed point, for one matrix and range.
class YuvToRgb {
 public:
  YuvToRgb(VideoPicture::Matrix matrix, bool fullRange) {
    const double kr = matrix == VideoPicture::Matrix::kBt709 ? 0.2126 : 0.299;
    const double kb = matrix == VideoPicture::Matrix::kBt709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    // Video range spreads the 219 steps of Y and the 224 of chroma over 255, so m_y becomes 76309
    // rather than 65536.
    const double yScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = fullRange ? 1.0 : 255.0 / 224.0;
    auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); };
    m_yOffset = fullRange ? 0 : 16;
    m_y = fixed(yScale);
    m_crR = fixed(cScale * 2.0 * (1.0 - kr));
    m_cbB = fixed(cScale * 2.0 * (1.0 - kb));
    m_cbG = fixed(cScale * 2.0 * (1.0 - kb) * kb / kg);
    m_crG = fixed(cScale * 2.0 * (1.0 - kr) * kr / kg);
  }

  uint32_t operator()(int y, int cb, int cr) const {
    // The added 32768 is half a unit, so the shifts below round to nearest. Video-range white, Y
    // 235, gives 76309 * 219 + 32768, which shifts down to 255. Samples outside the nominal range
    // can go below 0 or above 255, hence the clamp.
    const int32_t luma = m_y * (y - m_yOffset) + 32768;
    cb -= 128;
    cr -= 128;
    const uint32_t r = Clamp((luma + m_crR * cr) >> 16);
    const uint32_t g = Clamp((luma - m_cbG * cb - m_crG * cr) >> 16);
    const uint32_t b = Clamp((luma + m_cbB * cb) >> 16);
    return 0xFF000000u | r << 16 | g << 8 | b;
  }

 private:
  static uint32_t Clamp(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }
  int32_t m_yOffset = 16, m_y = 0, m_crR = 0, m_cbB = 0, m_cbG = 0, m_crG = 0;
};

bool OrderFits(const int (&order)[4], int used) {
  for (int i = 0; i < used; ++i)
    if (order[i] < 0 || order[i] > 3) return false;
  return true;
}

}  // namespace

bool ConvertVideoPicture(const VideoPicture& p, uint32_t* out, size_t outStride) {
  if (!out || p.width <= 0 || p.height <= 0 || static_cast<size_t>(p.width) > outStride) return false;
  const size_t width = static_cast<size_t>(p.width), height = static_cast<size_t>(p.height);
  // Multiplied in 64 bits, since two large int sides could overflow an int.
  if (static_cast<int64_t>(p.width) * p.height > kMostVideoPixels) return false;
  // Rounded up, as an odd last column or row still has its own chroma sample: 45 x 27 pixels need
  // 23 x 14.
  const size_t chromaWidth = (width + 1) / 2;
  const size_t chromaHeight = (height + 1) / 2;
  const YuvToRgb rgb(p.matrix, p.fullRange);
  switch (p.layout) {
    case VideoPicture::Layout::kRgb32: {
      if (!OrderFits(p.order, 3) || !PlaneHolds(p, 0, width * 4, height)) return false;
      for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = p.data[0] + y * p.stride[0];
        uint32_t* to = out + y * outStride;
        for (size_t x = 0; x < width; ++x, row += 4)
          to[x] = 0xFF000000u | uint32_t{row[p.order[0]]} << 16 | uint32_t{row[p.order[1]]} << 8 | row[p.order[2]];
      }
      return true;
    }
    case VideoPicture::Layout::kYuv32: {
      if (!OrderFits(p.order, 3) || !PlaneHolds(p, 0, width * 4, height)) return false;
      for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = p.data[0] + y * p.stride[0];
        uint32_t* to = out + y * outStride;
        for (size_t x = 0; x < width; ++x, row += 4) to[x] = rgb(row[p.order[0]], row[p.order[1]], row[p.order[2]]);
      }
      return true;
    }
    case VideoPicture::Layout::kPacked422: {
      if (!OrderFits(p.order, 4) || !PlaneHolds(p, 0, chromaWidth * 4, height)) return false;
      for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = p.data[0] + y * p.stride[0];
        uint32_t* to = out + y * outStride;
        for (size_t x = 0; x < width; ++x) {
          const uint8_t* pair = row + (x / 2) * 4;
          // The two pixels of a pair differ only in Y. With order {1, 0, 3, 2}, pixel 5 lies in
          // the pair at byte 8: Y from byte 11, Cb from 8, Cr from 10.
          to[x] = rgb(pair[p.order[x % 2 == 0 ? 0 : 2]], pair[p.order[1]], pair[p.order[3]]);
        }
      }
      return true;
    }
    case VideoPicture::Layout::kPlanar: {
      const size_t rows = p.chromaHalvedDown ? chromaHeight : height;
      if (!PlaneHolds(p, 0, width, height) || !PlaneHolds(p, 1, chromaWidth, rows) || !PlaneHolds(p, 2, chromaWidth, rows))
        return false;
      for (size_t y = 0; y < height; ++y) {
        const size_t cy = p.chromaHalvedDown ? y / 2 : y;
        const uint8_t* luma = p.data[0] + y * p.stride[0];
        const uint8_t* cb = p.data[1] + cy * p.stride[1];
        const uint8_t* cr = p.data[2] + cy * p.stride[2];
        uint32_t* to = out + y * outStride;
        for (size_t x = 0; x < width; ++x) to[x] = rgb(luma[x], cb[x / 2], cr[x / 2]);
      }
      return true;
    }
    case VideoPicture::Layout::kSemiPlanar: {
      if (!PlaneHolds(p, 0, width, height) || !PlaneHolds(p, 1, chromaWidth * 2, chromaHeight)) return false;
      const int cbAt = p.crFirst ? 1 : 0;
      for (size_t y = 0; y < height; ++y) {
        const uint8_t* luma = p.data[0] + y * p.stride[0];
        const uint8_t* chroma = p.data[1] + (y / 2) * p.stride[1];
        uint32_t* to = out + y * outStride;
        for (size_t x = 0; x < width; ++x) {
          const uint8_t* pair = chroma + (x / 2) * 2;
          to[x] = rgb(luma[x], pair[cbAt], pair[1 - cbAt]);
        }
      }
      return true;
    }
  }
  // Reached only for a layout value outside the enum.
  return false;
}

}  // namespace media
