/*
 * Runs the media library: a tabbed sheet of four pages, each browsing one kind of media in a
 * folder tree that is read as folders are opened. Selecting a file previews it, the dialog's
 * transport buttons reach the active page through OnPageMessage, and OnOK takes that page's
 * selected path. The dialog owns the pages and the sheet keeps plain pointers to them. One index
 * ties together the pages, their BrowsePages() entries, the tabs and the folder fields, so these
 * orders have to agree. Two smaller dialogs edit the four root folders and pick a directory.
 */
#include "media/qt/MediaLibraryDlg.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QStorageInfo>
#include <QTreeView>
#include <QPixmap>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "media/qt/MciWindow.h"
#include "media/qt/MediaBitmapImages.h"
#include "media/qt/VideoBackend.h"
#include "platform/qt/Convert.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

constexpr uint32_t kMsgAnimationWindow = 122001;
constexpr uint32_t kMsgPictureWindow = 122002;
constexpr uint32_t kMsgVideoWindow = 122003;
constexpr int kSheetInset = 7;
// Stored as each tree item's data; it decides whether opening the item scans it and whether
// selecting it previews it.
enum : intptr_t { kFileItem = 0, kFolderItem = 1 };
// Positions in the strip that TreeImages cuts up, so they have to follow the order of its
// pictures.
enum : int { kClosedFolderImage = 0, kOpenFolderImage = 1, kFileImage = 2 };

// The index is not checked; callers pass a page's fixed position.
const BrowsePageInfo& PageInfo(int index) { return BrowsePages()[static_cast<size_t>(index)]; }

}  // namespace

// ----- The pages -----

CBrowsePageBase::CBrowsePageBase(const BrowsePageInfo& info)
    : CAppPropertyPage(static_cast<uint32_t>(info.templateId), info.caption), m_info(info), m_folder(info) {}

CBrowsePageBase::~CBrowsePageBase() = default;

BOOL CBrowsePageBase::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  // Without the placeholder there is no tree, which is why other methods test m_pTree.
  if (QWidget* holder = GetDlgItem(res::IDC_ML_TREE)) {
    m_pTree = new CAppTreeCtrl(nullptr);
    m_pTree->setHeaderHidden(true);
    ui::ReplaceControl(holder, m_pTree);
    m_pTree->SetImageList(TreeImages("#226"));
    // A folder is read when it is first opened. One that turns out empty still has no children, so
    // it is read again at each opening. Making it the current item starts no preview, since only
    // file items do that.
    QObject::connect(m_pTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
      if (m_pTree->GetItemData(item) == kFolderItem && item->childCount() == 0)
        ScanFolder(m_pTree->GetPath(item), item);
      m_pTree->SetItemImage(item, kOpenFolderImage, kOpenFolderImage);
      m_pTree->setCurrentItem(item);
    });
    QObject::connect(m_pTree, &QTreeWidget::itemCollapsed, this,
                     [this](QTreeWidgetItem* item) { m_pTree->SetItemImage(item, kClosedFolderImage, kClosedFolderImage); });
    QObject::connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
      if (!m_bFilling && item && m_pTree->GetItemData(item) == kFileItem) PreviewItem(item);
    });
    // A double click first selects the item, which opens it through PreviewItem; this then plays
    // what was opened.
    QObject::connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { PlaySelection(); });
    ScanFolder("", nullptr);
  }
  return 1;
}

void CBrowsePageBase::ScanFolder(const std::string& relative, HTREEITEM under) {
  (void)under;
  // Items the scan adds are not choices of the user: no preview while they come.
  const int filling = m_bFilling;
  m_bFilling = 1;
  for (const BrowseEntry& e : m_folder.ScanFolder(relative)) {
    const int image = e.folder ? kClosedFolderImage : kFileImage;
    // The path, split at backslashes, decides where the entry goes in the tree, so the parent item
    // is not needed.
    m_pTree->InsertPath(e.path, e.folder ? kFolderItem : kFileItem, '\\', image, e.folder ? 1 : 0);
  }
  m_bFilling = filling;
}

// Empty without a tree or a current item. The item's kind is not tested, so a selected folder
// yields its path too.
std::string CBrowsePageBase::GetSelectedPath() const {
  if (!m_pTree || !m_pTree->currentItem()) return {};
  return m_folder.PathOf(m_pTree->GetPath(m_pTree->currentItem()));
}

// Rereads from the root, which the caller must have set beforehand. A page not yet initialized is
// skipped, as it scans when its dialog is set up.
void CBrowsePageBase::RefreshTree() {
  if (!IsInitialized() || !m_pTree) return;
  // Clearing can change the current item; the guard keeps that from starting a preview.
  m_bFilling = 1;
  m_pTree->clear();
  m_bFilling = 0;
  ScanFolder("", nullptr);
}

QRect CBrowsePageBase::TakePlaceholder() {
  QWidget* holder = GetDlgItem(m_info.placeholderId);
  if (!holder) return {};
  // The geometry is copied before the placeholder goes, since the preview window takes over its
  // place. A null rectangle means there was none.
  const QRect place = holder->geometry();
  holder->hide();
  holder->deleteLater();
  return place;
}

CImagePreviewPage::CImagePreviewPage(const BrowsePageInfo& info, bool animate)
    : CBrowsePageBase(info), m_bAnimate(animate) {}

CImagePreviewPage::~CImagePreviewPage() {
  // The window refers to the image, so it is deleted here while m_pImage still exists; members are
  // destroyed only after this body.
  if (m_pImage) m_pImage->CloseImage();
  delete m_pWindow;
}

BOOL CImagePreviewPage::OnInitDialog() {
  CBrowsePageBase::OnInitDialog();
  const QRect place = TakePlaceholder();
  m_pImage = std::make_unique<images::CImage>(nullptr);
  // QRect's right and bottom are inclusive and CRect's exclusive: x 10 and width 100 give right()
  // 109, so 110 is passed.
  const CRect rect(place.left(), place.top(), place.right() + 1, place.bottom() + 1);
  if (!m_pImage->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, m_info.previewId)) {
    // With no image PreviewItem does nothing, but the page still opens and its tree can be used.
    m_pImage.reset();
    AppMessageBoxF(m_bAnimate ? kMsgAnimationWindow : kMsgPictureWindow, platform::kMbIconExclamation,
                   m_bAnimate ? "Failed to create the animation window. rc = %d" : "Failed to create the picture window. rc = %d", 0);
    return 1;
  }
  m_pImage->m_bScale = 1;
  m_pImage->m_bCenter = 1;
  m_pImage->m_bAspect = 1;
  m_pImage->m_bTile = 0;
  m_pImage->m_bAutoPlay = 0;
  m_pImage->m_bAnimate = m_bAnimate ? 1 : 0;
  m_pImage->m_nZOrder = 3;
  m_pWindow = new images::CImageWindow(this, *m_pImage);
  m_pWindow->setGeometry(place);
  m_pWindow->setStyleSheet(QStringLiteral("border: 1px inset gray"));
  m_pWindow->show();
  return 1;
}

void CImagePreviewPage::PreviewItem(HTREEITEM item) {
  if (!m_pImage || !item) return;
  // The former picture is closed before the next is loaded. The result of loading is not tested,
  // and the window is repainted either way.
  m_pImage->CloseImage();
  m_pImage->LoadImage(m_folder.PathOf(m_pTree->GetPath(item)));
  if (m_pWindow) m_pWindow->update();
  if (m_bAnimate) m_pImage->NextGifFrame(1, 1);
}

// The number picks the page's entry in BrowsePages() and has to match its place in the dialog's
// m_pages.
CAnimationPage::CAnimationPage() : CImagePreviewPage(PageInfo(0), true) {}
CPicturePage::CPicturePage() : CImagePreviewPage(PageInfo(1), false) {}

CSoundPage::CSoundPage() : CBrowsePageBase(PageInfo(kSoundsPage)) {}

// A sound may still be playing when the library closes.
CSoundPage::~CSoundPage() { m_wave.Stop(); }

void CSoundPage::PreviewItem(HTREEITEM item) {
  m_wave.Stop();
  // A MIDI file goes to the wave player too, which refuses it with its own message.
  m_wave.OpenFile(m_folder.PathOf(m_pTree->GetPath(item)));
}

// Plays whatever PreviewItem opened last; the tree is not consulted.
void CSoundPage::PlaySelection() { m_wave.Play(); }

int CSoundPage::OnPageMessage(int message) {
  if (message == kPagePlay) {
    // Playing starts from a stopped player, also when the sound is already running. Messages other
    // than play and stop are ignored.
    m_wave.Stop();
    m_wave.Play();
  } else if (message == kPageStop) {
    m_wave.Stop();
  }
  return 1;
}

CVideoPage::CVideoPage() : CBrowsePageBase(PageInfo(kVideosPage)) {}

CVideoPage::~CVideoPage() {
  m_mci.Stop();
  m_mci.Close();
  // The video window is a Qt child, deleted by the base class after the member m_mci has gone, so
  // the tie between them is cut here while both exist.
  m_mci.AttachSite(nullptr);
}

BOOL CVideoPage::OnInitDialog() {
  CBrowsePageBase::OnInitDialog();
  const QRect place = TakePlaceholder();
  // The window attaches itself to m_mci in its constructor, so it has to come before CreateWindow
  // and the other calls on m_mci.
  m_pWindow = new CMciWindow(this, m_mci, MakeVideoBackend());
  m_mci.m_bRealizeBackground = 1;
  if (!m_mci.CreateWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(place.left(), place.top(), place.right() + 1, place.bottom() + 1))) {
    AppMessageBoxF(kMsgVideoWindow, platform::kMbIconExclamation, "Failed to create the video window. rc = %d", 0);
    return 1;
  }
  m_mci.ShowPlayBar(0);
  m_mci.SetRepeat(0);
  // Placed last, because the calls on m_mci can move the window through MoveTo.
  m_pWindow->setGeometry(place);
  m_pWindow->show();
  return 1;
}

void CVideoPage::PreviewItem(HTREEITEM item) {
  m_mci.Stop();
  // The place is remembered across Close and Open, which can move or resize the window through its
  // site; without this the video could leave its frame.
  const QRect place = m_pWindow ? m_pWindow->geometry() : QRect();
  m_mci.Close();
  m_mci.Open(m_folder.PathOf(m_pTree->GetPath(item)));
  if (m_pWindow) m_pWindow->setGeometry(place);
}

void CVideoPage::PlaySelection() { m_mci.Play(); }

int CVideoPage::OnPageMessage(int message) {
  switch (message) {
    case kPagePlay: m_mci.Play(); break;
    case kPageStop: m_mci.Stop(); break;
    case kPagePause: m_mci.Pause(); break;
    case kPageStepForward: m_mci.Step(1); break;
    case kPageStepBack: m_mci.Step(-1); break;
    default: break;
  }
  return 1;
}

// ----- The sheet -----

CBrowsePropSheet::CBrowsePropSheet(QWidget* parent) : QWidget(parent), m_pTabs(new CAppTabCtrl(this)) {
  // A user's choice of a tab arrives here; SetActivePage does its own layout.
  m_pTabs->SetSelectionNotices(nullptr, [this](int) { LayOutPage(); });
}

void CBrowsePropSheet::AddPage(CBrowsePageBase* page) {
  // The page is stored before its tab is added, so that GetPageCount() - 1 is its index: the first
  // page gets image 0.
  m_pages.push_back(page);
  // Tab i shows image i of the icons SetTabIcons gives.
  m_pTabs->AddTab(page->GetCaption().c_str(), -1, 0, GetPageCount() - 1, CAppTabCtrl::TCIF_IMAGE);
  page->Create(this);
  page->hide();
  // Only the first page added finds no tab selected, and so becomes the active one.
  if (m_pTabs->GetCurSel() < 0) m_pTabs->SetCurSel(0);
  LayOutPage();
}

void CBrowsePropSheet::SetTabIcons() {
  QList<QPixmap> icons;
  for (const BrowsePageInfo& p : BrowsePages()) icons << TabIcon(p.icon);
  m_pTabs->SetImageList(icons);
}

void CBrowsePropSheet::PlaceInRect(const QRect& rect) {
  setGeometry(rect);
  // The tabs are smaller than the sheet by the inset: a width of 400 leaves 393.
  m_pTabs->setGeometry(0, 0, rect.width() - kSheetInset, rect.height() - kSheetInset);
  LayOutPage();
}

int CBrowsePropSheet::GetActiveIndex() const { return m_pTabs->GetCurSel(); }

CBrowsePageBase* CBrowsePropSheet::GetPage(int index) const {
  // GetCurSel can be negative when no tab is selected; that and an index past the end give null,
  // which callers test.
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CBrowsePageBase* CBrowsePropSheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

void CBrowsePropSheet::SetActivePage(int index) {
  m_pTabs->SetCurSel(index);
  LayOutPage();
}

void CBrowsePropSheet::LayOutPage() {
  const QRect row = m_pTabs->RowRect();
  // The page fills the space under the tab row with a margin of 2 pixels. With tabs 393 by 300 at
  // the origin and a row bottom of 21, it starts at y 23, is 389 wide and 275 high, and ends 2
  // pixels above the bottom.
  const QRect area(m_pTabs->x() + 2, m_pTabs->y() + row.bottom() + 2, m_pTabs->width() - 4,
                   m_pTabs->height() - row.bottom() - 4);
  for (int i = 0; i < GetPageCount(); ++i) {
    CBrowsePageBase* page = m_pages[static_cast<size_t>(i)];
    if (i == GetActiveIndex()) {
      page->setGeometry(area);
      page->show();
      page->raise();
    } else {
      page->hide();
    }
  }
  // Runs at each layout, so the transport buttons follow the active tab. A parent of another type
  // is left alone.
  if (auto* dlg = dynamic_cast<CMediaLibraryDlg*>(parentWidget())) dlg->UpdateButtons();
}

// ----- The library -----

CMediaLibraryDlg::CMediaLibraryDlg(QWidget* parent) : CTemplateDialog(res::IDD_MEDIA_LIBRARY, parent) {
  m_pages[0] = std::make_unique<CAnimationPage>();
  m_pages[1] = std::make_unique<CPicturePage>();
  m_pages[2] = std::make_unique<CSoundPage>();
  m_pages[3] = std::make_unique<CVideoPage>();
  // The roots must be known before OnInitDialog, when each page scans its folder.
  for (auto& page : m_pages) page->SetRootPath(page->Folder().ConfiguredPath());
}

CMediaLibraryDlg::~CMediaLibraryDlg() {
  // The sheet was given the pages in Create but does not own them. They are destroyed before the
  // base class deletes the sheet, so no page is deleted twice.
  for (auto& page : m_pages) page.reset();
}

BOOL CMediaLibraryDlg::OnInitDialog() {
  CTemplateDialog::OnInitDialog();
  // m_pSheet is set before pages are added, because adding one calls UpdateButtons, which asks the
  // sheet for its active page.
  m_pSheet = new CBrowsePropSheet(this);
  for (auto& page : m_pages) m_pSheet->AddPage(page.get());
  m_pSheet->SetTabIcons();
  if (QWidget* frame = GetDlgItem(res::IDC_ML_SHEET_FRAME)) {
    const QRect r = frame->geometry();
    frame->hide();
    frame->deleteLater();
    m_pSheet->PlaceInRect(r);
    // Shifts the sheet up and left by the inset without leaving the dialog: a frame at (5,20) puts
    // it at (0,13).
    m_pSheet->move(std::max(0, r.left() - kSheetInset), std::max(0, r.top() - kSheetInset));
  }
  m_pSheet->show();
  UpdateButtons();
  return 1;
}

void CMediaLibraryDlg::UpdateButtons() {
  // Without a sheet the index is -1, the same as for no active page.
  const TransportEnables e = LibraryTransportEnables(m_pSheet ? m_pSheet->GetActiveIndex() : -1);
  const std::pair<int, bool> buttons[] = {{res::IDC_ML_PLAY, e.play},
                                          {res::IDC_ML_STOP, e.stop},
                                          {res::IDC_ML_PAUSE, e.pause},
                                          {res::IDC_ML_SEEK_FORWARD, e.seekForward},
                                          {res::IDC_ML_SEEK_BACK, e.seekBack}};
  for (const auto& [id, enabled] : buttons)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enabled);
}

void CMediaLibraryDlg::OnOK() {
  // Cleared first, so the path is empty when nothing is selected. The dialog still ends with OK,
  // so the caller has to test for that.
  m_strPath.clear();
  if (CBrowsePageBase* page = m_pSheet ? m_pSheet->GetActivePage() : nullptr) m_strPath = page->GetSelectedPath();
  EndDialog(platform::kIdOk);
}

void CMediaLibraryDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return CTemplateDialog::OnCommand(id, code);
  CBrowsePageBase* page = m_pSheet ? m_pSheet->GetActivePage() : nullptr;
  switch (id) {
    case res::IDC_ML_PLAY: if (page) page->OnPageMessage(kPagePlay); return;
    case res::IDC_ML_STOP: if (page) page->OnPageMessage(kPageStop); return;
    case res::IDC_ML_PAUSE: if (page) page->OnPageMessage(kPagePause); return;
    case res::IDC_ML_SEEK_FORWARD: if (page) page->OnPageMessage(kPageStepForward); return;
    case res::IDC_ML_SEEK_BACK: if (page) page->OnPageMessage(kPageStepBack); return;
    case res::IDC_ML_DIRECTORIES: return OnDirectories();
    default: CTemplateDialog::OnCommand(id, code);
  }
}

void CMediaLibraryDlg::OnDirectories() {
  CMediaDirsDlg dirs(this);
  // The dialog edits copies of the folders, so cancelling changes nothing.
  for (int i = 0; i < 4; ++i) dirs.m_strFolders[i] = m_pages[i]->GetFolder();
  if (dirs.DoModal() != platform::kIdOk) return;
  for (int i = 0; i < 4; ++i) {
    // The root is set before the tree is reread from it, and then stored in the configuration. All
    // four are handled, changed or not.
    m_pages[i]->SetRootPath(dirs.m_strFolders[i]);
    m_pages[i]->RefreshTree();
    m_pages[i]->Folder().StoreConfiguredPath();
  }
}

// ----- Select Media Directories -----

namespace {
// Both tables follow the page order, so index i means the same folder in m_strFolders and in the
// library's m_pages.
constexpr int kFolderEdits[4] = {res::IDC_ML_DIR_ANIMATIONS, res::IDC_ML_DIR_PICTURES, res::IDC_ML_DIR_SOUNDS,
                                 res::IDC_ML_DIR_VIDEOS};
constexpr int kFolderButtons[4] = {res::IDC_ML_BROWSE_ANIMATIONS, res::IDC_ML_BROWSE_PICTURES, res::IDC_ML_BROWSE_SOUNDS,
                                   res::IDC_ML_BROWSE_VIDEOS};
}  // namespace

CMediaDirsDlg::CMediaDirsDlg(QWidget* parent) : CAppDialog(res::IDD_MEDIA_DIRECTORIES, parent) {}

// True copies the fields into the members, false the members into the fields. Whether a folder
// exists is not checked, so this never refuses.
bool CMediaDirsDlg::DoDataExchange(bool saveAndValidate) {
  for (int i = 0; i < 4; ++i) {
    if (saveAndValidate)
      m_strFolders[i] = GetDlgItemText(kFolderEdits[i]);
    else
      SetDlgItemText(kFolderEdits[i], m_strFolders[i]);
  }
  return true;
}

void CMediaDirsDlg::ChooseDirectory(int which) {
  // Saves what has been typed in all four fields, because UpdateData(0) below writes all of them
  // back and would otherwise undo it.
  UpdateData(1);
  CChooseDirectoryDlg chooser(this);
  chooser.m_strFolder = m_strFolders[which];
  if (chooser.DoModal() != platform::kIdOk || chooser.m_strFolder.empty()) return;
  m_strFolders[which] = chooser.m_strFolder;
  UpdateData(0);
}

// ----- Choose Directory -----

CChooseDirectoryDlg::CChooseDirectoryDlg(QWidget* parent) : CAppDialog(res::IDD_CHOOSE_DIRECTORY, parent) {}

BOOL CChooseDirectoryDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  m_pModel = new QFileSystemModel(this);
  m_pModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  if (QWidget* holder = GetDlgItem(res::IDC_CD_FOLDERS)) {
    m_pFolders = new QTreeView(nullptr);
    m_pFolders->setModel(m_pModel);
    m_pFolders->setHeaderHidden(true);
    // Only the first column, the name, stays visible.
    for (int column = 1; column < m_pModel->columnCount(); ++column) m_pFolders->hideColumn(column);
    ui::ReplaceControl(holder, m_pFolders);
  }
  // The drives of this system are its mounted volumes.
  QString start = platform::FromFileName(m_strFolder);
  if (auto* drives = Item<QComboBox>(res::IDC_CD_DRIVES)) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
      if (volume.isValid() && volume.isReady()) drives->addItem(volume.rootPath());
    // The longest volume root that begins the path wins: for /media/disk/a, with volumes / and
    // /media/disk, it is /media/disk. Without a match it stays /.
    QString root = QStringLiteral("/");
    for (int i = 0; i < drives->count(); ++i)
      if (!start.isEmpty() && start.startsWith(drives->itemText(i)) && drives->itemText(i).size() > root.size())
        root = drives->itemText(i);
    drives->setCurrentText(root);
    ShowRoot(root);
  }
  // A folder that does not exist selects nothing, and OnOK then keeps m_strFolder as it was.
  if (m_pFolders && !start.isEmpty() && QDir(start).exists()) {
    const QModelIndex at = m_pModel->index(start);
    m_pFolders->setCurrentIndex(at);
    m_pFolders->scrollTo(at);
  }
  return 1;
}

void CChooseDirectoryDlg::ShowRoot(const QString& root) {
  if (!m_pFolders) return;
  // The model is told to load the directory before the view is limited to it.
  m_pModel->setRootPath(root);
  m_pFolders->setRootIndex(m_pModel->index(root));
}

void CChooseDirectoryDlg::OnOK() {
  // With no folder selected the earlier value stays and the dialog still ends with OK.
  if (m_pFolders && m_pFolders->currentIndex().isValid())
    m_strFolder = platform::ToFileName(m_pModel->filePath(m_pFolders->currentIndex()));
  EndDialog(platform::kIdOk);
}

void CChooseDirectoryDlg::OnCommand(int id, int code) {
  if (id == res::IDC_CD_DRIVES && code == kLbnSelChange) {
    // A new drive replaces the root of the tree; m_strFolder changes only in OnOK.
    if (auto* drives = Item<QComboBox>(res::IDC_CD_DRIVES)) ShowRoot(drives->currentText());
    return;
  }
  CAppDialog::OnCommand(id, code);
}

void CMediaDirsDlg::OnCommand(int id, int code) {
  for (int i = 0; i < 4; ++i)
    if (id == kFolderButtons[i] && code == kBnClicked) return ChooseDirectory(i);
  CAppDialog::OnCommand(id, code);
}

}  // namespace media
