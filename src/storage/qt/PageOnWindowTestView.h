#pragma once
// Test helper: a page whose objects get real windows on a 640 x 480 widget. The constructor runs
// `install` on the window factory first, so a subsystem's tests see its own windows.
#include <QWidget>
#include <functional>
#include <memory>

#include "storage/ModelView.h"
#include "storage/Page.h"
#include "storage/qt/PageWindows.h"

class CPageOnWindowTestView : public CModelView {
 public:
  explicit CPageOnWindowTestView(const std::function<void(CQtPageWindowFactory&)>& install) : m_windows(&m_widget) {
    m_widget.resize(640, 480);
    if (install) install(m_windows);
    page = std::make_unique<CPage>(this, nullptr, CGuid(), "PAGE.PG", nullptr, 7);
  }
  bool HasWindow() const override { return true; }
  CPageWindowFactory* GetWindowFactory() override { return &m_windows; }
  QWidget& Widget() { return m_widget; }
  std::unique_ptr<CPage> page;

 private:
  QWidget m_widget;
  CQtPageWindowFactory m_windows;
};
