#include "publishing/qt/TemplateImportDlg.h"

#include <QFileDialog>
#include <QListWidget>
#include <QTimer>

#include "foundation/TextUtil.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "publishing/TemplateReader.h"
#include "resources/Resource.h"

CInterchangeDlg::CInterchangeDlg(QWidget* parent) : CAppDialog(res::IDD_INTERCHANGE, parent) {
  g_pTemplateTraceList = nullptr;
}

CInterchangeDlg::~CInterchangeDlg() {
  if (g_pTemplateTraceList == this) g_pTemplateTraceList = nullptr;
}

BOOL CInterchangeDlg::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  // Trace lines nest by tabs; a narrow stop keeps the deepest lines in view.
  if (auto* list = Item<QListWidget>(res::IDC_INTERCHANGE_LIST)) ui::SetListTabStops(list, 25);
  g_pTemplateTraceList = this;
  // The import starts as soon as the dialog shows.
  QTimer::singleShot(0, this, [this] { OnCommand(res::IDC_INTERCHANGE_IMPORT, 0); });
  return result;
}

void CInterchangeDlg::OnCommand(int id, int code) {
  if (id == res::IDC_INTERCHANGE_IMPORT) {
    OnImportFile();
    return;
  }
  // "Run" (always disabled) has nothing to do.
  if (id == res::IDC_INTERCHANGE_RUN) return;
  CAppDialog::OnCommand(id, code);
}

void CInterchangeDlg::AddLine(const std::string& line) {
  // Lines go to the end, so they keep their order.
  if (auto* list = Item<QListWidget>(res::IDC_INTERCHANGE_LIST)) list->addItem(platform::ToQString(line));
}

std::string CInterchangeDlg::ChooseFile() {
  QFileDialog chooser(this);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setOption(QFileDialog::ReadOnly);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

void CInterchangeDlg::OnImportFile() {
  if (m_strFileName.empty()) {
    std::string chosen = ChooseFile();
    if (chosen.empty()) return;  // cancelled: the dialog stays open
    m_strFileName = chosen;
  }
  if (Import(m_strFileName, m_strPageEntryName, m_pCourseFile)) EndDialog(platform::kIdOk);
}

BOOL CInterchangeDlg::Import(const std::string& fileName, const std::string& pageEntryName, CPmtFile* courseFile) {
  int line = 0;
  int error = 0;
  {
    CTemplateFileReader reader;
    error = reader.ReadFile(fileName, line, pageEntryName, courseFile);
  }  // whatever the reader still held is closed (and written) here
  if (!error) return 1;
  std::string text;
  GetErrorText(error, text);
  platform::MessageBoxRequest box;
  box.text = FormatText("Error %d: line %d\n", error, line) + text;
  box.type = platform::kMbOk;
  platform::ShowMessageBox(box);
  return 0;
}

void CInterchangeDlg::GetErrorText(int error, std::string& text) { CTemplateReader::GetErrorText(error, text); }
