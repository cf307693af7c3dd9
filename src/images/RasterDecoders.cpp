// The decoders of the other raster formats behind the image object's decoder interface. Each
// adapter only forwards: the decoding stays in the decoder's own file.
#include "images/RasterDecoders.h"

#include <algorithm>
#include <memory>

#include "images/Gif.h"
#include "images/Jpeg.h"
#include "images/Pcx.h"
#include "images/Png.h"
#include "images/Tiff.h"

namespace images {
namespace {

// JPEG, PNG, TIFF and PCX share the still-picture shape: Load and Bitmap.
template <typename Decoder>
class CStillDecoder final : public CRasterDecoder {
 public:
  explicit CStillDecoder(CPmtFile* course) : m_decoder(course) {}
  int Load(const std::string& path) override { return m_decoder.Load(path); }
  const corvane::CPackedBitmap& GetDib() const override { return m_decoder.Bitmap(); }
  // Only decoders that scale while they decode hear of the shown size and know a size of their own.
  void SetShownSize(int32_t width, int32_t height) override {
    if constexpr (requires { m_decoder.SetShownSize(0u, 0u); })
      m_decoder.SetShownSize(static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)));
  }
  CSize GetFullSize() const override {
    if constexpr (requires { m_decoder.FullWidth(); }) {
      if (!m_decoder.Bitmap().Empty())
        return CSize(static_cast<int32_t>(m_decoder.FullWidth()), static_cast<int32_t>(m_decoder.FullHeight()));
    }
    return CRasterDecoder::GetFullSize();
  }

 private:
  Decoder m_decoder;
};

class CGifDecoder final : public CRasterDecoder {
 public:
  explicit CGifDecoder(CPmtFile* course) : m_gif(course) {}
  int Load(const std::string& path) override { return m_gif.Load(path); }
  const corvane::CPackedBitmap& GetDib() const override { return m_gif.Canvas(); }
  // The most the animation keeps while it plays, from its first frame on: the page's budget is
  // charged with it at the load, so no later frame or loop finds the budget taken by others.
  size_t GetKeptBytes() const override { return static_cast<size_t>(m_gif.PeakBytes()); }
  bool ClearTransparent(int32_t row, uint32_t* argb, size_t count) const override { return m_gif.ClearTransparent(row, argb, count); }
  uint32_t GetDelay() const override { return m_gif.m_delay; }
  // The image decides whether a step is wanted at all (loops left, forced by a click); once it
  // asks, the step is always prepared.
  void SetFrameStep(bool advance, bool back) override {
    if (advance || back) corvane::PrepareNextGifFrame(m_gif, true, advance);
  }
  void Restart() override { m_gif.m_target = 0; }
  uint32_t GetLoopCount() const override { return m_gif.m_loopCount; }
  uint32_t GetLoopsLeft() const override { return m_gif.m_loopsLeft; }

 private:
  corvane::CGif m_gif;
};

}  // namespace

void InstallRasterDecoders() {
  RasterDecoderMakers& m = GetRasterDecoderMakers();
  m.gif = [](CPmtFile* course) -> std::unique_ptr<CRasterDecoder> { return std::make_unique<CGifDecoder>(course); };
  m.jpeg = [](CPmtFile* course) -> std::unique_ptr<CRasterDecoder> { return std::make_unique<CStillDecoder<corvane::CJpeg>>(course); };
  m.png = [](CPmtFile* course) -> std::unique_ptr<CRasterDecoder> { return std::make_unique<CStillDecoder<corvane::CPng>>(course); };
  m.tiff = [](CPmtFile* course) -> std::unique_ptr<CRasterDecoder> { return std::make_unique<CStillDecoder<corvane::CTiff>>(course); };
  m.pcx = [](CPmtFile* course) -> std::unique_ptr<CRasterDecoder> { return std::make_unique<CStillDecoder<corvane::CPcx>>(course); };
}

}  // namespace images
