#include "storage/CorvaneDoc.h"

#include <filesystem>
#include <system_error>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "platform/Codepage.h"
#include "platform/Trash.h"
#include "storage/CourseSettings.h"
#include "storage/ModelView.h"

namespace {

constexpr uint32_t kMsgFile = 70000;

bool CopyOver(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

std::string WithExtension(const std::string& path, const char* ext) {
  std::string out = path;
  ReplacePathParts(out, nullptr, nullptr, nullptr, nullptr, ext);
  return out;
}

}  // namespace

CCorvaneDoc::CCorvaneDoc() : m_categories{"Main"} {}

CCorvaneDoc::~CCorvaneDoc() = default;

BOOL CCorvaneDoc::OnOpenDocument(const std::string& path) {
  if (!FileExists(path)) {
    AppMessageBox(kMsgFile + 1, "File Not Found.", platform::kMbIconStop);
    return 0;
  }
  m_strPath = path;
  m_strWorkPath = path;
  m_bHasSettingsRecord = false;
  BOOL result = m_pmtData.OpenFile(m_strWorkPath, 0);
  bool settingsRefused = false;
  if (result) {
    // A course cut short (a download that stopped), or whose directory is damaged or lost a
    // part, is refused whole rather than opened with books or pages missing.
    result = m_pmtData.LoadTables() && m_pmtData.CheckSectorsInFile() && m_pmtData.CheckDirectory() ? 1 : 0;
    // So is one whose settings record, which carries the password, cannot be read whole: its
    // defaults would open every page without asking.
    if (result) {
      CDataChunk settings;
      settingsRefused = !CCourseSettings::ReadCourseFile(&m_pmtData, settings);
      if (settingsRefused) result = 0;
      // Kept for the view, which takes the settings from here rather than read them again.
      m_bHasSettingsRecord = !settingsRefused && settings.GetName() == "CRS_CFG";
      if (m_bHasSettingsRecord) m_settingsRecord = settings;
    }
    if (result) {
      UpdateTitle();
      SetPathName(path, 1);
    } else {
      m_pmtData.Close();
    }
  }
  Trace("Opening VCC: %s", path.c_str());
  // One report of a failed open: the compound file's or the settings' own, when they gave one (a
  // newer version, a packaged course that cannot be read, a damaged settings record), else this
  // one. The path is the file system's (UTF-8) and the box shows single-byte text.
  if (!result && !settingsRefused && !m_pmtData.HasReportedFailure())
    AppMessageBoxF(kMsgFile + 8, platform::kMbIconStop, "Can't open %s.", platform::FileNameToCourseText(path).c_str());
  return result;
}

void CCorvaneDoc::OnCloseDocument() {
  if (m_pView) {
    m_pView->SaveCurrentPage();
    if (m_bSaved && m_bModifiedFlagSet && !IsModified()) {
      ConfirmSave();
      m_pmtData.Flush();
      m_pmtData.FlushFile();
      OnSaveDocument(m_strPath);
    }
    m_pmtData.Close();
  }
  m_bHasSettingsRecord = false;
  m_strPathName.clear();
  m_strSubtitle.clear();
  m_bModified = 0;
  UpdateTitle();
}

BOOL CCorvaneDoc::OnSaveDocument(const std::string& path) {
  m_bSaved = 1;
  const std::string target = WithExtension(path, "VCC");
  const std::string temporary = WithExtension(path, "TMP");
  m_strPath = target;
  SetPathName(target, 1);
  m_bModified = 0;
  UpdateTitle();
  if (m_pView) m_pView->SaveCurrentPage();
  if (m_bSaveModifiedAsked) ConfirmSave();
  m_pmtData.Flush();
  m_pmtData.FlushFile();

  auto copyDirect = [&]() -> BOOL {
    if (CopyOver(m_strWorkPath, target)) return 1;
    AppMessageBox(kMsgFile + 2, "Can't save file.", platform::kMbIconStop);
    return 0;
  };
  if (g_TechSupportUseRecycleBin.GetValue()) {
    if (CopyOver(m_strWorkPath, temporary)) {
      if (!FileExists(target) || platform::MoveToTrash(target) == 0) {
        std::error_code ec;
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
          AppMessageBoxF(kMsgFile + 3, platform::kMbIconStop, "Error: Can't rename %s to %s", m_strWorkPath.c_str(),
                         target.c_str());
          return 0;
        }
      } else {
        AppMessageBox(kMsgFile + 4, "Can't move old VCC to recycle bin.", platform::kMbIconStop);
        if (!copyDirect()) return 0;
      }
    } else {
      AppMessageBox(kMsgFile + 5, "Can't copy work file to temp file.\nRecycle Bin backups are disabled.",
                    platform::kMbIconStop);
      if (!copyDirect()) return 0;
    }
  } else if (!CopyOver(m_strWorkPath, target)) {
    AppMessageBoxF(kMsgFile + 6, platform::kMbIconStop, "Can't copy %s to %s.", m_strWorkPath.c_str(),
                   target.c_str());
  }
  Trace("Saving PMT: %s", target.c_str());
  return 1;
}

BOOL CCorvaneDoc::SaveModified() {
  m_bSaveModifiedAsked = 1;
  if (!IsModified()) return 1;
  int answer = AppMessageBoxF(kMsgFile + 7, platform::kMbYesNoCancel | platform::kMbIconExclamation,
                              "Save changes to %s?", GetCourseTitle().c_str());
  if (answer == platform::kIdCancel) return 0;
  if (answer == platform::kIdYes) return OnSaveDocument(m_strPath);
  return 1;
}

BOOL CCorvaneDoc::CanCloseFrame() {
  if (m_pView) {
    // Only 1 lets the test end; the learner's Cancel (2) keeps the course open.
    if (m_pView->QueryEndTest() != 1) return 0;
    m_pView->EndTest(0);
  }
  return SaveModified();
}

void CCorvaneDoc::SetPathName(const std::string& path, BOOL addToRecent) {
  m_strPathName = path;
  if (addToRecent && m_onAddToRecent) m_onAddToRecent(path);
  UpdateTitle();
}

void CCorvaneDoc::SetModifiedFlag(BOOL modified) {
  m_bModified = modified ? 1 : 0;
  m_bModifiedFlagSet = 1;
  UpdateTitle();
}

void CCorvaneDoc::SetSubtitle(const std::string& text) {
  m_strSubtitle = text;
  UpdateTitle();
}

void CCorvaneDoc::UpdateTitle() {
  std::string title = m_strPathName;
  if (title.empty()) {
    title = "Untitled";
  } else {
    GetPathTitle(title);
  }
  std::string suffix;
  if (m_bModified) suffix += " *";
  if (!m_strSubtitle.empty()) suffix += " - " + m_strSubtitle;
  m_strTitleName = title;
  m_strTitleSuffix = suffix;
  m_strTitle = title + suffix;
  if (m_onTitleChanged) m_onTitleChanged(m_strTitle);
}

std::string CCorvaneDoc::GetCourseTitle() const {
  if (m_strPath.empty()) return "Untitled";
  std::string title = m_strPath;
  GetPathTitle(title);
  return platform::FileNameToCourseText(title);
}

std::string CCorvaneDoc::GetCategory(int32_t index) const {
  if (index < 0 || index >= GetCategoryCount()) return {};
  return m_categories[static_cast<size_t>(index)];
}

int32_t CCorvaneDoc::AddCategory(const std::string& name) {
  m_categories.push_back(name);
  return GetCategoryCount() - 1;
}

CModelView* CCorvaneDoc::GetView() {
  if (m_pView) m_pView->SaveCurrentPage();
  return m_pView;
}

BOOL CCorvaneDoc::ConfirmSave() {
  GetView();
  m_bConfirmed = 1;
  return 1;
}

bool CCorvaneDoc::IsCommandEnabled(uint32_t command) {
  switch (command) {
    case 57603:  // Save
    case 57604:  // Save As
      return false;
    case 32772:  // Course Properties
      return true;
    default:
      return true;
  }
}
