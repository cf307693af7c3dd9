/*
 * Checks the course container through its public calls: a header, a slot table and a chain table
 * stand in front of the sectors, a slot names a sub-file's first sector and chain entries link the
 * following ones. The tests build a course on disk with MakeCourse or field by field, in places
 * change bytes at computed offsets, then open it and reach its contents through sub-file handles.
 * OpenFile comes first and LoadTables must succeed before a handle can find a sub-file. Handles
 * made on the same CPmtFile share its tables and directory, so a change made through one shows in
 * another. Results are compared with expected values, the bytes on disk, recorded messages or
 * trace text.
 */
#include "storage/PmtFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "coursebuilder/DamagedCourse.h"
#include "foundation/ByteReader.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/ProfileStore.h"
#include "storage/AppendedTestData.h"
#include "storage/PmtTestCourse.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using pmttest::Geometry;
using pmttest::MakeCourse;
using pmttest::Subfiles;

using appendedtest::Pattern;
using storagetest::Messages;

namespace {

// Opens for reading and writing together because output mode alone would empty the file first. The
// bytes replace what stands at the offset and the rest keeps its place. The file must already
// exist, since this mode does not create one.
void PatchBytes(const std::string& path, uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Stores v low byte first, whatever the byte order of the host. The cast to unsigned turns a
// negative value into its plain bit pattern, so -2 is written as FE FF FF FF.
void PatchI32(const std::string& path, uint64_t offset, int32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  PatchBytes(path, offset, b);
}

// Returns as many bytes as Read delivered, which may be fewer than the length asked for. A
// sub-file that cannot be opened gives a marker word instead, so that it cannot pass for an empty
// one, which gives an empty string.
std::string ReadSubfile(CPmtFile& pmt, const std::string& name) {
  CPmtSubfile sub(&pmt);
  if (!sub.Open(name)) return "<missing>";
  std::string out(static_cast<size_t>(sub.GetLength()), '\0');
  uint32_t n = sub.Read(out.data(), static_cast<uint32_t>(out.size()));
  out.resize(n);
  return out;
}

// The small geometry most tests use: sectors of 512 bytes.
Geometry Small() {
  Geometry g;
  g.slots = 64;
  g.sectors = 256;
  g.sectorSize = 512;
  return g;
}

// Sectors start behind the header and two tables of four-byte entries. In the small geometry
// sector 0 is at 96 + 4 * (64 + 256) = 1376 and sector 2 at 1376 + 1024 = 2400. The operands are
// widened to 64 bits before they are added or multiplied, so a large geometry does not overflow an
// int.
uint64_t SectorOffset(const Geometry& g, int32_t sector) {
  return 96 + 4 * (static_cast<uint64_t>(g.slots) + g.sectors) + static_cast<uint64_t>(sector) * g.sectorSize;
}
uint64_t SlotOffset(int32_t slot) { return 96 + 4 * static_cast<uint64_t>(slot); }
// The chain table follows the last slot entry, so in the small geometry the entry of sector 0 is
// at 96 + 4 * 64 = 352.
uint64_t ChainOffset(const Geometry& g, int32_t sector) { return 96 + 4 * (static_cast<uint64_t>(g.slots) + sector); }

// The unit must not be empty, or the loop would not end. The last copy is cut to fit: a unit of
// nine characters filled to 512 gives 56 whole copies and eight characters more.
std::string Repeat(const std::string& unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

}  // namespace

namespace pmtfiletest {

// A course written field by field from the stored layout: the 96-byte header (the magic, version
// 7, the geometry, zeros), the slot table, the chain table, and 64 zero bytes for each entry of
// the chain table (the sectors, whatever size the header claims).
struct Fields {
  // The counts are not derived from the two vectors below. That lets a case claim a million slots
  // over a table of two entries while the rest of the bytes stay as they were.
  int32_t slots = 2, sectors = 2, sectorSize = 64, directorySlot = 0;
  std::vector<int32_t> slotEntries = {0, -1};
  std::vector<int32_t> chainEntries = {-1, -1};
};
// The order of the writes is the layout itself, so a field added or moved here shifts the offsets
// which the tests expect in traces. With the default fields the result has 96 + 8 + 8 + 128 = 240
// bytes.
std::string FieldCourse(const Fields& f) {
  corvane::ByteWriter w;
  // The compared part of the magic is written and the rest of its field is filled with zeros. The
  // version must land at offset 48, where the patches in other tests expect it.
  w.bytes(std::string_view(kPmtMagic, kPmtMagicCompared));
  w.zeros(kPmtMagicSize - kPmtMagicCompared);
  w.u16le(7);
  w.i32le(1);  // highest sector
  w.i32le(f.slots);  // at 54
  w.i32le(f.sectors);  // at 58
  w.i32le(f.sectorSize);  // at 62
  w.i32le(f.directorySlot);  // at 66
  // The directory slot ends at byte 70, so 26 zeros bring the header to its 96 bytes.
  w.zeros(96 - 70);
  for (int32_t v : f.slotEntries) w.i32le(v);
  for (int32_t v : f.chainEntries) w.i32le(v);
  w.zeros(f.chainEntries.size() * 64);
  return w.str();
}

}  // namespace pmtfiletest

namespace {

// Builds a course in a fresh temporary directory and keeps the geometry beside the path, so that a
// test can compute offsets from the values the file was made with.
struct PmtCourse {
  explicit PmtCourse(const Subfiles& subs, const Geometry& geometry = Small()) : g(geometry) {
    path = testenv::MakeTempDir("pmt") + "/course.vcc";
    // A constructor cannot use the ASSERT macros, because they return from the function. If
    // building fails, the failure is recorded and the test goes on.
    EXPECT_TRUE(MakeCourse(path, subs, g));
  }
  std::string path;
  Geometry g;
};

}  // namespace

// The size follows from the sectors used: 25 for the directory, 35 * 13 and 45 * 12 for the
// sub-files, 1020 together. The tables end at 96 + 4 * (4096 + 16384) = 82016, and 1020 * 2048
// bytes more make 2170976. The highest sector is therefore 1019.
TEST(PmtFile, DefaultGeometryCourseLayout) {
  Geometry g;  // 4096 slots, 16384 sectors of 2048 bytes
  g.presizeRecords = 140;  // 25 directory sectors of zero records, as an optimised copy has
  Subfiles subs;
  for (int i = 0; i < 80; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%08X.PG", 0x1000 + i);
    // The sizes stay 1 to 7 bytes under a whole number of sectors, so that a sub-file still takes
    // exactly 13 or 12 of them while its length shows whether the stored value is exact.
    subs.emplace_back(name, Pattern((i < 35 ? 13 : 12) * 2048 - (i % 7) - 1, static_cast<unsigned>(i)));
  }
  PmtCourse c(subs, g);
  EXPECT_EQ(fs::file_size(c.path), 2170976u);

  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  EXPECT_EQ(pmt.GetHeader().highestSector, 1019);
  EXPECT_EQ(pmt.GetHeader().directorySlot, 4095);
  EXPECT_EQ(pmt.GetChainLength(4095), 25);
  CPmtSubfile cur(&pmt);
  for (int32_t n = 0; n < 80; ++n) {
    ASSERT_TRUE(cur.ReadDirRecord(n));
    char tag[16];
    std::snprintf(tag, sizeof tag, "DIR%04d-", n);
    EXPECT_EQ(cur.Record().Tag(), tag);
    EXPECT_EQ(cur.Record().Get(PmtDirRecord::kState), kPmtStateLive);
    // The directory has the last slot, 4095, and sub-files take slots downward from there, so
    // record 0 has slot 4094 and record 79 has slot 4015.
    EXPECT_EQ(cur.Record().Get(PmtDirRecord::kSlot), 4094 - n);
    EXPECT_EQ(cur.Record().Get(PmtDirRecord::kRecordNumber), n);
    EXPECT_EQ(cur.Record().Name(), subs[static_cast<size_t>(n)].first);
    EXPECT_EQ(cur.Record().Get(PmtDirRecord::kLength), static_cast<int32_t>(subs[static_cast<size_t>(n)].second.size()));
  }
  // The record after the last sub-file marks the end of the directory. Its name starts with a NUL
  // and so reads as empty, although filler text stands behind that byte.
  ASSERT_TRUE(cur.ReadDirRecord(80));
  EXPECT_EQ(cur.Record().Tag(), "DIRLAST-");
  EXPECT_EQ(cur.Record().Get(PmtDirRecord::kUsage), -1);
  EXPECT_EQ(cur.Record().Get(PmtDirRecord::kState), 0);
  EXPECT_EQ(cur.Record().Get(PmtDirRecord::kRecordNumber), 80);
  EXPECT_EQ(cur.Record().bytes[PmtDirRecord::kName], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cur.Record().bytes) + PmtDirRecord::kName + 1, 12),
            ">NEVER-USED<");
  const std::string zero(kPmtDirRecordSize, '\0');
  // The directory's 25 sectors have 51200 bytes, room for records 0 to 159. Those after the end
  // record were presized and must read as zeros, while record 160 lies outside the chain.
  for (int32_t n = 81; n < 160; ++n) {
    ASSERT_TRUE(cur.ReadDirRecord(n)) << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cur.Record().bytes), kPmtDirRecordSize), zero) << n;
  }
  // Beyond the directory's chain nothing is transferred and the record reads as zero.
  EXPECT_FALSE(cur.ReadDirRecord(160));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cur.Record().bytes), kPmtDirRecordSize), zero);
  EXPECT_EQ(cur.CountRecords(), 80);
  // Records 34 and 35 stand on both sides of the change from 13 to 12 sectors; 0 and 79 are the
  // two ends.
  for (int i : {0, 34, 35, 79}) EXPECT_EQ(ReadSubfile(pmt, subs[static_cast<size_t>(i)].first), subs[static_cast<size_t>(i)].second);
}

// Course files written field by field here, each with one damage planted at a known offset: the
// tables do not load, no message is shown for it here, and the trace names the planted offset.
TEST(PmtFile, DamagedTablesAreTracedWithTheOffset) {
  const std::string dir = testenv::MakeTempDir("pmt-trace");
  const std::string monitorPath = dir + "/monitor";
  // The traces of the loads below are read back from this monitor with ReceiveText, so it has to
  // be bound before the first course is loaded.
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  using pmtfiletest::FieldCourse;
  using pmtfiletest::Fields;
  // Two slots, three sectors of 64 bytes from offset 116: the directory (slot 0) in sectors 0
  // and 2, another sub-file (slot 1) in sector 1.
  const Fields twoSectorDirectory{.slots = 2, .sectors = 3, .slotEntries = {0, 1}, .chainEntries = {2, -2, -2}};
  // Takes the fields by value, so a change made for one case does not reach the shared description
  // that the other cases start from.
  auto with = [](Fields f, auto change) {
    change(f);
    return FieldCourse(f);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* what;  // the part named by the trace
    size_t offset;     // where the damage was planted
  };
  // Offsets for the two-sector directory: slot entries at 96 and 100, chain entries at 104, 108
  // and 112, sectors at 116, 180 and 244. A wrong slot entry or link is reported at the entry that
  // holds it, and a file cut short at the start of the sector it fails to hold. A link of -2 ends
  // a chain, so the changed links 3 and 0 are one past the table and a loop back to the first
  // sector.
  const Case cases[] = {
      {"header cut at 60", FieldCourse(Fields{}).substr(0, 60), "tables are", 0},
      {"negative slot count", FieldCourse(Fields{.slots = -1}), "tables are", 54},
      {"slot count past the end", FieldCourse(Fields{.slots = 1000000}), "tables are", 54},
      {"negative sector count", FieldCourse(Fields{.sectors = -3}), "tables are", 58},
      {"sector size 0", FieldCourse(Fields{.sectorSize = 0}), "tables are", 62},
      {"directory slot outside the table", FieldCourse(Fields{.directorySlot = 5}), "tables are", 66},
      // The directory's own chain: the file ends inside its second sector (offset 116 + 2 * 64),
      // its slot or a link names no sector of the table, a link leads back into the chain.
      {"cut inside the directory's second sector", FieldCourse(twoSectorDirectory).substr(0, 244 + 10),
       "directory's sector chain is", 244},
      {"cut at the directory's second sector", FieldCourse(twoSectorDirectory).substr(0, 244),
       "directory's sector chain is", 244},
      {"directory slot's sector past the table",
       with(twoSectorDirectory, [](Fields& f) { f.slotEntries[0] = 9; }), "directory's sector chain is", 96},
      {"directory link past the table",
       with(twoSectorDirectory, [](Fields& f) { f.chainEntries[0] = 3; }), "directory's sector chain is", 104},
      {"directory link back into its chain",
       with(twoSectorDirectory, [](Fields& f) { f.chainEntries[2] = 0; }), "directory's sector chain is", 112},
  };
  // Each course also behind 1000 bytes of another file, as a packaged copy carries it: the
  // offsets still count from the course's first byte.
  const std::string front = Pattern(1000, 3);
  for (const Case& c : cases) {
    for (int64_t base : {int64_t{0}, int64_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + (base ? ", behind another file" : ""));
      const std::string path = dir + "/damaged.vcc";
      // The same path is written again for the next case, with the 1000 front bytes added when the
      // base is 1000. The expected offset stays the same for both bases, which shows that the base
      // is not counted in it.
      testenv::WriteFileBytes(path, (base ? front : std::string()) + c.bytes);
      CPmtFile pmt;
      pmt.SetBaseOffset(base);
      ASSERT_TRUE(pmt.OpenFile(path, 0));
      Messages m;
      EXPECT_EQ(pmt.LoadTables(), 0);
      EXPECT_EQ(m.Text().find("| "), std::string::npos) << m.Text();
      // The comparison stops at the opening bracket, so the details behind it may differ from case
      // to case. The part and the offset must match exactly.
      const std::string expected = std::string("CPmtFile: the course's ") + c.what + " damaged at offset " +
                                   std::to_string(c.offset) + " (";
      // One text is taken for each damaged load. A text left waiting would be compared with the
      // next case's expectation.
      const std::optional<std::string> text = monitor.ReceiveText();
      ASSERT_TRUE(text);
      EXPECT_EQ(text->substr(0, expected.size()), expected);
    }
  }
  // A course whose directory is whole but whose last sector, another sub-file's, is cut short:
  // the tables load, and the check of the sectors in use says where the file ends too early.
  const Fields lastSectorOther{.slots = 2, .sectors = 3, .slotEntries = {0, 2}, .chainEntries = {-2, -1, -2}};
  for (int64_t base : {int64_t{0}, int64_t{1000}}) {
    SCOPED_TRACE(base ? "behind another file" : "alone");
    const std::string cutPath = dir + "/cut.vcc";
    // The third sector starts at 244 and needs 64 bytes, of which 10 are kept. The directory uses
    // sector 0 alone, so the cut does not touch what LoadTables must read.
    testenv::WriteFileBytes(cutPath, (base ? front : std::string()) + FieldCourse(lastSectorOther).substr(0, 244 + 10));
    CPmtFile pmt;
    pmt.SetBaseOffset(base);
    ASSERT_TRUE(pmt.OpenFile(cutPath, 0));
    ASSERT_EQ(pmt.LoadTables(), 1);
    // Loading succeeds without looking at this sector. A caller that needs the sectors in use to
    // be present has to make this separate check.
    EXPECT_EQ(pmt.CheckSectorsInFile(), 0);
    const std::optional<std::string> text = monitor.ReceiveText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "CPmtFile: the course's sectors are damaged at offset 244 (needs 64 bytes at offset 244, 10 remain)");
  }
  // The same two-sector directory whole loads.
  const std::string path = dir + "/whole.vcc";
  testenv::WriteFileBytes(path, FieldCourse(twoSectorDirectory));
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0));
  EXPECT_EQ(pmt.LoadTables(), 1);
  EXPECT_EQ(pmt.GetChainLength(0), 2);
  EXPECT_EQ(pmt.CheckSectorsInFile(), 1);
}

TEST(PmtFile, VersionAndMagicChecks) {
  struct Case { uint16_t version; bool goodMagic; bool loads; bool message; };
  // A newer version is refused with a message and a wrong magic without one. Version 8 with a
  // wrong magic still gives the message, so the version has to be judged before the magic.
  // Versions 0 and 3 load like 7.
  const Case cases[] = {
      {0, true, true, false}, {3, true, true, false}, {7, true, true, false},
      {7, false, false, false}, {8, false, false, true}, {8, true, false, true}, {0xFFFF, true, false, true},
  };
  for (const Case& k : cases) {
    PmtCourse c(Subfiles{{"A", "x"}});
    // The version is two bytes at offset 48, low byte first.
    PatchBytes(c.path, 48, std::string{static_cast<char>(k.version & 0xFF), static_cast<char>(k.version >> 8)});
    if (!k.goodMagic) PatchBytes(c.path, 10, "X");
    CPmtFile pmt;
    ASSERT_TRUE(pmt.OpenFile(c.path, 1));
    Messages m;
    EXPECT_EQ(pmt.LoadTables(), k.loads ? 1 : 0) << k.version;
    char text[160];
    // The recorded text is expected to hold a backslash and an n where the message breaks its
    // line, hence the doubled backslash.
    std::snprintf(text, sizeof text, "VCC Version (%u) is newer than this version (7).\\nCan't open course.", k.version);
    EXPECT_EQ(m.Saw(text), k.message) << k.version << m.Text();
    if (!k.loads) continue;
    // Loading raises the version in the header to 7. The number found on disk remains available
    // through GetStoredVersion.
    EXPECT_EQ(pmt.GetHeader().version, 7);
    EXPECT_EQ(pmt.GetStoredVersion(), k.version);
    EXPECT_EQ(ReadSubfile(pmt, "A"), "x");
    pmt.Close();  // a writable file is written back as version 7
    std::string bytes = testenv::ReadFileBytes(c.path);
    EXPECT_EQ(bytes[48], 7);
    EXPECT_EQ(bytes[49], 0);
  }
}

// Writes A, then B, then more of A, so that B's sector lies between the parts of A. A reader that
// took neighbouring sectors instead of following the links would return B's bytes.
TEST(PmtFile, ReadAcrossSectorsFollowsChainOrder) {
  Geometry g = Small();
  std::string path = testenv::MakeTempDir("pmt") + "/frag.vcc";
  std::string a = Pattern(1500, 1);
  {
    CPmtFile pmt;
    ASSERT_TRUE(pmt.Create(path, g.slots, g.sectors, g.sectorSize));
    ASSERT_TRUE(pmt.OpenFile(path, 1));
    ASSERT_TRUE(pmt.LoadTables());
    CPmtSubfile sa(&pmt), sb(&pmt);
    ASSERT_TRUE(sa.Create("A"));
    // 400 bytes fit in the first sector of 512. The later 1100 bring A to 1500, which fills 112
    // bytes of that sector and needs two more.
    ASSERT_EQ(sa.Write(a.data(), 400), 400u);
    ASSERT_TRUE(sb.Create("B"));
    ASSERT_EQ(sb.Write("bbbb", 4), 4u);
    ASSERT_EQ(sa.Write(a.data() + 400, 1100), 1100u);  // A's later sectors come after B's
    sa.Close();
    sb.Close();
    pmt.Close();
  }
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Open("A"));
  int32_t first = pmt.GetSlotEntry(s.GetSlot());
  EXPECT_NE(pmt.GetChainEntry(first), first + 1);  // the chain is not in disk order
  EXPECT_EQ(pmt.GetChainLength(s.GetSlot()), 3);

  struct Case { int64_t offset; uint32_t count; uint32_t expect; };
  const Case cases[] = {
      {500, 600, 600},   // starts in the first sector, ends in the third
      {0, 1500, 1500},   // the whole sub-file
      {1400, 300, 100},  // cut at the length
      {1500, 10, 0},     // at the length
      {2000, 10, 0},     // past it
      {-10, 10, 0},      // before the start
  };
  for (const Case& k : cases) {
    std::string buf(k.count, '\0');
    s.Seek(k.offset, 0);
    EXPECT_EQ(s.Read(buf.data(), k.count), k.expect) << k.offset;
    if (k.expect) {
      EXPECT_EQ(buf.substr(0, k.expect), a.substr(static_cast<size_t>(k.offset), k.expect)) << k.offset;
    }
  }
  // Small reads one after another, as a line reader makes them.
  s.Seek(0, 0);
  std::string joined;
  char piece[7];
  // 1500 is 214 * 7 + 2, so the last piece has two bytes and the read after it returns 0 and ends
  // the loop. Reads whose bytes lie on both sides of a sector boundary are met on the way.
  for (uint32_t n; (n = s.Read(piece, sizeof piece)) > 0;) joined.append(piece, n);
  EXPECT_EQ(joined, a);
}

TEST(PmtFile, SeekOrigins) {
  PmtCourse c({{"A", Pattern(100, 2)}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Open("A"));
  struct Case { int64_t offset; int origin; int64_t pos; };
  // The cases share one handle and depend on their order: 90, then 5, then 5 + 3 = 8. Origin 9 is
  // unknown and leaves the position at 8. Positions past the end or before the start are accepted,
  // as 100 + 50 = 150 and 150 - 200 = -50 show; Read then returns nothing there.
  const Case cases[] = {{-10, 2, 90}, {5, 0, 5}, {3, 1, 8}, {7, 9, 8}, {0, 2, 100}, {50, 1, 150}, {-200, 1, -50}};
  for (const Case& k : cases) EXPECT_EQ(s.Seek(k.offset, k.origin), k.pos) << k.offset << "/" << k.origin;
}

// Follows the sectors of one sub-file through both operations. 1300 bytes take three sectors:
// SetLength(0) gives back two and keeps the first, and Delete gives back that one and the slot
// too.
TEST(PmtFile, TruncateKeepsFirstSectorDeleteFreesAll) {
  PmtCourse c({{"A", Pattern(1300, 3)}, {"B", "b"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  int32_t freeBefore = pmt.GetFreeSectorCount();
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Open("A"));
  int32_t slot = s.GetSlot();
  int32_t first = pmt.GetSlotEntry(slot);
  ASSERT_EQ(pmt.GetChainLength(slot), 3);
  ASSERT_TRUE(s.SetLength(0));
  EXPECT_EQ(pmt.GetSlotEntry(slot), first);
  EXPECT_EQ(pmt.GetChainLength(slot), 1);
  EXPECT_EQ(pmt.GetChainEntry(first), kPmtEndOfChain);
  EXPECT_EQ(pmt.GetFreeSectorCount(), freeBefore + 2);
  s.Close();
  EXPECT_EQ(ReadSubfile(pmt, "A"), "");

  // Taken before the delete, because afterwards the name no longer leads to the record.
  int32_t record = s.FindRecord("A");
  ASSERT_TRUE(s.Delete("A"));
  EXPECT_EQ(pmt.GetSlotEntry(slot), kPmtFree);
  EXPECT_EQ(pmt.GetChainEntry(first), kPmtFree);
  EXPECT_EQ(pmt.GetFreeSectorCount(), freeBefore + 3);
  EXPECT_EQ(s.FindRecord("A"), -1);
  // A deleted record stays in its place with its tag and number. It loses its name and slot, so it
  // can be used again without moving the records behind it.
  ASSERT_TRUE(s.ReadDirRecord(record));
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kState), kPmtStateDeleted);
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kSlot), -1);
  EXPECT_EQ(s.Record().Name(), "");
  EXPECT_EQ(s.Record().Tag(), "DIR0000-");
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kRecordNumber), record);
  EXPECT_FALSE(s.Delete("A"));
  EXPECT_FALSE(s.Delete(nullptr));
  EXPECT_EQ(ReadSubfile(pmt, "B"), "b");
}

// Record numbers are what matters here: a new sub-file first fills a deleted record, and only when
// there is none does it take the end record, which then moves one further.
TEST(PmtFile, CreateReusesDeletedRecordOrExtendsTheEnd) {
  PmtCourse c({{"A", "a"}, {"B", "b"}, {"C", "c"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Delete("B"));
  {
    CPmtSubfile d(&pmt);
    ASSERT_TRUE(d.Create("D"));
    // B's old record is used again, so the end record remains at 3 and the count remains 3.
    EXPECT_EQ(d.GetRecordNumber(), 1);
  }
  ASSERT_TRUE(s.ReadDirRecord(1));
  EXPECT_EQ(s.Record().Tag(), "DIR0001-");
  EXPECT_EQ(s.Record().Name(), "D");
  ASSERT_TRUE(s.ReadDirRecord(3));
  EXPECT_EQ(s.Record().Tag(), "DIRLAST-");  // the end stays where it was
  EXPECT_EQ(s.CountRecords(), 3);
  {
    CPmtSubfile e(&pmt);
    ASSERT_TRUE(e.Create("E"));
    // No deleted record is left, so E takes over record 3, where the end record stood, and the end
    // record is written again at 4.
    EXPECT_EQ(e.GetRecordNumber(), 3);
    EXPECT_EQ(e.GetUsage(), -1);
  }
  ASSERT_TRUE(s.ReadDirRecord(3));
  EXPECT_EQ(s.Record().Tag(), "DIR0003-");
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kState), kPmtStateLive);
  ASSERT_TRUE(s.ReadDirRecord(4));
  EXPECT_EQ(s.Record().Tag(), "DIRLAST-");
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kRecordNumber), 4);
  // Names come in the order of the records and not of creation, so D stands in B's old place
  // before C.
  EXPECT_EQ(pmt.GetSubfileNames(), (std::vector<std::string>{"A", "D", "C", "E"}));

  // Creating an existing name empties it and keeps its record.
  CPmtSubfile again(&pmt);
  ASSERT_TRUE(again.Create("A"));
  EXPECT_EQ(again.GetRecordNumber(), 0);
  EXPECT_EQ(again.GetLength(), 0);
  again.Close();
  EXPECT_EQ(ReadSubfile(pmt, "A"), "");
  // Names the record cannot hold are refused.
  for (const std::string& bad : {std::string(), std::string(256, 'n'), std::string("a\0b", 3)})
    EXPECT_FALSE(CPmtSubfile(&pmt).Create(bad)) << bad.size();
  // The name field has 256 bytes and needs one for the closing NUL, so 255 characters are the
  // longest name that is accepted.
  EXPECT_TRUE(CPmtSubfile(&pmt).Create(std::string(255, 'n')));
}

// Sectors newly taken carry a repeated text until data replaces it. ReadSlot is used to see it,
// because it reads the chain without stopping at the sub-file's length, as Read does.
TEST(PmtFile, FillTexts) {
  PmtCourse c({});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Create("NEW"));
  EXPECT_EQ(s.GetLength(), 0);
  std::string raw(512, '\0');
  ASSERT_EQ(pmt.ReadSlot(s.GetSlot(), raw.data(), 512, 0), 512u);
  EXPECT_EQ(raw, Repeat("NEW-DATA-", 512));

  std::string data = Pattern(600, 4);
  ASSERT_EQ(s.Write(data.data(), 600), 600u);
  int32_t second = pmt.GetChainEntry(pmt.GetSlotEntry(s.GetSlot()));
  ASSERT_GE(second, 0);
  // Two sectors have 1024 bytes and 600 are written, which leaves 424.
  std::string tail(424, '\0');
  ASSERT_EQ(pmt.ReadSlot(s.GetSlot(), tail.data(), 424, 600), 424u);
  std::string unit = "DS" + std::to_string(second) + "-";
  // The filler starts at the beginning of the second sector. The data covers 600 - 512 = 88 bytes
  // of it, so the remainder begins 88 characters into the repeated text.
  EXPECT_EQ(tail, Repeat(unit, 512).substr(88));
  EXPECT_EQ(s.GetLength(), 600);
}

TEST(PmtFile, NameLookupIsExact) {
  PmtCourse c({{"MAIN.NAV", "main"}, {"C:\\Temp\\pictures\\title.bmp", "bmp"}, {"with blank", "wb"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  struct Case { const char* name; int32_t record; };
  // Case, a trailing blank and the direction of the slashes all count. The last two cases make
  // sure that the end record, with its empty name and filler text, is not returned as a sub-file.
  const Case cases[] = {{"MAIN.NAV", 0}, {"main.nav", -1}, {"MAIN.NAV ", -1}, {"C:\\Temp\\pictures\\title.bmp", 1},
                        {"C:/Temp/pictures/title.bmp", -1}, {"with blank", 2}, {"", -1}, {">NEVER-USED<", -1}};
  for (const Case& k : cases) EXPECT_EQ(s.FindRecord(k.name), k.record) << k.name;
  EXPECT_EQ(ReadSubfile(pmt, "C:\\Temp\\pictures\\title.bmp"), "bmp");
  EXPECT_FALSE(s.Open("main.nav"));
}

// A refused Open or Create must leave the handle as it was: the same slot, and the read afterwards
// still returns A's bytes.
TEST(PmtFile, OpeningAnOpenHandleFails) {
  PmtCourse c({{"A", "aaa"}, {"B", "bbb"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Open("A"));
  int32_t slot = s.GetSlot();
  Messages m;
  EXPECT_FALSE(s.Open("B"));
  EXPECT_FALSE(s.Create("B"));
  EXPECT_TRUE(m.Saw("Subfile already open"));
  EXPECT_EQ(s.GetSlot(), slot);
  char buf[3];
  EXPECT_EQ(s.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "aaa");
}

// Tries the changing calls one after another on a file opened for reading. Besides the refusal, it
// checks that the tables in memory stay equal, since a sector taken before the refusal would show
// there and not on disk.
TEST(PmtFile, ReadOnlyFileRefusesWritesWithoutTakingAnything) {
  PmtCourse c({{"A", Pattern(700, 5)}});
  std::string before = testenv::ReadFileBytes(c.path);
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  auto tables = [&] {
    std::vector<int32_t> t;
    for (int32_t i = 0; i < c.g.slots; ++i) t.push_back(pmt.GetSlotEntry(i));
    for (int32_t i = 0; i < c.g.sectors; ++i) t.push_back(pmt.GetChainEntry(i));
    return t;
  };
  std::vector<int32_t> tablesBefore = tables();
  PmtHeader headerBefore = pmt.GetHeader();

  CPmtSubfile login(&pmt);
  EXPECT_FALSE(login.Create("login_config.txt"));
  EXPECT_FALSE(login.IsOpen());
  // Creating an existing name would empty it on a writable file, so this call must be refused
  // before A is touched.
  EXPECT_FALSE(login.Create("A"));
  CPmtSubfile a(&pmt);
  ASSERT_TRUE(a.Open("A"));
  EXPECT_EQ(a.Write("zz", 2), 0u);
  EXPECT_FALSE(a.SetLength(0));
  EXPECT_EQ(a.Close(), 0);
  EXPECT_FALSE(a.Delete("A"));
  EXPECT_EQ(pmt.WriteSlot(0, "x", 1, 0), 0u);
  EXPECT_FALSE(pmt.ExtendSlot(0, 10000));
  EXPECT_FALSE(pmt.FreeChain(pmt.GetHeader().directorySlot));
  EXPECT_FALSE(pmt.WriteEndRecord(5));
  EXPECT_EQ(tables(), tablesBefore);
  EXPECT_EQ(pmt.GetHeader().highestSector, headerBefore.highestSector);
  EXPECT_EQ(ReadSubfile(pmt, "A"), Pattern(700, 5));
  EXPECT_EQ(a.FindRecord("login_config.txt"), -1);
  pmt.Close();
  // The comparison is made after Close, so that anything written back at closing would be seen as
  // well.
  EXPECT_EQ(testenv::ReadFileBytes(c.path), before);
}

TEST(PmtFile, DamagedFilesFailCleanly) {
  // PmtCourse: A of three sectors, B of one, in the small geometry. Directory slot 63, A slot 62.
  const Subfiles subs = {{"A", Pattern(1200, 6)}, {"B", "bee"}};
  enum Expect { kLoadFails, kOpenFails, kOpens };
  struct Case {
    const char* what;
    std::function<void(const std::string& path, CPmtFile& probe)> damage;
    Expect expect;
    int32_t length;  // of A when it opens
  };
  // Collects A's sectors in chain order. It must run on tables loaded from the undamaged course,
  // because on a cyclic chain the loop would not end.
  auto sectorsOfA = [](CPmtFile& probe) {
    std::vector<int32_t> s{probe.GetSlotEntry(62)};
    while (probe.GetChainEntry(s.back()) >= 0) s.push_back(probe.GetChainEntry(s.back()));
    return s;
  };
  const Geometry g = Small();
  // A damaged chain makes Open fail for that sub-file alone, damage to the header, the tables or
  // the directory chain makes the load fail, and a wrong length is limited. A sector count of
  // 0x40000000 is chosen so that four bytes per entry give 2^32, which wraps to 0 in 32 bits. The
  // huge length becomes 3 * 512 = 1536, and with 16 bytes left of the third sector the length is
  // 1024 + 16.
  const Case cases[] = {
      {"cyclic chain of a sub-file",
       [&](const std::string& p, CPmtFile& probe) { PatchI32(p, ChainOffset(g, sectorsOfA(probe)[2]), sectorsOfA(probe)[0]); },
       kOpenFails, 0},
      {"chain link past the table",
       [&](const std::string& p, CPmtFile& probe) { PatchI32(p, ChainOffset(g, sectorsOfA(probe)[0]), g.sectors + 5); },
       kOpenFails, 0},
      {"negative chain link",
       [&](const std::string& p, CPmtFile& probe) { PatchI32(p, ChainOffset(g, sectorsOfA(probe)[1]), -7); },
       kOpenFails, 0},
      {"slot entry past the table", [&](const std::string& p, CPmtFile&) { PatchI32(p, SlotOffset(62), 99999); },
       kOpenFails, 0},
      {"record slot past the table",
       [&](const std::string& p, CPmtFile& probe) {
         PatchI32(p, SectorOffset(g, probe.GetSlotEntry(63)) + PmtDirRecord::kSlot, 100000);
       },
       kOpenFails, 0},
      {"record length beyond the chain",
       [&](const std::string& p, CPmtFile& probe) {
         PatchI32(p, SectorOffset(g, probe.GetSlotEntry(63)) + PmtDirRecord::kLength, 0x7FFFFFFF);
       },
       kOpens, 1536},
      {"negative record length",
       [&](const std::string& p, CPmtFile& probe) {
         PatchI32(p, SectorOffset(g, probe.GetSlotEntry(63)) + PmtDirRecord::kLength, -5);
       },
       kOpens, 0},
      {"cyclic directory chain",
       [&](const std::string& p, CPmtFile& probe) {
         int32_t d = probe.GetSlotEntry(63);
         PatchI32(p, ChainOffset(g, d), d);
       },
       kLoadFails, 0},
      {"directory slot past the table", [&](const std::string& p, CPmtFile&) { PatchI32(p, 66, 64); }, kLoadFails, 0},
      {"directory slot below -1", [&](const std::string& p, CPmtFile&) { PatchI32(p, 66, -2); }, kLoadFails, 0},
      {"tables cut short", [&](const std::string& p, CPmtFile&) { fs::resize_file(p, 96 + 4 * 64 + 100); },
       kLoadFails, 0},
      {"header cut short", [&](const std::string& p, CPmtFile&) { fs::resize_file(p, 60); }, kLoadFails, 0},
      {"huge slot count", [&](const std::string& p, CPmtFile&) { PatchI32(p, 54, 0x7FFFFFFF); }, kLoadFails, 0},
      {"huge sector count", [&](const std::string& p, CPmtFile&) { PatchI32(p, 58, 0x40000000); }, kLoadFails, 0},
      {"negative slot count", [&](const std::string& p, CPmtFile&) { PatchI32(p, 54, -1); }, kLoadFails, 0},
      {"zero sector size", [&](const std::string& p, CPmtFile&) { PatchI32(p, 62, 0); }, kLoadFails, 0},
      {"negative sector size", [&](const std::string& p, CPmtFile&) { PatchI32(p, 62, -2048); }, kLoadFails, 0},
      {"sector size the file cannot hold", [&](const std::string& p, CPmtFile&) { PatchI32(p, 62, 1 << 20); },
       kLoadFails, 0},
      {"sector size past any course's", [&](const std::string& p, CPmtFile&) { PatchI32(p, 62, 0x7FFFFFFF); },
       kLoadFails, 0},
      // The length is believed only as far as the chain's sectors are in the file.
      {"sectors missing at the end",
       [&](const std::string& p, CPmtFile& probe) { fs::resize_file(p, SectorOffset(g, sectorsOfA(probe)[2]) + 16); },
       kOpens, 1024 + 16},
      {"length beyond a chain the file cuts short",
       [&](const std::string& p, CPmtFile& probe) {
         PatchI32(p, SectorOffset(g, probe.GetSlotEntry(63)) + PmtDirRecord::kLength, 0x7FFFFFFF);
         fs::resize_file(p, SectorOffset(g, sectorsOfA(probe)[1]) + 5);
       },
       kOpens, 512 + 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new course for each case, so that damage does not add up.
    PmtCourse c(subs);
    {
      // The probe loads the tables while the course is still whole, and the damage functions take
      // their offsets from it. The check for three sectors below also makes the indices 0 to 2
      // valid.
      CPmtFile probe;
      ASSERT_TRUE(probe.OpenFile(c.path, 0));
      ASSERT_TRUE(probe.LoadTables());
      ASSERT_EQ(probe.GetHeader().directorySlot, 63);
      ASSERT_EQ(sectorsOfA(probe).size(), 3u);
      probe.Close();
      probe.OpenFile(c.path, 0);
      probe.LoadTables();
      k.damage(c.path, probe);
    }
    CPmtFile pmt;
    ASSERT_TRUE(pmt.OpenFile(c.path, 0));
    if (k.expect == kLoadFails) {
      EXPECT_FALSE(pmt.LoadTables());
      // A handle on a file whose tables did not load must still answer, with a failed Open and -1
      // from the search.
      CPmtSubfile s(&pmt);
      EXPECT_FALSE(s.Open("A"));
      EXPECT_EQ(s.FindFirst(), -1);
      continue;
    }
    ASSERT_TRUE(pmt.LoadTables());
    CPmtSubfile s(&pmt);
    if (k.expect == kOpenFails) {
      EXPECT_FALSE(s.Open("A"));
      // The damage is confined to A, and B in the same course must remain readable.
      EXPECT_EQ(ReadSubfile(pmt, "B"), "bee");
      continue;
    }
    ASSERT_TRUE(s.Open("A"));
    EXPECT_EQ(s.GetLength(), k.length);
    // The buffer is larger than the longest length expected here, 1536, so the sub-file's length
    // ends the read and not the size of the request.
    std::string buf(4096, '\0');
    uint32_t n = s.Read(buf.data(), 4096);
    EXPECT_LE(n, static_cast<uint32_t>(k.length));
    EXPECT_EQ(n, static_cast<uint32_t>(k.length));  // the file holds every byte of the length
  }
}

TEST(PmtFile, DamagedDirectoryRecordsStayInsideTheirFields) {
  Geometry g = Small();
  g.sectorSize = 2048;  // both records in the directory's first sector
  PmtCourse c({{"A", "a"}, {"B", "b"}}, g);
  {
    CPmtFile probe;
    ASSERT_TRUE(probe.OpenFile(c.path, 0));
    ASSERT_TRUE(probe.LoadTables());
    uint64_t dir = SectorOffset(c.g, probe.GetSlotEntry(63));
    // Record 1's name fills its 256 bytes to the end. GetName must stop there by the size of the
    // field, as no NUL tells it to.
    PatchBytes(c.path, dir + kPmtDirRecordSize + PmtDirRecord::kName, std::string(256, 'N'));  // no NUL
    PatchI32(c.path, dir + 0 * kPmtDirRecordSize + PmtDirRecord::kState, 7);  // unknown state
  }
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  EXPECT_EQ(s.FindRecord("A"), -1);  // only live records are found
  EXPECT_EQ(s.FindFirst(), 1);
  EXPECT_EQ(s.GetName().size(), 256u);
  EXPECT_EQ(s.GetName(), std::string(256, 'N'));
  EXPECT_EQ(s.FindNext(1), -1);
  // Record 0 is not live, yet it still counts: CountRecords goes by position up to the end record,
  // while the searches look at the state.
  EXPECT_EQ(s.CountRecords(), 2);
}

TEST(PmtFile, EnumerationAndFirstLiveRecordWins) {
  PmtCourse c({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Delete("B"));
  // Give record 3 the name of record 2, as a damaged or hand-made file could.
  ASSERT_TRUE(s.ReadDirRecord(3));
  // The name is changed in the handle's copy of the record, and WriteDirRecord puts it into the
  // directory. Lookups must follow at once: D is gone and C is now there twice.
  s.Record().SetName("C");
  ASSERT_TRUE(s.WriteDirRecord(3));

  auto walk = [&] {
    std::vector<std::pair<int32_t, std::string>> seen;
    CPmtSubfile cur(&pmt);
    for (int32_t n = cur.FindFirst(); n != -1; n = cur.FindNext(n)) seen.emplace_back(n, cur.GetName());
    return seen;
  };
  using Seen = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(walk(), (Seen{{0, "A"}, {2, "C"}, {3, "C"}}));
  // With two live records of one name the lower number is found, here 2 with the content 3.
  EXPECT_EQ(s.FindRecord("C"), 2);
  EXPECT_EQ(s.FindRecord("D"), -1);
  EXPECT_EQ(ReadSubfile(pmt, "C"), "3");
  EXPECT_EQ(s.CountRecords(), 4);
  // Deleting by name removes the record that a lookup finds, which is record 2. The name then
  // leads to record 3, which was hidden behind it.
  ASSERT_TRUE(s.Delete("C"));
  EXPECT_EQ(s.FindRecord("C"), 3);
  EXPECT_EQ(ReadSubfile(pmt, "C"), "4");
  pmt.Close();

  // The index built on a read-only load gives the same answers.
  CPmtFile ro;
  ASSERT_TRUE(ro.OpenFile(c.path, 0));
  ASSERT_TRUE(ro.LoadTables());
  CPmtSubfile r(&ro);
  EXPECT_EQ(r.FindRecord("C"), 3);
  EXPECT_EQ(r.FindRecord("A"), 0);
  EXPECT_EQ(r.FindFirst(), 0);
  // Records 1 and 2 are deleted, so the step from 0 goes to 3. The length is available from the
  // search alone, without opening the sub-file.
  EXPECT_EQ(r.FindNext(0), 3);
  EXPECT_EQ(r.GetLength(), 1);
}

// Several readers may share a course, but a writer must have it alone, in both directions: it is
// refused while readers are open and keeps readers out once it is open. Closing an object whose
// open failed returns 0.
TEST(PmtFile, WriterNeedsTheFileAlone) {
  PmtCourse c(Subfiles{{"A", "a"}});
  CPmtFile reader, second, writer;
  ASSERT_TRUE(reader.OpenFile(c.path, 0));
  EXPECT_TRUE(second.OpenFile(c.path, 0));
  EXPECT_FALSE(writer.OpenFile(c.path, 1));
  reader.Close();
  second.Close();
  EXPECT_TRUE(writer.OpenFile(c.path, 1));
  EXPECT_FALSE(reader.OpenFile(c.path, 0));
  EXPECT_EQ(reader.Close(), 0);
}

TEST(PmtFile, CourseBehindAnotherFile) {
  std::string dir = testenv::MakeTempDir("pmt");
  std::string exe = dir + "/player";
  const std::string front = Pattern(1000, 7);
  {
    std::ofstream(exe, std::ios::binary) << front;
    CPmtFile pmt;
    // The base has to be set before Create, so that the course is written behind the 1000 bytes.
    // The check after the block shows that those bytes were left as they were.
    pmt.SetBaseOffset(1000);
    ASSERT_TRUE(pmt.Create(exe, 16, 64, 512));
    ASSERT_TRUE(pmt.OpenFile(exe, 1));
    ASSERT_TRUE(pmt.LoadTables());
    CPmtSubfile s(&pmt);
    ASSERT_TRUE(s.Create("NAV.LST"));
    ASSERT_EQ(s.Write("books", 5), 5u);
    s.Close();
    pmt.Close();
  }
  EXPECT_EQ(testenv::ReadFileBytes(exe).substr(0, 1000), front);

  // Static, because the locator lambda below captures nothing and can still reach these two.
  static std::string ownExe;
  static int answer;
  ownExe = exe;
  // Answers 0 for other paths, so those are opened as ordinary courses. For the program's own
  // file, answer chooses the outcome: 1 for a course at the base, -1 for a broken one, 0 for none.
  CPmtFile::SetAppendedCourseLocator([](const std::string& path, int64_t& base, std::string& first) {
    if (path != ownExe) return 0;
    base = 1000;
    first = "course.vcc";
    return answer;
  });
  // The locator is shared by CPmtFile objects and would stay for later tests. The destructor
  // removes it even when an ASSERT leaves the test early.
  struct Reset {
    ~Reset() { CPmtFile::SetAppendedCourseLocator(nullptr); }
  } reset;

  answer = 1;
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(exe, 0));
  EXPECT_TRUE(pmt.IsInsideExe());
  EXPECT_EQ(pmt.GetBaseOffset(), 1000);
  ASSERT_TRUE(pmt.LoadTables());
  EXPECT_EQ(ReadSubfile(pmt, "NAV.LST"), "books");

  answer = -1;
  CPmtFile broken;
  Messages m;
  EXPECT_FALSE(broken.OpenFile(exe, 0));
  EXPECT_TRUE(m.Saw("Can't open internal file course.vcc."));

  // Any other file is an ordinary course at base 0, also when the object opened the program's
  // own course before (File Open in a packaged copy): that base belongs to the program's file.
  PmtCourse plain(Subfiles{{"X", "x"}});
  CPmtFile other;
  ASSERT_TRUE(other.OpenFile(plain.path, 0));
  EXPECT_FALSE(other.IsInsideExe());
  ASSERT_TRUE(other.LoadTables());
  EXPECT_EQ(ReadSubfile(other, "X"), "x");
  pmt.Close();
  // The object still had base 1000 from the locator. Opening a different file must drop it, or the
  // tables would be looked for 1000 bytes too far.
  ASSERT_TRUE(pmt.OpenFile(plain.path, 0));
  EXPECT_FALSE(pmt.IsInsideExe());
  EXPECT_EQ(pmt.GetBaseOffset(), 0);
  ASSERT_TRUE(pmt.LoadTables());
  EXPECT_EQ(ReadSubfile(pmt, "X"), "x");
  // A base given by the caller stays for the next file, as the course tools rely on.
  answer = 0;
  CPmtFile given;
  given.SetBaseOffset(1000);
  ASSERT_TRUE(given.OpenFile(exe, 0));
  given.Close();
  ASSERT_TRUE(given.OpenFile(exe, 0));
  EXPECT_EQ(given.GetBaseOffset(), 1000);
  ASSERT_TRUE(given.LoadTables());
  EXPECT_EQ(ReadSubfile(given, "NAV.LST"), "books");
}

// A 768-byte course claiming sectors of 2^31-1 bytes and a book of as many: refused as damaged
// when its tables load, before any reader sizes a buffer by those claims.
TEST(PmtFile, TinyCourseWithHugeSectorsIsRefused) {
  const std::string path = testenv::MakeTempDir("pmt") + "/huge-sectors.vcc";
  std::string error;
  ASSERT_TRUE(coursebuilder::WriteHugeSectorCourse(path, error)) << error;
  ASSERT_EQ(fs::file_size(path), 768u);
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0));
  EXPECT_FALSE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  EXPECT_FALSE(s.Open("MAIN.NAV"));
  // With the sector size put right the same file loads, and the book's claim is held to the
  // bytes its chain has in the file: none.
  PatchI32(path, 62, 640);
  CPmtFile mended;
  ASSERT_TRUE(mended.OpenFile(path, 0));
  ASSERT_TRUE(mended.LoadTables());
  CPmtSubfile book(&mended);
  ASSERT_TRUE(book.Open("MAIN.NAV"));
  EXPECT_EQ(book.GetLength(), 0);
}

TEST(PmtFile, FileIsFullKeepsTheSectorsTaken) {
  Geometry g = Small();
  g.sectors = 6;
  PmtCourse c({{"A", "a"}}, g);  // directory and A take one sector each
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  ASSERT_EQ(pmt.GetFreeSectorCount(), 3);  // the directory holds two records in two sectors
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Open("A"));
  std::string big = Pattern(512 * 8, 8);
  Messages m;
  // Eight sectors are needed, one is there and three are free. The write takes the three and then
  // returns 0, so the chain has four sectors while the length stays 1. A caller cannot expect the
  // free count to return after a failed write.
  EXPECT_EQ(s.Write(big.data(), static_cast<uint32_t>(big.size())), 0u);
  EXPECT_TRUE(m.Saw("File is Full"));
  EXPECT_EQ(pmt.GetFreeSectorCount(), 0);
  EXPECT_EQ(pmt.GetChainLength(s.GetSlot()), 4);
  EXPECT_EQ(s.GetLength(), 1);
}

TEST(PmtFile, CountsWasteAndExpansion) {
  PmtCourse c({{"A", Pattern(1024, 9)}, {"B", Pattern(1024, 10)}, {"C", "c"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  // Directory 3 sectors (four records), A 2, B 2, C 1.
  EXPECT_EQ(pmt.GetFreeSlotCount(), 64 - 4);
  EXPECT_EQ(pmt.GetFreeSectorCount(), 256 - 8);
  EXPECT_EQ(pmt.GetFreeBytes(), (256 - 8) * 512);
  EXPECT_EQ(pmt.GetCapacity(), 256 * 512);
  EXPECT_EQ(pmt.GetWastedSectors(), 0);
  CPmtSubfile s(&pmt);
  ASSERT_TRUE(s.Delete("A"));
  // The 248 free sectors before the delete did not count as waste. The two that A leaves do, being
  // holes in front of sectors still in use.
  EXPECT_EQ(pmt.GetWastedSectors(), 2);

  // Both sector count and sector size are multiplied by e, so the capacity grows by e * e and the
  // gain is 3 * SN for 2 and 8 * SN for 3. The limits lie 1024 bytes below the free space plus
  // that gain. Here F is 250 * 512 = 128000 and SN 131072, so a need of 520192 still gives 2 and
  // one byte more gives 3.
  const int64_t F = pmt.GetFreeBytes(), SN = 256 * 512;
  struct Case { int64_t needed; int e; };
  const Case cases[] = {{0, 2}, {F + SN * 3 - 1024, 2}, {F + SN * 3 - 1023, 3}, {F + SN * 8 - 1024, 3},
                        {F + SN * 8 - 1023, 4}};
  for (const Case& k : cases) {
    ASSERT_TRUE(pmt.RequestExpansion(k.needed)) << k.needed;
    EXPECT_EQ(pmt.GetHeader().requestedSectorCount, k.e * 256) << k.needed;
    EXPECT_EQ(pmt.GetHeader().requestedSectorSize, k.e * 512) << k.needed;
  }
  EXPECT_FALSE(pmt.RequestExpansion(INT64_MAX / 2));
}

TEST(PmtFile, ProfileGeometry) {
  struct Case { int32_t count, size; bool set; int32_t wantCount, wantSize; };
  // The case without settings comes first, before another case has written them. Values are
  // rounded down, as 5000 to 4992 and 3000 to 2048, and small ones are raised to at least 4096
  // sectors of 2048 bytes.
  const Case cases[] = {{0, 0, false, 16384, 2048}, {5000, 3000, true, 4992, 2048}, {100, 100, true, 4096, 2048},
                        {8200, 4100, true, 8192, 4096}};
  for (const Case& k : cases) {
    if (k.set) {
      platform::WriteProfileInt("TechSupport", "PmtSectorCount", k.count);
      platform::WriteProfileInt("TechSupport", "PmtSectorSize", k.size);
    }
    std::string path = testenv::MakeTempDir("pmt") + "/p.vcc";
    CPmtFile pmt;
    ASSERT_TRUE(pmt.ReadProfileGeometry(path));
    ASSERT_TRUE(pmt.OpenFile(path, 0));
    ASSERT_TRUE(pmt.LoadTables());
    EXPECT_EQ(pmt.GetHeader().slotCount, 4096);
    EXPECT_EQ(pmt.GetHeader().sectorCount, k.wantCount);
    EXPECT_EQ(pmt.GetHeader().sectorSize, k.wantSize);
    EXPECT_EQ(pmt.GetHeader().directorySlot, -1);  // a read-only new file gets no directory
    EXPECT_EQ(CPmtSubfile(&pmt).FindFirst(), -1);
  }
  CPmtFile pmt;
  std::string path = testenv::MakeTempDir("pmt") + "/bad.vcc";
  EXPECT_FALSE(pmt.Create(path, 16, -1, 512));
  EXPECT_FALSE(pmt.Create(path, 16, 64, -1));
  EXPECT_FALSE(pmt.Create(path, 16, 64, 0));
}

// Copies a course with a deleted sub-file and an empty one. The empty one must arrive in the copy
// as well, and the deleted one must leave neither a name nor wasted sectors behind.
TEST(PmtFile, OptimizeCopiesEveryLiveSubfile) {
  Subfiles subs = {{"A", Pattern(3000, 11)}, {"B", Pattern(10, 12)}, {"C", ""}, {"D", Pattern(700, 13)}};
  PmtCourse c(subs);
  std::string out = testenv::MakeTempDir("pmt") + "/optimized.vcc";
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  ASSERT_TRUE(CPmtSubfile(&pmt).Delete("B"));
  ASSERT_TRUE(pmt.Optimize(out, 0));

  std::string title;
  // The replacement copier notes the title it is given and hands the work to CopySubfiles, so
  // Optimize still produces a complete copy.
  CPmtFile::SetSubfileCopier([&](const char* t, CPmtFile* from, CPmtFile* to,
                                 const std::vector<std::pair<std::string, std::string>>& pairs) {
    title = t;
    return CPmtFile::CopySubfiles(from, to, pairs);
  });
  std::string out2 = testenv::MakeTempDir("pmt") + "/optimized2.vcc";
  EXPECT_TRUE(pmt.Optimize(out2, 0));
  // The copier refers to the local title and must be removed before that goes out of scope. The
  // checks in between are EXPECTs, which do not leave the test early.
  CPmtFile::SetSubfileCopier(nullptr);
  EXPECT_EQ(title, "Optimizing Book");
  EXPECT_FALSE(pmt.Optimize("", 0));

  CPmtFile fresh;
  ASSERT_TRUE(fresh.OpenFile(out, 0));
  ASSERT_TRUE(fresh.LoadTables());
  EXPECT_EQ(fresh.GetSubfileNames(), (std::vector<std::string>{"A", "C", "D"}));
  for (const auto& [name, data] : subs)
    if (name != "B") {
      EXPECT_EQ(ReadSubfile(fresh, name), data) << name;
    }
  EXPECT_EQ(fresh.GetWastedSectors(), 0);
  EXPECT_EQ(fresh.GetHeader().sectorCount, 256);
}

TEST(PmtFile, OptimizeGrowsAFullFile) {
  Geometry g = Small();
  g.sectors = 20;
  g.slots = 8;
  Subfiles subs;
  for (int i = 0; i < 6; ++i) subs.emplace_back("S" + std::to_string(i), Pattern(900, static_cast<unsigned>(i)));
  PmtCourse c(subs, g);
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  // Confirms that the course is nearly full: six sub-files of 900 bytes take two sectors each, 12
  // of the 20, and the directory takes its share of the rest.
  ASSERT_LT(pmt.GetFreeSectorCount() * 5, 16);
  ASSERT_TRUE(pmt.RequestExpansion(100000));
  const int32_t requested = pmt.GetHeader().requestedSectorCount;
  const int32_t requestedSize = pmt.GetHeader().requestedSectorSize;
  std::string out = testenv::MakeTempDir("pmt") + "/grown.vcc";
  Messages m;
  ASSERT_TRUE(pmt.Optimize(out, 1));
  EXPECT_TRUE(m.Saw("Data File will be Expanded."));
  CPmtFile fresh;
  ASSERT_TRUE(fresh.OpenFile(out, 0));
  ASSERT_TRUE(fresh.LoadTables());
  // The copy gets the larger of two wishes, twice the old 20 sectors or the count that
  // RequestExpansion stored in the header. The sector size follows the same rule, starting from
  // the old 512.
  EXPECT_EQ(fresh.GetHeader().sectorCount, std::max(40, requested));
  EXPECT_EQ(fresh.GetHeader().sectorSize, std::max(512, requestedSize));
  EXPECT_EQ(fresh.GetHeader().slotCount, 10);
  for (const auto& [name, data] : subs) EXPECT_EQ(ReadSubfile(fresh, name), data) << name;
}

// Usage marks decide what DeleteUnused removes. ResetUsage sets them to 0 from record 1 on,
// MarkUsed takes C out of that group, and record 0 keeps its -1. B alone is still unmarked and
// disappears.
TEST(PmtFile, UsageSweep) {
  PmtCourse c({{"A", "a"}, {"B", "b"}, {"C", "c"}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  s.ResetUsage();
  ASSERT_TRUE(s.ReadDirRecord(0));
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kUsage), -1);  // record 0 is left alone
  ASSERT_TRUE(s.ReadDirRecord(1));
  EXPECT_EQ(s.Record().Get(PmtDirRecord::kUsage), 0);
  EXPECT_TRUE(s.MarkUsed("C"));
  EXPECT_FALSE(s.MarkUsed("Z"));
  EXPECT_EQ(s.DeleteUnused(), 2);
  EXPECT_EQ(pmt.GetSubfileNames(), (std::vector<std::string>{"A", "C"}));
}

TEST(PmtFile, ExportSelfTestAndTimes) {
  PmtCourse c({{"A", Pattern(40000, 14)}});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(c.path, 1));
  ASSERT_TRUE(pmt.LoadTables());
  CPmtSubfile s(&pmt);
  std::string out = testenv::MakeTempDir("pmt") + "/a.bin";
  ASSERT_TRUE(s.ExportToDisk("A", out));
  EXPECT_EQ(testenv::ReadFileBytes(out), Pattern(40000, 14));
  // A name that is not found must fail before the target is created, so that no empty file is left
  // on disk.
  EXPECT_FALSE(s.ExportToDisk("missing", out + "2"));
  EXPECT_FALSE(fs::exists(out + "2"));
  EXPECT_TRUE(s.SelfTest());
  EXPECT_EQ(ReadSubfile(pmt, "TEST1"), Repeat("Real-Data", 257));

  CPmtSubfile e(&pmt);
  ASSERT_TRUE(e.Create("EMPTY"));
  // Close returns 1 when it had something to write back and 0 when not. A new sub-file counts as
  // changed, while one that was merely opened does not.
  EXPECT_EQ(e.Close(), 1);
  ASSERT_TRUE(e.Open("EMPTY"));
  EXPECT_EQ(e.GetTime(), -1);  // never written
  EXPECT_EQ(e.Close(), 0);     // nothing to write back
  int64_t now = std::time(nullptr);
  ASSERT_TRUE(e.Open("A"));
  EXPECT_EQ(e.Write("x", 1), 1u);
  // The clock was read before the write, so the time of the write cannot be earlier.
  EXPECT_GE(e.GetTime(), now);
  // Set after Write, because writing puts the current time in place. Close stores the given time
  // unchanged.
  e.SetTime(946447200);
  EXPECT_EQ(e.Close(), 1);
  ASSERT_TRUE(e.Open("A"));
  EXPECT_EQ(e.GetTime(), 946447200);
  // One byte written at the start replaces the first byte, so the length stays the same.
  EXPECT_EQ(e.GetLength(), 40000);
}
