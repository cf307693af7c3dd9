#include "storage/CorvaneDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/ByteReader.h"
#include "coursebuilder/WordIndex.h"
#include "storage/CourseModel.h"
#include "storage/ModelTestSupport.h"
#include "storage/NavObj.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

std::string SmallCourse(const std::string& name) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  book.AddPage("Welcome");
  EXPECT_TRUE(builder.AddBook(book));
  std::string error;
  std::string path = modeltest::WriteCourse(builder, &error, name);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

TEST(CorvaneDoc, Titles) {
  struct Case {
    const char* path;
    const char* subtitle;
    bool modified;
    const char* title;
  };
  const Case cases[] = {
      {"C:\\courses\\Intro.vcc", "", false, "Intro"},
      {"C:\\courses\\Intro.vcc", "Welcome", false, "Intro - Welcome"},
      {"/home/me/courses/Intro.vcc", "Welcome", true, "Intro * - Welcome"},
      {"", "", false, "Untitled"},
      {"", "Page", false, "Untitled - Page"},
      {"/courses/caf\xC3\xA9.vcc", "Caf\xE9", false, "caf\xC3\xA9 - Caf\xE9"},  // file name bytes, then course text
  };
  for (const Case& c : cases) {
    CCorvaneDoc doc;
    std::vector<std::string> shown;
    doc.m_onTitleChanged = [&shown](const std::string& t) { shown.push_back(t); };
    if (*c.path) doc.SetPathName(c.path, 0);
    doc.SetSubtitle(c.subtitle);
    if (c.modified) doc.SetModifiedFlag(1);
    EXPECT_EQ(doc.GetTitle(), c.title);
    EXPECT_EQ(doc.GetTitleName() + doc.GetTitleSuffix(), c.title);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.title);
  }
}

TEST(CorvaneDoc, Categories) {
  CCorvaneDoc doc;
  EXPECT_EQ(doc.GetCategoryCount(), 1);
  EXPECT_EQ(doc.GetCategory(0), "Main");
  EXPECT_EQ(doc.GetCategory(1), "");
  EXPECT_EQ(doc.GetCategory(-1), "");
  EXPECT_EQ(doc.AddCategory("Safety"), 1);
  EXPECT_EQ(doc.GetCategory(1), "Safety");
}

TEST(CorvaneDoc, OpeningAMissingFileLeavesTheOpenCourse) {
  std::string path = SmallCourse("intro.vcc");
  CCorvaneDoc doc;
  std::vector<std::string> recent;
  doc.m_onAddToRecent = [&recent](const std::string& p) { recent.push_back(p); };
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_EQ(doc.GetTitle(), "intro");
  EXPECT_EQ(recent, std::vector<std::string>{path});
  EXPECT_TRUE(doc.GetCourseFile().IsReadOnly());
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(doc.OnOpenDocument(path + ".missing"));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"File Not Found."}));
  EXPECT_TRUE(doc.GetCourseFile().IsLoaded());
  EXPECT_EQ(doc.GetPath(), path);
  EXPECT_EQ(doc.GetCourseFile().GetPath(), path);
}

TEST(CorvaneDoc, AFileThatIsNoCourseDoesNotOpen) {
  std::string path = testenv::MakeTempDir("doc") + "/notes.vcc";
  std::ofstream(path) << "plain text, no course";
  CCorvaneDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(path));
  EXPECT_FALSE(doc.GetCourseFile().IsLoaded());
  EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST(CorvaneDoc, AFailedOpenIsReportedOnce) {
  const std::string dir = testenv::MakeTempDir("doc");
  const std::string notes = dir + "/notes.vcc";
  std::ofstream(notes) << "plain text, no course";
  // A file name outside ASCII (the file system's UTF-8) shown in the single-byte box.
  const std::string accented = dir + "/caf\xC3\xA9.vcc";
  std::ofstream(accented) << "plain text, no course";
  // A course written by a newer version: the compound file says so itself.
  const std::string newer = SmallCourse("newer.vcc");
  {
    std::fstream f(newer, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(48);
    f.put(8).put(0);
  }
  struct Case {
    std::string path;
    std::vector<std::string> messages;
  } cases[] = {
      {dir + "/none.vcc", {"File Not Found."}},
      {notes, {"Can't open " + notes + "."}},
      {accented, {"Can't open " + dir + "/caf\xE9.vcc."}},
      {newer, {"VCC Version (8) is newer than this version (7).\nCan't open course."}},
  };
  for (const Case& c : cases) {
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    EXPECT_FALSE(doc.OnOpenDocument(c.path));
    EXPECT_EQ(messages.Texts(), c.messages) << c.path;
  }
}

// Where a course file's parts lie, read from its bytes as the stored layout has it: the slot
// count, sector count, sector size and directory slot at 54, 58, 62 and 66; the slot and chain
// tables of 4 bytes an entry behind the 96-byte header; then the sectors. The directory is the
// chain of the directory slot, an array of 320-byte records (name at 8, slot at 268, length at
// 272, state at 280) up to the first whose state is 0.
struct CutCourseLayout {
  int32_t slots = 0;
  int32_t sectors = 0;
  int32_t directorySlot = -1;
  uint64_t firstSector = 0;
  uint64_t sectorSize = 0;
  std::vector<int32_t> directorySectors;
  struct Record {
    int32_t n = 0;
    std::string name;
    int32_t slot = -1;
    int32_t length = 0;
    int32_t state = 0;
  };
  std::vector<Record> records;  // before the first record whose state is 0
  std::vector<int32_t> slotTable, chainTable;
  bool ok = false;

  uint64_t SlotEntryAt(int32_t slot) const { return 96 + 4 * static_cast<uint64_t>(slot); }
  uint64_t ChainEntryAt(int32_t sector) const {
    return 96 + 4 * (static_cast<uint64_t>(slots) + static_cast<uint64_t>(sector));
  }
  uint64_t SectorAt(int32_t sector) const { return firstSector + static_cast<uint64_t>(sector) * sectorSize; }
  // The file offset of byte pos of the directory.
  uint64_t DirectoryByteAt(uint64_t pos) const {
    return SectorAt(directorySectors[static_cast<size_t>(pos / sectorSize)]) + pos % sectorSize;
  }
  // The sectors of a slot's chain, up to its end mark (or the first link that leaves the table).
  std::vector<int32_t> ChainOf(int32_t slot) const {
    std::vector<int32_t> chain;
    for (int32_t s = slotTable[static_cast<size_t>(slot)];
         s >= 0 && s < sectors && chain.size() < static_cast<size_t>(sectors); s = chainTable[static_cast<size_t>(s)])
      chain.push_back(s);
    return chain;
  }
  const Record* Find(const std::string& name) const {
    for (const Record& r : records)
      if (r.state == 1 && r.name == name) return &r;
    return nullptr;
  }
};
CutCourseLayout ReadCutCourseLayout(const std::string& bytes) {
  CutCourseLayout l;
  corvane::ByteReader r(bytes);
  r.seek(54);
  const int32_t slots = r.i32le(), sectors = r.i32le(), size = r.i32le(), directorySlot = r.i32le();
  if (!r || slots <= 0 || sectors <= 0 || size <= 0 || directorySlot < 0 || directorySlot >= slots) return l;
  l.slots = slots;
  l.sectors = sectors;
  l.directorySlot = directorySlot;
  l.firstSector = 96 + 4 * (static_cast<uint64_t>(slots) + static_cast<uint64_t>(sectors));
  l.sectorSize = static_cast<uint64_t>(size);
  r.seek(96);
  for (int32_t i = 0; i < slots; ++i) l.slotTable.push_back(r.i32le());
  for (int32_t i = 0; i < sectors; ++i) l.chainTable.push_back(r.i32le());
  if (!r) return l;
  l.directorySectors = l.ChainOf(directorySlot);
  std::string directory;
  for (int32_t s : l.directorySectors) {
    if (l.SectorAt(s) + l.sectorSize > bytes.size()) return l;
    directory.append(bytes, l.SectorAt(s), l.sectorSize);
  }
  for (size_t at = 0; at + 320 <= directory.size(); at += 320) {
    corvane::ByteReader rec(directory.data() + at, 320);
    CutCourseLayout::Record record;
    record.n = static_cast<int32_t>(at / 320);
    rec.seek(8);
    record.name = rec.fixedString(256);
    rec.seek(268);
    record.slot = rec.i32le();
    record.length = rec.i32le();
    rec.skip(4);
    record.state = rec.i32le();
    if (record.state == 0) break;
    l.records.push_back(record);
  }
  l.ok = static_cast<bool>(r);
  return l;
}

// A course that stops at any sector boundary (a download that broke off) is refused with one
// message, whether the cut takes sectors of the directory itself or only sectors behind it; the
// whole file opens without one.
TEST(CorvaneDoc, ACourseCutAtAnySectorIsRefusedOnce) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  for (const char* title : {"Welcome", "Tools", "Safety", "Practice", "Summary"}) book.AddPage(title);
  ASSERT_TRUE(builder.AddBook(book));
  std::string error;
  const std::string path = modeltest::WriteCourse(builder, &error, "whole.vcc");
  ASSERT_FALSE(path.empty()) << error;
  const std::string whole = testenv::ReadFileBytes(path);
  const CutCourseLayout layout = ReadCutCourseLayout(whole);
  ASSERT_TRUE(layout.ok);
  ASSERT_EQ((whole.size() - layout.firstSector) % layout.sectorSize, 0u);
  const uint64_t sectors = (whole.size() - layout.firstSector) / layout.sectorSize;
  // The directory spreads over several sectors with others between and behind them, so some
  // cuts fall inside the directory's own sectors and some only behind them.
  ASSERT_GE(layout.directorySectors.size(), 2u);
  ASSERT_LT(static_cast<uint64_t>(*std::max_element(layout.directorySectors.begin(), layout.directorySectors.end())) + 1,
            sectors);
  {
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(messages.Texts().empty());
  }
  const std::string dir = testenv::MakeTempDir("doc-cut");
  for (uint64_t k = 0; k < sectors; ++k) {
    const std::string cut = dir + "/cut-" + std::to_string(k) + ".vcc";
    testenv::WriteFileBytes(cut, whole.substr(0, layout.firstSector + k * layout.sectorSize));
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    EXPECT_FALSE(doc.OnOpenDocument(cut)) << "cut before sector " << k;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can't open " + cut + "."}) << "cut before sector " << k;
    EXPECT_FALSE(doc.GetCourseFile().IsLoaded());
  }
}

// Every single byte that carries a password course's settings changed in turn: the record's
// data, its directory record, its slot's entry in the slot table and the chain entries of its
// sectors (the record spans two). The course is either refused with one message or opens with
// the password it was written with. The one way to lose the settings without a word is a name
// that no longer reads "CourseSettings.cfg": the directory then lists no settings, as in a
// course written without them.
TEST(CorvaneDoc, AChangedByteInTheSettingsNeverOpensAPasswordCourseWithoutIt) {
  coursebuilder::CourseSettingsDef def;
  def.passwordRequired = 1;
  def.passwordCheck = 0x2468ACE;
  std::string stream;
  ASSERT_TRUE(coursebuilder::ChunkStreamBytes({coursebuilder::MakeCourseSettingsChunk(def)}, stream));
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  book.AddPage("Welcome");
  ASSERT_TRUE(builder.AddBook(book));
  ASSERT_TRUE(builder.AddSubfile(kCourseSettingsFile, stream));
  // Sectors smaller than the record, so that its chain has a link between two sectors.
  const int32_t sectorSize = 512;
  builder.SetGeometry({64, 256, sectorSize});
  ASSERT_GT(stream.size(), static_cast<size_t>(sectorSize));
  ASSERT_LE(stream.size(), 4u * sectorSize);
  const std::string dir = testenv::MakeTempDir("doc-settings");
  const std::string path = dir + "/password.vcc";
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;
  const std::string whole = testenv::ReadFileBytes(path);
  const CutCourseLayout layout = ReadCutCourseLayout(whole);
  ASSERT_TRUE(layout.ok);
  const CutCourseLayout::Record* record = layout.Find(kCourseSettingsFile);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->length, static_cast<int32_t>(stream.size()));
  const std::vector<int32_t> chain = layout.ChainOf(record->slot);
  ASSERT_GE(chain.size(), 2u);

  enum Part { kData, kRecord, kSlotEntry, kChainEntry, kUnchanged };
  struct Place {
    Part part;
    uint64_t at;
    size_t index;  // byte of its part
  };
  std::vector<Place> places;
  for (size_t i = 0; i < stream.size(); ++i)
    places.push_back({kData, layout.SectorAt(chain[i / sectorSize]) + i % sectorSize, i});
  for (size_t i = 0; i < 320; ++i)
    places.push_back({kRecord, layout.DirectoryByteAt(static_cast<uint64_t>(record->n) * 320 + i), i});
  for (size_t i = 0; i < 4; ++i) places.push_back({kSlotEntry, layout.SlotEntryAt(record->slot) + i, i});
  for (size_t k = 0; k < chain.size(); ++k)
    for (size_t i = 0; i < 4; ++i) places.push_back({kChainEntry, layout.ChainEntryAt(chain[k]) + i, 4 * k + i});
  places.push_back({kUnchanged, 0, 0});
  // The data as laid out in the file is the stream the builder was given.
  std::string laidOut;
  for (const Place& p : places)
    if (p.part == kData) laidOut += whole[p.at];
  ASSERT_EQ(laidOut, stream);

  static const char* const kPartNames[] = {"data", "directory record", "slot entry", "chain entry", "nothing"};
  const std::string changed = dir + "/changed.vcc";
  int refused[5] = {}, renamed = 0;
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(kPartNames[p.part]) + " byte " + std::to_string(p.index) + " changed");
    std::string bytes = whole;
    if (p.part != kUnchanged) bytes[p.at] = static_cast<char>(bytes[p.at] ^ 0x5A);
    testenv::WriteFileBytes(changed, bytes);
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    if (!doc.OnOpenDocument(changed)) {
      EXPECT_EQ(messages.Texts().size(), 1u);
      EXPECT_NE(p.part, kUnchanged) << "the record as written opens";
      ++refused[p.part];
      continue;
    }
    EXPECT_TRUE(messages.Texts().empty());
    // Whatever a changed slot or chain link, slot field or state field now says, it cannot be the
    // settings' chain as written.
    const bool link = p.part == kSlotEntry || p.part == kChainEntry;
    const bool slotOrState = p.part == kRecord && ((p.index >= 268 && p.index < 272) || (p.index >= 280 && p.index < 284));
    EXPECT_FALSE(link || slotOrState) << "opened";
    // The name as the changed record holds it, read from the changed bytes.
    const CutCourseLayout::Record* now = ReadCutCourseLayout(bytes).Find(kCourseSettingsFile);
    CCourseSettings settings;
    settings.m_pPmtFile = &doc.GetCourseFile();
    EXPECT_TRUE(settings.LoadFromCourse());
    settings.UpdateDataChunk(0);
    if (!now) {
      EXPECT_EQ(p.part, kRecord);
      EXPECT_GE(p.index, 8u);
      EXPECT_LE(p.index, 8u + std::string(kCourseSettingsFile).size()) << "a byte of the name or its end";
      ++renamed;
      continue;
    }
    EXPECT_EQ(settings.m_bPasswordRequired, 1);
    EXPECT_EQ(settings.m_nPasswordCheck, 0x2468ACE);
  }
  // The record's data, slot field, state field, length field and every byte of the slot and chain
  // entries have changes that are refused.
  EXPECT_GT(refused[kData], 0);
  EXPECT_GT(refused[kRecord], 0);
  EXPECT_EQ(refused[kSlotEntry], 4);
  EXPECT_EQ(refused[kChainEntry], static_cast<int>(4 * chain.size()));
  EXPECT_EQ(renamed, static_cast<int>(std::string(kCourseSettingsFile).size()) + 1);
  // A byte of the record's data: its check value fails, and the box says so in the system's words.
  std::string bytes = whole;
  const uint64_t last = layout.SectorAt(chain[(stream.size() - 1) / sectorSize]) + (stream.size() - 1) % sectorSize;
  bytes[last] = static_cast<char>(bytes[last] ^ 0x5A);
  testenv::WriteFileBytes(changed, bytes);
  CCorvaneDoc doc;
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(doc.OnOpenDocument(changed));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bad CRC on page chunk: CRS_CFG."});
}

void DocTestPutI32(std::string& bytes, uint64_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<uint64_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// A course whose directory is missing or damaged in any field of any record, or in the slot or
// chain entries of any sub-file it lists, is refused with the one message naming the course,
// never opened with a part missing or an empty window. The damage is written into a builder's
// course through the layout read above.
TEST(CorvaneDoc, ADamagedDirectoryIsRefusedOnce) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef book;
  for (const char* title : {"Welcome", "Tools"}) book.AddPage(title);
  ASSERT_TRUE(builder.AddBook(book));
  std::string settings;
  ASSERT_TRUE(coursebuilder::ChunkStreamBytes({coursebuilder::MakeCourseSettingsChunk(coursebuilder::CourseSettingsDef())},
                                              settings));
  ASSERT_TRUE(builder.AddSubfile(kCourseSettingsFile, settings));
  ASSERT_TRUE(builder.AddSubfile("C:\\media\\long.bin", std::string(700, 'm')));
  const int32_t size = 256;
  builder.SetGeometry({64, 512, size});
  const std::string dir = testenv::MakeTempDir("doc-directory");
  const std::string path = dir + "/course.vcc";
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;
  const std::string whole = testenv::ReadFileBytes(path);
  const CutCourseLayout l = ReadCutCourseLayout(whole);
  ASSERT_TRUE(l.ok);
  ASSERT_GE(l.records.size(), 6u);  // a book, two pages, the settings, the media file, the book list

  int32_t emptySlot = -1;
  for (int32_t s = 0; s < l.slots && emptySlot < 0; ++s)
    if (l.slotTable[static_cast<size_t>(s)] == -1) emptySlot = s;
  int32_t freeSector = -1;
  for (int32_t s = 0; s < l.sectors && freeSector < 0; ++s)
    if (l.chainTable[static_cast<size_t>(s)] == -1) freeSector = s;
  ASSERT_GE(emptySlot, 0);
  ASSERT_GE(freeSector, 0);

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  auto add = [&](const std::string& what, const std::function<void(std::string&)>& change) {
    std::string bytes = whole;
    change(bytes);
    cases.push_back({what, std::move(bytes)});
  };
  // The header's directory slot: each of its bytes, an empty slot, none, a sub-file's slot.
  for (uint64_t i = 0; i < 4; ++i)
    add("directory slot byte " + std::to_string(i), [&](std::string& b) { b[66 + i] = static_cast<char>(b[66 + i] ^ 0x5A); });
  add("directory slot empty", [&](std::string& b) { DocTestPutI32(b, 66, emptySlot); });
  add("no directory slot", [&](std::string& b) { DocTestPutI32(b, 66, -1); });
  add("directory slot of a page", [&](std::string& b) { DocTestPutI32(b, 66, l.records[1].slot); });
  // The first record's tag, byte by byte.
  for (uint64_t i = 0; i < 8; ++i)
    add("first tag byte " + std::to_string(i),
        [&](std::string& b) { b[l.DirectoryByteAt(i)] = static_cast<char>(b[l.DirectoryByteAt(i)] ^ 0x5A); });
  // Every sub-file deleted as the writer deletes: the directory has no live record.
  add("no live record", [&](std::string& b) {
    for (const CutCourseLayout::Record& r : l.records) {
      DocTestPutI32(b, l.DirectoryByteAt(static_cast<uint64_t>(r.n) * 320 + 280), 2);
      DocTestPutI32(b, l.DirectoryByteAt(static_cast<uint64_t>(r.n) * 320 + 268), -1);
      b[l.DirectoryByteAt(static_cast<uint64_t>(r.n) * 320 + 8)] = 0;
      for (int32_t s : l.ChainOf(r.slot)) DocTestPutI32(b, l.ChainEntryAt(s), -1);
      DocTestPutI32(b, l.SlotEntryAt(r.slot), -1);
    }
  });
  // Each field of each live record, and the links of its chain.
  for (const CutCourseLayout::Record& r : l.records) {
    const std::string who = "record " + std::to_string(r.n) + " (" + r.name + ") ";
    const auto field = [&l, n = r.n](uint64_t offset) { return l.DirectoryByteAt(static_cast<uint64_t>(n) * 320 + offset); };
    const std::vector<int32_t> chain = l.ChainOf(r.slot);
    ASSERT_FALSE(chain.empty());
    const CutCourseLayout::Record& other = l.records[r.n == 0 ? 1 : 0];
    for (int32_t state : {0, 2, 3, -1})
      add(who + "state " + std::to_string(state), [&, state](std::string& b) { DocTestPutI32(b, field(280), state); });
    for (int32_t slot : {l.slots, -1, emptySlot, l.directorySlot, other.slot})
      add(who + "slot " + std::to_string(slot), [&, slot](std::string& b) { DocTestPutI32(b, field(268), slot); });
    // Negative, one sector more than the chain has, one sector fewer.
    std::vector<int32_t> lengths = {-1, static_cast<int32_t>(chain.size()) * size + 1};
    if (chain.size() > 1) lengths.push_back(static_cast<int32_t>(chain.size() - 1) * size);
    for (int32_t length : lengths)
        add(who + "length " + std::to_string(length), [&, length](std::string& b) { DocTestPutI32(b, field(272), length); });
    add(who + "name without end", [&](std::string& b) {
      for (uint64_t i = 0; i < 256; ++i) b[field(8 + i)] = 'A';
    });
    add(who + "empty name", [&](std::string& b) { b[field(8)] = 0; });
    for (int32_t head : {freeSector, l.ChainOf(other.slot).front(), l.sectors, -1})
      add(who + "slot entry " + std::to_string(head), [&, head](std::string& b) { DocTestPutI32(b, l.SlotEntryAt(r.slot), head); });
    for (int32_t end : {-1, freeSector, l.ChainOf(other.slot).front(), l.sectors, chain.front()})
      add(who + "last link " + std::to_string(end), [&, end](std::string& b) { DocTestPutI32(b, l.ChainEntryAt(chain.back()), end); });
    if (chain.size() > 1)
      add(who + "first link to itself", [&](std::string& b) { DocTestPutI32(b, l.ChainEntryAt(chain[0]), chain[0]); });
  }

  {
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(messages.Texts().empty());
  }
  const std::string changed = dir + "/changed.vcc";
  for (const Case& c : cases) {
    testenv::WriteFileBytes(changed, c.bytes);
    CCorvaneDoc doc;
    storagetest::MessageRecorder messages;
    EXPECT_FALSE(doc.OnOpenDocument(changed)) << c.what;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can't open " + changed + "."}) << c.what;
    EXPECT_FALSE(doc.GetCourseFile().IsLoaded()) << c.what;
  }

  // A course with no sub-file at all has a directory with no live record.
  coursebuilder::CourseBuilder empty;
  empty.SetGeometry({64, 512, size});
  const std::string emptyPath = dir + "/empty.vcc";
  ASSERT_TRUE(empty.Write(emptyPath, error)) << error;
  ASSERT_TRUE(ReadCutCourseLayout(testenv::ReadFileBytes(emptyPath)).records.empty());
  CCorvaneDoc doc;
  storagetest::MessageRecorder messages;
  EXPECT_FALSE(doc.OnOpenDocument(emptyPath));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Can't open " + emptyPath + "."});
}

// A copy that kept the course's length but not its data: zeros from some sector on. Copies of a
// course zeroed from each of its sectors on, in two orders of writing (the book list last, as
// the builder puts it, and first): each either opens whole or is said once to be damaged, by the
// refusal of the course or by one box while its books are read. What was lost is read here from
// the layout: the directory (a live record's bytes in a zeroed sector), the settings, the book
// list or a book (a sector of its chain zeroed). A copy that lost only pages or the word index
// opens with its books whole; saying what a page lost is the page reader's part.
TEST(CorvaneDoc, ACopyZeroedFromAnySectorOnOpensWholeOrSaysOnceItIsDamaged) {
  coursebuilder::CourseSettingsDef settingsDef;
  settingsDef.backgroundColour = 0x00336699;
  coursebuilder::BookDef first, second;
  first.fileName = "FIRST.NAV";
  first.title = "First";
  first.bookId = 7;
  second.fileName = "SECOND.NAV";
  second.title = "Second";
  second.bookId = 8;
  for (const char* title : {"Welcome", "Tools", "Safety"}) first.AddPage(title).objects.push_back(modeltest::TextChunk(title));
  for (const char* title : {"Practice", "Summary"}) second.AddPage(title).objects.push_back(modeltest::TextChunk(title));
  const std::string list = coursebuilder::BookListText({first.fileName, second.fileName});

  struct Counts {
    int whole = 0, refused = 0, saidWhileReading = 0, directory = 0, settings = 0, bookList = 0, book = 0, pagesOnly = 0;
  };
  Counts counts;
  // Small sectors spread the directory between the sub-files it lists; large ones keep it whole
  // in the first sector, so that the others can lose their data with the directory intact.
  for (const auto& [size, listFirst] : {std::pair{256, false}, {256, true}, {4096, false}, {4096, true}}) {
    SCOPED_TRACE(std::to_string(size) + "-byte sectors, book list written " + (listFirst ? "first" : "last"));
    coursebuilder::CourseBuilder builder;
    ASSERT_TRUE(builder.AddCourseSettings(settingsDef));
    if (listFirst) {
      ASSERT_TRUE(builder.AddSubfile(kBookListName, list));
    }
    ASSERT_TRUE(builder.AddBook(first));
    ASSERT_TRUE(builder.AddBook(second));
    std::string error;
    ASSERT_TRUE(coursebuilder::AddBookWordIndex(builder, second.fileName, error)) << error;
    if (!listFirst) {
      ASSERT_TRUE(builder.AddSubfile(kBookListName, list));
    }
    builder.SetGeometry({64, 1024, size});
    const std::string dir = testenv::MakeTempDir("doc-zeroed");
    const std::string path = dir + "/course.vcc";
    ASSERT_TRUE(builder.Write(path, error)) << error;
    const std::string whole = testenv::ReadFileBytes(path);
    const CutCourseLayout l = ReadCutCourseLayout(whole);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ((whole.size() - l.firstSector) % l.sectorSize, 0u);
    const auto used = static_cast<int32_t>((whole.size() - l.firstSector) / l.sectorSize);
    ASSERT_EQ(l.records.size(), 10u);  // settings, list, two books, five pages, the index

    // The whole course: every book with its pages, in the course's colour, without a word.
    const auto open = [](const std::string& file, std::vector<int32_t>& pages) {
      CCorvaneDoc doc;
      modeltest::TestView view;
      CCourseModel model{&view};
      view.document = &doc;
      view.settings = &model.GetSettings();
      doc.SetView(&view);
      if (!doc.OnOpenDocument(file)) return false;
      model.OpenCourse(&doc);
      for (int32_t b = 0; b < model.GetBooks().GetSize(); ++b) pages.push_back(model.GetBooks().GetAt(b)->GetPageCount());
      EXPECT_EQ(model.GetSettings().m_nBackgroundColour, 0x00336699);
      return true;
    };
    {
      storagetest::MessageRecorder messages;
      std::vector<int32_t> pages;
      ASSERT_TRUE(open(path, pages));
      EXPECT_TRUE(messages.Texts().empty());
      ASSERT_EQ(pages, (std::vector<int32_t>{3, 2}));
    }

    const std::string zeroed = dir + "/zeroed.vcc";
    for (int32_t k = 0; k < used; ++k) {
      SCOPED_TRACE("zeros from sector " + std::to_string(k));
      std::string bytes = whole;
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(l.SectorAt(k)), bytes.end(), '\0');
      ASSERT_EQ(bytes.size(), whole.size());
      // What the zeros took, by the layout: a live record of the directory, or a sector of a
      // sub-file's chain that held some of its bytes.
      bool directoryLost = false;
      for (const CutCourseLayout::Record& r : l.records)
        for (uint64_t at = static_cast<uint64_t>(r.n) * 320; at < static_cast<uint64_t>(r.n + 1) * 320; at += 1)
          if (l.directorySectors[at / l.sectorSize] >= k) directoryLost = true;
      std::vector<std::string> lost;
      for (const CutCourseLayout::Record& r : l.records) {
        const std::vector<int32_t> chain = l.ChainOf(r.slot);
        for (size_t i = 0; i * l.sectorSize < static_cast<uint64_t>(r.length); ++i)
          if (chain[i] >= k) {
            lost.push_back(r.name);
            break;
          }
      }
      const auto has = [&lost](const std::string& name) { return std::find(lost.begin(), lost.end(), name) != lost.end(); };
      const bool courseLost = directoryLost || has(kCourseSettingsFile) || has(kBookListName) || has(first.fileName) ||
                              has(second.fileName);
      counts.directory += directoryLost;
      counts.settings += has(kCourseSettingsFile);
      counts.bookList += has(kBookListName);
      counts.book += has(first.fileName) || has(second.fileName);

      testenv::WriteFileBytes(zeroed, bytes);
      storagetest::MessageRecorder messages;
      std::vector<int32_t> pages;
      const bool opened = open(zeroed, pages);
      if (!courseLost) {
        EXPECT_TRUE(opened);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(pages, (std::vector<int32_t>{3, 2}));
        if (lost.empty())
          ++counts.whole;
        else
          ++counts.pagesOnly;
        continue;
      }
      EXPECT_EQ(messages.Texts().size(), 1u) << (opened ? "opened" : "refused");
      if (opened) {
        ++counts.saidWhileReading;
      } else {
        ++counts.refused;
        if (!messages.Texts().empty()) {
          EXPECT_TRUE(messages.Texts()[0] == "Can't open " + zeroed + "." ||
                      messages.Texts()[0] == std::string("Can't open ") + kCourseSettingsFile + ".")
              << messages.Texts()[0];
        }
      }
    }
  }
  // Every kind of loss came up, and both ways of saying so.
  EXPECT_GT(counts.directory, 0);
  EXPECT_GT(counts.settings, 0);
  EXPECT_GT(counts.bookList, 0);
  EXPECT_GT(counts.book, 0);
  EXPECT_GT(counts.saidWhileReading, 0);
  EXPECT_GT(counts.refused, 0);
  EXPECT_GT(counts.pagesOnly, 0);
  EXPECT_GT(counts.whole, 0);
}

TEST(CorvaneDoc, ClosingWritesNothing) {
  std::string path = SmallCourse("intro.vcc");
  const std::string before = testenv::ReadFileBytes(path);
  {
    CCorvaneDoc doc;
    modeltest::TestView view;
    doc.SetView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.CanCloseFrame());
    doc.OnCloseDocument();
    EXPECT_FALSE(doc.GetCourseFile().IsOpen());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
  }
  {
    // Without a view the course stays open until the document goes.
    CCorvaneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.OnCloseDocument();
    EXPECT_TRUE(doc.GetCourseFile().IsOpen());
  }
  EXPECT_EQ(testenv::ReadFileBytes(path), before);
}

TEST(CorvaneDoc, FrameClosesOnlyWhenTheTestMayEnd) {
  // The view answers 1 when the test may end; 0 or 2 (the learner cancelled) keep it running.
  struct Answering : modeltest::TestView {
    int answer = 0;
    int ended = 0;
    BOOL QueryEndTest() override { return answer; }
    int EndTest(BOOL) override {
      ++ended;
      return 1;
    }
  };
  for (int answer : {0, 1, 2}) {
    Answering view;
    view.answer = answer;
    CCorvaneDoc doc;
    doc.SetView(&view);
    EXPECT_EQ(doc.CanCloseFrame(), answer == 1 ? 1 : 0) << answer;
    EXPECT_EQ(view.ended, answer == 1 ? 1 : 0) << answer;
  }
}

TEST(CorvaneDoc, SaveCommandsAreAlwaysDisabled) {
  EXPECT_FALSE(CCorvaneDoc::IsCommandEnabled(57603));
  EXPECT_FALSE(CCorvaneDoc::IsCommandEnabled(57604));
  EXPECT_TRUE(CCorvaneDoc::IsCommandEnabled(32772));
}

}  // namespace
