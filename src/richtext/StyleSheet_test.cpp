/*
 * Checks the process-wide style store and the sheet file that fills and saves it, through files in
 * a temporary directory and hand-built record bytes. Opening a sheet loads the store, and its
 * destructor writes the store back unless saving is switched off, so the scope of each sheet
 * object is part of the test. The store outlives the sheets and the tests, which is why the
 * fixture empties it first. A last test pins the answers of the text control library when no
 * library is present.
 */
#include "richtext/StyleSheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "richtext/TextControlLibrary.h"
#include "testsupport/TestEnv.h"

namespace richtext {
namespace {

// Fields not named here keep the record's defaults, including an in-use flag that is on: the
// saving test relies on these records being written.
StyleRecord Named(const std::string& name, int32_t kind, int32_t pointSize = 10) {
  StyleRecord s;
  s.name = name;
  s.kind = kind;
  s.pointSize = pointSize;
  return s;
}

// A style record written byte by byte: in use, the name, the kind, the typeface and the size
// at their offsets, zeros elsewhere.
std::string RecordBytes(const std::string& name, int32_t kind, int32_t pointSize) {
  std::string r(192, '\0');
  r[0] = 1;
  // Replacing as many bytes as the name has keeps the record at 192 bytes and leaves the zeros
  // behind the name as its end.
  r.replace(4, name.size(), name);
  r[68] = static_cast<char>(kind);
  r.replace(72, 5, "Arial");
  // Only one byte of the number is set, so this helper suits values from 0 to 127.
  r[104] = static_cast<char>(pointSize);
  return r;
}

// Every test starts with an empty store, its own directory and a capture of message boxes, so a
// refusal can be checked by its text.
class StyleSheetTest : public ::testing::Test {
 protected:
  // The store belongs to the process, so entries of an earlier test would otherwise still be
  // there. A capacity of 0 asks for the default of two.
  void SetUp() override { CStyleStore::Global().Allocate(0); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const platform::MessageBoxRequest& box : captured.boxes) out.push_back(box.text);
    return out;
  }
  std::string dir = testenv::MakeTempDir("styles");
  testing_support::CapturedMessages captured;
};

// Trailing bytes, a third record cut short, are ignored; the trace says where the file ends
// too early: behind the two whole records of 192 bytes.
TEST_F(StyleSheetTest, AFileOfTwoRecordsGivesTwoStylesAndTrailingBytesAreIgnored) {
  const std::string monitorPath = dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  // The monitor has to be bound and named in the environment before a sheet is opened, because the
  // trace is sent while the file is read.
  testing_support::MonitorEnv env(&monitorPath);
  const std::string two = RecordBytes("Heading", 2, 14) + RecordBytes("Emphasis", 1, 11);
  // The first round reads 384 bytes and the second 484, which is two records and 100 bytes over.
  // Finding two entries again in the second round also shows that opening replaces the store's
  // content instead of adding to it.
  for (const std::string& bytes : {two, two + std::string(100, 'x')}) {
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/sheet.sty", bytes));
    CStyleSheetFile sheet(dir + "/sheet.sty");
    // Without this the destructor would write the store back over the file under test.
    sheet.SetSaveOnClose(0);
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("Style sheet: ");
    if (bytes.size() == two.size()) {
      EXPECT_FALSE(traced) << *traced;
    } else {
      ASSERT_TRUE(traced);
      EXPECT_EQ(*traced, "Style sheet: a record damaged at offset 384 (needs 192 bytes at offset 384, 100 remain)");
    }
    const CStyleStore& store = CStyleStore::Global();
    ASSERT_EQ(store.Count(), 2u) << bytes.size();
    EXPECT_EQ(store.Entries()[0].name, "Heading");
    EXPECT_EQ(store.Entries()[0].kind, 2);
    EXPECT_EQ(store.Entries()[0].typeface, "Arial");
    EXPECT_EQ(store.Entries()[0].pointSize, 14);
    EXPECT_EQ(store.Entries()[1].name, "Emphasis");
    EXPECT_EQ(store.Entries()[1].kind, 1);
  }
}

TEST_F(StyleSheetTest, AnEmptyOrMissingFileGivesAnEmptyStoreOfCapacityTwo) {
  // An entry is put in first, so that a count of 0 proves the empty file cleared the store.
  CStyleStore::Global().Add(Named("Left over", 2));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/empty.sty", ""));
  {
    CStyleSheetFile sheet(dir + "/empty.sty");
    sheet.SetSaveOnClose(0);
    EXPECT_EQ(CStyleStore::Global().Count(), 0u);
    EXPECT_EQ(CStyleStore::Global().Capacity(), 2u);
  }
  CStyleStore::Global().Add(Named("Left over", 2));
  {
    CStyleSheetFile sheet(dir + "/new.sty");
    // With saving off, the file found below can only come from opening the sheet, not from closing
    // it.
    sheet.SetSaveOnClose(0);
    EXPECT_EQ(CStyleStore::Global().Count(), 0u);
  }
  struct stat st {};
  EXPECT_EQ(::stat((dir + "/new.sty").c_str(), &st), 0) << "a missing sheet is created";
}

TEST_F(StyleSheetTest, AFileThatCannotBeOpenedLeavesTheStoreAsItWas) {
  CStyleStore::Global().Add(Named("Kept", 2));
  // The folder does not exist, so the file can be neither opened nor created.
  CStyleSheetFile sheet(dir + "/no/such/folder/sheet.sty");
  sheet.SetSaveOnClose(0);
  ASSERT_EQ(CStyleStore::Global().Count(), 1u);
  EXPECT_EQ(CStyleStore::Global().Entries()[0].name, "Kept");
}

TEST_F(StyleSheetTest, ClosingSavesTheStylesInUseAndTheFileReadsBack) {
  const std::string path = dir + "/saved.sty";
  {
    // "Body" and "BODY" count as one name and the first one wins, hence the size 12 and not 20
    // below.
    const StyleRecord windowStyles[] = {Named("Body", 2, 12), Named("BODY", 2, 20), Named("Strong", 1, 12)};
    CStyleSheetFile sheet(windowStyles);
    EXPECT_EQ(sheet.GetPath(), "");
    ASSERT_EQ(CStyleStore::Global().Count(), 2u) << "names are compared without case";
    EXPECT_EQ(CStyleStore::Global().Entries()[0].pointSize, 12);
    StyleRecord unused = Named("Unused", 2);
    // An entry out of use is still accepted into the store, which then holds three; the save
    // leaves it out and writes two records, 384 bytes.
    unused.inUse = 0;
    EXPECT_EQ(sheet.AddStyle(unused), 1);
    // The path is set just before the scope ends: the save flag is on by default, so the
    // destructor writes to it.
    sheet.SetPath(path);
  }
  const std::string bytes = testenv::ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 2 * 192u) << "only entries in use are written";
  EXPECT_EQ(bytes[0], 1);
  // The explicit length keeps the zero byte in the expected string, so the end of the name is
  // compared too.
  EXPECT_EQ(bytes.substr(4, 5), std::string("Body\0", 5));
  EXPECT_EQ(bytes[68], 2);
  EXPECT_EQ(bytes[104], 12);
  EXPECT_EQ(bytes.substr(192 + 4, 7), std::string("Strong\0", 7));
  EXPECT_EQ(bytes[192 + 68], 1);
  // Emptying the store makes sure the entries checked below come from the file.
  CStyleStore::Global().Allocate(0);
  CStyleSheetFile again(path);
  again.SetSaveOnClose(0);
  ASSERT_EQ(CStyleStore::Global().Count(), 2u);
  EXPECT_EQ(CStyleStore::Global().Entries()[0], Named("Body", 2, 12));
  EXPECT_EQ(CStyleStore::Global().Entries()[1], Named("Strong", 1, 12));
}

TEST_F(StyleSheetTest, AStoreWithoutAPathIsNotSaved) {
  {
    const StyleRecord windowStyles[] = {Named("Body", 2)};
    CStyleSheetFile sheet(windowStyles);
  }
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/saved.sty"), "");
  // The store keeps its entry after the sheet object is gone.
  EXPECT_EQ(CStyleStore::Global().Count(), 1u);
}

TEST_F(StyleSheetTest, ATakenNameIsRefused) {
  const StyleRecord windowStyles[] = {Named("Body", 2)};
  CStyleSheetFile sheet(windowStyles);
  sheet.SetSaveOnClose(0);
  // The kinds differ, yet the name is refused: names are unique across both kinds.
  EXPECT_EQ(sheet.AddStyle(Named("body", 1)), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Style Name already chosen"});
  EXPECT_EQ(CStyleStore::Global().Count(), 1u);
  EXPECT_EQ(sheet.AddStyle(Named("Quote", 2)), 1);
  EXPECT_EQ(CStyleStore::Global().Count(), 2u);
  EXPECT_GE(CStyleStore::Global().Capacity(), 2u);
}

TEST_F(StyleSheetTest, TheListShowsOneKindAndAChoiceResolvesInTheWindow) {
  const StyleRecord storeStyles[] = {Named("Body", 2), Named("Strong", 1), Named("Quote", 2)};
  CStyleSheetFile sheet(storeStyles);
  sheet.SetSaveOnClose(0);
  using Row = CStyleSheetFile::ListRow;
  // The index is the place in the store, not in the list: "Quote" is the second row but store
  // entry 2.
  EXPECT_EQ(CStyleSheetFile::StylesOfKind(2), (std::vector<Row>{{"Body", 0}, {"Quote", 2}}));
  EXPECT_EQ(CStyleSheetFile::StylesOfKind(1), (std::vector<Row>{{"Strong", 1}}));
  std::vector<StyleRecord> window = {Named("Normal", 2), Named("QUOTE", 2)};
  // Store entry 2 is "Quote", which matches the window's "QUOTE" at 1. Entry 0, "Body", has no
  // match and is appended at 2.
  EXPECT_EQ(CStyleSheetFile::ResolveInWindow(2, window), 1) << "found by name without case";
  EXPECT_EQ(CStyleSheetFile::ResolveInWindow(0, window), 2) << "a missing style is added to the window";
  ASSERT_EQ(window.size(), 3u);
  EXPECT_EQ(window[2].name, "Body");
  EXPECT_EQ(CStyleSheetFile::ResolveInWindow(-1, window), -1);
  // The store has three entries, so 3 is the first index past its end.
  EXPECT_EQ(CStyleSheetFile::ResolveInWindow(3, window), -1);
}

// With neither library present, versions are 0, the error code is 0xFFFF and each create call
// returns 0 as its window.
TEST(TextControlLibrary, AnswersAsAbsent) {
  CTextControlLibrary& library = CTextControlLibrary::Global();
  EXPECT_EQ(library.GetVersion(), 0);
  EXPECT_EQ(library.GetErrorCode(), 0xFFFF);
  EXPECT_EQ(library.GetToolsVersion(), 0);
  const CRect rect(0, 0, 200, 100);
  EXPECT_EQ(library.CreateTextControl(1, 100, rect), 0u);
  EXPECT_EQ(library.CreateRulerControl(1, 101, rect), 0u);
  EXPECT_EQ(library.CreateButtonBarControl(1, 102, rect), 0u);
  EXPECT_FALSE(library.HasControlLibrary());
  EXPECT_FALSE(library.HasToolsLibrary());
}

}  // namespace
}  // namespace richtext
