/*
 * Checks the section finder against images built in memory, a temporary file and the running test
 * program itself. The damage cases rely on the numbering BuildImage gives to kSections: .text is
 * 1, .data 2, .bss 3 and the name table 4. Reordering or adding sections therefore means changing
 * the indexes used there.
 */
#include "foundation/ElfSection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "foundation/ElfImage_testing.h"
#include "foundation/FileVersion.h"
#include "testsupport/TestEnv.h"

using corvane::ElfError;
using corvane::ElfSectionInfo;
using corvane::FindElfSectionInImage;

namespace {
const std::vector<elftest::Section> kSections = {{".text", "code bytes"}, {".data", "0123456789"}, {".bss", "", 8}};
}

TEST(ElfSection, FindsNamedSectionsIn32And64BitImages) {
  for (bool is64 : {true, false}) {
    elftest::Image img = elftest::BuildImage(kSections, is64);
    ElfSectionInfo info;
    ASSERT_EQ(FindElfSectionInImage(img.bytes, ".data", info), ElfError::None) << is64;
    EXPECT_EQ(img.bytes.substr(info.offset, info.size), "0123456789");
    EXPECT_EQ(FindElfSectionInImage(img.bytes, ".dat", info), ElfError::NoSection);
    EXPECT_EQ(FindElfSectionInImage(img.bytes, ".bss", info), ElfError::NoSection);  // holds no bytes
  }
}

// Each case spoils one thing in a fresh image, so the expected error also pins down which check
// comes first. An image cut to 40 bytes still has its 16-byte identification but not its 64-byte
// header, so it is Damaged and not NotElf.
TEST(ElfSection, DamagedOrForeignImagesAreRefused) {
  using Damage = std::function<void(elftest::Image&)>;
  struct Case {
    const char* what;
    Damage damage;
    ElfError expected;
  };
  // A count of 0xFFF0 needs 4193280 bytes of table, below the parser's own limit, so the file
  // length is what refuses it. A name table cut to 3 bytes ends inside ".text", which the scan
  // meets before .data.
  const Case cases[] = {
      {"too short for an identification", [](elftest::Image& i) { i.bytes.resize(10); }, ElfError::NotElf},
      {"no magic", [](elftest::Image& i) { i.bytes[1] = 'X'; }, ElfError::NotElf},
      {"unknown class", [](elftest::Image& i) { i.bytes[4] = 3; }, ElfError::Unsupported},
      {"big-endian", [](elftest::Image& i) { i.bytes[5] = 2; }, ElfError::Unsupported},
      {"header cut short", [](elftest::Image& i) { i.bytes.resize(40); }, ElfError::Damaged},
      {"section table cut short", [](elftest::Image& i) { i.bytes.resize(i.tableOffset + 100); }, ElfError::Damaged},
      {"table offset past the end", [](elftest::Image& i) { i.Patch(i.shoffField(), i.bytes.size() + 8, 8); },
       ElfError::Damaged},
      {"table offset wraps", [](elftest::Image& i) { i.Patch(i.shoffField(), ~uint64_t{0} - 8, 8); },
       ElfError::Damaged},
      {"entries too small", [](elftest::Image& i) { i.Patch(i.shentsizeField(), 16, 2); }, ElfError::Damaged},
      {"count beyond the file", [](elftest::Image& i) { i.Patch(i.shnumField(), 0xFFF0, 2); }, ElfError::Damaged},
      {"name table index out of range", [](elftest::Image& i) { i.Patch(i.shstrndxField(), 40, 2); },
       ElfError::Damaged},
      {"section offset past the end", [](elftest::Image& i) { i.Patch(i.offsetField(2), i.bytes.size() + 1, 8); },
       ElfError::Damaged},
      {"section size past the end", [](elftest::Image& i) { i.Patch(i.sizeField(2), ~uint64_t{0}, 8); },
       ElfError::Damaged},
      {"name outside the name table", [](elftest::Image& i) { i.Patch(i.nameField(1), 5000, 4); },
       ElfError::Damaged},
      {"name table without its last zero", [](elftest::Image& i) { i.Patch(i.sizeField(4), 3, 8); },
       ElfError::Damaged},
      {"name table past the end", [](elftest::Image& i) { i.Patch(i.offsetField(4), i.bytes.size(), 8); },
       ElfError::Damaged},
  };
  for (const Case& c : cases) {
    // The default 64-bit layout is required here, because the damage functions patch offsets and
    // sizes 8 bytes wide.
    elftest::Image img = elftest::BuildImage(kSections);
    c.damage(img);
    ElfSectionInfo info;
    EXPECT_EQ(FindElfSectionInImage(img.bytes, ".data", info), c.expected) << c.what;
  }
}

TEST(ElfSection, ReadsSectionsOfFilesWithinTheCallersLimit) {
  std::string dir = testenv::MakeTempDir("elf");
  std::string path = dir + "/image";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << elftest::BuildImage(kSections).bytes;
  std::string data;
  EXPECT_EQ(corvane::ReadElfSection(path, ".data", data, 10), ElfError::None);
  EXPECT_EQ(data, "0123456789");
  // .data holds 10 bytes, so 9 is the first limit that fails; data must also lose the bytes of the
  // successful read above.
  EXPECT_EQ(corvane::ReadElfSection(path, ".data", data, 9), ElfError::TooLarge);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(corvane::ReadElfSection(dir + "/missing", ".data", data, 10), ElfError::CannotOpen);
  EXPECT_EQ(corvane::ReadElfSection(dir, ".data", data, 10), ElfError::CannotOpen);  // a folder
}

TEST(ElfSection, TheRunningProgramCarriesItsVersionRecord) {
  std::string data;
  ASSERT_EQ(corvane::ReadElfSection("/proc/self/exe", kVersionSectionName, data, 1 << 16), ElfError::None);
  std::string_view own = OwnVersionRecordBytes();
  // The section may be longer than the record, so just its beginning is compared; this assertion
  // makes sure that much is there.
  ASSERT_GE(data.size(), own.size());
  EXPECT_EQ(data.substr(0, own.size()), own);
}
