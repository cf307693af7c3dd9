#pragma once
// The Marker Dialog (template 187): a preview of the picture with its markers, a "&Text" page
// and a "Shapes" page that edit one working marker, and "&Add " to drag a new marker's area on
// the preview. Its only way in is the image's "Markers" command, which the player never offers,
// so nothing here opens it.
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "foundation/qt/AppPropertyPage.h"
#include "images/Markers.h"

class CAppTabCtrl;
class CPmtFile;

namespace images {

class CImage;
class CImageWindow;

class CPageMarkerText : public CAppPropertyPage {
 public:
  CPageMarkerText();
  // The Font button shows the font's description; the edit shows the text in that font.
  void UpdateFontDisplay();

  CMarker m_marker;  // the working marker
  int m_bTransparent = 0;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};

class CPageMarkerGpx : public CAppPropertyPage {
 public:
  explicit CPageMarkerGpx(CMarker* marker);

  CMarker* m_pMarker;
  int m_nShape = 0;
  int m_nArrow = -1;  // none chosen

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};

class CMarkerDialog : public CAppDialog {
 public:
  static constexpr CRect kPreviewRect{20, 20, 542, 355};
  static constexpr int32_t kPreviewId = 5000;
  static constexpr int32_t kMarkerWindowId = 8000;

  explicit CMarkerDialog(QWidget* parent = nullptr);
  ~CMarkerDialog() override;

  std::string m_strFileName;
  CMarkerArray* m_pMarkers = nullptr;  // the edited image's
  CPmtFile* m_pCourseFile = nullptr;

  CImage* Preview() const { return m_pPreview.get(); }
  CImageWindow* PreviewWindow() const { return m_pPreviewWindow; }
  CPageMarkerText& TextPage() { return *m_pText; }
  CPageMarkerGpx& ShapesPage() { return *m_pShapes; }
  // A marker over the dragged rectangle (preview window coordinates, as dragged).
  void AddMarker(CRect drag);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  // Each preview marker's window rectangle back to the picture, with its font height.
  void CommitMarkers();

  std::unique_ptr<CImage> m_pPreview;
  CImageWindow* m_pPreviewWindow = nullptr;
  CAppTabCtrl* m_pTab = nullptr;
  std::unique_ptr<CPageMarkerText> m_pText;
  std::unique_ptr<CPageMarkerGpx> m_pShapes;
};

// The background colour chooser of the text page: on OK the marker and the Markers setting take
// the colour. 1 on OK.
int ChooseMarkerBackground(CMarker& marker, QWidget* parent);

// The image's "Markers" command: the dialog on the image's picture and markers; on OK the image's
// marker windows are made again from the dialog's markers. The dialog's result.
int EditImageMarkers(CImage& image, QWidget* parent);

}  // namespace images
