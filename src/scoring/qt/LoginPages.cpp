/*
 * Runs two property pages that edit login lists held in a course file. The field page moves names
 * and flags between its controls, m_fields and the configuration shared through CLoginDlg, and
 * writes that to the course when it is left or confirmed. The user page keeps a working copy in
 * m_users, shows one record at a time through ShowRecord, and writes the list back only in OnOK.
 * Both match controls to fields by position in parallel id tables, and both use m_bShowing to tell
 * their own filling of edits from typing.
 */
#include "scoring/qt/LoginPages.h"

#include <QCheckBox>
#include <QFileDialog>
#include <algorithm>
#include <iterator>

#include "foundation/AppMessageBox.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"
#include "resources/TestEditorIds.h"
#include "scoring/TestDialogs.h"

namespace scoring {
namespace {

constexpr uint32_t kMsgSaveUsers = 123001;
constexpr int kMaxFieldText = 80;

// The position doubles as the field index in every parallel array: the third id of kShowIds gives
// 2, which selects names[2] and show[2]. An id outside the table gives -1, so check the sign
// before indexing.
int FieldOf(const int (&ids)[kLoginFieldCount], int id) {
  const auto* at = std::find(std::begin(ids), std::end(ids), id);
  return at == std::end(ids) ? -1 : static_cast<int>(at - std::begin(ids));
}

// Cancelling gives an empty string, which callers take as "do nothing". A name typed without an
// extension gets the default suffix, so "users" becomes "users.txt".
std::string ChooseLoginFile(QWidget* parent, bool save) {
  QFileDialog chooser(parent);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  chooser.setDefaultSuffix(QStringLiteral("txt"));
  chooser.setNameFilters({QStringLiteral("Text (*.TXT *.txt)"), QStringLiteral("All (*)")});
  chooser.selectFile(QStringLiteral("login.txt"));
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

}  // namespace

// ---- Field Names ----

const int CPageLoginCfg::kRequiredIds[kLoginFieldCount] = {
    res::IDC_LCFG_REQUIRED1, res::IDC_LCFG_REQUIRED2, res::IDC_LCFG_REQUIRED3, res::IDC_LCFG_REQUIRED4,
    res::IDC_LCFG_REQUIRED5, res::IDC_LCFG_REQUIRED6, res::IDC_LCFG_REQUIRED7, res::IDC_LCFG_REQUIRED8};
const int CPageLoginCfg::kShowIds[kLoginFieldCount] = {res::IDC_LCFG_SHOW1, res::IDC_LCFG_SHOW2, res::IDC_LCFG_SHOW3,
                                                       res::IDC_LCFG_SHOW4, res::IDC_LCFG_SHOW5, res::IDC_LCFG_SHOW6,
                                                       res::IDC_LCFG_SHOW7, res::IDC_LCFG_SHOW8};
const int CPageLoginCfg::kPasswordIds[kLoginFieldCount] = {
    res::IDC_LCFG_PASSWORD1, res::IDC_LCFG_PASSWORD2, res::IDC_LCFG_PASSWORD3, res::IDC_LCFG_PASSWORD4,
    res::IDC_LCFG_PASSWORD5, res::IDC_LCFG_PASSWORD6, res::IDC_LCFG_PASSWORD7, res::IDC_LCFG_PASSWORD8};

CPageLoginCfg::CPageLoginCfg() : CAppPropertyPage(res::IDD_LOGIN_FIELDS) {}

bool CPageLoginCfg::DoDataExchange(bool save) {
  // Setting an edit's text raises the same change notification as typing, so the flag must cover
  // the whole loop for OnCommand to ignore it.
  m_bShowing = !save;
  for (size_t i = 0; i < kLoginFieldCount; ++i) {
    ExchangeText(CLoginDlg::kEditIds[i], m_fields.names[i], kMaxFieldText, save);
    ExchangeCheck(kRequiredIds[i], m_fields.required[i], save);
    ExchangeCheck(kShowIds[i], m_fields.show[i], save);
    ExchangeCheck(kPasswordIds[i], m_fields.password[i], save);
  }
  m_bShowing = false;
  return true;
}

BOOL CPageLoginCfg::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  // LoadFieldConfig replaces whatever this read puts in m_fields; the second exchange is the one
  // that fills the page.
  UpdateData(1);
  LoadFieldConfig();
  UpdateData(0);
  return 1;
}

void CPageLoginCfg::ReadFieldConfig() { ReadEditorFieldConfig(m_pCourseFile); }

void CPageLoginCfg::LoadFieldConfig() {
  ReadFieldConfig();
  m_fields = ReadLoginFieldConfig(CLoginDlg::FieldConfig());
}

// The controls must be read before m_fields is copied out. config is a reference, so the shared
// configuration changes in place, and the course then receives that same list.
void CPageLoginCfg::SaveFieldConfig() {
  UpdateData(1);
  CLoginList& config = CLoginDlg::FieldConfig();
  WriteLoginFieldConfig(m_fields, config);
  // A write the course refuses is not reported: the page keeps what was typed.
  config.WriteToCourse(m_pCourseFile, kLoginConfigName);
}

void CPageLoginCfg::OnCommand(int id, int code) {
  if (code == kEnChange && !m_bShowing && FieldOf(CLoginDlg::kEditIds, id) >= 0) m_bModified = true;
  if (code == kBnClicked) {
    LoginFlagKind kind = kLoginPasswordFlag;
    // The tables are tried in turn. A click on any other control leaves field at -1 and skips the
    // coupling below.
    int field = FieldOf(kRequiredIds, id);
    if (field >= 0) {
      kind = kLoginRequiredFlag;
    } else if ((field = FieldOf(kShowIds, id)) >= 0) {
      kind = kLoginShowFlag;
    }
    if (field >= 0) {
      const size_t i = static_cast<size_t>(field);
      // Only the clicked row is exchanged. A click on the third Show box gives field 2 and the
      // show kind; both flags of that row are read, coupled, and put back so the boxes display
      // what m_fields now holds.
      ExchangeCheck(kRequiredIds[i], m_fields.required[i], true);
      ExchangeCheck(kShowIds[i], m_fields.show[i], true);
      if (CoupleLoginFlags(m_fields, field, kind)) m_bModified = true;
      ExchangeCheck(kRequiredIds[i], m_fields.required[i], false);
      ExchangeCheck(kShowIds[i], m_fields.show[i], false);
    }
  }
  CAppPropertyPage::OnCommand(id, code);
}

BOOL CPageLoginCfg::OnKillActive() {
  SaveFieldConfig();
  return 1;
}

void CPageLoginCfg::OnOK() { SaveFieldConfig(); }

// ---- Edit Users ----

CPageLoginUsers::CPageLoginUsers()
    : CAppPropertyPage(res::IDD_LOGIN_USERS), m_chooseFile([this](bool save) { return ChooseLoginFile(this, save); }) {}

bool CPageLoginUsers::DoDataExchange(bool save) {
  m_bShowing = !save;
  for (size_t i = 0; i < kLoginFieldCount; ++i) {
    ExchangeText(CLoginDlg::kEditIds[i], m_values[i], kMaxFieldText, save);
    // Labels and the record text only travel to the page; the eight values travel both ways.
    if (!save) SetDlgItemText(CLoginDlg::kLabelIds[i], m_labels[i]);
  }
  if (!save) SetDlgItemText(res::IDC_LUSR_RECORD, m_strRecordText);
  m_bShowing = false;
  return true;
}

BOOL CPageLoginUsers::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  LoadFieldLabels();
  LoadUsers();
  ShowRecord(0);
  return 1;
}

void CPageLoginUsers::ReadFieldConfig() { ReadEditorFieldConfig(m_pCourseFile); }

void CPageLoginUsers::LoadFieldLabels() {
  // The exchange at the end writes m_values back into the edits, so text being typed must be
  // collected first or it would be lost.
  if (IsInitialized()) UpdateData(1);
  ReadFieldConfig();
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    m_labels[static_cast<size_t>(i)] = CLoginDlg::FieldConfig().GetField(0, i);
  UpdateData(0);
}

void CPageLoginUsers::LoadUsers() {
  m_users.RemoveAll();
  m_users.ReadFromCourse(m_pCourseFile, kLoginUsersName);
}

// Callers may pass an index outside the list and rely on the clamp: Previous on record 0 asks for
// -1, as does Last on an empty list. The edits are refilled from m_users, so anything typed but
// not stored is dropped.
int32_t CPageLoginUsers::ShowRecord(int32_t index) {
  m_nCurrent = ClampLoginRecord(index, m_users.GetSize());
  for (int32_t i = 0; i < kLoginFieldCount; ++i) m_values[static_cast<size_t>(i)] = m_users.GetField(m_nCurrent, i);
  m_strRecordText = LoginRecordText(m_nCurrent, m_users.GetSize());
  UpdateData(0);
  UpdateButtons();
  return m_nCurrent;
}

void CPageLoginUsers::StoreRecord() {
  UpdateData(1);
  // With an empty list m_nCurrent 0 is not below size 0, so nothing is stored.
  if (m_nCurrent < 0 || m_nCurrent >= m_users.GetSize()) return;
  m_users.SetAt(m_nCurrent, CLoginList::BuildLoginLine(std::vector<std::string>(m_values.begin(), m_values.end())));
}

void CPageLoginUsers::AppendEmptyRecord() {
  m_users.AddLine(std::vector<std::string>(kLoginFieldCount));
  m_bModified = true;
}

// Uses m_values as last exchanged, without reading the edits itself.
void CPageLoginUsers::AppendShownRecord() {
  m_users.AddLine(std::vector<std::string>(m_values.begin(), m_values.end()));
  m_bModified = true;
}

void CPageLoginUsers::SetEditMode(BOOL editMode) {
  m_bEditMode = editMode;
  // Enabling comes before focusing, because Qt gives focus only to an enabled widget.
  UpdateButtons();
  if (editMode)
    if (QWidget* first = GetDlgItem(CLoginDlg::kEditIds[0])) first->setFocus();
}

void CPageLoginUsers::UpdateButtons() {
  const LoginUserButtons b = LoginUserButtonStates(m_nCurrent, m_users.GetSize(), m_bEditMode != 0);
  const std::pair<int, bool> states[] = {
      {res::IDC_LUSR_FIRST, b.first},   {res::IDC_LUSR_PREVIOUS, b.previous},
      {res::IDC_LUSR_NEXT, b.next},     {res::IDC_LUSR_LAST, b.last},
      {res::IDC_LUSR_ADD, b.add},       {res::IDC_LUSR_DELETE, b.remove},
      {res::IDC_LUSR_EDIT, b.edit},     {res::IDC_LUSR_SAVE, b.save},
      {res::IDC_LUSR_CANCEL_EDIT, b.cancelEdit}, {res::IDC_LUSR_IMPORT, b.import},
      {res::IDC_LUSR_EXPORT, b.exportList}};
  for (const auto& [id, enabled] : states)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enabled);
  for (int id : CLoginDlg::kEditIds)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(b.values);
}

void CPageLoginUsers::OnAdd() {
  UpdateData(1);
  AppendEmptyRecord();
  // The position to return to is taken before ShowRecord moves it. With three records and index 1
  // shown, m_nSaved is 1 and the new record is index 3; cancelling removes it and shows index 1
  // again.
  m_nSaved = m_nCurrent;
  ShowRecord(m_users.GetSize() - 1);
  m_bAppended = true;
  SetEditMode(1);
}

void CPageLoginUsers::OnEdit() {
  m_nSaved = m_nCurrent;
  m_bAppended = false;
  SetEditMode(1);
}

void CPageLoginUsers::OnSave() {
  m_nSaved = m_nCurrent;
  // Storing must precede ShowRecord, which reloads m_values from the list. Edit mode is cleared
  // before it too, since ShowRecord sets the buttons from that flag.
  StoreRecord();
  m_bAppended = false;
  m_bEditMode = 0;
  ShowRecord(m_nCurrent);
}

void CPageLoginUsers::OnCancelEdit() {
  // Relies on the added record still being the last one. For a plain edit the list was never
  // touched, so showing the saved index is enough to discard the typing.
  if (m_bAppended && m_users.GetSize() > 0) m_users.RemoveAt(m_users.GetSize() - 1);
  m_bAppended = false;
  m_bEditMode = 0;
  ShowRecord(m_nSaved);
}

void CPageLoginUsers::OnDelete() {
  if (m_users.GetSize() < 1) return;
  // Redisplays the record so the question concerns what is on screen.
  ShowRecord(m_nCurrent);
  platform::MessageBoxRequest question;
  question.caption = "Confirmation";
  question.text = "Are you sure that you want to delete current record?";
  question.type = platform::kMbYesNo | platform::kMbIconQuestion;
  if (platform::ShowMessageBox(question) != platform::kIdYes) return;
  m_users.RemoveAt(m_nCurrent);
  m_bModified = true;
  // The same index now names the following record; after removing the last one, the clamp deals
  // with the index past the end.
  ShowRecord(m_nCurrent);
}

void CPageLoginUsers::OnExport() {
  const std::string path = m_chooseFile(true);
  if (!path.empty()) m_users.ExportFile(path);
  ShowRecord(0);
}

void CPageLoginUsers::OnImport() {
  const std::string path = m_chooseFile(false);
  // Read aside first: a file that cannot be read leaves the list as it was.
  CLoginList imported;
  if (!path.empty() && imported.ImportFile(path)) {
    // The import replaces the whole list instead of adding to it, and reaches the course only
    // through OnOK.
    m_users = imported;
    m_bModified = true;
  }
  ShowRecord(0);
}

void CPageLoginUsers::OnTest() {
  CLoginDlg login;
  // The trial login gets the course file, not m_users, so edits not yet written are not handed to
  // it.
  login.SetCompoundFile(m_pCourseFile);
  login.DoModal();
}

void CPageLoginUsers::OnCommand(int id, int code) {
  if (code == kEnChange && !m_bShowing && FieldOf(CLoginDlg::kEditIds, id) >= 0) m_bModified = true;
  if (code == kBnClicked) {
    switch (id) {
      case res::IDC_LUSR_FIRST: ShowRecord(0); return;
      case res::IDC_LUSR_PREVIOUS: ShowRecord(m_nCurrent - 1); return;
      case res::IDC_LUSR_NEXT: ShowRecord(m_nCurrent + 1); return;
      case res::IDC_LUSR_LAST: ShowRecord(m_users.GetSize() - 1); return;
      case res::IDC_LUSR_ADD: OnAdd(); return;
      case res::IDC_LUSR_DELETE: OnDelete(); return;
      case res::IDC_LUSR_EDIT: OnEdit(); return;
      case res::IDC_LUSR_CANCEL_EDIT: OnCancelEdit(); return;
      case res::IDC_LUSR_SAVE: OnSave(); return;
      case res::IDC_LUSR_IMPORT: OnImport(); return;
      case res::IDC_LUSR_EXPORT: OnExport(); return;
      case res::IDC_LUSR_TEST: OnTest(); return;
      default: break;
    }
  }
  CAppPropertyPage::OnCommand(id, code);
}

BOOL CPageLoginUsers::OnSetActive() {
  // Field names may have been changed and saved on the other page meanwhile, so the labels are
  // read again at each activation.
  LoadFieldLabels();
  return 1;
}

BOOL CPageLoginUsers::OnKillActive() { return CAppPropertyPage::OnKillActive(); }

void CPageLoginUsers::OnOK() {
  UpdateData(1);
  // An edit still open is cancelled, not saved, and this must happen before the write so that a
  // half-typed added record stays out of the course.
  if (m_bEditMode) OnCancelEdit();
  if (!m_users.WriteToCourse(m_pCourseFile, kLoginUsersName))
    AppMessageBox(kMsgSaveUsers, "Error while saving list of new users.",
                  platform::kMbOkCancel | platform::kMbIconStop);
  LoadFieldLabels();
}

}  // namespace scoring
