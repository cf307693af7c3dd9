#pragma once
// How the window side makes, places and destroys the window of a question inside its host. The
// rules of each kind live without Qt; its window registers these once at start-up. Without a
// maker the question lives without a window (a headless page).
#include <functional>
#include <memory>

#include "foundation/Rect.h"
#include "storage/PageObjects.h"

template <class Page, class Window>
struct QuestionWindowMakers {
  std::function<Window*(Page& page, CQuestionBase& host)> create;
  std::function<void(Page& page, const CRect& rect)> move;
  std::function<void(Page& page)> destroy;

  // The question window of page inside host into window. A headless host (no window factory) or
  // no maker leaves the question windowless and succeeds; false when the maker made nothing.
  bool Make(Page& page, CQuestionBase& host, Window*& window) const {
    if (!host.GetPageWindow() || !create) return true;
    Window* made = create(page, host);
    if (!made) return false;
    window = made;
    return true;
  }
  // The question window covers the host's client area but a margin of 10 pixels.
  void Place(Page& page, const Window* window, const CRect& client) const {
    if (window && move) move(page, CRect(10, 10, client.Width() - 10, client.Height() - 10));
  }
  void Destroy(Page& page, const Window* window) const {
    if (window && destroy) destroy(page);
  }
};

// Puts make in front of the page's question-child makers; the kinds for which it makes nothing
// go on to the makers installed before it.
void ChainQuestionChild(std::function<std::unique_ptr<CQuestionChild>(int32_t kind)> make);
