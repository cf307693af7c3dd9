#include "platform/ProfileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using platform::ProfileStore;
using platform::RegType;
using platform::RegValue;

namespace {
std::string NewProfilePath() { return testenv::MakeTempDir("profile") + "/sub/profile.conf"; }
}  // namespace

TEST(ProfileStore, NamesCompareWithoutCaseAndKeepFirstSpelling) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SendEMail", 1));
  EXPECT_EQ(s.GetInt("software\\halvenworks\\HALVENWORKS\\distribwiz", "SendEmail", 0), 1);
  ASSERT_TRUE(s.WriteInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SENDEMAIL", 2));
  auto names = s.ValueNames("Software\\HalvenWorks\\Halvenworks\\DistribWiz");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "SendEMail");
  EXPECT_EQ(s.GetInt("Software\\HalvenWorks\\Halvenworks\\DistribWiz", "SendEmail", 0), 2);
}

TEST(ProfileStore, ValuesSurviveReloadWithAwkwardBytes) {
  std::string path = NewProfilePath();
  std::string awkward = std::string("a=b %41 [x]\n\r\tend \x01\xe9\xff", 21);
  std::string multi("a\0b\0\0", 5);
  {
    ProfileStore s(path);
    ASSERT_TRUE(s.WriteString("K\\Sub", "Text", awkward));
    ASSERT_TRUE(s.WriteString("K\\Sub", " name = [odd] ", "v"));
    ASSERT_TRUE(s.WriteInt("K\\Sub", "Neg", -20));
    ASSERT_TRUE(s.WriteInt("K\\Sub", "Big", static_cast<int32_t>(0xFFFFFFFFu)));
    ASSERT_TRUE(s.SetValue("K\\Sub", "Multi", RegValue{RegType::MultiSz, multi}));
  }
  ProfileStore r(path);
  EXPECT_EQ(r.GetString("K\\Sub", "Text", ""), awkward);
  EXPECT_EQ(r.GetString("K\\Sub", " name = [odd] ", ""), "v");
  EXPECT_EQ(r.GetInt("K\\Sub", "Neg", 0), -20);
  EXPECT_EQ(r.GetInt("K\\Sub", "Big", 0), -1);
  auto v = r.GetValue("K\\Sub", "Multi");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, RegType::MultiSz);
  EXPECT_EQ(v->data, multi);
}

TEST(ProfileStore, FileIsPrivateAndReplacedAtomically) {
  std::string path = NewProfilePath();
  ProfileStore s(path);
  ASSERT_TRUE(s.WriteInt("A", "x", 1));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary files are left beside it.
  int files = 0;
  for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(ProfileStore, TypeMismatchAndMissingGiveDefaults) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteString("A", "s", "12"));
  EXPECT_EQ(s.GetInt("A", "s", 7), 7);
  EXPECT_EQ(s.GetInt("A", "missing", 7), 7);
  EXPECT_EQ(s.GetString("B", "x", "def"), "def");
}

TEST(ProfileStore, DeleteKeyRemovesEverythingBelow) {
  ProfileStore s(NewProfilePath());
  ASSERT_TRUE(s.WriteInt("Root\\Parent\\Child\\Grand", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\Parent\\Child", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\Parent", "v", 1));
  ASSERT_TRUE(s.WriteInt("Root\\ParentX", "v", 1));
  EXPECT_TRUE(s.KeyExists("root\\parent\\child\\grand"));
  ASSERT_TRUE(s.DeleteKey("Root\\parent\\CHILD"));
  EXPECT_FALSE(s.KeyExists("Root\\Parent\\Child"));
  EXPECT_FALSE(s.KeyExists("Root\\Parent\\Child\\Grand"));
  EXPECT_TRUE(s.KeyExists("Root\\Parent"));
  EXPECT_TRUE(s.KeyExists("Root\\ParentX"));
  auto subs = s.SubKeys("Root");
  EXPECT_EQ(subs, (std::vector<std::string>{"Parent", "ParentX"}));
  EXPECT_FALSE(s.DeleteKey("Root\\Nothing"));
}

TEST(ProfileStore, DamagedLinesAreSkipped) {
  std::string path = NewProfilePath();
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "garbage\n[K]\nok = dword:5\nbad = dword:x\nbad2 = hex(3):zz\nbad3 = sz:%G1\n"
                         "huge = dword:99999999999\n[unterminated\nlost = dword:1\n";
  ProfileStore s(path);
  EXPECT_EQ(s.GetInt("K", "ok", 0), 5);
  EXPECT_EQ(s.ValueNames("K").size(), 1u);
}

TEST(ProfileStore, UnwritableLocationReportsFailure) {
  // A plain file where the folder should be: no one, root included, can write below it.
  std::string dir = testenv::MakeTempDir("ro");
  std::ofstream(dir + "/blocker") << "x";
  ProfileStore s(dir + "/blocker/p.conf");
  EXPECT_FALSE(s.WriteInt("A", "x", 1));
  EXPECT_FALSE(s.LastError().empty());
  EXPECT_EQ(s.GetInt("A", "x", 0), 1) << "the value stays in memory";
  EXPECT_FALSE(s.WriteInt("A", "x", 1)) << "an unchanged value is not reported saved while the file is behind";
}

TEST(ProfileStore, AppProfileFunctionsUseTheApplicationKey) {
  std::string path = NewProfilePath();
  ProfileStore::Instance().Reopen(path);
  ASSERT_TRUE(platform::WriteProfileInt("Grid", "GridSize", 9));
  ASSERT_TRUE(platform::WriteProfileString("Editor", "DefaultFont", "Times New Roman"));
  EXPECT_EQ(ProfileStore::Instance().GetInt("Software\\HalvenWorks\\Halvenworks\\Grid", "GridSize", 0), 9);
  EXPECT_EQ(platform::GetProfileString("editor", "defaultfont", ""), "Times New Roman");
  EXPECT_EQ(platform::GetProfileInt("Grid", "Missing", -3), -3);
}
