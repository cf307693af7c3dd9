/*
 * Pins the exact text of the hex dump, tabs and padding included, and what its dialog entry does
 * with missing data. Expected checksums are computed with Crc32 rather than written out, so the
 * layout and the seeds are what is fixed here.
 */
#include "storage/HexDump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Crc.h"
#include "storage/StorageTestSupport.h"

TEST(HexDump, LinesOfAFullAndAShortRow) {
  uint8_t data[20];
  // The zero inside the literal rules out strlen; the fixed count of 16 copies up to the "8" and
  // drops the "9".
  const char* text = "Hi\0\x01{}~\x7f\x80 zAB0189";
  std::memcpy(data, text, 16);
  const uint8_t tail[] = {0x00, 0xF1, 0xF2, 0xF3};
  std::memcpy(data + 16, tail, 4);
  std::vector<std::string> lines = HexDumpLines(data, sizeof data);
  // 20 bytes make rows of 16 and 4 plus the total line; the assertion stops the test before a
  // missing line is indexed.
  ASSERT_EQ(lines.size(), 3u);
  char sum[16];
  std::snprintf(sum, sizeof sum, "(%08X)", Crc32(0x0000FFFFu, data, 16));
  // 0 shows as a blank; control bytes and bytes of 125 ("}") or more as ".".
  // Built by appending: gcc 12 takes the moves inside a chain of + for writes past the string.
  std::string first("00000000: \t48\t69\t00\t01\t7B\t7D\t7E\t7F-80\t20\t7A\t41\t42\t30\t31\t38 \tHi .{....");
  first += " zAB018\t\t";
  first += sum;
  EXPECT_EQ(lines[0], first);
  // Each row's sum starts again from 0x0000FFFF over its own bytes, while the total runs from
  // 0xFFFFFFFF over all 20.
  std::snprintf(sum, sizeof sum, "(%08X)", Crc32(0x0000FFFFu, data + 16, 4));
  // Absent bytes keep two blanks per cell, so the text column stays aligned; the text itself is
  // not padded.
  EXPECT_EQ(lines[1], std::string("00000010: \t00\tF1\tF2\tF3\t  \t  \t  \t  -  \t  \t  \t  \t  \t  \t  \t   \t ...\t\t") + sum)
      << lines[1];
  char total[32];
  std::snprintf(total, sizeof total, "Total CRC: %08X", Crc32(0xFFFFFFFFu, data, sizeof data));
  EXPECT_EQ(lines[2], total);
}

TEST(HexDump, NothingToShowIsReported) {
  storagetest::MessageRecorder rec;
  const uint8_t byte = 1;
  ShowHexDumpDialog("Chunk", nullptr, 5);
  ShowHexDumpDialog("Chunk", &byte, 0);
  ShowHexDumpDialog("Bytes", &byte, 1);
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Data pointer is NULL.", "Count is ZERO."}));
  ASSERT_EQ(rec.boxes.size(), 2u);
  EXPECT_EQ(rec.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  // The two reported calls still reach the dialog, with empty lists.
  ASSERT_EQ(rec.dumps.size(), 3u);
  EXPECT_TRUE(rec.dumps[0].lines.empty());
  EXPECT_TRUE(rec.dumps[1].lines.empty());
  EXPECT_EQ(rec.dumps[2].title, "Bytes");
  // One byte gives its row and the total.
  EXPECT_EQ(rec.dumps[2].lines.size(), 2u);
}

TEST(HexDump, HeadlessWithoutADialog) {
  const uint8_t byte = 1;
  testing::internal::CaptureStderr();
  // No recorder exists in this test, so the dump is answered on standard error.
  ShowHexDumpDialog("Chunk", &byte, 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dialog: Chunk -> ok"), std::string::npos) << err;
}
