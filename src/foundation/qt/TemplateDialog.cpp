/*
 * Builds a dialog from its template the first time it is shown or run, funnels control signals
 * into one command handler, and moves values between members and controls. EnsureInitialized
 * creates and connects the controls, then calls OnInitDialog, whose base version loads them
 * through UpdateData(0). Later signals pass through ConnectControlNotifications to
 * DispatchCommand, which picks OnOK, OnCancel or OnCommand. OnOK saves through UpdateData(1) and
 * ends the dialog only if DoDataExchange accepts the values. The Exchange functions are the steps
 * from which a derived DoDataExchange can be put together.
 */
#include "foundation/qt/TemplateDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <charconv>

#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

void ConnectControlNotifications(QWidget* control, const std::function<void(int id, int code)>& notify) {
  if (control == nullptr) return;
  QObject* ctx = control;
  // The id is looked up when the signal fires, not when it is connected. Each connection holds its
  // own copy of notify, so whatever that function captures must live as long as the control.
  auto send = [control, notify](int code) { notify(platform::WindowId(control), code); };
  // Clicked fires for user clicks but not for setChecked, so loading a check box or radio sends
  // nothing. The textChanged signals below also fire when code changes the text, so OnCommand can
  // get kEnChange while OnInitDialog is still loading.
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    QObject::connect(button, &QAbstractButton::clicked, ctx, [send] { send(kBnClicked); });
  else if (auto* list = qobject_cast<QListWidget*>(control)) {
    QObject::connect(list, &QListWidget::currentRowChanged, ctx, [send] { send(kLbnSelChange); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, ctx, [send] { send(kLbnDblClk); });
  } else if (auto* combo = qobject_cast<QComboBox*>(control))
    QObject::connect(combo, &QComboBox::currentIndexChanged, ctx, [send] { send(kLbnSelChange); });
  else if (auto* line = qobject_cast<QLineEdit*>(control))
    QObject::connect(line, &QLineEdit::textChanged, ctx, [send] { send(kEnChange); });
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
    QObject::connect(plain, &QPlainTextEdit::textChanged, ctx, [send] { send(kEnChange); });
}

CTemplateDialog::CTemplateDialog(uint32_t templateId, QWidget* parent)
    : CTemplateDialog(res::FindDialogTemplate(static_cast<int>(templateId)), parent) {
  // Keeps the requested id even when no template was found for it.
  m_templateId = templateId;
}

CTemplateDialog::CTemplateDialog(const res::DialogTemplate* dialogTemplate, QWidget* parent)
    : platform::WindowBase<QDialog>(parent), m_template(dialogTemplate) {
  if (m_template) m_templateId = static_cast<uint32_t>(m_template->id);
  setObjectName(QString::number(m_templateId));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

CTemplateDialog::~CTemplateDialog() = default;

void CTemplateDialog::EnsureInitialized() {
  if (m_initialized) return;
  // Set before the work starts, so that an OnInitDialog that shows the dialog, and so comes back
  // here through setVisible, does not build the controls twice.
  m_initialized = true;
  if (m_template) {
    setWindowTitle(platform::ToQString(m_template->caption));
    const QSize size = ui::TemplateClientSize(font(), *m_template);
    SetClientSize(size.width(), size.height());
    for (const res::ControlTemplate& c : m_template->controls) ConnectControl(ui::CreateTemplateControl(this, c));
  }
  // Lets EndDialog tell a call made from inside OnInitDialog from a later one.
  m_settingUp = true;
  OnInitDialog();
  m_settingUp = false;
}

void CTemplateDialog::setVisible(bool visible) {
  // The controls must exist before the base class shows the window; hiding a dialog that was never
  // shown builds nothing.
  if (visible) EnsureInitialized();
  QDialog::setVisible(visible);
}

int CTemplateDialog::DoModal() {
  // Has to come before the test below, because m_endedSettingUp can only be set while OnInitDialog
  // runs.
  EnsureInitialized();
  // A dialog that ended while it was set up has nothing to show: a run would show it all the same.
  if (m_endedSettingUp) return result() == QDialog::Rejected ? platform::kIdCancel : result();
  return platform::RunModal(*this);
}

BOOL CTemplateDialog::Create() {
  EnsureInitialized();
  if (m_endedSettingUp) return 0;
  show();
  return isVisible() ? 1 : 0;
}

void CTemplateDialog::EndDialog(int result) {
  if (m_settingUp) m_endedSettingUp = true;
  done(result);
}

// Neither calls the QDialog version, so the window stays open unless the handler ends it, as when
// OnOK meets a refused value.
void CTemplateDialog::accept() { OnOK(); }
void CTemplateDialog::reject() { OnCancel(); }

BOOL CTemplateDialog::OnInitDialog() {
  UpdateData(0);
  return 1;
}

bool CTemplateHost::DoDataExchange(bool) { return true; }

void CTemplateHost::ExchangeDlgItemText(int id, std::string& value, bool save) {
  if (save)
    value = GetDlgItemText(id);
  else
    SetDlgItemText(id, value);
}

void CTemplateDialog::OnOK() {
  if (!UpdateData(1)) return;
  EndDialog(platform::kIdOk);
}

void CTemplateDialog::OnCancel() { EndDialog(platform::kIdCancel); }

void CTemplateDialog::OnCommand(int, int) {}

void CTemplateDialog::ConnectControl(QWidget* control) {
  ConnectControlNotifications(control, [this](int id, int code) { DispatchCommand(id, code); });
}

// OK and Cancel are taken out only when the id belongs to a real button; everything else, other
// buttons included, goes to OnCommand.
void CTemplateDialog::DispatchCommand(int id, int code) {
  if (code == kBnClicked && id == platform::kIdOk && qobject_cast<QAbstractButton*>(GetDlgItem(id)))
    OnOK();
  else if (code == kBnClicked && id == platform::kIdCancel && qobject_cast<QAbstractButton*>(GetDlgItem(id)))
    OnCancel();
  else
    OnCommand(id, code);
}

QWidget* CTemplateHost::GetDlgItem(int id) const { return platform::FindChildWindow(HostWindow(), id); }

std::string CTemplateHost::GetDlgItemText(int id) const { return ui::GetWindowText(GetDlgItem(id)); }

void CTemplateHost::SetDlgItemText(int id, std::string_view text) { ui::SetWindowText(GetDlgItem(id), text); }

BOOL CTemplateHost::UpdateData(BOOL saveAndValidate) { return DoDataExchange(saveAndValidate != 0) ? 1 : 0; }

std::string CTemplateDialog::GetWindowText() const { return ui::GetWindowText(this); }

void CTemplateDialog::SetWindowText(std::string_view text) { ui::SetWindowText(this, text); }


void CTemplateDialog::SetClientSize(int width, int height) { setFixedSize(width, height); }

void CTemplateDialog::CenterWindow(const QWidget* over) {
  if (over == nullptr) over = parentWidget();
  if (over == nullptr) {
    CenterWindowOnScreen(this);
    return;
  }
  // A child widget's position is relative to its parent, so it is mapped to the screen first; a
  // top-level window is measured with its frame.
  const QRect frame = over->isWindow() ? over->frameGeometry() : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
  // With the centre at (500, 400), a 300 by 200 dialog moves to (350, 300).
  move(frame.center() - QPoint(width() / 2, height() / 2));
}

namespace {

constexpr uint32_t kMsgNotInteger = 115001;
constexpr uint32_t kMsgOutOfRange = 115002;
constexpr uint32_t kMsgNotPositive = 115005;

// The number typed (blanks around it and a leading plus allowed); false for anything else, a
// minus sign before an unsigned number included.
template <class Number>
bool ParseNumber(const std::string& text, Number& out) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  // Empty or all-blank text stops here, before the npos positions are used as offsets.
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars takes no leading plus, so " +42 " is narrowed to "42" first.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // Requiring ptr to reach the end refuses "12abc". A number too big for the type fails through
  // ec, so 4294967296 typed for a uint32_t counts as no number rather than out of range.
  return ec == std::errc() && ptr == last;
}

}  // namespace

namespace {

// Both number exchanges: the refusal of text that is no number of the kind has its own message.
template <class Number>
bool ExchangeNumber(CTemplateHost& host, int id, Number& value, Number minimum, Number maximum, bool save,
                    uint32_t notNumberMsg, const char* notNumberText) {
  // A missing control counts as accepted, so it cannot keep the dialog from closing.
  if (host.GetDlgItem(id) == nullptr) return true;
  if (!save) {
    host.SetDlgItemText(id, std::to_string(value));
    return true;
  }
  // Parsed into a local so that value stays unchanged when the input is refused.
  Number typed = 0;
  if (!ParseNumber(host.GetDlgItemText(id), typed)) {
    AppMessageBox(notNumberMsg, notNumberText, platform::kMbOk | platform::kMbIconExclamation);
    return false;
  }
  // Both limits are allowed: with 0 to 100, 100 is stored and 101 is refused.
  if (typed < minimum || typed > maximum) {
    AppMessageBoxF(kMsgOutOfRange, platform::kMbOk | platform::kMbIconExclamation,
                   "Please enter an integer between %lld and %lld.", static_cast<long long>(minimum),
                   static_cast<long long>(maximum));
    return false;
  }
  value = typed;
  return true;
}

}  // namespace

bool CTemplateHost::ExchangeInt(int id, int32_t& value, int32_t minimum, int32_t maximum, bool save) {
  return ExchangeNumber(*this, id, value, minimum, maximum, save, kMsgNotInteger, "Please enter an integer.");
}

bool CTemplateHost::ExchangeUInt(int id, uint32_t& value, uint32_t minimum, uint32_t maximum, bool save) {
  return ExchangeNumber(*this, id, value, minimum, maximum, save, kMsgNotPositive, "Please enter a positive integer.");
}

void CTemplateHost::ExchangeText(int id, std::string& value, int maxLength, bool save) {
  auto* edit = Item<QLineEdit>(id);
  if (edit == nullptr) return;
  if (save) {
    value = GetDlgItemText(id);
    return;
  }
  // The limit is set only on loading, and before the text goes in, so a load has to come before
  // the user types.
  edit->setMaxLength(maxLength);
  SetDlgItemText(id, value);
}

void CTemplateHost::ExchangeCheck(int id, int& value, bool save) {
  auto* box = Item<QCheckBox>(id);
  if (box == nullptr) return;
  // Any nonzero value loads as checked but is saved as 1, so 5 comes back as 1.
  if (save)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value != 0);
}

void CTemplateHost::ExchangeRadio(int firstId, int& value, bool save) {
  auto* first = Item<QAbstractButton>(firstId);
  QButtonGroup* group = first ? first->group() : nullptr;
  if (group == nullptr) return;
  if (save) {
    value = group->checkedId();
    return;
  }
  // A place the group does not have, such as -1, or 7 in a group of three, gives null here and
  // falls through to clearing the group.
  if (QAbstractButton* chosen = group->button(value)) {
    chosen->setChecked(true);
    return;
  }
  // An exclusive group cannot be emptied by unchecking its checked radio.
  group->setExclusive(false);
  for (QAbstractButton* radio : group->buttons()) radio->setChecked(false);
  group->setExclusive(true);
}
