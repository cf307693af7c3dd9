/*
 * Counts the live locks in g_depth, shared by all objects, and switches the window's updates only
 * between no lock and one.
 */
#include "foundation/qt/RedrawLock.h"

#include <QWidget>

#include "platform/qt/WindowData.h"

namespace {

int g_depth = 0;

void DrawingOn(QWidget* window) {
  window->setUpdatesEnabled(true);
  window->update();
}

}  // namespace

CRedrawLock::CRedrawLock() {
  QWidget* window = platform::MainWindow();
  if (window == nullptr) return;
  if (g_depth == 0) window->setUpdatesEnabled(false);
  ++g_depth;
}

CRedrawLock::~CRedrawLock() {
  QWidget* window = platform::MainWindow();
  if (window == nullptr) return;
  // Tests the count before the decrement, so only the last lock redraws.
  if (g_depth-- == 1) DrawingOn(window);
}

void CRedrawLock::Reset() {
  g_depth = 0;
  if (QWidget* window = platform::MainWindow()) DrawingOn(window);
}

int CRedrawLock::Depth() { return g_depth; }
