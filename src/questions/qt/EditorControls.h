#pragma once
// The question editors' list views and tab controls, which the templates can only stand in for,
// put in the stand-ins' places.
#include <memory>

#include "foundation/qt/TemplateDialog.h"

class CAppTabCtrl;
class QWidget;

namespace questions {

// Puts control in the place of the template control id (its id, place, state and stacking
// order) under the window class the code asks for; null, and the control deleted, when the
// template has no such control.
QWidget* PutInStandIn(CTemplateHost& host, int id, std::unique_ptr<QWidget> control, const char* windowClass);
template <class W>
W* PutInStandIn(CTemplateHost& host, int id, W* control, const char* windowClass) {
  return static_cast<W*>(PutInStandIn(host, id, std::unique_ptr<QWidget>(control), windowClass));
}
// A tab control in the stand-in's place.
CAppTabCtrl* PutTabControl(CTemplateHost& host, int id);

}  // namespace questions
