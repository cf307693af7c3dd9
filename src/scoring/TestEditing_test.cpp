/*
 * Checks the editor rules with plain values, and with small courses built on the spot where
 * sub-files are involved. Most tests run a table of cases through one function and print the
 * case's label or input on failure. The configuration tests tie books to elements, change the rows
 * and store them, then compare a one-line description of the elements. The login tests go through
 * the text form of the field configuration, and the last of those also looks at the configuration
 * shared by the login dialog.
 */
#include "scoring/TestEditing.h"

#include <gtest/gtest.h>

#include "scoring/TestCfg.h"
#include "scoring/TestCourse_testing.h"
#include "scoring/TestDialogs.h"

namespace scoringtest {
namespace {

// The smallest content used as a test file here: tag, title and two zero lines, with the line
// endings of a course text.
std::string TstText(const std::string& tag, const std::string& title) { return tag + "\r\n" + title + "\r\n0\r\n0\r\n"; }

TEST(TestEditingTest, TheSelectionListsTstSubfilesWithAKnownFirstLineNewestFoundFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> subfiles;
    // Expected in display order, which is the reverse of the order in which the files are added.
    std::vector<std::pair<std::string, std::string>> rows;  // title, name
  } cases[] = {
      {"no test", {{"MAIN.NAV", "x"}}, {}},
      {"three found A, B, C",
       {{"A.TST", TstText(kTestCfgTagV2, "Alpha")},
        {"B.TST", TstText(kTestCfgTagV0, "Beta")},
        {"C.TST", TstText(kTestCfgTagV1, "Gamma")}},
       {{"Gamma", "C.TST"}, {"Beta", "B.TST"}, {"Alpha", "A.TST"}}},
      {"lower case ending, other first line, blank after the tag, ending not at the end",
       {{"low.tst", TstText(kTestCfgTagV2, "Low")},
        {"OTHER.TST", TstText("version 2", "Other")},
        {"BLANK.TST", TstText(std::string(kTestCfgTagV2) + " ", "Blank")},
        {"NEAR.TSTX", TstText(kTestCfgTagV2, "Near")},
        {"GOOD.TST", TstText(kTestCfgTagV2, "Good")}},
       {{"Good", "GOOD.TST"}}},
  };
  for (const Case& c : cases) {
    // A course per case keeps the sub-files of one case out of the next one's list.
    coursebuilder::CourseBuilder builder;
    for (const auto& [name, text] : c.subfiles) ASSERT_TRUE(builder.AddSubfile(name, text)) << name;
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder)) << c.what;
    std::vector<std::pair<std::string, std::string>> rows;
    // Rows are turned into pairs so that whole lists compare at once, which checks order and count
    // as well as content.
    for (const TestListRow& row : FindCourseTests(&course.pmt)) rows.emplace_back(row.title, row.fileName);
    EXPECT_EQ(rows, c.rows) << c.what;
  }
  // A null course gives an empty list, so a caller need not test for it first.
  EXPECT_TRUE(FindCourseTests(nullptr).empty());
}

TEST(TestEditingTest, OrderTextsAndCellNumbers) {
  const struct {
    int32_t order;
    const char* text;
  } orders[] = {{0, "Forward"}, {1, "Random"}, {2, "User Driven"}};
  // Going both ways through the same table shows that the two lookups agree on the three orders.
  for (const auto& o : orders) {
    EXPECT_STREQ(TestOrderText(o.order), o.text);
    EXPECT_EQ(TestOrderFromText(o.text), o.order);
  }
  // The fallbacks differ: an unknown number is shown as "Forward", but unknown text becomes 3.
  // Matching is by exact case, so "random" is unknown.
  EXPECT_STREQ(TestOrderText(7), "Forward");
  EXPECT_EQ(TestOrderFromText("random"), 3);
  EXPECT_EQ(TestOrderFromText(""), 3);
  EXPECT_EQ(CellNumber(""), 0);
  EXPECT_EQ(CellNumber("12"), 12);
  // The pair "12" and "9" would fail if the cells were compared as text, and the empty cell stands
  // for 0.
  const struct {
    const char* total;
    const char* asked;
    bool fits;
  } fits[] = {{"5", "6", false}, {"5", "5", true}, {"5", "", true}, {"0", "1", false}, {"12", "9", true}};
  for (const auto& f : fits) EXPECT_EQ(ToBeAskedFits(f.total, f.asked), f.fits) << f.total << " " << f.asked;
}

TEST(TestEditingTest, ANewConfigurationGetsOneUncheckedElementPerBook) {
  CTestCfg cfg;
  const std::vector<TestCfgRow> rows = TieBooksToElements(cfg, {{"Basics", "BASICS.NAV", 4}, {"Advanced", "ADV.NAV", 7}});
  ASSERT_EQ(rows.size(), 2u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The configuration starts empty, so the elements are appended in the books' order and indexes
    // match row positions.
    EXPECT_EQ(rows[i].element, static_cast<int32_t>(i));
    EXPECT_FALSE(rows[i].include);
    EXPECT_EQ(rows[i].toBeAsked, "0");
    EXPECT_EQ(rows[i].order, kTestOrderForward);
  }
  EXPECT_EQ(rows[1].bookName, "Advanced");
  EXPECT_EQ(rows[1].questionTotal, "7");
  // A description reads include, book file, book name, question total, to be asked, order. The
  // elements exist as soon as the books are tied, before any rows are stored.
  EXPECT_EQ(DescribeElements(cfg), (std::vector<std::string>{"0 BASICS.NAV Basics 4 0 0", "0 ADV.NAV Advanced 7 0 0"}));
}

TEST(TestEditingTest, RowsGoToTheElementOfTheirOwnBook) {
  CTestCfg cfg;
  // Stored in another order than the course lists its books, with a book that is gone.
  cfg.Add(MakeElement(1, "ADV.NAV", "Old advanced", 3, 2, kTestOrderRandom));
  cfg.Add(MakeElement(1, "GONE.NAV", "Gone", 9, 4, kTestOrderUserDriven));
  cfg.Add(MakeElement(0, "BASICS.NAV", "Basics", 4, 1, kTestOrderForward));
  // basics.nav differs in case only: it is another book, and gets an element of its own.
  std::vector<TestCfgRow> rows = TieBooksToElements(
      cfg, {{"Basics", "BASICS.NAV", 4}, {"Advanced", "ADV.NAV", 5}, {"Lower", "basics.nav", 1}});
  ASSERT_EQ(rows.size(), 3u);
  // The rows follow the books while the indexes follow the configuration: Basics was stored third,
  // Advanced first, and the new element comes after the three stored ones.
  EXPECT_EQ(rows[0].element, 2);
  EXPECT_EQ(rows[1].element, 0);
  EXPECT_EQ(rows[2].element, 3);
  // The current title and count, the stored choices.
  EXPECT_EQ(rows[1].bookName, "Advanced");
  EXPECT_EQ(rows[1].questionTotal, "5");
  EXPECT_EQ(rows[1].toBeAsked, "2");
  EXPECT_EQ(rows[1].order, kTestOrderRandom);
  EXPECT_TRUE(rows[1].include);
  EXPECT_FALSE(rows[0].include);

  // Row 0 stands for element 2, so these changes must show up in the third description below.
  // Storing by row position would put them into Advanced instead.
  rows[0].include = true;
  rows[0].toBeAsked = "3";
  rows[0].order = kTestOrderUserDriven;
  // An emptied cell is stored as 0, replacing the 2 that was there.
  rows[1].toBeAsked = "";
  StoreRowsInElements(cfg, rows);
  // Advanced takes the current title and total but keeps its stored order, and the element of the
  // vanished book comes through unchanged at its old index.
  EXPECT_EQ(DescribeElements(cfg), (std::vector<std::string>{"1 ADV.NAV Advanced 5 0 1", "1 GONE.NAV Gone 9 4 2",
                                                     "1 BASICS.NAV Basics 4 3 2", "0 basics.nav Lower 1 0 0"}));
}

// The widths add up to 210, the row's right edge, so the columns start at 0, 20, 80, 120 and 160.
// Four of the six rows fit, which makes the page 72 high.
ListGeometry FiveColumns() {
  ListGeometry g;
  g.topIndex = 0;
  g.perPage = 4;
  g.itemCount = 6;
  g.rowLeft = 0;
  g.rowRight = 210;
  g.firstRowTop = 0;
  g.rowHeight = 18;
  g.columnWidths = {20, 60, 40, 40, 50};
  return g;
}

TEST(TestEditingTest, CellFromPointFindsTheRowAndColumnWithBothEdges) {
  // Take x = 130, y = 40 with row 3 on top: 40 lies in the third visible row, 36 to 54, so the row
  // is 5, and 130 lies in column 3. At y = 56 the row would be 6, which does not exist.
  const struct {
    int top, x, y, row, column;
  } cases[] = {
      {0, 10, 5, 0, 0},  {0, 20, 5, 0, 0},   {0, 21, 5, 0, 1},   {0, 125, 20, 1, 3}, {0, 209, 60, 3, 4},
      {0, 210, 5, -1, -1}, {0, 5, 72, -1, -1},  // right of the row, below the page
      {3, 5, 5, 3, 0},   {3, 130, 40, 5, 3}, {3, 130, 56, -1, -1},  // past the last item
  };
  for (const auto& c : cases) {
    ListGeometry g = FiveColumns();
    g.topIndex = c.top;
    // Starting from -1 lets the misses prove that the column is left untouched.
    int column = -1;
    EXPECT_EQ(CellFromPoint(g, c.x, c.y, column), c.row) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
  }
}

TEST(TestEditingTest, CellEditorsNeedWideEnoughColumnsAndStayInsideTheList) {
  // Column 3 starts at 120, so an open box starts at 124. Its right edge is 124 + width - 3: 126
  // for width 5 and 131 for width 10. Width 40 would give 161 and is cut to 140. The widths 4 and
  // 9 equal their minimum and are refused.
  const struct {
    int width, minWidth, clientRight;
    bool open;
    int left, right;
  } cases[] = {
      {4, kCellEditMinWidth, 400, false, 0, 0},  {5, kCellEditMinWidth, 400, true, 124, 126},
      {9, kCellComboMinWidth, 400, false, 0, 0}, {10, kCellComboMinWidth, 400, true, 124, 131},
      {40, kCellEditMinWidth, 140, true, 124, 140},  // cut at the client area's right edge
  };
  for (const auto& c : cases) {
    ListGeometry g = FiveColumns();
    // Changing the column's own width leaves its offset alone, since that is the sum of the widths
    // before it.
    g.columnWidths[3] = c.width;
    const CellEditorPlace place = PlaceCellEditor(g, 3, c.minWidth, c.clientRight);
    EXPECT_EQ(place.open, c.open) << c.width;
    // A refused place has no box, so its edges are not compared.
    if (!c.open) continue;
    EXPECT_EQ(place.scrollBy, 0);
    EXPECT_EQ(place.left, c.left) << c.width;
    EXPECT_EQ(place.right, c.right) << c.width;
  }
  // A cell right of the client area is scrolled to first.
  const CellEditorPlace scrolled = PlaceCellEditor(FiveColumns(), 4, kCellComboMinWidth, 100);
  // Column 4 starts at 160, beyond the client edge of 100, and is brought to 0. The box then runs
  // from 4 to 4 + 50 - 3 = 51.
  EXPECT_EQ(scrolled.scrollBy, 160);
  EXPECT_EQ(scrolled.left, 4);
  EXPECT_EQ(scrolled.right, 51);
  // Index 5 is one past the last column and is refused before a width is looked up.
  EXPECT_FALSE(PlaceCellEditor(FiveColumns(), 5, kCellEditMinWidth, 400).open);

  EXPECT_EQ(GrowCellEdit(100, 150, 30, 400), 150);  // room enough
  // The text needs 80 + 5 = 85 pixels from 100 on. In the next check 505 pixels would end at 605,
  // so the client edge of 400 wins.
  EXPECT_EQ(GrowCellEdit(100, 150, 80, 400), 185);
  EXPECT_EQ(GrowCellEdit(100, 150, 500, 400), 400);
}

TEST(TestEditingTest, RequiredChecksShowAndClearedShowClearsRequired) {
  // Field 0 starts required and shown, field 1 shown but not required, and the rest clear. Both
  // coupling directions thus have a field on which they make a difference.
  LoginFieldConfig start;
  start.required = {1, 0, 0, 0, 0, 0, 0, 0};
  start.show = {1, 1, 0, 0, 0, 0, 0, 0};
  struct Case {
    int32_t field;
    LoginFlagKind kind;
    // Written into the flag array before the call, because CoupleLoginFlags reads the state that
    // the click has left behind.
    int newState;  // of the clicked box
    int required, show, password;
    bool modified;
  } cases[] = {
      {5, kLoginRequiredFlag, 1, 1, 1, 0, true},   // field 6
      {1, kLoginShowFlag, 0, 0, 0, 0, true},       // field 2
      {0, kLoginShowFlag, 0, 0, 0, 0, true},       // a required field that is no longer shown
      {0, kLoginRequiredFlag, 0, 0, 1, 0, true},   // clearing Required keeps Show
      {3, kLoginPasswordFlag, 1, 0, 0, 1, false},  // passwords change nothing else
  };
  for (const Case& c : cases) {
    LoginFieldConfig fields = start;
    const size_t i = static_cast<size_t>(c.field);
    if (c.kind == kLoginRequiredFlag) fields.required[i] = c.newState;
    if (c.kind == kLoginShowFlag) fields.show[i] = c.newState;
    if (c.kind == kLoginPasswordFlag) fields.password[i] = c.newState;
    EXPECT_EQ(CoupleLoginFlags(fields, c.field, c.kind), c.modified) << c.field;
    EXPECT_EQ(fields.required[i], c.required) << c.field;
    EXPECT_EQ(fields.show[i], c.show) << c.field;
    EXPECT_EQ(fields.password[i], c.password) << c.field;
    // The coupling must stay within the clicked field, so the required and show flags of the
    // others are held against the starting state.
    for (size_t j = 0; j < kLoginFieldCount; ++j) {
      if (j == i) continue;
      EXPECT_EQ(fields.required[j], start.required[j]) << c.field << " touched " << j;
      EXPECT_EQ(fields.show[j], start.show[j]) << c.field << " touched " << j;
    }
  }
}

TEST(TestEditingTest, TheDefaultPasswordLineReadsClearAndIsWrittenEmpty) {
  CLoginList config;
  for (const std::string& line : EditorDefaultFieldConfig()) config.Add(line);
  const LoginFieldConfig fields = ReadLoginFieldConfig(config);
  EXPECT_EQ(fields.names[0], "Field One");
  EXPECT_EQ(fields.names[7], "Field Eight");
  // The default gives four flags per line, and the four fields without an entry read as 0.
  EXPECT_EQ(fields.required, (std::array<int, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(fields.show, (std::array<int, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(fields.password, (std::array<int, 8>{}));
  CLoginList written;
  // A line already in the list must be gone after writing, or the count below would be 5 and the
  // line positions would shift.
  written.Add("left over");
  WriteLoginFieldConfig(fields, written);
  ASSERT_EQ(written.GetSize(), 4);
  // Eight entries are written even though the default line had four, with cleared flags as empty
  // text.
  EXPECT_EQ(written.GetAt(1), "\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"");
  EXPECT_EQ(written.GetAt(3), "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"");
  // Anything but "1" is no password; any text is a required or shown field.
  CLoginList odd;
  odd.AddLine({"A"});
  // A "0" still makes the field required, since that line is tested for being non-empty. The
  // password line is stricter: "2" reads as clear and "1" as set.
  odd.AddLine({"0"});
  odd.AddLine({"x"});
  odd.AddLine({"2", "1"});
  const LoginFieldConfig read = ReadLoginFieldConfig(odd);
  EXPECT_EQ(read.required[0], 1);
  EXPECT_EQ(read.show[0], 1);
  EXPECT_EQ(read.password[0], 0);
  EXPECT_EQ(read.password[1], 1);
}

TEST(TestEditingTest, AMissingOrMalformedFieldConfigurationIsReplacedAndWritten) {
  const struct {
    const char* what;
    // The two cases take different routes to the default: one has no sub-file to read, the other
    // reads but stops short of four lines.
    const char* stored;  // null: no sub-file
  } cases[] = {{"missing", nullptr}, {"three lines", "\"A\"\r\n\"1\"\r\n\"1\"\r\n"}};
  for (const auto& c : cases) {
    coursebuilder::CourseBuilder builder;
    if (c.stored) {
      ASSERT_TRUE(builder.AddSubfile(kLoginConfigName, c.stored));
    }
    // Gives the course a sub-file even in the case where the configuration is missing.
    ASSERT_TRUE(builder.AddSubfile("other", "x"));
    OpenedCourse course;
    ASSERT_TRUE(course.Open(builder, true)) << c.what;
    ReadEditorFieldConfig(&course.pmt);
    // In the course the default is stored as its lines, each closed with a carriage return and
    // line feed.
    std::string expected;
    for (const std::string& line : EditorDefaultFieldConfig()) expected += line + "\r\n";
    EXPECT_EQ(course.Read(kLoginConfigName), expected) << c.what;
    EXPECT_EQ(CLoginDlg::FieldConfig().GetField(0, 2), "Field Three") << c.what;
  }
  // Four lines are kept as they are.
  coursebuilder::CourseBuilder builder;
  // The line count alone decides, so one name and mostly empty flags are enough to be kept. The
  // stored text must come back byte for byte.
  const std::string four = "\"N\"\r\n\"\"\r\n\"1\"\r\n\"\"\r\n";
  ASSERT_TRUE(builder.AddSubfile(kLoginConfigName, four));
  OpenedCourse course;
  ASSERT_TRUE(course.Open(builder, true));
  ReadEditorFieldConfig(&course.pmt);
  EXPECT_EQ(course.Read(kLoginConfigName), four);
  EXPECT_EQ(CLoginDlg::FieldConfig().GetField(0, 0), "N");
}

TEST(TestEditingTest, UserRecordsClampAndTheirButtonsFollowTheMode) {
  // A request past the end lands on the last index, a negative one on 0, and an empty list also
  // gives 0 rather than -1.
  EXPECT_EQ(ClampLoginRecord(5, 3), 2);
  EXPECT_EQ(ClampLoginRecord(-1, 3), 0);
  EXPECT_EQ(ClampLoginRecord(0, 0), 0);
  // The index counts from 0 and the text from 1. With no records the index plays no part in the
  // text.
  EXPECT_EQ(LoginRecordText(2, 3), "3 of 3");
  EXPECT_EQ(LoginRecordText(0, 0), "No Records");
  struct Case {
    int32_t current, count;
    bool edit;
    // One column stands for buttons that switch together: first for previous, next for last, add
    // for import and export, remove for edit, and save for cancel.
    bool first, next, add, remove, save, values;
  } cases[] = {
      {0, 0, false, false, false, true, false, false, false},
      {0, 3, false, false, true, true, true, false, false},
      {1, 3, false, true, true, true, true, false, false},
      {2, 3, false, true, false, true, true, false, false},
      {1, 3, true, false, false, false, false, true, true},
  };
  // The middle record of three appears in both modes, which shows that edit mode alone turns
  // browsing off. The first and last records each lose one direction.
  for (const Case& c : cases) {
    const LoginUserButtons b = LoginUserButtonStates(c.current, c.count, c.edit);
    const std::string at = std::to_string(c.current) + "/" + std::to_string(c.count) + (c.edit ? " edit" : "");
    EXPECT_EQ(b.first, c.first) << at;
    EXPECT_EQ(b.previous, c.first) << at;
    EXPECT_EQ(b.next, c.next) << at;
    EXPECT_EQ(b.last, c.next) << at;
    EXPECT_EQ(b.add, c.add) << at;
    EXPECT_EQ(b.import, c.add) << at;
    EXPECT_EQ(b.exportList, c.add) << at;
    EXPECT_EQ(b.remove, c.remove) << at;
    EXPECT_EQ(b.edit, c.remove) << at;
    EXPECT_EQ(b.save, c.save) << at;
    EXPECT_EQ(b.cancelEdit, c.save) << at;
    EXPECT_EQ(b.values, c.values) << at;
  }
}

}  // namespace
}  // namespace scoringtest
