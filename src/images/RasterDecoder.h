#pragma once
// The raster decoders behind one interface: each turns a file of its format into a packed bitmap
// (the BMP reader here, the others in their own files), and the image object asks them for
// nothing else. A format whose maker is empty loads nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"

class CPmtFile;

namespace images {

class CRasterDecoder {
 public:
  virtual ~CRasterDecoder() = default;
  // 1 with a bitmap, 0 on failure (the decoder shows its own messages).
  virtual int Load(const std::string& path) = 0;
  // The packed bitmap; empty without one.
  virtual const corvane::CPackedBitmap& GetDib() const = 0;
  // (0, 0, width, height), or an empty rectangle without a bitmap.
  virtual CRect GetRect() const;
  // The block's size in bytes.
  virtual size_t GetDibSize() const { return GetDib().Size(); }
  // What the decoder keeps between loads: its bitmap, and for an animation the most it will keep
  // to compose its frames in.
  virtual size_t GetKeptBytes() const { return GetDibSize(); }
  // The size the picture is shown at (0 x 0: its own size); a format that can decode smaller
  // while it decodes does so at the next load, the others ignore it.
  virtual void SetShownSize(int32_t width, int32_t height) { (void)width, (void)height; }
  // Takes the alpha from the pixels of the bitmap's row `row` (from the top; `count` pixels
  // 0xAARRGGBB from its left) that the picture leaves transparent; false when it leaves none
  // there (the default: every pixel is the picture's).
  virtual bool ClearTransparent(int32_t row, uint32_t* argb, size_t count) const {
    (void)row, (void)argb, (void)count;
    return false;
  }
  // The picture's own size, which a decode at the shown size may have made larger than the
  // bitmap; the bitmap's size by default.
  virtual CSize GetFullSize() const;
  // An animated picture's frame delay in hundredths of a second (0: a still picture). Before
  // each later load the image asks for the next frame (advance) or the one before.
  virtual uint32_t GetDelay() const { return 0; }
  // Still pictures have no frames to step through or restart; the animated decoder overrides
  // both.
  virtual void SetFrameStep(bool advance, bool back) { (void)advance, (void)back; }
  virtual void Restart() {}
  // An animation's plays as fixed by its first load (65,535: for ever; a still picture plays 0
  // times) and the plays still to come; the image stops its frame timer when none are left.
  virtual uint32_t GetLoopCount() const { return 0; }
  virtual uint32_t GetLoopsLeft() const { return 0; }
};

enum class RasterFormat { kGif, kJpeg, kTiff, kBmp, kPcx, kPng };

using RasterDecoderMaker = std::function<std::unique_ptr<CRasterDecoder>(CPmtFile* course)>;

// The makers by format. The BMP reader's is set from the start; the others are empty until
// their decoders are installed.
struct RasterDecoderMakers {
  RasterDecoderMaker gif, jpeg, tiff, bmp, pcx, png;
  RasterDecoderMaker& For(RasterFormat format);
};
RasterDecoderMakers& GetRasterDecoderMakers();

// A decoder for the format, or null when the format has none yet.
std::unique_ptr<CRasterDecoder> MakeRasterDecoder(RasterFormat format, CPmtFile* course);

}  // namespace images
