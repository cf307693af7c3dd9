#pragma once
// "Test Selection": the course's test configurations (its TST sub-files), one row each with the
// test's title and sub-file name; OK takes the selected one. New, Edit and Delete make, change
// and remove tests through the configuration dialog; the dialog opens with them hidden, so that
// it offers only the choice. An authoring dialog: the player's "Configure Tests" stays disabled.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qt/AppDialog.h"

class CAppListCtrl;
class CNavObjArray;
class CPmtFile;

namespace scoring {

class CTestCfgDlg;
class CTestEditorView;

class CTestCfgSelectionDlg : public CAppDialog {
 public:
  explicit CTestCfgSelectionDlg(QWidget* parent = nullptr);

  CPmtFile* m_pCourseFile = nullptr;
  CNavObjArray* m_pBooks = nullptr;
  CTestEditorView* m_pCorvaneView = nullptr;
  std::string m_strSelectedTest;

  // Lists the tests again; the number listed.
  int32_t FindTSTAndFillList();
  CAppListCtrl* TestList() const;

  void OnNew();
  void OnEdit();
  void OnDelete();
  // A name for a new test: the tick count in hexadecimal and ".TST", taken by no file in the
  // working folder and by no sub-file of the course.
  std::string MakeNewTstName() const;

  // How the configuration dialog runs; tests answer it instead.
  std::function<int(CTestCfgDlg&)> m_runConfigDialog;
  // The tick count the new names are made from.
  std::function<uint32_t()> m_tickCount;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  int SelectedRow() const;
  void UpdateButtons();
};

}  // namespace scoring
