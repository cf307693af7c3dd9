#pragma once
// Switches the main window's drawing off for the life of the object; nested locks count, and the
// last one to go switches drawing back on and repaints the whole window.
class CRedrawLock {
 public:
  CRedrawLock();
  ~CRedrawLock();
  CRedrawLock(const CRedrawLock&) = delete;
  CRedrawLock& operator=(const CRedrawLock&) = delete;

  // Forgets every lock: drawing on and the window repainted.
  static void Reset();
  static int Depth();
};
