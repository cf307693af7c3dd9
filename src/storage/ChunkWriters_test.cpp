/*
 * Checks the bytes and text that come out of a CDataChunk, in its binary form and as template
 * text, and the script that WriteCrc16Script produces. All tests but one write into a MemoryFile
 * and compare its text with the exact result expected; the other writes a disk file and reads it
 * back through CChunkStreamReader. A MemoryFile built with a size takes no more bytes than that,
 * which is how failing writes are provoked. A MessageRecorder is set up before the calls it
 * watches, so its list also shows which refusals stay silent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "foundation/Crc.h"
#include "storage/DataChunk.h"
#include "storage/File.h"
#include "storage/StorageTestFiles.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

using storagetest::MemoryFile;

TEST(ChunkWriters, WriteRefusesUndefAndRecomputesTheCrc) {
  storagetest::MessageRecorder rec;
  CDataChunk c;
  c.SetInt(1, 1);
  MemoryFile file;
  EXPECT_FALSE(c.WriteToFile(&file));
  EXPECT_FALSE(c.WriteToFileChecked(&file));
  EXPECT_TRUE(file.text.empty());
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"About to write out UNDEF chunk!", "About to write out UNDEF chunk!"}));

  c.SetName("PAGEDATA");
  // Naming the chunk and setting a value leave the CRC at its start value; the write is what
  // computes it.
  ASSERT_EQ(c.GetCRC(), 0xFFFFFFFFu);
  EXPECT_TRUE(c.WriteToFile(&file));
  // The CRC runs over the data alone, here one 32-byte record, and not over the 64-byte header
  // that carries it.
  EXPECT_EQ(c.GetCRC(), Crc32(0xFFFFFFFFu, c.GetData(), 32));
  ASSERT_EQ(file.text.size(), 64u + 32u);
  EXPECT_EQ(file.text.compare(0, 64, reinterpret_cast<const char*>(c.GetHeaderImage().data()), 64), 0);
  EXPECT_EQ(file.text.compare(64, 32, reinterpret_cast<const char*>(c.GetData()), 32), 0);

  // With room for 70 bytes the header fits and only 6 of the 32 data bytes do, so the failure
  // falls in the second part of the write.
  MemoryFile full(70);  // takes only part of the chunk
  EXPECT_FALSE(c.WriteToFile(&full));
  EXPECT_FALSE(c.WriteToFile(nullptr));
}

TEST(ChunkWriters, StreamWrittenToDiskReadsBack) {
  storagetest::MessageRecorder rec;
  std::string path = testenv::MakeTempDir("chunks") + "/page.pg";
  CAppFile out;
  ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
  CDataChunk undef;
  undef.SetInt(1, 1);
  // The refused chunk must leave nothing in the file, since the read loop below expects PAGEDATA
  // as the first chunk.
  EXPECT_FALSE(undef.WriteToAppFile(&out));
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"About to write out UNDEF chunk!"}));
  const char* names[] = {"PAGEDATA", "IMAGE", "TERTEXT"};
  for (int i = 0; i < 3; ++i) {
    CDataChunk c;
    c.SetName(names[i]);
    c.SetInt(0, i);
    // The strings are 0, 100 and 200 characters long, so the chunks differ in size and an empty
    // string makes the round trip too.
    c.SetString(25, std::string(static_cast<size_t>(100 * i), 'x'));
    // The three writers write the same bytes.
    BOOL ok = i == 0 ? c.WriteToAppFile(&out) : i == 1 ? c.WriteToFile(&out) : c.WriteToFileChecked(&out);
    ASSERT_TRUE(ok) << i;
  }
  out.Close();
  CFile in;
  ASSERT_TRUE(in.Open(path, CFile::modeRead));
  std::vector<uint8_t> bytes(in.GetLength());
  ASSERT_EQ(in.Read(bytes.data(), bytes.size()), bytes.size());
  CChunkStreamReader reader(bytes);
  CDataChunk chunk;
  for (int i = 0; i < 3; ++i) {
    // The same chunk object is used for each read, so Next has to replace what the previous chunk
    // left in it.
    ASSERT_EQ(reader.Next(chunk), CChunkStreamReader::kChunk) << i;
    EXPECT_EQ(chunk.GetName(), names[i]);
    EXPECT_EQ(chunk.GetString(25).size(), static_cast<size_t>(100 * i));
  }
  EXPECT_EQ(reader.Next(chunk), CChunkStreamReader::kEnd);
}

// Also on a desktop whose numbers have a decimal comma: the template is read back anywhere.
TEST(ChunkWriters, TemplateTextOfVariables) {
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "under a decimal comma" : "in the C locale");
    // Held in an optional inside the loop body, so the locale ends with its own pass and the first
    // pass runs without one.
    std::optional<testenv::CommaDecimalLocale> locale;
    if (comma) {
      locale.emplace();
      if (!locale->Active()) CORVANE_SKIP_UNLESS_CI(locale->Why());
    }
    CDataChunk book;
    book.SetName("NAV_CHK");
    book.SetInt(50001, 5);
    book.SetString(50004, "Main");
    book.SetInt(7, 1234);      // never written
    book.SetInt(13019, 3);     // never written
    book.SetInt(0, -2);        // the NULL run names id 0
    book.SetDouble(20, 2.5);
    // Only the file name of a path is expected in the text, title.bmp here; a name without a
    // folder, as in 26, stays as it is.
    book.SetString(25, "C:\\Temp\\pictures\\title.bmp");
    book.SetString(26, "clip.avi");
    // The byte form includes the closing NUL: 73 is the s, 22 each quote, 5C the backslash, and 00
    // ends the string. A line feed (31) or a backslash at the end (32) leads to the same form.
    book.SetString(30, "say \"hi\"\\now");  // would be cut when read back: written as its bytes
    book.SetString(31, "two\nlines");
    book.SetString(32, "ends in \\");
    // An empty string has nothing that needs escaping and keeps its PCH name.
    book.SetString(33, "");
    MemoryFile file;
    // The last argument widens the indent: value lines start with four blanks at 0 and with six at
    // 2.
    ASSERT_TRUE(book.WriteTemplateText(&file, 0, 0, 2));
    EXPECT_EQ(file.text,
              "      ?INT_50001 = 5;\r\n"
              "      ?PCH_50004 = \"Main\";\r\n"
              "      NULL = -2;\r\n"
              "      ?DOUBLE_20 = 2.500000;\r\n"
              "      ?PCH_25 = \"title.bmp\";\r\n"
              "      ?PCH_26 = \"clip.avi\";\r\n"
              "      ?BYTEARRAY_30 = \"73617920226869225C6E6F7700\";\r\n"
              "      ?BYTEARRAY_31 = \"74776F0A6C696E657300\";\r\n"
              "      ?BYTEARRAY_32 = \"656E647320696E205C00\";\r\n"
              "      ?PCH_33 = \"\";\r\n");
  }
}

TEST(ChunkWriters, TemplateTextOfByteArrays) {
  struct Case {
    int32_t id;
    size_t size;
    // A full piece holds 82 digits, which is 41 bytes. So 100 bytes split into 41, 41 and 18,
    // giving 82, 82 and 36 digits, while exactly 41 bytes give one full piece followed by an empty
    // one.
    std::vector<size_t> pieces;  // hex digits per quoted piece
  };
  // A byte array goes out under its key where the chunk's run names it as bytes, else under a
  // ?BYTEARRAY_ name; an empty one as "".
  const Case cases[] = {
      {1401, 100, {82, 82, 36}},
      {10100, 41, {82, 0}},
      {13016, 3, {6}},
      {1401, 0, {0}},
  };
  for (const Case& c : cases) {
    CDataChunk chunk;
    chunk.SetName("TERTEXT");
    std::string bytes;
    // The pattern starts with a zero byte and passes 127 at i = 19 (133), so both NULs and bytes
    // with the high bit set are covered.
    for (size_t i = 0; i < c.size; ++i) bytes += static_cast<char>(i * 7);
    // The length is passed explicitly because the first byte is 0 and a length counted up to a NUL
    // would come out as zero.
    chunk.SetCharArray(c.id, static_cast<int32_t>(bytes.size()), bytes.data());
    MemoryFile file;
    ASSERT_TRUE(chunk.WriteTemplateText(&file, 0, 0, 0));
    std::string expectedHead =
        c.id == 1401 ? std::string("    TERTEXT = ") : "    ?BYTEARRAY_" + std::to_string(c.id) + " = ";
    ASSERT_EQ(file.text.compare(0, expectedHead.size(), expectedHead), 0) << file.text;
    std::string value = file.text.substr(expectedHead.size());
    // Guards the substr below: with fewer than three characters, size() - 3 would wrap round and
    // substr would throw.
    ASSERT_GE(value.size(), 3u);
    ASSERT_EQ(value.substr(value.size() - 3), ";\r\n");
    value.resize(value.size() - 3);
    std::vector<size_t> pieces;
    std::string hex;
    size_t pos = 0;
    // Takes the value apart again: quoted pieces with CR LF between them, noting the length of
    // each piece and joining their digits for the comparison with the source bytes.
    while (pos < value.size()) {
      ASSERT_EQ(value[pos], '"') << value;
      size_t close = value.find('"', pos + 1);
      ASSERT_NE(close, std::string::npos);
      pieces.push_back(close - pos - 1);
      hex += value.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      if (pos < value.size()) {
        ASSERT_EQ(value.compare(pos, 2, "\r\n"), 0);
        pos += 2;
      }
    }
    EXPECT_EQ(pieces, c.pieces) << c.id << " " << c.size;
    std::string expectedHex;
    // Read as unsigned char because a negative char would be widened to FFFFFF85 and the like, and
    // the three-byte buffer would then keep just FF.
    for (unsigned char b : bytes) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", b);
      expectedHex += two;
    }
    EXPECT_EQ(hex, expectedHex);
  }
}

TEST(ChunkWriters, TemplateTextOfNestedChunks) {
  CDataChunk inner;
  inner.SetName("ACTJMP");
  inner.SetInt(2, 4);
  CDataChunk outer;
  outer.SetName("TERTEXT");
  outer.SetInt(1, 3);
  // Set between two plain values on purpose: in the text the nested chunk comes after both of
  // them.
  outer.SetDataChunk(19200, inner);
  outer.SetInt(5, 6);

  MemoryFile file;
  // The first argument asks for nested chunks and the second for the OBJECT line and braces around
  // the values.
  ASSERT_TRUE(outer.WriteTemplateText(&file, 1, 1, 0));
  EXPECT_EQ(file.text,
            "OBJECT:TERTEXT\r\n"
            "{\r\n"
            "    YPOS = 3;\r\n"
            "    ?INT_5 = 6;\r\n"
            "    OBJECT:ACTJMP\r\n"
            "    {   SUBCHUNK_ID = 19200;\r\n"
            "        ?INT_2 = 4;\r\n"
            "    };\r\n"
            "\r\n"
            "};\r\n"
            "\r\n");

  MemoryFile flat;
  // With the first argument 0 the nested chunk is left out without a trace and the call still
  // succeeds.
  ASSERT_TRUE(outer.WriteTemplateText(&flat, 0, 1, 0));
  EXPECT_EQ(flat.text, "OBJECT:TERTEXT\r\n{\r\n    YPOS = 3;\r\n    ?INT_5 = 6;\r\n};\r\n\r\n");

  // However deep the nesting, no line is indented by more than 49 blanks.
  CDataChunk deep;
  deep.SetName("LEVEL");
  deep.SetInt(1, 0);
  // Each turn wraps the chunk built so far in a new one, so 15 turns give 16 levels, with the
  // value 0 innermost and 15 outermost.
  for (int level = 1; level < 16; ++level) {
    CDataChunk parent;
    parent.SetName("LEVEL");
    parent.SetInt(1, level);
    parent.SetDataChunk(100 + level, deep);
    deep = parent;
  }
  MemoryFile deepFile;
  ASSERT_TRUE(deep.WriteTemplateText(&deepFile, 1, 1, 0));
  std::istringstream lines(deepFile.text);
  std::string line;
  size_t widest = 0, count = 0;
  while (std::getline(lines, line)) {
    // getline leaves the CR on each line, so an empty line is a lone CR and counts as indented by
    // 0.
    widest = std::max(widest, line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
    ++count;
  }
  // At four blanks a level the innermost value would stand behind 64 blanks, so this depth does
  // reach the limit.
  EXPECT_EQ(widest, 49u);
  EXPECT_EQ(count, 16u * 5);  // object line, "{", one value, "};", empty line
}

TEST(ChunkWriters, TemplateTextFailures) {
  storagetest::MessageRecorder rec;
  MemoryFile file;
  CDataChunk empty;
  // A chunk without a name is refused without a message here, unlike in the binary writers: the
  // list checked below holds the version message alone.
  EXPECT_FALSE(empty.WriteTemplateText(&file, 1, 1, 0));
  EXPECT_TRUE(file.text.empty());

  CDataChunk c;
  c.SetName("X");
  c.SetInt(1, 1);
  c.SetInt(2, 2);
  // Damage the second record's version, then its size.
  std::vector<uint8_t> image = c.GetHandle();
  // The image is the 64-byte header followed by 32-byte records, so 64 + 32 is where the second
  // record starts.
  image[64 + 32 + 4] = 9;
  CDataChunk bad;
  // Loading accepts the changed byte, which leaves it to the text writer to notice.
  ASSERT_TRUE(bad.LoadStored(std::span(image).first(64), std::span(image).subspan(64)));
  EXPECT_FALSE(bad.WriteTemplateText(&file, 0, 0, 0));
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Invalid Variable Version"}));
  // Records are written as they are met, so the good first one is already out when the second
  // fails; a caller must not take a failed call to mean an empty file.
  EXPECT_EQ(file.text, "    ?INT_1 = 1;\r\n");

  // The version is put back first, so that the size is the only thing wrong.
  image[64 + 32 + 4] = 0;
  // A walk that steps by the record size would never get past a size of 0, so the writer has to
  // fail here rather than loop.
  image[64 + 32 + 12] = 0;  // record size 0
  ASSERT_TRUE(bad.LoadStored(std::span(image).first(64), std::span(image).subspan(64)));
  file.text.clear();
  EXPECT_FALSE(bad.WriteTemplateText(&file, 0, 0, 0));
  // Still the one message from before: the bad size is refused silently.
  EXPECT_EQ(rec.boxes.size(), 1u);

  MemoryFile small(5);
  EXPECT_FALSE(c.WriteTemplateText(&small, 0, 1, 0));
}

TEST(ChunkWriters, Crc16Script) {
  MemoryFile file;
  ASSERT_TRUE(WriteCrc16Script(&file));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < file.text.size()) {
    size_t end = file.text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(file.text.substr(pos, end - pos));
    pos = end + 2;
  }
  // One declaration, 64 rows of four table entries, two lines for crc16Add and seven for
  // crc16AddString.
  ASSERT_EQ(lines.size(), 1u + 64 + 2 + 7);
  EXPECT_EQ(lines[0], "var ct = new Array();");
  EXPECT_EQ(lines[1], " ct[0]=0x0000; ct[1]=0xC0C1; ct[2]=0xC181; ct[3]=0x0140;");
  for (unsigned row = 0; row < 64; ++row) {
    std::string expected;
    for (unsigned i = row * 4; i < row * 4 + 4; ++i) {
      char entry[32];
      // With a CRC of 0 the script's crc16Add comes down to ct[c], so Crc16Add(0, i) must equal
      // entry i. This ties the script's table to the C++ function; row 1, for example, holds
      // entries 4 to 7.
      std::snprintf(entry, sizeof entry, " ct[%u]=0x%04X;", i, Crc16Add(0, static_cast<uint8_t>(i)));
      expected += entry;
    }
    EXPECT_EQ(lines[1 + row], expected);
  }
  const std::vector<std::string> tail(lines.begin() + 65, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "function crc16Add(crc, c)",
                      "{ return(((crc>>8) & 0x00ff) ^ (ct[(crc ^ c) & 0x00ff])); };",
                      "function crc16AddString(string)",
                      "{ var j;",
                      "  var uCrc = 0;",
                      "  var uLength = string.length;",
                      "  for(j=0 ; j < uLength ; j++) { uCrc = crc16Add(uCrc, string.charCodeAt(j)); };",
                      "  return(uCrc);",
                      "};",
                  }));
  // Ten bytes do not even hold the first line, so the very first write falls short.
  MemoryFile small(10);
  EXPECT_FALSE(WriteCrc16Script(&small));
}
