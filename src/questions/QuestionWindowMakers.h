#pragma once
// How the window side makes, places and destroys the window of a question inside its host. The
// rules of each kind live without Qt; its window registers these once at start-up. Without a
// maker the question lives without a window (a headless page).
#include <functional>
#include <memory>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "storage/PageObjects.h"

// Puts make in front of the question children's makers installed so far: a kind it answers null
// for goes on to them (or to the default child).
inline void ChainQuestionChildMaker(std::function<std::unique_ptr<CQuestionChild>(int32_t kind)> make) {
  auto& factories = GetPageObjectFactories();
  auto previous = factories.questionChild;
  factories.questionChild = [previous, make](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (std::unique_ptr<CQuestionChild> child = make(kind)) return child;
    return previous ? previous(kind) : MakeDefaultQuestionChild(kind);
  };
}

template <class Page, class Window>
struct QuestionWindowMakers {
  std::function<Window*(Page& page, CQuestionBase& host)> create;
  std::function<void(Page& page, const CRect& rect)> move;
  std::function<void(Page& page)> destroy;

  // The window of page inside host, into window. 1 also when there is nothing to make (a
  // headless host, no maker); 0 when making it failed.
  BOOL Make(Page& page, CQuestionBase& host, Window*& window) const {
    if (!host.GetPageWindow() || !create) return 1;
    Window* made = create(page, host);
    if (!made) return 0;
    window = made;
    return 1;
  }
  // After the host loaded: the window goes inside the host's frame.
  void Place(Page& page, const Window* window, const CRect& client) const {
    if (window && move) move(page, CRect(10, 10, client.Width() - 10, client.Height() - 10));
  }
  void Destroy(Page& page, const Window* window) const {
    if (window && destroy) destroy(page);
  }
};
