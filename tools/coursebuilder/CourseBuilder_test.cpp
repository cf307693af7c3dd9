// Courses written by the builder open as compound files, and every sub-file and chunk reads back
// as it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/PmtFile.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;
namespace fs = std::filesystem;

namespace {

// A chunk with a variable of every type, one of them a nested chunk that nests another.
CDataChunk EveryTypeChunk() {
  // Built from the inside out: ACTHYPERTXT goes into ACTJMP as variable 2, and ACTJMP into TERTEXT
  // as variable 6, so reading it back unpacks two levels.
  CDataChunk inner = MakeChunk("ACTHYPERTXT", 3);
  inner.SetString(25, "movie.avi");
  CDataChunk action = MakeChunk("ACTJMP");
  action.SetInt(1, -7);
  action.SetDataChunk(2, inner);
  CDataChunk chunk = MakeChunk("TERTEXT", 1400);
  chunk.SetInt(0, 2147483647);
  // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int,
  // so negating that literal would give a wider type.
  chunk.SetInt(1, -2147483647 - 1);
  chunk.SetDouble(2, -0.125);
  // Two bytes above 0x7F, é and the euro sign in Windows-1252: a conversion to UTF-8 on the way
  // would change them.
  chunk.SetString(3, "caf\xE9 \x80");
  // Zero bytes at both ends: code that took the array for a C string would lose them.
  const uint8_t raw[] = {0, 1, 0xFF, 0x7F, 0};
  chunk.SetCharArray(4, sizeof raw, raw);
  chunk.SetCharArray(5, 0, raw);
  chunk.SetDataChunk(6, action);
  return chunk;
}

// Mirrors EveryTypeChunk id by id, so a change to one needs the same change in the other. A failed
// ASSERT leaves only this helper; the calling test goes on.
void ExpectEveryTypeChunk(const CDataChunk& chunk) {
  EXPECT_EQ(chunk.GetName(), "TERTEXT");
  EXPECT_EQ(chunk.GetBaseId(), 1400);
  int32_t i = 0;
  double d = 0;
  EXPECT_TRUE(chunk.GetInt(0, i));
  EXPECT_EQ(i, 2147483647);
  EXPECT_TRUE(chunk.GetInt(1, i));
  EXPECT_EQ(i, -2147483647 - 1);
  EXPECT_TRUE(chunk.GetDouble(2, d));
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(chunk.GetString(3), "caf\xE9 \x80");
  int32_t size = -1;
  const uint8_t* bytes = nullptr;
  ASSERT_TRUE(chunk.GetCharArray(4, &size, &bytes));
  // The length 5 is given because the literal starts with a NUL; without it the expected string
  // would be empty.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), std::string("\0\1\xFF\x7F\0", 5));
  // size still holds 5 from variable 4, so the 0 expected next shows that the call set it. An
  // empty array must be found, not reported as absent.
  ASSERT_TRUE(chunk.GetCharArray(5, &size, &bytes));
  EXPECT_EQ(size, 0);
  std::unique_ptr<CDataChunk> action = chunk.GetDataChunk(6);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->GetName(), "ACTJMP");
  EXPECT_TRUE(action->GetInt(1, i));
  EXPECT_EQ(i, -7);
  std::unique_ptr<CDataChunk> inner = action->GetDataChunk(2);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetName(), "ACTHYPERTXT");
  EXPECT_EQ(inner->GetString(25), "movie.avi");
}

class CourseBuilderTest : public ::testing::Test {
 protected:
  // Declared before path, whose initialiser reads it: members are initialised in the order of
  // their declaration.
  std::string dir = testenv::MakeTempDir("builder");
  std::string path = dir + "/course.vcc";

  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failure
  // the list may be incomplete, so callers check its size before indexing it.
  std::vector<Subfile> WriteAndRead(const CourseBuilder& builder) {
    std::string error;
    EXPECT_TRUE(builder.Write(path, error)) << error;
    std::vector<Subfile> read;
    EXPECT_TRUE(ReadCourse(path, 0, read, error)) << error;
    EXPECT_EQ(error, "");
    return read;
  }
};

// Compares twice: first each sub-file's raw bytes with what Subfiles() promised, then the chunks
// decoded from the bytes read, so a fault in the builder's own encoding shows as well.
TEST_F(CourseBuilderTest, EverySubfileAndChunkReadsBackThroughTheCompoundFile) {
  CourseBuilder builder;
  // A given geometry is not enlarged: sub-files added here must stay within 64 slots and 256 * 512
  // = 131072 bytes, directory included, or Write fails.
  builder.SetGeometry({64, 256, 512});
  // 1500 bytes fill two 512-byte sectors and 476 bytes of a third, so the length has to come from
  // the directory and not from the sector count. The name is kept whole, path and blank included.
  ASSERT_TRUE(builder.AddSubfile("C:\\Temp\\pictures\\title one.bmp", std::string(1500, '\x42')));
  ASSERT_TRUE(builder.AddSubfile("empty", ""));
  ASSERT_TRUE(builder.AddChunkStream("objects.dat", {EveryTypeChunk(), MakeChunk("SECOND")}));
  CourseSettingsDef settings;
  settings.width = 800;
  ASSERT_TRUE(builder.AddCourseSettings(settings));
  BookDef book;
  book.bookId = 9;
  book.AddPage("Raw").objects.push_back(EveryTypeChunk());
  // The reference is used up before the next AddPage, so nothing depends on it surviving growth of
  // the page list.
  PageDef& packed = book.AddPage("Packed");
  packed.compressed = true;
  packed.objects.push_back(EveryTypeChunk());
  // This page keeps its entry in the book but adds no sub-file: the names below hold two page
  // files while the stored count is 3.
  book.AddPage("No file").writeFile = false;
  ASSERT_TRUE(builder.AddBook(book));

  std::vector<Subfile> expected = builder.Subfiles();
  std::vector<Subfile> read = WriteAndRead(builder);
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, expected[i].name);
    EXPECT_EQ(read[i].bytes, expected[i].bytes) << read[i].name;
  }
  std::vector<std::string> names;
  for (const Subfile& s : read) names.push_back(s.name);
  // The order is the order of adding, with the book file ahead of its pages and the automatic book
  // list last.
  std::vector<std::string> wanted = {"C:\\Temp\\pictures\\title one.bmp", "empty", "objects.dat", "CourseSettings.cfg",
                                     "MAIN.NAV", PageFileName(9, book.pages[0].guid),
                                     PageFileName(9, book.pages[1].guid), "NAV.LST"};
  EXPECT_EQ(names, wanted);
  EXPECT_EQ(FindSubfile(read, "NAV.LST")->bytes, "MAIN.NAV");

  std::vector<CDataChunk> chunks;
  ASSERT_EQ(ReadChunkStream(FindSubfile(read, "objects.dat")->bytes, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 2u);
  ExpectEveryTypeChunk(chunks[0]);
  EXPECT_EQ(chunks[1].GetName(), "SECOND");

  for (int p = 0; p < 2; ++p) {
    std::string stream;
    const Subfile* page = FindSubfile(read, PageFileName(9, book.pages[p].guid));
    ASSERT_TRUE(page);
    // Compares two truth values, so it also checks that the uncompressed page does not start with
    // the "!" mark.
    EXPECT_EQ(page->bytes[0] == '!', p == 1);
    ASSERT_TRUE(PageStream(page->bytes, stream));
    chunks.clear();
    ASSERT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean);
    // The page's own data comes first, with the title in variable 203, and the one object after
    // it.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].GetString(203), book.pages[p].title);
    ExpectEveryTypeChunk(chunks[1]);
  }

  chunks.clear();
  ASSERT_EQ(ReadChunkStream(FindSubfile(read, "MAIN.NAV")->bytes, chunks), StreamEnd::kClean);
  ASSERT_EQ(chunks.size(), 1u);
  int32_t count = 0;
  EXPECT_TRUE(chunks[0].GetInt(50001, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(chunks[0].GetString(90002), "No file");
}

TEST_F(CourseBuilderTest, TheFileHasTheGivenGeometryAndItsExactLength) {
  CourseBuilder builder;
  builder.SetGeometry({16, 40, 128});
  ASSERT_TRUE(builder.AddSubfile("a", std::string(300, 'a')));  // three sectors
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;

  CPmtFile file;
  ASSERT_TRUE(file.OpenFile(path, 0));
  ASSERT_TRUE(file.LoadTables());
  const PmtHeader& h = file.GetHeader();
  EXPECT_EQ(h.slotCount, 16);
  EXPECT_EQ(h.sectorCount, 40);
  EXPECT_EQ(h.sectorSize, 128);
  // Slots are given out from the top: the directory has the last of the 16, numbered 15.
  EXPECT_EQ(h.directorySlot, 15);
  // The sub-file takes the next slot down; its 300 bytes fill three sectors.
  CPmtSubfile sub(&file);
  ASSERT_TRUE(sub.Open("a"));
  EXPECT_EQ(sub.GetSlot(), 14);
  EXPECT_EQ(file.GetChainLength(14), 3);
  // Nothing was ever freed, so the sectors in use run from 0 to the highest one.
  int32_t used = file.GetChainLength(14) + file.GetChainLength(15);
  EXPECT_EQ(h.highestSector, used - 1);
  EXPECT_EQ(file.GetFreeSectorCount(), 40 - used);
  sub.Close();
  file.Close();
  // The header and both tables take 96 + 4 * 56 = 320 bytes. Only the sectors in use follow, so
  // the file is shorter than its 40 sectors would make it.
  EXPECT_EQ(fs::file_size(path), 96u + 4u * (16 + 40) + static_cast<uint64_t>(used) * 128);
  // What the packaged copy's limit is told by before anything is written: never less than the
  // file, and more by no more than the sectors of the two directory records a geometry keeps room
  // for (two 320-byte records, five 128-byte sectors).
  const uint64_t bound = CourseFileSize(builder.Subfiles(), builder.WrittenGeometry());
  EXPECT_GE(bound, fs::file_size(path));
  EXPECT_LE(bound, fs::file_size(path) + 5 * 128);
}

// A sub-file's length is a signed 32-bit number in the directory: 2 GiB less one byte is the most
// a file given by its size may hold, and more is refused when it is added, naming the limit.
TEST(CourseBuilderLimits, ASubfileOf2GiBOrMoreIsRefusedWhenAdded) {
  // The first two sizes stand on either side of the limit. The third, 5368709120, would pass as
  // 1073741824 if it were cut to 32 bits before the check.
  struct Case {
    uint64_t size;
    bool added;
  } cases[] = {{(1ull << 31) - 1, true}, {1ull << 31, false}, {5ull << 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CourseBuilder builder;
    // No file exists at this path and none is needed: its contents are read when the course is
    // written, so adding goes by the size given.
    EXPECT_EQ(builder.AddFileSubfile("clip.avi", "/nowhere/clip.avi", c.size, "RIFF"), c.added);
    if (c.added) continue;
    EXPECT_EQ(builder.Error(), "the sub-file \"clip.avi\" of " + std::to_string(c.size) +
                                   " bytes is too large: a sub-file holds at most 2147483647 bytes (2 GiB less one byte)");
    EXPECT_TRUE(builder.Subfiles().empty());
  }
}

TEST_F(CourseBuilderTest, BookListIsAutomaticUnlessTurnedOffOrGiven) {
  auto twoBooks = [](CourseBuilder& b) {
    BookDef first, second;
    first.fileName = "ONE.NAV";
    second.fileName = "TWO.NAV";
    second.bookId = 2;
    ASSERT_TRUE(b.AddBook(first));
    ASSERT_TRUE(b.AddBook(second));
  };
  CourseBuilder automatic, off, given;
  twoBooks(automatic);
  twoBooks(off);
  // Turned off after the books were added and still obeyed.
  off.SetAutoBookList(false);
  // 7 + 2 + 7 + 2 = 18 bytes; the explicit length keeps the two NULs. The doubled separator and
  // the NULs must survive, as a given list is stored untouched.
  ASSERT_TRUE(given.AddSubfile("NAV.LST", std::string("TWO.NAV~~ONE.NAV\0\0", 18)));
  twoBooks(given);

  // FindSubfile points into the list it is given, here a temporary that lives only to the end of
  // this expression: do not keep the pointer.
  EXPECT_EQ(FindSubfile(automatic.Subfiles(), "NAV.LST")->bytes, "ONE.NAV~TWO.NAV");
  EXPECT_EQ(FindSubfile(off.Subfiles(), "NAV.LST"), nullptr);
  std::vector<Subfile> all = given.Subfiles();
  EXPECT_EQ(all.front().bytes, std::string("TWO.NAV~~ONE.NAV\0\0", 18));
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Subfile& s) { return s.name == "NAV.LST"; }), 1);
  EXPECT_EQ(FindSubfile(CourseBuilder().Subfiles(), "NAV.LST"), nullptr);
}

TEST(CourseBuilderNames, BadNamesAndUnnamedChunksAreRefused) {
  struct Case {
    std::string name;
    bool ok;
    const char* reason;
  } cases[] = {
      {std::string(255, 'n'), true, ""},
      {std::string(256, 'n'), false, "longer than 255"},
      {"", false, "needs a name"},
      {std::string("a\0b", 3), false, "NUL"},
      {"twice", false, "given twice"},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    // Each case gets a fresh builder that already holds "twice", which makes the last case a
    // duplicate and the count below 2 after success, 1 after refusal.
    ASSERT_TRUE(builder.AddSubfile("twice", "x"));
    EXPECT_EQ(builder.AddSubfile(c.name, "y"), c.ok) << c.name.size();
    if (!c.ok) {
      EXPECT_NE(builder.Error().find(c.reason), std::string::npos) << builder.Error();
    }
    EXPECT_EQ(builder.Subfiles().size(), c.ok ? 2u : 1u);
  }
  CourseBuilder builder;
  // A chunk without a name is still called "UNDEF"; one such chunk refuses the whole stream,
  // although the first is good.
  EXPECT_FALSE(builder.AddChunkStream("s", {MakeChunk("A"), CDataChunk()}));
  EXPECT_NE(builder.Error().find("\"s\""), std::string::npos);
  BookDef book;
  book.AddPage("x").objects.push_back(CDataChunk());
  EXPECT_FALSE(builder.AddBook(book));
  // Two pages that name the same file.
  BookDef clash;
  // A page's file name comes from the book id and the GUID, so equal GUIDs in one book give the
  // same sub-file name twice.
  clash.AddPage("a").guid = GuidFromInts(1, 2, 0, 0);
  clash.AddPage("b").guid = GuidFromInts(1, 2, 0, 0);
  // A name of its own keeps the book file from clashing with the MAIN.NAV of the book refused
  // above, which could give the same message without reaching the pages.
  clash.fileName = "CLASH.NAV";
  EXPECT_FALSE(builder.AddBook(clash));
  EXPECT_NE(builder.Error().find("given twice"), std::string::npos);
}

TEST_F(CourseBuilderTest, AFullFileOrTooFewSlotsFailAndLeaveNoFile) {
  storagetest::MessageRecorder messages;
  struct Case {
    Geometry geometry;
    size_t subfiles;
    size_t bytes;
    const char* reason;
  } cases[] = {
      {{16, 4, 64}, 1, 1000, "more than the geometry's 4: write geometry 16 "},  // 16 sectors for the bytes
      {{3, 100, 64}, 3, 10, "need 4 slots, more than the geometry's 3"},  // the directory takes a slot too
      {{0, 100, 64}, 1, 10, "geometry"},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    builder.SetGeometry(c.geometry);
    // Adding succeeds even where the geometry is too small; the shortage is found only in Write.
    for (size_t i = 0; i < c.subfiles; ++i) ASSERT_TRUE(builder.AddSubfile("f" + std::to_string(i), std::string(c.bytes, 'z')));
    std::string error;
    EXPECT_FALSE(builder.Write(path, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
  }
}

// Bytes that tell every sector's place apart.
std::string CountingBytes(size_t n, uint32_t seed) {
  std::string bytes(n, '\0');
  uint32_t x = seed;
  // The arithmetic wraps at 32 bits by design. The top byte is taken because the low byte of such
  // a generator repeats after at most 256 steps, which would make the sectors look alike. Seed 0
  // gives 1013904223 first, whose top byte is 60.
  for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// A course without a geometry is made as large as its sub-files need, past the default 32 MB and
// 4096 slots; each sub-file reads back whole by the format's own layout.
TEST_F(CourseBuilderTest, WithoutAGeometryTheFileHoldsWhatItIsGiven) {
  // Against 16384 sectors and 4096 slots: 40 MB takes 20480 sectors; the second case fills all
  // 16384 and leaves none for the directory; 4200 sub-files and the directory take 4201 slots.
  struct Case {
    const char* what;
    size_t subfiles;
    size_t bytes;
  } cases[] = {
      {"a 40 MB clip", 1, 40u << 20},
      {"just over the default sectors", 1, (16384u - 1) * 2048u + 1},
      {"more sub-files than the default slots", 4200, 100},
      {"a few", 3, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CourseBuilder builder;
    for (size_t i = 0; i < c.subfiles; ++i)
      ASSERT_TRUE(builder.AddSubfile("f" + std::to_string(i), CountingBytes(c.bytes, static_cast<uint32_t>(i))));
    std::string error;
    ASSERT_TRUE(builder.Write(path, error)) << error;
    // First, middle and last; with a single sub-file all three are 0.
    for (size_t i : {size_t{0}, c.subfiles / 2, c.subfiles - 1}) {
      std::string bytes, why;
      ASSERT_TRUE(buildertest::ReadSubfileByTheLayout(path, "f" + std::to_string(i), bytes, why)) << why;
      // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes, as
      // EXPECT_EQ would.
      EXPECT_TRUE(bytes == CountingBytes(c.bytes, static_cast<uint32_t>(i))) << "f" << i;
    }
  }
  // A small course keeps the default geometry: slots, sectors and sector size in the header.
  CourseBuilder small;
  ASSERT_TRUE(small.AddSubfile("a", "x"));
  std::string error;
  ASSERT_TRUE(small.Write(path, error)) << error;
  const std::string header = testenv::ReadFileBytes(path).substr(54, 12);
  // Reads a little-endian number: 4096 is stored as 00 10 00 00. Going through uint8_t keeps bytes
  // from 0x80 up from being sign-extended.
  const auto field = [&header](size_t at) {
    return static_cast<int32_t>(static_cast<uint8_t>(header[at]) | static_cast<uint8_t>(header[at + 1]) << 8 |
                                static_cast<uint8_t>(header[at + 2]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(header[at + 3])) << 24);
  };
  EXPECT_EQ(field(0), 4096);
  EXPECT_EQ(field(4), 16384);
  EXPECT_EQ(field(8), 2048);
}

// A geometry given too small is refused at its line, and the geometry the message asks for holds
// the sub-files.
TEST_F(CourseBuilderTest, AGeometryTooSmallNamesItsLineAndOneThatHolds) {
  const std::string folder = testenv::MakeTempDir("geometry-line");
  // 3 MB is 1536 sectors of 2048 bytes, more than the 1000 given below. The temporary stream
  // closes at the end of the statement, so the clip is complete before it is read.
  std::ofstream(folder + "/clip.avi", std::ios::binary) << CountingBytes(3u << 20, 7);
  // Four sub-files given, the book and the book list beside them.
  struct Case {
    const char* what;
    std::string geometry;
    std::string subfiles;
    std::string says;
  } cases[] = {
      {"too few sectors", "geometry 4096 1000 2048", "subfile clip.avi file clip.avi\n",
       "c.course:1: the sub-files need "},
      {"too few slots", "geometry 4 100000 2048",
       "subfile a text a\nsubfile b text b\nsubfile c text c\nsubfile d text d\n",
       "c.course:1: 6 sub-files and the directory need 7 slots, more than the geometry's 4: write geometry 7 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string rest = c.subfiles + "book A.NAV\nend\n";
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(c.geometry + "\n" + rest, "c.course", folder, builder, error));
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    const size_t at = error.find("write geometry ");
    ASSERT_NE(at, std::string::npos) << error;
    // Skips the six characters of "write " and stops before the comma, which leaves a whole
    // "geometry ..." line to put in place of the first one.
    const std::string advised = error.substr(at + 6, error.find(',', at) - at - 6);
    CourseBuilder fixed;
    ASSERT_TRUE(ParseCourseDescription(advised + "\n" + rest, "c.course", folder, fixed, error)) << advised << ": " << error;
    ASSERT_TRUE(fixed.Write(path, error)) << error;
    std::string bytes, why;
    ASSERT_TRUE(buildertest::ReadSubfileByTheLayout(path, "A.NAV", bytes, why)) << why;
  }
}

TEST_F(CourseBuilderTest, TheSourceDateEpochMakesBuildsByteForByteEqual) {
  CourseBuilder builder;
  builder.SetGeometry({16, 64, 256});
  BookDef book;
  book.AddPage("p").objects.push_back(EveryTypeChunk());
  ASSERT_TRUE(builder.AddBook(book));

  const char* old = std::getenv("SOURCE_DATE_EPOCH");
  // Copied at once, because setenv may invalidate the text getenv pointed to.
  std::string saved = old ? old : "";
  ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
  std::string error, second = dir + "/second.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  ASSERT_TRUE(builder.Write(second, error)) << error;
  // old is only tested for null here. A variable that was not set is removed again, not left
  // empty.
  if (old)
    ::setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
  else
    ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(testenv::ReadFileBytes(path), testenv::ReadFileBytes(second));

  CPmtFile file;
  ASSERT_TRUE(file.OpenFile(path, 0));
  ASSERT_TRUE(file.LoadTables());
  CPmtSubfile sub(&file);
  ASSERT_TRUE(sub.Open("MAIN.NAV"));
  // Equal files could also come from two writes within the same second; the stored time shows that
  // the variable was used.
  EXPECT_EQ(sub.GetTime(), 1000000000);
}

}  // namespace
