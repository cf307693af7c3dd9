/*
 * Checks the .BMP writer and reader against each other and against file images with damaged or odd
 * headers. A DibSpec describes a bitmap, dibtest::Dib makes the packed block from it, and
 * MakeBmpFileImage or the local File puts a file header in front. File takes the total size and
 * pixel offset as given, so a case can make them disagree with the block. ParseBmpFileImage reads
 * the result, and TopRowThenBottom decodes it so that pixels are compared as well as sizes.
 */
#include "foundation/BmpFile.h"

#include <gtest/gtest.h>

#include "foundation/BitmapHeaders.h"
#include "foundation/testing/DibPictures.h"

using namespace corvane;
using dibtest::DibSpec;

namespace {

// Colours as 0xRRGGBB, the form decoded pixels have once their top byte is masked off.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;

DibSpec TwoByTwo() {
  DibSpec s;
  s.width = 2;
  s.height = 2;
  // With a positive height the rows are stored bottom first, so B and W are the lower row and
  // decoding gives R, G, B, W.
  s.data = dibtest::Row24({B, W}) + dibtest::Row24({R, G});
  return s;
}

// A file image: the file header with the given total size and pixel offset, then the bytes.
std::vector<uint8_t> File(const std::vector<uint8_t>& body, uint32_t total, uint32_t offBits) {
  // The type field is left at the default of CBitmapFileHeader; the cases that parse with kOk
  // depend on that being "BM".
  CBitmapFileHeader h;
  h.Get().bfSize = total;
  h.Get().bfOffBits = offBits;
  ByteWriter w;
  h.Write(w);
  std::vector<uint8_t> out(w.str().begin(), w.str().end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint32_t> TopRowThenBottom(const CPackedBitmap& bmp) {
  DibPixels p;
  EXPECT_EQ(DecodeDibPixels(bmp.Bytes(), 0, &p), DibError::kNone);
  std::vector<uint32_t> out;
  for (uint32_t v : p.argb) out.push_back(v & 0xFFFFFF);
  return out;
}

TEST(BmpFile, WrittenFilesReadBackWithTheirPixelOffset) {
  const std::vector<uint8_t> dib = dibtest::Dib(TwoByTwo());
  const std::vector<uint8_t> file = MakeBmpFileImage(dib);
  ByteReader in(file.data(), file.size());
  BITMAPFILEHEADER h;
  ASSERT_TRUE(ReadHeader(in, h));
  EXPECT_EQ(h.bfType, kBitmapFileType);
  EXPECT_EQ(h.bfOffBits, 14u + 40u);
  EXPECT_EQ(h.bfSize, file.size());
  CPackedBitmap bmp;
  ASSERT_EQ(ParseBmpFileImage(file, &bmp), BmpParse::kOk);
  // The block must come back byte for byte, its header included, not merely with equal pixels.
  EXPECT_EQ(std::vector<uint8_t>(bmp.Bytes().begin(), bmp.Bytes().end()), dib);
  EXPECT_EQ(TopRowThenBottom(bmp), (std::vector<uint32_t>{R, G, B, W}));
}

TEST(BmpFile, PixelOffsetCountsTheTableAndTheMasks) {
  struct Case {
    const char* name;
    DibSpec spec;
    uint32_t offBits;
  };
  DibSpec eight;
  eight.bitCount = 8;
  eight.table.assign(256, 0);
  eight.data = std::string(4, '\0');
  DibSpec masks;
  masks.bitCount = 16;
  masks.compression = kDibBitFields;
  masks.masks[0] = 0xF800;
  masks.data = std::string(4, '\0');
  DibSpec core;
  core.headerSize = 12;
  core.bitCount = 4;
  core.table.assign(16, 0);
  core.data = std::string(4, '\0');
  // Each sum starts with the 14-byte file header: 14 + 40 + 256 * 4 = 1078 for the colour table,
  // 12 bytes for three masks, and 16 * 3 = 48 for the core table, whose entries take three bytes.
  const Case cases[] = {{"8 bits, 256 entries", eight, 1078}, {"bit fields", masks, 14 + 40 + 12}, {"core", core, 14 + 12 + 48}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = MakeBmpFileImage(dibtest::Dib(c.spec));
    ByteReader in(file.data(), file.size());
    BITMAPFILEHEADER h;
    ASSERT_TRUE(ReadHeader(in, h));
    EXPECT_EQ(h.bfOffBits, c.offBits) << c.name;
  }
  EXPECT_TRUE(MakeBmpFileImage({}).empty());
}

TEST(BmpFile, AGapAfterTheTableIsSkippedAndAnOffsetInsideTheHeaderIgnored) {
  const std::vector<uint8_t> dib = dibtest::Dib(TwoByTwo());
  std::vector<uint8_t> gapped(dib.begin(), dib.begin() + 40);
  gapped.insert(gapped.end(), 6, 0xAB);  // six bytes of gap
  gapped.insert(gapped.end(), dib.begin() + 40, dib.end());
  CPackedBitmap bmp;
  // The rows start at 14 + 40 + 6 = 60, the offset given here; were the gap kept, its 0xAB bytes
  // would show up as pixels.
  ASSERT_EQ(ParseBmpFileImage(File(gapped, static_cast<uint32_t>(14 + gapped.size()), 14 + 46), &bmp), BmpParse::kOk);
  EXPECT_EQ(TopRowThenBottom(bmp), (std::vector<uint32_t>{R, G, B, W}));
  // An offset that points into the header: the rows follow the header as if it were right.
  ASSERT_EQ(ParseBmpFileImage(File(dib, static_cast<uint32_t>(14 + dib.size()), 20), &bmp), BmpParse::kOk);
  EXPECT_EQ(TopRowThenBottom(bmp), (std::vector<uint32_t>{R, G, B, W}));
}

TEST(BmpFile, ATruncatedFileKeepsWhatItHasAndItsMissingRowsAreBlack) {
  std::vector<uint8_t> dib = dibtest::Dib(TwoByTwo());
  // Two 24-bit pixels take 6 bytes, padded to 8 for a row, so 40 + 8 keeps the header and the
  // first stored row.
  dib.resize(40 + 8);  // only the bottom row
  CPackedBitmap bmp;
  // The header still claims the whole file: nothing is sized from that claim.
  ASSERT_EQ(ParseBmpFileImage(File(dib, 14 + 40 + 16 + 1000000, 54), &bmp), BmpParse::kOk);
  EXPECT_EQ(bmp.Size(), dib.size());
  EXPECT_EQ(TopRowThenBottom(bmp), (std::vector<uint32_t>{0, 0, B, W}));
}

TEST(BmpFile, ImageSizeDecidesWhenItDisagreesWithTheTotal) {
  DibSpec s = TwoByTwo();
  s.imageSize = 8;  // one row only
  const std::vector<uint8_t> dib = dibtest::Dib(s);
  CPackedBitmap bmp;
  // The total says 14 + 56 = 70, but image size + pixel offset is 8 + 54 = 62, so the block is cut
  // to 62 - 14 = 48 bytes and the top row reads as zero.
  ASSERT_EQ(ParseBmpFileImage(File(dib, static_cast<uint32_t>(14 + dib.size()), 54), &bmp), BmpParse::kOk);
  EXPECT_EQ(bmp.Size(), 8u + 54u - 14u);
  EXPECT_EQ(TopRowThenBottom(bmp), (std::vector<uint32_t>{0, 0, B, W}));
}

TEST(BmpFile, RefusalsByKind) {
  const std::vector<uint8_t> dib = dibtest::Dib(TwoByTwo());
  std::vector<uint8_t> notBm = File(dib, 100, 54);
  notBm[0] = 'X';
  auto withHeaderSize = [&](uint32_t size) {
    std::vector<uint8_t> f = File(dib, 100, 54);
    // Offset 14 holds the low byte of the bitmap header's size; 40 fits in that byte, so replacing
    // it replaces the whole value.
    f[14] = static_cast<uint8_t>(size);
    return f;
  };
  DibSpec rle = TwoByTwo();
  rle.compression = 7;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    BmpParse result;
  };
  // The first row lacks "BM" too, so kShort shows that the length is tested first. The last row is
  // used again below as index 4, so new rows belong after it.
  const Case cases[] = {
      {"13 bytes", std::vector<uint8_t>(13, 'B'), BmpParse::kShort},
      {"not BM", notBm, BmpParse::kNotBmp},
      {"header size 11", withHeaderSize(11), BmpParse::kObsoleteCore},
      {"header size 14", withHeaderSize(14), BmpParse::kObsoleteCore},
      {"compression 7", File(dibtest::Dib(rle), 100, 54), BmpParse::kInvalid},
  };
  for (const Case& c : cases) {
    CPackedBitmap bmp;
    EXPECT_EQ(ParseBmpFileImage(c.file, &bmp), c.result) << c.name;
    EXPECT_TRUE(bmp.Empty()) << c.name;
  }
  DibError why = DibError::kNone;
  CPackedBitmap bmp;
  ParseBmpFileImage(cases[4].file, &bmp, &why);
  EXPECT_EQ(why, DibError::kCompression);
}

}  // namespace
