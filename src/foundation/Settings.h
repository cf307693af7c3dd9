#pragma once
// The application's global settings: 37 integer and 26 string settings, each a static object
// that the rest of the system reads directly (g_GridGridSize.GetValue(),
// g_SettingsTranslationFile.GetBuffer()). LoadAppSettings defines them at start-up, reads them
// from the user's profile and links them into g_SettingsRegistry for the Debug Registry dialog.
// Assigning a changed value writes it to the profile at once; at the end of the run a setting
// writes its value once more only when it holds a change the profile did not take yet (its
// flags write no change at once, or that write failed), so values another running copy or a
// hand edit stored meanwhile stay. The settings are constant-initialised, so static objects of other
// files may use them before main; they touch the profile only once LoadAppSettings has run.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/AppMessageBox.h"

enum : uint32_t {
  kSettingWriteOnChange = 1,  // assigning a changed value writes the profile
  kSettingReadOnDefine = 2,   // Define reads the profile
  kSettingWriteAtExit = 4,    // the destructor writes a change the profile has not taken yet
  // A password: never written to the profile (in the clear or otherwise), never shown.
  kSettingSecret = 8,
};

// Text that needs no run-time construction.
class SettingText {
 public:
  constexpr SettingText() = default;
  constexpr explicit SettingText(const char* initial) : initial_(initial) {}
  const std::string& str() const {
    if (!text_) text_.emplace(initial_ ? initial_ : "");
    return *text_;
  }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return str().empty(); }
  void assign(std::string text) { text_ = std::move(text); }

 private:
  const char* initial_ = nullptr;
  mutable std::optional<std::string> text_;
};

class CIntSetting {
 public:
  constexpr CIntSetting() = default;
  CIntSetting(const CIntSetting&) = delete;
  CIntSetting& operator=(const CIntSetting&) = delete;
  virtual ~CIntSetting();

  void Define(int32_t def, const char* key, const char* section, uint32_t flags);
  int32_t GetValue() const { return m_value; }
  CIntSetting& operator=(int32_t value);
  void Save();
  void Load();
  BOOL SetKey(const char* key);
  BOOL SetFlags(uint32_t flags);

  int32_t GetDefault() const { return m_default; }
  uint32_t GetFlags() const { return m_flags; }
  const std::string& GetSection() const { return m_section.str(); }
  const std::string& GetKey() const { return m_key.str(); }
  int32_t GetId() const { return m_id; }
  CIntSetting* GetNext() const { return m_next; }
  CIntSetting* GetPrevious() const { return m_previous; }

 private:
  friend class CSettingsRegistry;
  friend void UnloadAppSettings();
  int32_t m_value = 0;
  int32_t m_default = 0;
  uint32_t m_flags = 0;
  bool m_bUnsaved = false;  // changed here since the profile last took the value
  SettingText m_section{"Settings"};
  SettingText m_key;
  int32_t m_id = -1;
  CIntSetting* m_next = nullptr;
  CIntSetting* m_previous = nullptr;
};

class CStringSetting {
 public:
  constexpr CStringSetting() = default;
  CStringSetting(const CStringSetting&) = delete;
  CStringSetting& operator=(const CStringSetting&) = delete;
  virtual ~CStringSetting();

  void Define(const std::string& def, const char* key, const char* section, uint32_t flags);
  // The value as plain zero-terminated text; valid until the setting is next assigned.
  const char* GetBuffer() const { return m_value.c_str(); }
  std::string GetValue() const { return m_value.str(); }
  // What a dialog may show: the value, or a mask for a password.
  std::string GetDisplayValue() const;
  bool IsSecret() const { return (m_flags & kSettingSecret) != 0; }
  CStringSetting& operator=(const char* value);
  CStringSetting& operator=(const std::string& value);
  void Save();
  void Load();
  BOOL SetKey(const char* key);
  BOOL SetFlags(uint32_t flags);

  const std::string& GetDefault() const { return m_default.str(); }
  uint32_t GetFlags() const { return m_flags; }
  const std::string& GetSection() const { return m_section.str(); }
  const std::string& GetKey() const { return m_key.str(); }
  int32_t GetId() const { return m_id; }
  CStringSetting* GetNext() const { return m_next; }
  CStringSetting* GetPrevious() const { return m_previous; }

 private:
  friend class CSettingsRegistry;
  friend void UnloadAppSettings();
  SettingText m_default;
  uint32_t m_flags = 0;
  bool m_bUnsaved = false;  // changed here since the profile last took the value
  SettingText m_value;
  SettingText m_key;
  SettingText m_section{"Settings"};
  int32_t m_id = -1;
  CStringSetting* m_next = nullptr;
  CStringSetting* m_previous = nullptr;
};

class CSettingsRegistry {
 public:
  constexpr CSettingsRegistry() = default;
  CSettingsRegistry(const CSettingsRegistry&) = delete;
  CSettingsRegistry& operator=(const CSettingsRegistry&) = delete;
  // Deletes the settings of both lists when it owns them.
  virtual ~CSettingsRegistry();

  void AddIntSetting(CIntSetting* setting);
  void AddStringSetting(CStringSetting* setting);
  CIntSetting* FindIntSetting(int32_t id) const;
  CIntSetting* FindIntSetting(const char* key) const;
  CStringSetting* FindStringSetting(int32_t id) const;
  CStringSetting* FindStringSetting(const char* key) const;

  CIntSetting* GetFirstIntSetting() const { return m_firstInt; }
  CIntSetting* GetLastIntSetting() const { return m_lastInt; }
  CStringSetting* GetFirstStringSetting() const { return m_firstString; }
  CStringSetting* GetLastStringSetting() const { return m_lastString; }
  int32_t GetId() const { return m_id; }
  const std::string& GetName() const { return m_name.str(); }
  BOOL OwnsSettings() const { return m_ownsSettings; }
  void SetOwnsSettings(BOOL owns) { m_ownsSettings = owns; }
  // Forgets both lists without deleting anything.
  void ClearLists();

 private:
  int32_t m_id = -1;
  SettingText m_name;
  BOOL m_ownsSettings = 1;
  CIntSetting* m_firstInt = nullptr;
  CIntSetting* m_lastInt = nullptr;
  CStringSetting* m_firstString = nullptr;
  CStringSetting* m_lastString = nullptr;
};

// True when the text equals the string exactly (a null text counts as "").
bool IsStringEqual(const char* text, const std::string& s);

// The settings in definition order: X_INT(variable, section, key, default, flags) and
// X_STR(...) for each row. Rows whose default is `dirs.<name>` take a folder below the program's
// own folder (DirectoryDefaults).
#define CORVANE_APP_SETTINGS(X_INT, X_STR)                                                            \
  X_STR(EditorDefaultFont, "Editor", "DefaultFont", "Arial", 7)                                       \
  X_INT(EditorDefaultFontSize, "Editor", "DefaultFontSize", 12, 7)                                    \
  X_INT(MarkersItalic, "Markers", "Italic", 0, 7)                                                     \
  X_INT(TechSupportTerNoOle, "TechSupport", "TerNoOle", 1, 7)                                         \
  X_INT(TechSupportWriterEditorBorder, "TechSupport", "WriterEditorBorder", 2, 7)                     \
  X_INT(TechSupportUseRecycleBin, "TechSupport", "UseRecycleBin", 1, 7)                               \
  X_INT(TechSupportTerNoPrinters, "TechSupport", "TerNoPrinters", 1, 7)                               \
  X_INT(TechSupportViewTechOptions, "TechSupport", "ViewTechOptions", 1, 7)                           \
  X_INT(TechSupportAutomaticallyPlay, "TechSupport", "AutomaticallyPlay", 0, 7)                       \
  X_INT(TechSupportCPUFrequency, "TechSupport", "CPUFrequency", 100, 7)                               \
  X_INT(TechSupportDiskSpaceCheck, "TechSupport", "DiskSpaceCheck", 1, 7)                             \
  X_INT(MarkersHeight, "Markers", "Height", -20, 7)                                                   \
  X_STR(MarkersDefaultFont, "Markers", "DefaultFont", "Arial", 3)                                     \
  X_INT(MarkersHasBorder, "Markers", "HasBorder", 0, 7)                                               \
  X_INT(MarkersBkgColor, "Markers", "BkgColor", 12632256, 7)                                          \
  X_INT(MarkersWeight, "Markers", "Weight", 400, 7)                                                   \
  X_INT(ScoringDefaultIncorrectScore, "Scoring", "DefaultIncorrectScore", 0, 7)                       \
  X_INT(ScoringDefaultCorrectScore, "Scoring", "DefaultCorrectScore", 1, 7)                           \
  X_INT(GridWriterShowGrid, "Grid", "WriterShowGrid", 0, 7)                                           \
  X_INT(ViewSplashScreen, "View", "SplashScreen", 1, 7)                                               \
  X_INT(GridSnapToGrid, "Grid", "SnapToGrid", 1, 7)                                                   \
  X_INT(GridGridSize, "Grid", "GridSize", 5, 7)                                                       \
  X_INT(EffectsFadeGranularity, "Effects", "FadeGranularity", 1, 7)                                   \
  X_INT(DebugSlowMotionDelay, "Debug", "SlowMotionDelay", 200, 7)                                     \
  X_INT(DebugStripJSWhiteSpace, "Debug", "StripJSWhiteSpace", 0, 7)                                   \
  X_INT(DebugTOC, "Debug", "TOC", 0, 7)                                                               \
  X_INT(DebugSpellOCXRegistration, "Debug", "SpellOCXRegistration", 0, 7)                             \
  X_INT(DebugViewEffects, "Debug", "ViewEffects", 1, 7)                                               \
  X_INT(SettingsInitialRun, "Settings", "Initial Run", 1, 7)                                          \
  X_INT(ViewToolTips, "View", "ToolTips", 0, 7)                                                       \
  X_INT(DebugCopyFileDialogThread, "Debug", "CopyFileDialogThread", 0, 7)                             \
  X_INT(SettingsPmtOptimizeThreshold, "Settings", "PmtOptimizeThreshold", 100000, 7)                  \
  X_STR(ProgramsNotesApplication, "Programs", "NotesApplication", "Notepad.exe", 7)                   \
  X_STR(CDBrowserAnimationPath, "CDBrowser", "AnimationPath", "C:\\MEDIA\\ANIMATION", 7)              \
  X_STR(CDBrowserPicturePath, "CDBrowser", "PicturePath", "C:\\MEDIA\\PICT", 7)                       \
  X_STR(CDBrowserSoundPath, "CDBrowser", "SoundPath", "C:\\MEDIA\\SOUND", 7)                          \
  X_STR(CDBrowserVideoPath, "CDBrowser", "VideoPath", "C:\\MEDIA\\VIDEO", 7)                          \
  X_STR(SettingsEffectsSample1, "Settings", "EffectsSample1", "", 7)                                  \
  X_STR(SettingsEffectsSample2, "Settings", "EffectsSample2", "", 7)                                  \
  X_INT(SettingsPageAddAskName, "Settings", "PageAddAskName", 0, 7)                                   \
  X_STR(SettingsTemplateDirectory, "Settings", "TemplateDirectory", dirs.templateDirectory, 7)        \
  X_STR(SettingsResourceDirectory, "Settings", "ResourceDirectory", dirs.resourceDirectory, 7)        \
  X_STR(SettingsTranslationFile, "Settings", "TranslationFile", dirs.translationFile, 7)              \
  X_STR(SettingsWidgetDirectory, "Settings", "WidgetDirectory", dirs.widgetDirectory, 7)              \
  X_STR(SettingsHtmlPreviewDirectory, "Settings", "HtmlPreviewDirectory", dirs.htmlPreviewDirectory, 7) \
  X_STR(SettingsCourseWizardDirectory, "Settings", "CourseWizardDirectory", dirs.courseWizardDirectory, 7) \
  X_INT(DistribWizExe, "DistribWiz", "Exe", 1, 7)                                                     \
  X_INT(DistribWizHtml, "DistribWiz", "Html", 0, 7)                                                   \
  X_INT(DistribWizFtp, "DistribWiz", "Ftp", 1, 7)                                                     \
  X_INT(DistribWizEmail, "DistribWiz", "Email", 1, 7)                                                 \
  X_STR(DistribWizWebExeDest, "DistribWiz", "WebExeDest", "C:\\", 7)                                  \
  X_INT(DistribWizWebExe, "DistribWiz", "WebExe", 0, 7)                                               \
  X_INT(DistribWizWebHtml, "DistribWiz", "WebHtml", 0, 7)                                             \
  X_STR(DistribWizExeDest, "DistribWiz", "ExeDest", "C:\\", 7)                                        \
  X_STR(DistribWizFtpAddress, "DistribWiz", "FtpAddress", "ftp.example.com/courses", 7)               \
  X_STR(DistribWizFtpUser, "DistribWiz", "FtpUser", "anonymous", 7)                                   \
  X_STR(DistribWizFtpPassword, "DistribWiz", "FtpPassword", "guest@example.com", 7 | kSettingSecret)  \
  X_STR(DistribWizEmailAddress, "DistribWiz", "EmailAddress", "someone@example.com", 7)               \
  X_STR(DistribWizSMTPServer, "DistribWiz", "SMTPServer", "mail", 7)                                  \
  X_STR(DistribWizUserName, "DistribWiz", "UserName", "username", 7)                                  \
  X_STR(DistribWizPassword, "DistribWiz", "Password", "tulipmar", 7 | kSettingSecret)                 \
  X_STR(ScoringSMTPServer, "Scoring", "SMTPServer", "", 7)                                            \
  X_STR(ScoringFtpProxy, "Scoring", "FtpProxy", "", 7)

#define CORVANE_DECLARE_INT_SETTING(var, section, key, def, flags) extern CIntSetting g_##var;
#define CORVANE_DECLARE_STR_SETTING(var, section, key, def, flags) extern CStringSetting g_##var;
CORVANE_APP_SETTINGS(CORVANE_DECLARE_INT_SETTING, CORVANE_DECLARE_STR_SETTING)
#undef CORVANE_DECLARE_INT_SETTING
#undef CORVANE_DECLARE_STR_SETTING

extern CSettingsRegistry g_SettingsRegistry;
// Class file of the button applet that the HTML output of function buttons names.
extern std::string g_ButtonAppletClass;

// The six folders and files below the program's folder (with its trailing '/').
struct DirectoryDefaults {
  std::string templateDirectory;      // <dir>TEMPLATE
  std::string resourceDirectory;      // <dir>Resources
  std::string translationFile;        // <dir>Resources/Translation.dat
  std::string widgetDirectory;        // <dir>Widgets
  std::string htmlPreviewDirectory;   // <dir>HtmlPreview
  std::string courseWizardDirectory;  // <dir>CourseWizard
};
DirectoryDefaults BuildDirectoryDefaults(const std::string& programDirectory);

// Defines, reads and links every setting (start-up, before anything reads a setting). It may run
// again, for example against another profile in tests.
void LoadAppSettings();
// Returns every setting to its state before LoadAppSettings and empties the registry's lists;
// nothing is written at the end of the run afterwards (tests).
void UnloadAppSettings();
