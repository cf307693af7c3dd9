/*
 * Lets the author edit two columns of the book list in place. A mouse press is turned into a row
 * and column, and a second press on the focused row lays a line edit or a combo box over the cell.
 * The editor reports back exactly once, through OnCellEditEnd, which checks the text and writes it
 * into the row, and then deletes itself. m_pEditor remembers the editor so that a click elsewhere
 * or a scroll can end it.
 */
#include "scoring/qt/TestCfgListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "platform/qt/Convert.h"

namespace scoring {
namespace {

constexpr uint32_t kMsgToBeAskedTooLarge = 121001;

// The position of a text is its order number: 0 Forward, 1 Random, 2 User Driven. The list opens
// the combo box with a row's item data as the selection, so this order must not change.
const std::vector<std::string>& OrderChoices() {
  static const std::vector<std::string> choices = {TestOrderText(0), TestOrderText(1), TestOrderText(2)};
  return choices;
}

}  // namespace

// ---- CInPlaceEdit ----

CInPlaceEdit::CInPlaceEdit(CTestCfgListCtrl* list, int item, int subItem, const std::string& initialText)
    : QLineEdit(list->viewport()), m_pList(list), m_nItem(item), m_nSubItem(subItem), m_strInitialText(initialText) {
  setFont(list->font());
  // Digits only, as the cell holds a count.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  setText(platform::ToQString(initialText));
}

// Ends the edit on Enter and on Esc; other keys go to the line edit, which is then widened if its
// text needs it.
void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  // Taken here, before the dialog could read Enter as OK or Esc as Cancel.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Must be set before setFocus, since losing the focus can already run EndEdit and would then
    // hand over the text as confirmed.
    if (event->key() == Qt::Key_Escape) m_bCancelled = true;
    event->accept();
    m_pList->setFocus();
    // Needed when setFocus moved nothing, as in an inactive window; after a real focus change it
    // returns at once.
    EndEdit();
    return;
  }
  QLineEdit::keyPressEvent(event);
  Grow();
}

// Moves only the right edge and never narrows the edit. At x 100 and 60 wide it ends at 160; a new
// edge of 175 makes it 75 wide.
void CInPlaceEdit::Grow() {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int right = GrowCellEdit(x(), x() + width(), textWidth, m_pList->viewport()->width());
  if (right > x() + width()) resize(right - x(), height());
}

// Clicking or tabbing away confirms the text; only Esc drops it.
void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  EndEdit();
}

// May be reached from the key handler, the loss of focus and the list. The flag is set before
// hide, because hiding a focused widget can itself bring another focus event.
void CInPlaceEdit::EndEdit() {
  if (m_bEnded) return;
  m_bEnded = true;
  hide();
  // An empty optional means cancelled, which differs from an empty string: that one is a real
  // value of the cell.
  std::optional<std::string> result;
  if (!m_bCancelled) result = platform::ToCp1252(text());
  m_pList->OnCellEditEnd(m_nItem, m_nSubItem, result);
  // This can run inside the widget's own event handler, so it must not be deleted at once.
  deleteLater();
}

// ---- CInPlaceCombo ----

CInPlaceCombo::CInPlaceCombo(CTestCfgListCtrl* list, int item, int subItem, const std::vector<std::string>& choices,
                             int selection)
    : QComboBox(list->viewport()), m_pList(list), m_nItem(item), m_nSubItem(subItem) {
  setFont(list->font());
  for (const std::string& choice : choices) addItem(platform::ToQString(choice));
  // A number outside the choices selects nothing, which leaves the current text empty.
  setCurrentIndex(selection >= 0 && selection < count() ? selection : -1);
}

// Works as in CInPlaceEdit: the cancel flag comes before the focus change, which may already end
// the edit.
void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (event->key() == Qt::Key_Escape) m_bCancelled = true;
    event->accept();
    m_pList->setFocus();
    EndEdit();
    return;
  }
  QComboBox::keyPressEvent(event);
}

// Closing the drop-down finishes the edit, so the closed box does not stay over the cell.
void CInPlaceCombo::hidePopup() {
  QComboBox::hidePopup();
  m_pList->setFocus();
  EndEdit();
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The box's own drop-down takes the focus while it is open; that is no end.
  if (event->reason() != Qt::PopupFocusReason) EndEdit();
}

// Reports the text and not its position; OnCellEditEnd turns it back into the order number.
void CInPlaceCombo::EndEdit() {
  if (m_bEnded) return;
  m_bEnded = true;
  hide();
  std::optional<std::string> result;
  if (!m_bCancelled) result = platform::ToCp1252(currentText());
  m_pList->OnCellEditEnd(m_nItem, m_nSubItem, result);
  deleteLater();
}

// ---- CTestCfgListCtrl ----

CTestCfgListCtrl::CTestCfgListCtrl(QWidget* parent) : CAppListCtrl(parent) {
  // Pixel scrolling: a cell editor is placed and scrolled to by pixels.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The author may drag a column as narrow as he likes; too narrow a one is not edited.
  horizontalHeader()->setMinimumSectionSize(0);
}

// Describes the list in viewport pixels as it is scrolled at this moment, so it has to be taken
// again after any scrolling.
ListGeometry CTestCfgListCtrl::Geometry() const {
  ListGeometry g;
  g.itemCount = rowCount();
  // rowAt answers -1 when no row is there, as in an empty list.
  g.topIndex = std::max(rowAt(0), 0);
  g.rowHeight = g.itemCount > 0 ? rowHeight(g.topIndex) : verticalHeader()->defaultSectionSize();
  g.firstRowTop = g.itemCount > 0 ? rowViewportPosition(g.topIndex) : 0;
  // A viewport 100 high with rows of 30 has 3 whole rows; the 10 left over add a fourth.
  g.perPage = g.rowHeight > 0 ? viewport()->height() / g.rowHeight : 0;
  // A row partly shown below the last whole one is still a row to click on.
  if (g.rowHeight > 0 && viewport()->height() % g.rowHeight) ++g.perPage;
  // Negative once the list is scrolled to the right.
  g.rowLeft = columnCount() > 0 ? columnViewportPosition(0) : 0;
  for (int c = 0; c < columnCount(); ++c) g.columnWidths.push_back(columnWidth(c));
  g.rowRight = g.rowLeft + horizontalHeader()->length();
  return g;
}

// The leading :: calls the free function; without it the name would mean this method.
int CTestCfgListCtrl::CellFromPoint(const QPoint& point, int& column) const {
  return ::CellFromPoint(Geometry(), point.x(), point.y(), column);
}

bool CTestCfgListCtrl::GetCheck(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  return cell && cell->checkState() == Qt::Checked;
}

// Creates the cell if the row has none yet, and makes the box one the user can click. A row
// outside the list is ignored.
void CTestCfgListCtrl::SetCheck(int row, bool checked) {
  if (row < 0 || row >= rowCount()) return;
  QTableWidgetItem* cell = item(row, 0);
  if (!cell) {
    cell = new QTableWidgetItem();
    setItem(row, 0, cell);
  }
  cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
  cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Returns null when nothing was opened: an edit is still running, the cell does not exist, or
// there is no room for it.
CInPlaceEdit* CTestCfgListCtrl::OpenCellEdit(int row, int column) {
  if (m_bEditInProgress || row < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
  // Scrolls before the geometry is read, since the place is worked out from current positions.
  scrollTo(model()->index(row, 0));
  if (rowViewportPosition(row) + rowHeight(row) <= 0 || rowViewportPosition(row) >= viewport()->height()) return nullptr;
  CellEditorPlace place = PlaceCellEditor(Geometry(), column, kCellEditMinWidth, viewport()->width());
  if (!place.open) return nullptr;
  // Scrolling sideways shifts every column, so the first place is out of date. It has to happen
  // before the editor exists, because scrollContentsBy ends an open one.
  if (place.scrollBy != 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + place.scrollBy);
    place = PlaceCellEditor(Geometry(), column, kCellEditMinWidth, viewport()->width());
  }
  auto* edit = new CInPlaceEdit(this, row, column, GetItemText(row, column));
  const QTableWidgetItem* header = horizontalHeaderItem(column);
  const Qt::Alignment align = header ? Qt::Alignment(header->textAlignment()) : Qt::AlignLeft;
  // The edit follows the column header if that is right-aligned or centred, and is left-aligned
  // otherwise.
  edit->setAlignment((align & (Qt::AlignRight | Qt::AlignHCenter)) ? (align & Qt::AlignHorizontal_Mask) : Qt::AlignLeft);
  edit->setGeometry(place.left, rowViewportPosition(row), place.right - place.left, rowHeight(row));
  edit->show();
  edit->setFocus();
  edit->selectAll();
  // Blocks a second line edit until OnCellEditEnd clears it.
  m_bEditInProgress = true;
  m_pEditor = edit;
  return edit;
}

CInPlaceCombo* CTestCfgListCtrl::OpenCellCombo(int row, int column, const std::vector<std::string>& choices,
                                               int selection) {
  if (row < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
  scrollTo(model()->index(row, 0));
  if (rowViewportPosition(row) + rowHeight(row) <= 0 || rowViewportPosition(row) >= viewport()->height()) return nullptr;
  CellEditorPlace place = PlaceCellEditor(Geometry(), column, kCellComboMinWidth, viewport()->width());
  if (!place.open) return nullptr;
  if (place.scrollBy != 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + place.scrollBy);
    place = PlaceCellEditor(Geometry(), column, kCellComboMinWidth, viewport()->width());
  }
  auto* combo = new CInPlaceCombo(this, row, column, choices, selection);
  // Keeps the drop-down at least as wide as the column, even where the box itself is narrower.
  combo->view()->setMinimumWidth(columnWidth(column));
  const int closed = combo->sizeHint().height();
  // The closed box sits in the middle of the row.
  combo->setGeometry(place.left, rowViewportPosition(row) + (rowHeight(row) - closed) / 2, place.right - place.left,
                     closed);
  combo->show();
  combo->setFocus();
  m_pEditor = combo;
  return combo;
}

// Both editors deliver here, and the tests call it directly. No text means cancelled and leaves
// the row alone.
void CTestCfgListCtrl::OnCellEditEnd(int row, int column, const std::optional<std::string>& text) {
  // Cleared before the checks, so that a cancelled or refused edit also allows the next one.
  m_bEditInProgress = false;
  if (!text || row < 0 || row >= rowCount()) return;
  if (column == m_nEditColumn) {
    // The question total is read from the column just left of the edited one, so the two must stay
    // neighbours. On refusal the cell still has its old text, as nothing was written yet.
    if (!ToBeAskedFits(GetItemText(row, column - 1), *text)) {
      AppMessageBox(kMsgToBeAskedTooLarge, "\"To be asked\" must be from 0 to \"Question total\"", platform::kMbOk);
      return;
    }
  } else if (column == m_nComboColumn) {
    // Keeps the number in step with the text; it is the selection when the box opens next time.
    SetItemData(row, TestOrderFromText(*text));
  }
  if (QTableWidgetItem* cell = item(row, column))
    cell->setText(platform::ToQString(*text));
  else
    SetSubItemText(row, column, *text);
}

void CTestCfgListCtrl::mousePressEvent(QMouseEvent* event) {
  // Qt makes the clicked row current in its own handling, so the row that held the focus is
  // taken before it: a first click on a row only focuses it.
  const int focused = currentIndex().isValid() ? currentRow() : -1;
  // Read before the base class handles the press, which can take the focus from the editor and so
  // end and hide it.
  const bool editorOpen = !m_pEditor.isNull() && m_pEditor->isVisible();
  CAppListCtrl::mousePressEvent(event);
  if (editorOpen) {
    // The click ends the open edit; it opens no second editor.
    TakeFocusForScroll();
    return;
  }
  int column = -1;
  const int row = CellFromPoint(event->position().toPoint(), column);
  if (row < 0 || (column != m_nEditColumn && column != m_nComboColumn)) return;
  // With row 0 focused, a press on row 1 only moves the focus there; the next press on row 1 opens
  // the editor.
  if (row != focused) {
    selectRow(row);
    setCurrentCell(row, column);
    return;
  }
  // Only a list with its sunken border edits in place.
  if (frameShape() == QFrame::NoFrame) return;
  if (column == m_nEditColumn)
    OpenCellEdit(row, column);
  else
    OpenCellCombo(row, column, OrderChoices(), static_cast<int>(GetItemData(row)));
}

// Ends whichever editor is open. Without one both casts give null, and an editor that has already
// ended ignores the call.
void CTestCfgListCtrl::TakeFocusForScroll() {
  if (!hasFocus()) setFocus();
  // Focus moves only inside an active window; the edit ends either way.
  if (auto* edit = dynamic_cast<CInPlaceEdit*>(m_pEditor.data())) edit->EndEdit();
  if (auto* combo = dynamic_cast<CInPlaceCombo*>(m_pEditor.data())) combo->EndEdit();
}

// Finishes the edit while its cell is still in place, then lets the list move.
void CTestCfgListCtrl::scrollContentsBy(int dx, int dy) {
  TakeFocusForScroll();
  CAppListCtrl::scrollContentsBy(dx, dy);
}

}  // namespace scoring
