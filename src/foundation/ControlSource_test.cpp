/*
 * Checks the three lookups first on string streams, then ControlSourceText on real files in a
 * temporary directory. The two sample texts below serve both kinds of test, so a change to one of
 * them can affect several expectations.
 */
#include "foundation/ControlSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testsupport/TestEnv.h"

namespace {

// IDD_EDIT_NUMBER and IDC_VALUE_EDIT share a value on purpose (0x00E7 = 14 * 16 + 7 = 231), and
// the #ifdef line has just two words, so the search has to step over it.
const char kHeader[] =
    "// resource ids\n"
    "#define IDD_ABOUTBOX                    100\n"
    "#define IDD_EDIT_NUMBER 231\n"
    "#define IDC_VALUE_EDIT 0x00E7\n"
    "#define IDD_TRANSLATION_EDITOR 354\n"
    "#ifdef APSTUDIO_INVOKED\n"
    "#define _APS_NEXT_RESOURCE_VALUE        355\n";

// The lower-case "cls" and the spaces around one '=' are deliberate: they exercise the case-blind
// comparison and the trimming.
const char kWizard[] =
    "; class wizard\n"
    "[DLG:IDD_EDIT_NUMBER]\n"
    "Type=1\n"
    "Class=CEditNumberDlg\n"
    "[cls:CEditNumberDlg]\n"
    "HeaderFile = SmallDialogs.h\n"
    "ImplementationFile=SmallDialogs.cpp\n"
    "BaseClass=CAppDialog\n";

std::string Write(const std::string& dir, const char* name, const char* text) {
  const std::string path = dir + "/" + name;
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before a test opens the path.
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(ControlSource, DefinesAreFoundByTheirValue) {
  struct Case { uint32_t id; const char* name; };
  // 231 is also 0x00E7: the first line with the value wins.
  const Case cases[] = {{231, "IDD_EDIT_NUMBER"}, {100, "IDD_ABOUTBOX"}, {354, "IDD_TRANSLATION_EDITOR"}, {7, ""}};
  for (const Case& c : cases) {
    std::istringstream header(kHeader);
    EXPECT_EQ(ui::FindResourceName(header, c.id), c.name) << c.id;
  }
  std::istringstream hex("#define IDC_VALUE_EDIT 0x00E8\n");
  EXPECT_EQ(ui::FindResourceName(hex, 232), "IDC_VALUE_EDIT");
}

TEST(ControlSource, IniValuesIgnoreCaseOfNamesAndKeepTheirOwnSection) {
  // One stream for each lookup, since a read leaves its stream past the lines it has searched.
  std::istringstream a(kWizard), b(kWizard), c(kWizard), d(kWizard);
  EXPECT_EQ(ui::ReadIniValue(a, "DLG:IDD_EDIT_NUMBER", "class"), "CEditNumberDlg");
  EXPECT_EQ(ui::ReadIniValue(b, "CLS:CEditNumberDlg", "HeaderFile"), "SmallDialogs.h");
  EXPECT_EQ(ui::ReadIniValue(c, "DLG:IDD_EDIT_NUMBER", "BaseClass"), "") << "another section's key";
  EXPECT_EQ(ui::ReadIniValue(d, "DLG:IDD_NONE", "Class"), "");
}

TEST(ControlSource, TextNamesTheDialogsFilesOrSaysTheHeaderIsMissing) {
  const std::string dir = testenv::MakeTempDir("src");
  const std::string header = Write(dir, "Resource.h", kHeader);
  const std::string wizard = Write(dir, "corvane.clw", kWizard);
  std::string text;
  ASSERT_TRUE(ui::ControlSourceText(231, header, wizard, text));
  EXPECT_EQ(text,
            "ID:IDD_EDIT_NUMBER\nClass:CEditNumberDlg\nHeader file:SmallDialogs.h\ncpp file:SmallDialogs.cpp\n"
            "base class:CAppDialog\n");
  // Without the ini file the call still succeeds: the name comes from the resource header and the
  // class fields stay empty.
  ASSERT_TRUE(ui::ControlSourceText(100, header, dir + "/none.clw", text));
  EXPECT_EQ(text, "ID:IDD_ABOUTBOX\nClass:\nHeader file:\ncpp file:\nbase class:\n");
  std::string untouched = "kept";
  // The preset text shows that a failed call leaves the caller's string as it was.
  EXPECT_FALSE(ui::ControlSourceText(231, dir + "/none.h", wizard, untouched));
  EXPECT_EQ(untouched, "kept");
}
