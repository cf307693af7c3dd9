#include "shell/RecentFileList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/ProfileStore.h"
#include "testsupport/ProfileCopies.h"
#include "testsupport/TestEnv.h"

namespace {

std::vector<std::string> Paths(const CRecentFileList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

TEST(RecentFileList, NewestFirstAtMostFourAndKeptInTheProfile) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(CRecentFileList::kSection));
  struct Step {
    const char* add;  // null: remove entry `remove`
    int remove;
    std::vector<std::string> after;
  } const steps[] = {
      {"/c/a.vcc", 0, {"/c/a.vcc"}},
      {"/c/b.vcc", 0, {"/c/b.vcc", "/c/a.vcc"}},
      // An entry opened again moves up; no second copy.
      {"/c/a.vcc", 0, {"/c/a.vcc", "/c/b.vcc"}},
      // File names are bytes: another case is another file.
      {"/c/A.vcc", 0, {"/c/A.vcc", "/c/a.vcc", "/c/b.vcc"}},
      {"/c/caf\xc3\xa9.vcc", 0, {"/c/caf\xc3\xa9.vcc", "/c/A.vcc", "/c/a.vcc", "/c/b.vcc"}},
      // The fifth pushes the oldest out.
      {"/c/e.vcc", 0, {"/c/e.vcc", "/c/caf\xc3\xa9.vcc", "/c/A.vcc", "/c/a.vcc"}},
      {nullptr, 1, {"/c/e.vcc", "/c/A.vcc", "/c/a.vcc"}},
      {nullptr, 7, {"/c/e.vcc", "/c/A.vcc", "/c/a.vcc"}},
      {"", 0, {"/c/e.vcc", "/c/A.vcc", "/c/a.vcc"}},
  };
  CRecentFileList list;
  list.ReadList();
  EXPECT_EQ(list.GetSize(), 0);
  for (const Step& step : steps) {
    if (step.add)
      list.Add(step.add);
    else
      list.Remove(step.remove);
    EXPECT_EQ(Paths(list), step.after) << (step.add ? step.add : "remove");
    CRecentFileList again;
    again.ReadList();
    EXPECT_EQ(Paths(again), step.after) << "as read back from the profile";
  }
  EXPECT_EQ(list.MenuText(0), "&1 /c/e.vcc");
  EXPECT_EQ(list.MenuText(2), "&3 /c/a.vcc");
  EXPECT_EQ(list.MenuText(3), "");
}

// Two copies read the list at their start. While both run, the second adds a course by a path
// relative to its current folder, then a person puts another course first by hand, then the first
// copy adds its own: every entry stays, the relative one as the absolute path it named.
TEST(RecentFileList, TwoCopiesAndAHandEditLoseNoEntry) {
  // The folder as the system names it, links resolved, as a current folder is named.
  const std::string folder = std::filesystem::canonical(testenv::MakeTempDir("recent")).string();
  std::filesystem::create_directories(folder + "/two");
  const std::string profile = folder + "/profile.conf";
  const std::string key = testenv::ProfileSectionKey(CRecentFileList::kSection);
  testenv::ProfileText start;
  start[key]["File1"] = "sz:/courses/old.vcc";
  ASSERT_TRUE(testenv::WriteProfileFile(profile, start));

  auto list = std::make_shared<CRecentFileList>();  // each child works on its own copy
  const auto begin = [profile, list] {
    platform::ProfileStore::Instance().Reopen(profile);
    list->ReadList();
  };
  testenv::ChildCopy first(begin, {[list] { list->Add("/courses/first.vcc"); }});
  testenv::ChildCopy second(begin, {[list, folder] {
                              if (::chdir((folder + "/two").c_str()) == 0) list->Add("../two/./second.vcc");
                            }});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(second.Step());
  testenv::ProfileText edited = testenv::ReadProfileFile(profile);
  EXPECT_EQ(testenv::ProfileValue(edited, CRecentFileList::kSection, "File1"), "sz:" + folder + "/two/second.vcc");
  EXPECT_EQ(testenv::ProfileValue(edited, CRecentFileList::kSection, "File2"), "sz:/courses/old.vcc");
  edited[key] = {{"File1", "sz:/courses/by-hand.vcc"},
                 {"File2", "sz:" + folder + "/two/second.vcc"},
                 {"File3", "sz:/courses/old.vcc"}};
  ASSERT_TRUE(testenv::WriteProfileFile(profile, edited));
  ASSERT_TRUE(first.Step());
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(second.Finish(), 0);

  const testenv::ProfileText after = testenv::ReadProfileFile(profile);
  const std::vector<std::string> expected = {"/courses/first.vcc", "/courses/by-hand.vcc", folder + "/two/second.vcc",
                                             "/courses/old.vcc"};
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string name = "File" + std::to_string(i + 1);
    EXPECT_EQ(testenv::ProfileValue(after, CRecentFileList::kSection, name), "sz:" + expected[i]) << name;
  }
}

}  // namespace
