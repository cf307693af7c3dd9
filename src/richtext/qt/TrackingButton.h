#pragma once
// The system's owner-drawn push button. It paints its own 2-pixel push frame (raised, pushed,
// flat), its fill and its caption with the "&" mnemonic in its own font, optionally a face, and,
// while selected, the object tracker's frame instead of the focus rectangle; presses are then
// ignored. Auto-size is worked out whenever what it depends on changes (shown, resized, caption,
// font, style or face), never while painting. The look itself is computed by TrackingButtonLook.
//
// Function buttons build on it; so do the buttons of the question windows and of the view.
#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/FontDescription.h"
#include "foundation/qt/ObjectTracker.h"
#include "images/Image.h"
#include "platform/Color.h"
#include "platform/qt/WindowBase.h"
#include "richtext/TrackingButtonLook.h"
#include "richtext/qt/FaceVideo.h"

class CPmtFile;

namespace richtext {

class CTrackingButton : public platform::WindowBase<QAbstractButton> {
 public:
  // The timer of the flashing border.
  static constexpr int kFlashTimerId = 5;

  CTrackingButton(QWidget* parent, int selected, uint32_t style);
  ~CTrackingButton() override;

  uint32_t GetStyle() const { return m_nStyle; }
  // Adds the bits of add, then clears those of remove; repaints and sizes again.
  void ModifyTrackStyle(uint32_t remove, uint32_t add);
  void SetChecked(int selected);
  int IsSelected() const { return m_bSelected; }
  // The learner's own answer among buttons that are all greyed once a question closes: while
  // disabled, it is drawn pushed in, on its face colour, with its caption in its text colour.
  void SetChosenLook(bool chosen);
  bool HasChosenLook() const { return m_bChosen; }

  // The caption (course text, Windows-1252).
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;

  // A full font description and its "default font" flag: with the flag the application's font is
  // taken instead (ApplyFont).
  void SetFont(const LogFont& font, int defaultFont);
  // With the face "Default": the application's font, its height in tenths of a point at this
  // window's dpi. Then the fixed-layout caption point, when unset, goes to the centre.
  void ApplyFont();
  // The caption font the fields describe.
  QFont CaptionFont() const;

  // Where picture faces named as course entries are read from.
  void SetCourseFile(CPmtFile* course) { m_pCourseFile = course; }
  // Makes the face of the given size: with the video style a looping media-control window
  // (FaceVideo.h), else a picture in an image object (any picture format) shown in a child
  // window at the face rectangle, and, unless the picture is a metafile or plot, a copy of it
  // with its colour table grayed, which is kept but not shown.
  void SetFaceImages(const std::string& fileName, int32_t width, int32_t height);
  // What the window's close does: the faces go, the button stays.
  void CloseFaces();
  bool HasPictureFace() const { return m_pFaceImage != nullptr; }
  CFaceVideo* GetFaceVideo() const { return m_pFaceVideo.get(); }
  // Whether the gray copy holds a picture.
  bool HasGrayImage() const { return m_pGrayImage && m_pGrayImage->HasImage(); }
  images::CImage* GetFaceImage() const { return m_pFaceImage.get(); }
  images::CImage* GetGrayImage() const { return m_pGrayImage.get(); }
  QWidget* GetFaceWindow() const { return m_pFaceWindow; }
  const std::string& FaceFileName() const { return m_strFaceFile; }
  CSize FaceSize() const { return m_sizeImage; }

  // Bitmap faces (style 0x2) for the enabled and disabled state, and their size.
  void SetBitmapFaces(const QPixmap& face, const QPixmap& disabled, CSize size);
  void CopyBitmapFaces(const CTrackingButton& other);
  // Bitmap faces from a BMP image, a course entry when a course file is given, else a disk file;
  // the disabled face is the same picture with its colour table grayed by the style. 1 when read;
  // 0 after "Could not open Bitmap", the faces unchanged.
  int SetBitmapFacesFromFile(CPmtFile* course, const std::string& name);
  const QPixmap& FaceBitmap() const { return m_bmpFace; }
  const QPixmap& DisabledBitmap() const { return m_bmpDisabled; }

  // Plays the program's WAVE resource of that name; nothing for an empty name.
  void PlayClickSound(const std::string& name);
  void SetClickSound(const std::string& name) { m_strClickSound = name; }
  // Takes a navigation label and does nothing with it: the caption shown stays the stored one.
  void SetNavigationLabel(const std::string& label);

  // The flashing border, which nothing in the program starts.
  void StartFlash();
  void StopFlash();
  bool IsFlashOn() const { return m_bFlashOn; }
  // -1 keeps a colour.
  void SetColors(int64_t face, int64_t disabledFace, int64_t text, int64_t flash);
  void SetFlashInterval(int32_t milliseconds) { m_nFlashInterval = milliseconds; }
  void SetTextPoint(CPoint point) { m_ptText = point; }
  CPoint GetTextPoint() const { return m_ptText; }

  // A bitmap in the disabled look: its dark shape in the highlight colour one pixel down and
  // right, then in the shadow colour.
  static void DrawEmbossed(QPainter& painter, const QPixmap& bitmap, const QRect& at);

  // The layout DrawItem paints with in the current state.
  trackbutton::Layout CurrentLayout() const;
  // The button's own drawing of the whole item rectangle.
  void DrawItem(QPainter& painter, const QRect& item);

  CObjectTracker& Tracker() { return m_tracker; }
  // The size auto-size wants in the parent's coordinates, and applies it.
  void UpdateAutoSize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void OnTimer(int id) override;

  std::string m_strFontName = "Default";
  platform::ColorRef m_crText = trackbutton::kColourButtonText;
  int32_t m_nFontWeight = 0;
  int32_t m_nFontHeight = 0;
  int32_t m_bFontItalic = 0;
  int32_t m_bFontStrikeOut = 0;
  int32_t m_bFontUnderline = 0;
  CObjectTracker m_tracker;
  int32_t m_nFlashTimer = 0;
  int32_t m_bSelected = 0;
  int32_t m_bFontPixels = 0;
  platform::ColorRef m_crFace = trackbutton::kColourButtonFace;
  platform::ColorRef m_crDisabledFace = trackbutton::kColourDisabledFace;
  platform::ColorRef m_crFlash = trackbutton::kColourFlash;
  uint32_t m_nStyle = trackbutton::kDefaultStyle;
  int32_t m_nFlashInterval = 1000;
  int32_t m_nFlashWidth = 2;
  int32_t m_bFlashOn = 0;
  bool m_bChosen = false;
  QPixmap m_bmpFace;
  QPixmap m_bmpDisabled;
  std::string m_strClickSound = "BEEP";
  CPoint m_ptText;
  CSize m_sizeImage;

 private:
  CSize CaptionExtent() const;
  trackbutton::LayoutInput CurrentLayoutInput() const;
  void DrawFrame(QPainter& painter, const CRect& rect, uint32_t frameState) const;
  void DrawCaption(QPainter& painter, CPoint at) const;
  // Places the face windows and plays or stops the video face by the enabled state. Runs
  // whenever what it depends on changes, so that painting never moves a window.
  void LayOutFaceWindows();

  // A face image as the page's image maker makes it, set up the way faces show their pictures.
  std::unique_ptr<images::CImage> MakeFaceImage() const;

  CPmtFile* m_pCourseFile = nullptr;
  std::unique_ptr<images::CImage> m_pFaceImage;
  std::unique_ptr<images::CImage> m_pGrayImage;
  QPointer<QWidget> m_pFaceWindow;  // a child of the button, showing m_pFaceImage
  std::string m_strFaceFile;
  bool m_bSizing = false;
  std::unique_ptr<CFaceVideo> m_pFaceVideo;
  bool m_bFaceVideoPlaying = false;
};

}  // namespace richtext
