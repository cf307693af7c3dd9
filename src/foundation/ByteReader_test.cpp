/*
 * Exercises ByteReader on data from ByteWriter and on plain filler that runs out too early. The
 * tests share no state: each builds its bytes, reads them in order and then checks the values or
 * the failure the reader kept.
 */
#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

#include <string>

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
  // "UNDEF" in a field of 12 leaves one zero and 12 - 5 - 1 = 6 pad bytes. The length 7 is spelled
  // out because the literal begins with a zero.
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
  // The end itself is a valid position; only an offset beyond it fails.
  EXPECT_TRUE(r.seek(8));
  EXPECT_FALSE(ByteReader(data).skip(SIZE_MAX));
  ByteReader r2(data);
  EXPECT_TRUE(r2.skip(4));
  EXPECT_FALSE(r2.has(SIZE_MAX));
  // At position 4 this count would wrap to 1 if it were added to the position; has() compares it
  // with what remains instead.
  EXPECT_TRUE(r2.bytes(SIZE_MAX - 2).empty());
  EXPECT_FALSE(r2.ok());
  size_t out = 0;
  EXPECT_FALSE(corvane::CheckedAdd(SIZE_MAX, 1, out));
  // SIZE_MAX divided by SIZE_MAX / 2 is 2, and 3 is larger, so the product is refused before it
  // can wrap.
  EXPECT_FALSE(corvane::CheckedMul(SIZE_MAX / 2, 3, out));
  EXPECT_TRUE(corvane::CheckedMul(4, 5, out));
  EXPECT_EQ(out, 20u);
}

// Each case damages a reader one way, then reads on: the first failure is the one kept.
TEST(ByteReader, KeepsOffsetAndReasonOfTheFirstFailure) {
  struct Case {
    const char* name;
    size_t size;
    void (*read)(ByteReader&);
    size_t offset;
    std::string reason;
  };
  // Each row moves to a known offset, fails there and then reads on. In "short block" the 16-bit
  // read leaves the reader at 2, bytes(9) finds 8 left, and the later skip(100) must not replace
  // that record.
  const Case cases[] = {
      {"short field", 122,
       [](ByteReader& r) {
         r.skip(120);
         r.u32le();
         r.u8();
       },
       120, "needs 4 bytes at offset 120, 2 remain"},
      {"short block", 10,
       [](ByteReader& r) {
         r.u16le();
         r.bytes(9);
         r.skip(100);
       },
       2, "needs 9 bytes at offset 2, 8 remain"},
      {"huge skip", 8,
       [](ByteReader& r) {
         r.u8();
         r.skip(SIZE_MAX);
       },
       1, "needs " + std::to_string(SIZE_MAX) + " bytes at offset 1, 7 remain"},
      {"seek past the end", 150,
       [](ByteReader& r) {
         r.u32le();
         r.seek(200);
         r.u64le();
       },
       4, "seek to offset 200 past the end at 150"},
      {"invalid value", 16,
       [](ByteReader& r) {
         r.u32le();
         r.u32le();
         r.invalid("record count too large");
         r.u8();
       },
       8, "record count too large at offset 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader keeps a pointer into this string, so the string has to outlive it.
    std::string data(c.size, '\x5a');
    ByteReader r(data);
    EXPECT_EQ(r.failReason(), "");
    c.read(r);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failOffset(), c.offset);
    EXPECT_EQ(r.failReason(), c.reason);
  }
}
