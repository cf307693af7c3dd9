#pragma once
// Drawing off screen with the attributes of a target: the drawing goes into an image of a given
// size that starts filled with the target's background colour and carries the target's pen,
// font and brush; one block transfer then copies it to the target. The target is a painter that
// is active on its device.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <exception>
#include <memory>

#include "foundation/Rect.h"
#include "foundation/Size.h"

// An operation that needs a target was asked for without one.
class CNotSupportedException : public std::exception {
 public:
  const char* what() const noexcept override { return "operation not supported without a target"; }
};
// The off-screen image could not be made.
class CResourceException : public std::exception {
 public:
  const char* what() const noexcept override { return "off-screen image could not be created"; }
};

class COffscreenDC {
 public:
  COffscreenDC() = default;
  explicit COffscreenDC(QPainter* target);
  COffscreenDC(QPainter* target, int width, int height);
  COffscreenDC(QPainter* target, const QWidget* window);  // the window's client size
  virtual ~COffscreenDC();
  COffscreenDC(const COffscreenDC&) = delete;
  COffscreenDC& operator=(const COffscreenDC&) = delete;

  // Leaves a previous target (its attributes back, the image gone) and takes the new one's.
  void SetDC(QPainter* target);
  // Throws CNotSupportedException without a target (nothing is made), CResourceException when
  // the image cannot be made.
  void SetSize(int width, int height);
  void SetSize(CSize size) { SetSize(size.cx, size.cy); }
  CSize GetSize() const { return m_size; }
  // 0 and 0: an image like the target's; otherwise one plane of 16, 24 or 32 bits per pixel.
  void SetBitmapFormat(int planes, int bitsPerPixel);

  virtual void BlitTo(const CRect& destination, CPoint source);
  virtual void BlitRect(int left, int top, int right, int bottom);
  virtual void Blit();
  virtual void CreateBuffer();
  virtual void ReleaseBuffer();
  virtual void TakeAttributes();
  virtual void RestoreAttributes();

  // A copy of the image drawn so far; 0 when there is none.
  int CopyBitmap(QImage* out) const;

  // Where the caller draws; null before SetSize made the image.
  QPainter* Painter() { return m_painter.get(); }
  const QImage& Image() const { return m_image; }
  QPainter* Target() const { return m_target; }
  QColor BackgroundColour() const { return m_background; }
  QColor TextColour() const { return m_text; }

 private:
  QImage::Format FormatFor() const;
  void ApplyAttributes();

  QPainter* m_target = nullptr;
  int m_nPlanes = 0;
  int m_nBitsPerPixel = 0;
  CSize m_size;
  QImage m_image;
  std::unique_ptr<QPainter> m_painter;
  // What this context draws with: taken from the target, and what it had before.
  QPen m_pen;
  QFont m_font;
  QBrush m_brush;
  QColor m_background{Qt::white};
  QColor m_text{Qt::black};
  bool m_bAttributesTaken = false;
  QPen m_oldPen;
  QFont m_oldFont;
  QBrush m_oldBrush;
  QColor m_oldBackground{Qt::white};
  QColor m_oldText{Qt::black};
};
