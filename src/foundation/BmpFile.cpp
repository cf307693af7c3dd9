/*
 * Turns the bytes of a bitmap file into a packed bitmap and back. ParseBmpFileImage checks the
 * file header, settles how many bytes to copy, has the copied block's own header examined and
 * closes a gap before the pixels; the block is handed to out only after all checks.
 * MakeBmpFileImage puts a new 14-byte file header in front of such a block.
 */
#include "foundation/BmpFile.h"

#include <algorithm>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"

namespace corvane {

BmpParse ParseBmpFileImage(std::span<const uint8_t> image, CPackedBitmap* out, DibError* why, std::string* where) {
  if (why) *why = DibError::kNone;
  if (where) where->clear();
  // Freed before the first check, so the earlier bitmap is given up even when the file is refused.
  out->Free();
  ByteReader in(image.data(), image.size());
  // Where a refusal lies in the file: the reader failed at the field, and where its span starts.
  const auto damaged = [where](BmpParse result, const ByteReader& at, size_t base) {
    if (where) *where = DamageWhere(at, base);
    return result;
  };
  BITMAPFILEHEADER file;
  if (!ReadHeader(in, file)) return damaged(BmpParse::kShort, in, 0);
  if (file.bfType != kBitmapFileType) {
    in.seek(0);
    in.invalid("no \"BM\" type");
    return damaged(BmpParse::kNotBmp, in, 0);
  }

  // The information header as the file states it, zero where the file ends, decides how much to
  // read; a core header carries no image size.
  ByteReader info(image.data() + kBitmapFileHeaderSize, image.size() - kBitmapFileHeaderSize);
  const uint32_t headerSize = info.has(4) ? info.u32le() : 0;
  ByteReader sizeField(image.data() + kBitmapFileHeaderSize, image.size() - kBitmapFileHeaderSize);
  // Offset 20 of a 40-byte information header holds biSizeImage.
  const uint32_t imageSize = headerSize == 40 && sizeField.seek(20) ? sizeField.u32le() : 0;
  int64_t toRead = file.bfSize;
  if (headerSize == 40 && imageSize != 0 && int64_t{imageSize} + file.bfOffBits != file.bfSize)
    toRead = int64_t{imageSize} + file.bfOffBits - static_cast<int64_t>(kBitmapFileHeaderSize);
  const int64_t available = static_cast<int64_t>(image.size() - kBitmapFileHeaderSize);
  // Cut to the bytes present, and a negative result to 0, so the iterators below stay inside
  // image.
  const size_t bytes = static_cast<size_t>(std::clamp<int64_t>(toRead, 0, available));
  if (bytes > kMaxBitmapBytes) {
    if (why) *why = DibError::kTooLarge;
    // Offset 2 is bfSize, the field this refusal points at.
    in.seek(2);
    in.invalid("file size too large");
    return damaged(BmpParse::kInvalid, in, 0);
  }
  std::vector<uint8_t> block(image.begin() + kBitmapFileHeaderSize, image.begin() + kBitmapFileHeaderSize + bytes);

  const uint32_t stored = GetDibHeaderSize(block);
  if (stored < 12 || (stored > 12 && stored < 16)) {
    ByteReader at(block.data(), block.size());
    at.invalid("header size below 16 and not 12");
    return damaged(BmpParse::kObsoleteCore, at, kBitmapFileHeaderSize);
  }
  DibFormat format;
  ByteReader damage;
  const DibError error = ReadDibFormat(block, &format, &damage);
  if (error != DibError::kNone) {
    if (why) *why = error;
    return damaged(BmpParse::kInvalid, damage, kBitmapFileHeaderSize);
  }
  if (file.bfOffBits >= kBitmapFileHeaderSize) {
    // bfOffBits counts from the start of the file, the block from byte 14. If the format puts the
    // pixels at 40, a bfOffBits of 70 gives 56 and bytes 40 to 55 are removed.
    const size_t offset = file.bfOffBits - kBitmapFileHeaderSize;
    if (offset > format.bitsOffset) {
      const size_t gapEnd = std::min(offset, block.size());
      block.erase(block.begin() + static_cast<std::ptrdiff_t>(format.bitsOffset),
                  block.begin() + static_cast<std::ptrdiff_t>(gapEnd));
    }
  }
  out->Assign(std::move(block));
  return BmpParse::kOk;
}

std::vector<uint8_t> MakeBmpFileImage(DibBytes dib) {
  // Sizes in the file header are 32 bits wide.
  if (dib.empty() || dib.size() > UINT32_MAX - kBitmapFileHeaderSize - 32) return {};
  const size_t bitsOffset = GetDibBitsOffset(dib);
  const uint64_t offBits = kBitmapFileHeaderSize + (bitsOffset != 0 ? bitsOffset : dib.size());
  uint64_t total = uint64_t{dib.size()} + kBitmapFileHeaderSize;
  ByteReader sizeField(dib.data(), dib.size());
  const uint32_t imageSize = GetDibHeaderSize(dib) >= 24 && sizeField.seek(20) ? sizeField.u32le() : 0;
  const uint64_t stated = imageSize + offBits;
  // A stated size counts only when it is near: with a total of 1,000, 1,002 replaces it and 1,040
  // does not.
  if (imageSize != 0 && (stated > total ? stated - total : total - stated) < 32) total = stated;
  CBitmapFileHeader header;
  header.Get().bfSize = static_cast<uint32_t>(total);
  header.Get().bfOffBits = static_cast<uint32_t>(offBits);
  ByteWriter w;
  header.Write(w);
  std::vector<uint8_t> out(w.str().begin(), w.str().end());
  const size_t body = static_cast<size_t>(total - kBitmapFileHeaderSize);
  // A smaller total drops the tail of dib; a larger one is filled up with zeros by the resize.
  out.insert(out.end(), dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(std::min(body, dib.size())));
  out.resize(static_cast<size_t>(total), 0);
  return out;
}

}  // namespace corvane
