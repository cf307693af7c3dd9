/*
 * Turns BMP bytes from a course or disk file, a program resource or memory into the bitmap a
 * decoder holds, and hands out decoders by format. Load and LoadResource only gather the bytes;
 * both end in LoadFromImage, which parses them, checks the picture's size and reports refusals.
 * All three free the old bitmap first, so a file that cannot be opened leaves the decoder empty.
 * The shared table of makers is built on first use with the BMP maker alone; another format gives
 * no decoder until its maker is put in.
 */
#include "images/Dib.h"

#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/BmpFile.h"
#include "foundation/TraceChannel.h"
#include "images/RasterSupport.h"
#include "platform/MessageBox.h"
#include "storage/File.h"
#include "resources/Bitmaps.h"
#include "storage/AppFile.h"

namespace images {
namespace {

// Base of the message numbers here: LoadFromImage uses 120101 to 120103.
constexpr uint32_t kMsgDib = 120100;

}  // namespace

CRect CRasterDecoder::GetRect() const {
  const corvane::DibBytes dib = GetDib().Bytes();
  if (dib.empty()) return CRect();
  return CRect(0, 0, corvane::GetDibWidth(dib), static_cast<int32_t>(corvane::GetDibRowCount(dib)));
}

CSize CRasterDecoder::GetFullSize() const {
  const CRect r = GetRect();
  return CSize(r.Width(), r.Height());
}

RasterDecoderMaker& RasterDecoderMakers::For(RasterFormat format) {
  switch (format) {
    case RasterFormat::kGif: return gif;
    case RasterFormat::kJpeg: return jpeg;
    case RasterFormat::kTiff: return tiff;
    case RasterFormat::kBmp: return bmp;
    case RasterFormat::kPcx: return pcx;
    case RasterFormat::kPng: return png;
  }
  // Reached only by a value outside the cases above, so the function still has a slot to refer to.
  return bmp;
}

// Returns a reference to the one table, so a maker assigned through it serves every later
// MakeRasterDecoder call.
RasterDecoderMakers& GetRasterDecoderMakers() {
  static RasterDecoderMakers makers = [] {
    RasterDecoderMakers m;
    m.bmp = [](CPmtFile* course) { return std::make_unique<CDib>(course); };
    return m;
  }();
  return makers;
}

std::unique_ptr<CRasterDecoder> MakeRasterDecoder(RasterFormat format, CPmtFile* course) {
  const RasterDecoderMaker& maker = GetRasterDecoderMakers().For(format);
  // An empty maker gives a null pointer, so callers must test the result.
  return maker ? maker(course) : nullptr;
}

int CDib::Load(const std::string& path) {
  FreeDib();
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(m_pCourseFile, path, CFile::modeRead)) return 0;
  // Nothing is sized from the file's own fields: the bytes are read as they come, up to the
  // largest bitmap any decoder accepts.
  std::vector<uint8_t> image;
  uint8_t buffer[65536];
  for (;;) {
    const size_t n = file.Read(buffer, sizeof buffer);
    if (n == 0) break;
    image.insert(image.end(), buffer, buffer + n);
    // The 14 is the file header in front of the packed bitmap. The test follows the insert, so the
    // image can pass the limit by up to one buffer before the loop ends.
    if (image.size() > corvane::kMaxBitmapBytes + 14) break;
  }
  file.Close();
  return LoadFromImage(image, path);
}

int CDib::LoadFromImage(std::span<const uint8_t> image, const std::string& name) {
  FreeDib();
  corvane::DibError why = corvane::DibError::kNone;
  std::string where;
  const corvane::BmpParse parsed = corvane::ParseBmpFileImage(image, &m_bitmap, &why, &where);
  // Every refusal is traced with where the file goes wrong; the messages below keep their texts.
  if (parsed != corvane::BmpParse::kOk) Trace("CDib: %s damaged at %s", name.c_str(), where.c_str());
  switch (parsed) {
    case corvane::BmpParse::kOk:
      // A picture can parse well and still be too large; it is freed again so that GetDib does not
      // go on holding a refused one.
      if (!corvane::PictureFitsLimits(corvane::GetDibWidth(m_bitmap.Bytes()), corvane::GetDibRowCount(m_bitmap.Bytes()))) {
        FreeDib();
        corvane::ReportPictureTooLarge(name);
        return 0;
      }
      return 1;
    case corvane::BmpParse::kShort: return 0;
    case corvane::BmpParse::kNotBmp:
      AppMessageBoxF(kMsgDib + 1, platform::kMbIconStop, "[%s] is not a valid BMP, DIB or RLE file.", name.c_str());
      return 0;
    case corvane::BmpParse::kObsoleteCore:
      AppMessageBox(kMsgDib + 2, "BMP has obsolete BITMAPCOREHEADER", platform::kMbIconExclamation);
      return 0;
    case corvane::BmpParse::kInvalid:
      // Shares its report with the limit check above; the other reasons are named in the message
      // with the place.
      if (why == corvane::DibError::kTooLarge) {
        corvane::ReportPictureTooLarge(name);
        return 0;
      }
      AppMessageBoxF(kMsgDib + 3, platform::kMbIconStop, "[%s] cannot be shown: %s at %s.", name.c_str(),
                     corvane::DibErrorText(why), where.c_str());
      return 0;
  }
  return 0;
}

int CDib::LoadResource(const std::string& name) {
  FreeDib();
  const std::span<const uint8_t> image = res::FindBitmapResource(name);
  if (image.empty()) return 0;
  if (LoadFromImage(image, name) != 1) return 0;
  // Set last, because LoadFromImage calls FreeDib, which clears the flag.
  m_bResource = true;
  return 1;
}

}  // namespace images
