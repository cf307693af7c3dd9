#include "shell/RecentFileList.h"

#include <gtest/gtest.h>

#include "platform/ProfileStore.h"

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

}  // namespace
