#pragma once
// The Multimedia Library (template 102): four pages of prepared media (animation, pictures,
// sounds, videos), each a tree of one folder with a live preview, and the folders dialog
// "Select Media Directories" (template 300) that sets them.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"
#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "media/MciWnd.h"
#include "media/MediaLibrary.h"
#include "media/Wave.h"

class CAppTabCtrl;
class QFileSystemModel;
class QTreeView;

namespace images {
class CImage;
class CImageWindow;
}  // namespace images

namespace media {

class CMciWindow;

// The page messages the library sends to its active page.
enum : int { kPagePlay = 0x401, kPageStop = 0x402, kPagePause = 0x403, kPageStepForward = 0x404, kPageStepBack = 0x405 };

class CBrowsePageBase : public CAppPropertyPage {
 public:
  explicit CBrowsePageBase(const BrowsePageInfo& info);
  ~CBrowsePageBase() override;

  void SetRootPath(const std::string& path) { m_folder.SetRootPath(path); }
  std::string GetFolder() const { return m_folder.GetFolder(); }
  CBrowseFolder& Folder() { return m_folder; }
  // The folder and the selected item's path; empty without a selection.
  std::string GetSelectedPath() const;
  void RefreshTree();
  CAppTreeCtrl* Tree() const { return m_pTree; }

  // A double click plays the selection on the pages that have a player (sounds, videos); the picture
  // and animation pages have nothing to play.
  virtual void PlaySelection() {}
  virtual void PreviewItem(HTREEITEM item) { (void)item; }
  virtual bool IsWantedExtension(const std::string& extension) const { return m_folder.IsWantedExtension(extension); }
  // A page message; 1.
  virtual int OnPageMessage(int message) { return (void)message, 1; }

 protected:
  BOOL OnInitDialog() override;
  // The preview's place (the placeholder's rectangle), the placeholder closed.
  QRect TakePlaceholder();
  void ScanFolder(const std::string& relative, HTREEITEM under);

  const BrowsePageInfo& m_info;
  CBrowseFolder m_folder;
  CAppTreeCtrl* m_pTree = nullptr;
  int m_bFilling = 0;
};

class CImagePreviewPage : public CBrowsePageBase {
 public:
  CImagePreviewPage(const BrowsePageInfo& info, bool animate);
  ~CImagePreviewPage() override;
  void PreviewItem(HTREEITEM item) override;
  images::CImage* PreviewImage() const { return m_pImage.get(); }

 protected:
  BOOL OnInitDialog() override;

 private:
  bool m_bAnimate;
  std::unique_ptr<images::CImage> m_pImage;
  images::CImageWindow* m_pWindow = nullptr;
};

class CAnimationPage : public CImagePreviewPage {
 public:
  CAnimationPage();
};

class CPicturePage : public CImagePreviewPage {
 public:
  CPicturePage();
};

class CSoundPage : public CBrowsePageBase {
 public:
  CSoundPage();
  ~CSoundPage() override;
  void PreviewItem(HTREEITEM item) override;
  void PlaySelection() override;
  int OnPageMessage(int message) override;
  CWave& Player() { return m_wave; }

 private:
  CWave m_wave;
};

class CVideoPage : public CBrowsePageBase {
 public:
  CVideoPage();
  ~CVideoPage() override;
  void PreviewItem(HTREEITEM item) override;
  void PlaySelection() override;
  int OnPageMessage(int message) override;
  CMCIWnd& Media() { return m_mci; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CMCIWnd m_mci;
  QPointer<CMciWindow> m_pWindow;
};

// The tabs with the pages under them, placed over a frame of the library.
class CBrowsePropSheet : public QWidget {
 public:
  explicit CBrowsePropSheet(QWidget* parent);
  void AddPage(CBrowsePageBase* page);
  void SetTabIcons();
  // The sheet takes the rectangle, its tabs 7 pixels less each way, the page the tabs' area.
  void PlaceInRect(const QRect& rect);
  int GetActiveIndex() const;
  CBrowsePageBase* GetActivePage() const;
  CBrowsePageBase* GetPage(int index) const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  void SetActivePage(int index);
  CAppTabCtrl* Tabs() const { return m_pTabs; }

 private:
  void LayOutPage();
  CAppTabCtrl* m_pTabs;
  std::vector<CBrowsePageBase*> m_pages;
};

class CMediaLibraryDlg : public CTemplateDialog {
 public:
  explicit CMediaLibraryDlg(QWidget* parent = nullptr);
  ~CMediaLibraryDlg() override;

  std::string m_strPath;  // the chosen file, after OK

  CBrowsePropSheet* Sheet() const { return m_pSheet; }
  CBrowsePageBase* Page(int index) const { return m_pages[static_cast<size_t>(index)].get(); }
  // The transport buttons by the active page.
  void UpdateButtons();
  // "...": the folders dialog, and on OK the pages' new folders.
  void OnDirectories();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  CBrowsePropSheet* m_pSheet = nullptr;
  std::unique_ptr<CBrowsePageBase> m_pages[4];
};

// "Choose Directory" (template 160): a folder of one of the drives.
class CChooseDirectoryDlg : public CAppDialog {
 public:
  explicit CChooseDirectoryDlg(QWidget* parent = nullptr);
  std::string m_strFolder;  // in: where to start; out: the chosen folder
  QTreeView* Folders() const { return m_pFolders; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void ShowRoot(const QString& root);
  QFileSystemModel* m_pModel = nullptr;
  QTreeView* m_pFolders = nullptr;
};

class CMediaDirsDlg : public CAppDialog {
 public:
  explicit CMediaDirsDlg(QWidget* parent = nullptr);
  std::string m_strFolders[4];  // animations, pictures, sounds, videos
  // One "..." : a folder from the folder chooser.
  void ChooseDirectory(int which);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};

}  // namespace media
