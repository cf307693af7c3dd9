/*
 * Checks the layout arithmetic and the line choice with hand-computed rectangles and no window.
 * The first tests feed the cells of MatchRowCells into LayoutMatchRows, as the two are meant to be
 * chained; the last gives MatchLines made-up rows and buttons.
 */
#include "questions/MatchLayout.h"

#include <gtest/gtest.h>

namespace questions {
namespace {

TEST(MatchLayout, TwoPairsNarrowTheButtonsAroundLightAndPanel) {
  const MatchCells cells = MatchRowCells(2, 205, 100);
  ASSERT_EQ(cells.left.size(), 2u);
  EXPECT_EQ(cells.left[0], CRect(0, 0, 100, 47));
  EXPECT_EQ(cells.right[0], CRect(105, 0, 205, 47));
  // Two rows share 100 - 5 pixels, 47 each after rounding down, so the second starts at 52 and one
  // pixel stays unused at the bottom.
  EXPECT_EQ(cells.left[1], CRect(0, 52, 100, 99));
  // Panel 40 and light 12 wide: each button gives up (40 + 12) / 2 + 1 = 27 pixels.
  const MatchRowsLayout layout = LayoutMatchRows(cells, 40, 12, 12);
  ASSERT_EQ(layout.rows.size(), 2u);
  EXPECT_EQ(layout.rows[0].left, CRect(0, 0, 73, 47));
  // Left is 73 + 1; top is (47 - 12) / 2 = 17, rounded down.
  EXPECT_EQ(layout.rows[0].light, CRect(74, 17, 86, 29));
  EXPECT_EQ(layout.rows[0].right, CRect(132, 0, 205, 47));
  EXPECT_EQ(layout.rows[1].light, CRect(74, 69, 86, 81));
  EXPECT_TRUE(layout.panelShown);
  // The panel ends at 127, five pixels before the right button at 132.
  EXPECT_EQ(layout.panel, CRect(87, 0, 127, 99));
}

TEST(MatchLayout, ThirteenPairsLayOutEveryRow) {
  // 13 rows of 20 pixels with 12 gaps of 5.
  const MatchCells cells = MatchRowCells(13, 200, 320);
  ASSERT_EQ(cells.left.size(), 13u);
  ASSERT_EQ(cells.right.size(), 13u);
  for (int32_t r = 0; r < 13; ++r) {
    EXPECT_EQ(cells.left[static_cast<size_t>(r)], CRect(0, 25 * r, 97, 25 * r + 20)) << r;
    EXPECT_EQ(cells.right[static_cast<size_t>(r)], CRect(102, 25 * r, 199, 25 * r + 20)) << r;
  }
  const MatchRowsLayout layout = LayoutMatchRows(cells, 20, 10, 8);
  ASSERT_EQ(layout.rows.size(), 13u);
  // Each button gives up (20 + 10) / 2 + 1 = 16 pixels, so the left one ends at 81. The last row
  // starts at 300, and (20 - 8) / 2 puts the light 6 lower.
  EXPECT_EQ(layout.rows[12].light, CRect(82, 306, 92, 314));
  EXPECT_EQ(layout.panel.bottom, 320);
}

TEST(MatchLayout, PairCountsOutsideOneTo24) {
  // Counts above the capacity are cut to 24 rather than refused.
  EXPECT_EQ(MatchRowCells(30, 200, 500).left.size(), 24u);
  const MatchCells none = MatchRowCells(0, 200, 500);
  EXPECT_TRUE(none.left.empty());
  const MatchRowsLayout layout = LayoutMatchRows(none, 20, 10, 8);
  EXPECT_TRUE(layout.rows.empty());
  EXPECT_FALSE(layout.panelShown);
}

TEST(MatchLayout, LinesJoinPairedRowsInTheirColours) {
  // Row 0 paired with row 1 (correct), row 1 with row 1 (wrong), row 2 unpaired.
  const std::vector<MatchRowInfo> rows = {{1, 1, 1, 1}, {0, 1, 1, 0}, {2, -1, 0, 0}};
  const std::vector<CRect> left = {CRect(-80, 0, -5, 20), CRect(-80, 25, -5, 45), CRect(-80, 50, -5, 71)};
  const std::vector<CRect> right = {CRect(45, 0, 120, 20), CRect(45, 25, 120, 46), CRect(45, 50, 120, 70)};
  const std::vector<MatchLine> judged = MatchLines(rows, left, right, 40, false);
  ASSERT_EQ(judged.size(), 2u);
  // Height 20 and width 3: 0 + (10 - 1) + 1.
  EXPECT_EQ(judged[0].from, (CPoint{3, 10}));
  // The partner button is 21 high from 25, so the line ends at 25 + (10 - 1) + 1 = 35, and at x =
  // 40 - 3.
  EXPECT_EQ(judged[0].to, (CPoint{37, 35}));
  EXPECT_EQ(judged[0].colour, kLineCorrectColour);
  EXPECT_EQ(judged[1].from, (CPoint{3, 35}));
  EXPECT_EQ(judged[1].colour, kLineWrongColour);
  for (const MatchLine& line : MatchLines(rows, left, right, 40, true)) EXPECT_EQ(line.colour, kLineNeutralColour);
  // Without a partner there is no line, even though the row has a button.
  EXPECT_TRUE(MatchLines({{0, -1, 0, 0}}, left, right, 40, false).empty());
  // A partner row that the window has no control for draws nothing.
  EXPECT_TRUE(MatchLines({{0, 7, 1, 0}}, left, right, 40, false).empty());
}

}  // namespace
}  // namespace questions
