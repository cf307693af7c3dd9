#pragma once
// An owner-drawn push button that shows an image above a one-line caption: a grey image for the
// cold state of a hot-tracking button, an embossed image for the disabled state, an optional
// tooltip carried as the second line of the window text, and the per-language caption from the
// profile section ButtonText, which a right click lets the user edit. Without the owner-draw
// style the button keeps the system's look and only gets the message handling and the caption
// editing.
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QRgb>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BitmapButtonLayout.h"
#include "foundation/qt/ObjectTracker.h"
#include "platform/qt/WindowBase.h"

class COXBitmapButton : public platform::WindowBase<QPushButton> {
 public:
  // The private message that repeats the hot check at the cursor.
  static constexpr uint32_t kHotCheckMessage = 0x80D5;
  static constexpr int kLinkCursor = 23460;
  static constexpr int kLinkDisabledCursor = 23461;

  explicit COXBitmapButton(QWidget* parent = nullptr);
  ~COXBitmapButton() override;

  // When a dialog binds the button (after it has its id): the caption from the profile.
  virtual void PreSubclassWindow();
  // Creates the button as a child of parent with the caption, style, rectangle and id.
  int Create(const std::string& caption, uint32_t style, const CRect& rect, QWidget* parent, int id);

  // Images from the program's resources (by name, or "#" and a number); 1, or 0 when the resource
  // cannot be loaded. transparent is a stored colour, -1 for none.
  int LoadBitmap(const std::string& name, int resize, int64_t transparent = -1);
  int LoadBitmap(int id, int resize, int64_t transparent = -1);
  int LoadIcon(const std::string& name, int resize);
  int LoadIcon(int id, int resize);
  // The same from an image in hand.
  int LoadBitmapImage(const QImage& image, int resize, int64_t transparent = -1);
  int LoadIconImage(const QImage& image, int resize);
  // A non-empty name makes the button owner-drawn and loads the icon; then, in every case, the
  // caption from the profile. The load's result, 1 for an empty name.
  int SetIcon(const std::string& name);

  // The window text: the caption, a line feed and the tooltip.
  void SetWindowText(const std::string& text);
  const std::string& GetWindowText() const { return m_strWindowText; }
  void SetCaption(const std::string& caption);
  std::string GetCaption() const;
  void SetTipText(const std::string& tip);
  std::string GetTipText() const;
  int EnableTips(int on);
  int HasTips() const { return m_bTips; }

  // Without soft disable the window's own enabling; with it only the drawing and the tab stop
  // change. Non-zero when the button was disabled before (the enabling contract).
  int EnableWindow(int enable);
  int IsButtonEnabled() const;
  void SetSoftDisable(int on);
  int GetSoftDisable() const { return m_bSoftDisable; }

  // Owner-drawn buttons only (else 0).
  int SetHotTracking(int on);
  int GetHotTracking() const { return m_bHotTracking; }
  int SetFramedWhenCold(int on);
  int GetFramedWhenCold() const { return m_bFramedWhenCold; }
  void SetLinkLook(int on);
  int GetLinkLook() const { return m_bLinkLook; }

  void SetHorzAlign(uint32_t bits);
  uint32_t GetHorzAlign() const { return m_nStyle & bitmapbutton::kHorzMask; }
  void SetVertAlign(uint32_t bits);
  uint32_t GetVertAlign() const { return m_nStyle & bitmapbutton::kVertMask; }
  void SetButtonStyle(uint32_t style);
  uint32_t GetButtonStyle() const { return m_nStyle; }
  bool IsOwnerDraw() const { return (m_nStyle & bitmapbutton::kOwnerDraw) == bitmapbutton::kOwnerDraw; }

  void SetCaptionFont(const QFont& font);
  const QFont& GetCaptionFont();
  // The colour table of the loaded image (empty above 8 bits per pixel).
  const QList<QRgb>& GetPalette() const { return m_palette; }

  // The images: 0 normal, then the grey one (only for images with a colour table), then the
  // embossed one.
  const std::vector<QPixmap>& Images() const { return m_images; }
  bool IsHot() const { return m_bHot; }
  bool IsMouseDown() const { return m_bMouseDown; }
  int CaptionReplaced() const { return m_bCaptionReplaced; }
  platform::ColorRef CaptionColour() const;
  CObjectTracker& Tracker() { return m_tracker; }

  // Hot tracking: whether the mouse is over the button at the screen point.
  void HotCheck(const QPoint& screenPoint);

  // The owner drawing of the whole button, as the system asks for it.
  void DrawItem(QPainter& painter, const QRect& item, const bitmapbutton::State& state);
  // The drawing state the button is in now.
  bitmapbutton::State CurrentState() const;

  virtual void FitToContent();
  virtual CSize ComputeFitSize();

 protected:
  // Palettes mean nothing to a true-colour surface; the two hooks remain for buttons that tint.
  virtual bool SelectButtonPalette(QPainter& painter);
  virtual void PaintFace(QPainter& painter, const bitmapbutton::Layout& layout, const bitmapbutton::State& state);
  virtual void PaintImage(QPainter& painter, const bitmapbutton::Layout& layout, const bitmapbutton::State& state);
  virtual void PaintCaption(QPainter& painter, const bitmapbutton::Layout& layout, const bitmapbutton::State& state,
                            const std::string& caption);
  virtual void PaintFocus(QPainter& painter, const bitmapbutton::Layout& layout, const bitmapbutton::State& state);
  virtual void RestoreButtonPalette(QPainter& painter, bool selected);

  // The drag of the tracking mode (nothing in the program switches it on).
  void SetTrackingMode(int on) { m_bTrackingMode = on; }

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;

 private:
  void ApplyProfileCaption();
  void EditCaption();
  void LeaveCheck();
  // The link look's cursors: the enabled or the disabled one, when loaded.
  void UpdateCursor();
  void TakeBackground();
  void RetakeBackground();
  void ResizeAndAnnounce(const QRect& newGeometry);
  CSize CaptionSize(const std::string& caption);
  int FinishImages(const QImage& normal, const std::optional<QImage>& grey, int resize);

  QList<QRgb> m_palette;
  std::vector<QPixmap> m_images;
  std::optional<QFont> m_captionFont;
  int m_bTips = 0;
  int m_bSwallowNextButtonUp = 0;
  int m_bTrackingMode = 0;
  CObjectTracker m_tracker;
  int m_bHotTracking = 0;
  int m_bFramedWhenCold = 1;
  int m_bHot = 0;
  int m_bMouseDown = 0;
  int m_bLinkLook = 0;
  QPixmap m_background;
  int m_bBackgroundTaken = 0;
  std::optional<QCursor> m_cursor;
  std::optional<QCursor> m_disabledCursor;
  int m_bCaptionReplaced = 0;
  int m_bSoftDisable = 0;
  int m_bSoftEnabled = 0;
  int m_bHadTabStop = 0;

  uint32_t m_nStyle = 0;
  std::string m_strWindowText;
  QColor m_faceColour;
};
