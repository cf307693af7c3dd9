#pragma once
// The document of the single-document program: it owns the open course (the compound course
// file, for as long as the course is open), the document's paths, the title shown in the frame
// and the question categories that scoring groups results by. The document only reads: the
// course file is opened read-only, nothing marks the document modified, and the save road below
// is never reached while a course is played.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/DataChunk.h"
#include "storage/PmtFile.h"

class CModelView;

class CCorvaneDoc {
 public:
  CCorvaneDoc();
  virtual ~CCorvaneDoc();
  CCorvaneDoc(const CCorvaneDoc&) = delete;
  CCorvaneDoc& operator=(const CCorvaneDoc&) = delete;

  // Opens the course at path read-only; "File Not Found." (and the open course untouched) when
  // there is no file.
  BOOL OnOpenDocument(const std::string& path);
  void OnCloseDocument();
  BOOL OnNewDocument() { return 1; }
  // The save road; never reached while a course is played.
  BOOL OnSaveDocument(const std::string& path);
  BOOL SaveModified();
  BOOL CanCloseFrame();
  void SetPathName(const std::string& path, BOOL addToRecent = 1);
  const std::string& GetPathName() const { return m_strPathName; }
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = 1);
  void SetSubtitle(const std::string& text);
  const std::string& GetSubtitle() const { return m_strSubtitle; }
  void UpdateTitle();
  const std::string& GetTitle() const { return m_strTitle; }
  // The title in its two parts: the course file's name (the file system's bytes, or "Untitled")
  // and what follows it (" *", " - " and the page title: course text). A caption converts each
  // part as what it is.
  const std::string& GetTitleName() const { return m_strTitleName; }
  const std::string& GetTitleSuffix() const { return m_strTitleSuffix; }
  // The course file's name without folder and extension as a course text (the letters the desktop
  // shows for it), or "Untitled".
  std::string GetCourseTitle() const;
  int32_t GetCategoryCount() const { return static_cast<int32_t>(m_categories.size()); }
  std::string GetCategory(int32_t index) const;
  int32_t AddCategory(const std::string& name);
  CModelView* GetView();
  BOOL ConfirmSave();
  BOOL CheckFreeSpace(int64_t bytes) const {
    (void)bytes;
    return 1;
  }
  BOOL SetCloseAsked() {
    m_bCloseAsked = 1;
    return 1;
  }

  // Save (57603) and Save As (57604) are always disabled; Course Properties (32772) always
  // enabled.
  static bool IsCommandEnabled(uint32_t command);

  CPmtFile& GetCourseFile() { return m_pmtData; }
  // The settings record read whole when the course opened, so that opening the course reads it
  // only once; null when the course has no settings file.
  const CDataChunk* GetCourseSettingsRecord() const {
    return m_bHasSettingsRecord ? &m_settingsRecord : nullptr;
  }
  const std::string& GetPath() const { return m_strPath; }
  const std::string& GetWorkPath() const { return m_strWorkPath; }
  void SetView(CModelView* view) { m_pView = view; }

  // What the frame shows as the title, and the recent-file list.
  std::function<void(const std::string& title)> m_onTitleChanged;
  std::function<void(const std::string& path)> m_onAddToRecent;

  BOOL m_bSaveModifiedAsked = 0;
  BOOL m_bCloseAsked = 0;
  BOOL m_bConfirmed = 0;
  BOOL m_bModifiedFlagSet = 0;
  BOOL m_bSaved = 0;

 private:
  std::string m_strPath;
  std::string m_strWorkPath;
  std::string m_strSubtitle;
  std::string m_strPathName;
  std::string m_strTitle = "Untitled";
  std::string m_strTitleName = "Untitled";
  std::string m_strTitleSuffix;
  BOOL m_bModified = 0;
  std::vector<std::string> m_categories;
  CModelView* m_pView = nullptr;
  CPmtFile m_pmtData;
  CDataChunk m_settingsRecord;
  bool m_bHasSettingsRecord = false;
};
