/*
 * Builds chunk streams in memory, breaks them in chosen places and checks which chunks the reader
 * still hands out, how its walk ends and what it says about the damage. Most streams come from
 * CDataChunk objects stored back to back and then patched; where exact offsets matter, the header
 * fields are given one by one. Walk collects the names and the final result, while some tests call
 * Next themselves to look at the state between two chunks.
 */
#include "storage/ChunkStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "storage/StorageTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Record 1 holds the number and record 2 a text made from the name, so a test can tell from the
// contents which chunk it was given.
CDataChunk Named(const char* name, int32_t value) {
  CDataChunk c;
  c.SetName(name);
  c.SetInt(1, value);
  c.SetString(2, std::string(name) + " text");
  return c;
}

// Works on a copy, so the caller's chunk keeps its own check value. With updateCrc false the
// stored value does not match the data, which BadCrcStopsTheWalk depends on.
void Append(Bytes& stream, const CDataChunk& c, bool updateCrc = true) {
  CDataChunk copy(c);
  copy.UpdateCRC(updateCrc ? 1 : 0);
  std::vector<uint8_t> image = copy.GetHandle();
  stream.insert(stream.end(), image.begin(), image.end());
}

// Overwrites four bytes in little-endian order without changing the stream's size; at + 4 must not
// exceed that size.
void PutI32(Bytes& stream, size_t at, int32_t value) {
  corvane::ByteWriter w;
  w.i32le(value);
  std::copy(w.str().begin(), w.str().end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
}

// Walks the whole stream: the names read and the final result.
std::pair<std::vector<std::string>, CChunkStreamReader::Result> Walk(const Bytes& stream, bool testCrc = true) {
  CChunkStreamReader reader(stream, testCrc);
  std::vector<std::string> names;
  CDataChunk chunk;
  CChunkStreamReader::Result r;
  // Bounds a walk that does not finish by itself: at the 1000th chunk the loop stops with r still
  // kChunk, a final result that no test expects.
  int guard = 0;
  while ((r = reader.Next(chunk)) == CChunkStreamReader::kChunk && ++guard < 1000) names.push_back(chunk.GetName());
  return {names, r};
}

}  // namespace

TEST(ChunkStream, EndsCleanlyAtTheEnd) {
  Bytes stream;
  Append(stream, Named("PAGEDATA", 1));
  Append(stream, Named("IMAGE", 2));
  Append(stream, Named("TERTEXT", 3));
  CChunkStreamReader reader(stream);
  CDataChunk chunk;
  for (int32_t i = 1; i <= 3; ++i) {
    ASSERT_EQ(reader.Next(chunk), CChunkStreamReader::kChunk);
    int32_t v = 0;
    EXPECT_TRUE(chunk.GetInt(1, v));
    EXPECT_EQ(v, i);
    EXPECT_TRUE(chunk.CheckCRC(1, 1));
  }
  EXPECT_EQ(chunk.GetString(2), "TERTEXT text");
  // The bytes are used up, but the end shows only in the next call, which reads a header of zeros
  // and so a header size of 0.
  EXPECT_EQ(reader.Offset(), stream.size());
  EXPECT_EQ(reader.Next(chunk), CChunkStreamReader::kEnd);
  EXPECT_EQ(reader.Next(chunk), CChunkStreamReader::kEnd);
  EXPECT_EQ(chunk.GetName(), "TERTEXT");  // left alone once the walk is over

  EXPECT_EQ(Walk({}).second, CChunkStreamReader::kEnd);
  EXPECT_TRUE(Walk({}).first.empty());
}

TEST(ChunkStream, BadCrcStopsTheWalk) {
  storagetest::MessageRecorder rec;
  Bytes stream;
  Append(stream, Named("FIRST", 1));
  Append(stream, Named("SECOND", 2), false);  // CRC left stale
  Append(stream, Named("THIRD", 3));
  CChunkStreamReader reader(stream);
  CDataChunk chunk;
  ASSERT_EQ(reader.Next(chunk), CChunkStreamReader::kChunk);
  EXPECT_EQ(chunk.GetName(), "FIRST");
  ASSERT_EQ(reader.Next(chunk), CChunkStreamReader::kBadCrc);
  EXPECT_EQ(chunk.GetName(), "SECOND");  // for the reader's own message
  // The offset is already behind SECOND, yet THIRD is not read: without ResumeAfterBadCrc the
  // reader repeats its final result.
  EXPECT_EQ(reader.Next(chunk), CChunkStreamReader::kBadCrc);
  EXPECT_TRUE(rec.boxes.empty());  // the walk itself reports nothing

  // Book files are read without the test.
  auto all = Walk(stream, false);
  EXPECT_EQ(all.first, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  EXPECT_EQ(all.second, CChunkStreamReader::kEnd);
}

TEST(ChunkStream, OtherHeaderSizes) {
  // A larger header is stepped over; the data starts where the header size says.
  CDataChunk c = Named("WIDE", 5);
  c.UpdateCRC(1);
  std::vector<uint8_t> image = c.GetHandle();
  Bytes stream(image.begin(), image.begin() + 64);
  PutI32(stream, CDataChunk::kHeaderSize, 80);
  // The 64 header bytes and these 16 make up the 80 now stored as header size. A reader that took
  // the data at byte 64 would test the filler against the check value and end with kBadCrc.
  stream.insert(stream.end(), 16, 0xEE);
  stream.insert(stream.end(), image.begin() + 64, image.end());
  Append(stream, Named("NEXT", 6));
  auto walk = Walk(stream);
  EXPECT_EQ(walk.first, (std::vector<std::string>{"WIDE", "NEXT"}));
  EXPECT_EQ(walk.second, CChunkStreamReader::kEnd);
}

// Streams whose sizes point past their end stop there, without reading on.
TEST(ChunkStream, DamagedStreams) {
  Bytes good;
  Append(good, Named("FIRST", 1));
  const size_t second = good.size();
  Append(good, Named("SECOND", 2));
  // What follows the 64-byte header is the data, so secondLength + 1 in the cases below is the
  // smallest length that runs past the end.
  const int32_t secondLength = static_cast<int32_t>(good.size() - second - 64);

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::vector<std::string> names;
    CChunkStreamReader::Result result;
  };
  // Whether a cut is an end or damage depends on the header size field, 20 bytes into the header.
  // Cut to 10 bytes, the second header reads that field as 0 and the walk ends with kEnd; cut to
  // 30, it still reads 64, more than the 30 bytes left, and gives kDamaged. The trailing garbage
  // starts with CHK but is only 7 bytes long, so it ends cleanly too.
  const Case cases[] = {
      {"intact", [](Bytes&) {}, {"FIRST", "SECOND"}, CChunkStreamReader::kEnd},
      {"data length past the end",
       [&](Bytes& s) { PutI32(s, second + CDataChunk::kDataLength, secondLength + 1); },
       {"FIRST"},
       CChunkStreamReader::kDamaged},
      {"header size past the end", [&](Bytes& s) { PutI32(s, second + CDataChunk::kHeaderSize, 0x7FFFFFFF); },
       {"FIRST"}, CChunkStreamReader::kDamaged},
      {"negative data length", [&](Bytes& s) { PutI32(s, second + CDataChunk::kDataLength, -64); }, {"FIRST"},
       CChunkStreamReader::kDamaged},
      {"negative header size", [&](Bytes& s) { PutI32(s, second + CDataChunk::kHeaderSize, -64); }, {"FIRST"},
       CChunkStreamReader::kDamaged},
      {"both huge", [&](Bytes& s) {
         // Added as 32-bit integers these two sizes would wrap to -2; skipped one after the other,
         // the first already fails.
         PutI32(s, second + CDataChunk::kHeaderSize, 0x7FFFFFFF);
         PutI32(s, second + CDataChunk::kDataLength, 0x7FFFFFFF);
       }, {"FIRST"}, CChunkStreamReader::kDamaged},
      {"cut inside the second header", [&](Bytes& s) { s.resize(second + 30); }, {"FIRST"},
       CChunkStreamReader::kDamaged},
      {"cut inside the second data", [&](Bytes& s) { s.pop_back(); }, {"FIRST"},
       CChunkStreamReader::kDamaged},
      {"cut before its header size", [&](Bytes& s) { s.resize(second + 10); }, {"FIRST"},
       CChunkStreamReader::kEnd},
      {"second without CHK", [&](Bytes& s) { s[second] = 'X'; }, {"FIRST"}, CChunkStreamReader::kEnd},
      {"second header size 0", [&](Bytes& s) { PutI32(s, second + CDataChunk::kHeaderSize, 0); }, {"FIRST"},
       CChunkStreamReader::kEnd},
      {"trailing zeros", [](Bytes& s) { s.insert(s.end(), 100, 0); }, {"FIRST", "SECOND"}, CChunkStreamReader::kEnd},
      {"trailing garbage", [](Bytes& s) { s.insert(s.end(), {'C', 'H', 'K', 0, 1, 2, 3}); }, {"FIRST", "SECOND"},
       CChunkStreamReader::kEnd},
      {"record size past its chunk (read later)",
       [&](Bytes& s) { PutI32(s, second + 64 + 12, 5000); },
       {"FIRST"}, CChunkStreamReader::kBadCrc},
  };
  for (const Case& c : cases) {
    Bytes stream = good;
    c.damage(stream);
    auto walk = Walk(stream);
    EXPECT_EQ(walk.first, c.names) << c.what;
    EXPECT_EQ(walk.second, c.result) << c.what;
    // Exactly sized copy, so a read past the end is caught by the address checker.
    Bytes exact(stream);
    exact.shrink_to_fit();
    // Without the CRC test the chunk with the bad record size is handed out as well, so the loop
    // below gets to read its records.
    CChunkStreamReader reader(exact, false);
    CDataChunk chunk;
    while (reader.Next(chunk) == CChunkStreamReader::kChunk) {
      // Nothing is expected of the values; the reads only have to stay inside the chunk's data,
      // whatever its record sizes claim.
      for (uint32_t id : chunk.GetVariableIds()) chunk.GetString(static_cast<int32_t>(id));
      int32_t v = 0;
      chunk.GetInt(1, v);
      chunk.GetString(2);
    }
  }
}

// Two chunks written field by field, the second damaged at a known offset: the walk stops there
// and says where. The first chunk takes 64 + 16 bytes, so the second starts at 80.
TEST(ChunkStream, TheDamageSaysWhereTheStreamGoesWrong) {
  const std::string data(16, '\x5A');
  // The stored check value is the complement of the usual CRC-32 (zlib's).
  const uint32_t crc = ~static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), 16));
  // The sizes and the check value go into the header as given, true or not; dataBytes alone
  // decides how many of the 16 data bytes really follow.
  auto chunk = [&](const char* name, int32_t headerSize, int32_t length, uint32_t check, size_t dataBytes) {
    return storagetest::StoredChunkHeader(name, headerSize, length, length, check) + data.substr(0, dataBytes);
  };
  const std::string first = chunk("FIRST", 64, 16, crc, 16);
  struct Case {
    const char* what;
    std::string second;
    CChunkStreamReader::Result result;
    std::string damage;  // exact, or how it starts where the reason ends with the field's name
  };
  // The second chunk starts at 80, so its header size lies at 80 + 20 = 100, its data length at 80
  // + 28 = 108 and its check value at 80 + 40 = 120. When the data is cut short the header still
  // fits, so the offset is 80 + 64 = 144, with 10 of the 16 bytes left.
  const Case cases[] = {
      {"negative header size", chunk("SECOND", -1, 16, crc, 16), CChunkStreamReader::kDamaged, "offset 100 ("},
      {"negative data length", chunk("SECOND", 64, -5, crc, 16), CChunkStreamReader::kDamaged, "offset 108 ("},
      {"header size past the end", chunk("SECOND", 1000, 16, crc, 16), CChunkStreamReader::kDamaged,
       "offset 80 (needs 1000 bytes at offset 80, 80 remain)"},
      {"data cut short", chunk("SECOND", 64, 16, crc, 10), CChunkStreamReader::kDamaged,
       "offset 144 (needs 16 bytes at offset 144, 10 remain)"},
      {"wrong check value", chunk("SECOND", 64, 16, crc ^ 1, 16), CChunkStreamReader::kBadCrc, "offset 120 ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader keeps only a span of these bytes, so the string has to outlive it.
    const std::string stream = first + c.second;
    CChunkStreamReader reader(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    CDataChunk read;
    ASSERT_EQ(reader.Next(read), CChunkStreamReader::kChunk);
    EXPECT_EQ(read.GetName(), "FIRST");
    EXPECT_EQ(reader.Damage(), "");
    EXPECT_EQ(reader.Next(read), c.result);
    EXPECT_EQ(reader.Damage().substr(0, c.damage.size()), c.damage);
  }
}
