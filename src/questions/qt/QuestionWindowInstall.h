#pragma once
// Registers a question window class as the window side of its kind's rules: made inside the
// host's widget from its template, placed in the host, and gone once its own handlers return
// (a jump performed from its timer replaces the page).
#include <QWidget>
#include <functional>

#include "questions/QuestionWindowMakers.h"

class CQtPageWindowFactory;

namespace questions {

// The host's own widget; null for a host without a window.
QWidget* QuestionHostWidget(const CQuestionBase& host);

// QtWindow(parent, page) is a CQuestionPropertyPage that is also the rules' Window and can
// Detach itself from them.
template <class QtWindow, class Page, class Window>
void InstallQuestionWindowMakers(QuestionWindowMakers<Page, Window>& makers) {
  makers.create = [](Page& page, CQuestionBase& host) -> Window* {
    QWidget* parent = QuestionHostWidget(host);
    if (!parent) return nullptr;
    auto* window = new QtWindow(parent, page);
    window->Create(parent);
    const CRect r = host.GetWindowRect();
    window->MovePage(CRect(10, 10, r.Width() - 10, r.Height() - 10));
    return window;
  };
  makers.move = [](Page& page, const CRect& rect) {
    if (auto* window = dynamic_cast<QtWindow*>(page.GetWindow())) window->MovePage(rect);
  };
  makers.destroy = [](Page& page) {
    if (auto* window = dynamic_cast<QtWindow*>(page.GetWindow())) {
      window->Detach();
      window->hide();
      window->deleteLater();
    }
  };
}

// The host windows (frame and grey fill around the question window) of the kinds takes accepts.
void InstallQuestionHostWindows(CQtPageWindowFactory& factory, std::function<bool(int32_t kind)> takes);

}  // namespace questions
