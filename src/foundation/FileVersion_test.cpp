/*
 * Drives the version reader in two ways: against the running test program, which carries the
 * record its own build wrote, and against small ELF images built in memory from a sample record. A
 * sample is serialized, placed in a section, written to a scratch file and loaded again, so
 * writer, parser and lookups are checked as one chain. The damaged cases change bytes of a
 * serialized sample at fixed offsets and so depend on the stored layout.
 */
#include "foundation/FileVersion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/ElfImage_testing.h"
#include "testsupport/TestEnv.h"

namespace {

// The project version the build declares, as "a,b,c,d".
std::string DeclaredProjectVersion() {
  // Splits at the dots and pads with zeros, so a declared "1.2" becomes "1,2,0,0"; parts after the
  // fourth are dropped. An empty declaration yields an empty text, which the caller asserts
  // against.
  std::vector<std::string> parts;
  std::stringstream version(CORVANE_DECLARED_VERSION);
  for (std::string p; std::getline(version, p, '.');) parts.push_back(p);
  if (parts.empty()) return "";
  while (parts.size() < 4) parts.push_back("0");
  return parts[0] + "," + parts[1] + "," + parts[2] + "," + parts[3];
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = testenv::MakeTempDir("version") + "/" + name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a caller loads it.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

VersionRecord SampleRecord() {
  VersionRecord r;
  r.fixed.signature = kFixedFileInfoSignature;
  // Each 32-bit half holds two version numbers, the earlier one in the upper 16 bits: 0x00020003
  // and 0x00040005 read as "2,3,4,5".
  r.fixed.fileVersionMS = 0x00020003;
  r.fixed.fileVersionLS = 0x00040005;
  r.fixed.productVersionMS = 0x00070000;
  r.fixed.productVersionLS = 0x00000001;
  r.translations = {0x040904B0, 0x040704E4};
  r.tables = {{0x040904B0, {{"ProductName", "Sample"}, {"Comments", ""}}}, {0x040704E4, {{"ProductName", "Muster"}}}};
  return r;
}

std::string ElfWithSection(const std::string& sectionBytes) {
  return elftest::BuildImage({{".text", "code"}, {kVersionSectionName, sectionBytes}}).bytes;
}

}  // namespace

TEST(FileVersionInfo, ReadsTheRecordTheBuildWroteIntoThisProgram) {
  std::string declared = DeclaredProjectVersion();
  ASSERT_FALSE(declared.empty());
  CFileVersionInfo info;
  ASSERT_EQ(info.Load("/proc/self/exe"), 1);
  EXPECT_EQ(info.GetFileVersionText(), declared);
  EXPECT_EQ(info.GetProductVersionText(), declared);
  EXPECT_EQ(info.GetTranslation(), 0x040904E4u);
  EXPECT_EQ(info.GetString("CompanyName"), "HalvenWorks");
  EXPECT_EQ(info.GetString("productname"), "Corvane");  // names compare without case
  std::string dotted = declared;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  EXPECT_EQ(info.GetString("FileVersion"), dotted);
  EXPECT_EQ(info.GetString("NoSuchValue"), "");
  EXPECT_EQ(info.GetString("CompanyName", 0x040704E4), "");  // a translation the file lacks
  FixedFileInfo fixed;
  ASSERT_EQ(info.GetFixedInfo(fixed), 1);
  EXPECT_EQ(fixed.signature, kFixedFileInfoSignature);
}

TEST(FileVersionInfo, NothingBeforeLoadAndAfterFree) {
  CFileVersionInfo info;
  FixedFileInfo fixed;
  auto expectEmpty = [&] {
    EXPECT_EQ(info.GetString("CompanyName"), "");
    EXPECT_EQ(info.GetFixedInfo(fixed), 0);
    EXPECT_EQ(info.GetFileVersionText(), "");
    EXPECT_EQ(info.GetProductVersionText(), "");
    EXPECT_EQ(info.GetTranslation(), 0u);
  };
  expectEmpty();
  ASSERT_EQ(info.Load("/proc/self/exe"), 1);
  info.Free();
  expectEmpty();
}

TEST(FileVersionInfo, RecordOfAnotherFileWithSecondTranslation) {
  CFileVersionInfo info;
  ASSERT_EQ(info.Load(WriteFile("sample", ElfWithSection(SerializeVersionRecord(SampleRecord())))), 1);
  EXPECT_EQ(info.GetFileVersionText(), "2,3,4,5");
  EXPECT_EQ(info.GetProductVersionText(), "7,0,0,1");
  EXPECT_EQ(info.GetTranslation(), 0x040904B0u);
  EXPECT_EQ(info.GetString("ProductName"), "Sample");
  EXPECT_EQ(info.GetString("ProductName", 0x040704E4), "Muster");
}

TEST(FileVersionInfo, FilesWithoutAWholeRecordFailAndKeepNothing) {
  const std::string good = SerializeVersionRecord(SampleRecord());
  // Bytes 8 to 11 hold the record's declared size, lowest byte first, so 0x0102 would put 02 at
  // offset 8 and 01 at offset 9.
  auto withSize = [&](uint32_t size) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string fileBytes;
  };
  VersionRecord noTranslation = SampleRecord();
  // The tables stay filled, so the refusal comes from the empty translation list alone.
  noTranslation.translations.clear();
  std::string badSignature = good;
  // Byte 12 is the first one after the size field and belongs to the fixed signature; one flipped
  // bit makes it differ from kFixedFileInfoSignature.
  badSignature[12] ^= 1;
  const Case cases[] = {
      {"empty file", ""},
      {"text file", "just some text that is no program\n"},
      {"program without a record", elftest::BuildImage({{".text", "code"}}).bytes},
      {"wrong magic", ElfWithSection("XXXX" + good.substr(4))},
      {"declared size past the section", ElfWithSection(withSize(static_cast<uint32_t>(good.size()) + 1))},
      {"declared size cuts a string", ElfWithSection(withSize(static_cast<uint32_t>(good.size()) - 3))},
      {"declared size huge", ElfWithSection(withSize(0xFFFFFFF0u))},
      {"record cut short", ElfWithSection(good.substr(0, 40))},
      {"bad fixed signature", ElfWithSection(badSignature)},
      {"no translation", ElfWithSection(SerializeVersionRecord(noTranslation))},
  };
  for (const Case& c : cases) {
    CFileVersionInfo info;
    // A good record is loaded first, so the empty answers below show that a failed Load also drops
    // what an earlier one kept.
    ASSERT_EQ(info.Load("/proc/self/exe"), 1);
    EXPECT_EQ(info.Load(WriteFile("bad", c.fileBytes)), 0) << c.what;
    EXPECT_EQ(info.GetFileVersionText(), "") << c.what;
    EXPECT_EQ(info.GetString("CompanyName"), "") << c.what;
  }
  CFileVersionInfo info;
  EXPECT_EQ(info.Load(testenv::MakeTempDir("version") + "/missing"), 0);
}

TEST(FileVersionInfo, RecordSurvivesPaddingAfterIt) {
  // Sections may be padded by the tool chain; the record's own size decides.
  std::string padded = SerializeVersionRecord(SampleRecord()) + std::string(24, '\0');
  VersionRecord parsed;
  ASSERT_TRUE(ParseVersionRecord(padded, parsed));
  EXPECT_EQ(parsed.tables.size(), 2u);
  // An empty value stays an entry of its own. GetString could not show this, as it gives "" for an
  // absent name too.
  EXPECT_EQ(parsed.tables[0].strings[1].name, "Comments");
  EXPECT_EQ(parsed.tables[0].strings[1].value, "");
  EXPECT_EQ(parsed.translations, SampleRecord().translations);
}
