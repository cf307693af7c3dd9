#include "images/RasterSupport.h"

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/DibSurface.h"
#include "platform/MessageBox.h"
#include "storage/File.h"

namespace corvane {
namespace {
// The BMP reader's message number: the same message for every format.
constexpr uint32_t kMsgPictureTooLarge = 120103;
// What the innermost ScopedPictureAllowance leaves a picture (pictures are decoded on the GUI
// thread only).
uint64_t g_pixelsAllowed = UINT64_MAX;
}  // namespace

CRect PackedBitmapRect(const CPackedBitmap& dib, const uint8_t*& bits) {
  if (dib.Empty()) {
    bits = nullptr;
    return CRect();
  }
  bits = GetDibBits(dib.Bytes());
  return CRect(0, 0, GetDibWidth(dib.Bytes()), GetDibHeight(dib.Bytes()));
}

void SetDibField32(CPackedBitmap& dib, size_t offset, uint32_t value) {
  if (dib.Size() < 40 || offset + 4 > 40) return;
  uint8_t* p = dib.Data() + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool ReadWholeStream(CFile& file, std::vector<uint8_t>& out) {
  out.clear();
  // The claimed length only reserves room; what is really there decides the size.
  const uint64_t claimed = file.GetLength();
  if (claimed <= kMaxPictureFileBytes) out.reserve(static_cast<size_t>(claimed));
  std::vector<uint8_t> piece(size_t{1} << 16);
  for (;;) {
    const size_t got = file.Read(piece.data(), piece.size());
    if (got == 0) break;
    if (out.size() + got > kMaxPictureFileBytes) {
      out.clear();
      out.shrink_to_fit();
      return false;
    }
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<long>(got));
  }
  return true;
}

bool PictureFitsLimits(uint64_t width, uint64_t height) {
  if (width < 1 || height < 1 || width > uint64_t(kMaxBitmapSide) || height > uint64_t(kMaxBitmapSide)) return false;
  return width * height <= kMaxPicturePixels && width * height <= g_pixelsAllowed;
}

ScopedPictureAllowance::ScopedPictureAllowance(uint64_t pixels) : m_saved(g_pixelsAllowed) {
  g_pixelsAllowed = std::min(pixels, m_saved);
}

ScopedPictureAllowance::~ScopedPictureAllowance() { g_pixelsAllowed = m_saved; }

void ReportPictureTooLarge(const std::string& name) {
  AppMessageBoxF(kMsgPictureTooLarge, platform::kMbIconStop, "[%s] cannot be shown: %s.", name.c_str(),
                 DibErrorText(DibError::kTooLarge));
}

}  // namespace corvane
