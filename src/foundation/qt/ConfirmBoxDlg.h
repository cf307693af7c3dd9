#pragma once
// The confirmation box on screen: a skinned dialog on template 308, laid out at run time around
// its text, with the buttons of its type and the check box "Do not show this message again"
// (hidden without a key). Stored answers and what is kept afterwards are decided in
// foundation/ConfirmBox.h; this dialog only shows the question and reports the button and the
// tick.
#include <QList>

#include "foundation/ConfirmBox.h"
#include "foundation/qt/AppDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class CConfirmBoxDlg : public CAppDialog {
 public:
  // The dialog is laid out at once.
  CConfirmBoxDlg(QWidget* owner, const confirm::Request& request);

  bool Ticked() const;

  QCheckBox* CheckBox() const { return m_check; }
  QLabel* IconControl() const { return m_icon; }
  QLabel* TextControl() const { return m_textControl; }
  const QList<QPushButton*>& Buttons() const { return m_buttons; }
  uint32_t Type() const { return m_type; }

  // Escape and the window's close box answer Cancel (the template dialog's OnCancel).

 protected:
  BOOL OnInitDialog() override;

 private:

  std::string m_caption;
  std::string m_text;
  uint32_t m_type;
  std::string m_key;
  QCheckBox* m_check = nullptr;
  QLabel* m_icon = nullptr;
  QLabel* m_textControl = nullptr;
  QList<QPushButton*> m_buttons;
};

// Makes confirmation boxes show this dialog; the application calls it once at start.
void InstallConfirmBoxPresenter();
// Runs the dialog modally over the main window, else the active one (from any thread: a worker's
// box takes its default, never ticked, while the GUI thread waits for a worker); -1 without a
// QApplication.
confirm::Answer PresentConfirmBox(const confirm::Request& request);
