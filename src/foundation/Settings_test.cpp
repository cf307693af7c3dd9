/*
 * Checks how settings take their defaults, read and write the profile, and link into a registry.
 * Most tests use a fixture that points the shared ProfileStore at a new file; a test may seed that
 * file, call LoadAppSettings, assign settings and then read the file back through a separate
 * reader, so a value held only in memory cannot pass for a stored one. Order matters: seeds go in
 * before LoadAppSettings, while writes that play another writer come after it. The row tables
 * repeat the header's setting list by hand, so a new or changed setting must be entered in both
 * places. Writes at destruction are tested with local settings in an inner scope and with child
 * processes that really end.
 */
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <variant>

#include "foundation/FilePaths.h"
#include "platform/ProfileStore.h"
#include "testsupport/ProfileCopies.h"
#include "testsupport/TestEnv.h"

using platform::ProfileStore;

namespace {

// Every test runs against a profile of its own and leaves the settings undefined, so the end
// of the test program writes nothing.
class Settings : public ::testing::Test {
 protected:
  // Remembers the path the shared store had, because Reopen redirects the store for the whole
  // process and TearDown has to put it back.
  void SetUp() override {
    saved_ = ProfileStore::Instance().Path();
    FreshProfile();
  }
  // Also called inside the case loops, to give a case an empty file. It leaves the settings
  // defined with their old values; the LoadAppSettings that follows defines them again and reads
  // the new file.
  void FreshProfile() {
    profile_ = testenv::MakeTempDir("settings") + "/profile.conf";
    ProfileStore::Instance().Reopen(profile_);
  }
  // The settings are undefined before the store goes back to the saved path, so no setting loaded
  // by a test is still live when the store points at the outer profile again.
  void TearDown() override {
    UnloadAppSettings();
    ProfileStore::Instance().Reopen(saved_);
  }
  // The profile as a fresh reader of the file sees it.
  std::unique_ptr<ProfileStore> Stored() const { return std::make_unique<ProfileStore>(profile_); }
  // The ProfileStore methods take the full key built here, while platform::WriteProfileInt and
  // WriteProfileString take the bare section name. Passing a bare name to a Stored() call would
  // look in a different place.
  static std::string Key(const std::string& section) { return platform::AppProfileKey(section); }
  // The raw bytes let a test search for a text anywhere in the file, whatever section or value
  // name it might be under.
  std::string FileText() const { return testenv::ReadFileBytes(profile_); }

  std::string saved_;
  std::string profile_;
};

// Stands in for a default that depends on the program's folder and so is known only at run time;
// DirDefault turns it into text.
enum class Dir { None, Template, Resource, Translation, Widget, HtmlPreview, CourseWizard };

// One expected setting. The integer table holds int32_t defaults, the string table either a
// literal or a Dir; std::get throws on the wrong alternative, so a row of the wrong kind fails its
// test.
struct Row {
  const char* section;
  const char* key;
  std::variant<int32_t, const char*, Dir> def;
  uint32_t flags;
};

// The settings in the order the Debug Registry dialog must list them.
const Row kIntRows[] = {
    {"Editor", "DefaultFontSize", 12, 7},        {"Markers", "Italic", 0, 7},
    {"TechSupport", "TerNoOle", 1, 7},           {"TechSupport", "WriterEditorBorder", 2, 7},
    {"TechSupport", "UseRecycleBin", 1, 7},      {"TechSupport", "TerNoPrinters", 1, 7},
    {"TechSupport", "ViewTechOptions", 1, 7},    {"TechSupport", "AutomaticallyPlay", 0, 7},
    {"TechSupport", "CPUFrequency", 100, 7},     {"TechSupport", "DiskSpaceCheck", 1, 7},
    {"Markers", "Height", -20, 7},               {"Markers", "HasBorder", 0, 7},
    {"Markers", "BkgColor", 12632256, 7},        {"Markers", "Weight", 400, 7},
    {"Scoring", "DefaultIncorrectScore", 0, 7},  {"Scoring", "DefaultCorrectScore", 1, 7},
    {"Grid", "WriterShowGrid", 0, 7},            {"View", "SplashScreen", 1, 7},
    {"Grid", "SnapToGrid", 1, 7},                {"Grid", "GridSize", 5, 7},
    {"Effects", "FadeGranularity", 1, 7},        {"Debug", "SlowMotionDelay", 200, 7},
    {"Debug", "StripJSWhiteSpace", 0, 7},        {"Debug", "TOC", 0, 7},
    {"Debug", "SpellOCXRegistration", 0, 7},     {"Debug", "ViewEffects", 1, 7},
    {"Settings", "Initial Run", 1, 7},           {"View", "ToolTips", 0, 7},
    {"Debug", "CopyFileDialogThread", 0, 7},     {"Settings", "PmtOptimizeThreshold", 100000, 7},
    {"Settings", "PageAddAskName", 0, 7},        {"DistribWiz", "Exe", 1, 7},
    {"DistribWiz", "Html", 0, 7},                {"DistribWiz", "Ftp", 1, 7},
    {"DistribWiz", "Email", 1, 7},               {"DistribWiz", "WebExe", 0, 7},
    {"DistribWiz", "WebHtml", 0, 7},
};
// The registry keeps strings in a list of their own, so only their order among themselves counts,
// not their position between the integer rows of the header. Flags 3 is 1 + 2, leaving out the
// write at exit (4); a password has 7 | 8 = 15.
const Row kStringRows[] = {
    {"Editor", "DefaultFont", "Arial", 7},
    {"Markers", "DefaultFont", "Arial", 3},
    {"Programs", "NotesApplication", "Notepad.exe", 7},
    {"CDBrowser", "AnimationPath", "C:\\MEDIA\\ANIMATION", 7},
    {"CDBrowser", "PicturePath", "C:\\MEDIA\\PICT", 7},
    {"CDBrowser", "SoundPath", "C:\\MEDIA\\SOUND", 7},
    {"CDBrowser", "VideoPath", "C:\\MEDIA\\VIDEO", 7},
    {"Settings", "EffectsSample1", "", 7},
    {"Settings", "EffectsSample2", "", 7},
    {"Settings", "TemplateDirectory", Dir::Template, 7},
    {"Settings", "ResourceDirectory", Dir::Resource, 7},
    {"Settings", "TranslationFile", Dir::Translation, 7},
    {"Settings", "WidgetDirectory", Dir::Widget, 7},
    {"Settings", "HtmlPreviewDirectory", Dir::HtmlPreview, 7},
    {"Settings", "CourseWizardDirectory", Dir::CourseWizard, 7},
    {"DistribWiz", "WebExeDest", "C:\\", 7},
    {"DistribWiz", "ExeDest", "C:\\", 7},
    {"DistribWiz", "FtpAddress", "ftp.example.com/courses", 7},
    {"DistribWiz", "FtpUser", "anonymous", 7},
    {"DistribWiz", "FtpPassword", "guest@example.com", 7 | kSettingSecret},
    {"DistribWiz", "EmailAddress", "someone@example.com", 7},
    {"DistribWiz", "SMTPServer", "mail", 7},
    {"DistribWiz", "UserName", "username", 7},
    {"DistribWiz", "Password", "tulipmar", 7 | kSettingSecret},
    {"Scoring", "SMTPServer", "", 7},
    {"Scoring", "FtpProxy", "", 7},
};

// Spells out the expected paths instead of calling BuildDirectoryDefaults, so a mistake there
// cannot cancel itself out in the comparison. The names are appended directly, which relies on the
// program directory ending in '/'.
std::string DirDefault(Dir d) {
  const std::string p = GetProgramDirectory();
  switch (d) {
    case Dir::Template: return p + "TEMPLATE";
    case Dir::Resource: return p + "Resources";
    case Dir::Translation: return p + "Resources/Translation.dat";
    case Dir::Widget: return p + "Widgets";
    case Dir::HtmlPreview: return p + "HtmlPreview";
    case Dir::CourseWizard: return p + "CourseWizard";
    case Dir::None: break;
  }
  return "";
}

}  // namespace

// Walks both lists from head to tail against the tables, then loads a second time without
// unloading in between.
TEST_F(Settings, AllSettingsAreListedInTableOrderWithTheirDefaults) {
  LoadAppSettings();
  size_t i = 0;
  for (CIntSetting* s = g_SettingsRegistry.GetFirstIntSetting(); s; s = s->GetNext(), ++i) {
    // Stops the test before it reads past the table if the list is too long or runs in a circle. A
    // list that is too short is caught by the count after the loop.
    ASSERT_LT(i, std::size(kIntRows));
    const Row& r = kIntRows[i];
    EXPECT_EQ(s->GetSection(), r.section) << i;
    EXPECT_EQ(s->GetKey(), r.key) << i;
    // Only the default is compared here, not the current value: start-up sets StripJSWhiteSpace to
    // 1 although its default is 0. The string loop below can compare both, since start-up leaves
    // the string values at their defaults on an empty profile.
    EXPECT_EQ(s->GetDefault(), std::get<int32_t>(r.def)) << r.key;
    EXPECT_EQ(s->GetFlags(), r.flags) << r.key;
    EXPECT_EQ(s->GetId(), -1);
    // Checks both link directions at once: the predecessor's next must lead back to this setting,
    // and a setting without a predecessor must be the head of the list.
    EXPECT_EQ(s->GetPrevious() ? s->GetPrevious()->GetNext() : g_SettingsRegistry.GetFirstIntSetting(), s);
  }
  EXPECT_EQ(i, 37u);
  // Comparing addresses also ties the last row to its variable, which section and key texts alone
  // would not prove.
  EXPECT_EQ(g_SettingsRegistry.GetLastIntSetting(), &g_DistribWizWebHtml);

  i = 0;
  for (CStringSetting* s = g_SettingsRegistry.GetFirstStringSetting(); s; s = s->GetNext(), ++i) {
    ASSERT_LT(i, std::size(kStringRows));
    const Row& r = kStringRows[i];
    EXPECT_EQ(s->GetSection(), r.section) << i;
    EXPECT_EQ(s->GetKey(), r.key) << i;
    std::string def = std::holds_alternative<Dir>(r.def) ? DirDefault(std::get<Dir>(r.def)) : std::get<const char*>(r.def);
    EXPECT_EQ(s->GetDefault(), def) << r.key;
    EXPECT_EQ(s->GetValue(), def) << r.key;
    EXPECT_EQ(s->GetFlags(), r.flags) << r.key;
    EXPECT_EQ(s->GetPrevious() ? s->GetPrevious()->GetNext() : g_SettingsRegistry.GetFirstStringSetting(), s);
  }
  EXPECT_EQ(i, 26u);
  EXPECT_EQ(g_SettingsRegistry.GetLastStringSetting(), &g_ScoringFtpProxy);
  // The listed settings are static objects, so a registry that owned them would call delete on
  // memory that did not come from new.
  EXPECT_EQ(g_SettingsRegistry.OwnsSettings(), 0);
  EXPECT_EQ(g_ButtonAppletClass, "hwbutton24.class");

  // Loading again relinks the same settings rather than adding them twice.
  LoadAppSettings();
  i = 0;
  // The limit of 100 ends the loop if relinking made a circle; the count would then be 100 and the
  // check against 37 fails.
  for (CIntSetting* s = g_SettingsRegistry.GetFirstIntSetting(); s && i < 100; s = s->GetNext()) ++i;
  EXPECT_EQ(i, 37u);
}

// Reading a default must not store it. The one value expected in the file is StripJSWhiteSpace,
// which start-up changes from 0 to 1 and which its write-on-change flag saves at once.
TEST_F(Settings, AFreshProfileGetsOnlyWhatStartUpChanges) {
  LoadAppSettings();
  EXPECT_EQ(g_GridGridSize.GetValue(), 5);
  EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 1);
  EXPECT_STREQ(g_DistribWizPassword.GetBuffer(), "tulipmar");
  auto stored = Stored();
  // The fallback -1 differs from both 0 and 1, so an absent value cannot be taken for a stored
  // one.
  EXPECT_EQ(stored->GetInt(Key("Debug"), "StripJSWhiteSpace", -1), 1);
  EXPECT_EQ(stored->ValueNames(Key("Debug")), std::vector<std::string>{"StripJSWhiteSpace"});
  for (const char* section : {"Editor", "Markers", "TechSupport", "Grid", "Settings", "DistribWiz", "Scoring"})
    EXPECT_TRUE(stored->ValueNames(Key(section)).empty()) << section;
}

// Grid sizes below 1 are raised to 1, so 0 and -3 both become 1 while 1 and 7 stay.
// StripJSWhiteSpace ends as 1 whatever was stored, be it 0, 5 or -1.
TEST_F(Settings, StartUpCorrectsGridSizeAndStripJSWhiteSpace) {
  struct Case {
    int32_t storedGrid, grid;
    int32_t storedStrip;
  };
  const Case cases[] = {{0, 1, 0}, {-3, 1, 5}, {1, 1, 1}, {7, 7, -1}};
  for (const Case& c : cases) {
    FreshProfile();
    platform::WriteProfileInt("Grid", "GridSize", c.storedGrid);
    platform::WriteProfileInt("Debug", "StripJSWhiteSpace", c.storedStrip);
    LoadAppSettings();
    EXPECT_EQ(g_GridGridSize.GetValue(), c.grid) << c.storedGrid;
    // The corrected value must be in the file as well as in memory. No case uses -99, so it shows
    // up only if the value is absent.
    EXPECT_EQ(Stored()->GetInt(Key("Grid"), "GridSize", -99), c.grid) << c.storedGrid;
    EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 1);
    EXPECT_EQ(Stored()->GetInt(Key("Debug"), "StripJSWhiteSpace", -99), 1);
  }
}

TEST_F(Settings, StoredValuesAreRead) {
  platform::WriteProfileInt("Markers", "Height", -33);
  platform::WriteProfileString("Editor", "DefaultFont", "Times New Roman");
  // kSettingSecret stops writing, not reading: a password already in the profile still replaces
  // the default.
  platform::WriteProfileString("DistribWiz", "Password", "stored");
  platform::WriteProfileString("Markers", "Italic", "1");  // a value of the wrong type: default
  LoadAppSettings();
  EXPECT_EQ(g_MarkersHeight.GetValue(), -33);
  EXPECT_STREQ(g_EditorDefaultFont.GetBuffer(), "Times New Roman");
  EXPECT_EQ(g_DistribWizPassword.GetValue(), "stored");
  EXPECT_EQ(g_MarkersItalic.GetValue(), 0);
}

// The template and course wizard folders fall back to their defaults when the stored path does not
// exist, and the replacement is written to the profile. The other four paths are kept as stored
// even if nothing is there.
TEST_F(Settings, OnlyTemplateAndCourseWizardFoldersAreReplacedWhenMissing) {
  std::string existing = testenv::MakeTempDir("folder");
  // A plain file serves as the stored template directory in the second case and is kept, so the
  // check is for existence, not for being a folder.
  std::string file = existing + "/Translation.dat";
  std::ofstream(file) << "x";
  const std::string missing = existing + "/missing";
  struct Case {
    CStringSetting* setting;
    const char* key;
    std::string stored;
    std::string expected;
  };
  const Case cases[] = {
      {&g_SettingsTemplateDirectory, "TemplateDirectory", existing, existing},
      {&g_SettingsTemplateDirectory, "TemplateDirectory", file, file},
      {&g_SettingsTemplateDirectory, "TemplateDirectory", missing, DirDefault(Dir::Template)},
      {&g_SettingsCourseWizardDirectory, "CourseWizardDirectory", existing, existing},
      {&g_SettingsCourseWizardDirectory, "CourseWizardDirectory", missing, DirDefault(Dir::CourseWizard)},
      {&g_SettingsResourceDirectory, "ResourceDirectory", missing, missing},
      {&g_SettingsTranslationFile, "TranslationFile", missing, missing},
      {&g_SettingsWidgetDirectory, "WidgetDirectory", missing, missing},
      {&g_SettingsHtmlPreviewDirectory, "HtmlPreviewDirectory", missing, missing},
  };
  for (const Case& c : cases) {
    FreshProfile();
    platform::WriteProfileString("Settings", c.key, c.stored);
    LoadAppSettings();
    EXPECT_EQ(c.setting->GetValue(), c.expected) << c.key << " " << c.stored;
    EXPECT_EQ(Stored()->GetString(Key("Settings"), c.key, ""), c.expected) << c.key << " " << c.stored;
  }
}

// Needs no fixture, since it only builds paths from a given text. The "/" case shows that no
// second slash is added: "/" gives "/TEMPLATE", not "//TEMPLATE".
TEST(SettingsDefaults, FoldersBelowTheProgramFolder) {
  struct Case {
    std::string programDir;
    DirectoryDefaults expected;
  };
  const Case cases[] = {
      {"/opt/corvane/",
       {"/opt/corvane/TEMPLATE", "/opt/corvane/Resources", "/opt/corvane/Resources/Translation.dat",
        "/opt/corvane/Widgets", "/opt/corvane/HtmlPreview", "/opt/corvane/CourseWizard"}},
      {"/", {"/TEMPLATE", "/Resources", "/Resources/Translation.dat", "/Widgets", "/HtmlPreview", "/CourseWizard"}},
  };
  for (const Case& c : cases) {
    DirectoryDefaults d = BuildDirectoryDefaults(c.programDir);
    EXPECT_EQ(d.templateDirectory, c.expected.templateDirectory);
    EXPECT_EQ(d.resourceDirectory, c.expected.resourceDirectory);
    EXPECT_EQ(d.translationFile, c.expected.translationFile);
    EXPECT_EQ(d.widgetDirectory, c.expected.widgetDirectory);
    EXPECT_EQ(d.htmlPreviewDirectory, c.expected.htmlPreviewDirectory);
    EXPECT_EQ(d.courseWizardDirectory, c.expected.courseWizardDirectory);
  }
}

// An assignment is compared with the value in memory, not with the one in the file.
TEST_F(Settings, AssignmentsWriteOnlyChangedValues) {
  LoadAppSettings();
  // Values written behind the settings' back show whether an assignment wrote.
  platform::WriteProfileInt("Grid", "GridSize", 42);
  platform::WriteProfileString("Editor", "DefaultFont", "sentinel");

  // Memory still holds 5 while the file holds 42. Assigning 5 is no change, so 42 staying in the
  // file proves that nothing was written.
  g_GridGridSize = 5;  // the current value
  EXPECT_EQ(Stored()->GetInt(Key("Grid"), "GridSize", 0), 42);
  // Both assignment overloads are tried, as each must skip the write for an equal text.
  g_EditorDefaultFont = "Arial";
  g_EditorDefaultFont = std::string("Arial");
  EXPECT_EQ(Stored()->GetString(Key("Editor"), "DefaultFont", ""), "sentinel");

  // A real change overwrites the 42 stored meanwhile: the last writer wins.
  g_GridGridSize = 6;
  EXPECT_EQ(Stored()->GetInt(Key("Grid"), "GridSize", 0), 6);
  g_EditorDefaultFont = "arial";  // only the letter case differs
  EXPECT_EQ(Stored()->GetString(Key("Editor"), "DefaultFont", ""), "arial");
  g_MarkersDefaultFont = "Courier";  // written on change although not at the end of the run
  EXPECT_EQ(Stored()->GetString(Key("Markers"), "DefaultFont", ""), "Courier");
  // A null pointer is stored as an empty text. The fallback "x" tells a stored empty value from
  // one that is absent.
  g_EditorDefaultFont = static_cast<const char*>(nullptr);
  EXPECT_EQ(Stored()->GetString(Key("Editor"), "DefaultFont", "x"), "");
}

// The inner scope makes the local destructors run before the checks, so writes on change and
// writes at destruction are both covered.
TEST_F(Settings, SettingsWithoutSectionKeyOrFlagsLeaveTheProfileAlone) {
  {
    CIntSetting noKey, noSection, readOnly;
    noKey.Define(3, "", "Sec", 7);
    noSection.Define(3, "Key", "", 7);
    // Without flags 1 and 4 the changed value stays in memory, both at the assignment and at
    // destruction.
    readOnly.Define(3, "ReadOnly", "Sec", kSettingReadOnDefine);
    noKey = 4;
    noSection = 4;
    readOnly = 4;
    CStringSetting text;
    text.Define("a", "", "Sec", 7);
    text = "b";
  }
  EXPECT_TRUE(Stored()->ValueNames(Key("Sec")).empty());
  EXPECT_TRUE(Stored()->ValueNames(Key("")).empty());

  // Before LoadAppSettings a setting is inert: no key, section "Settings", no flags.
  EXPECT_EQ(g_GridGridSize.GetKey(), "");
  // Holds only because TearDown unloads the settings after each fixture test; a test that left
  // them loaded would make these checks depend on the test order.
  EXPECT_EQ(g_GridGridSize.GetSection(), "Settings");
  EXPECT_EQ(g_GridGridSize.GetFlags(), 0u);
  g_GridGridSize = 9;
  g_GridGridSize.Save();
  // No section at all may appear, so neither the assignment nor the explicit Save reached the
  // profile.
  EXPECT_TRUE(Stored()->SubKeys("").empty());
}

// A destroyed setting writes only a change of its own that the profile has not taken yet: with
// the exit flag and no write on change. What another writer stored meanwhile stays.
TEST_F(Settings, DestroyedSettingsWriteOnlyChangesTheProfileHasNotTaken) {
  {
    CIntSetting atExit, notAtExit, unchanged, writtenAtOnce;
    // Flags 6 is 2 + 4: read on define and write at exit, but no write on change. The assigned 2
    // therefore stays pending until the destructor stores it.
    atExit.Define(1, "AtExit", "Sec", 6);
    notAtExit.Define(1, "NotAtExit", "Sec", 2);
    // Has the exit flag but is never assigned, so it has nothing pending and the other writer's 50
    // survives.
    unchanged.Define(1, "Unchanged", "Sec", 6);
    // Flags 7 stores the 2 at the assignment, which leaves nothing pending. When the other writer
    // then puts 60 there, the destructor must not bring the 2 back.
    writtenAtOnce.Define(1, "AtOnce", "Sec", 7);
    CStringSetting text;
    text.Define("a", "Text", "Sec", 6);
    atExit = 2;
    notAtExit = 2;
    writtenAtOnce = 2;
    text = "b";
    // Another writer, after this one's changes.
    platform::WriteProfileInt("Sec", "Unchanged", 50);
    platform::WriteProfileInt("Sec", "AtOnce", 60);
  }
  // Read only after the scope has closed, because the pending values reach the file in the
  // destructors.
  const testenv::ProfileText file = testenv::ReadProfileFile(profile_);
  // The expected texts carry the file's type prefix, dword for integers and sz for strings; an
  // empty text means the value is absent.
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {{"AtExit", "dword:2"}, {"NotAtExit", ""}, {"Unchanged", "dword:50"}, {"AtOnce", "dword:60"},
               {"Text", "sz:b"}};
  for (const auto& c : cases) EXPECT_EQ(testenv::ProfileValue(file, "Sec", c.name), c.stored) << c.name;
}

TEST_F(Settings, AnEndOfRunKeepsWhatChangedBehindTheSettingsBack) {
  // A child process loads the settings, changes some, then the profile changes behind their
  // back and the child ends normally: its static settings write nothing over those values.
  EXPECT_EXIT(
      {
        ::setenv("CORVANE_KEEP_TEST_FILES", "1", 1);  // the child must not remove the scratch folder
        LoadAppSettings();
        g_MarkersDefaultFont = "Courier";
        g_ViewToolTips = 1;
        g_DistribWizPassword = "secret-one";
        g_DistribWizFtpPassword = "secret-two";
        platform::WriteProfileInt("Grid", "GridSize", 77);
        platform::WriteProfileInt("View", "ToolTips", 0);
        platform::WriteProfileString("Markers", "DefaultFont", "changed");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child's assignments never reach this process's memory, so the file is the only evidence.
  // The child ends through std::exit because that runs the destructors of static objects, which is
  // where a setting would write at the end of the run.
  const testenv::ProfileText file = testenv::ReadProfileFile(profile_);
  // ToolTips shows the rule: the child assigns 1, which is stored at once, then 0 is written
  // behind the setting. Nothing is pending at exit, so 0 stays.
  const struct {
    const char* section;
    const char* name;
    const char* stored;
  } cases[] = {
      {"Grid", "GridSize", "dword:77"},
      {"View", "ToolTips", "dword:0"},
      {"Markers", "DefaultFont", "sz:changed"},
      // Never changed in the run: never written.
      {"Markers", "Weight", ""},
      {"Settings", "TranslationFile", ""},
      {"Debug", "SlowMotionDelay", ""},
      // Changed by the start-up itself, at once.
      {"Debug", "StripJSWhiteSpace", "dword:1"},
      // Passwords never reach the profile file.
      {"DistribWiz", "Password", ""},
      {"DistribWiz", "FtpPassword", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(testenv::ProfileValue(file, c.section, c.name), c.stored) << c.name;
  // Searching the whole file also finds a password stored under an unexpected name. The list holds
  // the two values the child assigned and the two defaults from the table.
  std::string text = FileText();
  for (const char* secret : {"secret-one", "secret-two", "tulipmar", "guest@example.com"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// Two copies of the program share one profile: each changes settings of its own, a person edits
// the file while both run, then both end. Every value stays as its last writer left it.
TEST_F(Settings, TwoCopiesAndAHandEditKeepEveryonesValues) {
  using testenv::ProfileSectionKey;
  // Seeded as file text before either copy starts, so both load GridSize 7 and ToolTips 0 and
  // their later assignments count as changes.
  testenv::ProfileText before;
  before[ProfileSectionKey("Grid")]["GridSize"] = "dword:7";
  before[ProfileSectionKey("View")]["ToolTips"] = "dword:0";
  ASSERT_TRUE(testenv::WriteProfileFile(profile_, before));
  // A local copy lets the lambda capture the path by value instead of capturing the fixture.
  const std::string profile = profile_;
  // Start-up of a copy: the store must point at the shared file before LoadAppSettings reads it.
  const auto begin = [profile] {
    ProfileStore::Instance().Reopen(profile);
    LoadAppSettings();
  };
  // The first copy has two actions and is stepped twice, the second has one, so all three changes
  // are made before the hand edit below.
  testenv::ChildCopy first(begin, {[] { g_GridGridSize = 9; }, [] { g_ScoringDefaultCorrectScore = 3; }});
  testenv::ChildCopy second(begin, {[] { g_ViewToolTips = 1; }});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(first.Step());
  ASSERT_TRUE(first.Step());
  ASSERT_TRUE(second.Step());

  // The edit writes the whole file back from this snapshot, so the snapshot must already contain
  // the copies' changes; otherwise the edit itself would drop them. The two assertions make sure
  // of that.
  testenv::ProfileText edited = testenv::ReadProfileFile(profile_);
  ASSERT_EQ(testenv::ProfileValue(edited, "Grid", "GridSize"), "dword:9");
  ASSERT_EQ(testenv::ProfileValue(edited, "View", "ToolTips"), "dword:1");
  // The person edits values neither copy touched, and one the first copy changed before.
  edited[ProfileSectionKey("Markers")]["Weight"] = "dword:700";
  edited[ProfileSectionKey("Grid")]["SnapToGrid"] = "dword:0";
  edited[ProfileSectionKey("Editor")]["DefaultFont"] = "sz:Courier";
  // The first copy stored 3 here. Its end must not put the 3 back over the edited 4.
  edited[ProfileSectionKey("Scoring")]["DefaultCorrectScore"] = "dword:4";
  ASSERT_TRUE(testenv::WriteProfileFile(profile_, edited));

  // Both copies have to end before the file is read, since their writes at exit are what could
  // overwrite the edit.
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(second.Finish(), 0);
  const testenv::ProfileText after = testenv::ReadProfileFile(profile_);
  // The two rows with an empty text were changed by nobody, so ending a copy must not add their
  // defaults to the file.
  const struct {
    const char* section;
    const char* name;
    const char* stored;
  } cases[] = {
      {"Grid", "GridSize", "dword:9"},     {"View", "ToolTips", "dword:1"},
      {"Markers", "Weight", "dword:700"},  {"Grid", "SnapToGrid", "dword:0"},
      {"Editor", "DefaultFont", "sz:Courier"}, {"Scoring", "DefaultCorrectScore", "dword:4"},
      {"Editor", "DefaultFontSize", ""},   {"Scoring", "DefaultIncorrectScore", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(testenv::ProfileValue(after, c.section, c.name), c.stored) << c.name;
}

TEST_F(Settings, PasswordsAreMaskedAndKeptInMemoryOnly) {
  LoadAppSettings();
  EXPECT_TRUE(g_DistribWizPassword.IsSecret());
  EXPECT_TRUE(g_DistribWizFtpPassword.IsSecret());
  EXPECT_FALSE(g_DistribWizUserName.IsSecret());
  g_DistribWizPassword = "new password";
  EXPECT_EQ(g_DistribWizPassword.GetValue(), "new password");
  // The 12 characters of the new password show as eight asterisks, so the mask does not follow the
  // length of the value.
  EXPECT_EQ(g_DistribWizPassword.GetDisplayValue(), "********");
  EXPECT_EQ(g_DistribWizUserName.GetDisplayValue(), "username");
  // Even an explicit Save must leave a password out of the profile, not just the write on change.
  g_DistribWizPassword.Save();
  // has_value tells an absent value from one stored as an empty text.
  EXPECT_FALSE(Stored()->GetValue(Key("DistribWiz"), "Password").has_value());
}

namespace {
// Counts its own destruction. The base destructor is virtual, so deleting through a CIntSetting
// pointer still arrives here; the counter must outlive the object.
struct CountingInt : CIntSetting {
  explicit CountingInt(int* deleted) : deleted_(deleted) {}
  ~CountingInt() override { ++*deleted_; }
  int* deleted_;
};
// The same counter for the string list, which the registry deletes separately from the integers.
struct CountingString : CStringSetting {
  explicit CountingString(int* deleted) : deleted_(deleted) {}
  ~CountingString() override { ++*deleted_; }
  int* deleted_;
};
}  // namespace

// Runs without the fixture, so the settings are defined with flags 0: they neither read nor write
// whatever profile the process has open.
TEST(SettingsRegistry, OwnershipLinksAndLookups) {
  int deleted = 0;
  {
    CSettingsRegistry owning;
    EXPECT_EQ(owning.OwnsSettings(), 1);
    EXPECT_EQ(owning.FindIntSetting(-1), nullptr);
    // Handed over to the owning registry below, so the test must not delete these three itself.
    auto* a = new CountingInt(&deleted);
    auto* b = new CountingInt(&deleted);
    auto* s = new CountingString(&deleted);
    a->Define(1, "Alpha", "", 0);
    b->Define(2, "Beta", "", 0);
    s->Define("x", "Text", "", 0);
    owning.AddIntSetting(a);
    owning.AddIntSetting(b);
    owning.AddStringSetting(s);
    EXPECT_EQ(owning.GetFirstIntSetting(), a);
    EXPECT_EQ(owning.GetLastIntSetting(), b);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetPrevious(), a);
    EXPECT_EQ(owning.FindIntSetting("Beta"), b);
    EXPECT_EQ(owning.FindIntSetting("beta"), nullptr);  // keys compare exactly
    EXPECT_EQ(owning.FindIntSetting(-1), a);            // every id is -1: the first
    EXPECT_EQ(owning.FindStringSetting("Text"), s);
    EXPECT_EQ(owning.FindStringSetting(7), nullptr);
  }
  // Two integers and one string: the end of the scope deleted both lists, each setting once.
  EXPECT_EQ(deleted, 3);

  // Lives on the stack, so only a registry that does not own its settings may list it. Its own
  // destructor runs after the last check, which is why the count is still 3 there.
  CountingInt kept(&deleted);
  {
    CSettingsRegistry notOwning;
    notOwning.SetOwnsSettings(0);
    notOwning.AddIntSetting(&kept);
  }
  EXPECT_EQ(deleted, 3);
}

// Letter case and a trailing blank both count as differences, and a null text equals an empty
// string.
TEST(SettingsText, IsStringEqualComparesExactly) {
  EXPECT_TRUE(IsStringEqual("Arial", std::string("Arial")));
  EXPECT_FALSE(IsStringEqual("arial", std::string("Arial")));
  EXPECT_FALSE(IsStringEqual("Arial ", std::string("Arial")));
  EXPECT_TRUE(IsStringEqual(nullptr, std::string()));
}
