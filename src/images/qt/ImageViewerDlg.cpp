/*
 * Each dialog here pairs an image object, which loads the file, with a child window that paints it
 * over the same rectangle. The window refers to the image without owning it, so teardown deletes
 * the window first. OnInitDialog does the loading, so the file name, and the viewer's course, must
 * be set before the dialog is initialised.
 */
#include "images/qt/ImageViewerDlg.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "foundation/AppMessageBox.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "resources/Resource.h"
#include "storage/ActionPlayers.h"
#include "storage/AppFile.h"

namespace images {

namespace {
constexpr uint32_t kMsgImageViewer = 125001;
constexpr int32_t kViewerImageId = 5000;
constexpr int32_t kZoomImageId = 5001;
constexpr int kMargin = 10;
constexpr int kButtonRoom = 50;

// The window shows the object's picture over the given area of the dialog.
CImageWindow* ShowImageIn(QWidget* dialog, CImage& image, const CRect& rect) {
  auto* window = new CImageWindow(dialog, image);
  window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  window->show();
  window->update();
  return window;
}
}  // namespace

CImageViewerDlg::CImageViewerDlg(QWidget* parent) : CAppDialog(res::IDD_IMAGE_VIEWER, parent) {}

CImageViewerDlg::~CImageViewerDlg() { DestroyImage(); }

QWidget* CImageViewerDlg::ImageWindow() const { return m_pWindow; }

bool CImageViewerDlg::DoDataExchange(bool saveAndValidate) {
  if (saveAndValidate)
    m_strFileName = GetDlgItemText(res::IDC_IMAGE_PATH);
  else
    SetDlgItemText(res::IDC_IMAGE_PATH, m_strFileName);
  return true;
}

BOOL CImageViewerDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  ShowPicture();
  return 1;
}

void CImageViewerDlg::ShowPicture() {
  // The last two arguments are right and bottom edges: a 400 x 300 dialog gives (10, 10, 390,
  // 250), an area of 380 x 240.
  const CRect rect(kMargin, kMargin, width() - kMargin, height() - kButtonRoom);
  m_pImage = std::make_unique<CImage>(nullptr);
  // Looking at a picture must not change the course: the file is only read, from the course or
  // else the disk, and never imported.
  {
    CAppFile probe;
    probe.SetMode(CAppFile::kSubfileOrDisk);
    if (probe.OpenInCourse(m_pCourseFile, m_strFileName, CFile::modeRead)) probe.Close();
  }
  m_pImage->SetCourseFile(m_pCourseFile);
  if (!m_pImage->Create(WS_CHILD | WS_CLIPSIBLINGS, rect, kViewerImageId)) {
    // Image() is null again after a failure, and DestroyImage then has nothing to do. The dialog
    // itself still opens, because OnInitDialog returns 1 regardless.
    m_pImage.reset();
    AppMessageBoxF(kMsgImageViewer, platform::kMbIconStop, "Can't create image window.");
    return;
  }
  m_pImage->m_bBackgroundPalette = 1;
  m_pImage->m_bPageObject = 0;
  m_pImage->m_bAspect = 1;
  m_pImage->m_bScale = 1;
  m_pImage->m_nStretchMode = 0;
  m_pImage->m_bCenter = 1;
  m_pImage->m_bTile = 0;
  m_pImage->m_bAutoPlay = 0;
  m_pImage->m_nZOrder = 0;
  m_pImage->CloseImage();
  m_pImage->LoadImage(m_strFileName);
  m_pWindow = ShowImageIn(this, *m_pImage, rect);
}

void CImageViewerDlg::DestroyImage() {
  // A closed dialog comes here twice, from closeEvent and then from the destructor; the null image
  // ends the second call.
  if (!m_pImage) return;
  m_pImage->CloseImage();
  delete m_pWindow;
  m_pWindow = nullptr;
  m_pImage.reset();
}

void CImageViewerDlg::closeEvent(QCloseEvent* event) {
  DestroyImage();
  CAppDialog::closeEvent(event);
}

CZoomImageDlg::CZoomImageDlg(QWidget* parent)
    : CAppDialog(res::IDD_ZOOM_IMAGE, parent), m_pImage(std::make_unique<CImage>(nullptr)) {}

CZoomImageDlg::~CZoomImageDlg() {
  // Left to the base class, the child window would be deleted after the members, and so would
  // outlive the image it refers to.
  delete m_pWindow;
  m_pImage.reset();
}

BOOL CZoomImageDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  setWindowState(windowState() | Qt::WindowMaximized);
  if (m_strFileName.size() > 255) m_strFileName.resize(255);
  const CRect rect(0, 0, width(), height());
  m_pImage->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, kZoomImageId);
  m_pImage->m_bScale = 1;
  m_pImage->m_bCenter = 1;
  m_pImage->m_bAspect = 1;
  m_pImage->m_bTile = 0;
  m_pImage->CloseImage();
  m_pImage->LoadImage(m_strFileName);
  m_pWindow = ShowImageIn(this, *m_pImage, rect);
  // Beneath its siblings, the picture can't cover the dialog's controls.
  m_pWindow->lower();
  return 1;
}

void CZoomImageDlg::mousePressEvent(QMouseEvent* event) {
  // A left press on the picture normally arrives here too: CImageWindow passes it to QWidget's
  // handler, which ignores it, so Qt offers it to the parent.
  if (event->button() == Qt::LeftButton) OnOK();
  CAppDialog::mousePressEvent(event);
}

void InstallImageViewer() {
  GetActionPlayers().imageViewer = [](const std::string& media, CPmtFile* course) {
    // The dialog lives on the stack and borrows the course, which must stay valid until DoModal
    // returns.
    CImageViewerDlg dialog(nullptr);
    dialog.m_strFileName = media;
    dialog.m_pCourseFile = course;
    dialog.DoModal();
  };
}

}  // namespace images
