#include "foundation/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
