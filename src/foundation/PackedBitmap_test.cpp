/*
 * Checks the packed bitmap helpers and CPackedBitmap against small blocks written field by field,
 * so the expected offsets follow from the layout rather than from the class under test. Two
 * builders produce the two header kinds, each with a zeroed tail whose length decides whether the
 * colour table and rows fit. One parameterised suite runs header variants through the table and
 * offset helpers, another runs arguments that CreateInfo must refuse. The remaining tests cover
 * truncated blocks, row order and the allocation limit.
 */
#include "foundation/PackedBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ByteReader.h"

namespace corvane {
namespace {

// The cases below fill this by position, so the order of the members matters: {40, 3, 2, 4, 0, 5}
// is a 3 x 2 bitmap of 4 bits, uncompressed, with 5 colours used.
struct InfoFields {
  uint32_t size = 40;
  int32_t width = 3;
  int32_t height = 2;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

// A block with an information header of the given size (fields past its end are left out), then
// `tail` bytes of zero.
std::vector<uint8_t> InfoBlock(const InfoFields& f, size_t tail) {
  ByteWriter out;
  out.u32le(f.size);
  out.i32le(f.width);
  out.i32le(f.height);
  out.u16le(1);
  out.u16le(f.bitCount);
  out.u32le(f.compression);
  out.u32le(0);
  out.i32le(0);
  out.i32le(0);
  out.u32le(f.coloursUsed);
  out.u32le(0);
  std::string bytes = out.str();
  // Cuts or pads the 40 bytes written above to the claimed size. A size of 16 ends the header just
  // after the bit count, so compression and colours used are lost; 124 adds 84 zero bytes.
  bytes.resize(f.size, '\0');
  std::vector<uint8_t> block(bytes.begin(), bytes.end());
  block.resize(block.size() + tail, 0);
  return block;
}

// The 12-byte header stores width and height as unsigned 16-bit values and has no compression or
// colours-used field, so the block holds just what these arguments give.
std::vector<uint8_t> CoreBlock(uint16_t width, uint16_t height, uint16_t bitCount, size_t tail) {
  ByteWriter out;
  out.u32le(12);
  out.u16le(width);
  out.u16le(height);
  out.u16le(1);
  out.u16le(bitCount);
  std::vector<uint8_t> block(out.str().begin(), out.str().end());
  block.resize(block.size() + tail, 0);
  return block;
}

// The two counts are kept apart because they can differ: a 1-bit bitmap claiming 7 colours reports
// 7 for the palette, yet its rows follow a table of 2.
struct TableCase {
  const char* name;
  InfoFields fields;
  uint32_t numColors;     // for palette building
  uint32_t tableEntries;  // before the rows
  size_t bitsOffset;
};

class DibTable : public testing::TestWithParam<TableCase> {};

TEST_P(DibTable, ColourCountsAndPixelOffset) {
  const TableCase& c = GetParam();
  // The tail must reach past the largest offset in the list, 1064 for a full 8-bit table, or the
  // pixel helpers would answer 0 and null.
  const std::vector<uint8_t> block = InfoBlock(c.fields, 4096);
  EXPECT_EQ(GetDibNumColors(block), c.numColors);
  EXPECT_EQ(GetDibTableEntries(block), c.tableEntries);
  EXPECT_EQ(GetDibBitsOffset(block), c.bitsOffset);
  EXPECT_EQ(GetDibBits(block), block.data() + c.bitsOffset);
}

// Each offset is header + masks + 4 bytes per table entry: 17 colours at 4 bits fall back to 16,
// giving 40 + 64 = 104. Bit fields after a 40-byte header add 12 bytes of masks, while a 124-byte
// header already contains them. The 16-byte header loses its 9 colours used and gets the full 16
// entries, 16 + 64 = 80. The names become test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Headers, DibTable,
    testing::Values(TableCase{"OneBitIgnoresColoursUsed", {40, 3, 2, 1, 0, 7}, 7, 2, 48},
                    TableCase{"FourBitsUsedInRange", {40, 3, 2, 4, 0, 5}, 5, 5, 60},
                    TableCase{"FourBitsUsedTooLarge", {40, 3, 2, 4, 0, 17}, 17, 16, 104},
                    TableCase{"EightBitsAll", {40, 3, 2, 8, 0, 0}, 256, 256, 1064},
                    TableCase{"EightBitsUsed", {40, 3, 2, 8, 0, 20}, 20, 20, 120},
                    TableCase{"TrueColourNoTable", {40, 3, 2, 24, 0, 0}, 0, 0, 40},
                    TableCase{"TrueColourWithUsedTable", {40, 3, 2, 24, 0, 3}, 3, 3, 52},
                    TableCase{"BitFieldsAddMasks", {40, 3, 2, 16, 3, 0}, 0, 0, 52},
                    TableCase{"V5HeaderBitFieldsMasksInside", {124, 3, 2, 32, 3, 0}, 0, 0, 124},
                    TableCase{"ShortHeaderHasNoColoursUsed", {16, 3, 2, 4, 0, 9}, 16, 16, 80}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(PackedBitmap, CoreHeaderReadsItsOwnFieldsAndThreeByteEntries) {
  // Room for sixteen 3-byte entries and one byte more, so the block does not end before the pixel
  // offset, 60.
  const std::vector<uint8_t> block = CoreBlock(300, 200, 4, 16 * 3 + 1);
  EXPECT_TRUE(IsCoreDib(block));
  EXPECT_EQ(GetDibWidth(block), 300);
  EXPECT_EQ(GetDibHeight(block), 200);
  EXPECT_EQ(GetDibBitCount(block), 4);
  EXPECT_EQ(GetDibColorEntrySize(block), 3u);
  EXPECT_EQ(GetDibBitsOffset(block), 12u + 48u);
  EXPECT_EQ(GetRGB32DibSize(block), 300u * 200u * 4u + 40u);
  EXPECT_EQ(GetDibTableEntries(CoreBlock(1, 1, 24, 4)), 0u);
}

TEST(PackedBitmap, InformationHeaderKeepsLowSixteenBitsAndSign) {
  InfoFields f;
  // The low 16 bits of 0x12345 are 0x2345, and those of -7 are 65529. The 32-bit size below must
  // therefore use the row count, 7, and not the stored height.
  f.width = 0x12345;
  f.height = -7;
  const std::vector<uint8_t> block = InfoBlock(f, 0);
  EXPECT_EQ(GetDibWidth(block), 0x2345);
  EXPECT_EQ(GetDibHeight(block), static_cast<uint16_t>(-7));
  EXPECT_EQ(GetDibSignedHeight(block), -7);
  // Sizes count the rows, not the stored bits.
  EXPECT_EQ(GetDibRowCount(block), 7u);
  EXPECT_EQ(GetRGB32DibSize(block), 0x2345u * 7u * 4u + 40u);
  f.height = 9;
  EXPECT_EQ(GetDibRowCount(InfoBlock(f, 0)), 9u);
  EXPECT_EQ(GetDibRowCount(CoreBlock(3, 5, 24, 0)), 5u);
}

TEST(PackedBitmap, BlocksTooShortAnswerAsMissing) {
  const std::vector<uint8_t> empty;
  EXPECT_EQ(GetDibHeaderSize(empty), 0u);
  EXPECT_EQ(GetDibWidth(empty), 0);
  EXPECT_EQ(GetDibBits(empty), nullptr);
  EXPECT_EQ(GetRGB32DibSize(empty), 0u);
  // A header claiming more bytes than the block has.
  std::vector<uint8_t> claims = InfoBlock({}, 0);
  // Changes the low byte of the little-endian size field from 40 to 200 while the block stays 40
  // bytes long.
  claims[0] = 200;
  EXPECT_EQ(GetDibBitCount(claims), 0);
  EXPECT_EQ(GetDibBits(claims), nullptr);
  // A colour table running past the end: no rows.
  const std::vector<uint8_t> shortTable = InfoBlock({40, 3, 2, 8, 0, 0}, 100);
  EXPECT_EQ(GetDibBits(shortTable), nullptr);
  // A huge header size field does not wrap.
  std::vector<uint8_t> huge = InfoBlock({}, 0);
  // The size now reads 0xFFFFFFFF, where adding anything in 32 bits would come round to a small
  // offset that seems to fit.
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  EXPECT_EQ(GetDibColorTableOffset(huge), 0u);
}

TEST(PackedBitmap, CreateInfoLaysOutHeaderTableAndRows) {
  CPackedBitmap bmp;
  ASSERT_TRUE(bmp.CreateInfo(5, 3, 4, 3));
  EXPECT_EQ(GetDibHeaderSize(bmp.Bytes()), 40u);
  EXPECT_EQ(GetDibWidth(bmp.Bytes()), 5);
  EXPECT_EQ(GetDibHeight(bmp.Bytes()), 3);
  EXPECT_EQ(GetDibNumColors(bmp.Bytes()), 3u);
  // 4 bytes a row (20 bits padded), 3 entries of 4 bytes.
  EXPECT_EQ(bmp.Size(), 40u + 12u + 12u);
  ByteReader in(bmp.Data(), bmp.Size());
  // The image size is the field at byte 20 of the header: 3 rows of 4 bytes.
  in.seek(20);
  EXPECT_EQ(in.u32le(), 12u);  // image size
  EXPECT_TRUE(bmp.SetColor(2, 10, 20, 30));
  EXPECT_FALSE(bmp.SetColor(3, 0, 0, 0));
  // Entry 2 starts 8 bytes into the table and is stored blue first, so blue is at +8 and red,
  // passed first to SetColor, at +10.
  EXPECT_EQ(bmp.Data()[40 + 8], 30);
  EXPECT_EQ(bmp.Data()[40 + 10], 10);
  // Row 0 from the top is the last stored row.
  EXPECT_EQ(bmp.Row(0), bmp.Bits() + 8);
  EXPECT_EQ(bmp.Row(2), bmp.Bits());
  EXPECT_EQ(bmp.Row(3), nullptr);
}

TEST(PackedBitmap, TopDownRowsCountFromTheFirstStoredRow) {
  CPackedBitmap bmp;
  // Rows of two 32-bit pixels take 8 bytes, so the three rows start at 0, 8 and 16. The block
  // stays a local variable so that it can be shortened and assigned again below.
  std::vector<uint8_t> block = InfoBlock({40, 2, -3, 32, 0, 0}, 2 * 3 * 4);
  ASSERT_TRUE(bmp.Assign(block));
  EXPECT_EQ(bmp.Row(0), bmp.Bits());
  EXPECT_EQ(bmp.Row(2), bmp.Bits() + 16);
  // Rows a short block lacks are not handed out.
  block.resize(block.size() - 1);
  // Row 2 needs bytes 16 to 23 of the pixel area and the last one is gone; row 1 is still
  // complete.
  ASSERT_TRUE(bmp.Assign(block));
  EXPECT_NE(bmp.Row(1), nullptr);
  EXPECT_EQ(bmp.Row(2), nullptr);
}

struct CreateCase {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t colours;
};

class CreateRefused : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateRefused, LeavesTheBitmapEmpty) {
  const CreateCase& c = GetParam();
  CPackedBitmap bmp;
  // Starts from a valid bitmap, so the test also shows that a refused call drops the old contents
  // instead of keeping them.
  ASSERT_TRUE(bmp.CreateInfo(2, 2, 8, 0));
  EXPECT_FALSE(bmp.CreateInfo(c.width, c.height, c.bitCount, c.colours));
  EXPECT_TRUE(bmp.Empty());
}

// One case for each limit: a zero or negative side, a side one too long, a block of about 4 GB
// from two allowed sides, an unsupported bit count, and too many colours for 4 and for 24 bits.
INSTANTIATE_TEST_SUITE_P(Limits, CreateRefused,
                         testing::Values(CreateCase{0, 5, 8, 0}, CreateCase{5, -1, 8, 0},
                                         CreateCase{kMaxBitmapSide + 1, 1, 8, 0},
                                         CreateCase{kMaxBitmapSide, kMaxBitmapSide, 32, 0},
                                         CreateCase{4, 4, 3, 0}, CreateCase{4, 4, 4, 17},
                                         CreateCase{4, 4, 24, 257}),
                         [](const testing::TestParamInfo<CreateCase>& info) {
                           const CreateCase& c = info.param;
                           // A minus sign is not allowed in a test name, so negative sides are
                           // written as 0. The index keeps names unique even where that makes two
                           // cases look alike.
                           return "W" + std::to_string(c.width < 0 ? 0 : c.width) + "H" +
                                  std::to_string(c.height < 0 ? 0 : c.height) + "Bits" + std::to_string(c.bitCount) +
                                  "Colours" + std::to_string(c.colours) + "_" + std::to_string(info.index);
                         });

TEST(PackedBitmap, AllocateRefusesAboveTheLimit) {
  CPackedBitmap bmp;
  EXPECT_FALSE(bmp.Allocate(kMaxBitmapBytes + 1));
  EXPECT_TRUE(bmp.Empty());
  // A refusal must not leave the object unusable: the same bitmap then takes a small block, zeroed
  // to its last byte.
  ASSERT_TRUE(bmp.Allocate(64));
  EXPECT_EQ(bmp.Size(), 64u);
  EXPECT_EQ(bmp.Data()[63], 0);
}

}  // namespace
}  // namespace corvane
