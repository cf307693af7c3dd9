/*
 * Checks the key arithmetic for dialogs and pages, the length limit on stored tips, and the help
 * table's contents and closing zeros.
 */
#include "foundation/DialogKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ProfileStore.h"

using namespace ui;

TEST(DialogKeys, ToolTipKeysOfDialogsAndPages) {
  struct Case { uint32_t owner; uint32_t control; uint32_t dialogKey; uint32_t pageKey; };
  // Control ids above 9999 carry into the owner's digits: 239 x 10000 + 65535 = 2455535, which
  // owner 245 with control 5535 would give too.
  const Case cases[] = {
      {207, 1, 1, 2070001},       {207, 6, 6, 2070006},   {354, 7, 3540007, 3540007},
      {207, 1001, 2071001, 2071001}, {207, 0, 0, 2070000}, {0, 0, 0, 0},
      {239, 0xFFFF, 2455535, 2455535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialogToolTipKey(c.owner, c.control), c.dialogKey) << c.owner << "/" << c.control;
    EXPECT_EQ(PageToolTipKey(c.owner, c.control), c.pageKey) << c.owner << "/" << c.control;
  }
}

TEST(DialogKeys, ToolTipTextsHoldSeventyNineCharacters) {
  platform::WriteProfileString("ToolTips", "English-3540007", std::string(100, 'h'));
  EXPECT_EQ(ReadToolTipText(3540007), std::string(79, 'h'));
  EXPECT_EQ(ReadToolTipText(3540008), "");
  // With a text stored under 0, an empty result shows that key 0 is turned away before the lookup.
  platform::WriteProfileString("ToolTips", "English-0", "never shown");
  EXPECT_EQ(ReadToolTipText(0), "");
}

TEST(DialogKeys, HelpIdTableListsChildrenThenZeros) {
  HelpIdTable table;
  // Filling with nines first proves that the build clears the slots it does not use.
  table.fill({9, 9});
  const std::vector<uint32_t> ids = {1001, 1, 0xFFFF};
  BuildHelpIdTable(207, ids, table);
  EXPECT_EQ(table[0], (HelpIdPair{1001, 2071001}));
  EXPECT_EQ(table[1], (HelpIdPair{1, 2070001}));
  EXPECT_EQ(table[2], (HelpIdPair{0xFFFF, 2135535}));
  EXPECT_EQ(table[3], (HelpIdPair{}));
  EXPECT_EQ(table[255], (HelpIdPair{}));
  EXPECT_EQ(LookUpHelpId(table, 1001), 2071001u);
  EXPECT_EQ(LookUpHelpId(table, 1), 2070001u);
  EXPECT_EQ(LookUpHelpId(table, 5), 0u);
}

TEST(DialogKeys, HelpIdTableKeepsItsClosingPairWithManyChildren) {
  std::vector<uint32_t> ids;
  // Control 1254 takes slot 254, the last usable one; 1255 would need slot 255 and is dropped, so
  // its lookup gives 0.
  for (uint32_t i = 0; i < 300; ++i) ids.push_back(1000 + i);
  HelpIdTable table;
  BuildHelpIdTable(10, ids, table);
  EXPECT_EQ(table[254], (HelpIdPair{1254, 101254}));
  EXPECT_EQ(table[255], (HelpIdPair{}));
  EXPECT_EQ(LookUpHelpId(table, 1254), 101254u);
  EXPECT_EQ(LookUpHelpId(table, 1255), 0u);
}
