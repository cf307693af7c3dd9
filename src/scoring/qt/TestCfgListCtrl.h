#pragma once
// The book list of the test configuration: a report list whose "To be Asked" cells are edited
// with a digits-only box and whose "Order" cells with a drop-down list, each laid over the cell
// while it is edited. An editor reports its text back to the list when it loses the focus; the
// list checks the value against the row's Question Total and stores it.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "foundation/qt/AppListCtrl.h"
#include "scoring/TestEditing.h"

namespace scoring {

class CTestCfgListCtrl;

class CInPlaceEdit : public QLineEdit {
 public:
  CInPlaceEdit(CTestCfgListCtrl* list, int item, int subItem, const std::string& initialText);

  int GetItem() const { return m_nItem; }
  int GetSubItem() const { return m_nSubItem; }
  bool IsCancelled() const { return m_bCancelled; }
  // Reports the text (none when cancelled) to the list once, then goes.
  void EndEdit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Grow();

  CTestCfgListCtrl* m_pList;
  int m_nItem;
  int m_nSubItem;
  std::string m_strInitialText;
  bool m_bCancelled = false;
  bool m_bEnded = false;
};

class CInPlaceCombo : public QComboBox {
 public:
  CInPlaceCombo(CTestCfgListCtrl* list, int item, int subItem, const std::vector<std::string>& choices, int selection);

  int GetItem() const { return m_nItem; }
  int GetSubItem() const { return m_nSubItem; }
  bool IsCancelled() const { return m_bCancelled; }
  void EndEdit();
  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CTestCfgListCtrl* m_pList;
  int m_nItem;
  int m_nSubItem;
  bool m_bCancelled = false;
  bool m_bEnded = false;
};

class CTestCfgListCtrl : public CAppListCtrl {
 public:
  explicit CTestCfgListCtrl(QWidget* parent = nullptr);

  void SetEditColumn(int column) { m_nEditColumn = column; }
  void SetComboColumn(int column) { m_nComboColumn = column; }
  int GetEditColumn() const { return m_nEditColumn; }
  int GetComboColumn() const { return m_nComboColumn; }
  bool IsEditInProgress() const { return m_bEditInProgress; }

  // The list as the hit test and the editors' placing see it, in viewport pixels.
  ListGeometry Geometry() const;
  // The row under a viewport point and its column, or -1.
  int CellFromPoint(const QPoint& point, int& column) const;
  CInPlaceEdit* OpenCellEdit(int row, int column);
  CInPlaceCombo* OpenCellCombo(int row, int column, const std::vector<std::string>& choices, int selection);
  // An editor's result: no text when it was cancelled.
  void OnCellEditEnd(int row, int column, const std::optional<std::string>& text);

  // The check box of the Include column.
  bool GetCheck(int row) const;
  void SetCheck(int row, bool checked);
  // The editor open now, if any.
  QWidget* OpenEditor() const { return m_pEditor; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // An open editor loses the focus to the list, and so commits, before the list moves.
  void TakeFocusForScroll();

  int m_nEditColumn = 3;
  int m_nComboColumn = 4;
  bool m_bEditInProgress = false;
  QPointer<QWidget> m_pEditor;
};

}  // namespace scoring
