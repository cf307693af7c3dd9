#pragma once
// The tool-tip manager (template 177): lists the stored tooltips ("English-<id>:<tab><text>"),
// edits one at a time, writes the list back to the profile on OK, and moves the list to and from
// tip files (".tip": one "name:text" line each, ended by CR LF).
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"

class QListWidget;
class QLineEdit;

class CToolTipManagerDlg : public CAppDialog {
 public:
  static constexpr const char* kToolTipsKey = "Software\\Halvenworks\\Halvenworks\\ToolTips";
  static constexpr const char* kTipFilter = "Tip Files (*.tip)|*.tip|All Files (*.*)|*.*||";
  static constexpr int kMaxTipLine = 127;

  explicit CToolTipManagerDlg(QWidget* parent);

  QListWidget* List() const;
  QLineEdit* Edit() const;
  std::vector<std::string> Items() const;
  int EditedItem() const { return m_edited; }

  void OnSelChangeList();
  void OnSaveItem();
  void OnDelete();
  void OnImport();
  void OnExport();
  // The file steps of Import and Export, after the file was chosen.
  void ImportFrom(const std::string& path);
  bool ExportTo(const std::string& path);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void AddItem(const std::string& text);
  int m_edited = -1;
};
