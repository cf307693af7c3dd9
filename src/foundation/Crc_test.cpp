#include "foundation/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(Crc32, KnownValuesFromTheChunkStartValue) {
  struct Case {
    std::string data;
    uint32_t start;
    uint32_t expected;
  };
  const Case cases[] = {
      {"abc", 0xFFFFFFFFu, 0xCADBBE3Du},
      {"", 0xFFFFFFFFu, 0xFFFFFFFFu},
      // The complement of the usual check value 0xCBF43926.
      {"123456789", 0xFFFFFFFFu, 0x340BC6D9u},
      {std::string("\0\0\0\0", 4), 0xFFFFFFFFu, 0xDEBB20E3u},
      {"abc", 0u, 0xCA6598D0u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Crc32(c.start, c.data.data(), c.data.size()), c.expected) << '"' << c.data << '"';
}

TEST(Crc32, TableAndPiecewiseFolding) {
  const uint32_t* table = BuildCrc32Table();
  EXPECT_EQ(table, BuildCrc32Table());  // built once
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  const char* text = "The quick brown fox";
  size_t n = std::strlen(text);
  uint32_t whole = Crc32(0xFFFFFFFFu, text, n);
  for (size_t split = 0; split <= n; ++split)
    EXPECT_EQ(Crc32(Crc32(0xFFFFFFFFu, text, split), text + split, n - split), whole) << split;
}

TEST(Crc16, KnownValues) {
  EXPECT_EQ(Crc16AddString(0, "abc"), 0x9738);
  EXPECT_EQ(Crc16AddString(0, ""), 0);
  EXPECT_EQ(Crc16AddString(0, nullptr), 0);
  EXPECT_EQ(Crc16Buffer("123456789", 9), 0xBB3D);  // the CRC-16/ARC check value
  EXPECT_EQ(Crc16Buffer("abc", 3), 0x9738);
  // Folding on from a start value equals folding the joined text.
  EXPECT_EQ(Crc16AddString(Crc16AddString(0, "12345"), "6789"), 0xBB3D);
  EXPECT_EQ(Crc16Add(0, 'a'), 0xE8C1);
  // Bytes above 0x7F are taken unsigned.
  const char high[] = {static_cast<char>(0xE9), 0};
  EXPECT_EQ(Crc16AddString(0, high), Crc16Add(0, 0xE9));
}

// The CRC's definition, one bit at a time (the reflected polynomial 0xEDB88320, no inversion):
// every length up to a few blocks, at every alignment, from several start values, and a large
// buffer, so each way through the folding meets the definition.
namespace {
uint32_t CrcOneBitAtATime(uint32_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}
}  // namespace

TEST(Crc32, AgreesWithTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes(1 << 20);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  for (uint32_t start : {0xFFFFFFFFu, 0u, 0x0000FFFFu, 0x12345678u})
    for (size_t align = 0; align < 8; ++align)
      for (size_t n = 0; n <= 80; ++n) {
        const uint8_t* p = bytes.data() + align;
        ASSERT_EQ(Crc32(start, p, n), CrcOneBitAtATime(start, p, n))
            << "start " << start << " align " << align << " n " << n;
      }
  EXPECT_EQ(Crc32(0xFFFFFFFFu, bytes.data(), bytes.size()),
            CrcOneBitAtATime(0xFFFFFFFFu, bytes.data(), bytes.size()));
  EXPECT_EQ(Crc32(0x0000FFFFu, bytes.data() + 3, bytes.size() - 3),
            CrcOneBitAtATime(0x0000FFFFu, bytes.data() + 3, bytes.size() - 3));
}
