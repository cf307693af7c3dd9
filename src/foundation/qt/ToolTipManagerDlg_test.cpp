#include "foundation/qt/ToolTipManagerDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <fstream>
#include <iterator>

#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

namespace {

// A profile section ToolTips holding exactly the given values.
void StoreTips(const std::vector<std::pair<std::string, std::string>>& tips) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey("ToolTips"));
  for (const auto& [name, text] : tips) platform::WriteProfileString("ToolTips", name, text);
}

}  // namespace

TEST(ToolTipManagerDlg, ListsTheStoredTipsAndEditsOne) {
  StoreTips({{"English-1", "Accept"}, {"English-2071001", "The course's name"}});
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"English-1:\tAccept", "English-2071001:\tThe course's name"}));
  EXPECT_EQ(dlg.Edit()->maxLength(), 79);

  dlg.List()->setCurrentRow(0);
  EXPECT_EQ(dlg.Edit()->text(), "Accept");
  dlg.Edit()->setText("Take the name");
  dlg.OnSaveItem();
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"English-2071001:\tThe course's name", "English-1:\tTake the name"}));
  EXPECT_EQ(dlg.List()->currentRow(), 1);
  // The next edit goes to the item that was saved, now in its new place.
  dlg.Edit()->setText("Again");
  dlg.OnSaveItem();
  EXPECT_EQ(dlg.Items().back(), "English-1:\tAgain");
  EXPECT_EQ(dlg.Items().size(), 2u);

  testing_support::ScopedAnswers answers("ok");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform::GetProfileString("ToolTips", "English-1", "?"), "Again");
  EXPECT_EQ(platform::GetProfileString("ToolTips", "English-2071001", "?"), "The course's name");
}

TEST(ToolTipManagerDlg, AnItemWithoutColonIsRefused) {
  StoreTips({{"English-5", "five"}});
  testing_support::CapturedMessages messages;
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  dlg.List()->addItem("no colon here");
  dlg.List()->setCurrentRow(1);
  dlg.Edit()->setText("new");
  dlg.OnSaveItem();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Original string is not in correct format.  Delete it manually.");
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"English-5:\tfive", "no colon here"}));
}

TEST(ToolTipManagerDlg, TooLongValuesAreLeftOutAndTheRestListed) {
  StoreTips({{"English-1", std::string(200, 'x')}, {"English-2", "two"}, {"English-3", "three"}});
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"English-2:\ttwo", "English-3:\tthree"}));
}

TEST(ToolTipManagerDlg, MissingKeyLeavesAnEmptyList) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey("ToolTips"));
  testing_support::CapturedMessages messages;
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Can't Read Registry.");
  EXPECT_EQ(dlg.List()->count(), 0);
}

TEST(ToolTipManagerDlg, ExportThenImportRestoresTheList) {
  StoreTips({{"English-1", "Accept: now"}, {"English-3540007", "Language"}});
  const std::string file = testenv::MakeTempDir("tips") + "/tips.tip";
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  const std::vector<std::string> before = dlg.Items();
  ASSERT_TRUE(dlg.ExportTo(file));
  EXPECT_EQ(testenv::ReadFileBytes(file), "English-1:Accept: now\r\nEnglish-3540007:Language\r\n");
  dlg.List()->clear();
  dlg.ImportFrom(file);
  EXPECT_EQ(dlg.Items(), before);
}

TEST(ToolTipManagerDlg, ImportSkipsLinesWithoutColonAndKeepsTheLastCharacter) {
  const std::string file = testenv::MakeTempDir("tips") + "/hand.tip";
  std::ofstream(file, std::ios::binary) << "English-7:seven\nno colon\nEnglish-8:" << std::string(200, 'e')
                                        << "\nEnglish-9:last";
  CToolTipManagerDlg dlg(nullptr);
  dlg.EnsureInitialized();
  dlg.ImportFrom(file);
  const std::vector<std::string> items = dlg.Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "English-7:\tseven");
  EXPECT_EQ(items[1], "English-8:\t" + std::string(127 - 10, 'e'));
  EXPECT_EQ(items[2], "English-9:\tlast");
}

TEST(ToolTipManagerDlg, ImportAndExportAskFirst) {
  StoreTips({{"English-1", "one"}});
  const std::string dir = testenv::MakeTempDir("tips");
  std::ofstream(dir + "/other.tip", std::ios::binary) << "English-2:two\r\n";
  {
    testing_support::ScopedAnswers answers("cancel");
    CToolTipManagerDlg dlg(nullptr);
    dlg.EnsureInitialized();
    ::testing::internal::CaptureStderr();
    dlg.OnImport();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg.Items(), std::vector<std::string>{"English-1:\tone"});
  }
  {
    testing_support::ScopedAnswers answers("ok,text=" + dir + "/other.tip");
    CToolTipManagerDlg dlg(nullptr);
    dlg.EnsureInitialized();
    ::testing::internal::CaptureStderr();
    dlg.OnImport();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg.Items(), std::vector<std::string>{"English-2:\ttwo"});
  }
  {
    testing_support::ScopedAnswers answers("ok,text=" + dir + "/saved.tip");
    CToolTipManagerDlg dlg(nullptr);
    dlg.EnsureInitialized();
    ::testing::internal::CaptureStderr();
    dlg.OnExport();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testenv::ReadFileBytes(dir + "/saved.tip"), "English-1:one\r\n");
    dlg.List()->clear();
    testing_support::CapturedMessages messages;
    dlg.OnExport();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "List box is empty.");
  }
}
