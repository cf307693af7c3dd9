#pragma once
// The plain dialog of the system: a window built from a dialog template, initialised once by
// OnInitDialog when it is first shown, that reports its controls' clicks and selection changes
// to OnCommand and ends with a button number. Modal dialogs run through platform::RunModal, so
// every one of them answers to CORVANE_AUTO_ANSWER.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/AppMessageBox.h"
#include "platform/qt/WindowBase.h"
#include "resources/DialogTemplates.h"

// Notification codes that come with OnCommand.
enum : int {
  kBnClicked = 0,
  kLbnSelChange = 1,  // list box and combo box selection
  kLbnDblClk = 2,
  kEnChange = 0x300,
};

// What dialogs, pages and bars built from a template share: their controls by id, and the
// exchange of data between members and controls.
class CTemplateHost {
 public:
  virtual ~CTemplateHost() = default;

  QWidget* GetDlgItem(int id) const;
  template <class W>
  W* Item(int id) const {
    return qobject_cast<W*>(GetDlgItem(id));
  }
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, std::string_view text);
  // The text of control id to or from value.
  void ExchangeDlgItemText(int id, std::string& value, bool save);
  // The check box of id to or from value (1 checked, 0 not); nothing without such a box.
  void ExchangeCheck(int id, int& value, bool save);
  // The radio group of the radio firstId to or from value: the checked radio's place in its group
  // (0 for the first), -1 for none; loading -1 clears the group. Nothing without such a radio.
  void ExchangeRadio(int firstId, int& value, bool save);
  // The edit box of id to or from a whole number; saving refuses text that is no number ("Please
  // enter an integer.") or a number outside minimum..maximum ("Please enter an integer between %d
  // and %d.") with a message, and returns false. Nothing without such a box.
  bool ExchangeInt(int id, int32_t& value, int32_t minimum, int32_t maximum, bool save);
  // The same for a number that cannot be negative: text that is no such number is refused with
  // "Please enter a positive integer.", one outside minimum..maximum as above.
  bool ExchangeUInt(int id, uint32_t& value, uint32_t minimum, uint32_t maximum, bool save);
  // The edit box of id to or from a text of at most maxLength characters.
  void ExchangeText(int id, std::string& value, int maxLength, bool save);

  // Moves data between the members and the controls (DoDataExchange); 0 when a value was
  // refused.
  BOOL UpdateData(BOOL saveAndValidate = 1);

 protected:
  virtual QWidget* HostWindow() const = 0;
  virtual bool DoDataExchange(bool saveAndValidate);
};

class CTemplateDialog : public platform::WindowBase<QDialog>, public CTemplateHost {
 public:
  // The template of that id (resources/DialogTemplates.h); a dialog without one starts empty.
  CTemplateDialog(uint32_t templateId, QWidget* parent);
  CTemplateDialog(const res::DialogTemplate* dialogTemplate, QWidget* parent);
  ~CTemplateDialog() override;

  // Runs the dialog modally: the button number it ended with (kIdOk, kIdCancel, ...).
  int DoModal();
  // Shows it modeless; 1 when it shows.
  BOOL Create();
  void EndDialog(int result);

  // Builds the controls and runs OnInitDialog, once; showing the dialog does it too.
  void EnsureInitialized();
  bool IsInitialized() const { return m_initialized; }

  uint32_t GetTemplateId() const { return m_templateId; }
  const res::DialogTemplate* Template() const { return m_template; }

  std::string GetWindowText() const;
  void SetWindowText(std::string_view text);

  // The client area's size; the user does not resize these dialogs.
  void SetClientSize(int width, int height);
  // Centres the dialog over another window (its parent when null).
  void CenterWindow(const QWidget* over = nullptr);

  void setVisible(bool visible) override;
  // Enter and the window's OK go to OnOK; Escape and the close box to OnCancel.
  void accept() override;
  void reject() override;

 protected:
  // Returns 1; the base fills the controls from the members.
  virtual BOOL OnInitDialog();
  QWidget* HostWindow() const override { return const_cast<CTemplateDialog*>(this); }
  // OK: takes the controls' data and ends with kIdOk when they are accepted.
  virtual void OnOK();
  virtual void OnCancel();
  // Any other control's notification.
  virtual void OnCommand(int id, int code);

  // Where a control's clicks and selection changes go (template controls are connected when
  // they are built; controls made later are connected with this).
  void ConnectControl(QWidget* control);

 private:
  void DispatchCommand(int id, int code);

  uint32_t m_templateId = 0;
  const res::DialogTemplate* m_template = nullptr;
  bool m_initialized = false;
  // OnInitDialog is running; it ended the dialog (which then never shows).
  bool m_settingUp = false;
  bool m_endedSettingUp = false;
};

// Connects a control's notifications: clicks of buttons (and check boxes) as kBnClicked,
// list and combo selection changes as kLbnSelChange, list double clicks as kLbnDblClk and
// edit changes as kEnChange, each with the control's id.
void ConnectControlNotifications(QWidget* control, const std::function<void(int id, int code)>& notify);
