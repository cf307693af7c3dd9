#pragma once
// An edit field that turns Enter into a command for its parent (OK by default) and can carry its
// own font and colours. Custom colours apply only while the field is editable and enabled; a
// read-only or disabled field keeps its parent's colours.
#include <QLineEdit>

#include "foundation/FontDescription.h"
#include "platform/Color.h"

class CAppEdit : public QLineEdit {
 public:
  explicit CAppEdit(QWidget* parent = nullptr);

  // The command posted to the parent on Enter; 0 turns Enter off (it then does nothing at all).
  void SetEnterCommand(int id) { m_nEnterCommand = id; }
  int GetEnterCommand() const { return m_nEnterCommand; }

  void SetLogFont(const LogFont& font);
  // The default interface font, with redraw; custom colours off.
  void ResetFont();
  // The default interface font, without redraw.
  void UseDefaultFont();
  void GetLogFont(LogFont* out) const;

  void SetTextColor(platform::ColorRef colour, int on);
  void SetBackgroundColor(platform::ColorRef colour);
  platform::ColorRef GetTextColor() const { return m_crText; }
  platform::ColorRef GetBackgroundColor() const { return m_crBackground; }
  bool CustomColoursOn() const { return m_bCustomColours != 0; }
  // Whether the field shows its own colours now.
  bool ShowsCustomColours() const;
  // The focused field shows a raised border.
  bool ShowsRaisedBorder() const { return m_bRaised; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ApplyColours();

  int m_nEnterCommand = 1;
  int m_bCustomColours = 0;
  platform::ColorRef m_crText = 0;
  platform::ColorRef m_crBackground;
  bool m_bRaised = false;
};
