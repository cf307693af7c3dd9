#pragma once
// How the window side makes, places and destroys the window of a question inside its host. The
// rules of each kind live without Qt; its window registers these once at start-up. Without a
// maker the question lives without a window (a headless page).
#include <functional>

#include "foundation/Rect.h"

class CQuestionBase;

template <class Page, class Window>
struct QuestionWindowMakers {
  std::function<Window*(Page& page, CQuestionBase& host)> create;
  std::function<void(Page& page, const CRect& rect)> move;
  std::function<void(Page& page)> destroy;
};
