/*
 * Checks CDataChunk, a 64-byte header image with a growable buffer of records looked up by id,
 * both by setting values through its methods and by loading byte images built here. Record and
 * IntRecord write single records, Loaded puts a stored header before such data and loads the two,
 * and DataOf gives the data back for exact comparison. A look-up walks the records from the start,
 * and many expectations rest on where that walk stops. Tests that count message boxes create their
 * MessageRecorder before the chunk that provokes them, and the trace test binds its monitor first
 * as well.
 */
#include "storage/DataChunk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/Crc.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

// A record written field by field, so damaged ones can be made too.
std::string Record(const char* tag, int32_t version, int32_t id, int32_t size, int32_t type, int32_t dataSize,
                   const std::string& value, size_t padTo = 0) {
  // A record is 28 bytes of header (the tag, five integers and the four bytes "--->") followed by
  // the value. size and dataSize are written as given and need not fit the bytes that follow,
  // which is how damaged records are made. padTo counts the whole record; its default of 0 adds no
  // padding.
  corvane::ByteWriter w;
  w.bytes(std::string_view(tag, 4));
  w.i32le(version);
  w.i32le(id);
  w.i32le(size);
  w.i32le(type);
  w.i32le(dataSize);
  w.bytes("--->");
  w.bytes(value);
  if (w.size() < padTo) w.zeros(padTo - w.size());
  return w.str();
}

// An intact integer record: 28 header bytes and 4 value bytes make 32, so n of them in a row take
// 32 * n bytes. Many of the offsets and lengths expected below are counted from this.
std::string IntRecord(int32_t id, int32_t value) {
  corvane::ByteWriter v;
  v.i32le(value);
  return Record("INT", 0, id, 32, DC_DATA_INT, 4, v.str(), 32);
}

// A chunk holding exactly these data bytes.
CDataChunk Loaded(const std::string& data, int32_t capacity = -1) {
  // A negative capacity writes the data size into the header as the capacity. The load is checked
  // with EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and so don't
  // compile in a function that returns one; after a failed load the chunk is returned all the
  // same.
  CDataChunk c;
  std::string h = storagetest::StoredChunkHeader("TEST", 64, static_cast<int32_t>(data.size()),
                         capacity < 0 ? static_cast<int32_t>(data.size()) : capacity, 0);
  EXPECT_TRUE(c.LoadStored(std::span(reinterpret_cast<const uint8_t*>(h.data()), h.size()),
                           std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size())));
  return c;
}

// Gives the used part of the buffer only, without the spare capacity. The result is built with a
// length, so NUL bytes inside records are kept and == compares every byte.
std::string DataOf(const CDataChunk& c) {
  return std::string(reinterpret_cast<const char*>(c.GetData()), static_cast<size_t>(c.GetDataLength()));
}

}  // namespace

// A fresh chunk has a complete header although it owns no buffer yet, so its total size is the 64
// header bytes alone. The name field is 12 bytes at offset 4 and is padded after its NUL: PAGEDATA
// gives 8 letters, the NUL and 3 blanks.
TEST(DataChunk, NewChunkHeaderImage) {
  CDataChunk c;
  std::string expected = storagetest::StoredChunkHeader("UNDEF", 64, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.GetHeaderImage().data()), 64), expected);
  // "UNDEF", its NUL, then blanks.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.GetHeaderImage().data()) + 4, 12), std::string("UNDEF\0      ", 12));
  EXPECT_EQ(c.GetName(), "UNDEF");
  EXPECT_EQ(c.GetBaseId(), -1);
  EXPECT_FALSE(c.HasBuffer());
  EXPECT_EQ(c.GetTotalSize(), 64u);
  c.SetName("PAGEDATA");
  c.SetBaseId(50000);
  EXPECT_EQ(c.GetName(), "PAGEDATA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.GetHeaderImage().data()) + 4, 12), std::string("PAGEDATA\0   ", 12));
  c.SetName("ABCDEFGHIJKLMNOP");  // cut to 11 characters and its NUL
  EXPECT_EQ(c.GetName(), "ABCDEFGHIJK");
}

// Each case stores its value under id 9 behind an integer with id 1, so the record under test
// starts at offset 32 and not at 0, where a wrong offset could go unnoticed.
TEST(DataChunk, RecordSizesForEveryType) {
  struct Case {
    const char* what;
    int type;
    std::string value;  // for byte values
    int32_t recordSize;
    const char* tag;
  };
  // An int takes 28 + 4 = 32 bytes and a double 28 + 8 = 36, without rounding. The sizes expected
  // for the STR records all equal the value size plus 33, rounded up to a multiple of 16: 6 + 33 =
  // 39 gives 48, while 16 + 33 = 49 already gives 64.
  const Case cases[] = {
      {"int", DC_DATA_INT, "", 32, "INT"},
      {"double", DC_DATA_DOUBLE, "", 36, "DBL"},
      {"5-character text and NUL", DC_DATA_PCH, std::string("hello\0", 6), 48, "STR"},
      {"20-byte array", DC_DATA_PCH, std::string(20, 'x'), 64, "STR"},
      {"16-byte array", DC_DATA_PCH, std::string(16, 'x'), 64, "STR"},
      {"empty array", DC_DATA_PCH, "", 48, "STR"},
      {"1-byte array", DC_DATA_PCH, "x", 48, "STR"},
      {"17-byte array", DC_DATA_PCH, std::string(17, 'x'), 64, "STR"},
      {"nested empty chunk (64 bytes)", DC_DATA_SUBCHUNK, "", 112, "STR"},
  };
  for (const Case& c : cases) {
    CDataChunk chunk;
    ASSERT_TRUE(chunk.SetInt(1, 7));
    BOOL ok = 0;
    int32_t dataSize = 0;
    switch (c.type) {
      case DC_DATA_INT: ok = chunk.SetInt(9, -5), dataSize = 4; break;
      case DC_DATA_DOUBLE: ok = chunk.SetDouble(9, 2.5), dataSize = 8; break;
      case DC_DATA_PCH:
        ok = chunk.SetCharArray(9, static_cast<int32_t>(c.value.size()), c.value.data());
        dataSize = static_cast<int32_t>(c.value.size());
        break;
      case DC_DATA_SUBCHUNK: {
        // The nested chunk needs a name, since one still called UNDEF is refused. It holds no
        // variables, so its image is just the 64-byte header, and 64 + 33 = 97 rounds up to a
        // record of 112.
        CDataChunk inner;
        inner.SetName("ACTJMP");
        ok = chunk.SetDataChunk(9, inner);
        dataSize = 64;
        break;
      }
    }
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(chunk.GetDataLength(), 32 + c.recordSize) << c.what;
    std::optional<DataVar> var = chunk.FindVariable(9);
    ASSERT_TRUE(var) << c.what;
    EXPECT_EQ(var->offset, 32u);
    // The stored record, field by field, then zeros up to the record size.
    corvane::ByteReader r(chunk.GetData() + 32, static_cast<size_t>(c.recordSize));
    EXPECT_EQ(r.fixedString(4), c.tag) << c.what;
    EXPECT_EQ(r.i32le(), 0);
    EXPECT_EQ(r.i32le(), 9);
    EXPECT_EQ(r.i32le(), c.recordSize) << c.what;
    EXPECT_EQ(r.i32le(), c.type);
    EXPECT_EQ(r.i32le(), dataSize) << c.what;
    // The marker "--->" read as a little-endian number: the bytes 2D 2D 2D 3E give 3E2D2D2D.
    EXPECT_EQ(r.u32le(), 0x3E2D2D2Du);
    ASSERT_TRUE(r.skip(static_cast<size_t>(dataSize)));
    // What is left after header and value must be zeros. For the 5-character text that is 48 - 28
    // - 6 = 14 bytes.
    std::string_view pad = r.bytes(r.remaining());
    EXPECT_EQ(pad, std::string(pad.size(), '\0')) << c.what;
    EXPECT_EQ(CDataChunk::PchRecordSize(c.value.size()) >= c.value.size() + 33, true);
  }
}

TEST(DataChunk, ValuesRoundTrip) {
  CDataChunk c;
  // The length is passed along because the literal has a NUL inside; without it the string would
  // end after "a" and the test would not show that arrays keep NUL and high bytes.
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(c.SetInt(1, -123456));
  ASSERT_TRUE(c.SetDouble(2, -0.125));
  ASSERT_TRUE(c.SetString(3, "Caf\xe9"));
  ASSERT_TRUE(c.SetCharArray(4, 4, bytes.data()));
  ASSERT_TRUE(c.SetStringPtr(5, ""));
  int32_t i = 0;
  double d = 0;
  EXPECT_TRUE(c.GetInt(1, i));
  EXPECT_EQ(i, -123456);
  EXPECT_TRUE(c.GetDouble(2, d));
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(c.GetString(3), "Caf\xe9");
  int32_t size = 0;
  const uint8_t* p = nullptr;
  EXPECT_TRUE(c.GetCharArray(4, &size, &p));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(size)), bytes);
  // The size pointer may be null when only the bytes are wanted. A text set with SetString can be
  // read as a byte array too, as both are stored as the same kind of record.
  EXPECT_TRUE(c.GetCharArray(3, nullptr, &p));
  std::string text;
  // An empty text is found and gives true, which tells it apart from a missing id. GetString can't
  // show that difference, since it returns "" when it has no text to give.
  EXPECT_TRUE(c.LookupString(5, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(c.GetIntOrDefault(1, 9, i));
  EXPECT_EQ(i, -123456);
  EXPECT_FALSE(c.GetIntOrDefault(77, 9, i));
  EXPECT_EQ(i, 9);  // the default is stored first
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  // Positions count from 0 in the order of the data, so 2 is the third record and 5 is one past
  // the last, which gives an empty result.
  ASSERT_TRUE(c.GetVariableAt(2));
  EXPECT_EQ(c.GetVariableAt(2)->id, 3);
  EXPECT_FALSE(c.GetVariableAt(5));
  // A null source is refused before anything is written, so id 6 has no record afterwards.
  EXPECT_FALSE(c.SetStringPtr(6, nullptr));
  EXPECT_FALSE(c.SetCharArray(6, 3, nullptr));
  EXPECT_FALSE(c.FindVariable(6));
}

TEST(DataChunk, WrongTypesFailAndChangeNothing) {
  CDataChunk c;
  c.SetString(1, "text");
  c.SetInt(2, 5);
  c.SetDouble(3, 1.5);
  // The setup calls raise the flag. It is cleared and the bytes are saved here so that the refused
  // calls below can be shown to touch neither.
  c.SetModified(0);
  const std::string before = DataOf(c);
  EXPECT_FALSE(c.SetInt(1, 4));
  EXPECT_FALSE(c.SetDouble(2, 4));
  EXPECT_FALSE(c.SetString(2, "x"));
  // Seven letters and the NUL make 8 bytes, just the size of the stored double. The call has to be
  // refused by the type, as a check of the size alone would let it overwrite the number.
  EXPECT_FALSE(c.SetString(3, "abcdefg"));
  CDataChunk inner;
  inner.SetName("X");
  EXPECT_FALSE(c.SetDataChunk(1, inner));
  EXPECT_EQ(DataOf(c), before);
  EXPECT_EQ(c.GetModified(), 0);

  int32_t i = 99;
  double d = 99;
  // On a wrong type GetInt, GetDouble and LookupString leave the caller's variable as it was,
  // while GetCharArray sets size to 0 and the pointer to null. Callers may rely on either, so both
  // are fixed here.
  EXPECT_FALSE(c.GetInt(1, i));
  EXPECT_FALSE(c.GetInt(3, i));
  EXPECT_EQ(i, 99);
  EXPECT_FALSE(c.GetDouble(2, d));
  EXPECT_EQ(d, 99);
  int32_t size = 7;
  const uint8_t* p = reinterpret_cast<const uint8_t*>("x");
  EXPECT_FALSE(c.GetCharArray(2, &size, &p));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(p, nullptr);
  std::string text = "kept";
  EXPECT_FALSE(c.LookupString(2, text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(c.GetString(3), "");
  EXPECT_EQ(c.GetDataChunk(1), nullptr);
  EXPECT_EQ(c.GetDataChunk(42), nullptr);
}

TEST(DataChunk, ModifiedFlagRules) {
  struct Step {
    const char* what;
    std::function<BOOL(CDataChunk&)> op;
    int modified;  // the flag after the step, starting from 0
  };
  // Writing the value that is already stored must leave the flag at 0; a new id, a changed value,
  // a changed length and a deletion must set it. A new integer counts as a change even when its
  // value is 0.
  const Step steps[] = {
      {"same int", [](CDataChunk& c) { return c.SetInt(1, 10); }, 0},
      {"other int", [](CDataChunk& c) { return c.SetInt(1, 11); }, 1},
      {"new int", [](CDataChunk& c) { return c.SetInt(50, 0); }, 1},
      {"same double", [](CDataChunk& c) { return c.SetDouble(2, 0.5); }, 0},
      {"other double", [](CDataChunk& c) { return c.SetDouble(2, 0.25); }, 1},
      {"same text", [](CDataChunk& c) { return c.SetString(3, "abc"); }, 0},
      {"same length, other bytes", [](CDataChunk& c) { return c.SetString(3, "abd"); }, 1},
      {"other length", [](CDataChunk& c) { return c.SetString(3, "abcd"); }, 1},
      {"delete", [](CDataChunk& c) { return c.DeleteVariable(1); }, 1},
  };
  for (const Step& s : steps) {
    // Every step gets a chunk of its own, because the flag stays up once set and would hide what a
    // later step does.
    CDataChunk c;
    c.SetInt(1, 10);
    c.SetDouble(2, 0.5);
    c.SetString(3, "abc");
    c.SetModified(0);
    EXPECT_TRUE(s.op(c)) << s.what;
    EXPECT_EQ(c.GetModified(), s.modified) << s.what;
  }
  CDataChunk fresh;
  EXPECT_EQ(fresh.GetModified(), 0);
  EXPECT_FALSE(fresh.DeleteVariable(1));
  EXPECT_EQ(fresh.GetModified(), 0);
}

TEST(DataChunk, SameLengthKeepsPositionOtherLengthMovesToEnd) {
  CDataChunk c;
  // The text with its NUL is 4 bytes in a record of 48, so the integers start at offsets 48 and
  // 80. Once the text has moved behind them they lie at 0 and 32, and the text at 64.
  c.SetString(1, "abc");
  c.SetInt(2, 2);
  c.SetInt(3, 3);
  const int32_t length = c.GetDataLength();
  ASSERT_TRUE(c.SetString(1, "xyz"));
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(c.FindVariable(1)->offset, 0u);
  EXPECT_EQ(c.GetDataLength(), length);
  // The new text is 12 bytes with its NUL and would still fit a 48-byte record like the old one.
  // It moves to the end all the same: what counts is whether the data size is equal, not the
  // record size.
  ASSERT_TRUE(c.SetString(1, "longer text"));
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{2, 3, 1}));
  EXPECT_EQ(c.FindVariable(1)->offset, 64u);
  EXPECT_EQ(c.GetDataLength(), 64 + static_cast<int32_t>(CDataChunk::PchRecordSize(12)));
  EXPECT_EQ(c.GetString(1), "longer text");
  int32_t v = 0;
  EXPECT_TRUE(c.GetInt(3, v));
  EXPECT_EQ(v, 3);
}

TEST(DataChunk, BytesFromTheChunkItselfSurviveAMove) {
  CDataChunk c;
  c.SetCharArray(1, 10, "0123456789");
  c.SetInt(2, 2);
  const uint8_t* p = nullptr;
  // p points into the chunk's own buffer. Deleting the old record shifts the integer record down
  // over these bytes, so SetCharArray has to keep a copy of its source before it deletes, or it
  // would store bytes of the wrong record.
  ASSERT_TRUE(c.GetCharArray(1, nullptr, &p));
  // Shorter: the old record is deleted before the new one is appended.
  ASSERT_TRUE(c.SetCharArray(1, 5, p + 3));
  int32_t size = 0;
  ASSERT_TRUE(c.GetCharArray(1, &size, &p));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(size)), "34567");
}

TEST(DataChunk, DeleteClosesTheGapAndZeroesTheRest) {
  CDataChunk c;
  c.SetInt(1, 1);
  c.SetString(2, "a text of some length");
  c.SetInt(3, 3);
  ASSERT_TRUE(c.DeleteVariable(2));
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(c.GetDataLength(), 64);
  const uint8_t* data = c.GetData();
  // The bytes from the end of the data up to the capacity must be zero, so nothing of the deleted
  // text or of the moved record's old place stays behind.
  for (int32_t i = c.GetDataLength(); i < c.GetCapacity(); ++i) ASSERT_EQ(data[i], 0) << i;
  EXPECT_FALSE(c.DeleteVariable(2));
}

TEST(DataChunk, BufferGrowsByAtLeast512) {
  CDataChunk c;
  c.SetInt(1, 1);
  EXPECT_EQ(c.GetCapacity(), 512);
  // 512 bytes hold the 32-byte integer, but 32 + 640 = 672 do not fit. The buffer grows by the
  // whole 640 bytes of the new record, not by the 160 that are lacking, to 1152. A request below
  // 512, such as the 10 further down, is raised to 512.
  std::string big(600, 'b');
  c.SetCharArray(2, 600, big.data());  // record of 640 bytes
  EXPECT_EQ(c.GetCapacity(), 512 + 640);
  EXPECT_EQ(c.GetDataLength(), 32 + 640);
  EXPECT_TRUE(c.ExpandBuffer(10));
  EXPECT_EQ(c.GetCapacity(), 512 + 640 + 512);
  EXPECT_EQ(c.GetString(2), big);
}

TEST(DataChunk, NestedChunkReadBackGetsAFreshCrc) {
  CDataChunk inner;
  inner.SetName("ACTHYPERTXT");
  inner.SetInt(1, 42);
  inner.SetString(2, "target");
  ASSERT_EQ(inner.GetCRC(), 0xFFFFFFFFu);  // stale: never updated
  CDataChunk outer;
  outer.SetName("TERTEXT");
  ASSERT_TRUE(outer.SetDataChunk(7, inner));
  std::unique_ptr<CDataChunk> back = outer.GetDataChunk(7);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "ACTHYPERTXT");
  // The CRC covers the data bytes only, not the header, and starts from FFFFFFFF. Reading a nested
  // chunk back computes it anew, so the copy passes CheckCRC although the chunk that was stored
  // never had its CRC updated.
  EXPECT_EQ(back->GetCRC(), Crc32(0xFFFFFFFFu, back->GetData(), static_cast<size_t>(back->GetDataLength())));
  EXPECT_NE(back->GetCRC(), 0xFFFFFFFFu);
  EXPECT_TRUE(back->CheckCRC(1, 1));
  int32_t v = 0;
  EXPECT_TRUE(back->GetInt(1, v));
  EXPECT_EQ(v, 42);
  EXPECT_EQ(back->GetString(2), "target");
  // The stored image kept the stale CRC it was taken with.
  const uint8_t* image = nullptr;
  ASSERT_TRUE(outer.FindVariable(7));
  // value points to the start of the nested image, which is its header, so kCrc can be used as an
  // offset from it. The outer chunk has to stay alive and unchanged while the pointer is in use.
  image = outer.FindVariable(7)->value;
  corvane::ByteReader r(image + CDataChunk::kCrc, 4);
  EXPECT_EQ(r.u32le(), 0xFFFFFFFFu);
}

TEST(DataChunk, UndefIsRefused) {
  storagetest::MessageRecorder rec;
  CDataChunk undef;
  // The chunk has data, so it is the name alone that makes both calls fail. GetHandle and
  // SetDataChunk each show one box, which makes the two counted below.
  undef.SetInt(1, 1);
  EXPECT_TRUE(undef.GetHandle().empty());
  CDataChunk outer;
  EXPECT_FALSE(outer.SetDataChunk(1, undef));
  EXPECT_FALSE(outer.FindVariable(1));
  ASSERT_EQ(rec.boxes.size(), 2u);
  EXPECT_EQ(rec.boxes[0].text, "About to write out UNDEF chunk via GetHandle()!");
  EXPECT_EQ(rec.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);

  undef.SetName("NAMED");
  // With a name the image is the 64-byte header followed by the used data, here one integer record
  // of 32 bytes. The spare capacity of the buffer is not part of it.
  std::vector<uint8_t> image = undef.GetHandle();
  ASSERT_EQ(image.size(), 64u + 32u);
  EXPECT_EQ(std::memcmp(image.data(), undef.GetHeaderImage().data(), 64), 0);
  EXPECT_EQ(std::memcmp(image.data() + 64, undef.GetData(), 32), 0);
}

TEST(DataChunk, CrcUpdateAndCheck) {
  storagetest::MessageRecorder rec;
  // Three loose bytes are no record, but the CRC is taken over the raw data without walking it, so
  // they will do.
  CDataChunk c = Loaded("abc");
  EXPECT_EQ(c.GetCRC(), 0u);
  c.UpdateCRC(0);
  EXPECT_EQ(c.GetCRC(), 0u);
  c.UpdateCRC(1);
  // The widely used CRC-32 of "abc" is 352441C2. The function here leaves out the final inversion,
  // so the result is the complement, CADBBE3D.
  EXPECT_EQ(c.GetCRC(), 0xCADBBE3Du);
  EXPECT_TRUE(c.CheckCRC(1, 1));

  CDataChunk bad = Loaded("abc");  // stored CRC 0
  // The first argument asks for a report of a mismatch and the second turns the check on. With the
  // check off even a wrong CRC gives true. With the check on but no report the call fails silently
  // and the stored CRC stays as it is.
  EXPECT_TRUE(bad.CheckCRC(1, 0));  // not enabled
  EXPECT_FALSE(bad.CheckCRC(0, 1));
  EXPECT_EQ(bad.GetCRC(), 0u);  // not reported: nothing adopted
  EXPECT_TRUE(rec.boxes.empty());
  EXPECT_FALSE(bad.CheckCRC(1, 1));
  EXPECT_EQ(bad.GetCRC(), 0xCADBBE3Du);  // reported: the computed CRC is adopted
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Invalid Chunk CRC"}));
  EXPECT_TRUE(bad.CheckCRC(1, 1));
  bad.SetInt(9, 9);  // stale again
  EXPECT_FALSE(bad.CheckCRC(1, 1));
  EXPECT_EQ(rec.boxes.size(), 1u);  // shown once per chunk

  CDataChunk empty;
  EXPECT_TRUE(empty.CheckCRC(1, 1));  // no buffer
}

TEST(DataChunk, CopyAndEmpty) {
  CDataChunk a;
  a.SetName("IMAGE");
  a.SetBaseId(10000);
  a.SetInt(1, 1);
  a.SetString(2, "two");
  CDataChunk b;
  // b starts with a variable of its own to show that assignment replaces the contents and doesn't
  // merge them.
  b.SetInt(5, 5);
  b = a;
  EXPECT_EQ(b.GetHeaderImage(), a.GetHeaderImage());
  EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
  EXPECT_EQ(std::memcmp(b.GetData(), a.GetData(), static_cast<size_t>(a.GetCapacity())), 0);
  // The copy owns a buffer of its own, equal over the full capacity. The change to b after this
  // would show up in a if the two shared one.
  EXPECT_NE(b.GetData(), a.GetData());
  b.SetString(2, "changed");
  EXPECT_EQ(a.GetString(2), "two");
  EXPECT_FALSE(b.FindVariable(5));

  // Empty gives up the buffer and resets the lengths and the base id, but keeps the name, so the
  // chunk can be refilled and stored without being named again.
  b.Empty();
  EXPECT_FALSE(b.HasBuffer());
  EXPECT_EQ(b.GetDataLength(), 0);
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_EQ(b.GetBaseId(), -1);
  EXPECT_EQ(b.GetName(), "IMAGE");
  EXPECT_TRUE(b.GetVariableIds().empty());
  EXPECT_TRUE(b.SetInt(3, 3));  // refilled after emptying
  EXPECT_EQ(b.GetVariableIds(), (std::vector<uint32_t>{3}));
}

TEST(DataChunk, SelfTest) {
  storagetest::MessageRecorder rec;
  // SelfTest writes its variables into the chunk it is called on and leaves them there, as the
  // text under id 1234 shows. It is therefore no check to run on a chunk whose contents matter.
  CDataChunk good;
  EXPECT_TRUE(good.SelfTest());
  EXPECT_TRUE(rec.boxes.empty());
  EXPECT_EQ(good.GetString(1234), "1234");

  CDataChunk clash;  // id 5 already holds a text, so it cannot take the integer
  clash.SetString(5, "five");
  EXPECT_FALSE(clash.SelfTest());
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Bad Data At: 5"}));
  EXPECT_EQ(rec.boxes[0].type & platform::kMbIconMask, platform::kMbIconExclamation);
}

// One damage, one report: every look-up past the damaged record reads as missing, but only the
// first one of a load shows the message and the dump; copies of the loaded chunk share that, and
// loading the chunk again reports it again.
TEST(DataChunk, BadVersionReadsAsMissingWithOneMessageAndDumpPerLoad) {
  storagetest::MessageRecorder rec;
  std::string data = IntRecord(1, 11) + Record("INT", 3, 2, 32, DC_DATA_INT, 4, "\x16\0\0\0", 32) + IntRecord(3, 33);
  CDataChunk c = Loaded(data);
  int32_t v = 0;
  EXPECT_TRUE(c.GetInt(1, v));
  EXPECT_TRUE(rec.boxes.empty());
  // The report is still due when this copy is made. A flag copied by value would let early show
  // the message a second time, so the state has to be shared between the copies of one load.
  CDataChunk early(c);  // copied before anything was reported
  EXPECT_FALSE(c.GetInt(3, v));  // the walk stops at the damaged record
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1}));
  // Three hundred failing look-ups all run into the damaged record and must add neither a box nor
  // a dump.
  for (int32_t id = 100; id < 400; ++id) EXPECT_FALSE(c.GetInt(id, v));
  CDataChunk late;
  late = c;
  EXPECT_FALSE(late.GetInt(3, v));
  EXPECT_FALSE(early.GetInt(3, v));
  EXPECT_EQ(early.GetVariableIds(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Invalid Variable Version"}));
  ASSERT_EQ(rec.dumps.size(), 1u);
  EXPECT_EQ(rec.dumps[0].title, "Chunk");
  // Three records of 32 bytes are 96 bytes of data, which makes 96 / 16 = 6 rows of 16 bytes, and
  // one further line.
  EXPECT_EQ(rec.dumps[0].lines.size(), 96u / 16 + 1);

  CDataChunk again = Loaded(data);
  EXPECT_FALSE(again.GetInt(3, v));
  EXPECT_FALSE(again.GetInt(3, v));
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Invalid Variable Version", "Invalid Variable Version"}));
  EXPECT_EQ(rec.dumps.size(), 2u);
}

// Damaged variable records: each reads as missing or ends the scan, never more.
TEST(DataChunk, DamagedRecords) {
  corvane::ByteWriter tiny;  // a nested image too short for a header
  tiny.bytes(storagetest::StoredChunkHeader("IN", 64, 0, 0, 0).substr(0, 40));
  struct Case {
    const char* what;
    std::string data;
    std::vector<uint32_t> ids;  // what a scan lists
  };
  const std::string shortHeader = storagetest::StoredChunkHeader("IN", 64, 100, 100, 0);  // claims 100 bytes it lacks
  const std::string noMagic = storagetest::StoredChunkHeader("IN", 64, 0, 0, 0, "XYZ");
  const std::string zeroHeader = storagetest::StoredChunkHeader("IN", 0, 0, 0, 0);
  const std::string hugeHeader = storagetest::StoredChunkHeader("IN", 0x7FFFFFF0, 0, 0, 0);
  const std::string negLength = storagetest::StoredChunkHeader("IN", 64, -4, 0, 0);
  // Two kinds of damage are mixed here. A bad size field or a cut header leaves no way to find the
  // next record, so the scan ends and lists only the ids before it. A bad value inside a record of
  // usable size still lets the scan list the id, and only reading the value fails.
  const Case cases[] = {
      {"size 0 first", Record("INT", 0, 1, 0, 0, 4, "\1\0\0\0", 32), {}},
      {"size below a record header", Record("INT", 0, 1, 12, 0, 4, "\1\0\0\0", 32) + IntRecord(2, 2), {}},
      {"negative size", Record("INT", 0, 1, -32, 0, 4, "\1\0\0\0", 32), {}},
      {"size past the chunk", IntRecord(1, 1) + Record("INT", 0, 2, 1000, 0, 4, "\2\0\0\0", 32), {1}},
      {"record header cut short", IntRecord(1, 1) + std::string("STR\0\0\0\0\0\4\0\0\0", 12), {1}},
      {"int record too small for its value", Record("INT", 0, 4, 28, 0, 4, ""), {4}},
      {"text longer than its record", Record("STR", 0, 5, 48, 1, 100, "abc", 48), {5}},
      {"negative text size", Record("STR", 0, 5, 48, 1, -1, "abc", 48), {5}},
      {"text without its NUL", Record("STR", 0, 6, 48, 1, 20, std::string(20, 'q'), 48), {6}},
      {"nested image shorter than a header", Record("STR", 0, 7, 96, 2, 40, tiny.str(), 96), {7}},
      {"nested data past its image", Record("STR", 0, 7, 112, 2, 64, shortHeader, 112), {7}},
      {"nested without CHK", Record("STR", 0, 7, 112, 2, 64, noMagic, 112), {7}},
      {"nested header size 0", Record("STR", 0, 7, 112, 2, 64, zeroHeader, 112), {7}},
      {"nested header size huge", Record("STR", 0, 7, 112, 2, 64, hugeHeader, 112), {7}},
      {"nested negative length", Record("STR", 0, 7, 112, 2, 64, negLength, 112), {7}},
  };
  for (const Case& c : cases) {
    CDataChunk chunk = Loaded(c.data);
    EXPECT_EQ(chunk.GetVariableIds(), c.ids) << c.what;
    int32_t i = 0;
    double d = 0;
    int32_t size = 0;
    const uint8_t* p = nullptr;
    // Every getter is run on every id, whatever the type stored there, so that a read outside the
    // buffer can show up in a memory checker even where the result isn't compared.
    for (int32_t id = 1; id <= 7; ++id) {
      chunk.GetInt(id, i);
      chunk.GetDouble(id, d);
      chunk.GetCharArray(id, &size, &p);
      chunk.GetString(id);
      EXPECT_EQ(chunk.GetDataChunk(id), nullptr) << c.what;
    }
    // Id 2 lies at or behind a record that ends the walk, the record of id 4 has no room for its 4
    // bytes, and id 5 gives a text size that is negative or past its record.
    EXPECT_FALSE(chunk.GetInt(2, i)) << c.what;
    EXPECT_FALSE(chunk.GetInt(4, i)) << c.what;
    EXPECT_FALSE(chunk.GetCharArray(5, &size, &p)) << c.what;
  }
  // A text without its NUL ends at the end of its value.
  CDataChunk open = Loaded(Record("STR", 0, 6, 48, 1, 20, std::string(20, 'q'), 48));
  EXPECT_EQ(open.GetString(6), std::string(20, 'q'));
}

TEST(DataChunk, StoredSizesAreNeverTrustedForTheBuffer) {
  struct Case {
    const char* what;
    int32_t capacity;
    int32_t expectedCapacity;
  };
  // The data are two integer records, 64 bytes. A capacity of 10 is raised to the 64 the data
  // need, and a huge one is cut to the data plus kMaxStoredSpare, so a damaged header can't ask
  // for gigabytes.
  const Case cases[] = {
      {"capacity as written", 600, 600},
      {"capacity below the data", 10, 64},
      {"negative capacity", -1, 64},
      {"absurd capacity", 0x7FFFFFFF, 64 + static_cast<int32_t>(CDataChunk::kMaxStoredSpare)},
  };
  for (const Case& c : cases) {
    CDataChunk chunk = Loaded(IntRecord(1, 1) + IntRecord(2, 2), c.capacity);
    EXPECT_EQ(chunk.GetCapacity(), c.expectedCapacity) << c.what;
    // Growing from the corrected capacity keeps everything inside the buffer.
    std::string big(700, 'z');
    ASSERT_TRUE(chunk.SetCharArray(3, 700, big.data())) << c.what;
    EXPECT_EQ(chunk.GetString(3), big) << c.what;
    int32_t v = 0;
    EXPECT_TRUE(chunk.GetInt(2, v));
    EXPECT_EQ(v, 2);
  }
  CDataChunk c;
  const std::string data = IntRecord(1, 1);
  auto span = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  // Each header breaks one condition of LoadStored, the last by being one byte short of 64. A
  // refused load must return false and leave the chunk without a buffer.
  const std::string refused[] = {
      storagetest::StoredChunkHeader("X", 64, 32, 32, 0, "CHX"),  // no CHK
      storagetest::StoredChunkHeader("X", 0, 32, 32, 0),          // header size 0
      storagetest::StoredChunkHeader("X", -64, 32, 32, 0),        // negative header size
      storagetest::StoredChunkHeader("X", 64, 31, 32, 0),         // length differs from the data given
      storagetest::StoredChunkHeader("X", 64, 32, 32, 0).substr(0, 63),
  };
  for (const std::string& h : refused) {
    EXPECT_FALSE(c.LoadStored(span(h), span(data)));
    EXPECT_FALSE(c.HasBuffer());
  }
}

// A good record of 32 bytes, then one damaged at a known field: a look-up that walks to it traces
// the field's offset counted from the chunk's start (64 header bytes, then the data), once per
// load however many look-ups meet it.
TEST(DataChunk, ADamagedRecordIsTracedWithWhereItGoesWrong) {
  storagetest::MessageRecorder rec;
  const std::string path = testenv::MakeTempDir("chunk-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  // The monitor has to be listening before a damaged record is met, because the trace comes out
  // just once per load and can't be asked for again.
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  struct Case {
    const char* what;
    std::string record;
    size_t offset;  // the damaged field: 64 + 32 + its place in the record
    std::vector<std::string> boxes;
  };
  // The version field is 4 bytes into the record and the size field 12, so the traces name offsets
  // 100 and 108. A size of 20 is refused since a record header alone takes 28. Only the bad
  // version shows a box as well; damaged sizes are traced without one.
  const Case cases[] = {
      {"version 3", Record("INT", 3, 2, 32, DC_DATA_INT, 4, "", 32), 64 + 32 + 4, {"Invalid Variable Version"}},
      {"negative size", Record("INT", 0, 2, -8, DC_DATA_INT, 4, "", 32), 64 + 32 + 12, {}},
      {"size below its header", Record("INT", 0, 2, 20, DC_DATA_INT, 4, "", 32), 64 + 32 + 12, {}},
      {"size past the data", Record("INT", 0, 2, 5000, DC_DATA_INT, 4, "", 32), 64 + 32 + 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder lives through all the cases, so its boxes are cleared to count those of this
    // case alone.
    rec.boxes.clear();
    CDataChunk chunk = Loaded(IntRecord(1, 11) + c.record);
    int32_t v = 0;
    EXPECT_TRUE(chunk.GetInt(1, v));
    EXPECT_FALSE(chunk.GetInt(99, v));
    EXPECT_FALSE(chunk.GetInt(98, v));
    EXPECT_EQ(rec.Texts(), c.boxes);
    // The expected text stops at the opening bracket, which leaves the details after it open to
    // change.
    const std::string expected = "CDataChunk: chunk TEST: variable record damaged at offset " + std::to_string(c.offset) + " (";
    monitor.ExpectNextFrom("CDataChunk: chunk", expected);
    monitor.ExpectNextFrom("CDataChunk: chunk", "");  // one trace per load
  }
}

namespace {

// The data of n integer records with ids from first on, each holding its id times 2.
std::string IntRun(int32_t first, int32_t n) {
  std::string data;
  for (int32_t id = first; id < first + n; ++id) data += IntRecord(id, id * 2);
  return data;
}

}  // namespace

// A look-up finds the first record of its id in a walk from the start and nothing past where the
// walk stops, whatever look-ups came before it and in whatever order: each case is looked up in
// its order, backwards, and then all of it again.
TEST(DataChunk, LookUpsFollowTheWalkWhateverTheirOrder) {
  struct LookUp {
    int32_t id;
    std::optional<int32_t> value;  // none: the look-up fails
  };
  struct Case {
    const char* what;
    std::string data;
    std::vector<LookUp> lookUps;
  };
  // A copy of an id holds another value than its first record, so finding the wrong one shows up
  // in the value. Several cases reach or pass thirty-two records, with copies before and after
  // that point, so that anything a chunk remembers from earlier look-ups is tried with few records
  // and with many.
  const Case cases[] = {
      {"a later record of the same id is never found",
       IntRecord(5, 1) + IntRecord(7, 2) + IntRecord(5, 3) + IntRecord(9, 4),
       {{5, 1}, {7, 2}, {9, 4}, {6, std::nullopt}}},
      {"ids out of order, each twice",
       IntRecord(50, 1) + IntRecord(10, 2) + IntRecord(50, 3) + IntRecord(10, 4) + IntRecord(30, 5),
       {{50, 1}, {10, 2}, {30, 5}, {40, std::nullopt}}},
      {"the first record of an id is a text",
       Record("STR", 0, 3, 48, DC_DATA_PCH, 4, std::string("abc\0", 4), 48) + IntRecord(3, 33) + IntRecord(4, 44),
       {{3, std::nullopt}, {4, 44}}},
      {"many records, a copy of an early id at the end",
       IntRun(100, 40) + IntRecord(103, -1) + IntRecord(140, 7),
       {{103, 206}, {140, 7}, {139, 278}, {100, 200}, {99, std::nullopt}, {141, std::nullopt}}},
      {"many records, ids falling",
       [] {
         // Eighty records from 200 down to 121. Id 150 first holds 150 * 2 = 300, and its later
         // copy with 0 must not be found.
         std::string data;
         for (int32_t id = 200; id > 120; --id) data += IntRecord(id, id * 2);
         return data + IntRecord(150, 0) + IntRecord(5, 55);
       }(),
       {{150, 300}, {5, 55}, {121, 242}, {200, 400}, {120, std::nullopt}, {201, std::nullopt}}},
      {"a record smaller than its header ends the walk",
       IntRecord(1, 10) + Record("INT", 0, 2, 12, DC_DATA_INT, 4, "\2\0\0\0", 32) + IntRecord(3, 30),
       {{1, 10}, {2, std::nullopt}, {3, std::nullopt}}},
      {"a record running past the data ends the walk",
       IntRun(1, 35) + Record("INT", 0, 40, 1000, DC_DATA_INT, 4, "\2\0\0\0", 32) + IntRecord(41, 41),
       {{1, 2}, {35, 70}, {40, std::nullopt}, {41, std::nullopt}}},
      {"bytes too few for a record header end the walk",
       IntRecord(1, 10) + std::string("INT\0\0\0\0\0\4\0\0\0", 12),
       {{1, 10}, {0, std::nullopt}}},
      {"thirty-two ids in mixed order, copies of some, then more records",
       [] {
         std::string data;
         // 7 and 32 have no common factor, so the remainders take each value from 0 to 31 once and
         // no id repeats within these thirty-two records. The copies come only with the lines that
         // follow.
         for (int32_t k = 0; k < 32; ++k) data += IntRecord((k * 7) % 32 - 3, k);
         data += IntRecord(4, -4) + IntRecord(-3, -3);
         for (int32_t id = 40; id > 30; --id) data += IntRecord(id, id + 1000);
         return data + IntRecord(0, -100) + IntRecord(41, 41);
       }(),
       // (k * 7) % 32 - 3 runs through -3..28 once: id 4 at k = 1, id -3 at k = 0, id 0 at k = 5,
       // id 28 at k = 9.
       {{4, 1}, {-3, 0}, {0, 5}, {28, 9}, {29, std::nullopt}, {31, 1031}, {40, 1040}, {41, 41}, {-4, std::nullopt},
        {42, std::nullopt}}},
      {"copies among the first thirty-two records, then more than thirty-two",
       [] {
         // The copies of 5 and 10 are records 21 and 22, and the further copies of 30 and 5 are
         // records 43 and 44. The first records keep the values 10, 20 and 60.
         std::string data = IntRun(1, 20) + IntRecord(5, -5) + IntRecord(10, -10) + IntRun(21, 20);
         return data + IntRecord(30, -30) + IntRecord(5, -55);
       }(),
       {{5, 10}, {10, 20}, {30, 60}, {40, 80}, {1, 2}, {20, 40}, {21, 42}, {0, std::nullopt},
        {41, std::nullopt}}},
      {"a hundred copies of one id, then another id",
       [] {
         std::string data;
         for (int32_t k = 0; k < 100; ++k) data += IntRecord(7, k);
         return data + IntRecord(8, 8) + IntRecord(7, -7);
       }(),
       {{7, 0}, {8, 8}, {9, std::nullopt}, {6, std::nullopt}}},
      {"thirty-two records, the last a copy of the first",
       IntRun(1, 31) + IntRecord(1, -1),
       {{1, 2}, {31, 62}, {32, std::nullopt}, {0, std::nullopt}}},
      {"thirty-two ids falling, the last of them the lowest",
       [] {
         std::string data;
         for (int32_t id = 32; id > 0; --id) data += IntRecord(id, id * 3);
         return data + IntRecord(16, 0);
       }(),
       {{1, 3}, {32, 96}, {16, 48}, {0, std::nullopt}, {33, std::nullopt}}},
  };
  for (const Case& c : cases) {
    std::vector<LookUp> order = c.lookUps;
    std::vector<LookUp> backwards(c.lookUps.rbegin(), c.lookUps.rend());
    order.insert(order.end(), backwards.begin(), backwards.end());
    order.insert(order.end(), c.lookUps.begin(), c.lookUps.end());
    CDataChunk chunk = Loaded(c.data);
    auto lookUp = [&c, &order](const CDataChunk& from, const char* how) {
      for (const LookUp& l : order) {
        // No record holds this value, so a look-up that reports success without storing anything
        // fails the comparison below.
        int32_t v = -12345;
        EXPECT_EQ(from.GetInt(l.id, v) != 0, l.value.has_value()) << c.what << how << ", id " << l.id;
        if (l.value) {
          EXPECT_EQ(v, *l.value) << c.what << how << ", id " << l.id;
        }
      }
    };
    lookUp(chunk, "");
    // What the look-ups learnt goes with the chunk when it is moved, and a copy learns afresh.
    CDataChunk moved = std::move(chunk);
    lookUp(moved, " (moved)");
    CDataChunk copy = moved;
    lookUp(copy, " (copied)");
  }
}

// A record that ran past the data is complete once more data is appended: the walk then goes
// through it, and the appended record lies inside it.
TEST(DataChunk, AppendedDataCompletesARecordThatRanPastTheEnd) {
  // The second record claims 64 bytes but only 32 are there. It starts at offset 32 and would end
  // at 96, past the 64 bytes of data, so the walk stops before it.
  const std::string data = IntRecord(1, 10) + Record("INT", 0, 4, 64, DC_DATA_INT, 4, "\x2a\0\0\0", 32);
  CDataChunk c = Loaded(data);
  int32_t v = 0;
  EXPECT_FALSE(c.GetInt(4, v));
  EXPECT_TRUE(c.GetInt(1, v));
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1}));

  const std::string appended = IntRecord(9, 99);
  // AddVariable puts the bytes at the end as they are, which brings the data to 96 and completes
  // the long record. The failed look-up of id 4 was made before this on purpose: a chunk that
  // remembers where its walk stopped has to drop that when data is added.
  ASSERT_TRUE(c.AddVariable(std::span(reinterpret_cast<const uint8_t*>(appended.data()), appended.size())));
  EXPECT_EQ(DataOf(c), data + appended);
  ASSERT_TRUE(c.GetInt(4, v));
  EXPECT_EQ(v, 42);
  // The bytes of id 9 are now the second half of the record of id 4, and the walk steps over them
  // to offset 96.
  EXPECT_FALSE(c.GetInt(9, v));
  EXPECT_EQ(c.GetVariableIds(), (std::vector<uint32_t>{1, 4}));

  // Set again, id 9 is a record of its own after the long one.
  ASSERT_TRUE(c.SetInt(9, 5));
  EXPECT_EQ(DataOf(c), data + appended + IntRecord(9, 5));
  ASSERT_TRUE(c.GetInt(9, v));
  EXPECT_EQ(v, 5);
}

// Deleting moves the records after the gap; look-ups made before still find the right records.
TEST(DataChunk, LookUpsAfterDeletesAndReplacements) {
  // Few records and then more than thirty-two, in case a chunk finds its records differently once
  // there are many.
  for (int32_t count : {5, 40}) {
    CDataChunk c = Loaded(IntRun(0, count));
    int32_t v = 0;
    // Looking up every id first gives the chunk the chance to remember positions, which the
    // deletion of id 2 then makes wrong by 32 bytes for all records behind it.
    for (int32_t id = count - 1; id >= 0; --id) ASSERT_TRUE(c.GetInt(id, v));
    ASSERT_TRUE(c.DeleteVariable(2));
    std::string expected = IntRun(0, 2) + IntRun(3, count - 3);
    EXPECT_EQ(DataOf(c), expected) << count;
    EXPECT_FALSE(c.GetInt(2, v)) << count;
    for (int32_t id = 0; id < count; ++id) {
      if (id == 2) continue;
      ASSERT_TRUE(c.GetInt(id, v)) << count << " " << id;
      EXPECT_EQ(v, id * 2) << count << " " << id;
    }
    // A text replaced by a longer one goes to the end.
    ASSERT_TRUE(c.SetString(count, "abc"));
    ASSERT_TRUE(c.SetInt(2, 77));
    ASSERT_TRUE(c.SetString(count, "a longer text"));
    EXPECT_EQ(DataOf(c), expected + IntRecord(2, 77) +
                             Record("STR", 0, count, 48, DC_DATA_PCH, 14, std::string("a longer text\0", 14), 48))
        << count;
    // An integer set again keeps its record and its place, so the text and id 2 must still be
    // found where they were.
    ASSERT_TRUE(c.SetInt(count - 1, 1));  // in place
    EXPECT_EQ(c.GetString(count), "a longer text");
    ASSERT_TRUE(c.GetInt(2, v));
    EXPECT_EQ(v, 77);
    ASSERT_TRUE(c.GetInt(count - 1, v));
    EXPECT_EQ(v, 1);
  }
}

TEST(DataChunk, MoveTakesTheBufferAndLeavesTheSourceEmpty) {
  const std::string data = IntRun(1, 3) + Record("STR", 0, 8, 48, DC_DATA_PCH, 4, std::string("abc\0", 4), 48);
  CDataChunk a = Loaded(data);
  int32_t v = 0;
  ASSERT_TRUE(a.GetInt(3, v));
  // Header and buffer address are noted before the move, since the move resets the source. The
  // same address afterwards proves that the buffer was handed over and not copied.
  const std::array<uint8_t, CDataChunk::kHeaderImageSize> header = a.GetHeaderImage();
  const uint8_t* buffer = a.GetData();

  CDataChunk b(std::move(a));
  EXPECT_EQ(b.GetHeaderImage(), header);
  EXPECT_EQ(b.GetData(), buffer);
  EXPECT_EQ(DataOf(b), data);
  ASSERT_TRUE(b.GetInt(2, v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(b.GetString(8), "abc");

  // The source is as Empty() leaves a chunk, and can be filled again.
  EXPECT_FALSE(a.HasBuffer());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(a.GetDataLength(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  EXPECT_EQ(a.GetBaseId(), -1);
  EXPECT_EQ(a.GetName(), "TEST");
  // Id 2 was in the data that a gave away. The look-up must fail, so nothing a learnt from its
  // earlier look-ups may outlive the move.
  EXPECT_FALSE(a.GetInt(2, v));
  ASSERT_TRUE(a.SetInt(2, 9));
  EXPECT_EQ(DataOf(a), IntRecord(2, 9));

  CDataChunk c;
  // Move assignment has to discard what the target held, so id 5 is gone afterwards.
  c.SetInt(5, 5);
  c = std::move(b);
  EXPECT_EQ(DataOf(c), data);
  EXPECT_FALSE(c.GetInt(5, v));
  ASSERT_TRUE(c.GetInt(1, v));
  EXPECT_EQ(v, 2);
}
