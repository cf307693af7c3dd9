#pragma once
// The windows of page objects as the course model sees them. A page object is a plain object of
// the model (its chunk, its rectangle, its window id); the window that shows it is made through
// a CPageWindowFactory that the window side installs on the view. Without a factory the page is
// headless: every object still exists, keeps its data and its window state, but nothing is
// shown.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Rect.h"

class CPageObject;

// Window styles the model passes on, with the values the course code has always used.
enum : uint32_t {
  WS_CHILD = 0x40000000u,
  WS_VISIBLE = 0x10000000u,
  WS_DISABLED = 0x08000000u,
  WS_CLIPSIBLINGS = 0x04000000u,
  WS_CLIPCHILDREN = 0x02000000u,
};

// Show commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Where a window goes among its siblings.
enum class ZOrder { Top, Bottom, TopMost, NotTopMost };

// What a window is made from.
struct PageWindowParams {
  std::string className;   // "STATIC", "QuestionBase", ...
  std::string windowName;  // the initial window text
  uint32_t style = WS_CHILD;
  CRect rect;  // in the view's client coordinates
  int32_t id = 0;
};

class CPageWindow {
 public:
  // Destroying the object destroys the window.
  virtual ~CPageWindow() = default;
  virtual void Move(const CRect& rect, bool repaint) = 0;
  virtual void Show(bool show) = 0;
  virtual void Restack(ZOrder place) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void Enable(bool enable) = 0;
  virtual void Invalidate(bool erase) = 0;
  // Shows or hides the windows that an object made inside its own window.
  virtual void ShowChildren(bool show) { (void)show; }
};

class CPageWindowFactory {
 public:
  virtual ~CPageWindowFactory() = default;
  // The window of the object, or null when it cannot be made (the insert then fails as a
  // failed window creation does).
  virtual std::unique_ptr<CPageWindow> CreatePageWindow(CPageObject& object, const PageWindowParams& params) = 0;
};
