/*
 * Keeps a window's number in a dynamic property and lists windows in stacking order. ChildWindows
 * is the common filter: it reverses Qt's child list and drops top-level and disposed windows.
 * FindChildWindow and DescendantWindows both build on it, so they agree on which windows count as
 * children.
 */
#include "platform/qt/ChildWindows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include "platform/TopLevelWindows.h"

#include "platform/qt/WindowLifetime.h"

namespace platform {
namespace {

constexpr char kIdProperty[] = "corvaneWindowId";

void AppendDescendants(const QWidget* parent, std::vector<QWidget*>& out) {
  // A window left out of this list is not entered either, so a dialog's own children stay out with
  // it.
  for (QWidget* child : ChildWindows(parent)) {
    out.push_back(child);
    AppendDescendants(child, out);
  }
}

}  // namespace

void SetWindowId(QWidget* window, int id) {
  if (window) window->setProperty(kIdProperty, id);
}

int WindowId(const QWidget* window) {
  if (!window) return 0;
  const QVariant v = window->property(kIdProperty);
  return v.isValid() ? v.toInt() : 0;
}

QWidget* FindChildWindow(const QWidget* parent, int id) {
  if (!parent) return nullptr;
  for (QWidget* child : ChildWindows(parent)) {
    const QVariant v = child->property(kIdProperty);
    // An unset property converts to 0, so without isValid a search for 0 would match windows that
    // have no number.
    if (v.isValid() && v.toInt() == id) return child;
  }
  return nullptr;
}

// Qt sets this attribute for an explicit disable, not for one inherited from a parent.
bool IsWindowEnabled(const QWidget* window) { return window && !window->testAttribute(Qt::WA_ForceDisabled); }

void Restack(QWidget* window, StackPlace place) {
  if (!window) return;
  if (place == StackPlace::Bottom)
    window->lower();
  else
    window->raise();
}

void RestackBeneath(QWidget* window, QWidget* sibling) {
  // Stacking order exists only among children of one parent, so other pairs are ignored.
  if (!window || !sibling || window == sibling || window->parentWidget() != sibling->parentWidget()) return;
  window->stackUnder(sibling);
}

std::vector<QWidget*> ChildWindows(const QWidget* parent) {
  std::vector<QWidget*> out;
  if (!parent) return out;
  // Qt keeps the children bottom first.
  const QObjectList& children = parent->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    if (w && !w->isWindow() && !IsDisposed(w)) out.push_back(w);
  }
  return out;
}

std::vector<QWidget*> DescendantWindows(const QWidget* root) {
  std::vector<QWidget*> out;
  AppendDescendants(root, out);
  return out;
}

void InstallTopLevelTitleFinder() {
  // The list is asked for afresh on each call, so windows created after installation are found.
  SetTopLevelTitleFinder([](const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == wanted) return true;
    return false;
  });
}

}  // namespace platform
