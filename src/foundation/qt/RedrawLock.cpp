#include "foundation/qt/RedrawLock.h"

#include <QApplication>
#include <QMainWindow>

namespace {

int g_depth = 0;

QWidget* MainWindow() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

void DrawingOn(QWidget* window) {
  window->setUpdatesEnabled(true);
  window->update();
}

}  // namespace

CRedrawLock::CRedrawLock() {
  QWidget* window = MainWindow();
  if (window == nullptr) return;
  if (g_depth == 0) window->setUpdatesEnabled(false);
  ++g_depth;
}

CRedrawLock::~CRedrawLock() {
  QWidget* window = MainWindow();
  if (window == nullptr) return;
  if (g_depth-- == 1) DrawingOn(window);
}

void CRedrawLock::Reset() {
  g_depth = 0;
  if (QWidget* window = MainWindow()) DrawingOn(window);
}

int CRedrawLock::Depth() { return g_depth; }
