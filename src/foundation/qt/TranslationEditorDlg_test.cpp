#include "foundation/qt/TranslationEditorDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/Settings.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/TranslateWindow.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/ChildWindows.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace {

constexpr res::ControlTemplate kEditorControls[] = {
    {res::ControlKind::Static, res::IDC_STATIC, "First label", 7, 9, 40, 8},
    {res::ControlKind::Edit, 1001, "typed", 50, 7, 100, 14},
    {res::ControlKind::Static, res::IDC_STATIC, "Second label", 7, 40, 80, 8},
    {res::ControlKind::PushButton, 1, "OK", 46, 60, 50, 14},
};
constexpr res::DialogTemplate kEditorTemplate{207, "Course Name", 160, 80, kEditorControls};

// A fresh table and a translation file of its own for each test.
class TranslationEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TranslationTable.RemoveAll();
    file_ = testenv::MakeTempDir("translation") + "/Translation.dat";
    g_SettingsTranslationFile = file_;
  }
  void TearDown() override { g_TranslationTable.RemoveAll(); }

  std::vector<std::string> Rows(const CTranslationEditorDlg& editor) const {
    std::vector<std::string> rows;
    QListWidget* list = editor.SourceList();
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }

  std::string file_;
};

}  // namespace

TEST_F(TranslationEditor, RecordsTheShownTextsAsSourcesAndListsThem) {
  g_TranslationTable.Set(0, 100, 5, "another dialog");
  CTemplateDialog parent(&kEditorTemplate, nullptr);
  parent.EnsureInitialized();
  CTranslationEditorDlg editor(&parent);
  editor.m_dialogId = 207;
  editor.EnsureInitialized();

  // Both statics share id 65535: one key, the last captured wins.
  EXPECT_EQ(Rows(editor), (std::vector<std::string>{"207-0\tCourse Name", "207-1\tOK", "207-1001\ttyped",
                                                    "207-65535\tSecond label"}));
  EXPECT_EQ(g_TranslationTable.GetSize(), 5);
  QListWidget* list = editor.SourceList();
  for (int i = 0; i < list->count(); ++i) {
    const int index = list->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(g_TranslationTable.GetAt(index).m_dialogId, 207);
    EXPECT_EQ(g_TranslationTable.GetAt(index).m_language, 0);
  }
  ASSERT_EQ(editor.LanguageBox()->count(), 1);
  EXPECT_EQ(editor.LanguageBox()->currentText(), "Chinese");
  EXPECT_EQ(editor.windowTitle(), "Translation Editor");
}

TEST_F(TranslationEditor, PickingASourceShowsItsTranslationOrNothing) {
  g_TranslationTable.Set(1, 207, 1001, "getippt");
  CTemplateDialog parent(&kEditorTemplate, nullptr);
  parent.EnsureInitialized();
  CTranslationEditorDlg editor(&parent);
  editor.m_dialogId = 207;
  editor.EnsureInitialized();
  editor.SourceList()->setCurrentRow(2);  // 207-1001
  EXPECT_EQ(editor.TranslationBox()->text(), "getippt");
  EXPECT_EQ(editor.m_current.m_controlId, 1001);
  editor.SourceList()->setCurrentRow(1);  // 207-1, no translation yet
  EXPECT_EQ(editor.TranslationBox()->text(), "");
}

TEST_F(TranslationEditor, ApplyStoresLanguageOneAndWritesTheFile) {
  CTemplateDialog parent(&kEditorTemplate, nullptr);
  parent.EnsureInitialized();
  CTranslationEditorDlg editor(&parent);
  editor.m_dialogId = 207;
  editor.EnsureInitialized();

  // Nothing picked: nothing stored.
  editor.TranslationBox()->setText("lost");
  editor.OnApply();
  EXPECT_EQ(g_TranslationTable.Find(1, 207, 0), -1);

  editor.SourceList()->setCurrentRow(0);
  editor.TranslationBox()->setText("Kursname");
  qobject_cast<QAbstractButton*>(editor.GetDlgItem(res::IDC_TRANSLATION_APPLY))->click();
  ASSERT_GE(g_TranslationTable.Find(1, 207, 0), 0);
  EXPECT_STREQ(g_TranslationTable.GetText(g_TranslationTable.Find(1, 207, 0)), "Kursname");

  CTranslationTable onDisk;
  ASSERT_EQ(onDisk.Load(file_), 1);
  EXPECT_EQ(onDisk.ToFileBytes(), g_TranslationTable.ToFileBytes());

  // After the editor, the dialog shows its translation.
  TranslateWindow(&parent, 1, 207);
  EXPECT_EQ(parent.windowTitle(), "Kursname");
}

TEST_F(TranslationEditor, OkAppliesAndCancelKeepsOnlyTheCapturedSources) {
  struct Case { const char* answers; int result; bool stored; };
  const Case cases[] = {{"text=Titel", platform::kIdOk, true}, {"cancel", platform::kIdCancel, false}};
  for (const Case& c : cases) {
    g_TranslationTable.RemoveAll();
    testing_support::ScopedAnswers answers(c.answers);
    CTemplateDialog parent(&kEditorTemplate, nullptr);
    parent.EnsureInitialized();
    CTranslationEditorDlg editor(&parent);
    editor.m_dialogId = 207;
    editor.EnsureInitialized();
    editor.SourceList()->setCurrentRow(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(editor.DoModal(), c.result) << c.answers;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_TranslationTable.Find(1, 207, 0) >= 0, c.stored) << c.answers;
    EXPECT_GE(g_TranslationTable.Find(0, 207, 1001), 0) << c.answers;
  }
}

TEST_F(TranslationEditor, SecondOpeningKeepsOneEntryPerKeyWithTheTextsThenShown) {
  g_TranslationTable.Set(1, 207, 0, "Kursname");
  CTemplateDialog parent(&kEditorTemplate, nullptr);
  parent.EnsureInitialized();
  TranslateWindow(&parent, 1, 207);
  for (int round = 0; round < 2; ++round) {
    CTranslationEditorDlg editor(&parent);
    editor.m_dialogId = 207;
    editor.EnsureInitialized();
  }
  EXPECT_EQ(g_TranslationTable.GetSize(), 5);
  EXPECT_STREQ(g_TranslationTable.GetText(g_TranslationTable.Find(0, 207, 0)), "Kursname");
}

TEST_F(TranslationEditor, EmptyTranslationIsStoredAndChangesNothing) {
  CTemplateDialog parent(&kEditorTemplate, nullptr);
  parent.EnsureInitialized();
  CTranslationEditorDlg editor(&parent);
  editor.m_dialogId = 207;
  editor.EnsureInitialized();
  editor.SourceList()->setCurrentRow(1);
  editor.TranslationBox()->setText("");
  editor.OnApply();
  const int index = g_TranslationTable.Find(1, 207, 1);
  ASSERT_GE(index, 0);
  EXPECT_STREQ(g_TranslationTable.GetText(index), "");
  TranslateWindow(&parent, 1, 207);
  EXPECT_EQ(parent.GetDlgItemText(1), "OK");
}

TEST_F(TranslationEditor, PasswordTypedIntoTheDialogNeverReachesTheFile) {
  static constexpr res::ControlTemplate kLogin[] = {
      {res::ControlKind::Static, 1000, "Password:", 7, 9, 40, 8},
      {res::ControlKind::Edit, 1001, "", 50, 7, 100, 14, res::kPassword},
      {res::ControlKind::Edit, 1002, "learner", 50, 27, 100, 14},
      {res::ControlKind::PushButton, 1, "OK", 46, 60, 50, 14},
  };
  static constexpr res::DialogTemplate kLoginTemplate{208, "Log In", 160, 80, kLogin};
  CTemplateDialog parent(&kLoginTemplate, nullptr);
  parent.EnsureInitialized();
  qobject_cast<QLineEdit*>(parent.GetDlgItem(1001))->setText("s3cr3t-Tulip");
  CTranslationEditorDlg editor(&parent);
  editor.m_dialogId = 208;
  editor.EnsureInitialized();

  EXPECT_EQ(g_TranslationTable.Find(0, 208, 1001), -1);
  EXPECT_GE(g_TranslationTable.Find(0, 208, 1002), 0) << "ordinary fields are still captured";
  for (const std::string& row : Rows(editor)) EXPECT_EQ(row.find("s3cr3t"), std::string::npos) << row;

  editor.SourceList()->setCurrentRow(0);
  editor.TranslationBox()->setText("Anmelden");
  editor.OnApply();
  const std::string bytes = [&] {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos);
  EXPECT_NE(bytes.find("Anmelden"), std::string::npos);
}

TEST_F(TranslationEditor, SaveReplacesTheFileWhole) {
  // Another name for the file (a hard link) keeps the old content: the new file took its place
  // instead of being written over it, and nothing else is left in the folder.
  g_TranslationTable.Set(1, 207, 0, "Erste Fassung");
  ASSERT_EQ(g_TranslationTable.Save(file_), 1);
  const std::string folder = file_.substr(0, file_.find_last_of('/'));
  ASSERT_EQ(::link(file_.c_str(), (folder + "/before").c_str()), 0);
  g_TranslationTable.Set(1, 207, 0, "Zweite Fassung");
  ASSERT_EQ(g_TranslationTable.Save(file_), 1);
  CTranslationTable before, after;
  ASSERT_EQ(before.Load(folder + "/before"), 1);
  ASSERT_EQ(after.Load(file_), 1);
  EXPECT_STREQ(before.GetText(before.Find(1, 207, 0)), "Erste Fassung");
  EXPECT_STREQ(after.GetText(after.Find(1, 207, 0)), "Zweite Fassung");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
}

TEST(TranslateWindow, ChildWithoutIdTakesTheCaptionsTranslation) {
  CTranslationTable table;
  table.Set(1, 50, 0, "Caption");
  table.Set(1, 50, 7, "Seven");
  table.Set(0, 50, 7, "source only");
  QWidget window;
  auto* noId = new QLabel("no id", &window);
  auto* seven = new QLabel("seven", &window);
  platform::SetWindowId(seven, 7);
  auto* eight = new QLabel("eight", &window);
  platform::SetWindowId(eight, 8);
  TranslateWindow(&window, 1, 50, table);
  EXPECT_EQ(window.windowTitle(), "Caption");
  EXPECT_EQ(noId->text(), "Caption");
  EXPECT_EQ(seven->text(), "Seven");
  EXPECT_EQ(eight->text(), "eight");
  TranslateWindow(&window, 0, 50, table);
  EXPECT_EQ(seven->text(), "source only");
}
