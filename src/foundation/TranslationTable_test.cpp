/*
 * Checks the table's file format, key order, text limit, handling of damaged data, and choice of
 * file. Record and Stream build the undoubled stream by hand, so reading can be tested on bytes
 * that ToFileBytes would not produce. Other tests go through real files in temporary folders. The
 * two that send the file to the user's copy work on the global table and the setting, and empty
 * that table at the end because it is shared by the whole process.
 */
#include "foundation/TranslationTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ByteReader.h"
#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

namespace {

// A record as the stream holds it, before line ends are doubled.
std::string Record(int32_t language, int32_t dialogId, int32_t controlId, const std::string& text) {
  corvane::ByteWriter w;
  w.i32le(language);
  w.i32le(dialogId);
  w.i32le(controlId);
  std::string field = text;
  // Pads with zeros up to 512 bytes. A text of exactly 512 characters fills the field and leaves
  // no terminator, which one test relies on.
  field.resize(CTranslationEntry::kTextSize, '\0');
  w.bytes(field);
  return w.str();
}

// The last index is passed apart from the records so that a test can make the two disagree.
// Matching data for three records has last index 2.
std::string Stream(int32_t lastIndex, const std::string& records) {
  corvane::ByteWriter w;
  w.i32le(lastIndex);
  return w.str() + records;
}

}  // namespace

TEST(TranslationTable, EmptyTableIsFourBytesAndLoadsBackEmpty) {
  const std::string dir = testenv::MakeTempDir("tr");
  CTranslationTable table;
  ASSERT_EQ(table.Save(dir + "/Translation.dat"), 1);
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/Translation.dat"), std::string("\xFF\xFF\xFF\xFF", 4));
  // An entry is put in first, so the size of 0 below shows that loading removed it and not merely
  // that nothing was added.
  table.Set(1, 207, 1001, "stale");
  EXPECT_EQ(table.Load(dir + "/Translation.dat"), 1);
  EXPECT_EQ(table.GetSize(), 0);
}

TEST(TranslationTable, LineFeedBytesAreDoubledAndReadBack) {
  CTranslationTable table;
  // The text and the control id each contribute one 0x0A byte, so the file is two bytes longer
  // than the plain 4 + 3 * 524 = 1576.
  table.Set(1, 26, 10, "Line one\nLine two");
  table.Set(1, 26, 11, "after");
  table.Set(1, 300, 12, "last");
  const std::string file = table.ToFileBytes();
  // The control id 10 of the first record is stored as 0D 0A 00 00 00.
  EXPECT_EQ(file.substr(4 + 8, 5), std::string("\x0D\x0A\x00\x00\x00", 5));
  // The dialog id 26 (0x1A) stays one byte.
  EXPECT_EQ(file.substr(4 + 4, 4), std::string("\x1A\x00\x00\x00", 4));

  CTranslationTable back;
  back.FromFileBytes(file);
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back.GetAt(0).m_dialogId, 26);
  EXPECT_EQ(back.GetAt(0).m_controlId, 10);
  EXPECT_STREQ(back.GetText(0), "Line one\nLine two");
  // Finding the second and third records shows that reading stayed in step after the doubled bytes
  // of the first.
  EXPECT_STREQ(back.GetText(back.Find(1, 26, 11)), "after");
  EXPECT_STREQ(back.GetText(back.Find(1, 300, 12)), "last");
}

TEST(TranslationTable, LoneCarriageReturnsStayAsTheyAre) {
  // A CR not followed by LF, and a CR before a doubled LF, keep their bytes.
  CTranslationTable table;
  // Control id 13 puts a lone 0x0D into the key as well. The CR LF in the text is written as CR CR
  // LF, and reading drops just the second CR.
  table.Set(1, 5, 13, "a\rb\r\nc");
  CTranslationTable back;
  back.FromFileBytes(table.ToFileBytes());
  ASSERT_EQ(back.GetSize(), 1);
  EXPECT_EQ(back.GetAt(0).m_controlId, 13);
  EXPECT_STREQ(back.GetText(0), "a\rb\r\nc");
}

TEST(TranslationTable, SetKeepsKeyOrderAndOneEntryPerKey) {
  CTranslationTable table;
  // The index is the entry's place right after that call, not its final one. The key (1, 354,
  // 2212) starts at 0 and is found at 3 once three smaller keys have been inserted before it.
  struct Case { int32_t language, dialogId, controlId; const char* text; int index; };
  const Case cases[] = {
      {1, 354, 2212, "c", 0}, {0, 354, 2212, "a", 0}, {1, 100, 5, "b", 1},
      {0, -5, 7, "neg", 0},   {1, 354, 2212, "c2", 3}, {0, 354, 2212, "a2", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Set(c.language, c.dialogId, c.controlId, c.text), c.index) << c.text;
  ASSERT_EQ(table.GetSize(), 4);
  const char* expected[] = {"neg", "a2", "b", "c2"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(table.GetText(i), expected[i]);
  EXPECT_EQ(table.Find(1, 354, 2212), 3);
  EXPECT_EQ(table.Find(1, 354, 2213), -1);
  // This key and the one before it sort behind the last entry, so they cover a search that runs
  // off the end of the vector.
  EXPECT_EQ(table.Find(2, 0, 0), -1);
}

TEST(TranslationTable, TextsKeepAtMost511Characters) {
  CTranslationTable table;
  // 600 characters are well past the field, so the result must be cut to 511 and still be
  // terminated.
  const std::string longText(600, 'x');
  table.Set(1, 1, 1, longText.c_str());
  EXPECT_EQ(std::string(table.GetText(0)), std::string(511, 'x'));
  // A stored record whose 512 bytes hold no terminator reads as 511 characters too.
  CTranslationTable back;
  back.FromFileBytes(Stream(0, Record(1, 2, 3, std::string(512, 'y'))));
  ASSERT_EQ(back.GetSize(), 1);
  EXPECT_EQ(std::string(back.GetText(0)), std::string(511, 'y'));
}

// Each count checked against the data; where the data falls short of it the trace says where:
// behind the 4-byte count and the whole records of 12 + 512 bytes.
TEST(TranslationTable, CountIsCheckedAgainstTheData) {
  const std::string monitorPath = testenv::MakeTempDir("translation-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  // Checked first, because without a listening monitor the cases that expect no trace would pass
  // without proving anything.
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  // A null where means that no trace may arrive for the case.
  struct Case { const char* name; std::string bytes; int entries; const char* where; };
  // Dialog id 10 is a bare 0x0A here, not doubled. Reading joins just CR LF pairs, so a lone LF
  // passes through unchanged and the offsets below hold.
  const std::string two = Record(1, 10, 1, "one") + Record(1, 10, 2, "two");
  // The offsets follow from the layout: 4 + 2 * 524 = 1052 after two whole records, and 4 + 524 =
  // 528 after one, where the cut record has 523 bytes left. A last index below -1 is reported at
  // offset 0 because the reader goes back to the count field. Surplus records behind a smaller
  // count are ignored without a trace.
  const Case cases[] = {
      {"count larger than the data", Stream(5, two), 2, "offset 1052 (needs 524 bytes at offset 1052, 0 remain)"},
      {"last record cut short", Stream(1, two.substr(0, two.size() - 1)), 1,
       "offset 528 (needs 524 bytes at offset 528, 523 remain)"},
      {"huge count", Stream(INT32_MAX, two), 2, "offset 1052 (needs 524 bytes at offset 1052, 0 remain)"},
      {"negative count", Stream(-7, two), 0, "offset 0 (last index below -1 at offset 0)"},
      {"shorter than the count field", std::string("\x01\x00", 2), 0, "offset 0 (needs 4 bytes at offset 0, 2 remain)"},
      {"nothing", std::string(), 0, nullptr},
      {"count smaller than the data", Stream(0, two), 1, nullptr},
      {"empty table", Stream(-1, std::string()), 0, nullptr},
  };
  for (const Case& c : cases) {
    CTranslationTable table;
    table.FromFileBytes(c.bytes);
    EXPECT_EQ(table.GetSize(), c.entries) << c.name;
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("Translation table: ");
    if (!c.where) {
      // The message is built just when the expectation fails, that is when a trace did arrive, so
      // the empty optional is not dereferenced.
      EXPECT_FALSE(traced) << c.name << ": " << *traced;
      continue;
    }
    ASSERT_TRUE(traced) << c.name;
    EXPECT_EQ(*traced, std::string("Translation table: records damaged at ") + c.where +
                           ", counting each CR LF as one byte")
        << c.name;
  }
}

TEST(TranslationTable, RecordsOutOfOrderAreFoundAndLaterOnesWin) {
  // The key (1, 30, 1) stands first and last in the data with another key of its language between,
  // so the duplicates become neighbours through sorting alone. Four records must give three
  // entries, with "again" replacing "third".
  const std::string records =
      Record(1, 30, 1, "third") + Record(0, 10, 1, "first") + Record(1, 20, 1, "second") + Record(1, 30, 1, "again");
  CTranslationTable table;
  table.FromFileBytes(Stream(3, records));
  ASSERT_EQ(table.GetSize(), 3);
  EXPECT_STREQ(table.GetText(table.Find(0, 10, 1)), "first");
  EXPECT_STREQ(table.GetText(table.Find(1, 20, 1)), "second");
  EXPECT_STREQ(table.GetText(table.Find(1, 30, 1)), "again");
}

TEST(TranslationTable, MissingFileLeavesTheTableEmpty) {
  CTranslationTable table;
  // Loading must empty the table even when the file cannot be opened, so there has to be something
  // to remove.
  table.Set(1, 1, 1, "x");
  EXPECT_EQ(table.Load(testenv::MakeTempDir("tr") + "/none.dat"), 0);
  EXPECT_EQ(table.GetSize(), 0);
}

TEST(TranslationTable, SaveToAnUncreatableFileSaysSo) {
  // Must exist before the save, so that the message box ends up in boxes where the test can look
  // at it.
  testing_support::CapturedMessages messages;
  CTranslationTable table;
  table.Set(1, 1, 1, "kept");
  const std::string path = testenv::MakeTempDir("tr") + "/no/such/folder/Translation.dat";
  EXPECT_EQ(table.Save(path), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Can't create translation file: " + path);
  EXPECT_EQ(messages.boxes[0].type, platform::kMbOk | platform::kMbIconStop);
  // A failed save leaves the table in memory as it was, so the caller can try again.
  EXPECT_EQ(table.GetSize(), 1);
}

TEST(TranslationTable, ReadOnlyProgramFolderSendsTheFileToTheUser) {
  // Run as root too (as CI runs): the folder's rights are made to bind this thread.
  testenv::FileRightsBindThisThread rights;
  // If the rights did not bind, as is usual for root, the folder below would count as writable and
  // the test would take the wrong branch.
  ASSERT_TRUE(rights.Held()) << "the file rights could not be made to bind this thread";
  const std::string program = testenv::MakeTempDir("program");
  const std::string configured = program + "/Translation.dat";
  CTranslationTable shipped;
  shipped.Set(1, 207, 0, "Shipped caption");
  ASSERT_EQ(shipped.Save(configured), 1);
  // The rights are taken away after the shipped file is saved, as saving needs a writable folder.
  // The read-only file alone already makes the configured path unwritable; the folder then refuses
  // new files too.
  ASSERT_EQ(::chmod(configured.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(program.c_str(), 0555), 0);

  const std::string userCopy = TranslationSavePath(configured);
  const std::string profileFolder = [] {
    std::string p = platform::ProfileStore::Instance().Path();
    return p.substr(0, p.find_last_of('/'));
  }();
  EXPECT_EQ(userCopy, profileFolder + "/Translation.dat");
  // Nothing written by the user yet: the shipped file is read.
  EXPECT_EQ(TranslationLoadPath(configured), configured);

  g_SettingsTranslationFile = configured;
  ASSERT_EQ(LoadTranslationFile(), 1);
  EXPECT_STREQ(g_TranslationTable.GetText(g_TranslationTable.Find(1, 207, 0)), "Shipped caption");
  g_TranslationTable.Set(1, 207, 1001, "Mine");
  // The whole table goes to the user's copy, the shipped caption included. From then on that copy
  // is read in place of the shipped file; the two are not merged.
  ASSERT_EQ(SaveTranslationFile(), 1);
  EXPECT_EQ(testenv::ReadFileBytes(configured), shipped.ToFileBytes());  // untouched
  EXPECT_EQ(TranslationLoadPath(configured), userCopy);
  // Emptied so that "Mine" can be found below only if it came from the file.
  g_TranslationTable.RemoveAll();
  ASSERT_EQ(LoadTranslationFile(), 1);
  EXPECT_STREQ(g_TranslationTable.GetText(g_TranslationTable.Find(1, 207, 1001)), "Mine");

  ::chmod(program.c_str(), 0755);
  ::unlink(userCopy.c_str());
  // The global table outlives the test, so its entries must not reach the next one.
  g_TranslationTable.RemoveAll();
}

TEST(TranslationTable, UnwritablePlaceSendsEditsToTheUsersCopy) {
  // A folder that is a plain file cannot take a new file, whoever runs the test.
  const std::string dir = testenv::MakeTempDir("program");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // path is checked. A plain file made this way has no execute right, and the folder check asks
  // for that too, so it fails even for root.
  std::ofstream(dir + "/Resources") << "not a folder";
  const std::string configured = dir + "/Resources/Translation.dat";
  const std::string userCopy = TranslationSavePath(configured);
  ASSERT_NE(userCopy, configured);
  ::unlink(userCopy.c_str());
  // With no copy present the configured path is returned although nothing can be read there, which
  // is why the load below gives 0.
  EXPECT_EQ(TranslationLoadPath(configured), configured);

  g_SettingsTranslationFile = configured;
  EXPECT_EQ(LoadTranslationFile(), 0);
  // The failed load left the table empty, so the copy will hold this one entry.
  g_TranslationTable.Set(1, 231, 895, "Wert");
  ASSERT_EQ(SaveTranslationFile(), 1);
  EXPECT_EQ(TranslationLoadPath(configured), userCopy);
  g_TranslationTable.RemoveAll();
  ASSERT_EQ(LoadTranslationFile(), 1);
  EXPECT_STREQ(g_TranslationTable.GetText(g_TranslationTable.Find(1, 231, 895)), "Wert");
  ::unlink(userCopy.c_str());
  g_TranslationTable.RemoveAll();
}

TEST(TranslationTable, WritableFolderKeepsTheConfiguredPath) {
  const std::string configured = testenv::MakeTempDir("program") + "/Translation.dat";
  // Neither call finds a file, so the folder's rights alone decide. The load path is returned
  // without a check that the file exists.
  EXPECT_EQ(TranslationSavePath(configured), configured);
  EXPECT_EQ(TranslationLoadPath(configured), configured);
}
