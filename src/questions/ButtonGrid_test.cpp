/*
 * Checks GridCells against a table of layouts: each row gives the inputs and the exact cells
 * expected, covering truncation, clamping and too few buttons.
 */
#include "questions/ButtonGrid.h"

#include <gtest/gtest.h>

namespace questions {
namespace {

struct GridCase {
  const char* what;
  int32_t count, columns, available, width, height;
  // Left, top, right and bottom in placing order; {35, 0, 65, 20} is 30 wide and 20 high.
  std::vector<CRect> expected;
};

class ButtonGridTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(ButtonGridTable, CellsFillTheClientArea) {
  const GridCase& c = GetParam();
  // Capacity is left at its default of 24, which the last case relies on.
  EXPECT_EQ(GridCells(c.count, c.columns, c.available, c.width, c.height), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGridTable,
    ::testing::Values(
        // (101 - 10) / 3 = 30.33: starts 0, 35.33, 70.67 truncate to 0, 35, 70.
        GridCase{"fractional columns", 3, 3, 24, 101, 20, {{0, 0, 30, 20}, {35, 0, 65, 20}, {70, 0, 100, 20}}},
        GridCase{"two rows of two", 4, 2, 24, 205, 105,
                 {{0, 0, 100, 50}, {105, 0, 205, 50}, {0, 55, 100, 105}, {105, 55, 205, 105}}},
        GridCase{"count 0 is one button over the first cell", 0, 1, 24, 100, 40, {{0, 0, 100, 40}}},
        GridCase{"negative columns are one", 2, -4, 24, 100, 45, {{0, 0, 100, 20}, {0, 25, 100, 45}}},
        GridCase{"more columns than buttons leave the row's right part empty", 2, 4, 24, 115, 30,
                 {{0, 0, 25, 30}, {30, 0, 55, 30}}},
        GridCase{"fewer buttons than the count stop the placing", 5, 1, 2, 50, 120,
                 {{0, 0, 50, 20}, {0, 25, 50, 45}}},
        GridCase{"a count above 24 is 24", 30, 24, 30, 24 * 10 + 23 * 5, 10,
                 [] {
                   std::vector<CRect> v;
                   // The width is 355; less 23 gaps of 5 that leaves 240, so 24 cells of 10 start
                   // 15 apart. All 30 buttons are available, so only the clamp can stop at 24.
                   for (int i = 0; i < 24; ++i) v.emplace_back(i * 15, 0, i * 15 + 10, 10);
                   return v;
                 }()}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace questions
