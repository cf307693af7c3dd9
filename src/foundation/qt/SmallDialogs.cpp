/*
 * Implements the program's small dialogs, each tied to a resource template. Values travel between
 * member fields and controls: OnInitDialog prepares the controls, DoDataExchange copies in the
 * direction given by saveAndValidate, and OnOK or OnCommand reads the controls back before
 * EndDialog. The caller sets the fields beforehand and reads the results from them afterwards.
 */
#include "foundation/qt/SmallDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <charconv>
#include <cstdio>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/GroupFrame.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"
#include "foundation/Crc.h"

namespace {

constexpr uint32_t kMsgOldPassword = 115003;
constexpr uint32_t kMsgConfirmPassword = 115004;

}  // namespace

// ---- alert -----------------------------------------------------------------------------------

CAlertDlg::CAlertDlg(QWidget* parent) : CAppDialog(res::IDD_ALERT, parent) {}

// ---- number ----------------------------------------------------------------------------------

CEditNumberDlg::CEditNumberDlg(QWidget* parent) : CAppDialog(res::IDD_EDIT_NUMBER, parent) {}

BOOL CEditNumberDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  CenterWindow(parentWidget());
  // m_value is the working copy, and must be set before UpdateData(0) writes it to the control.
  // m_result changes only in OnOK, so a cancelled dialog leaves it as it was.
  m_value = m_result;
  SetWindowText(m_title);
  UpdateData(0);
  if (QWidget* edit = GetDlgItem(res::IDC_VALUE_EDIT)) edit->setFocus();
  // As in MFC, 0 says that the focus has already been set here.
  return 0;
}

bool CEditNumberDlg::DoDataExchange(bool saveAndValidate) {
  return ExchangeInt(res::IDC_VALUE_EDIT, m_value, m_minimum, m_maximum, saveAndValidate);
}

void CEditNumberDlg::OnOK() {
  // A number that fails the exchange, with its limits m_minimum and m_maximum, keeps the dialog
  // open and m_result unchanged.
  if (!UpdateData(1)) return;
  m_result = m_value;
  EndDialog(platform::kIdOk);
}

// ---- text ------------------------------------------------------------------------------------

CEditTextDlg::CEditTextDlg(QWidget* parent) : CAppDialog(res::IDD_EDIT_TEXT, parent) {}

BOOL CEditTextDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  // An empty title keeps the caption of the template.
  if (!m_title.empty()) SetWindowText(m_title);
  SetDlgItemText(res::IDC_TEXT_EDIT, m_text);
  if (QWidget* edit = GetDlgItem(res::IDC_TEXT_EDIT)) edit->setFocus();
  return 0;
}

void CEditTextDlg::OnOK() {
  // m_text is both input and result; it is overwritten only here, so cancelling preserves the
  // caller's text.
  m_text = GetDlgItemText(res::IDC_TEXT_EDIT);
  EndDialog(platform::kIdOk);
}

// ---- password --------------------------------------------------------------------------------

CChangePasswordDlg::CChangePasswordDlg(QWidget* parent) : CAppDialog(res::IDD_CHANGE_PASSWORD, parent) {}

uint32_t CChangePasswordDlg::CheckValueOf(const std::string& password) {
  // The start value is part of the result: with another one, check values kept from earlier would
  // no longer match their passwords.
  return Crc32(0xFFFFFFFFu, password.data(), password.size());
}

BOOL CChangePasswordDlg::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  for (int id : {res::IDC_PASSWORD_CURRENT, res::IDC_PASSWORD_NEW, res::IDC_PASSWORD_CONFIRM})
    if (auto* edit = Item<QLineEdit>(id)) edit->setMaxLength(kMaxPassword);
  return result;
}

bool CChangePasswordDlg::DoDataExchange(bool saveAndValidate) {
  struct Field { int id; std::string* value; };
  // One table serves both directions, so a field cannot be read back from a different control than
  // it was written to.
  for (const Field& f : {Field{res::IDC_PASSWORD_CURRENT, &m_current}, Field{res::IDC_PASSWORD_NEW, &m_new},
                         Field{res::IDC_PASSWORD_CONFIRM, &m_confirm}}) {
    if (saveAndValidate)
      *f.value = GetDlgItemText(f.id).substr(0, kMaxPassword);
    else
      SetDlgItemText(f.id, *f.value);
  }
  return true;
}

// Runs in two stages: the current password must match first, then the new one must equal its
// confirmation. Either failure shows a message and leaves the dialog open, with m_newPassword and
// m_checkValue untouched.
void CChangePasswordDlg::OnOK() {
  UpdateData(1);
  const bool correct =
      m_mode == kCheckValueMode ? CheckValueOf(m_current) == m_checkValue : m_current == m_storedPassword;
  if (!correct) {
    AppMessageBox(kMsgOldPassword, "Old Password is incorrect.", platform::kMbOk | platform::kMbIconInformation);
    return;
  }
  // Set as soon as the current password is right, so it stays 1 even if the confirmation then
  // differs and the user cancels.
  m_verified = 1;
  if (m_new != m_confirm) {
    AppMessageBox(kMsgConfirmPassword, "New password is different from confirmation password.",
                  platform::kMbOk | platform::kMbIconStop);
    return;
  }
  m_newPassword = m_new;
  // In the other mode m_storedPassword is not updated; the caller finds the new password in
  // m_newPassword.
  if (m_mode == kCheckValueMode) m_checkValue = CheckValueOf(m_new);
  EndDialog(platform::kIdOk);
}

// ---- save before closing ---------------------------------------------------------------------

CSaveBeforeClosingDlg::CSaveBeforeClosingDlg(QWidget* parent) : CAppDialog(res::IDD_SAVE_BEFORE_CLOSING, parent) {}

BOOL CSaveBeforeClosingDlg::OnInitDialog() { return CAppDialog::OnInitDialog(); }

// Null while the control is still the template's plain group box, which is how DoDataExchange
// knows that it has to be replaced.
CGroupFrame* CSaveBeforeClosingDlg::Group() const { return dynamic_cast<CGroupFrame*>(GetDlgItem(res::IDC_SAVE_GROUP)); }

bool CSaveBeforeClosingDlg::DoDataExchange(bool saveAndValidate) {
  // The group box is drawn by the etched group frame.
  if (QWidget* box = GetDlgItem(res::IDC_SAVE_GROUP); box && !Group())
    ui::ReplaceControl(box, new CGroupFrame(platform::ToQString(ui::GetWindowText(box)), nullptr));
  ExchangeCheck(res::IDC_SAVE_COMPRESS, m_compressCourse, saveAndValidate);
  ExchangeCheck(res::IDC_SAVE_SCORING_TABLES, m_prepareScoringTables, saveAndValidate);
  return true;
}

void CSaveBeforeClosingDlg::OnCommand(int id, int code) {
  if (code != kBnClicked || (id != res::IDYES && id != res::IDNO)) return;
  // Yes and No both store the check boxes and end with kIdOk, so the caller tells them apart by
  // m_no alone.
  if (id == res::IDNO) m_no = 1;
  UpdateData(1);
  EndDialog(platform::kIdOk);
}

// ---- tool bars -------------------------------------------------------------------------------

CToolBarsDlg::CToolBarsDlg(QWidget* parent) : CTemplateDialog(res::IDD_VIEW_TOOL_BARS, parent) {}

bool CToolBarsDlg::DoDataExchange(bool saveAndValidate) {
  ExchangeCheck(res::IDC_BAR_MAIN, m_main, saveAndValidate);
  ExchangeCheck(res::IDC_BAR_QUESTIONS, m_questions, saveAndValidate);
  ExchangeCheck(res::IDC_BAR_INSERT, m_insert, saveAndValidate);
  ExchangeCheck(res::IDC_BAR_TEXT, m_text, saveAndValidate);
  return true;
}

// ---- hotspot dump ----------------------------------------------------------------------------

CDumpHotspotDlg::CDumpHotspotDlg(QWidget* parent) : CAppDialog(res::IDD_DUMP_HOTSPOT, parent) {}

std::string CDumpHotspotDlg::DumpLine(const HotspotOutline& hotspot) {
  // Large enough for any pair: two values of ten digits with brackets, comma and space make 24
  // characters plus the terminator.
  char part[48];
  std::snprintf(part, sizeof part, "%u: ", hotspot.number);
  std::string line = part;
  // Hotspot 3 with corners 10, 20 and 30, 40 gives "3: (10, 20), (30, 40)". Without vertices only
  // "3: " remains.
  for (size_t i = 0; i < hotspot.vertices.size(); ++i) {
    std::snprintf(part, sizeof part, "(%u, %u)", static_cast<uint32_t>(hotspot.vertices[i].x),
                  static_cast<uint32_t>(hotspot.vertices[i].y));
    if (i > 0) line += ", ";
    line += part;
  }
  return line;
}

BOOL CDumpHotspotDlg::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  auto* list = Item<QListWidget>(res::IDC_HOTSPOT_LIST);
  if (list && m_hotspots) {
    // The counter is a member, so after the loop m_current equals the number of hotspots. Without
    // a list control or hotspots it is not touched.
    for (m_current = 0; m_current < static_cast<int>(m_hotspots->size()); ++m_current)
      list->addItem(platform::ToQString(DumpLine((*m_hotspots)[static_cast<size_t>(m_current)])));
  }
  return result;
}
