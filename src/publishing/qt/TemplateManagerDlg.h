#pragma once
// The template manager: the template groups below the templates folder on one side, the
// templates of the selected group as thumbnails on the other, and buttons to create and delete
// groups and templates. The groups are found a folder at a time on a 50 ms timer so the dialog
// answers while a large folder is scanned. On OK it hands back the chosen template's path and the
// selected group's name. Nothing in the player opens it.
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"
#include "publishing/TemplateGroups.h"

class CTemplateThumbnailList;
class QListWidget;

// The template a new group starts with: one page whose template name is "Blank".
inline constexpr const char* kBlankTemplateText =
    "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"Blank\"; };\n    };\n};\n";

class CTemplateManagerDlg : public CAppDialog {
 public:
  static constexpr int kScanTimer = 1;
  static constexpr int kScanMs = 50;
  // Preview size and extra spacing of the thumbnails.
  static constexpr int kPreviewWidth = 165, kPreviewHeight = 124, kPreviewSpacing = 32;

  explicit CTemplateManagerDlg(QWidget* parent = nullptr);
  ~CTemplateManagerDlg() override;

  // Set by the owner before the dialog runs.
  std::string m_strTemplateDirectory;
  int m_bCreateGroupOnly = 0;
  int m_bAllowCancel = 1;
  // In: the group to select when the scan finds it. Out: the selected group's text at OK.
  std::string m_strWantedGroup;
  // Out: the full path of the template chosen with OK, else empty.
  std::string m_strChosenTemplate;

  BOOL CreateGroup(BOOL mainGroup);
  void DeleteGroup();
  void DeleteTemplate();
  // One folder entry of the scan; the scan stops after the last one.
  void ScanStep();
  BOOL IsScanning() const { return m_bScanning; }
  void StartScan();
  void StopScan();
  void FillThumbnails();

  const CTemplateGroupList& Groups() const { return m_groups; }
  CTemplateThumbnailList* ThumbnailList() const { return m_pThumbnails; }
  QListWidget* GroupList() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;
  void OnTimer(int id) override;
  void done(int result) override;

 private:
  void EnsureMainGroup();
  void AddGroupFromDirectory(const std::string& folderName);
  int AddGroupToList(int groupIndex);
  void UpdateDeleteButton();
  void OnSelChangeGroup();
  void OnHelp();
  // The group index of the selected entry, -1 when none is selected.
  int SelectedGroup() const;
  std::string GroupFolder(int groupIndex) const;

  int m_bInitialized = 0;
  CTemplateThumbnailList* m_pThumbnails = nullptr;
  CTemplateGroupList m_groups;
  int m_bScanning = 0;
  std::vector<std::string> m_scanEntries;  // the folder entries still to examine
  size_t m_nScanNext = 0;
  int m_nScanTimer = 0;
  int m_nTimerNesting = 0;
};
