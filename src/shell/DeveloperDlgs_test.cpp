/*
 * Drives the developer dialogs and the text log directly, without the rest of the shell around
 * them. A dialog test fills the public members first, then calls EnsureInitialized, and reads the
 * outcome back through ListRows, item texts or the widgets themselves. Message boxes are observed
 * through shelltest::Answered, which hands back the recorded lines by prefix. Style splitting,
 * print layout and log trimming are checked with plain values or a temporary file. Two fixtures
 * supply shared state: the loaded application settings and an open course file.
 */
#include "shell/DeveloperDlgs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/Settings.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "resources/Resource.h"
#include "shell/CourseOpsTemplates.h"
#include "shell/ShellTestSupport.h"
#include "foundation/Crc.h"
#include "storage/HexDump.h"
#include "storage/NavObj.h"
#include "testsupport/TestEnv.h"

namespace {

// The format must consume exactly one 32-bit value; a result longer than 63 characters is cut by
// snprintf.
std::string Hex(const char* format, uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A stored chunk whose second variable record carries a damaged version and whose data ends in
// five stray bytes; its CRC is the one a writer stored over exactly these bytes.
CDataChunk DamagedChunk() {
  CDataChunk made;
  made.SetName("IMAGE");
  made.SetInt(1, 11);
  made.SetInt(2, 22);
  made.SetString(3, "caption");
  // The record's offset counts from the start of the chunk's data, so it can index the copy made
  // next.
  const size_t second = made.FindVariable(2)->offset;
  std::vector<uint8_t> data(made.GetData(), made.GetData() + made.GetDataLength());
  data[second + 4] = 3;  // the record's version field
  for (uint8_t b : {0x41, 0x42, 0x00, 0x7F, 0x43}) data.push_back(b);
  std::array<uint8_t, CDataChunk::kHeaderImageSize> header = made.GetHeaderImage();
  const uint32_t length = static_cast<uint32_t>(data.size());
  // Writes the grown length into the header image low byte first, so header and data agree: a
  // length of 0x0135 is stored as 35 01 00 00.
  for (int i = 0; i < 4; ++i) header[CDataChunk::kDataLength + i] = static_cast<uint8_t>(length >> (8 * i));
  CDataChunk stored;
  EXPECT_TRUE(stored.LoadStored(header, data));
  // Must come after the version and the stray bytes are in place. The sum then matches the damaged
  // data, and the test gets past CheckCRC to the damaged record.
  stored.UpdateCRC(1);
  return stored;
}

TEST(HexDumpDlg, DamagedChunkDumpEndsWithTheChunksCrc) {
  CDataChunk chunk = DamagedChunk();
  ASSERT_TRUE(chunk.CheckCRC(0, 1));  // the chunk reader accepts it; only its record is damaged
  std::vector<std::string> rows;
  std::string title;
  // The callback copies rows and title out because the dialog is gone once the lookup returns. It
  // holds references to this test's locals.
  InstallHexDumpDialog(nullptr, [&](const CHexDumpDlg& dlg) {
    rows = ListRows(dlg);
    title = dlg.GetWindowText();
  });
  std::vector<std::string> messages, dialogs;
  {
    shelltest::AutoAnswer answers("default");
    shelltest::Answered answered;
    int32_t value = 0;
    // Variable 3 was added after variable 2, so the search has to pass the record with the changed
    // version before it could reach it.
    EXPECT_FALSE(chunk.GetInt(3, value));  // the walk stops at the damaged record
    messages = answered.Lines("message: ");
    dialogs = answered.Lines("dialog: ");
  }
  // Takes the presenter out again; left installed, a dump in a later test would call a lambda
  // whose captured locals no longer exist.
  SetHexDumpPresenter(nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Invalid Variable Version"), std::string::npos);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(title, "Chunk");

  const size_t length = static_cast<size_t>(chunk.GetDataLength());
  // Sixteen bytes go on a line, rounded up, and one row is added for the total. With 53 bytes that
  // is 68 / 16 = 4 lines plus 1, so 5 rows.
  ASSERT_EQ(rows.size(), (length + 15) / 16 + 1);
  EXPECT_EQ(rows.back(), Hex("Total CRC: %08X", chunk.GetCRC()));
  // The last line is short: its five real bytes, blanks for the rest, and its own sum over the
  // five bytes only.
  const std::string& last = rows[rows.size() - 2];
  // Expecting the last line to start at length - 5 needs the data before the stray bytes to fill
  // whole 16-byte lines. A change to the variables in DamagedChunk that alters their total size
  // can break this check.
  EXPECT_EQ(last.substr(0, 10), Hex("%08X: ", static_cast<uint32_t>(length - 5)));
  // Five values and three blanks fill the first half of the line; the dash stands between the
  // eighth and ninth cells.
  EXPECT_NE(last.find("\t41\t42\t00\t7F\t43\t  \t  \t  -  \t"), std::string::npos) << last;
  // In the text column the zero byte shows as a blank and 7F as a dot, while 41, 42 and 43 appear
  // as letters.
  EXPECT_NE(last.find(" \tAB .C\t\t"), std::string::npos) << last;
  EXPECT_NE(last.find(Hex("(%08X)", Crc32(0x0000FFFFu, chunk.GetData() + length - 5, 5))), std::string::npos) << last;
}

TEST(HexDumpDlg, NothingToDumpIsReportedAndTheListStaysEmpty) {
  const uint8_t byte = 0x5A;
  struct Case {
    const uint8_t* data;
    size_t count;
    const char* message;  // null: none
    size_t rows;
  };
  // A null pointer is reported even with a count of 4, and a zero count even with a valid pointer.
  // One byte gives two rows: its dump line and the total.
  const Case cases[] = {
      {nullptr, 4, "Data pointer is NULL.", 0},
      {&byte, 0, "Count is ZERO.", 0},
      {&byte, 1, nullptr, 2},
  };
  for (const Case& c : cases) {
    CHexDumpDlg dlg;
    dlg.m_pData = c.data;
    dlg.m_nCount = c.count;
    dlg.m_strTitle = "Bytes";
    shelltest::AutoAnswer answers("default");
    shelltest::Answered answered;
    // Title, pointer and count have to be set by now, since initialization reads them to fill the
    // window.
    dlg.EnsureInitialized();
    const auto messages = answered.Lines("message: ");
    // The title is expected in all three cases, so it is set even when there is nothing to dump.
    EXPECT_EQ(dlg.GetWindowText(), "Bytes");
    EXPECT_EQ(ListRows(dlg).size(), c.rows);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos);
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST(NavObjectDlg, ListsThePageFilesOfTheBook) {
  CNavObjBase book(nullptr, 0x2A);
  ASSERT_GE(book.AddNewPage("One", "Start", 1, 0), 0);
  ASSERT_GE(book.AddNewPage("Two", "Start", 0, 1), 0);
  CNavObjectDlg dlg;
  dlg.m_pBook = &book;
  dlg.EnsureInitialized();
  // Rows follow the page order of the book, with one file name for each page added.
  EXPECT_EQ(ListRows(dlg), (std::vector<std::string>{book.GetPageFileName(0), book.GetPageFileName(1)}));
  // The file name begins with the book's number as eight hex digits: 0x2A becomes 0000002A.
  EXPECT_EQ(ListRows(dlg)[0].substr(0, 8), "0000002A");

  // m_pBook stays null here; initialization has to accept that and leave the list empty.
  CNavObjectDlg empty;
  empty.EnsureInitialized();
  EXPECT_TRUE(ListRows(empty).empty());
}

// Loads the settings before the test body and unloads them afterwards, so the dialog has
// registered settings to list and changes are made between the two calls.
class RegistryDlg : public ::testing::Test {
 protected:
  void SetUp() override { LoadAppSettings(); }
  void TearDown() override { UnloadAppSettings(); }
};

TEST_F(RegistryDlg, ListsSortedSettingsHidesPasswordsAndModifies) {
  // Fixes the starting value so that the exact row text, and the later change from 0 to 1, do not
  // depend on what was loaded.
  g_DebugStripJSWhiteSpace = 0;
  CDebugRegistryDlg dlg;
  dlg.EnsureInitialized();
  const std::vector<std::string> rows = ListRows(dlg);
  // The order is QString's case-sensitive comparison by code unit, so an upper-case letter sorts
  // ahead of its lower-case form.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a) < QString::fromStdString(b);
  }));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "[Debug] StripJSWhiteSpace = 0"), rows.end());
  for (const std::string& row : rows) EXPECT_EQ(row.find("tulipmar"), std::string::npos) << row;

  auto* list = dlg.Item<QListWidget>(res::IDC_DEV_LIST);
  ASSERT_NE(list, nullptr);
  // Matches only the start of a row, so a setting can be found without knowing its value. The
  // comma expression makes the row current, which triggers the dialog's selection handling, and
  // then returns true; the first match wins.
  auto select = [&](const std::string& prefix) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString().rfind(prefix, 0) == 0) return list->setCurrentRow(i), true;
    return false;
  };
  ASSERT_TRUE(select("[Debug] StripJSWhiteSpace = "));
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_REG_VALUE), "0");
  dlg.SetDlgItemText(res::IDC_REG_VALUE, "1");
  dlg.Item<QPushButton>(res::IDC_REG_MODIFY)->click();
  EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 1);
  // After a change the value field is emptied, so a further edit starts with selecting a row
  // again.
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_REG_VALUE), "");
  // The earlier rows are a copy taken before the change, so the list has to be read again.
  const std::vector<std::string> after = ListRows(dlg);
  EXPECT_NE(std::find(after.begin(), after.end(), "[Debug] StripJSWhiteSpace = 1"), after.end());

  // A string setting shows its value; a password shows nothing.
  ASSERT_TRUE(select("[DistribWiz] SMTPServer = "));
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_REG_VALUE), g_DistribWizSMTPServer.GetValue());
  // The row itself is still listed and selectable; just the value is withheld from the field.
  ASSERT_TRUE(select("[DistribWiz] Password = "));
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_REG_VALUE), "");
}

TEST(NewFeaturesDlg, FixedTreeWithNewFeaturesExpanded) {
  CNewFeaturesDlg dlg;
  dlg.EnsureInitialized();
  CAppTreeCtrl* tree = dlg.Tree();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* disabled = tree->topLevelItem(0);
  QTreeWidgetItem* added = tree->topLevelItem(1);
  EXPECT_EQ(disabled->text(0), "Disabled Features");
  EXPECT_EQ(disabled->childCount(), 15);
  // GetPath joins the texts from the top level down with a backslash. Checking child 2 by index
  // also pins the order of the entries.
  EXPECT_EQ(tree->GetPath(disabled->child(2)), "Disabled Features\\Help-SMPT Dialog");
  EXPECT_FALSE(disabled->isExpanded());
  EXPECT_EQ(tree->GetPath(added->child(0)), "New Features\\TOC Dialog, Drag and Drop now supported");
  EXPECT_TRUE(added->isExpanded());
}

TEST(WindowStyleDlg, SplitsAndBuildsStyleBits) {
  struct Case {
    uint32_t style;
    std::vector<int> checked;  // ids of the boxes that show checked
    uint32_t rebuilt;
  };
  // A value of 0 checks the one box whose mask is 0, and that box adds nothing on rebuilding.
  // 0x50000000 is 0x40000000 plus 0x10000000, the Win32 child and visible styles, hence two boxes.
  const Case cases[] = {
      {0, {726}, 0},
      {0x50000000, {732, 738}, 0x50000000},
      // Group and minimise box share bit 17, tab stop and maximise box bit 16.
      {0x00030000, {781, 785, 783, 789}, 0x00030000},
      // Bits that no box stands for are lost when the value is rebuilt.
      {0x8001FFFF, {729, 783, 789}, 0x80010000},
  };
  for (const Case& c : cases) {
    // Flag i belongs to kBits[i], which is how the loop below turns set flags into control ids.
    const std::vector<int> flags = CWindowStyleDlg::SplitStyle(c.style);
    std::vector<int> checked;
    for (size_t i = 0; i < flags.size(); ++i)
      if (flags[i]) checked.push_back(CWindowStyleDlg::kBits[i].id);
    // Both lists are sorted before comparing, so the cases may name the ids in a different order
    // from kBits.
    std::sort(checked.begin(), checked.end());
    std::vector<int> want = c.checked;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(checked, want) << CWindowStyleDlg::StyleText(c.style);
    // Boxes that share a bit must not add it twice: 0x00030000 checks four boxes, yet rebuilding
    // gives the same two bits.
    EXPECT_EQ(CWindowStyleDlg::BuildStyle(flags), c.rebuilt) << CWindowStyleDlg::StyleText(c.style);
  }
  EXPECT_EQ(CWindowStyleDlg::StyleText(0x50000000), "0x50000000");
  EXPECT_EQ(CWindowStyleDlg().m_dwStyle, 0xFFFFFFFFu);
}

TEST(Log, KeptSizeAboveTheMaximumBecomesHalfOfIt) {
  // 300 exceeds the maximum of 200, so 200 / 2 = 100 is kept; 150 fits and stays as given.
  EXPECT_EQ(CLog("x", 300, 200).m_nKept, 100u);
  EXPECT_EQ(CLog("x", 150, 200).m_nKept, 150u);
}

TEST(Log, CutsToTheNewestWholeLinesPastTheMaximum) {
  const std::string path = testenv::MakeTempDir("log") + "/trace.log";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10; ++i) out << "line " << i << " of the old log\n";  // 20 bytes each
  }
  CLog log(path, 50, 150);
  log.Message("newest");
  const std::string text = testenv::ReadFileBytes(path);
  // The cut starts at byte 100 (maximum less kept), moved on to the next line's start: line 5.
  EXPECT_EQ(text.rfind("line 5 of the old log\n", 0), 0u) << text;
  EXPECT_EQ(text.find("line 4"), std::string::npos);
  // Just the end is compared, because the local time in front of the message changes from run to
  // run.
  EXPECT_EQ(text.substr(text.size() - 7), "newest\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".tmp")));

  // Below the maximum nothing is cut.
  const size_t before = testenv::ReadFileBytes(path).size();
  CLog roomy(path, 50, 100000);
  roomy.Message("more");
  const std::string grown = testenv::ReadFileBytes(path);
  // The whole earlier content must still stand unchanged at the front, which shows that the
  // message was appended and nothing rewritten.
  EXPECT_EQ(grown.substr(0, before), text);
  EXPECT_EQ(grown.substr(grown.size() - 5), "more\n");
}

// Builds a small course file with two sub-files and opens it for each test. The dialog only gets a
// pointer to pmt_, which the fixture owns and which outlives a dialog local to the test body.
class PmtDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testenv::MakeTempDir("pmt") + "/course.vcc";
    ASSERT_TRUE(shelltest::MakeCourse(path_, {{"MAIN.NAV", std::string(700, 'n')}, {"pics\\title.bmp", "BM"}}, 64, 256,
                                      512));
    ASSERT_TRUE(pmt_.OpenFile(path_, 0));
    // The tables can be read only once the file is open. A failed assertion in SetUp makes the
    // test framework skip the test body.
    ASSERT_TRUE(pmt_.LoadTables());
  }
  std::string path_;
  CPmtFile pmt_;
};

TEST_F(PmtDirectory, ListsTheLiveEntriesWithCapacityAndStatistics) {
  CPmtDirectoryDlg dlg;
  dlg.m_pPmtFile = &pmt_;
  dlg.EnsureInitialized();
  // 256 * 512 gives a capacity of 131072 bytes, from the last two numbers passed to MakeCourse.
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_PMT_CAPACITY), std::to_string(256 * 512) + " bytes");
  CAppListCtrl* list = dlg.Listing();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 3);
  std::vector<std::string> names;
  for (int row = 0; row < list->rowCount(); ++row) names.push_back(list->GetItemText(row, 0));
  EXPECT_EQ(names, pmt_.GetSubfileNames());
  const auto lines = dlg.ListingLines();
  // The position of MAIN.NAV in the list is also its index in ListingLines; the printed row number
  // is one higher.
  const auto at = std::find(names.begin(), names.end(), "MAIN.NAV") - names.begin();
  char want[64];
  // The number is padded to four places and the size to nine, so 700 gets six leading blanks.
  std::snprintf(want, sizeof want, "%4i  %9s   %s", static_cast<int>(at + 1), "700", "MAIN.NAV");
  EXPECT_EQ(lines[static_cast<size_t>(at)], want);

  const std::string listing = testenv::MakeTempDir("pmt") + "/listing.txt";
  ASSERT_TRUE(dlg.SaveListing(listing));
  const std::string text = testenv::ReadFileBytes(listing);
  // Rebuilds the whole file: statistics, a rule of 54 dashes, then the listing, each line ended by
  // CR LF. The comparison is byte for byte, so a changed line end fails too.
  std::ostringstream expected;
  for (const std::string& s : dlg.StatisticsLines()) expected << s << "\r\n";
  expected << std::string(54, '-') << "\r\n";
  for (const std::string& s : lines) expected << s << "\r\n";
  EXPECT_EQ(text, expected.str());
  EXPECT_EQ(dlg.StatisticsLines()[4], "sector size              512");
  EXPECT_EQ(dlg.StatisticsLines()[0], "version                    7");
}

TEST_F(PmtDirectory, WithoutACourseTheListStaysEmpty) {
  CPmtDirectoryDlg dlg;
  // With m_pPmtFile null, initialization still has to succeed and show placeholder text for the
  // capacity.
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.Listing()->rowCount(), 0);
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_PMT_CAPACITY), "N/A");
  EXPECT_TRUE(dlg.StatisticsLines().empty());
}

TEST(PmtDirectoryPrint, LinesBreakIntoPagesWithHeadings) {
  const std::vector<std::string> stats(8, "s");
  std::vector<std::string> listing;
  for (int i = 0; i < 200; ++i) listing.push_back("row " + std::to_string(i));
  // 600 dpi: lines of 100 units from 150; the list breaks below 3,125 units.
  const auto items = CPmtDirectoryDlg::PrintLayout(600, 6600, "12/14/2026, 09:00:00", stats, listing);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].y, 150);
  EXPECT_EQ(items[0].text, "12/14/2026, 09:00:00");
  EXPECT_TRUE(items[1].rule);
  int pages = 1;
  // The first item with a higher page number must be that page's heading, at the same top position
  // as the first page's date line.
  for (const auto& item : items) {
    EXPECT_LE(item.y, 3125) << item.text;
    if (item.page > pages) {
      pages = item.page;
      EXPECT_EQ(item.text, "page:" + std::to_string(pages) + "     File List     12/14/2026, 09:00:00");
      EXPECT_EQ(item.y, 150);
    }
  }
  // Without this the heading checks above could pass by never running.
  EXPECT_GT(pages, 1);
  // The final row must survive the page breaks.
  EXPECT_EQ(items.back().text, "row 199");
  // A coarse printer whose page ends before 3,125 units breaks before the paper ends.
  for (const auto& item : CPmtDirectoryDlg::PrintLayout(72, 792, "now", stats, listing)) EXPECT_LT(item.y, 792);
}

TEST(TestBedDlg, FlipStatusSwitchesTheTestButtonsAndCaptureCannotStart) {
  CTestBedDlg dlg;
  dlg.EnsureInitialized();
  // The member starts at 0, so the 1 comes from initialization.
  EXPECT_EQ(dlg.m_nStatus, 1);
  ASSERT_NE(dlg.GetDlgItem(CTestBedDlg::kCaptureWindowId), nullptr);
  auto* flip = dlg.Item<QPushButton>(res::IDC_TEST_FLIP);
  // The order matters: the loop ends with status 1 and the buttons enabled. Qt ignores click() on
  // a disabled button, so ending on 0 would leave the capture attempt below without its message.
  for (int expected : {0, 1}) {
    flip->click();
    EXPECT_EQ(dlg.m_nStatus, expected);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_TEST_ICON_BUTTON)->isEnabled(), expected == 1);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_TEST_BITMAP_BUTTON)->isEnabled(), expected == 1);
  }
  shelltest::AutoAnswer a("default");
  shelltest::Answered answered;
  dlg.Item<QPushButton>(res::IDC_TEST_ICON_BUTTON)->click();
  const auto messages = answered.Lines("message: ");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Capture Failed."), std::string::npos);
}

TEST(ChunkListDlg, HoldsACopyAndShowsNothing) {
  CDataChunk chunk;
  chunk.SetName("FCNBT");
  chunk.SetInt(4, 40);
  CChunkListDlg dlg;
  dlg.m_chunk = chunk;
  // Changing the source after the assignment proves the copy is deep: the dialog must still read
  // 40, not 41.
  chunk.SetInt(4, 41);  // the dialog keeps its own copy
  dlg.EnsureInitialized();
  int32_t value = 0;
  EXPECT_TRUE(dlg.m_chunk.GetInt(4, value));
  EXPECT_EQ(value, 40);
  // The chunk does hold a variable, so an empty list here is the dialog's own behaviour and not a
  // lack of data.
  EXPECT_TRUE(ListRows(dlg).empty());
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_CHUNK_MODIFIED)->isEnabled());
}

}  // namespace

