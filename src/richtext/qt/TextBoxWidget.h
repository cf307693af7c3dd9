#pragma once
// The window of a page's rich-text box: a read-only text window over the box's own document
// model, the box's timers, its context menu and its background.
#include <QPointer>
#include <QWidget>

#include "platform/qt/WindowBase.h"
#include "richtext/TextBox.h"
#include "richtext/qt/Ter.h"
#include "storage/qt/PageWindows.h"

namespace richtext {

class CTextBoxWidget : public platform::WindowBase<QWidget>, public ITextBoxWindow {
 public:
  CTextBoxWidget(QWidget* parent, CEditor& box);
  ~CTextBoxWidget() override;

  CTer& Ter() { return m_ter; }
  CEditor* Box() const { return m_box; }

  // ITextBoxWindow
  void ShowModel() override;
  BOOL IsCommandEnabled(int command) const override { return m_ter.IsCommandEnabled(command); }
  BOOL IsCommandChecked(int command) const override { return m_ter.IsCommandChecked(command); }
  BOOL SendCommand(int command) override { return m_ter.SendCommand(command); }
  unsigned StartTimer(unsigned id, int periodMs) override;
  void KillTimer(unsigned id) override;
  bool ChooseColour(uint32_t& colour) override;
  void ShowPosition(size_t line, size_t column) override;
  void Detach() override { m_box = nullptr; }

 protected:
  void OnTimer(int id) override;

 private:
  void ContextMenu(const QPoint& at);

  CTer m_ter;
  CEditor* m_box;
};

// The widget maker of the rich-text box kind for the view's window factory.
CQtPageWindowFactory::WidgetMaker TextBoxWidgetMaker();

}  // namespace richtext
