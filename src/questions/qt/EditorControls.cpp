#include "questions/qt/EditorControls.h"

#include <QWidget>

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

}  // namespace questions
