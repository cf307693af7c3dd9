#pragma once
// A decoder's picture in the layout it hands it over (packed RGB, packed or planar YCbCr) turned
// into 32-bit RGB pixels, 0xFFRRGGBB, on the processor. The window layer could have a graphics
// device convert each picture, but where that device is emulated in software its first pictures
// cost seconds of the interface thread; this costs a few milliseconds a picture.
#include <cstddef>
#include <cstdint>

namespace media {

struct VideoPicture {
  enum class Layout {
    kRgb32,       // one plane, 4 bytes a pixel; order gives the bytes of R, G and B
    kYuv32,       // one plane, 4 bytes a pixel; order gives the bytes of Y, Cb and Cr
    kPacked422,   // one plane, 4 bytes for two pixels; order gives the bytes of Y0, Cb, Y1 and Cr
    kPlanar,      // Y, Cb and Cr planes; the chroma planes halved across (and down, for 4:2:0)
    kSemiPlanar,  // a Y plane and one plane of Cb, Cr pairs (Cr, Cb with crFirst), halved both ways
  };
  enum class Matrix { kBt601, kBt709 };

  Layout layout = Layout::kRgb32;
  int width = 0;
  int height = 0;
  const uint8_t* data[3] = {nullptr, nullptr, nullptr};
  size_t bytes[3] = {0, 0, 0};  // what each plane holds, from its start
  size_t stride[3] = {0, 0, 0};
  int order[4] = {0, 1, 2, 3};
  bool chromaHalvedDown = true;  // kPlanar: 4:2:0 (else 4:2:2)
  bool crFirst = false;          // kSemiPlanar
  Matrix matrix = Matrix::kBt601;
  bool fullRange = false;        // Y and chroma use 0-255 (else 16-235 and 16-240)
};

// The most pixels a picture may have (an 8K picture has 33 million).
inline constexpr int64_t kMostVideoPixels = 50'000'000;

// Writes the picture's pixels into out, rows outStride pixels apart. False (nothing written) when
// the picture has no pixels or more than kMostVideoPixels, or when a plane holds fewer bytes than
// its layout needs for the picture's size.
bool ConvertVideoPicture(const VideoPicture& picture, uint32_t* out, size_t outStride);

}  // namespace media
