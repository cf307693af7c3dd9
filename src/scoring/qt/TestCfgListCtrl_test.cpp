/*
 * Opens the book list's in-place editors by clicks or direct calls, sends them keys, and checks
 * the cell text, the row's item data and how many editors remain visible. Each case builds a fresh
 * BookListFixture, so no open editor or changed cell carries over to the next. Events are sent
 * synchronously, so a commit or a cancel can be checked on the following line without an event
 * loop. Tables of cases hold the values on both sides of each limit.
 */
#include "scoring/qt/TestCfgListCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>

#include "foundation/testing/ScopedAnswers.h"
#include "scoring/qt/TestEditors_testing.h"

namespace scoring {
namespace {

using testing_support::CapturedMessages;

// A shown book list of rows "Book i", Question Total 5, To be Asked 1, Order Forward.
struct BookListFixture {
  // Owns the list as its Qt parent, so the raw pointer below needs no delete. It must stay
  // declared before the list, whose initializer uses it.
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  CTestCfgListCtrl* list = new CTestCfgListCtrl(host.get());

  explicit BookListFixture(int rows = 4, int height = 160) {
    host->resize(420, height + 20);
    list->setGeometry(0, 0, 400, height);
    list->SetColumns("Include\tBook Name\tQuestion Total\tTo be Asked\tOrder", '\t');
    const int widths[] = {30, 100, 60, 60, 80};
    for (int c = 0; c < 5; ++c) list->setColumnWidth(c, widths[c]);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The leading tab leaves the Include cell empty; row 0 becomes "", "Book 0", "5", "1",
    // "Forward" in columns 0 to 4.
    for (int r = 0; r < rows; ++r) list->AddRow(0, "\tBook " + std::to_string(r) + "\t5\t1\tForward", '\t');
    // Qt calls a child visible only when its ancestors are shown, and OpenEditors counts visible
    // editors.
    host->show();
  }
  void Click(int row, int column) { ClickCell(list, row, column); }
  // The editors that are open now.
  int OpenEditors() const {
    // A widget released with deleteLater stays a child of the viewport until its deferred delete
    // is delivered, and no event loop runs here to do that. Delivering it first keeps finished
    // editors out of the count, but an editor pointer held by a test may dangle afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int open = 0;
    for (QObject* child : list->viewport()->children())
      if ((dynamic_cast<CInPlaceEdit*>(child) || dynamic_cast<CInPlaceCombo*>(child)) &&
          static_cast<QWidget*>(child)->isVisible())
        ++open;
    return open;
  }
  // Null when nothing is open and also when the open editor is the drop-down list, so the tests
  // can tell the two kinds apart.
  CInPlaceEdit* Edit() const { return dynamic_cast<CInPlaceEdit*>(list->OpenEditor()); }
  CInPlaceCombo* Combo() const { return dynamic_cast<CInPlaceCombo*>(list->OpenEditor()); }
};

// Goes straight to the target, whichever widget has the focus, and returns once the press is
// handled. A line edit inserts the event's text, not its key code, so a typed digit needs both.
void Key(QWidget* target, Qt::Key key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
}

TEST(TestCfgListCtrl, OnlyTheFocusedRowsToBeAskedAndOrderCellsOpenAnEditor) {
  const struct {
    int column;
    bool edit, combo;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, false}, {3, true, false}, {4, false, true}};
  for (const auto& c : cases) {
    BookListFixture f;
    // The cell still reads "Forward", so a drop-down list that opens on "Random" must have taken
    // its selection from the item data.
    f.list->SetItemData(2, kTestOrderRandom);
    f.Click(2, c.column);
    EXPECT_EQ(f.OpenEditors(), 0) << "a first click only focuses, column " << c.column;
    EXPECT_EQ(f.list->currentRow(), 2);
    EXPECT_TRUE(f.list->item(2, 1)->isSelected());
    f.Click(2, c.column);
    EXPECT_EQ(f.OpenEditors(), c.edit || c.combo ? 1 : 0) << c.column;
    EXPECT_EQ(f.Edit() != nullptr && f.Edit()->isVisible(), c.edit) << c.column;
    EXPECT_EQ(f.Combo() != nullptr && f.Combo()->isVisible(), c.combo) << c.column;
    if (c.edit) {
      EXPECT_EQ(f.Edit()->text().toStdString(), "1");
      EXPECT_TRUE(f.list->IsEditInProgress());
    }
    if (c.combo) {
      EXPECT_EQ(f.Combo()->currentText().toStdString(), "Random") << "the row's item data is selected";
    }
  }
}

// With a Question Total of 5, "6" is refused and the cell keeps its "1", while "5" is the highest
// value taken. Empty text is stored as an empty cell, not turned into 0.
TEST(TestCfgListCtrl, ToBeAskedAboveTheTotalIsRefusedAndEqualOrEmptyIsTaken) {
  const struct {
    const char* typed;
    bool refused;
    const char* cell;
  } cases[] = {{"6", true, "1"}, {"5", false, "5"}, {"", false, ""}, {"0", false, "0"}};
  for (const auto& c : cases) {
    BookListFixture f;
    CapturedMessages boxes;
    CInPlaceEdit* edit = f.list->OpenCellEdit(1, 3);
    ASSERT_NE(edit, nullptr);
    edit->setText(c.typed);
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(f.OpenEditors(), 0) << c.typed;
    EXPECT_FALSE(f.list->IsEditInProgress());
    EXPECT_EQ(f.list->GetItemText(1, 3), c.cell) << c.typed;
    // Stops the test on a wrong count, since the message is read by index below.
    ASSERT_EQ(boxes.boxes.size(), c.refused ? 1u : 0u) << c.typed;
    if (c.refused) {
      EXPECT_EQ(boxes.boxes[0].text, "\"To be asked\" must be from 0 to \"Question total\"");
    }
  }
}

TEST(TestCfgListCtrl, EscLeavesTheCellAndTheOrderAsTheyWere) {
  BookListFixture f;
  CInPlaceEdit* edit = f.list->OpenCellEdit(0, 3);
  ASSERT_NE(edit, nullptr);
  // Changes the box's text first, so that Esc has something to discard.
  Key(edit, Qt::Key_3, "3");
  Key(edit, Qt::Key_Escape);
  EXPECT_EQ(f.list->GetItemText(0, 3), "1");
  EXPECT_FALSE(f.list->IsEditInProgress());

  f.list->SetItemData(1, kTestOrderRandom);
  // Brings the cell to "Random" through the list's own result handler, without opening an editor,
  // so that text and item data agree before the drop-down list is tried.
  f.list->OnCellEditEnd(1, 4, std::string("Random"));
  CInPlaceCombo* combo = f.list->OpenCellCombo(1, 4, {"Forward", "Random", "User Driven"}, kTestOrderRandom);
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(2);
  Key(combo, Qt::Key_Escape);
  EXPECT_EQ(f.list->GetItemText(1, 4), "Random");
  EXPECT_EQ(f.list->GetItemData(1), kTestOrderRandom);

  // Enter takes the choice, and its index becomes the row's order.
  combo = f.list->OpenCellCombo(1, 4, {"Forward", "Random", "User Driven"}, kTestOrderRandom);
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(2);
  Key(combo, Qt::Key_Return);
  EXPECT_EQ(f.list->GetItemText(1, 4), "User Driven");
  EXPECT_EQ(f.list->GetItemData(1), kTestOrderUserDriven);
  EXPECT_EQ(f.OpenEditors(), 0);
}

TEST(TestCfgListCtrl, NoSecondEditBoxOpensWhileOneIsOpen) {
  BookListFixture f;
  // Makes row 1 the focused one, where a single click on this column would normally open an
  // editor. The click below therefore proves that ending an edit uses the click up.
  f.list->setCurrentCell(1, 3);
  CInPlaceEdit* edit = f.list->OpenCellEdit(1, 3);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(f.list->OpenCellEdit(1, 3), nullptr);
  EXPECT_EQ(f.list->OpenCellEdit(2, 3), nullptr);
  edit->setText("4");
  // A click on another editable cell ends the open edit and opens nothing more.
  f.Click(1, 3);
  EXPECT_EQ(f.OpenEditors(), 0);
  EXPECT_EQ(f.list->GetItemText(1, 3), "4");
}

TEST(TestCfgListCtrl, ScrollingCommitsTheOpenEdit) {
  BookListFixture f(30, 120);
  // Without a scroll range, setValue would move nothing and the test would prove nothing.
  ASSERT_GT(f.list->verticalScrollBar()->maximum(), 0);
  CInPlaceEdit* edit = f.list->OpenCellEdit(0, 3);
  ASSERT_NE(edit, nullptr);
  edit->setText("3");
  // Row 0 leaves the view here, yet the typed "3" must still land in it.
  f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum());
  EXPECT_EQ(f.OpenEditors(), 0);
  EXPECT_EQ(f.list->GetItemText(0, 3), "3");
  EXPECT_FALSE(f.list->IsEditInProgress());
}

// The edit box needs a column of at least 5 pixels and the drop-down list one of at least 10; 4
// and 9 are the widths just below.
TEST(TestCfgListCtrl, NarrowColumnsCannotBeEdited) {
  const struct {
    int width;
    bool edit, combo;
  } cases[] = {{4, false, false}, {5, true, false}, {9, true, false}, {10, true, true}};
  for (const auto& c : cases) {
    BookListFixture f;
    f.list->setColumnWidth(3, c.width);
    f.list->setColumnWidth(4, c.width);
    CInPlaceEdit* edit = f.list->OpenCellEdit(0, 3);
    EXPECT_EQ(edit != nullptr, c.edit) << c.width;
    // Ended first, so that the drop-down list's result depends on the column width alone.
    if (edit) edit->EndEdit();
    CInPlaceCombo* combo = f.list->OpenCellCombo(0, 4, {"Forward", "Random", "User Driven"}, 0);
    EXPECT_EQ(combo != nullptr, c.combo) << c.width;
    if (combo) combo->EndEdit();
    EXPECT_EQ(f.OpenEditors(), 0);
  }
}

TEST(TestCfgListCtrl, TheEditBoxWidensWhileTypingButStaysInsideTheList) {
  BookListFixture f;
  // Narrow columns make the box start narrower than the digits typed later and leave it room to
  // grow to the right.
  f.list->setColumnWidth(3, 20);
  f.list->setColumnWidth(4, 20);
  CInPlaceEdit* edit = f.list->OpenCellEdit(0, 3);
  ASSERT_NE(edit, nullptr);
  const int startWidth = edit->width();
  EXPECT_EQ(edit->x(), f.list->columnViewportPosition(3) + 4);
  EXPECT_EQ(startWidth, 17);
  // Puts the cursor behind the existing "1" and drops any selection, so the nines are appended:
  // six of them give "1999999".
  Key(edit, Qt::Key_End);
  for (int i = 0; i < 6; ++i) Key(edit, Qt::Key_9, "9");
  EXPECT_GT(edit->width(), startWidth);
  EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 5);
  // The text is now far wider than the list, so growth must stop with the box's right edge exactly
  // on the viewport's.
  for (int i = 0; i < 60; ++i) Key(edit, Qt::Key_9, "9");
  EXPECT_EQ(edit->x() + edit->width(), f.list->viewport()->width());
  // Digits only.
  const QString before = edit->text();
  Key(edit, Qt::Key_A, "a");
  EXPECT_EQ(edit->text(), before);
}

}  // namespace
}  // namespace scoring
