#pragma once
// The rules of the authoring editors of tests and logins that need no window: which sub-files the
// test selection lists, how the configuration dialog's book rows are tied to the configuration's
// elements, where a click falls in the book list and where its cell editors go, and how the
// login field page couples its check boxes and browses its user records. The windows in
// scoring/qt show what these decide.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "scoring/LoginList.h"

class CPmtFile;
class CTestCfg;

// ---- Test selection ----

// A test configuration's sub-file name ends in ".TST", exactly these four characters.
bool IsTstSubfileName(const std::string& name);
// True when the first line is one of the three configuration version tags.
bool IsTestCfgTag(const std::string& line);
// Opens the sub-file (in the course only) and reads its first two lines; TRUE when the first is a
// version tag. A file that cannot be opened or read is no test.
BOOL ReadTstHeader(CPmtFile* pmt, const std::string& name, std::string& version, std::string& title);

struct TestListRow {
  std::string title;
  std::string fileName;
};
// The course's tests as the selection list shows them: every live sub-file in directory order
// that passes both checks above, each put at the top, so the last one found stands first.
std::vector<TestListRow> FindCourseTests(CPmtFile* pmt);

// ---- Configuration rows ----

// "Forward", "Random", "User Driven"; an order that is none of these shows as "Forward".
const char* TestOrderText(int32_t order);
// The index of the first order text equal to text; 3 when none is.
int32_t TestOrderFromText(const std::string& text);
// The leading decimal integer of a cell's text; 0 without one (an emptied cell).
int32_t CellNumber(const std::string& text);

// A book of the course as its row needs it.
struct TestCfgBook {
  std::string title;
  std::string fileName;
  int32_t questionTotal = 0;
};

// One row of the book list: the cells, the item data (the order) and the element it stands for.
struct TestCfgRow {
  int32_t element = -1;
  bool include = false;
  std::string bookName;
  std::string questionTotal;
  std::string toBeAsked;
  int32_t order = 0;
};

// One row per book, in the books' order, each tied to the element of the same book file name
// (exact match); a book without one gets a new unchecked element, appended. The rows show the
// book's current title and question count. Elements of books that are gone keep no row and stay
// as they are.
std::vector<TestCfgRow> TieBooksToElements(CTestCfg& cfg, const std::vector<TestCfgBook>& books);
// Each row's values into its own element; the element's book file name stays.
void StoreRowsInElements(CTestCfg& cfg, const std::vector<TestCfgRow>& rows);

// Whether a To be Asked value may stand beside its Question Total (both cell texts).
bool ToBeAskedFits(const std::string& questionTotal, const std::string& toBeAsked);

// ---- The book list's cells ----

// The report list as a hit test sees it: the rows from the top visible one, each rowHeight high
// from firstRowTop, spanning rowLeft to rowRight; the columns' widths from rowLeft on.
struct ListGeometry {
  int topIndex = 0;
  int perPage = 0;
  int itemCount = 0;
  int rowLeft = 0;
  int rowRight = 0;
  int firstRowTop = 0;
  int rowHeight = 0;
  std::vector<int> columnWidths;
};
// The row under the point and its column; -1 (column untouched) when the point is on no row. A
// column holds both its edges.
int CellFromPoint(const ListGeometry& list, int x, int y, int& column);

// Where a cell editor goes.
struct CellEditorPlace {
  bool open = false;
  int scrollBy = 0;  // the horizontal scroll the list makes first
  int left = 0, right = 0;
};
// The edit box needs a column wider than 4 pixels, the drop-down list one wider than 9. The
// column's offset is the widths left of it; a cell left of 0 or right of the client area is
// scrolled to first. The box starts 4 pixels in and is 3 narrower than the column, never past
// the client area's right edge.
inline constexpr int kCellEditMinWidth = 4;
inline constexpr int kCellComboMinWidth = 9;
CellEditorPlace PlaceCellEditor(const ListGeometry& list, int column, int minWidth, int clientRight);
// The edit box's right edge once text needing that many pixels is in it.
int GrowCellEdit(int left, int right, int textWidth, int clientRight);

// ---- Login pages ----

// The field configuration as the field page edits it.
struct LoginFieldConfig {
  std::array<std::string, kLoginFieldCount> names;
  std::array<int, kLoginFieldCount> required{};
  std::array<int, kLoginFieldCount> show{};
  std::array<int, kLoginFieldCount> password{};
};
// Required and Show count as set when their field is not empty, Password only when it is "1".
LoginFieldConfig ReadLoginFieldConfig(const CLoginList& config);
// The four lines, each flag "1" or the empty field.
void WriteLoginFieldConfig(const LoginFieldConfig& fields, CLoginList& config);
// The editors' default: "Field One" ... "Field Eight", fields 1 to 4 required and shown.
std::vector<std::string> EditorDefaultFieldConfig();
// Reads "login_config.txt" into the shared configuration; when it cannot be read or does not hold
// exactly four lines, the default replaces it and is written back into the course at once.
void ReadEditorFieldConfig(CPmtFile* pmt);

enum LoginFlagKind { kLoginRequiredFlag, kLoginShowFlag, kLoginPasswordFlag };
// After a click changed one box: a checked Required checks its field's Show, a cleared Show
// clears its Required, so a required field is always shown. True when the click marks the page
// modified (Required and Show do, Password does not).
bool CoupleLoginFlags(LoginFieldConfig& fields, int32_t field, LoginFlagKind kind);

// The record the user page shows for a request: at most the last, at least 0.
int32_t ClampLoginRecord(int32_t request, int32_t count);
// "%d of %d" or "No Records".
std::string LoginRecordText(int32_t current, int32_t count);
struct LoginUserButtons {
  bool first = false, previous = false, next = false, last = false;
  bool add = false, remove = false, edit = false, save = false, cancelEdit = false;
  bool import = false, exportList = false, values = false;
};
LoginUserButtons LoginUserButtonStates(int32_t current, int32_t count, bool editMode);
