/*
 * Works the dialog through one CAppendedFileReader, which the file list, the text view and the
 * save command share. OnInitDialog fills the combo box from the reader's names and starts a timer
 * that keeps the two buttons in step with the selection. OnGet and OnSave look up the selected
 * name, close whatever the reader had open, open that entry and close it again before they finish,
 * so neither leaves an entry open for the other.
 */
#include "storage/qt/AppendFileDemoDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"

namespace {
constexpr int kEnableIntervalMs = 100;
// Equal to kMaxShownBytes, so one full read already ends the loop in OnGet.
constexpr size_t kReadBlock = 64 * 1024;
}  // namespace

CAppendFileDemoDlg::CAppendFileDemoDlg(QWidget* parent)
    : CAppDialog(res::IDD_APPEND_FILE_DEMO, parent), m_reader(std::make_unique<CAppendedFileReader>()) {}

CAppendFileDemoDlg::CAppendFileDemoDlg(std::string_view directoryImage, std::string exePath, QWidget* parent)
    : CAppDialog(res::IDD_APPEND_FILE_DEMO, parent),
      m_reader(std::make_unique<CAppendedFileReader>(directoryImage, std::move(exePath))) {}

CAppendFileDemoDlg::~CAppendFileDemoDlg() = default;

QComboBox* CAppendFileDemoDlg::Files() const { return Item<QComboBox>(res::IDC_AFD_FILES); }

// Returns an empty name when the combo box is missing or nothing is selected; callers take that as
// no selection.
std::string CAppendFileDemoDlg::SelectedName() const {
  const QComboBox* files = Files();
  if (!files || files->currentIndex() < 0) return {};
  return platform::ToFileName(files->currentText());
}

std::string CAppendFileDemoDlg::ShownText() const { return GetDlgItemText(res::IDC_AFD_TEXT); }

BOOL CAppendFileDemoDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  struct stat st {};
  const std::string exe = m_reader->GetExePath();
  // An empty path or a failed stat shows a size of 0 and the dialog still opens.
  const long long size = !exe.empty() && ::stat(exe.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  SetDlgItemText(res::IDC_AFD_EXE_SIZE, "Exe file size: " + FormatThousands(std::to_string(size)));
  if (QComboBox* files = Files()) {
    for (const std::string& name : m_reader->GetFileNames()) files->addItem(platform::FromFileName(name));
    if (files->count() > 0) files->setCurrentIndex(0);
  }
  // One tick is run by hand so the buttons are right at once and not only after the first
  // interval.
  OnTimer(kEnableTimer);
  SetTimer(kEnableTimer, kEnableIntervalMs);
  return 1;
}

void CAppendFileDemoDlg::OnTimer(int id) {
  if (id != kEnableTimer) return;
  const bool selected = !SelectedName().empty();
  for (int control : {res::IDC_AFD_GET, res::IDC_AFD_SAVE})
    if (QWidget* w = GetDlgItem(control)) w->setEnabled(selected);
}

void CAppendFileDemoDlg::OnCommand(int id, int code) {
  // Other notification codes end here and are not passed on to CAppDialog.
  if (code != kBnClicked) return;
  if (id == res::IDC_AFD_GET) OnGet();
  if (id == res::IDC_AFD_SAVE) OnSave();
  // Co&py (1005) has no work of its own.
}

void CAppendFileDemoDlg::OnGet() {
  const std::string name = SelectedName();
  if (name.empty()) {
    SetDlgItemText(res::IDC_AFD_TEXT, "No file selected");
    return;
  }
  CAppendedFileReader& reader = *m_reader;
  reader.Close();
  // A failed Open and a failed Seek share one message; an entry whose stored data runs past the
  // end of the executable ends up here.
  if (!reader.Open(name.c_str()) || reader.Seek(0, 0) != 0) {
    reader.Close();
    SetDlgItemText(res::IDC_AFD_TEXT, "Can't seek to that position");
    return;
  }
  // Read block by block up to what a text field shows: the entry's stored size is not trusted
  // for an allocation, and the read never passes the entry's end.
  std::string text;
  std::vector<char> block(kReadBlock);
  bool failed = false;
  while (text.size() < kMaxShownBytes) {
    // The request shrinks to the room left: after 40,000 bytes at most 25,536 more are asked for.
    // A negative result is an error and 0 is the end of the entry.
    const int64_t n = reader.Read(block.data(), std::min(block.size(), kMaxShownBytes - text.size()));
    if (n < 0) failed = true;
    if (n <= 0) break;
    text.append(block.data(), static_cast<size_t>(n));
    // Everything behind a zero byte would be cut below, so reading on is pointless.
    if (text.find('\0') != std::string::npos) break;
  }
  reader.Close();
  // Text read before the error is dropped and only the message is shown.
  if (failed) {
    SetDlgItemText(res::IDC_AFD_TEXT, "Can't read file.");
    return;
  }
  // Without a zero byte find returns npos, the largest size_t, so min keeps the whole length;
  // "shown", a zero byte and "hidden" are cut to 5 characters.
  text.resize(std::min(text.find('\0'), text.size()));
  SetDlgItemText(res::IDC_AFD_TEXT, text);
}

std::string CAppendFileDemoDlg::ChooseSaveTarget(QWidget* parent, const std::string& proposed) {
  QFileDialog chooser(parent, QString(), QString(), QStringLiteral("Any Files (*)"));
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet.
  chooser.setFileMode(QFileDialog::AnyFile);
  chooser.selectFile(platform::FromFileName(proposed));
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

void CAppendFileDemoDlg::OnSave() {
  const std::string name = SelectedName();
  if (name.empty()) {
    AppMessageBox(kMsgAppendNoFile, "No file selected", platform::kMbIconStop);
    return;
  }
  // An unset m_chooseTarget counts as a cancelled dialog.
  const std::string target = m_chooseTarget ? m_chooseTarget(this, name) : std::string();
  if (target.empty()) return;
  CAppendedFileReader& reader = *m_reader;
  reader.Close();
  // Extract runs only when the entry could be opened; either failure gives the same message.
  const bool copied = reader.Open(name.c_str()) && reader.Extract(target.c_str());
  reader.Close();
  if (!copied) AppMessageBox(kMsgAppendCopyFailed, "Can't copy file", platform::kMbIconStop);
}
