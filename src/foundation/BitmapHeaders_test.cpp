/*
 * Checks that the header wrappers write the stored layout, read it back, refuse short input, and
 * copy and reset their records. Bytes turns a wrapper into a string, which the tests inspect
 * directly or hand to a ByteReader. No file is opened.
 */
#include "foundation/BitmapHeaders.h"

#include <gtest/gtest.h>

namespace {

template <class W>
std::string Bytes(const W& w) {
  corvane::ByteWriter out;
  w.Write(out);
  return out.str();
}

TEST(BitmapHeadersTest, ResetHeadersHaveTheirStoredSizesAndDefaults) {
  const CBitmapCoreHeader core;
  const CBitmapFileHeader file;
  const CBitmapInfoHeader info;
  EXPECT_EQ(Bytes(core).size(), kBitmapCoreHeaderSize);
  EXPECT_EQ(Bytes(file).size(), kBitmapFileHeaderSize);
  EXPECT_EQ(Bytes(info).size(), kBitmapInfoHeaderSize);
  EXPECT_EQ(core.Get().bcSize, 12u);
  EXPECT_EQ(info.Get().biSize, 40u);
  const std::string f = Bytes(file);
  // The type 0x4D42 is stored low byte first, so B (0x42) comes before M (0x4D).
  EXPECT_EQ(static_cast<uint8_t>(f[0]), 0x42);
  EXPECT_EQ(static_cast<uint8_t>(f[1]), 0x4D);
  EXPECT_EQ(f.substr(2), std::string(12, '\0'));
  EXPECT_EQ(Bytes(core).substr(4), std::string(8, '\0'));
}

TEST(BitmapHeadersTest, InfoHeaderFieldsGoWhereTheFormatPutsThem) {
  CBitmapInfoHeader info;
  info.Get().biWidth = 161;
  info.Get().biHeight = -158;
  info.Get().biPlanes = 1;
  info.Get().biBitCount = 4;
  info.Get().biClrUsed = 16;
  const std::string b = Bytes(info);
  corvane::ByteReader in(b);
  EXPECT_EQ(in.u32le(), 40u);
  EXPECT_EQ(in.i32le(), 161);
  EXPECT_EQ(in.i32le(), -158);
  EXPECT_EQ(in.u16le(), 1);
  EXPECT_EQ(in.u16le(), 4);
  // Passes over compression, image size and both resolutions, 4 fields of 4 bytes, to reach
  // biClrUsed at offset 32.
  in.skip(16);
  EXPECT_EQ(in.u32le(), 16u);

  CBitmapInfoHeader back;
  corvane::ByteReader again(b);
  ASSERT_TRUE(back.Read(again));
  EXPECT_EQ(back.Get(), info.Get());
}

// The reader is left failed where the record starts, saying how many of its bytes (14, 12 and 40
// as the format stores them) were missing.
TEST(BitmapHeadersTest, ShortRecordsAreRefusedAndLeaveTheHeader) {
  const std::string file = Bytes(CBitmapFileHeader());
  // 13 is one byte short of the record, the nearest miss.
  for (size_t have : {size_t{0}, size_t{1}, size_t{13}}) {
    CBitmapFileHeader h;
    // Reset would give 0 here, so 77 shows that a refused read neither fills nor resets the
    // record.
    h.Get().bfSize = 77;
    corvane::ByteReader in(file.data(), have);
    EXPECT_FALSE(h.Read(in)) << have;
    EXPECT_EQ(h.Get().bfSize, 77u);
    EXPECT_EQ(in.failReason(), "needs 14 bytes at offset 0, " + std::to_string(have) + " remain");
  }
  CBitmapCoreHeader core;
  corvane::ByteReader shortCore(file.data(), 11);
  EXPECT_FALSE(core.Read(shortCore));
  EXPECT_EQ(shortCore.failReason(), "needs 12 bytes at offset 0, 11 remain");
  CBitmapInfoHeader info;
  const std::string longer(45, '\x01');
  corvane::ByteReader shortInfo(longer);
  // Of 45 bytes 39 remain, one too few, and the reported offset must be the reader's position, 6.
  shortInfo.skip(6);
  EXPECT_FALSE(info.Read(shortInfo));
  EXPECT_EQ(shortInfo.failReason(), "needs 40 bytes at offset 6, 39 remain");
  EXPECT_EQ(info.Get().biSize, 40u);
}

TEST(BitmapHeadersTest, AssignCopiesEveryFieldAndResetRestores) {
  // Size 99 differs from the default of 12, so a copy that left out the size field would be
  // noticed.
  BITMAPCOREHEADER record{99, 640, 480, 1, 8};
  CBitmapCoreHeader a;
  a.Assign(&record);
  EXPECT_EQ(a.Get(), record);  // the size field too
  a.Assign(nullptr);
  EXPECT_EQ(a.Get(), record);
  a.Assign(&a.Get());
  EXPECT_EQ(a.Get(), record);
  CBitmapCoreHeader b;
  b = a;
  EXPECT_EQ(b.Get(), record);
  CBitmapCoreHeader c(b);
  EXPECT_EQ(c.Get(), record);
  c.AssignFrom(nullptr);
  EXPECT_EQ(c.Get(), record);
  c.Reset();
  EXPECT_EQ(c.Get(), (BITMAPCOREHEADER{12, 0, 0, 0, 0}));
}

}  // namespace
