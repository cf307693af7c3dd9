/*
 * Checks the layout of the matching question's dialog template by looking it up by id and
 * comparing sample rows and the last control with fixed ids and dialog units.
 */
#include <gtest/gtest.h>

#include "resources/DialogTemplates.h"
#include "resources/QuestionWindowIds.h"

namespace {

TEST(MatchTemplate, TwentyFiveRowsAndThePanel) {
  const res::DialogTemplate* t = res::FindDialogTemplate(res::IDD_MATCH_QUESTION);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->cx, 353);
  EXPECT_EQ(t->cy, 239);
  // 25 rows of three controls take indices 0 to 74, and the panel is index 75.
  ASSERT_EQ(t->controls.size(), 76u);
  struct Row {
    int row, left, light, right, y;
  };
  // Rows are 9 units apart, so row 12 is at 7 + 12 * 9 = 115. From row 1 the ids rise by three a
  // row; row 0 has its own.
  for (const Row& r : {Row{0, 1002, 1004, 1003, 7}, Row{1, 1089, 1091, 1090, 16}, Row{12, 1122, 1124, 1123, 115},
                       Row{23, 1155, 1157, 1156, 214}, Row{24, 1158, 1160, 1159, 223}}) {
    SCOPED_TRACE(r.row);
    const res::ControlTemplate* c = &t->controls[static_cast<size_t>(3 * r.row)];
    EXPECT_EQ(c[0].id, r.left);
    EXPECT_EQ(c[0].kind, res::ControlKind::PushButton);
    EXPECT_EQ(c[0].x, 7);
    EXPECT_EQ(c[0].y, r.y);
    EXPECT_EQ(c[0].cx, 136);
    EXPECT_EQ(c[1].id, r.light);
    EXPECT_EQ(c[1].kind, res::ControlKind::Static);
    EXPECT_STREQ(c[1].text, "IndLeft");
    EXPECT_EQ(c[1].x, 144);
    EXPECT_EQ(c[2].id, r.right);
    EXPECT_EQ(c[2].x, 208);
    EXPECT_EQ(c[2].cx, 138);
  }
  const res::ControlTemplate& panel = t->controls.back();
  EXPECT_EQ(panel.id, res::IDC_MATCH_PANEL);
  EXPECT_EQ(panel.kind, res::ControlKind::Static);
  EXPECT_EQ(panel.x, 157);
  EXPECT_EQ(panel.cy, 225);
}

}  // namespace
