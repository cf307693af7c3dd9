/*
 * Keeps the application's settings as global objects backed by the profile store. The table
 * CORVANE_APP_SETTINGS is expanded once to create the globals, once in LoadAppSettings to define,
 * read and link them, and once in UnloadAppSettings to reset them. Between those calls, an
 * assignment marks a changed setting as unsaved and may write it at once, depending on its flags;
 * a destructor can write what is still unsaved. The registry links the settings into one list for
 * integers and one for strings, which the Find methods walk.
 */
#include "foundation/Settings.h"

#include <type_traits>

#include "foundation/FilePaths.h"
#include "platform/ProfileStore.h"

// The registry comes first so that it is destroyed after the settings; it no longer owns them
// once LoadAppSettings has run. The profile store is never destroyed, so the settings' last
// writes at the end of the run still reach it.
constinit CSettingsRegistry g_SettingsRegistry;

// Only the variable name is used here. Section, key, default and flags take effect when
// LoadAppSettings expands the same table, so until then a setting has no value from the table.
#define CORVANE_DEFINE_INT_SETTING(var, section, key, def, flags) constinit CIntSetting g_##var;
#define CORVANE_DEFINE_STR_SETTING(var, section, key, def, flags) constinit CStringSetting g_##var;
CORVANE_APP_SETTINGS(CORVANE_DEFINE_INT_SETTING, CORVANE_DEFINE_STR_SETTING)
#undef CORVANE_DEFINE_INT_SETTING
#undef CORVANE_DEFINE_STR_SETTING

std::string g_ButtonAppletClass;

namespace {
// Its fixed length shows nothing of the real value, not even whether it is empty.
constexpr const char* kSecretMask = "********";

// The profile file is rewritten and synced on every write; a write that would store what the
// profile already holds is skipped.
bool ProfileHolds(const std::string& section, const std::string& key, platform::RegType type,
                  const std::string& data) {
  auto v = platform::ProfileStore::Instance().GetValue(platform::AppProfileKey(section), key);
  // The type must match as well as the bytes, so an entry stored under another type is written
  // again.
  return v && v->type == type && v->data == data;
}

// Gives the four bytes lowest first, the form compared with the stored data: 258 becomes 02 01 00
// 00. The unsigned cast keeps the shift well defined for negative values, so -1 becomes four FF
// bytes.
std::string DwordBytes(int32_t value) {
  std::string d(4, '\0');
  for (int i = 0; i < 4; ++i) d[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return d;
}
}  // namespace

// ---- CIntSetting ----------------------------------------------------------------------------

CIntSetting::~CIntSetting() {
  if ((m_flags & kSettingWriteAtExit) && m_bUnsaved) Save();
}

// Sets every field anew, including the list links, so it must run before the setting is added to
// the registry; on a linked setting it would cut the list. The default is stored before Load,
// which falls back on it.
void CIntSetting::Define(int32_t def, const char* key, const char* section, uint32_t flags) {
  m_value = def;
  m_default = def;
  m_key.assign(key ? key : "");
  m_section.assign(section ? section : "");
  m_flags = flags;
  m_bUnsaved = false;
  m_id = -1;
  m_next = nullptr;
  m_previous = nullptr;
  if (m_flags & kSettingReadOnDefine) Load();
}

CIntSetting& CIntSetting::operator=(int32_t value) {
  int32_t old = m_value;
  m_value = value;
  // Marked before the write is tried, so a failed Save leaves the change pending for a later Save
  // or the destructor. Assigning an equal value does not clear an earlier mark.
  if (value != old) m_bUnsaved = true;
  if (value != old && (m_flags & kSettingWriteOnChange)) Save();
  return *this;
}

void CIntSetting::Save() {
  if (m_section.empty() || m_key.empty()) return;
  // An equal entry in the profile counts as saved. If the write fails, the mark stays set.
  if (ProfileHolds(m_section.str(), m_key.str(), platform::RegType::Dword, DwordBytes(m_value)) ||
      platform::WriteProfileInt(m_section.str(), m_key.str(), m_value))
    m_bUnsaved = false;
}

void CIntSetting::Load() {
  if (m_section.empty() || m_key.empty()) return;
  // The current value is passed as the fallback; within Define that is the default just set.
  m_value = platform::GetProfileInt(m_section.str(), m_key.str(), m_value);
  m_bUnsaved = false;
}

// Changes the name only; nothing is read, written or marked. A null or empty key turns Save and
// Load into no-ops.
BOOL CIntSetting::SetKey(const char* key) {
  m_key.assign(key ? key : "");
  return 1;
}

BOOL CIntSetting::SetFlags(uint32_t flags) {
  // New flags act from the next assignment or the destructor on. Setting kSettingReadOnDefine here
  // reads nothing, since only Define tests it.
  m_flags = flags;
  return 1;
}

// ---- CStringSetting -------------------------------------------------------------------------

CStringSetting::~CStringSetting() {
  // For a secret setting Save returns early, so nothing is written here whatever the flags say.
  if ((m_flags & kSettingWriteAtExit) && m_bUnsaved) Save();
}

void CStringSetting::Define(const std::string& def, const char* key, const char* section, uint32_t flags) {
  m_default.assign(def);
  m_value.assign(def);
  m_key.assign(key ? key : "");
  m_section.assign(section ? section : "");
  m_flags = flags;
  m_bUnsaved = false;
  m_id = -1;
  m_next = nullptr;
  m_previous = nullptr;
  if (m_flags & kSettingReadOnDefine) Load();
}

std::string CStringSetting::GetDisplayValue() const { return IsSecret() ? kSecretMask : m_value.str(); }

CStringSetting& CStringSetting::operator=(const char* value) { return *this = std::string(value ? value : ""); }

CStringSetting& CStringSetting::operator=(const std::string& value) {
  // Compared before the assignment, which overwrites the old text.
  bool changed = value != m_value.str();
  m_value.assign(value);
  if (changed) m_bUnsaved = true;
  if (changed && (m_flags & kSettingWriteOnChange)) Save();
  return *this;
}

void CStringSetting::Save() {
  // Passwords stay in memory: the profile is a plain file.
  if (IsSecret()) return;
  if (m_key.empty() || m_section.empty()) return;
  if (ProfileHolds(m_section.str(), m_key.str(), platform::RegType::Sz, m_value.str()) ||
      platform::WriteProfileString(m_section.str(), m_key.str(), m_value.str()))
    m_bUnsaved = false;
}

void CStringSetting::Load() {
  if (m_key.empty() || m_section.empty()) return;
  // The fallback is the default, not the current value as in CIntSetting::Load, so loading a key
  // that is absent puts the default back.
  m_value.assign(platform::GetProfileString(m_section.str(), m_key.str(), m_default.str()));
  m_bUnsaved = false;
}

BOOL CStringSetting::SetKey(const char* key) {
  m_key.assign(key ? key : "");
  return 1;
}

BOOL CStringSetting::SetFlags(uint32_t flags) {
  m_flags = flags;
  return 1;
}

// A null text equals the empty string, so a lookup with a null key finds a setting whose key is
// empty.
bool IsStringEqual(const char* text, const std::string& s) { return s == (text ? text : ""); }

// ---- CSettingsRegistry ----------------------------------------------------------------------

namespace {

// The registry keeps each kind of setting in a list linked both ways, in the order of definition.
// The links are private to the registry, which hands them in as member pointers.
template <class Setting>
void AppendSetting(Setting* setting, Setting*& first, Setting*& last, Setting* Setting::*next,
                   Setting* Setting::*previous) {
  // Appends at the end, so the order of definition is kept. With A and B in the list, adding C
  // sets C's previous to B, B's next to C and last to C; first changes only when the list was
  // empty. The setting must not be in a list already, since its links are overwritten.
  if (!setting) return;
  setting->*next = nullptr;
  setting->*previous = last;
  if (last) {
    last->*next = setting;
  } else {
    first = setting;
  }
  last = setting;
}

template <class Setting>
void DeleteSettings(Setting* first) {
  for (Setting* s = first; s;) {
    // Read before the delete, because the link lives in the object being destroyed.
    Setting* next = s->GetNext();
    delete s;
    s = next;
  }
}

template <class Setting, class Match>
Setting* FindSetting(Setting* first, Match match) {
  for (Setting* s = first; s; s = s->GetNext())
    if (match(*s)) return s;
  return nullptr;
}

}  // namespace

CSettingsRegistry::~CSettingsRegistry() {
  // While the lists hold the global settings this flag is 0; deleting those objects would be
  // undefined, since they did not come from new.
  if (!m_ownsSettings) return;
  DeleteSettings(m_firstInt);
  DeleteSettings(m_firstString);
}

void CSettingsRegistry::AddIntSetting(CIntSetting* setting) {
  AppendSetting(setting, m_firstInt, m_lastInt, &CIntSetting::m_next, &CIntSetting::m_previous);
}

void CSettingsRegistry::AddStringSetting(CStringSetting* setting) {
  AppendSetting(setting, m_firstString, m_lastString, &CStringSetting::m_next, &CStringSetting::m_previous);
}

CIntSetting* CSettingsRegistry::FindIntSetting(int32_t id) const {
  return FindSetting(m_firstInt, [id](const CIntSetting& s) { return s.GetId() == id; });
}

// The section is not compared. If two settings in different sections share a key, the one defined
// first is returned; null means no match.
CIntSetting* CSettingsRegistry::FindIntSetting(const char* key) const {
  return FindSetting(m_firstInt, [key](const CIntSetting& s) { return IsStringEqual(key, s.GetKey()); });
}

CStringSetting* CSettingsRegistry::FindStringSetting(int32_t id) const {
  return FindSetting(m_firstString, [id](const CStringSetting& s) { return s.GetId() == id; });
}

CStringSetting* CSettingsRegistry::FindStringSetting(const char* key) const {
  return FindSetting(m_firstString, [key](const CStringSetting& s) { return IsStringEqual(key, s.GetKey()); });
}

// Only forgets the ends of the lists. The settings are neither deleted nor unlinked from each
// other.
void CSettingsRegistry::ClearLists() {
  m_firstInt = m_lastInt = nullptr;
  m_firstString = m_lastString = nullptr;
}

// ---- loading --------------------------------------------------------------------------------

DirectoryDefaults BuildDirectoryDefaults(const std::string& programDirectory) {
  // The folder keeps its trailing '/' for the first and last; the others are built without it,
  // so at the root of the file system every default still holds a single '/'.
  std::string withSlash = programDirectory;
  // For "/opt/app/" this gives /opt/app/TEMPLATE and /opt/app/Resources. For "/" the bare form is
  // empty, giving /TEMPLATE and /Resources.
  std::string bare = withSlash;
  if (!bare.empty() && bare.back() == '/') bare.pop_back();
  DirectoryDefaults d;
  d.templateDirectory = withSlash + "TEMPLATE";
  d.resourceDirectory = bare + "/Resources";
  d.translationFile = bare + "/Resources/Translation.dat";
  d.widgetDirectory = bare + "/Widgets";
  d.htmlPreviewDirectory = bare + "/HtmlPreview";
  d.courseWizardDirectory = withSlash + "CourseWizard";
  return d;
}

namespace {

// What happens right after a setting is defined and linked.
void AfterDefine(CIntSetting& s) {
  // A stored grid size of 0 or less is raised to 1. The correction goes through operator=, so it
  // is marked unsaved and may be written to the profile like any other change.
  if (&s == &g_GridGridSize && s.GetValue() < 1) s = 1;
  // Every run starts with stripped scripts; only the view's toggle changes it afterwards.
  if (&s == &g_DebugStripJSWhiteSpace) s = 1;
}

void AfterDefine(CStringSetting& s, const DirectoryDefaults& dirs) {
  // A stored folder that no longer exists is replaced by the one beside the program; an existing
  // one is left as the user has it.
  if (&s == &g_SettingsTemplateDirectory && !FileExists(s.GetValue())) s = dirs.templateDirectory;
  if (&s == &g_SettingsCourseWizardDirectory && !FileExists(s.GetValue())) s = dirs.courseWizardDirectory;
}

}  // namespace

void LoadAppSettings() {
  g_ButtonAppletClass = "hwbutton24.class";
  // Ownership goes first, before any global is linked, and the lists are emptied so that a
  // repeated call does not append to old links.
  g_SettingsRegistry.SetOwnsSettings(0);
  g_SettingsRegistry.ClearLists();
  const DirectoryDefaults dirs = BuildDirectoryDefaults(GetProgramDirectory());

// The order matters: Define clears the links, the Add call sets them, and AfterDefine then
// corrects the value that was read.
#define CORVANE_LOAD_INT_SETTING(var, section, key, def, flags) \
  g_##var.Define(def, key, section, flags);                     \
  g_SettingsRegistry.AddIntSetting(&g_##var);                   \
  AfterDefine(g_##var);
#define CORVANE_LOAD_STR_SETTING(var, section, key, def, flags) \
  g_##var.Define(def, key, section, flags);                     \
  g_SettingsRegistry.AddStringSetting(&g_##var);                \
  AfterDefine(g_##var, dirs);
  CORVANE_APP_SETTINGS(CORVANE_LOAD_INT_SETTING, CORVANE_LOAD_STR_SETTING)
#undef CORVANE_LOAD_INT_SETTING
#undef CORVANE_LOAD_STR_SETTING
}

// Returns the globals to a blank state without touching the profile; changes not saved by now are
// dropped.
void UnloadAppSettings() {
  auto reset = [](auto& s) {
    using Setting = std::remove_reference_t<decltype(s)>;
    s.m_flags = 0;  // first, so that nothing below writes the profile
    s.m_bUnsaved = false;
    s.SetKey("");
    s.m_section.assign("Settings");
    s.m_id = -1;
    s.m_next = s.m_previous = nullptr;
    // The branch is chosen at compile time, because the two kinds hold their values in different
    // types and only one branch compiles for each.
    if constexpr (std::is_same_v<Setting, CIntSetting>) {
      s.m_value = s.m_default = 0;
    } else {
      s.m_value.assign("");
      s.m_default.assign("");
    }
  };
#define CORVANE_RESET_SETTING(var, section, key, def, flags) reset(g_##var);
  // One macro serves both kinds, since the generic lambda accepts either.
  CORVANE_APP_SETTINGS(CORVANE_RESET_SETTING, CORVANE_RESET_SETTING)
#undef CORVANE_RESET_SETTING
  g_SettingsRegistry.ClearLists();
  // The lists are empty at this point, so the registry's destructor has nothing to delete.
  // Settings added from here on belong to it and must come from new.
  g_SettingsRegistry.SetOwnsSettings(1);
  g_ButtonAppletClass.clear();
}
