/*
 * Covers three groups of helpers: the splitting and joining of control texts, the interface texts
 * kept in the profile store, and the layout of a group frame around its caption. The layout tests
 * compare exact pixel coordinates, so a changed margin shows up here.
 */
#include "foundation/ControlText.h"

#include <gtest/gtest.h>

#include "foundation/GroupFrame.h"
#include "foundation/InterfaceText.h"
#include "platform/ProfileStore.h"

namespace {

using Parts = std::vector<std::string>;

TEST(ControlTextTest, RowTextSplitsIntoCells) {
  struct Case {
    const char* text;
    Parts parts;
  };
  const Case cases[] = {{"a|b|c", {"a", "b", "c"}}, {"a", {"a"}},         {"a||c", {"a", "", "c"}},
                        {"a|", {"a"}},             {"|b", {"", "b"}},    {"", {}}};
  for (const Case& c : cases) EXPECT_EQ(SplitRowText(c.text, '|'), c.parts) << c.text;
}

TEST(ControlTextTest, TreePathSkipsEmptyLevels) {
  EXPECT_EQ(SplitTreePath("Course\\Book\\Page", '\\'), (Parts{"Course", "Book", "Page"}));
  // Doubled separators at the front and in the middle and a single one at the end all produce
  // empty parts, and none may become a tree level.
  EXPECT_EQ(SplitTreePath("\\\\Course\\\\Page\\", '\\'), (Parts{"Course", "Page"}));
  EXPECT_EQ(SplitTreePath("", '\\'), Parts{});
}

TEST(ControlTextTest, PathTailKeepsTheNearestLevels) {
  const Parts labels = {"a", "b", "c", "d"};
  // Asking for more levels than there are labels gives the whole path.
  EXPECT_EQ(JoinPathTail(labels, '/', 12), "a/b/c/d");
  EXPECT_EQ(JoinPathTail(labels, '/', 2), "c/d");
  EXPECT_EQ(JoinPathTail(labels, '\0', 3), "bcd");
  EXPECT_EQ(CutText(std::string(300, 'x'), 255).size(), 255u);
  EXPECT_EQ(CutText("short", 255), "short");
}

TEST(ControlTextTest, InterfaceTextsLiveUnderTheLanguageAndId) {
  EXPECT_EQ(InterfaceTextName(1001), "English-1001");
  EXPECT_EQ(InterfaceTextName(0), "English-0");
  EXPECT_EQ(ReadInterfaceText(kButtonTextSection, 4242), "");
  ASSERT_TRUE(WriteInterfaceText(kButtonTextSection, 4242, std::string(100, 'b')));
  // Reading the profile entry directly shows that the stored text itself has been cut from 100 to
  // 79 bytes, not just the text that ReadInterfaceText returns.
  EXPECT_EQ(platform::GetProfileString("ButtonText", "English-4242", ""), std::string(79, 'b'));
  EXPECT_EQ(ReadInterfaceText(kButtonTextSection, 4242), std::string(79, 'b'));
  // The same id in another section stays empty, so the sections do not share texts.
  EXPECT_EQ(ReadInterfaceText(kStaticTextSection, 4242), "");
}

TEST(GroupFrameTest, CaptionPlacementByAlignment) {
  const CRect client{0, 0, 200, 100};
  struct Case {
    uint32_t style;
    int32_t left;
  };
  // In a box 200 wide with a caption 60 wide, 0x200 puts the left edge at 200 - 60 - 11 = 129 and
  // 0x300 centres it at (200 - 60) / 2 = 70.
  const Case cases[] = {{0, 10}, {0x100, 10}, {0x200, 200 - 60 - 11}, {0x300, 70}};
  for (const Case& c : cases) {
    const GroupFrameLayout l = LayOutGroupFrame(client, {60, 14}, c.style);
    EXPECT_EQ(l.caption, (CRect{c.left, 0, c.left + 60, 14})) << c.style;
  }
}

TEST(GroupFrameTest, FrameBreaksAroundTheCaption) {
  const GroupFrameLayout l = LayOutGroupFrame({0, 0, 200, 100}, {60, 14}, 0);
  ASSERT_EQ(l.shadow.size(), 5u);
  ASSERT_EQ(l.highlight.size(), 5u);
  // The caption spans 10 to 70, so the top line stops at 8 and resumes at 72, two pixels clear on
  // each side; its height, 7, is half the caption's 14.
  EXPECT_EQ(l.shadow[0], (FrameLine{{0, 7}, {8, 7}}));
  EXPECT_EQ(l.shadow[1], (FrameLine{{72, 7}, {199, 7}}));
  EXPECT_EQ(l.highlight[0], (FrameLine{{1, 8}, {8, 8}}));
  EXPECT_EQ(l.highlight[3], (FrameLine{{199, 99}, {-1, 99}}));
  // A caption wider than the box is cut to the box.
  const GroupFrameLayout wide = LayOutGroupFrame({0, 0, 50, 100}, {80, 14}, 0);
  EXPECT_EQ(wide.caption.Width(), 50);
}

}  // namespace
