/*
 * Checks CExeHeader against small ELF images built in memory and saved to a temporary folder. The
 * usual path is that Save writes the image, Open reads it, files are added, extracted or removed,
 * and the result is compared with the raw bytes on disk or after a second Open, so that right
 * values in memory alone are not enough. Damaged inputs are made by patching or cutting the
 * image's bytes. ExeHeaderWithFiles starts each test from an executable that already carries three
 * files.
 */
#include "storage/ExeHeader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "foundation/ElfImage_testing.h"
#include "storage/AppendedFile.h"
#include "storage/AppendedTestData.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using namespace appendedtest;

namespace {

// A small position-independent executable: header, code, the directory section (empty), the
// section names, and the section table at the end.
struct Elf : elftest::Image {
  // Section 0 is the reserved empty one that begins an ELF section table, so the directory is 2
  // and the names are 3.
  static constexpr size_t kDir = 2, kNames = 3;  // .text is section 1
  static constexpr size_t kTextSize = 0x1C0;
  // The file header takes 64 bytes and the code 0x1C0 (448), so the directory starts at 512. The
  // image builder has to place the sections in that order for this to hold.
  size_t dirOffset = 64 + kTextSize;

  explicit Elf(size_t dirSize = adir::kSectionSize)
      : elftest::Image(elftest::BuildImage(
            {{".text", Pattern(kTextSize, 1)}, {".afile2", DirImage("EMPTY", {}, dirSize)}})) {
    Patch(16, 3, 2);  // type: position-independent executable
  }
  // The names come straight after a directory of the standard size, so the result holds only for
  // an image built with the default dirSize.
  size_t namesOffset() const { return dirOffset + adir::kSectionSize; }
  // In a 64-bit section header the 4-byte type follows the 4-byte name index.
  size_t typeField(size_t i) const { return nameField(i) + 4; }
  // The image replaces as many bytes as it has itself, so the file keeps its length and later
  // offsets stay valid.
  void SetDirectory(const std::string& image) { bytes.replace(dirOffset, image.size(), image); }
  // Entries for files of the given sizes carried behind the file, back to back.
  std::vector<Entry> Behind(const std::vector<std::pair<std::string, size_t>>& files) const {
    // In an image of N bytes, sizes 3 and 5 give entries at N and N + 3. Only entries are made;
    // the caller has to put the data itself behind the image.
    std::vector<Entry> out;
    size_t at = bytes.size();
    for (const auto& [name, size] : files) {
      out.push_back({name, static_cast<uint32_t>(at), static_cast<uint32_t>(size)});
      at += size;
    }
    return out;
  }
};

std::string SectionBytes(const std::string& file, size_t offset, size_t size) {
  return testenv::ReadFileBytes(file).substr(offset, size);
}

class ExeHeaderTest : public ::testing::Test {
 protected:
  // exe is built from dir, so dir has to be declared first.
  std::string dir = testenv::MakeTempDir("exe");
  std::string exe = dir + "/player";
  Elf elf;

  void Save(const std::string& extra = "") { WriteFile(exe, elf.bytes + extra); }
  std::string Source(const std::string& name, const std::string& bytes) {
    std::string p = dir + "/" + name;
    fs::create_directories(fs::path(p).parent_path());
    WriteFile(p, bytes);
    return p;
  }
  uint64_t Length() const { return fs::file_size(exe); }
};

TEST_F(ExeHeaderTest, FindsAnEmptyDirectoryThroughTheSectionHeaders) {
  Save();
  CExeHeader h;
  EXPECT_EQ(h.GetState(), CExeHeader::kStateClosed);
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  EXPECT_EQ(h.GetState(), CExeHeader::kStateEmpty);
  EXPECT_EQ(h.GetEntryCount(), 0u);
  EXPECT_EQ(h.GetImageEnd(), elf.bytes.size());
  EXPECT_EQ(h.GetDirectorySection().offset, elf.dirOffset);
  EXPECT_EQ(h.GetDirectorySection().size, adir::kSectionSize);
  corvane::ElfSectionInfo text;
  ASSERT_EQ(h.FindSection(".text", text), 1);
  EXPECT_EQ(text.offset, 64u);
  EXPECT_EQ(text.size, Elf::kTextSize);
  EXPECT_EQ(h.FindSection(".data", text), 0);
  EXPECT_EQ(h.FindEntry("anything"), nullptr);
  h.Close();
  EXPECT_EQ(h.GetState(), CExeHeader::kStateClosed);
  // Close drops the file, so even a section found a moment ago is no longer to be had.
  EXPECT_EQ(h.FindSection(".text", text), 0);
}

TEST_F(ExeHeaderTest, DamagedOrForeignFilesAreRefused) {
  using Mutate = std::function<void(Elf&)>;
  // Each case spoils one thing in a good image and names the code Open must give. Byte 13 of the
  // names is the 2 of .afile2 (a zero, .text, another zero, then the name), so setting it to 3
  // hides the section. A count of 31 needs 12 + 31 x 264 = 8,196 bytes and the section has 8,192.
  // Entry a starts at the file's end, so its one byte lies outside. Type 8 marks a section that
  // takes no space in the file.
  struct Case {
    const char* what;
    Mutate mutate;
    int code;
  } cases[] = {
      {"shorter than a file header", [](Elf& e) { e.bytes.resize(40); }, CExeHeader::kShortHeader},
      {"a Windows executable", [](Elf& e) { e.bytes.replace(0, 4, std::string("MZ\x90\0", 4)); },
       CExeHeader::kNoSignature},
      {"32-bit", [](Elf& e) { e.bytes[4] = 1; }, CExeHeader::kNotExecutable},
      {"big-endian", [](Elf& e) { e.bytes[5] = 2; }, CExeHeader::kNotExecutable},
      {"relocatable object", [](Elf& e) { e.Patch(16, 1, 2); }, CExeHeader::kNotExecutable},
      {"section table cut short", [](Elf& e) { e.bytes.resize(e.tableOffset + 2 * 64 + 10); },
       CExeHeader::kNoSectionTable},
      {"section table past the end", [](Elf& e) { e.Patch(e.shoffField(), e.bytes.size(), 8); },
       CExeHeader::kNoSectionTable},
      {"section table offset wraps", [](Elf& e) { e.Patch(e.shoffField(), ~uint64_t{0} - 16, 8); },
       CExeHeader::kNoSectionTable},
      {"section count beyond the file", [](Elf& e) { e.Patch(e.shnumField(), 0xFFFF, 2); },
       CExeHeader::kNoSectionTable},
      {"section count of zero", [](Elf& e) { e.Patch(e.shnumField(), 0, 2); }, CExeHeader::kNoSectionTable},
      {"short section headers", [](Elf& e) { e.Patch(e.shentsizeField(), 40, 2); }, CExeHeader::kNoSectionTable},
      {"names index out of range", [](Elf& e) { e.Patch(e.shstrndxField(), 9, 2); }, CExeHeader::kNoSectionTable},
      {"names past the end", [](Elf& e) { e.Patch(e.offsetField(Elf::kNames), e.bytes.size() + 1, 8); },
       CExeHeader::kNoSectionTable},
      {"section name past the names", [](Elf& e) { e.Patch(e.nameField(Elf::kDir), 0x7FFFFFFF, 4); },
       CExeHeader::kNoSectionTable},
      {"directory offset past the end", [](Elf& e) { e.Patch(e.offsetField(Elf::kDir), e.bytes.size() + 100, 8); },
       CExeHeader::kNoSectionTable},
      {"directory size past the end", [](Elf& e) { e.Patch(e.sizeField(Elf::kDir), ~uint64_t{0}, 8); },
       CExeHeader::kNoSectionTable},
      {"no section table", [](Elf& e) { e.Patch(e.shoffField(), 0, 8); }, CExeHeader::kNoDirectory},
      {"no directory section", [](Elf& e) { e.bytes[e.namesOffset() + 13] = '3'; }, CExeHeader::kNoDirectory},
      {"directory without file data", [](Elf& e) { e.Patch(e.typeField(Elf::kDir), 8, 4); },
       CExeHeader::kNoDirectory},
      {"directory smaller than its header", [](Elf& e) { e.Patch(e.sizeField(Elf::kDir), 8, 8); },
       CExeHeader::kNoDirectory},
      {"unknown status", [](Elf& e) { e.SetDirectory(DirImage("BUSY", {})); }, CExeHeader::kNoDirectory},
      {"count beyond the section", [](Elf& e) { e.SetDirectory(DirImage("FILLED", {}, 8192, 31)); },
       CExeHeader::kNoDirectory},
      {"entry past the end of the file",
       [](Elf& e) { e.SetDirectory(DirImage("FILLED", {{"a", static_cast<uint32_t>(e.bytes.size()), 1}})); },
       CExeHeader::kNoDirectory},
      {"entries out of order",
       [](Elf& e) { e.SetDirectory(DirImage("FILLED", {{"a", 200, 100}, {"b", 100, 50}})); },
       CExeHeader::kNoDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new image for each round, so damage from one case does not reach the next.
    Elf damaged;
    c.mutate(damaged);
    WriteFile(exe, damaged.bytes);
    CExeHeader h;
    EXPECT_EQ(h.Open(exe.c_str()), c.code);
    EXPECT_EQ(h.GetState(), CExeHeader::kStateClosed);
    // The image end is set only when all checks have passed, so a refused file leaves it at 0.
    EXPECT_EQ(h.GetImageEnd(), 0u);
  }

  CExeHeader h;
  EXPECT_EQ(h.Open((dir + "/missing").c_str()), CExeHeader::kCannotOpen);
  EXPECT_EQ(h.Open(dir.c_str()), CExeHeader::kCannotOpen);
  EXPECT_EQ(h.Open(nullptr), CExeHeader::kCannotOpen);
}

TEST_F(ExeHeaderTest, AddsFilesBackToBackUnderTheirNames) {
  Save();
  std::string course = Pattern(3000, 2);
  std::string second = Pattern(70000, 3);  // more than one copy block
  std::string coursePath = Source("C:\\work\\course.vcc", course);  // one file name on this system
  std::string secondPath = Source("sub/b.bin", second);
  const uint64_t imageEnd = elf.bytes.size();

  CExeHeader h;
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  ASSERT_EQ(h.AddAFile(coursePath.c_str()), 0);
  ASSERT_EQ(h.AddAFile(secondPath.c_str()), 0);
  EXPECT_EQ(h.GetState(), CExeHeader::kStateFilesAppended);
  // Adding the second file must not move the image end; it stays at the first file's offset.
  EXPECT_EQ(h.GetImageEnd(), imageEnd);
  h.Close();

  EXPECT_EQ(Length(), imageEnd + 3000 + 70000);
  std::string file = testenv::ReadFileBytes(exe);
  // Everything before and behind the directory section must be unchanged; the section itself is
  // the only part of the image that adding rewrites.
  EXPECT_EQ(file.substr(0, elf.dirOffset), elf.bytes.substr(0, elf.dirOffset));
  size_t dirEnd = elf.dirOffset + adir::kSectionSize;
  EXPECT_EQ(file.substr(dirEnd, imageEnd - dirEnd), elf.bytes.substr(dirEnd));
  EXPECT_EQ(file.substr(imageEnd, 3000), course);
  EXPECT_EQ(file.substr(imageEnd + 3000), second);
  // Eight bytes of status, then the count 2 in little-endian order.
  EXPECT_EQ(file.substr(elf.dirOffset, 12), std::string("FILLED\0\0\2\0\0\0", 12));

  ASSERT_EQ(h.Open(exe.c_str()), 0);
  ASSERT_EQ(h.GetEntryCount(), 2u);
  EXPECT_EQ(h.GetImageEnd(), imageEnd);
  const ADirEntry* a = h.FindEntry("course.vcc");
  const ADirEntry* b = h.FindEntry("b.bin");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->offset, imageEnd);
  EXPECT_EQ(a->size, 3000u);
  EXPECT_EQ(b->offset, imageEnd + 3000);
  EXPECT_EQ(b->size, 70000u);
  h.Close();

  // What a packaged program would see: its section's bytes as its directory, itself as the file.
  CAppendedFileReader reader(SectionBytes(exe, elf.dirOffset, adir::kSectionSize), exe);
  EXPECT_EQ(reader.GetFileCount(), 2);
  EXPECT_STREQ(reader.GetFirstFileName(), "course.vcc");
  ASSERT_EQ(reader.Open("b.bin"), 1);
  std::string back(70000, '\0');
  EXPECT_EQ(reader.Read(back.data(), back.size() + 10), 70000);
  EXPECT_EQ(back, second);
}

TEST_F(ExeHeaderTest, AFullDirectoryTakesNoMore) {
  // 12 + 30 x 264 = 7,932 bytes fit 8,192; a 31st entry would need 8,196.
  struct Case {
    size_t present;
    int code;
  } cases[] = {{29, 0}, {30, CExeHeader::kDirectoryFull}};
  std::string add = Source("extra.vcc", "extra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present);
    // SetDirectory changed the fixture's image in the round before, so it is rebuilt.
    elf = Elf();
    std::vector<std::pair<std::string, size_t>> files;
    for (size_t i = 0; i < c.present; ++i) files.push_back({"f" + std::to_string(i), 1});
    elf.SetDirectory(DirImage("FILLED", elf.Behind(files)));
    // One byte of data for each one-byte entry, so that the last entry ends exactly at the file's
    // end.
    Save(std::string(c.present, 'd'));
    uint64_t before = Length();

    CExeHeader h;
    ASSERT_EQ(h.Open(exe.c_str()), 0);
    EXPECT_EQ(h.AddAFile(add.c_str()), c.code);
    EXPECT_EQ(h.GetEntryCount(), c.code == 0 ? c.present + 1 : c.present);
    h.Close();
    // The five bytes are the word extra. A refused file must leave the length alone, as the
    // directory is checked before anything is copied.
    EXPECT_EQ(Length(), c.code == 0 ? before + 5 : before);
  }
}

TEST_F(ExeHeaderTest, AddWithoutADirectoryShowsWhy) {
  std::string add = Source("a.vcc", "a");
  elf.SetDirectory(DirImage("BUSY", {}));
  Save();
  CExeHeader h;
  // The failed Open leaves m_ADir empty, which is what AddAFile looks at.
  ASSERT_EQ(h.Open(exe.c_str()), CExeHeader::kNoDirectory);
  testing::internal::CaptureStderr();
  EXPECT_EQ(h.AddAFile(add.c_str()), CExeHeader::kNoDirectoryRead);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("| CExeHeader::AddAFile() m_ADirHeader is NULL. |"), std::string::npos) << err;
  EXPECT_EQ(Length(), elf.bytes.size());
}

TEST_F(ExeHeaderTest, AddRefusesWhatItCannotReadOrRecord) {
  Save();
  CExeHeader h;
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  EXPECT_EQ(h.AddAFile((dir + "/missing").c_str()), CExeHeader::kCannotOpen);
  h.Close();

  // Offsets are stored in 32 bits: behind an executable of more than 4 GiB nothing can be recorded.
  ASSERT_EQ(::truncate(exe.c_str(), (uint64_t{1} << 32) + 10), 0);  // sparse
  std::string add = Source("a.vcc", "abc");
  // Open still works, since the headers and the directory lie at their old places in the
  // lengthened file.
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  EXPECT_EQ(h.AddAFile(add.c_str()), CExeHeader::kCannotRecord);
  EXPECT_EQ(h.GetEntryCount(), 0u);
  h.Close();
  // The check comes before the copy, so not one byte was appended.
  EXPECT_EQ(Length(), (uint64_t{1} << 32) + 10);
}

class ExeHeaderWithFiles : public ExeHeaderTest {
 protected:
  // "a" is smaller than 1,024 bytes, "b" and "c" larger; "c" spans several copy blocks.
  std::vector<std::pair<std::string, std::string>> files = {
      {"a", Pattern(500, 11)}, {"b", Pattern(3000, 12)}, {"c", Pattern(140000, 13)}};
  uint64_t imageEnd = 0;

  void SetUp() override {
    Save();
    imageEnd = elf.bytes.size();
    // h goes out of scope at the end of SetUp and closes the file, so each test opens it afresh.
    CExeHeader h;
    ASSERT_EQ(h.Open(exe.c_str()), 0);
    for (const auto& [name, bytes] : files) ASSERT_EQ(h.AddAFile(Source(name, bytes).c_str()), 0);
  }
  std::string Content(const std::string& name) const {
    for (const auto& [n, bytes] : files)
      if (n == name) return bytes;
    return {};
  }
};

TEST_F(ExeHeaderWithFiles, ExtractCopiesAnEntry) {
  CExeHeader h;
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  std::string out = dir + "/c.out";
  ASSERT_EQ(h.Extract("c", out.c_str()), 1);
  EXPECT_EQ(testenv::ReadFileBytes(out), Content("c"));
  // The entry is looked up before the destination is touched, so no file appears.
  EXPECT_EQ(h.Extract("d", (dir + "/d.out").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir + "/d.out"));
  EXPECT_EQ(h.Extract("a", (dir + "/none/a.out").c_str()), 0);

  // An empty file can be recorded, but extracting it fails without leaving a file.
  std::string empty = Source("empty", "");
  ASSERT_EQ(h.AddAFile(empty.c_str()), 0);
  EXPECT_EQ(h.Extract("empty", (dir + "/empty.out").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir + "/empty.out"));
}

TEST_F(ExeHeaderWithFiles, ExtractWithDialogAsksForTheDestination) {
  // A cancelled dialog gives 0 just as a saved file does, so written is needed to tell the two
  // apart.
  struct Case {
    const char* what;
    bool open;
    const char* name;
    bool answer;
    std::string destination;
    int code;
    bool written;
  } cases[] = {
      {"nothing open", false, "b", true, dir + "/x1", CExeHeader::kCannotOpen, false},
      {"cancelled", true, "b", false, dir + "/x2", 0, false},
      {"saved", true, "b", true, dir + "/x3", 0, true},
      {"no such entry", true, "z", true, dir + "/x4", CExeHeader::kExtractFailed, false},
      {"destination cannot be made", true, "b", true, dir + "/none/x5", CExeHeader::kExtractFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string proposed, filter;
    // The chooser refers to this round's variables and is replaced in the next round before
    // ExtractWithDialog runs.
    CExeHeader::SetSaveFileChooser([&](const std::string& p, const std::string& f, std::string& path) {
      proposed = p;
      filter = f;
      path = c.destination;
      return c.answer;
    });
    CExeHeader h;
    if (c.open) {
      ASSERT_EQ(h.Open(exe.c_str()), 0);
    }
    EXPECT_EQ(h.ExtractWithDialog(c.name), c.code);
    if (c.open) {
      // The dialog comes before the name is looked up, so the proposal arrives even for z, which
      // has no entry.
      EXPECT_EQ(proposed, c.name);
      EXPECT_EQ(filter, "Any Files (*.*)|*.*||");
    }
    EXPECT_EQ(fs::exists(c.destination), c.written);
    if (c.written) {
      EXPECT_EQ(testenv::ReadFileBytes(c.destination), Content("b"));
    }
  }
  // The chooser outlives the test, and the last one refers to variables of a finished loop round,
  // so it has to be taken out.
  CExeHeader::SetSaveFileChooser(nullptr);

  // A directory that is empty has nothing to extract.
  Elf bare;
  WriteFile(exe, bare.bytes);
  CExeHeader h;
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  EXPECT_EQ(h.ExtractWithDialog("b"), CExeHeader::kCannotOpen);
}

TEST_F(ExeHeaderWithFiles, RemovingMovesTheLaterFilesDown) {
  struct Case {
    const char* remove;
    std::vector<std::string> left;
  } cases[] = {
      {"a", {"b", "c"}},       // smaller than 1,024 bytes
      {"b", {"a", "c"}},       // in the middle
      {"c", {"a", "b"}},       // the last one: only cut off
      {"x", {"a", "b", "c"}},  // not there: nothing changes
  };
  std::string packaged = testenv::ReadFileBytes(exe);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    WriteFile(exe, packaged);
    CExeHeader h;
    ASSERT_EQ(h.Open(exe.c_str()), 0);
    EXPECT_EQ(h.RemoveAFile(c.remove), 0);
    h.Close();

    ASSERT_EQ(h.Open(exe.c_str()), 0);
    ASSERT_EQ(h.GetEntryCount(), c.left.size());
    // at walks over the files that remain. With b removed, a lies at imageEnd, c at imageEnd +
    // 500, and the file ends at imageEnd + 140,500.
    uint64_t at = imageEnd;
    std::string file = testenv::ReadFileBytes(exe);
    for (size_t i = 0; i < c.left.size(); ++i) {
      const ADirEntry& e = h.GetEntries()[i];
      std::string expected = Content(c.left[i]);
      EXPECT_EQ(e.name, c.left[i]);
      EXPECT_EQ(e.offset, at);
      EXPECT_EQ(e.size, expected.size());
      EXPECT_TRUE(file.compare(e.offset, e.size, expected) == 0) << e.name;
      at += expected.size();
    }
    EXPECT_EQ(file.size(), at);
    // Outside its directory the image is untouched.
    size_t dirEnd = elf.dirOffset + adir::kSectionSize;
    EXPECT_EQ(file.substr(0, elf.dirOffset), packaged.substr(0, elf.dirOffset));
    EXPECT_EQ(file.substr(dirEnd, imageEnd - dirEnd), packaged.substr(dirEnd, imageEnd - dirEnd));
    // Two left means one was removed, and the freed slot is then the last, number 2, because later
    // records move up a place.
    if (c.left.size() == 2) {
      // The freed slot keeps its bytes but loses the start of its name.
      EXPECT_EQ(file.substr(elf.dirOffset + adir::EntryPos(2), 12), std::string(12, '\0'));
      // Only the first 12 bytes of the slot are cleared; the size field stays as it was before the
      // removal.
      EXPECT_EQ(file.substr(elf.dirOffset + adir::EntryPos(2) + adir::kEntrySizePos, 4),
                packaged.substr(elf.dirOffset + adir::EntryPos(2) + adir::kEntrySizePos, 4));
    }
  }
}

TEST_F(ExeHeaderWithFiles, RemovingEveryFileCutsBackToTheImage) {
  CExeHeader h;
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  // In turn these are the one in the middle, the one in front, and the only one left, which needs
  // no move.
  for (const char* name : {"b", "a", "c"}) EXPECT_EQ(h.RemoveAFile(name), 0);
  EXPECT_EQ(h.GetState(), CExeHeader::kStateEmpty);
  h.Close();

  EXPECT_EQ(Length(), imageEnd);
  std::string file = testenv::ReadFileBytes(exe);
  // The status stays FILLED with a count of 0; GetState and GetImageEnd treat this like an empty
  // directory.
  EXPECT_EQ(file.substr(elf.dirOffset, 12), std::string("FILLED\0\0\0\0\0\0", 12));
  ASSERT_EQ(h.Open(exe.c_str()), 0);
  EXPECT_EQ(h.GetEntryCount(), 0u);
  EXPECT_EQ(h.GetImageEnd(), imageEnd);
  CAppendedFileReader reader(file.substr(elf.dirOffset, adir::kSectionSize), exe);
  EXPECT_EQ(reader.GetFileCount(), 0);
  EXPECT_EQ(reader.GetFirstFileName(), nullptr);
}

}  // namespace
