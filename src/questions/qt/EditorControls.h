#pragma once
// What the question editors share: their list views and tab controls, which the templates can
// only stand in for, put in the stand-ins' places, and the first page placed under its tab.
#include <functional>
#include <memory>

#include "foundation/qt/TemplateDialog.h"

class CAppPropertyPage;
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
// Creates the page inside the tab control, each page below those made before it so that the
// control finds tab n's page as its n-th child; then runs afterCreate (may be empty), hides the
// page, loads its controls and adds its tab with the tab's index as item data.
void AddEditorPage(CAppTabCtrl& tabs, CAppPropertyPage& page, const char* caption,
                   const std::function<void()>& afterCreate);
// Shows the page below tab 0's header: tab 0's left edge + 5, the bottom of its rectangle + 5.
void ShowFirstPage(CAppTabCtrl& tabs, QWidget& page);

}  // namespace questions
