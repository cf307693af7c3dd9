/*
 * Puts the words and pages met on a walk of the index into Qt controls. The methods that write to
 * a control return at once when the walk has no target.
 */
#include "storage/qt/IndexViews.h"

#include <QListWidget>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "platform/qt/Convert.h"
#include "storage/qt/NavigationIcons.h"

void CListBoxIndexTable::OutputWordText(const char* word, int32_t terminator) {
  auto* list = static_cast<QListWidget*>(m_pTarget);
  if (!list) return;
  // The list box sorts its entries itself, without regard to case.
  const QString text = platform::ToQString(word ? word : "");
  // Searching from the end keeps equal words in walk order. With "apple" and "cats" listed, "cat"
  // steps over "cats" and goes in at row 1.
  int row = list->count();
  while (row > 0 && QString::compare(list->item(row - 1)->text(), text, Qt::CaseInsensitive) > 0) --row;
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, terminator);
  list->insertItem(row, item);
}

void CListCtrlIndexTable::OutputPage(uint16_t page, int32_t) {
  auto* list = static_cast<CAppListCtrl*>(m_pTarget);
  if (!list) return;
  const std::string word = WordOf(m_nContextNode);
  const int row = list->InsertRow(m_nRow, word + "\t" + "Page " + std::to_string(page), '\t', page);
  // A failed insert leaves m_nRow alone, so the next page tries the same row.
  if (row < 0) return;
  if (QTableWidgetItem* cell = list->item(row, 0)) cell->setIcon(NavigationIcon(NavIcon::kTopic));
  ++m_nRow;
}

// Just remembers the path; the tree gets its entry when a page of the word arrives.
void CTreeIndexTable::OutputWordText(const char* word, int32_t) {
  const char* context = static_cast<const char*>(m_pContext);
  m_strPath = std::string(context ? context : "") + (word ? word : "");
}

void CTreeIndexTable::OutputPage(uint16_t page, int32_t) {
  auto* tree = static_cast<CAppTreeCtrl*>(m_pTarget);
  if (!tree) return;
  tree->InsertPath(m_strPath + "\\Page " + std::to_string(page), page);
}
