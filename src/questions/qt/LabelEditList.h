#pragma once
// A report list whose first column is edited in place, as the question editors' answer lists
// are: the owner decides whether an edit may begin and what the edited text does. An edit ends
// either with a text (Enter, or the focus leaving) or cancelled (Escape); the cell keeps its old
// text until the owner writes it.
#include <functional>
#include <optional>
#include <string>

#include "foundation/qt/AppListCtrl.h"

namespace questions {

class CLabelEditList : public CAppListCtrl {
 public:
  using BeginEdit = std::function<bool(int row)>;
  using EndEdit = std::function<void(int row, const std::optional<std::string>& text)>;

  explicit CLabelEditList(QWidget* parent = nullptr);
  void SetEditHandlers(BeginEdit begin, EndEdit end) { m_begin = std::move(begin), m_end = std::move(end); }

  // Starts editing the row's text in place; false when the owner refused or there is no row.
  bool EditLabel(int row);
  // The open editor, while an edit runs (null otherwise).
  QWidget* LabelEditor() const;
  bool IsEditing() const { return m_editRow >= 0; }
  // The selected row, -1 for none.
  int SelectedRow() const;
  void SelectRow(int row);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void Finish(const std::optional<std::string>& text);

  BeginEdit m_begin;
  EndEdit m_end;
  int m_editRow = -1;
};

}  // namespace questions
