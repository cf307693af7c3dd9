#pragma once
// The Hotspot Dialog (template 186): a preview of the picture on which the author draws polygon
// or rectangle hotspots, their trigger buttons and keys, and their actions. Its only way in is the
// image's "Hot Spots" command, which the player never offers, so nothing here opens it.
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "images/Hotspots.h"

class CModelView;
class CPmtFile;

namespace images {

class CImage;
class CImageWindow;

class CHotspotDlg : public CAppDialog {
 public:
  // The preview's place in the dialog, in pixels.
  static constexpr CRect kPreviewRect{20, 20, 415, 360};
  static constexpr int32_t kPreviewId = 5000;

  explicit CHotspotDlg(QWidget* parent = nullptr);
  ~CHotspotDlg() override;

  std::string m_strFileName;
  CHotspotArray* m_pHotspots = nullptr;  // the calling image's, may be none
  CModelView* m_pView = nullptr;
  CPmtFile* m_pCourseFile = nullptr;
  // Ctrl, Double Click, Left, Middle, Right, Shift.
  int m_nCtrl = 0, m_nDoubleClick = 0, m_nLeft = 0, m_nMiddle = 0, m_nRight = 0, m_nShift = 0;

  CImage* Preview() const { return m_pPreview.get(); }
  CImageWindow* PreviewWindow() const { return m_pPreviewWindow; }

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;

 private:
  void FillList();
  void ApplySelection();
  void OnCheckBox();
  void BeginDefine(int32_t kind);
  void OnDelete();
  void OnFunction();
  // The controls of the selected hotspot, while there is one.
  void EnableSelectionGroup(bool enable);
  // The list, the buttons and the check boxes, for the length of a definition.
  void EnableControls(bool enable);
  CPointArray* Selected() const;

  std::unique_ptr<CImage> m_pPreview;
  CImageWindow* m_pPreviewWindow = nullptr;
};

// The image's "Hot Spots" command: the dialog on the image's picture and hotspots; on OK the
// image takes the preview's hotspots. The dialog's result.
int EditImageHotspots(CImage& image, QWidget* parent);

}  // namespace images
