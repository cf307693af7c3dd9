#pragma once
// The common base of the question windows inside a question host (multiple choice, fill in the
// blank, matching, score display): a page built from a dialog template as a child of the host,
// never shown in a property sheet. It paints no background, so the host's fill and frame show
// between its controls, and it keeps the template's controls in proportion when the host places
// it at another size.
#include <QWidget>
#include <cstdint>

#include "foundation/Rect.h"
#include "foundation/qt/LayoutResizer.h"
#include "foundation/qt/TemplateDialog.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/WindowLifetime.h"
#include "questions/QuestionWindowMakers.h"
#include "storage/qt/PageWindows.h"

class CQuestionPropertyPage : public platform::WindowBase<QWidget>, public CTemplateHost {
 public:
  // The template of that id (0: a page without controls, which a derived window fills itself).
  explicit CQuestionPropertyPage(uint32_t templateId = 0);
  explicit CQuestionPropertyPage(const res::DialogTemplate* dialogTemplate);
  ~CQuestionPropertyPage() override;

  // Builds the template's controls at the template's size inside parent (the host window),
  // fills them from the members and shows the page; 1 when done, 0 without a parent.
  BOOL Create(QWidget* parent);
  // rect is in the parent's client coordinates. The first placement records the controls at
  // the page's current (template) size; every later one scales them to rect's size.
  virtual void MovePage(const CRect& rect, BOOL repaint = 1);

  uint32_t GetTemplateId() const { return m_templateId; }
  const CLayoutResizer& Resizer() const { return m_resizer; }

 protected:
  QWidget* HostWindow() const override { return const_cast<CQuestionPropertyPage*>(this); }
  // A control's notification (command id, code).
  virtual void OnCommand(int id, int code);
  // After the template's controls are made, before the members fill them: where a window puts
  // controls of its own kinds in their places.
  virtual void OnInitDialog();
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t m_templateId = 0;
  const res::DialogTemplate* m_template = nullptr;
  bool m_created = false;
  CLayoutResizer m_resizer;
};

// Registers Window as the window of Page: made inside the host's widget and placed inside its
// frame; when the question goes, the window lets go of it and is deleted once its handlers have
// returned (a jump from its own timer replaces the page). Window is a CQuestionPropertyPage made
// from (parent, page), with Detach().
template <class Window, class Page, class Base>
void SetQuestionWindowMakers(QuestionWindowMakers<Page, Base>& makers) {
  makers.create = [](Page& page, CQuestionBase& host) -> Base* {
    auto* hostWindow = dynamic_cast<CQtPageWindow*>(host.GetPageWindow());
    QWidget* parent = hostWindow ? hostWindow->Widget() : nullptr;
    if (!parent) return nullptr;
    auto* window = new Window(parent, page);
    window->Create(parent);
    const CRect r = host.GetWindowRect();
    window->MovePage(CRect(10, 10, r.Width() - 10, r.Height() - 10));
    return window;
  };
  makers.move = [](Page& page, const CRect& rect) {
    if (auto* window = dynamic_cast<Window*>(page.GetWindow())) window->MovePage(rect);
  };
  makers.destroy = [](Page& page) {
    if (auto* window = dynamic_cast<Window*>(page.GetWindow())) {
      window->Detach();
      // Not deleteLater: from inside a box's modal loop (an answer's action behind the retry box)
      // that deletes the window in that loop, under the press handler still waiting below it.
      platform::DisposeWindow(window);
    }
  };
}
