/*
 * Decides what the test and login editors show and store, leaving the drawing to the windows. For
 * the test list, sub-file names are filtered first and the remaining files are then opened for
 * their header. For a configuration, TieBooksToElements gives rows that carry element indexes, and
 * StoreRowsInElements later writes through those indexes, so elements must not be moved or removed
 * in between. The login half converts between text lines and flag arrays and keeps the flags
 * consistent after a click. The functions keep no state of their own, but ReadEditorFieldConfig
 * fills the configuration shared with the login dialog.
 */
#include "scoring/TestEditing.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "foundation/TextUtil.h"
#include "storage/PmtFile.h"
#include "scoring/CourseText.h"
#include "scoring/TestCfg.h"
#include "scoring/TestDialogs.h"

namespace {

// The position in this table is the stored order value, so entries must not be rearranged. The two
// lookups below also count on there being three.
constexpr const char* kOrderTexts[] = {"Forward", "Random", "User Driven"};
constexpr char kTstEnding[] = ".TST";

}  // namespace

bool IsTstSubfileName(const std::string& name) {
  // The array's size includes the terminating zero, hence 5 - 1 = 4. The length test has to come
  // first, as the unsigned subtraction would wrap for a shorter name.
  constexpr size_t n = sizeof(kTstEnding) - 1;
  return name.size() >= n && name.compare(name.size() - n, n, kTstEnding) == 0;
}

bool IsTestCfgTag(const std::string& line) {
  return line == kTestCfgTagV0 || line == kTestCfgTagV1 || line == kTestCfgTagV2;
}

BOOL ReadTstHeader(CPmtFile* pmt, const std::string& name, std::string& version, std::string& title) {
  std::vector<std::string> lines;
  // On a failed read both outputs keep what the caller had in them. After a successful one, a line
  // that is absent comes back as an empty string.
  if (!ReadCourseLines(pmt, name, lines)) return 0;
  version = lines.empty() ? std::string() : lines[0];
  title = lines.size() > 1 ? lines[1] : std::string();
  return IsTestCfgTag(version) ? 1 : 0;
}

std::vector<TestListRow> FindCourseTests(CPmtFile* pmt) {
  std::vector<TestListRow> rows;
  if (!pmt) return rows;
  CPmtSubfile cursor(pmt);
  // Names are gathered before a header is read, so no sub-file is opened between two steps of the
  // directory walk.
  std::vector<std::string> names;
  for (int32_t n = cursor.FindFirst(); n != -1; n = cursor.FindNext(n))
    if (IsTstSubfileName(cursor.GetName())) names.push_back(cursor.GetName());
  for (const std::string& name : names) {
    std::string version, title;
    if (ReadTstHeader(pmt, name, version, title)) rows.insert(rows.begin(), TestListRow{title, name});
  }
  return rows;
}

const char* TestOrderText(int32_t order) {
  return order >= 0 && order < 3 ? kOrderTexts[order] : kOrderTexts[0];
}

int32_t TestOrderFromText(const std::string& text) {
  for (int32_t i = 0; i < 3; ++i)
    if (text == kOrderTexts[i]) return i;
  // One past the last valid order. TestOrderText turns it back into "Forward", so unknown text
  // does not survive a round trip.
  return 3;
}

int32_t CellNumber(const std::string& text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  // Without the clamp a large number could change sign in the cast: "3000000000" becomes
  // 2147483647 here instead of -1294967296. Text after the digits is ignored, so "12abc" gives 12.
  v = std::clamp<long long>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(v);
}

std::vector<TestCfgRow> TieBooksToElements(CTestCfg& cfg, const std::vector<TestCfgBook>& books) {
  std::vector<TestCfgRow> rows;
  for (const TestCfgBook& book : books) {
    TestCfgRow row;
    row.bookName = book.title;
    row.questionTotal = std::to_string(book.questionTotal);
    row.element = cfg.FindElement(book.fileName);
    // A new element is filled from the book alone. Its count to be asked is read back from the
    // element, while the row keeps its own defaults for include and order.
    if (row.element < 0) {
      CTestCfgElement element;
      element.SetBookFile(book.fileName);
      element.SetBookName(book.title);
      element.SetQuestionTotal(book.questionTotal);
      row.element = cfg.Add(element);
      row.toBeAsked = std::to_string(element.GetToBeAsked());
    } else {
      // The stored name and total are passed over, since the row already has the book's current
      // ones. They reach the element when the rows are stored.
      const CTestCfgElement element = cfg.GetElement(row.element);
      row.include = element.GetInclude() == 1;
      row.toBeAsked = std::to_string(element.GetToBeAsked());
      row.order = element.GetOrder();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void StoreRowsInElements(CTestCfg& cfg, const std::vector<TestCfgRow>& rows) {
  for (const TestCfgRow& row : rows) {
    if (row.element < 0 || row.element >= cfg.GetSize()) continue;
    // Editing a copy of the existing element, rather than building a new one, preserves what the
    // row does not carry, such as the book file name.
    CTestCfgElement element = cfg.GetElement(row.element);
    element.SetInclude(row.include ? 1 : 0);
    element.SetBookName(row.bookName);
    element.SetQuestionTotal(CellNumber(row.questionTotal));
    element.SetToBeAsked(CellNumber(row.toBeAsked));
    element.SetOrder(row.order);
    cfg.SetAt(row.element, element);
  }
}

bool ToBeAskedFits(const std::string& questionTotal, const std::string& toBeAsked) {
  // Compared as numbers, because as text "12" would sort before "9". An emptied cell counts as 0
  // and so fits a total of 0 or more.
  return CellNumber(questionTotal) >= CellNumber(toBeAsked);
}

int CellFromPoint(const ListGeometry& list, int x, int y, int& column) {
  // The page may reach past the end of the list: from row 3 with 4 per page and 6 items, rows 3 to
  // 5 are tested.
  const int last = std::min(list.topIndex + list.perPage, list.itemCount);
  for (int row = list.topIndex; row < last; ++row) {
    const int top = list.firstRowTop + (row - list.topIndex) * list.rowHeight;
    // Right and bottom edges are outside the row, so with rows 18 high from 0, y = 18 already
    // belongs to the second one.
    if (x < list.rowLeft || x >= list.rowRight || y < top || y >= top + list.rowHeight) continue;
    int left = list.rowLeft;
    for (size_t c = 0; c < list.columnWidths.size(); ++c) {
      const int right = left + list.columnWidths[c];
      // Neighbouring columns share an edge, and the scan from the left gives it to the left one.
      // With widths 20 and 60, x = 20 is column 0 and x = 21 is column 1.
      if (x >= left && x <= right) {
        column = static_cast<int>(c);
        return row;
      }
      left = right;
    }
  }
  return -1;
}

CellEditorPlace PlaceCellEditor(const ListGeometry& list, int column, int minWidth, int clientRight) {
  CellEditorPlace place;
  // Refused columns return the default place, whose open flag is false.
  if (column < 0 || column >= static_cast<int>(list.columnWidths.size())) return place;
  const int width = list.columnWidths[static_cast<size_t>(column)];
  if (width <= minWidth) return place;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += list.columnWidths[static_cast<size_t>(c)];
  int rowLeft = list.rowLeft;
  // The row origin moves by the scroll, which puts the cell's left edge at 0. A row at 0 with
  // offset 160 and a client edge of 100 scrolls by 160, and the box starts at 4. A cell left of 0
  // gives a negative scroll.
  if (rowLeft + offset < 0 || rowLeft + offset > clientRight) {
    place.scrollBy = rowLeft + offset;
    rowLeft -= place.scrollBy;
  }
  place.left = rowLeft + offset + 4;
  place.right = std::min(place.left + width - 3, clientRight);
  place.open = true;
  return place;
}

int GrowCellEdit(int left, int right, int textWidth, int clientRight) {
  // The 5 pixels are room beside the text. A box from 100 to 150 holds text of up to 45 pixels,
  // and text of 80 moves its right edge to 185.
  const int needed = textWidth + 5;
  if (right - left >= needed) return right;
  return std::min(left + needed, clientRight);
}

LoginFieldConfig ReadLoginFieldConfig(const CLoginList& config) {
  LoginFieldConfig fields;
  for (int32_t i = 0; i < kLoginFieldCount; ++i) {
    // The line index carries the meaning: 0 names, 1 required, 2 show, 3 password.
    // WriteLoginFieldConfig must add its lines in the same order.
    fields.names[static_cast<size_t>(i)] = config.GetField(0, i);
    fields.required[static_cast<size_t>(i)] = config.GetField(1, i).empty() ? 0 : 1;
    fields.show[static_cast<size_t>(i)] = config.GetField(2, i).empty() ? 0 : 1;
    fields.password[static_cast<size_t>(i)] = config.GetField(3, i) == "1" ? 1 : 0;
  }
  return fields;
}

void WriteLoginFieldConfig(const LoginFieldConfig& fields, CLoginList& config) {
  auto flags = [](const std::array<int, kLoginFieldCount>& set) {
    std::vector<std::string> texts;
    // A cleared flag has to be written as empty text, because a "0" in the required or show line
    // would be read back as set.
    for (int v : set) texts.push_back(v ? "1" : "");
    return texts;
  };
  config.RemoveAll();
  config.AddLine(std::vector<std::string>(fields.names.begin(), fields.names.end()));
  config.AddLine(flags(fields.required));
  config.AddLine(flags(fields.show));
  config.AddLine(flags(fields.password));
}

std::vector<std::string> EditorDefaultFieldConfig() {
  // The flag lines stop after four entries, and the remaining fields read as clear. The password
  // line may use "0", since there only "1" counts as set.
  return {
      CLoginList::BuildLoginLine({"Field One", "Field Two", "Field Three", "Field Four", "Field Five", "Field Six",
                                  "Field Seven", "Field Eight"}),
      CLoginList::BuildLoginLine({"1", "1", "1", "1"}),
      CLoginList::BuildLoginLine({"1", "1", "1", "1"}),
      CLoginList::BuildLoginLine({"0", "0", "0", "0"}),
  };
}

void ReadEditorFieldConfig(CPmtFile* pmt) {
  CLoginList& config = CLoginDlg::FieldConfig();
  if (config.ReadFromCourse(pmt, kLoginConfigName) && config.GetSize() == 4) return;
  // A read that gave the wrong number of lines has left them in the shared list, so it is emptied
  // before the default goes in.
  config.RemoveAll();
  for (const std::string& line : EditorDefaultFieldConfig()) config.Add(line);
  // Written at once, even when the page is only looked at: the login then finds these names.
  config.WriteToCourse(pmt, kLoginConfigName);
}

// Expects the clicked flag to hold its new value already and adjusts only its partner. Clearing
// Required leaves Show as it is, and setting Show does not make the field required.
bool CoupleLoginFlags(LoginFieldConfig& fields, int32_t field, LoginFlagKind kind) {
  if (field < 0 || field >= kLoginFieldCount) return false;
  const size_t i = static_cast<size_t>(field);
  switch (kind) {
    case kLoginRequiredFlag:
      if (fields.required[i]) fields.show[i] = 1;
      return true;
    case kLoginShowFlag:
      if (!fields.show[i]) fields.required[i] = 0;
      return true;
    case kLoginPasswordFlag:
      break;
  }
  return false;
}

// The lower bound must be applied last: with no records count - 1 is -1, and the outer max turns
// that into 0.
int32_t ClampLoginRecord(int32_t request, int32_t count) { return std::max(std::min(request, count - 1), 0); }

std::string LoginRecordText(int32_t current, int32_t count) {
  return count > 0 ? FormatText("%d of %d", current + 1, count) : std::string("No Records");
}

LoginUserButtons LoginUserButtonStates(int32_t current, int32_t count, bool editMode) {
  LoginUserButtons b;
  // With no records and current at 0, all four browse buttons are off: 0 != 0 fails here, and 0 <
  // -1 fails on the next line.
  b.first = b.previous = current != 0 && !editMode;
  b.next = b.last = current < count - 1 && !editMode;
  b.add = b.import = b.exportList = !editMode;
  b.remove = b.edit = count > 0 && !editMode;
  // These are the exact opposite of the add group, so entering edit mode swaps one set for the
  // other.
  b.save = b.cancelEdit = b.values = editMode;
  return b;
}
