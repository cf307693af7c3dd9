/*
 * Edits a web widget's values in one dialog or in property pages, and saves them to or loads them
 * from widget files. Values travel in two steps with m_fields in between: UpdateData moves them
 * between controls and fields, UpdateDataChunk between fields and chunk. Storing must run in that
 * order and showing in the reverse, or stale fields would be passed on. The dialog works on its
 * own copy of the chunk, while the pages write through a pointer they do not own.
 */
#include "publishing/qt/WebWidgetEditor.h"

#include <QFileDialog>

#include "foundation/Settings.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Commands.h"
#include "resources/WebWidgetIds.h"

namespace publishing {

namespace {

// Pairs of label and pattern divided by bars; FileFilterList turns them into the list that Qt's
// dialog takes.
constexpr const char* kWidgetFilter = "Widgets (*.wid)|*.wid|All Files (*.*)|*.*||";

// Returns a reference so that SetWidgetFileChooser can replace the stored function. It is created
// at first use and starts empty, which selects the Qt dialog.
WidgetFileChooser& Chooser() {
  static WidgetFileChooser chooser;
  return chooser;
}

std::string ChooseWithFileDialog(QWidget* parent, bool save, const std::string& folder) {
  QFileDialog chooser(parent);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  // Keeps the user from renaming or deleting files, or making folders, inside the dialog.
  chooser.setOption(QFileDialog::ReadOnly);
  chooser.setDirectory(platform::FromFileName(folder));
  chooser.setNameFilters(platform::FileFilterList(kWidgetFilter));
  // A name typed without an extension gets this one: "clock" becomes "clock.WID".
  chooser.setDefaultSuffix(QStringLiteral("WID"));
  chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet; loading must not.
  chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

std::string ChooseWidgetFile(QWidget* parent, bool save) {
  const std::string folder = g_SettingsWidgetDirectory.GetValue();
  return Chooser() ? Chooser()(parent, save, folder) : ChooseWithFileDialog(parent, save, folder);
}

}  // namespace

void SetWidgetFileChooser(WidgetFileChooser chooser) { Chooser() = std::move(chooser); }

void SaveWidgetToChosenFile(QWidget* parent, const CDataChunk& chunk) {
  const std::string path = ChooseWidgetFile(parent, true);
  if (!path.empty()) WriteWidgetFile(path, chunk);
}

bool LoadWidgetFromChosenFile(QWidget* parent, CDataChunk& chunk) {
  const std::string path = ChooseWidgetFile(parent, false);
  // A cancelled choice returns before the chunk is touched.
  if (path.empty()) return false;
  const WidgetFileResult result = TakeWidgetFile(path, chunk);
  return result == WidgetFileResult::Taken || result == WidgetFileResult::OtherChunk;
}

// ----- The editor dialog -------------------------------------------------------------------------

CWebWidgetEditorDlg::CWebWidgetEditorDlg(QWidget* parent) : CTemplateDialog(res::IDD_WEB_WIDGET_EDITOR, parent) {}

void CWebWidgetEditorDlg::UpdateDataChunk(BOOL save) { ExchangeWidgetFields(m_chunk, m_fields, save != 0); }

// One routine serves both directions: with save true the controls fill the fields, otherwise the
// fields fill the controls. A new value needs a line here as well as in the chunk exchange.
bool CWebWidgetEditorDlg::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_WIDGET_HEAD, m_fields.head, save);
  ExchangeDlgItemText(res::IDC_WIDGET_BODY, m_fields.body, save);
  ExchangeDlgItemText(res::IDC_WIDGET_NAME, m_fields.name, save);
  ExchangeDlgItemText(res::IDC_WIDGET_ONLOAD, m_fields.onLoad, save);
  ExchangeDlgItemText(res::IDC_WIDGET_ONUNLOAD, m_fields.onUnLoad, save);
  // The check box exchange works on a plain int, so the flag goes through a local. Copying it in
  // matters when showing, copying it back when saving.
  int div = m_fields.div;
  ExchangeCheck(res::IDC_WIDGET_DIV, div, save);
  m_fields.div = div;
  ExchangeDlgItemText(res::IDC_WIDGET_TOP, m_fields.top, save);
  return true;
}

// The chunk must be filled before the dialog runs, because its values are read here.
BOOL CWebWidgetEditorDlg::OnInitDialog() {
  UpdateDataChunk(0);
  UpdateData(0);
  return 1;
}

void CWebWidgetEditorDlg::OnOK() {
  UpdateData(1);
  UpdateDataChunk(1);
  EndDialog(platform::kIdOk);
}

void CWebWidgetEditorDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_WIDGET_SAVE: OnSaveWidgetAs(); break;
    case res::IDC_WIDGET_LOAD: OnLoadWidget(); break;
    case res::IDC_WIDGET_DELETE: OnDeleteWidget(); break;
    default: break;
  }
}

// Stores the typed text first, so the file gets what is on screen. The chunk keeps that text even
// if the file choice is cancelled.
void CWebWidgetEditorDlg::OnSaveWidgetAs() {
  UpdateData(1);
  UpdateDataChunk(1);
  SaveWidgetToChosenFile(this, m_chunk);
}

void CWebWidgetEditorDlg::OnLoadWidget() {
  // On failure or cancel the controls are not refreshed, so typed text survives; on success the
  // loaded values replace it.
  if (!LoadWidgetFromChosenFile(this, m_chunk)) return;
  UpdateDataChunk(0);
  UpdateData(0);
}

void CWebWidgetEditorDlg::OnDeleteWidget() {
  // Set before the dialog ends, since the runner reads it once DoModal returns.
  m_nDelete = 1;
  OnOK();
}

// ----- The property pages ------------------------------------------------------------------------

BOOL CWebWidgetPage::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  UpdateDataChunk(0);
  UpdateData(0);
  return 1;
}

void CWebWidgetPage::OnOK() {
  UpdateData(1);
  UpdateDataChunk(1);
  CAppPropertyPage::OnOK();
}

// Pages share one chunk but fill only their own fields, so each passes just its own ids. The Load
// page, for example, lists its two event texts; its unused name field never overwrites the name in
// the chunk.
void CWebWidgetPage::ExchangeOwnFields(BOOL save, std::initializer_list<int32_t> ids) {
  if (!m_pChunk) return;
  for (int32_t id : ids) ExchangeWidgetField(*m_pChunk, m_fields, id, save != 0);
}

CPageWebWidgetSettings::CPageWebWidgetSettings() : CWebWidgetPage(res::IDD_WIDGET_SETTINGS, "Settings") {}

void CPageWebWidgetSettings::UpdateDataChunk(BOOL save) { ExchangeOwnFields(save, {DC_WIDGET_NAME}); }

bool CPageWebWidgetSettings::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_WIDGET_NAME, m_fields.name, save);
  return true;
}

void CPageWebWidgetSettings::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_WIDGET_SAVE: OnSaveWidget(); break;
    case res::IDC_WIDGET_LOAD: OnLoadWidget(); break;
    case res::IDC_WIDGET_DELETE: OnDeleteWidget(); break;
    default: break;
  }
}

// Only this page's name is stored first; the other values go to the file as the chunk holds them.
void CPageWebWidgetSettings::OnSaveWidget() {
  if (!m_pChunk) return;
  UpdateData(1);
  UpdateDataChunk(1);
  SaveWidgetToChosenFile(this, *m_pChunk);
}

void CPageWebWidgetSettings::OnLoadWidget() {
  // The null test comes first, so no file dialog opens when there is no chunk to load into.
  if (!m_pChunk || !LoadWidgetFromChosenFile(this, *m_pChunk)) return;
  UpdateDataChunk(0);
  UpdateData(0);
}

// The flag is set before the OK command is posted, so it is in place when the parent handles it.
// Without a parent only the flag changes.
void CPageWebWidgetSettings::OnDeleteWidget() {
  m_nDelete = 1;
  if (parentWidget()) platform::PostCommand(parentWidget(), platform::kIdOk);
}

CPageWebWidgetTop::CPageWebWidgetTop() : CWebWidgetPage(res::IDD_WIDGET_TOP, "Top") {}

void CPageWebWidgetTop::UpdateDataChunk(BOOL save) { ExchangeOwnFields(save, {DC_WIDGET_TOP}); }

bool CPageWebWidgetTop::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_WIDGET_TOP, m_fields.top, save);
  return true;
}

CPageWebWidgetHead::CPageWebWidgetHead() : CWebWidgetPage(res::IDD_WIDGET_HEAD, "Head") {}

void CPageWebWidgetHead::UpdateDataChunk(BOOL save) { ExchangeOwnFields(save, {DC_WIDGET_HEAD}); }

bool CPageWebWidgetHead::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_WIDGET_HEAD, m_fields.head, save);
  return true;
}

CPageWebWidgetLoad::CPageWebWidgetLoad() : CWebWidgetPage(res::IDD_WIDGET_LOAD, "Load") {}

void CPageWebWidgetLoad::UpdateDataChunk(BOOL save) { ExchangeOwnFields(save, {DC_WIDGET_ONLOAD, DC_WIDGET_ONUNLOAD}); }

bool CPageWebWidgetLoad::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_WIDGET_ONLOAD, m_fields.onLoad, save);
  ExchangeDlgItemText(res::IDC_WIDGET_ONUNLOAD, m_fields.onUnLoad, save);
  return true;
}

CPageWebWidgetBody::CPageWebWidgetBody() : CWebWidgetPage(res::IDD_WIDGET_BODY, "Body") {}

// Both ids are needed: a field left out would be shown and edited but never reach the chunk.
void CPageWebWidgetBody::UpdateDataChunk(BOOL save) { ExchangeOwnFields(save, {DC_WIDGET_DIV, DC_WIDGET_BODY}); }

bool CPageWebWidgetBody::DoDataExchange(bool save) {
  int div = m_fields.div;
  ExchangeCheck(res::IDC_WIDGET_DIV, div, save);
  m_fields.div = div;
  ExchangeDlgItemText(res::IDC_WIDGET_BODY, m_fields.body, save);
  return true;
}

// Registers a runner that edits a copy of the caller's chunk in a dialog without a parent.
void InstallWebWidgetEditor() {
  SetWebWidgetEditorRunner([](CDataChunk& chunk, int32_t& deleteFlag) {
    CWebWidgetEditorDlg editor(nullptr);
    editor.m_chunk = chunk;
    const int result = editor.DoModal();
    // Chunk and flag are copied back whatever DoModal returns, so values stored by Save As or
    // taken by Load reach the caller even after a cancel. The returned result tells the two
    // endings apart.
    chunk = editor.m_chunk;
    deleteFlag = editor.m_nDelete;
    return result;
  });
}

}  // namespace publishing
