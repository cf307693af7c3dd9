/*
 * Runs one in-place label edit at a time, with m_editRow as its state: the row being edited, or
 * -1. Requests from EditLabel() as well as from clicks and keys go through edit(), which asks the
 * owner's begin handler before the base class opens an editor. The edit then ends in commitData()
 * with a text or in closeEditor() without one, and both report to the owner through Finish().
 */
#include "questions/qt/LabelEditList.h"

#include <QLineEdit>

#include "platform/qt/Convert.h"

namespace questions {

CLabelEditList::CLabelEditList(QWidget* parent) : CAppListCtrl(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

int CLabelEditList::SelectedRow() const {
  const QList<QTableWidgetItem*> items = selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

void CLabelEditList::SelectRow(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  selectRow(row);
  setCurrentCell(row, 0);
}

bool CLabelEditList::EditLabel(int row) {
  if (row < 0 || row >= rowCount()) return false;
  if (!item(row, 0)) setItem(row, 0, new QTableWidgetItem);
  return edit(model()->index(row, 0), QAbstractItemView::AllEditTriggers, nullptr);
}

QWidget* CLabelEditList::LabelEditor() const {
  return IsEditing() ? viewport()->findChild<QLineEdit*>() : nullptr;
}

bool CLabelEditList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Selection and key presses come through here too; only real edit requests are the owner's.
  if (trigger == QAbstractItemView::NoEditTriggers) return CAppListCtrl::edit(index, trigger, event);
  if (IsEditing() || index.column() != 0) return false;
  // EditLabel() passes AllEditTriggers and so skips this test; a click or key has to be among the
  // list's enabled triggers.
  if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger)) return false;
  if (m_begin && !m_begin(index.row())) return false;
  m_editRow = index.row();
  if (!CAppListCtrl::edit(index, QAbstractItemView::AllEditTriggers, event)) {
    m_editRow = -1;
    return false;
  }
  return true;
}

void CLabelEditList::commitData(QWidget* editor) {
  // The owner writes the cell; the delegate's own write would bypass its checks.
  if (!IsEditing()) return;
  auto* line = qobject_cast<QLineEdit*>(editor);
  Finish(line ? std::optional<std::string>(platform::ToCp1252(line->text())) : std::nullopt);
}

void CLabelEditList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Reached without a commit: the edit was cancelled.
  if (IsEditing()) Finish(std::nullopt);
  CAppListCtrl::closeEditor(editor, hint);
}

// The row is cleared before the handler runs, so IsEditing() is already false inside it, and the
// closeEditor() that follows a commit finds no edit to report a second time.
void CLabelEditList::Finish(const std::optional<std::string>& text) {
  const int row = m_editRow;
  m_editRow = -1;
  if (m_end) m_end(row, text);
}

}  // namespace questions
