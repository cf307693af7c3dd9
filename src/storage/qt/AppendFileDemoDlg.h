#pragma once
// "AppendFileDemo" (template 320): a developer's look at the files carried behind an executable
// (the running program's own by default). It shows the executable's size, lists the carried
// files, shows one as text (&Get) and copies one out to a file (the save command). Nothing in the
// player opens it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/qt/AppDialog.h"
#include "storage/AppendedFile.h"

class QComboBox;

inline constexpr uint32_t kMsgAppendNoFile = 107051;
inline constexpr uint32_t kMsgAppendCopyFailed = 107052;

class CAppendFileDemoDlg : public CAppDialog {
 public:
  // The files carried behind the running program.
  explicit CAppendFileDemoDlg(QWidget* parent = nullptr);
  // Those of another executable: the bytes of its directory section and its path.
  CAppendFileDemoDlg(std::string_view directoryImage, std::string exePath, QWidget* parent = nullptr);
  ~CAppendFileDemoDlg() override;

  // Shows the selected file's bytes as text in the text field (up to kMaxShownBytes, and up to
  // the first zero byte, as a text field shows them).
  void OnGet();
  // Asks for a file name (the entry's name proposed) and copies the selected file there.
  void OnSave();
  // Every 100 ms: &Get and the save command are enabled while a file is selected.
  void OnTimer(int id) override;

  QComboBox* Files() const;
  std::string SelectedName() const;
  std::string ShownText() const;

  // The file the save command writes, chosen in a save dialog; "" when cancelled.
  std::function<std::string(QWidget* parent, const std::string& proposed)> m_chooseTarget = ChooseSaveTarget;
  static std::string ChooseSaveTarget(QWidget* parent, const std::string& proposed);

  static constexpr size_t kMaxShownBytes = 64 * 1024;
  static constexpr int kEnableTimer = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  std::unique_ptr<CAppendedFileReader> m_reader;
};
