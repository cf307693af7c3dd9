#include "questions/qt/EditorControls.h"

#include <QWidget>

#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/TemplateControls.h"

namespace questions {

QWidget* PutInStandIn(CTemplateHost& host, int id, std::unique_ptr<QWidget> control, const char* windowClass) {
  QWidget* standIn = host.GetDlgItem(id);
  if (!standIn || !control) return nullptr;
  QWidget* placed = ui::ReplaceControl(standIn, control.release());
  // The stand-ins are static texts, which let clicks through; the real control takes them.
  placed->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  ui::SetWindowClassName(placed, windowClass);
  return placed;
}

CAppTabCtrl* PutTabControl(CTemplateHost& host, int id) {
  return PutInStandIn(host, id, new CAppTabCtrl, "SYSTABCONTROL32");
}

void AddEditorPage(CAppTabCtrl& tabs, CAppPropertyPage& page, const char* caption,
                   const std::function<void()>& afterCreate) {
  page.Create(&tabs);
  page.lower();
  if (afterCreate) afterCreate();
  page.hide();
  page.UpdateData(0);
  const int index = tabs.GetItemCount();
  tabs.AddTab(caption, -1, index);
}

void ShowFirstPage(CAppTabCtrl& tabs, QWidget& page) {
  tabs.SetCurSel(0);
  const QRect first = tabs.GetItemRect(0);
  page.move(first.left() + 5, first.bottom() + 1 + 5);
  page.show();
}

}  // namespace questions
