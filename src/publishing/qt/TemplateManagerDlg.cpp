/*
 * Runs a modal dialog over a folder of template groups, where a group is one sub-folder with a
 * GROUP.DAT and its template files. OnInitDialog empties the lists and starts a scan; timer ticks
 * then feed ScanStep, which loads one folder entry at a time into m_groups and the group list.
 * List rows and group indexes are separate numbers, joined by the index stored in an item's
 * Qt::UserRole, so a change to m_groups must be matched there. Selecting a group refills the
 * thumbnails from disk, and creating or deleting changes the disk as well as the lists. List
 * changes made by the code block the list's signals and call the needed refreshes by hand.
 */
#include "publishing/qt/TemplateManagerDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <filesystem>
#include <system_error>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/Files.h"
#include "foundation/TextUtil.h"
#include "foundation/qt/AppHelp.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "publishing/qt/AddGroupDlg.h"
#include "publishing/qt/TemplateThumbnailList.h"
#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"
#include "storage/File.h"

namespace {

constexpr uint32_t kMsgNoGroup = 37210;
constexpr uint32_t kMsgCreateFolder = 37211;
constexpr uint32_t kMsgDeleteGroup = 37212;
constexpr uint32_t kMsgRemoveGroup = 37213;
constexpr uint32_t kMsgDeleteTemplate = 37214;

constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

// Writes the bytes as they are; a failure is of no consequence to the caller.
void WriteGroupFile(const std::string& path, const std::string& bytes) {
  CFile file;
  if (file.Open(path, CFile::modeCreate | CFile::modeWrite)) file.Write(bytes.data(), bytes.size());
}

// Deletes the plain files directly in folder (not its sub-folders), then the folder; false when
// any of it failed.
bool RemoveFolderFiles(const std::string& folder) {
  std::error_code error;
  bool ok = true;
  // If the folder can't be opened, error is set and the loop runs zero times, which the check
  // after it turns into false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code kind;
    // A sub-folder that is left in place keeps the folder from being empty, so the last remove
    // fails and the caller gets false.
    if (entry.is_directory(kind)) continue;
    std::error_code removed;
    if (!std::filesystem::remove(entry.path(), removed)) ok = false;
  }
  if (error) return false;
  std::error_code removed;
  // The folder's removal is tried before ok is looked at, so it is attempted even after a file
  // could not be deleted.
  return std::filesystem::remove(folder, removed) && ok;
}

}  // namespace

CTemplateManagerDlg::CTemplateManagerDlg(QWidget* parent) : CAppDialog(res::IDD_TEMPLATE_MANAGER, parent) {}

CTemplateManagerDlg::~CTemplateManagerDlg() { StopScan(); }

QListWidget* CTemplateManagerDlg::GroupList() const { return Item<QListWidget>(res::IDC_TEMPLATE_MANAGER_GROUPS); }

// The part under m_bInitialized builds the controls and runs once; the rest resets the dialog's
// state and starts a new scan on a later initialization too.
BOOL CTemplateManagerDlg::OnInitDialog() {
  if (!m_bInitialized) {
    CAppDialog::OnInitDialog();
    // The thumbnails take the room between the group list and the buttons.
    QListWidget* groups = GroupList();
    QWidget* ok = GetDlgItem(res::IDOK);
    m_pThumbnails = new CTemplateThumbnailList(this);
    platform::SetWindowId(m_pThumbnails, res::IDC_TEMPLATE_MANAGER_THUMBNAILS);
    if (groups && ok) {
      // Half the list's left margin serves as the gap on both sides. With a list from 20 to 199
      // and OK starting at 400, the gap is 10, the thumbnails start at 209 and are 400 - 10 - 199
      // - 10 = 181 wide.
      const int gap = groups->geometry().left() / 2;
      m_pThumbnails->setGeometry(groups->geometry().right() + gap, groups->geometry().top(),
                                 ok->geometry().left() - gap - groups->geometry().right() - gap,
                                 groups->geometry().height());
    }
    m_pThumbnails->show();
    // A click on the entry that is current but not selected changes the selection and not the
    // current row: the selection is what the dialog follows.
    if (groups) {
      QObject::disconnect(groups, &QListWidget::currentRowChanged, nullptr, nullptr);
      QObject::connect(groups, &QListWidget::itemSelectionChanged, this,
                       [this] { OnCommand(res::IDC_TEMPLATE_MANAGER_GROUPS, kLbnSelChange); });
    }
  }
  if (!m_bAllowCancel)
    if (QWidget* cancel = GetDlgItem(res::IDCANCEL)) cancel->setEnabled(false);
  // Paths are built by plain concatenation, so the directory must end in a slash before anything
  // below uses it: "t/" plus "Sales" gives "t/Sales".
  AppendCharIfMissing(m_strTemplateDirectory, '/');
  // This comes before the lists are emptied because it may add a group to them. The scan then
  // finds that group again on disk, so it is listed once.
  EnsureMainGroup();
  m_pThumbnails->ResetContent();
  if (QListWidget* groups = GroupList()) {
    // Clearing could otherwise report a selection change, and OnSelChangeGroup would wipe
    // m_strWantedGroup before the scan had a chance to match it.
    const QSignalBlocker quiet(groups);
    groups->clear();
  }
  m_strChosenTemplate.clear();
  m_groups.SetTemplateDirectory(&m_strTemplateDirectory);
  UpdateDeleteButton();
  StartScan();
  // The command is posted, not called, so that the modal Add Group dialog opens after this
  // initialization has returned.
  if (m_bCreateGroupOnly)
    platform::PostToWindow(this, [this] { OnCommand(res::IDC_TEMPLATE_MANAGER_CREATE_GROUP, kBnClicked); });
  m_bInitialized = 1;
  return 1;
}

void CTemplateManagerDlg::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_TEMPLATE_MANAGER_CREATE_GROUP:
      if (code == kBnClicked) CreateGroup(0);
      return;
    case res::IDC_TEMPLATE_MANAGER_DELETE_GROUP:
      if (code == kBnClicked) DeleteGroup();
      return;
    case res::IDC_TEMPLATE_MANAGER_DELETE_TEMPLATE:
      if (code == kBnClicked) DeleteTemplate();
      return;
    case res::IDC_TEMPLATE_MANAGER_HELP:
      if (code == kBnClicked) OnHelp();
      return;
    case res::IDC_TEMPLATE_MANAGER_GROUPS:
      if (code == kLbnSelChange) OnSelChangeGroup();
      return;
    default:
      CAppDialog::OnCommand(id, code);
  }
}

void CTemplateManagerDlg::OnHelp() { WinHelp(HelpRequest{HelpCommand::Finder, 0}); }

// The outcome of CreateGroup is not looked at: when the user cancels, the dialog carries on with
// whatever groups the scan finds.
void CTemplateManagerDlg::EnsureMainGroup() {
  if (TemplateGroupFolderExists(m_strTemplateDirectory, "MAIN")) return;
  AppMessageBox(kMsgNoGroup, "You must first create a template group.", platform::kMbOk | platform::kMbIconInformation);
  // The group folder goes into the templates folder, which must therefore exist first.
  MakeDirectoryLevels(m_strTemplateDirectory);
  CreateGroup(1);
}

BOOL CTemplateManagerDlg::CreateGroup(BOOL mainGroup) {
  CAddGroupDlg dialog(this);
  dialog.m_bMainGroup = mainGroup ? 1 : 0;
  if (dialog.DoModal() != platform::kIdOk) return 0;
  const int index = m_groups.AddGroup(&dialog.m_strGroupName, &dialog.m_strDescription, &dialog.m_strDirectory,
                                      nullptr, nullptr, nullptr);
  if (index < 0) return 0;
  const int row = AddGroupToList(index);
  if (QListWidget* groups = GroupList()) {
    // The change is kept quiet because OnSelChangeGroup would try to load the group from a folder
    // that is made further down. The delete button is refreshed by hand instead.
    const QSignalBlocker quiet(groups);
    groups->setCurrentRow(row);
  }
  UpdateDeleteButton();
  const std::string folder = m_strTemplateDirectory + dialog.m_strDirectory;
  // A group is one folder directly in the templates folder; a name that leads anywhere else is
  // refused like a folder that cannot be made.
  const std::string& typed = dialog.m_strDirectory;
  // "Sales" passes; "a/b" and "../outside" fail on the slash, and ".." fails by comparison. An
  // empty name would mean the templates folder itself.
  const bool oneLevel = !typed.empty() && typed != "." && typed != ".." && typed.find('/') == std::string::npos;
  // The test for one level stands first, so MakeDirectory is not reached with a refused name.
  if (!oneLevel || !MakeDirectory(folder.c_str())) {
    AppMessageBoxF(kMsgCreateFolder, kErrorBox, "Can't create directory '%s'", folder.c_str());
    return 0;
  }
  // GROUP.DAT holds the name, a CR LF and then the description, which may be empty: "Sales" alone
  // gives "Sales\r\n".
  WriteGroupFile(JoinPath(folder, "GROUP.DAT"), dialog.m_strGroupName + "\r\n" + dialog.m_strDescription);
  WriteGroupFile(JoinPath(folder, "BLANK.CXF"), kBlankTemplateText);
  // Posting the cancel lets this call return 1 to its caller before the dialog closes.
  if (m_bCreateGroupOnly) platform::PostToWindow(this, [this] { OnCancel(); });
  return 1;
}

// Returns the new entry's row, or -1 when the list or the group's name is missing. The row is not
// the group index; use SelectedGroup to get from an entry to its group.
int CTemplateManagerDlg::AddGroupToList(int groupIndex) {
  QListWidget* groups = GroupList();
  const std::string* name = m_groups.GetGroupName(groupIndex);
  if (!groups || !name) return -1;
  auto* item = new QListWidgetItem(platform::ToQString(*name));
  item->setData(Qt::UserRole, groupIndex);
  const QSignalBlocker quiet(groups);
  groups->addItem(item);
  // The list is asked for the row, which holds even if it places the entry somewhere other than at
  // the end.
  return groups->row(item);
}

int CTemplateManagerDlg::SelectedGroup() const {
  QListWidget* groups = GroupList();
  if (!groups) return -1;
  QListWidgetItem* item = groups->currentItem();
  // Qt can keep an item current after it is deselected, so being current is not enough to count as
  // the chosen group.
  if (!item || !item->isSelected()) return -1;
  return item->data(Qt::UserRole).toInt();
}

// An index without a directory gives an empty string; otherwise the result has no trailing slash.
std::string CTemplateManagerDlg::GroupFolder(int groupIndex) const {
  const std::string* directory = m_groups.GetGroupDirectory(groupIndex);
  return directory ? m_strTemplateDirectory + *directory : std::string();
}

void CTemplateManagerDlg::UpdateDeleteButton() {
  if (QWidget* button = GetDlgItem(res::IDC_TEMPLATE_MANAGER_DELETE_GROUP)) button->setEnabled(SelectedGroup() >= 0);
}

void CTemplateManagerDlg::OnSelChangeGroup() {
  UpdateDeleteButton();
  FillThumbnails();
  // Once the selection has changed, the wait for the wanted group is over, so a later scan step
  // doesn't take the user's choice away.
  m_strWantedGroup.clear();
}

// ---------------------------------------------------------------------------------------------
// The folder scan

void CTemplateManagerDlg::StartScan() {
  // Any earlier scan is dropped first, so there is one timer and one entry list at a time. A
  // folder without entries leaves the dialog in the stopped state.
  StopScan();
  std::unique_ptr<std::vector<std::string>> entries = ListFiles(m_strTemplateDirectory + "*.*");
  if (!entries || entries->empty()) return;
  m_scanEntries = std::move(*entries);
  m_nScanNext = 0;
  m_bScanning = 1;
  m_nScanTimer = SetTimer(kScanTimer, kScanMs);
}

// May be called when no scan runs, which the destructor, done and StartScan rely on.
void CTemplateManagerDlg::StopScan() {
  if (m_nScanTimer) KillTimer(m_nScanTimer);
  m_nScanTimer = 0;
  m_scanEntries.clear();
  m_nScanNext = 0;
  m_bScanning = 0;
}

void CTemplateManagerDlg::ScanStep() {
  if (!m_bScanning) return;
  if (m_nScanNext >= m_scanEntries.size()) {
    StopScan();
    return;
  }
  // The path is copied and the position advanced before the work starts, since a message box
  // opened below may let StopScan run and clear m_scanEntries.
  const std::string path = m_scanEntries[m_nScanNext++];
  std::string name = path;
  GetPathFileName(name);
  std::error_code error;
  // The folder keeps its name as it is on disk: the group's paths are built from it.
  if (name != "." && name != ".." && std::filesystem::is_directory(path, error)) AddGroupFromDirectory(name);
  // m_bScanning is read again because the scan may have been stopped during the step. Stopping
  // here ends it with the last entry: with three entries, the third step raises m_nScanNext to 3
  // and kills the timer.
  if (m_bScanning && m_nScanNext >= m_scanEntries.size()) StopScan();
}

void CTemplateManagerDlg::OnTimer(int id) {
  if (m_bScanning && m_nTimerNesting == 0) {
    // A box opened by this step lets ticks through; they must not start a second step.
    ++m_nTimerNesting;
    ScanStep();
    --m_nTimerNesting;
  }
  CAppDialog::OnTimer(id);
}

// Accepting and cancelling both end here, so no tick arrives for a dialog that has been closed.
void CTemplateManagerDlg::done(int result) {
  StopScan();
  CAppDialog::done(result);
}

void CTemplateManagerDlg::AddGroupFromDirectory(const std::string& folderName) {
  CTemplateGroupCache cache;
  // A folder that does not load as a group is passed over and the scan goes on with the next
  // entry.
  if (!cache.Load(m_strTemplateDirectory, folderName, 1)) return;
  const int index = m_groups.AddGroup(&cache.GetGroupName(), &cache.GetDescription(), &folderName,
                                      &cache.GetTemplateNames(), &cache.GetThumbnails(), &cache.GetTemplateFiles());
  if (index < 0) return;
  const int row = AddGroupToList(index);
  if (cache.GetGroupName() == m_strWantedGroup && row >= 0) {
    if (QListWidget* groups = GroupList()) {
      // Blocking the signal keeps m_strWantedGroup, which OnSelChangeGroup would clear; the two
      // refreshes it does are made by hand below.
      const QSignalBlocker quiet(groups);
      groups->setCurrentRow(row);
    }
    UpdateDeleteButton();
    FillThumbnails();
  }
}

// Reads the selected group from disk again each time, which is how a deleted template disappears
// from the view. Without a selected group the view stays empty.
void CTemplateManagerDlg::FillThumbnails() {
  m_pThumbnails->ResetContent();
  m_pThumbnails->SetImageSize(kPreviewWidth, kPreviewHeight, kPreviewSpacing, kPreviewSpacing);
  const int group = SelectedGroup();
  if (group < 0) return;
  const std::string* directory = m_groups.GetGroupDirectory(group);
  if (!directory) return;
  CTemplateGroupCache cache;
  if (!cache.Load(m_strTemplateDirectory, *directory, 0)) return;
  // The fresh data goes into m_groups before the loop, because the index j given to the items is
  // later looked up there.
  m_groups.SetGroup(group, &cache.GetGroupName(), &cache.GetDescription(), &cache.GetGroupDirectory(),
                    &cache.GetTemplateNames(), &cache.GetThumbnails(), &cache.GetTemplateFiles());
  const std::string folder = GroupFolder(group);
  for (int j = 0; j < m_groups.GetTemplateCount(group); ++j) {
    const std::string* file = m_groups.GetTemplateFile(group, j);
    const std::string* name = m_groups.GetTemplateName(group, j);
    const std::string* thumbnail = m_groups.GetTemplateThumbnail(group, j);
    // Templates whose file is not found are skipped, but j keeps counting. If template 1 of 0, 1
    // and 2 is missing, the items 0 and 1 carry the image numbers 0 and 2.
    if (!file || !name || !thumbnail || FindTemplateGroupFile(folder, *file).empty()) continue;
    std::string picture = FindTemplateGroupFile(folder, *thumbnail);
    // A missing picture does not drop the template: it is still listed by name, with the path
    // where the picture would be.
    if (picture.empty()) picture = JoinPath(folder, *thumbnail);
    m_pThumbnails->AddItem(picture, *name, j);
  }
}

// ---------------------------------------------------------------------------------------------
// Deleting

void CTemplateManagerDlg::DeleteGroup() {
  const int group = SelectedGroup();
  QListWidget* groups = GroupList();
  if (group < 0 || !groups) return;
  // Name and folder are copied now, as both are needed after RemoveGroup has taken the group out
  // of m_groups.
  const std::string name = *m_groups.GetGroupName(group);
  const std::string folder = GroupFolder(group);
  if (AppMessageBoxF(kMsgDeleteGroup, platform::kMbYesNo | platform::kMbIconQuestion, "Delete group '%s'? Are you sure?",
                     name.c_str()) != platform::kIdYes)
    return;
  {
    // While the item is gone and the indexes are not yet corrected, a selection signal would look
    // up the wrong group.
    const QSignalBlocker quiet(groups);
    // takeItem gives up ownership, so the item has to be deleted here.
    delete groups->takeItem(groups->currentRow());
    groups->setCurrentRow(-1);
    groups->clearSelection();
    m_groups.RemoveGroup(group);
    for (int row = 0; row < groups->count(); ++row) {
      QListWidgetItem* item = groups->item(row);
      const int data = item->data(Qt::UserRole).toInt();
      // Later groups move down by one in m_groups. Deleting group 1 of 0, 1 and 2 turns the stored
      // 2 into 1, while 0 stays.
      if (data > group) item->setData(Qt::UserRole, data - 1);
    }
  }
  UpdateDeleteButton();
  FillThumbnails();
  if (!RemoveFolderFiles(folder)) AppMessageBoxF(kMsgRemoveGroup, kErrorBox, "Can't remove group '%s'", name.c_str());
}

void CTemplateManagerDlg::DeleteTemplate() {
  m_strChosenTemplate.clear();
  const int selected = m_pThumbnails->GetSelectedItem();
  if (selected >= 0) {
    if (AppMessageBox(kMsgDeleteTemplate, "Delete this Template?", platform::kMbYesNoCancel | platform::kMbIconQuestion) !=
        platform::kIdYes)
      return;
    const int group = SelectedGroup();
    // The item's position in the view may differ from the template's index, which is kept as its
    // image number.
    const std::string* file = m_groups.GetTemplateFile(group, m_pThumbnails->GetItemImage(selected));
    if (file) {
      // Whole paths throughout: the template, its pictures and its folder of the same name.
      const std::string folder = GroupFolder(group);
      std::error_code ignored;
      if (std::string path = FindTemplateGroupFile(folder, *file); !path.empty()) std::filesystem::remove(path, ignored);
      std::string stem = *file;
      // "INTRO.CXF" becomes "INTRO", the common stem of the pictures and the folder removed below.
      GetPathTitle(stem);
      for (const char* extension : {".BMP", ".JPG"})
        if (std::string picture = FindTemplateGroupFile(folder, stem + extension); !picture.empty())
          std::filesystem::remove(picture, ignored);
      const std::string sameName = JoinPath(folder, stem);
      if (std::filesystem::is_directory(sameName, ignored)) RemoveFolderFiles(sameName);
    }
  }
  UpdateDeleteButton();
  // Refilling also runs when nothing was selected; after a deletion it renumbers the items from
  // what is left on disk.
  FillThumbnails();
}

void CTemplateManagerDlg::OnOK() {
  // Both results are set afresh, so OK without a chosen template returns an empty path, and
  // without a selected group an empty name.
  m_strChosenTemplate.clear();
  const int selected = m_pThumbnails->GetSelectedItem();
  const int group = SelectedGroup();
  if (selected >= 0 && group >= 0)
    if (const std::string* file = m_groups.GetTemplateFile(group, m_pThumbnails->GetItemImage(selected)))
      m_strChosenTemplate = JoinPath(GroupFolder(group), *file);
  QListWidget* groups = GroupList();
  QListWidgetItem* item = groups ? groups->currentItem() : nullptr;
  m_strWantedGroup = item && item->isSelected() ? platform::ToCp1252(item->text()) : std::string();
  EndDialog(platform::kIdOk);
}
