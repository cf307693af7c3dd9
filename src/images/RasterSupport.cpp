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
constexpr uint32_t kMsgPageBudget = 120104;
// What the innermost ScopedPictureAllowance leaves a picture, and that scope (pictures are
// decoded on the GUI thread only).
uint64_t g_bytesAllowed = UINT64_MAX;
ScopedPictureAllowance* g_innermost = nullptr;
// Whether the last refusal of PictureFitsLimits came from the page's budget alone.
bool g_refusedByPage = false;
// The innermost size probe (pictures are decoded on one thread at a time).
ScopedPictureSizeProbe* g_probe = nullptr;
}  // namespace

ScopedPictureSizeProbe::ScopedPictureSizeProbe() : m_outer(g_probe) { g_probe = this; }
ScopedPictureSizeProbe::~ScopedPictureSizeProbe() { g_probe = m_outer; }

bool ScopedPictureSizeProbe::Stops(uint64_t width, uint64_t height, bool fits, bool last) {
  if (!m_checked) m_width = width, m_height = height;
  m_checked = true;
  m_fits = m_fits && fits;
  return !fits || last;
}

CRect PackedBitmapRect(const CPackedBitmap& dib, const uint8_t*& bits) {
  if (dib.Empty()) {
    bits = nullptr;
    return CRect();
  }
  bits = GetDibBits(dib.Bytes());
  return CRect(0, 0, GetDibWidth(dib.Bytes()), static_cast<int32_t>(GetDibRowCount(dib.Bytes())));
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

namespace {
// `pageBytes` null: the page's budget is asked for the size times bytesPerPixel.
bool FitsLimits(uint64_t width, uint64_t height, uint32_t bytesPerPixel, const uint64_t* pageBytes) {
  g_refusedByPage = false;
  // Sides are at most 15 bits and the byte count a small number: no overflow. A picture that
  // needs more than a whole page may use is too large wherever it is shown.
  const bool sides = width >= 1 && height >= 1 && width <= uint64_t(kMaxBitmapSide) && height <= uint64_t(kMaxBitmapSide);
  const bool fits = sides && width * height <= kMaxPicturePixels && width * height * bytesPerPixel <= kMaxPagePictureBytes;
  // A probe learns the answer and stops the decoder here.
  if (g_probe) return !g_probe->Stops(width, height, fits, true);
  if (!fits) return false;
  const uint64_t bytes = width * height * bytesPerPixel;
  if ((pageBytes ? *pageBytes : bytes) <= g_bytesAllowed) return true;
  g_refusedByPage = true;
  return false;
}
}  // namespace

bool ReducedPictureFitsLimits(uint64_t width, uint64_t height) {
  g_refusedByPage = false;
  const bool fits = width >= 1 && height >= 1 && width <= uint64_t(kMaxBitmapSide) && height <= uint64_t(kMaxBitmapSide) &&
                    width * height <= kMaxReducedPicturePixels;
  if (g_probe) return !g_probe->Stops(width, height, fits, false);
  return fits;
}

bool PictureWorkFits(uint64_t bytes) {
  g_refusedByPage = false;
  const bool fits = bytes <= kMaxBitmapBytes;
  if (g_probe) return !g_probe->Stops(g_probe->Width(), g_probe->Height(), fits, false);
  return fits;
}

bool PictureFitsLimits(uint64_t width, uint64_t height, uint32_t bytesPerPixel) {
  return FitsLimits(width, height, bytesPerPixel, nullptr);
}

bool PictureFitsLimits(uint64_t width, uint64_t height, uint32_t bytesPerPixel, uint64_t pageBytes) {
  return FitsLimits(width, height, bytesPerPixel, &pageBytes);
}

ScopedPictureAllowance::ScopedPictureAllowance(uint64_t bytes) : m_saved(g_bytesAllowed), m_outer(g_innermost) {
  g_bytesAllowed = std::min(bytes, m_saved);
  g_innermost = this;
}

ScopedPictureAllowance::~ScopedPictureAllowance() {
  g_bytesAllowed = m_saved;
  g_innermost = m_outer;
  if (m_outer && m_pageRefused) m_outer->m_pageRefused = true;
}

void ReportPictureTooLarge(const std::string& name) {
  if (g_probe) return;
  if (g_refusedByPage && g_innermost) {
    g_innermost->m_pageRefused = true;
    return;
  }
  AppMessageBoxF(kMsgPictureTooLarge, platform::kMbIconStop, "[%s] cannot be shown: %s.", name.c_str(),
                 DibErrorText(DibError::kTooLarge));
}

void ReportPageBudgetExceeded() {
  AppMessageBox(kMsgPageBudget, "Not all pictures of this page could be shown: together they need more memory than a page may use.",
                platform::kMbIconExclamation);
}

}  // namespace corvane
