/*
 * Exercises the template manager, its Add Group dialog, the thumbnail list and the preview cache
 * against real files in temporary folders. The helpers write groups and small bitmaps, then drive
 * the dialog: InitAndScan steps the folder scan by hand, so most dialog tests don't depend on the
 * timer. Message boxes are answered by scoped objects that must be alive before the box opens, and
 * the modal Add Group dialog by a queued timer shot. Expectations cover both the widgets and what
 * is left on disk.
 */
#include "publishing/qt/TemplateManagerDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/testing/DibPictures.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/testing/EventLoop.h"
#include "images/DibUtilities.h"
#include "images/Image.h"
#include "platform/MessageBox.h"
#include "publishing/TemplateTestSupport.h"
#include "publishing/qt/AddGroupDlg.h"
#include "publishing/qt/TemplateThumbnailList.h"
#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace {

using templatetest::PageValuesTemplate;
using templatetest::WriteTextFile;

// A width x height BMP of one colour (0xRRGGBB).
void WriteThumbnailBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb) {
  dibtest::DibSpec s;
  s.width = width;
  s.height = height;
  // A BMP row is padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16,
  // while 48 needs 144 and gets no padding.
  const int32_t stride = ((width * 3 + 3) / 4) * 4;
  s.data.assign(static_cast<size_t>(stride * height), '\0');
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      char* p = &s.data[static_cast<size_t>(y * stride + x * 3)];
      // Pixels are stored blue, green, red, so the lowest byte of rgb goes first: 0x3060C0 is
      // written as C0, 60, 30.
      p[0] = static_cast<char>(rgb & 0xFF);
      p[1] = static_cast<char>((rgb >> 8) & 0xFF);
      p[2] = static_cast<char>((rgb >> 16) & 0xFF);
    }
  const std::vector<uint8_t> dib = dibtest::Dib(s);
  ASSERT_EQ(images::SaveDibFile(path, dib), 1) << path;
}

// One template of a group: its file, its name and its thumbnail (with that colour when given).
struct ManagerTemplate {
  // A null thumbnail or a colour of 0 means that no picture file is written, so black can't be
  // asked for. A thumbnail named without a colour leaves a template that refers to a missing
  // picture.
  const char* file;
  const char* name;
  const char* thumbnail;
  uint32_t colour = 0;
};

// Lays out a group as the dialog expects it on disk. The description after the name's line break
// stays empty, and a group without templates has just its GROUP.DAT.
void WriteGroup(const std::string& root, const std::string& folder, const std::string& name,
                const std::vector<ManagerTemplate>& templates) {
  std::filesystem::create_directories(root + "/" + folder);
  WriteTextFile(root + "/" + folder + "/GROUP.DAT", name + "\r\n");
  for (const ManagerTemplate& t : templates) {
    WriteTextFile(root + "/" + folder + "/" + t.file, PageValuesTemplate({{t.name, t.thumbnail}}));
    if (t.thumbnail && t.colour) WriteThumbnailBmp(root + "/" + folder + "/" + t.thumbnail, 48, 36, t.colour);
  }
}

// Brings the dialog to life without showing it and lets the whole folder scan run.
void InitAndScan(CTemplateManagerDlg& dlg) {
  // Initialization starts the scan, and the loop then calls the steps directly, so no event loop
  // is needed. Message boxes that the scan may open must be answered by the caller's scope.
  dlg.EnsureInitialized();
  while (dlg.IsScanning()) dlg.ScanStep();
}

// Gives the row in the list, or -1 when the text is absent or there is no list. The group's index
// is in the item's Qt::UserRole instead.
int RowOfGroup(CTemplateManagerDlg& dlg, const char* text) {
  QListWidget* list = dlg.GroupList();
  for (int row = 0; list && row < list->count(); ++row)
    if (list->item(row)->text() == QString::fromLatin1(text)) return row;
  return -1;
}

int ItemOfLabel(CTemplateThumbnailList& list, const std::string& label) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemLabel(i) == label) return i;
  return -1;
}

void SelectGroup(CTemplateManagerDlg& dlg, const char* text) {
  const int row = RowOfGroup(dlg, text);
  // A failed ASSERT leaves this helper alone, not the calling test, which goes on with the old
  // selection.
  ASSERT_GE(row, 0) << text;
  dlg.GroupList()->setCurrentRow(row);  // the selection change fills the thumbnails
}

// Answers the Add Group dialog that is about to run modally: types the name (the folder follows)
// and presses OK. A dialog that does not come is not waited for beyond a few tries.
void AnswerAddGroup(const QString& name, int tries = 200) {
  // Has to be queued before the dialog opens, because DoModal does not return until it is
  // answered. Each try waits 5 ms, so the 200 retries after the first add up to about one second.
  QTimer::singleShot(5, [name, tries] {
    auto* dlg = dynamic_cast<CAddGroupDlg*>(QApplication::activeModalWidget());
    // The active modal widget is either absent or of another type as long as the Add Group dialog
    // is not up, and both cases lead to another try.
    if (!dlg) {
      if (tries > 0) AnswerAddGroup(name, tries - 1);
      return;
    }
    dlg->Item<QLineEdit>(res::IDC_ADD_GROUP_NAME)->setText(name);
    dlg->Item<QPushButton>(res::IDOK)->click();
  });
}

std::string ItemText(CTemplateDialog& dlg, int id) { return dlg.GetDlgItemText(id); }

// A control that doesn't exist counts as disabled.
bool Enabled(CTemplateDialog& dlg, int id) {
  QWidget* w = dlg.GetDlgItem(id);
  return w && w->isEnabled();
}

}  // namespace

// Walks through the link between the two fields: the folder copies the name until it has been
// edited, and from then on it is left alone. OK depends on the name being filled.
TEST(AddGroupDialog, TheFolderFollowsTheNameUntilItIsEdited) {
  CAddGroupDlg dlg;
  dlg.EnsureInitialized();
  auto* name = dlg.Item<QLineEdit>(res::IDC_ADD_GROUP_NAME);
  auto* folder = dlg.Item<QLineEdit>(res::IDC_ADD_GROUP_DIRECTORY);
  ASSERT_TRUE(name && folder);
  EXPECT_FALSE(Enabled(dlg, res::IDOK));
  name->setText("Sales");
  EXPECT_EQ(ItemText(dlg, res::IDC_ADD_GROUP_DIRECTORY), "Sales");
  EXPECT_TRUE(Enabled(dlg, res::IDOK));
  // This edit breaks the link, so "Marketing" below no longer reaches the folder.
  folder->setText("Custom");
  name->setText("Marketing");
  EXPECT_EQ(ItemText(dlg, res::IDC_ADD_GROUP_DIRECTORY), "Custom");
  // Emptying the name takes OK away again but does not bring the link back or clear the folder.
  name->setText("");
  EXPECT_FALSE(Enabled(dlg, res::IDOK));
  EXPECT_EQ(ItemText(dlg, res::IDC_ADD_GROUP_DIRECTORY), "Custom");

  // The folder typed first stays, and OK waits for a name.
  CAddGroupDlg first;
  first.EnsureInitialized();
  first.Item<QLineEdit>(res::IDC_ADD_GROUP_DIRECTORY)->setText("TRAINING");
  EXPECT_FALSE(Enabled(first, res::IDOK));
  first.Item<QLineEdit>(res::IDC_ADD_GROUP_NAME)->setText("Training");
  EXPECT_TRUE(Enabled(first, res::IDOK));
  EXPECT_EQ(ItemText(first, res::IDC_ADD_GROUP_DIRECTORY), "TRAINING");
  // UpdateData(1) moves the texts from the fields into the members, which are checked next.
  ASSERT_TRUE(first.UpdateData(1));
  EXPECT_EQ(first.m_strGroupName, "Training");
  EXPECT_EQ(first.m_strDirectory, "TRAINING");
  EXPECT_EQ(first.m_strDescription, "");
}

// With m_bMainGroup set before initialization, name and folder are filled in and locked, so OK is
// available without any typing.
TEST(AddGroupDialog, TheMainGroupOpensFixed) {
  CAddGroupDlg dlg;
  dlg.m_bMainGroup = 1;
  dlg.EnsureInitialized();
  EXPECT_EQ(ItemText(dlg, res::IDC_ADD_GROUP_NAME), "Main");
  EXPECT_EQ(ItemText(dlg, res::IDC_ADD_GROUP_DIRECTORY), "Main");
  EXPECT_FALSE(Enabled(dlg, res::IDC_ADD_GROUP_NAME));
  EXPECT_FALSE(Enabled(dlg, res::IDC_ADD_GROUP_DIRECTORY));
  EXPECT_TRUE(Enabled(dlg, res::IDOK));
  QWidget* description = dlg.GetDlgItem(res::IDC_ADD_GROUP_DESCRIPTION);
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(description->isHidden());
}

TEST(TemplateManager, AFolderWithoutMainAsksForTheMainGroupFirst) {
  // The templates folder does not exist yet: the main group's folder is made inside it.
  const std::string root = testenv::MakeTempDir("tmnomain") + "/templates";
  {
    // Two answers are used up in order: the first for the notice that a group is needed, the
    // second for the Add Group dialog.
    testing_support::ScopedAnswers answers("ok,ok");
    // The answered boxes and dialogs are written to stderr, and capturing it lets the test compare
    // the order in which they came.
    testing::internal::CaptureStderr();
    CTemplateManagerDlg dlg;
    dlg.m_strTemplateDirectory = root;
    InitAndScan(dlg);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t asked = log.find("You must first create a template group.");
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_LT(asked, log.find("dialog: Add Group -> ok")) << log;
    // The main group goes through the same CreateGroup path as others; with no description, just
    // the name and its line break are written.
    EXPECT_EQ(templatetest::ReadTextFile(root + "/Main/GROUP.DAT"), "Main\r\n");
    EXPECT_EQ(templatetest::ReadTextFile(root + "/Main/BLANK.CXF"),
              "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"Blank\"; };\n    };\n};\n");
    // The scan found the new group; the list was emptied before it.
    ASSERT_EQ(dlg.GroupList()->count(), 1);
    EXPECT_EQ(dlg.GroupList()->item(0)->text(), "Main");
    EXPECT_EQ(dlg.Groups().GetGroupCount(), 1);
    SelectGroup(dlg, "Main");
    // The one template is the BLANK.CXF written on creation, and its label comes from the page
    // value inside that file.
    ASSERT_EQ(dlg.ThumbnailList()->GetItemCount(), 1);
    EXPECT_EQ(dlg.ThumbnailList()->GetItemLabel(0), "Blank");
  }
  // Cancelled, the dialog stays with what the scan finds.
  const std::string other = testenv::MakeTempDir("tmcancel");
  WriteGroup(other, "SALES", "Sales", {});
  // The notice is accepted and the Add Group dialog cancelled, so no folder is made and the scan
  // still runs.
  testing_support::ScopedAnswers answers("ok,cancel");
  CTemplateManagerDlg dlg;
  // Here the directory already ends in a slash, elsewhere it doesn't; the dialog adds one just
  // when it is missing.
  dlg.m_strTemplateDirectory = other + "/";
  InitAndScan(dlg);
  EXPECT_FALSE(std::filesystem::exists(other + "/Main"));
  ASSERT_EQ(dlg.GroupList()->count(), 1);
  EXPECT_EQ(dlg.GroupList()->item(0)->text(), "Sales");
}

// Uses three groups so that the deleted one has a neighbour on both sides: the group before it
// must keep its index and the one after it must move down.
TEST(TemplateManager, DeletingTheMiddleGroupRenumbersTheLast) {
  const std::string root = testenv::MakeTempDir("tmdelgroup");
  WriteGroup(root, "MAIN", "Main", {});
  WriteGroup(root, "SALES", "Sales", {{"S.CXF", "Pitch", nullptr}});
  WriteGroup(root, "ZOO", "Zoo", {});
  // The deletion leaves sub-folders alone, so this one keeps SALES from being removed and brings
  // up the error box.
  std::filesystem::create_directories(root + "/SALES/keep");
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  InitAndScan(dlg);
  ASSERT_EQ(dlg.GroupList()->count(), 3);
  SelectGroup(dlg, "Sales");
  EXPECT_TRUE(Enabled(dlg, res::IDC_TEMPLATE_MANAGER_DELETE_GROUP));
  EXPECT_EQ(dlg.ThumbnailList()->GetItemCount(), 1);
  {
    // Answering No must leave the list as it was; the inner scope ends this capture before the Yes
    // run starts its own.
    testing_support::CapturedMessages boxes(platform::kIdNo);
    dlg.DeleteGroup();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Delete group 'Sales'? Are you sure?");
    EXPECT_EQ(dlg.GroupList()->count(), 3);
  }
  testing_support::CapturedMessages boxes(platform::kIdYes);
  dlg.DeleteGroup();
  ASSERT_EQ(dlg.GroupList()->count(), 2);
  EXPECT_EQ(dlg.Groups().GetGroupCount(), 2);
  const int zoo = RowOfGroup(dlg, "Zoo");
  ASSERT_GE(zoo, 0);
  // Zoo was loaded as group 2. With group 1 gone, m_groups holds it at 1, and the number stored in
  // its item has to agree or a selection would open the wrong group.
  EXPECT_EQ(dlg.GroupList()->item(zoo)->data(Qt::UserRole).toInt(), 1);
  EXPECT_EQ(*dlg.Groups().GetGroupName(1), "Zoo");
  EXPECT_EQ(dlg.GroupList()->item(RowOfGroup(dlg, "Main"))->data(Qt::UserRole).toInt(), 0);
  // Nothing is selected after a deletion, so the delete button goes grey and the thumbnails are
  // emptied.
  EXPECT_FALSE(Enabled(dlg, res::IDC_TEMPLATE_MANAGER_DELETE_GROUP));
  EXPECT_EQ(dlg.ThumbnailList()->GetItemCount(), 0);
  // The files went; a sub-folder keeps the folder, which is said.
  EXPECT_FALSE(std::filesystem::exists(root + "/SALES/GROUP.DAT"));
  EXPECT_FALSE(std::filesystem::exists(root + "/SALES/S.CXF"));
  // The first box is the question, the second the failure to remove the folder.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Can't remove group 'Sales'");
}

TEST(TemplateManager, DeletingATemplateTakesItsPicturesAndFolder) {
  const std::string root = testenv::MakeTempDir("tmdeltpl");
  WriteGroup(root, "MAIN", "Main",
             {{"INTRO.CXF", "Intro", "INTRO.BMP", 0x3060C0}, {"QUIZ.CXF", "Quiz", "QUIZ.BMP", 0xC06030}});
  // The lower-case name checks that a picture is found whatever its case: the dialog looks for
  // "INTRO" plus ".JPG".
  WriteTextFile(root + "/MAIN/intro.jpg", "not looked at");
  std::filesystem::create_directories(root + "/MAIN/INTRO");
  // Puts a file into the folder that shares the template's stem, so that removing it has to empty
  // it first.
  WriteTextFile(root + "/MAIN/INTRO/title.bmp", "x");
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  InitAndScan(dlg);
  SelectGroup(dlg, "Main");
  CTemplateThumbnailList& list = *dlg.ThumbnailList();
  ASSERT_EQ(list.GetItemCount(), 2);
  // The item is looked up by its label, so the test does not depend on the order of the
  // thumbnails.
  list.SetSelectedItem(ItemOfLabel(list, "Intro"));
  testing_support::CapturedMessages boxes(platform::kIdYes);
  dlg.DeleteTemplate();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Delete this Template?");
  for (const char* gone : {"INTRO.CXF", "INTRO.BMP", "intro.jpg", "INTRO"})
    EXPECT_FALSE(std::filesystem::exists(root + "/MAIN/" + gone)) << gone;
  for (const char* kept : {"QUIZ.CXF", "QUIZ.BMP", "GROUP.DAT"})
    EXPECT_TRUE(std::filesystem::exists(root + "/MAIN/" + kept)) << kept;
  // The view is refilled from disk after the deletion, so the remaining item moves up to position
  // 0.
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemLabel(0), "Quiz");
}

TEST(TemplateManager, OkHandsBackTheChosenTemplateAndTheGroup) {
  const std::string root = testenv::MakeTempDir("tmok");
  WriteGroup(root, "MAIN", "Main", {});
  WriteGroup(root, "SALES", "Sales", {{"PITCH.CXF", "Pitch", "PITCH.BMP", 0x208020}});
  {
    CTemplateManagerDlg dlg;
    dlg.m_strTemplateDirectory = root;
    // Set before the scan, this is the group to select; after OK the same member carries the
    // selected group's name back.
    dlg.m_strWantedGroup = "Sales";
    InitAndScan(dlg);
    // The wanted group was selected as the scan found it.
    ASSERT_NE(dlg.GroupList()->currentItem(), nullptr);
    EXPECT_EQ(dlg.GroupList()->currentItem()->text(), "Sales");
    ASSERT_EQ(dlg.ThumbnailList()->GetItemCount(), 1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), platform::kIdOk);
    // A group is selected but no thumbnail, so the template path stays empty while the group is
    // still returned.
    EXPECT_EQ(dlg.m_strChosenTemplate, "");
    EXPECT_EQ(dlg.m_strWantedGroup, "Sales");
  }
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  dlg.m_strWantedGroup = "sales";  // matched exactly only
  InitAndScan(dlg);
  // The comparison is exact, so "sales" does not match "Sales" and no entry may be both current
  // and selected after the scan.
  EXPECT_EQ(dlg.GroupList()->currentItem() && dlg.GroupList()->currentItem()->isSelected(), false);
  SelectGroup(dlg, "Sales");
  dlg.ThumbnailList()->SetSelectedItem(0);
  dlg.accept();
  // The root was given without a slash; the path shows the one added at initialization, the
  // group's folder and the template's file name.
  EXPECT_EQ(dlg.m_strChosenTemplate, root + "/SALES/PITCH.CXF");
  EXPECT_EQ(dlg.m_strWantedGroup, "Sales");
}

// Lets the real timer drive the scan instead of calling ScanStep, with a folder that is no group
// and a loose file mixed in.
TEST(TemplateManager, TheScanRunsOnTheWindowTimerAFolderATick) {
  const std::string root = testenv::MakeTempDir("tmtimer");
  WriteGroup(root, "MAIN", "Main", {});
  WriteGroup(root, "SALES", "Sales", {});
  std::filesystem::create_directories(root + "/NOTAGROUP");  // no GROUP.DAT: said and skipped
  WriteTextFile(root + "/loose.txt", "a file is no group");
  testing_support::CapturedMessages boxes;
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  dlg.EnsureInitialized();
  ASSERT_TRUE(dlg.IsScanning());
  EXPECT_TRUE(dlg.IsTimerRunning(CTemplateManagerDlg::kScanTimer));
  // No event has been processed since initialization, so no tick has arrived and the list is still
  // empty.
  EXPECT_EQ(dlg.GroupList()->count(), 0);
  // Running the event loop delivers the ticks. The scan ends itself after the last entry, and the
  // timer has to be gone with it.
  ASSERT_TRUE(testing_support::RunUntil([&] { return !dlg.IsScanning(); }));
  EXPECT_FALSE(dlg.IsTimerRunning(CTemplateManagerDlg::kScanTimer));
  ASSERT_EQ(dlg.GroupList()->count(), 2);
  EXPECT_EQ(dlg.GroupList()->item(0)->text(), "Main");
  EXPECT_EQ(dlg.GroupList()->item(1)->text(), "Sales");
  // One box, for the folder without GROUP.DAT; the loose file is passed over without a message
  // because it is not a directory.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, root + "/NOTAGROUP/GROUP.DAT was not found.");
}

TEST(TemplateManager, HelpOpensTheContents) {
  const std::string root = testenv::MakeTempDir("tmhelp");
  WriteGroup(root, "MAIN", "Main", {});
  std::vector<HelpRequest> asked;
  // The handler captures a local vector by reference, so it is taken out again below, before the
  // test returns.
  SetHelpHandler([&](const HelpRequest& r) { asked.push_back(r); });
  {
    CTemplateManagerDlg dlg;
    dlg.m_strTemplateDirectory = root;
    InitAndScan(dlg);
    auto* help = dlg.Item<QPushButton>(res::IDC_TEMPLATE_MANAGER_HELP);
    ASSERT_NE(help, nullptr);
    help->click();
  }
  SetHelpHandler(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].command, HelpCommand::Finder);
}

// Runs the whole unattended path: the create command is posted at initialization, the new group is
// written, and the dialog then posts its own cancel.
TEST(TemplateManager, CreateGroupOnlyMakesTheGroupAndCloses) {
  const std::string root = testenv::MakeTempDir("tmcreateonly");
  WriteGroup(root, "MAIN", "Main", {});
  testing_support::CapturedMessages boxes;
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  dlg.m_bCreateGroupOnly = 1;
  // Queued ahead of Create, since the Add Group dialog opens from a posted command and would then
  // wait for an answer.
  AnswerAddGroup("Sales");
  ASSERT_TRUE(dlg.Create());
  EXPECT_TRUE(testing_support::RunUntil([&] { return !dlg.isVisible(); }));
  EXPECT_TRUE(boxes.boxes.empty());
  // The dialog closes through its cancel path even though the group was made, so callers can't
  // tell success from this result.
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
  EXPECT_EQ(templatetest::ReadTextFile(root + "/Sales/GROUP.DAT"), "Sales\r\n");
  EXPECT_TRUE(std::filesystem::exists(root + "/Sales/BLANK.CXF"));
  // Closing stops the scan, whether or not it had reached the last folder.
  EXPECT_FALSE(dlg.IsScanning());
}

TEST(TemplateManager, AGroupFolderMustLieInTheTemplatesFolder) {
  const std::string base = testenv::MakeTempDir("tmescape");
  const std::string root = base + "/templates";
  WriteGroup(root, "MAIN", "Main", {});
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  InitAndScan(dlg);
  // The folder follows the typed name.
  testing_support::CapturedMessages boxes;
  // Two of the names contain a slash and the third is the parent folder itself; each must be
  // refused with the same box as a folder that can't be made.
  for (const char* name : {"../outside", "a/b", ".."}) {
    SCOPED_TRACE(name);
    AnswerAddGroup(name);
    EXPECT_FALSE(dlg.CreateGroup(0));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Can't create directory '" + root + "/" + name + "'");
  }
  // A name that is one folder deep is made.
  const size_t shown = boxes.boxes.size();
  AnswerAddGroup("Plain");
  EXPECT_TRUE(dlg.CreateGroup(0));
  EXPECT_EQ(boxes.boxes.size(), shown);
  EXPECT_TRUE(std::filesystem::exists(root + "/Plain/GROUP.DAT"));
  // The refused "../outside" would have landed beside the templates folder, so that is where its
  // absence is checked.
  EXPECT_FALSE(std::filesystem::exists(base + "/outside"));
}

TEST(TemplateManager, CancelIsDisabledWhenNotAllowed) {
  const std::string root = testenv::MakeTempDir("tmcancel2");
  WriteGroup(root, "MAIN", "Main", {});
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  dlg.m_bAllowCancel = 0;
  InitAndScan(dlg);
  EXPECT_FALSE(Enabled(dlg, res::IDCANCEL));
  EXPECT_FALSE(dlg.IsScanning());
}

// ---------------------------------------------------------------------------------------------

TEST(PreviewWindowCache, TheHundredAndFirstPreviewDropsTheOldest) {
  const std::string dir = testenv::MakeTempDir("pwcache");
  WriteThumbnailBmp(dir + "/t.bmp", 4, 4, 0x808080);
  QWidget parent;
  CPreviewWindowCache cache;
  cache.SetParentWnd(&parent);
  // The loop runs from 0 up to and including kMaxWindows, which makes 101 windows. The last one
  // pushes out key 0, so 100 remain, from key 1 at the front to key 100 at the end.
  for (int key = 0; key <= CPreviewWindowCache::kMaxWindows; ++key) ASSERT_NE(cache.GetWindow(dir + "/t.bmp", key), nullptr);
  ASSERT_EQ(cache.GetCount(), 100);
  EXPECT_EQ(cache.GetKeyAt(0), 1);
  EXPECT_EQ(cache.GetKeyAt(99), 100);
  // Asked again, the same pair is the same window; the dropped one is made anew.
  images::CImage* kept = cache.GetWindow(dir + "/t.bmp", 50);
  // With key 0 gone, key 50 sits at position 49. Asking for it must not create a second window.
  EXPECT_EQ(kept, cache.GetImageAt(49));
  // Key 0 comes back as the newest entry at position 99, and key 1, now the oldest, is dropped,
  // which leaves key 2 in front.
  ASSERT_NE(cache.GetWindow(dir + "/t.bmp", 0), nullptr);
  EXPECT_EQ(cache.GetCount(), 100);
  EXPECT_EQ(cache.GetKeyAt(0), 2);
  EXPECT_EQ(cache.GetKeyAt(99), 0);
  // Only the first item's preview realizes its palette in the foreground.
  EXPECT_EQ(cache.GetImageAt(99)->m_bBackgroundPalette, 0);
  EXPECT_EQ(cache.GetImageAt(0)->m_bBackgroundPalette, 1);
  EXPECT_EQ(cache.GetImageAt(0)->m_bContextMenu, 0);
  EXPECT_EQ(cache.GetWindowAt(0)->parentWidget(), &parent);
  EXPECT_TRUE(cache.GetWindowAt(0)->testAttribute(Qt::WA_TransparentForMouseEvents));
  // A picture that cannot be loaded makes no window.
  EXPECT_EQ(cache.GetWindow(dir + "/missing.bmp", 7), nullptr);
  // A failed load must not push out an entry, so key 2 is still at the front.
  EXPECT_EQ(cache.GetKeyAt(0), 2);
  cache.RemoveWindow(2);
  EXPECT_EQ(cache.GetCount(), 99);
  EXPECT_EQ(cache.GetKeyAt(0), 3);
  cache.Clear();
  EXPECT_EQ(cache.GetCount(), 0);
  // The windows are children of parent, so an empty child list shows that Clear destroyed them
  // instead of just forgetting them.
  EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

// Counts the picture files behind the items: two items that name the same file share an entry,
// which goes away with the last of them.
TEST(TemplateThumbnailList, ItemsWithOneThumbnailShareItsEntry) {
  CTemplateThumbnailList list;
  EXPECT_EQ(list.AddItem("/t/a.bmp", "First", 0), 0);
  EXPECT_EQ(list.AddItem("/t/a.bmp", "Second", 1), 1);
  EXPECT_EQ(list.AddItem("/t/b.bmp", "Third", 2), 2);
  EXPECT_EQ(list.GetPictureFileCount(), 2);
  // Three items have the positions 0 to 2, so 3 is out of range and nothing is removed.
  EXPECT_FALSE(list.RemoveItem(3));
  ASSERT_TRUE(list.RemoveItem(0));
  // "First" is gone but "Second" still uses a.bmp, so both files remain. Removing position 0 again
  // takes "Second", and with it the last use of a.bmp.
  EXPECT_EQ(list.GetPictureFileCount(), 2);
  ASSERT_TRUE(list.RemoveItem(0));
  EXPECT_EQ(list.GetPictureFileCount(), 1);
  EXPECT_EQ(list.GetItemImage(0), 2);
  EXPECT_EQ(list.GetItemLabel(0), "Third");
  // Past the last item the image number reads as -1.
  EXPECT_EQ(list.GetItemImage(1), -1);
  EXPECT_TRUE(list.ResetContent());
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetPictureFileCount(), 0);
}

TEST(TemplateThumbnailList, AnUnloadableThumbnailLeavesLabelAndBackground) {
  const std::string dir = testenv::MakeTempDir("tlunload");
  WriteThumbnailBmp(dir + "/good.bmp", 8, 6, 0x2040C0);
  CTemplateThumbnailList list;
  list.resize(400, 300);
  list.SetImageSize(80, 60, 16, 16);
  list.AddItem(dir + "/none.bmp", "Lost", 0);
  list.AddItem(dir + "/good.bmp", "Found", 1);
  list.show();
  QApplication::processEvents();
  // Grabbing forces a paint, during which the preview windows are made and placed; the picture
  // compared below is taken after that.
  list.grab();  // the layout pass
  const QImage shot = list.viewport()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QColor background = list.palette().color(QPalette::Base);
  const QRect lost = list.PreviewRect(list.ItemRect(0)), found = list.PreviewRect(list.ItemRect(1));
  ASSERT_FALSE(lost.isEmpty());
  // The picture that can't be loaded gets no window, so its area shows the list's plain background
  // while the item keeps its place.
  EXPECT_EQ(list.PreviewCache().FindWindow(0), nullptr);
  ASSERT_NE(list.PreviewCache().FindWindow(1), nullptr);
  EXPECT_EQ(list.PreviewCache().FindWindow(1)->geometry(), found);
  EXPECT_TRUE(list.PreviewCache().FindWindow(1)->isVisible());
  EXPECT_EQ(shot.pixelColor(lost.center()), background);
  EXPECT_EQ(shot.pixelColor(found.center()), QColor(0x20, 0x40, 0xC0));
  // The label is drawn below the empty picture.
  int inked = 0;
  // Covers the strip from just below the preview to just above the item's bottom edge, across the
  // preview's width.
  const QRect label(lost.left(), lost.bottom() + 1, lost.width(), list.ItemRect(0).bottom() - lost.bottom() - 2);
  for (int y = label.top(); y <= label.bottom(); ++y)
    for (int x = label.left(); x <= label.right(); ++x)
      if (shot.pixelColor(x, y) != background) ++inked;
  // Fonts differ between systems, so the test asks for some pixels that differ from the
  // background, not for a particular shape.
  EXPECT_GT(inked, 0);
}

// Eight items in a 200 by 150 view don't fit at once, so the last one starts out of sight.
TEST(TemplateThumbnailList, PreviewsScrolledOutOfViewAreHiddenNotDestroyed) {
  const std::string dir = testenv::MakeTempDir("tlscroll");
  WriteThumbnailBmp(dir + "/t.bmp", 8, 6, 0x808080);
  CTemplateThumbnailList list;
  list.resize(200, 150);
  list.SetImageSize(80, 60, 16, 16);
  for (int i = 0; i < 8; ++i) list.AddItem(dir + "/t.bmp", "Item " + std::to_string(i), i);
  list.show();
  list.grab();  // the layout pass
  list.grab();
  ASSERT_NE(list.PreviewCache().FindWindow(0), nullptr);
  EXPECT_TRUE(list.PreviewCache().FindWindow(0)->isVisible());
  EXPECT_EQ(list.PreviewCache().FindWindow(7), nullptr) << "items out of view cost no picture";
  // The pointer is kept to show after scrolling that the cache still holds the same window, merely
  // hidden, and did not make a new one.
  QWidget* first = list.PreviewCache().FindWindow(0);
  // Jumping to the end brings item 7 into view, and the grab that follows creates its preview and
  // hides the first.
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
  list.grab();
  EXPECT_EQ(list.PreviewCache().FindWindow(0), first);
  EXPECT_FALSE(first->isVisible());
  ASSERT_NE(list.PreviewCache().FindWindow(7), nullptr);
  EXPECT_TRUE(list.PreviewCache().FindWindow(7)->isVisible());
}

// Checks the assembled dialog by its pixels: the thumbnails of the selected group must show up in
// the right places with their own colours.
TEST(TemplateManager, Screenshot) {
  const std::string root = testenv::MakeTempDir("tmdemo");
  WriteGroup(root, "MAIN", "Main", {{"BLANK.CXF", "Blank", nullptr}});
  WriteGroup(root, "SALES", "Sales",
             {{"COVER.CXF", "Cover page", "COVER.BMP", 0x2E6BB8},
              {"AGENDA.CXF", "Agenda", "AGENDA.BMP", 0x3C9A4B},
              {"QUIZ.CXF", "Closing quiz", "QUIZ.BMP", 0xC8532D}});
  CTemplateManagerDlg dlg;
  dlg.m_strTemplateDirectory = root;
  dlg.m_strWantedGroup = "Sales";
  // The scan is finished before the window is shown, so the wanted group is already selected and
  // no timer tick can change the picture.
  InitAndScan(dlg);
  ASSERT_TRUE(dlg.Create());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The first grab lays the thumbnails out, and the events after it let the new preview windows
  // settle before the grab that is examined.
  dlg.grab();  // the thumbnails' layout pass
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QImage shot = dlg.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(dlg.GroupList()->count(), 2);
  CTemplateThumbnailList& list = *dlg.ThumbnailList();
  ASSERT_EQ(list.GetItemCount(), 3);
  // Each thumbnail shows its own picture.
  const QPoint origin = list.viewport()->mapTo(&dlg, QPoint(0, 0));
  const std::pair<const char*, uint32_t> colours[] = {{"Cover page", 0x2E6BB8}, {"Agenda", 0x3C9A4B}, {"Closing quiz", 0xC8532D}};
  for (const auto& [label, colour] : colours) {
    const int i = ItemOfLabel(list, label);
    ASSERT_GE(i, 0) << label;
    const QPoint centre = list.PreviewRect(list.ItemRect(i)).center() + origin;
    EXPECT_EQ(shot.pixelColor(centre), QColor::fromRgb(colour)) << label;
  }
  // The picture is written to disk just when the environment variable names a folder; otherwise
  // the test ends with the colour checks.
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/template-manager.png")));
  }
}
