#include "storage/qt/AppendFileDemoDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "storage/AppendedTestData.h"
#include "testsupport/TestEnv.h"

namespace {

using appendedtest::DirImage;

using appendedtest::WriteFile;

// A stand-in executable of 1,000 bytes of image with three files carried behind it: a text, a
// text with a zero byte inside and one whose stored size runs past the executable's end.
struct Carried {
  std::string dir = testenv::MakeTempDir("afd");
  std::string exe = dir + "/player";
  std::string text = "hello from behind the image";
  std::string zeroed = std::string("shown\0hidden", 12);
  std::string image = DirImage("FILLED", {{"notes.txt", 1000, 27}, {"zero.bin", 1027, 12}, {"cut.vcc", 1039, 5000}});
  Carried() { WriteFile(exe, std::string(1000, 'X') + text + zeroed + "tail"); }
};

TEST(AppendFileDemoDlg, ListsTheCarriedFilesAndTheExecutablesSize) {
  Carried c;
  CAppendFileDemoDlg dlg(c.image, c.exe);
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "AppendFileDemo");
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_AFD_EXE_SIZE), "Exe file size: 1,043");
  ASSERT_EQ(dlg.Files()->count(), 3);
  EXPECT_EQ(dlg.SelectedName(), "notes.txt");  // the first is selected
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_AFD_GET)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_AFD_SAVE)->isEnabled());
  // Nothing selected: the next tick of the timer disables both.
  dlg.Files()->setCurrentIndex(-1);
  dlg.OnTimer(CAppendFileDemoDlg::kEnableTimer);
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AFD_GET)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AFD_SAVE)->isEnabled());
}

TEST(AppendFileDemoDlg, WithoutCarriedFilesNothingIsListed) {
  Carried c;
  for (const std::string& image : {DirImage("EMPTY", {{"notes.txt", 1000, 27}}), std::string("garbage")}) {
    CAppendFileDemoDlg dlg(image, c.exe);
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.Files()->count(), 0);
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AFD_GET)->isEnabled());
    dlg.OnGet();
    EXPECT_EQ(dlg.ShownText(), "No file selected");
  }
}

TEST(AppendFileDemoDlg, GetShowsTheSelectedFileAsText) {
  Carried c;
  CAppendFileDemoDlg dlg(c.image, c.exe);
  dlg.EnsureInitialized();
  struct Case {
    int index;
    std::string shown;
  } cases[] = {
      {0, "hello from behind the image"},
      {1, "shown"},                         // a text field ends at the zero byte
      {2, "Can't seek to that position"},  // its stored data is not in the executable
  };
  for (const Case& k : cases) {
    dlg.Files()->setCurrentIndex(k.index);
    static_cast<QPushButton*>(dlg.GetDlgItem(res::IDC_AFD_GET))->click();
    EXPECT_EQ(dlg.ShownText(), k.shown) << k.index;
  }
}

TEST(AppendFileDemoDlg, SaveCopiesTheSelectedFileWhereChosen) {
  Carried c;
  CAppendFileDemoDlg dlg(c.image, c.exe);
  dlg.EnsureInitialized();
  // The file dialog proposes the entry's name and is answered with a path.
  const std::string target = c.dir + "/copy of notes.txt";
  {
    ::testing::internal::CaptureStderr();
    testing_support::ScopedAnswers answers("text=" + target);
    dlg.OnSave();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("text=" + target), std::string::npos) << log;
  }
  EXPECT_EQ(testenv::ReadFileBytes(target), c.text);

  std::vector<std::string> proposed;
  dlg.m_chooseTarget = [&](QWidget*, const std::string& name) {
    proposed.push_back(name);
    return c.dir + "/cut.vcc";
  };
  testing_support::CapturedMessages messages;
  dlg.Files()->setCurrentIndex(2);
  static_cast<QPushButton*>(dlg.GetDlgItem(res::IDC_AFD_SAVE))->click();
  EXPECT_EQ(proposed, std::vector<std::string>{"cut.vcc"});
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Can't copy file");
  EXPECT_FALSE(std::filesystem::exists(c.dir + "/cut.vcc"));  // nothing half-written is left

  dlg.Files()->setCurrentIndex(-1);
  dlg.OnSave();
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].text, "No file selected");
  EXPECT_EQ(proposed.size(), 1u);
}

}  // namespace
