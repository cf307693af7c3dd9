#pragma once
// The two modal picture dialogs: the Image Viewer that the show-image action opens, and Zoom
// Image, a maximised view of one picture. Both show any format the image object reads, scaled
// into their area with its proportions kept and centred.
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"

class CPmtFile;

namespace images {

class CImage;
class CImageWindow;

class CImageViewerDlg : public CAppDialog {
 public:
  explicit CImageViewerDlg(QWidget* parent = nullptr);
  ~CImageViewerDlg() override;

  std::string m_strFileName;
  CPmtFile* m_pCourseFile = nullptr;

  // The image object and its window while the dialog shows them; null before and after.
  CImage* Image() const { return m_pImage.get(); }
  QWidget* ImageWindow() const;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowPicture();
  void DestroyImage();

  std::unique_ptr<CImage> m_pImage;
  CImageWindow* m_pWindow = nullptr;
};

class CZoomImageDlg : public CAppDialog {
 public:
  explicit CZoomImageDlg(QWidget* parent = nullptr);
  ~CZoomImageDlg() override;

  std::string m_strFileName;  // at most 255 characters are kept
  // The media chooser's five display check boxes; the dialog itself does not use them.
  int m_nCheck[5] = {0, 0, 0, 0, 0};

  CImage& Image() { return *m_pImage; }

 protected:
  BOOL OnInitDialog() override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<CImage> m_pImage;
  CImageWindow* m_pWindow = nullptr;
};

// Gives the show-image action its viewer.
void InstallImageViewer();

}  // namespace images
