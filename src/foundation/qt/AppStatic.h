#pragma once
// A static text whose text the user may replace per control: the profile value of section
// StaticText named after the control's id replaces the resource text. Text shown from the profile
// is dark blue, the resource's own dark green; a right click edits the value. The key holds the
// control id alone, so equal ids in different dialogs share one text.
#include <QLabel>
#include <string>

#include "platform/Color.h"

class CAppStatic : public QLabel {
 public:
  static constexpr platform::ColorRef kProfileTextColour = platform::MakeColorRef(0, 0, 128);
  static constexpr platform::ColorRef kResourceTextColour = platform::MakeColorRef(0, 128, 0);

  explicit CAppStatic(QWidget* parent = nullptr);
  // A control of a dialog: its id, its resource text, then the text from the profile.
  CAppStatic(QWidget* parent, int id, const std::string& text);

  // When a dialog binds the control (after it has its id): LoadText.
  void PreSubclassWindow();
  void LoadText();
  const std::string& GetProfileText() const { return m_strText; }
  // The colour the text is painted in.
  platform::ColorRef TextColour() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyColour();
  std::string m_strText;
};
