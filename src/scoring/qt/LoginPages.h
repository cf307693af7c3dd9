#pragma once
// The author's pages of the learner login: "Field Names" names the eight login fields and marks
// each required, shown or password; "Edit Users" browses, edits, imports and exports the users a
// restricted test admits. Both read and write the course's login lists ("login_config.txt",
// "login.txt") through the configuration the learner login shares. No sheet of the player holds
// them; their owner sets the course file before they open.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qt/AppPropertyPage.h"
#include "scoring/LoginList.h"
#include "scoring/TestEditing.h"

class CPmtFile;

namespace scoring {

class CPageLoginCfg : public CAppPropertyPage {
 public:
  static const int kRequiredIds[kLoginFieldCount];
  static const int kShowIds[kLoginFieldCount];
  static const int kPasswordIds[kLoginFieldCount];

  CPageLoginCfg();

  CPmtFile* m_pCourseFile = nullptr;
  LoginFieldConfig m_fields;

  void ReadFieldConfig();
  void LoadFieldConfig();
  void SaveFieldConfig();
  bool IsModified() const { return m_bModified; }

  BOOL OnKillActive() override;
  void OnOK() override;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  bool m_bModified = false;
  // Filling the edits from the members is no change of the author's.
  bool m_bShowing = false;
};

class CPageLoginUsers : public CAppPropertyPage {
 public:
  CPageLoginUsers();

  CPmtFile* m_pCourseFile = nullptr;
  int32_t m_nCurrent = 0;
  int32_t m_nSaved = 0;
  BOOL m_bEditMode = 0;
  CLoginList m_users;
  std::array<std::string, kLoginFieldCount> m_values;
  std::array<std::string, kLoginFieldCount> m_labels;
  std::string m_strRecordText;

  void ReadFieldConfig();
  void LoadFieldLabels();
  void LoadUsers();
  int32_t ShowRecord(int32_t index);
  void StoreRecord();
  void AppendEmptyRecord();
  void SetEditMode(BOOL editMode);
  void UpdateButtons();
  // Appends the shown values as a new line; no button calls it.
  void AppendShownRecord();
  bool IsModified() const { return m_bModified; }

  void OnAdd();
  void OnEdit();
  void OnSave();
  void OnCancelEdit();
  void OnDelete();
  void OnImport();
  void OnExport();
  void OnTest();

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  // Asks for the disk file of an import (false) or export (true); "" when cancelled. Tests
  // answer it instead of the file chooser.
  std::function<std::string(bool save)> m_chooseFile;

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  bool m_bModified = false;
  bool m_bShowing = false;
  // The record being typed was appended by Add: Cancel Edit takes it away again.
  bool m_bAppended = false;
};

}  // namespace scoring
