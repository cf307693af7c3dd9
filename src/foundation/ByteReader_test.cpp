#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

using corvane::ByteReader;
using corvane::ByteWriter;

TEST(ByteReader, RoundTripAndFailurePastTheEnd) {
  ByteWriter w;
  w.u8(0xAB);
  w.u16le(0x1234);
  w.i32le(-2);
  w.f64le(1.5);
  w.fixedString("CHK", 4);
  w.fixedString("UNDEF", 12, ' ');
  ByteReader r(w.str());
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.u16le(), 0x1234);
  EXPECT_EQ(r.i32le(), -2);
  EXPECT_EQ(r.f64le(), 1.5);
  EXPECT_EQ(r.fixedString(4), "CHK");
  EXPECT_EQ(r.fixedString(12), "UNDEF");
  EXPECT_EQ(w.str().substr(w.size() - 7), std::string("\0      ", 7));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.u32le(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.bytes(1).empty());
}

TEST(ByteReader, SeekAndHugeCountsFail) {
  std::string data(8, 'x');
  ByteReader r(data);
  EXPECT_TRUE(r.seek(8));
  EXPECT_FALSE(ByteReader(data).skip(SIZE_MAX));
  ByteReader r2(data);
  EXPECT_TRUE(r2.skip(4));
  EXPECT_FALSE(r2.has(SIZE_MAX));
  EXPECT_TRUE(r2.bytes(SIZE_MAX - 2).empty());
  EXPECT_FALSE(r2.ok());
  size_t out = 0;
  EXPECT_FALSE(corvane::CheckedAdd(SIZE_MAX, 1, out));
  EXPECT_FALSE(corvane::CheckedMul(SIZE_MAX / 2, 3, out));
  EXPECT_TRUE(corvane::CheckedMul(4, 5, out));
  EXPECT_EQ(out, 20u);
}
