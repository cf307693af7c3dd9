#pragma once
// Page object windows over Qt. The view installs a CQtPageWindowFactory (its own widget as the
// parent); every page object then gets a child window of the view with its id, rectangle, text
// and place in the stacking order. Until a kind's subsystem brings its own window, the window is
// a plain framed box that names the object's kind.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/WindowBase.h"
#include "storage/PageObjects.h"
#include "storage/PageWindow.h"

class CPlaceholderWindow : public platform::WindowBase<QWidget> {
 public:
  CPlaceholderWindow(QWidget* parent, const std::string& kindName);
  const QString& KindName() const { return m_kindName; }
  const QString& Text() const { return m_text; }
  void SetText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_kindName;
  QString m_text;
};

// A page window over any widget: the model's operations on the widget.
class CQtPageWindow : public CPageWindow {
 public:
  explicit CQtPageWindow(QWidget* widget) : m_widget(widget) {}
  // The widget goes once none of its own handlers runs any more.
  ~CQtPageWindow() override;
  void Move(const CRect& rect, bool repaint) override;
  void Show(bool show) override;
  void Restack(ZOrder place) override;
  void SetText(const std::string& text) override;
  void Enable(bool enable) override;
  void Invalidate(bool erase) override;
  void ShowChildren(bool show) override;
  QWidget* Widget() const { return m_widget.data(); }

 private:
  QPointer<QWidget> m_widget;
};

class CQtPageWindowFactory : public CPageWindowFactory {
 public:
  // Makes the widget of an object; null leaves the placeholder. A subsystem that brings its own
  // windows sets one.
  using WidgetMaker = std::function<QWidget*(QWidget* parent, CPageObject& object, const PageWindowParams& params)>;

  explicit CQtPageWindowFactory(QWidget* parent) : m_parent(parent) {}
  std::unique_ptr<CPageWindow> CreatePageWindow(CPageObject& object, const PageWindowParams& params) override;
  void SetWidgetMaker(WidgetMaker maker) { m_maker = std::move(maker); }
  const WidgetMaker& GetWidgetMaker() const { return m_maker; }
  // The maker of one kind of object, asked before the general one.
  void SetWidgetMaker(PageObjectKind kind, WidgetMaker maker) { m_kindMakers[kind] = std::move(maker); }

 private:
  QPointer<QWidget> m_parent;
  WidgetMaker m_maker;
  std::map<PageObjectKind, WidgetMaker> m_kindMakers;
};
