#include "foundation/qt/ToolTipManagerDlg.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>
#include <fstream>

#include "foundation/AppMessageBox.h"
#include "foundation/InterfaceText.h"
#include "foundation/Registry.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"

namespace {

constexpr uint32_t kMsgCantOpen = 115010;
constexpr uint32_t kMsgCantRead = 115011;
constexpr uint32_t kMsgBadFormat = 115012;
constexpr uint32_t kMsgIncomplete = 115013;
constexpr uint32_t kMsgChangesLost = 115014;
constexpr uint32_t kMsgEmpty = 115015;
constexpr uint32_t kMsgDoNotEdit = 115016;
constexpr int kListTabStop = 25;       // dialog units
constexpr uint32_t kMaxValueData = 128;

// Asks for a file with the tip filter; "" when cancelled.
std::string ChooseTipFile(QWidget* parent, bool save) {
  QFileDialog chooser(parent);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setNameFilters(platform::FileFilterList(CToolTipManagerDlg::kTipFilter));
  chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  chooser.setDefaultSuffix(QStringLiteral("tip"));
  chooser.setWindowTitle(save ? QStringLiteral("Save As") : QStringLiteral("Open"));
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

}  // namespace

CToolTipManagerDlg::CToolTipManagerDlg(QWidget* parent) : CAppDialog(res::IDD_TOOL_TIP_MANAGER, parent) {}

QListWidget* CToolTipManagerDlg::List() const { return Item<QListWidget>(res::IDC_TIP_LIST); }
QLineEdit* CToolTipManagerDlg::Edit() const { return Item<QLineEdit>(res::IDC_TIP_EDIT); }

std::vector<std::string> CToolTipManagerDlg::Items() const {
  std::vector<std::string> out;
  for (int i = 0; i < List()->count(); ++i) out.push_back(platform::ToCp1252(List()->item(i)->text()));
  return out;
}

void CToolTipManagerDlg::AddItem(const std::string& text) {
  auto* item = new QListWidgetItem(platform::ToQString(text), List());
  item->setData(Qt::UserRole, List()->count() - 1);
}

BOOL CToolTipManagerDlg::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  ui::SetListTabStops(List(), kListTabStop);
  Edit()->setMaxLength(static_cast<int>(kInterfaceTextMax));

  CRegistry registry;
  if (!registry.Connect(HKEY_CURRENT_USER)) {
    AppMessageBox(kMsgCantOpen, "Can't Open Registry.", platform::kMbOk | platform::kMbIconStop);
    EndDialog(platform::kIdCancel);
    return result;
  }
  if (!registry.Open(kToolTipsKey)) {
    AppMessageBox(kMsgCantRead, "Can't Read Registry.", platform::kMbOk | platform::kMbIconStop);
    return result;
  }
  for (uint32_t index = 0;; ++index) {
    std::string name;
    uint32_t type = 0;
    uint8_t data[kMaxValueData];
    uint32_t size = sizeof data;
    if (!registry.EnumerateValues(index, name, type, data, size)) {
      // A value too long for the list is left out; the others still come.
      if (registry.GetErrorCode() == kRegErrorMoreData) continue;
      break;
    }
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    AddItem(name + ":\t" + text);
  }
  registry.Close();
  return result;
}

void CToolTipManagerDlg::OnSelChangeList() {
  const int row = List()->currentRow();
  if (row < 0) return;
  m_edited = row;
  const std::string text = platform::ToCp1252(List()->item(row)->text());
  const size_t tab = text.find('\t');
  Edit()->setText(platform::ToQString(tab == std::string::npos ? std::string() : text.substr(tab + 1)));
}

void CToolTipManagerDlg::OnSaveItem() {
  if (m_edited < 0 || m_edited >= List()->count()) return;
  const std::string item = platform::ToCp1252(List()->item(m_edited)->text());
  const size_t colon = item.find(':');
  if (colon == std::string::npos) {
    AppMessageBox(kMsgBadFormat, "Original string is not in correct format.  Delete it manually.",
                  platform::kMbOk | platform::kMbIconStop);
    return;
  }
  const std::string name = item.substr(0, colon);
  const size_t hyphen = name.find('-');
  const int id = hyphen == std::string::npos ? 0 : std::atoi(name.c_str() + hyphen + 1);
  char text[200];
  std::snprintf(text, sizeof text, "%s-%i:\t%s", "English", id, platform::ToCp1252(Edit()->text()).c_str());
  delete List()->takeItem(m_edited);
  AddItem(text);
  m_edited = List()->count() - 1;
  List()->setCurrentRow(m_edited);
}

void CToolTipManagerDlg::OnOK() {
  CRegistry registry;
  if (!registry.Connect(HKEY_CURRENT_USER) || !registry.Create(kToolTipsKey)) {
    AppMessageBox(kMsgCantOpen, "Can't Open Registry.", platform::kMbOk | platform::kMbIconStop);
    EndDialog(platform::kIdCancel);
    return;
  }
  for (const std::string& item : Items()) {
    const size_t tab = item.find('\t');
    const size_t colon = item.find(':');
    if (tab == std::string::npos || colon == std::string::npos) continue;
    registry.SetStringValue(item.substr(0, colon).c_str(), item.substr(tab + 1));
  }
  registry.Close();
  EndDialog(platform::kIdOk);
}

void CToolTipManagerDlg::OnDelete() {
  AppMessageBox(kMsgIncomplete, "Function is incomplete.", platform::kMbOk);
  const int row = List()->currentRow();
  if (row >= 0) delete List()->takeItem(row);
  m_edited = -1;
}

void CToolTipManagerDlg::ImportFrom(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  List()->clear();
  m_edited = -1;
  for (std::string line; std::getline(in, line);) {
    // The line without its line end, at most as long as a tip line may be.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<size_t>(kMaxTipLine)) line.resize(kMaxTipLine);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    AddItem(line.substr(0, colon) + ":\t" + line.substr(colon + 1));
  }
}

bool CToolTipManagerDlg::ExportTo(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (std::string item : Items()) {
    if (const size_t tab = item.find('\t'); tab != std::string::npos) item.erase(tab, 1);
    out << item << "\r\n";
  }
  return static_cast<bool>(out.flush());
}

void CToolTipManagerDlg::OnImport() {
  if (AppMessageBox(kMsgChangesLost,
                    "All changes will be lost.\nTo save changes, cancel now, Press OK, and come back in.",
                    platform::kMbOkCancel | platform::kMbIconExclamation) != platform::kIdOk)
    return;
  const std::string path = ChooseTipFile(this, false);
  if (!path.empty()) ImportFrom(path);
}

void CToolTipManagerDlg::OnExport() {
  if (List()->count() == 0) {
    AppMessageBox(kMsgEmpty, "List box is empty.", platform::kMbOk);
    return;
  }
  AppMessageBox(kMsgDoNotEdit, "Do not edit the exported file\nwith any kind of text editor.",
                platform::kMbOk | platform::kMbIconExclamation);
  const std::string path = ChooseTipFile(this, true);
  if (!path.empty()) ExportTo(path);
}

void CToolTipManagerDlg::OnCommand(int id, int code) {
  if (id == res::IDC_TIP_LIST && code == kLbnSelChange)
    OnSelChangeList();
  else if (code != kBnClicked)
    return;
  else if (id == res::IDC_TIP_SAVE_ITEM)
    OnSaveItem();
  else if (id == res::IDC_TIP_DELETE)
    OnDelete();
  else if (id == res::IDC_TIP_IMPORT)
    OnImport();
  else if (id == res::IDC_TIP_EXPORT)
    OnExport();
}
