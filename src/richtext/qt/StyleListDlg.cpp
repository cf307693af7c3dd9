/*
 * Lets the user pick a style of one kind from a list and resolves the choice against a window's
 * own styles. The style's index travels in the list item's data: OnInitDialog stores it, OnOK
 * reads it back into m_nIndex, and PickStyle hands it to ResolveInWindow.
 */
#include "richtext/qt/StyleListDlg.h"

#include <QListWidget>

#include "platform/qt/Convert.h"
#include "resources/ButtonEditorIds.h"
#include "richtext/StyleSheet.h"

using richtext::CStyleSheetFile;

namespace {
constexpr int kIndexRole = Qt::UserRole + 1;
}

CStyleListDlg::CStyleListDlg(int32_t kind, QWidget* parent) : CAppDialog(res::IDD_STYLE_LIST, parent), m_nKind(kind) {}

QListWidget* CStyleListDlg::List() const {
  // The list is bound as 2125, which only template 302 has; template 301 calls the same list
  // 781, so the dialog takes whichever its template holds instead of failing to bind.
  if (auto* bound = Item<QListWidget>(res::IDC_STYLE_LIST_BOUND)) return bound;
  return Item<QListWidget>(res::IDC_STYLE_LIST);
}

BOOL CStyleListDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  QListWidget* list = List();
  if (list == nullptr) return 1;
  for (const CStyleSheetFile::ListRow& row : CStyleSheetFile::StylesOfKind(m_nKind)) {
    // Passing the list as parent adds the item to it and gives it ownership.
    auto* item = new QListWidgetItem(platform::ToQString(row.name), list);
    item->setData(kIndexRole, row.index);
  }
  return 1;
}

void CStyleListDlg::OnOK() {
  const QListWidget* list = List();
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  // OK with no current row gives -1, which PickStyle treats like a cancelled dialog.
  m_nIndex = item ? item->data(kIndexRole).toInt() : -1;
  EndDialog(platform::kIdOk);
}

int PickStyle(int32_t kind, std::vector<richtext::StyleRecord>& windowStyles, QWidget* parent) {
  CStyleListDlg dlg(kind, parent);
  if (dlg.DoModal() != platform::kIdOk || dlg.m_nIndex < 0) return -1;
  return CStyleSheetFile::ResolveInWindow(dlg.m_nIndex, windowStyles);
}

CTXWnd::CTXWnd(QWidget* parent) : platform::WindowBase<QWidget>(parent) {}

std::unique_ptr<CTXWnd> CreateTextControlHost(const std::string& className, QWidget* parent) {
  // Any other class name yields null, so callers must check the result.
  if (className != "CTXWnd") return nullptr;
  return std::make_unique<CTXWnd>(parent);
}
