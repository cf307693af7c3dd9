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
  FontRecord CurrentFont() const override { return m_ter.CurrentFont(); }
  bool ChooseFont(TerFontChoice& choice) override;
  void ApplyFont(const FontRecord& font) override { m_ter.ApplyFont(font); }
  void InsertAtCaret(const std::string& text, uint32_t styleOn) override { m_ter.InsertAtCaret(text, styleOn); }
  bool Selection(TerPos& from, TerPos& to) const override { return m_ter.ModelSelection(from, to); }
  std::string ChooseImportFile(const std::string& filter) override;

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
