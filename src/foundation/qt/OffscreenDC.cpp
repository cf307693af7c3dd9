/*
 * Buffers drawing in an image and copies it to a target painter in one step. SetDC takes over the
 * target's pen, font, brush and background; SetSize then makes the image and a painter on it that
 * carries them. The caller draws through that painter, and the Blit functions transfer the result.
 * The attributes are held in members, so they survive when the image is released and made again.
 * The target is not owned and must stay valid while it is set.
 */
#include "foundation/qt/OffscreenDC.h"

#include <QWidget>

COffscreenDC::COffscreenDC(QPainter* target) { SetDC(target); }

COffscreenDC::COffscreenDC(QPainter* target, int width, int height) {
  SetDC(target);
  SetSize(width, height);
}

COffscreenDC::COffscreenDC(QPainter* target, const QWidget* window) {
  SetDC(target);
  if (window) SetSize(window->width(), window->height());
}

COffscreenDC::~COffscreenDC() {
  RestoreAttributes();
  ReleaseBuffer();
}

// The size and bitmap format are kept, but no image is made for the new target until SetSize is
// called. Null just leaves the old target.
void COffscreenDC::SetDC(QPainter* target) {
  if (m_target != nullptr) {
    RestoreAttributes();
    ReleaseBuffer();
  }
  m_target = target;
  if (m_target != nullptr) TakeAttributes();
}

QImage::Format COffscreenDC::FormatFor() const {
  if (m_nPlanes == 0 || m_nBitsPerPixel == 0) {
    // Like the target: its own image format when it draws on an image, else the screen's.
    if (m_target && m_target->device() && m_target->device()->devType() == QInternal::Image)
      return static_cast<QImage*>(m_target->device())->format();
    return QImage::Format_ARGB32_Premultiplied;
  }
  if (m_nPlanes != 1) return QImage::Format_Invalid;
  switch (m_nBitsPerPixel) {
    case 16: return QImage::Format_RGB16;
    case 24: return QImage::Format_RGB888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;  // no drawing surface of that depth
  }
}

void COffscreenDC::SetSize(int width, int height) {
  if (m_target == nullptr) throw CNotSupportedException();
  m_size = {width, height};
  CreateBuffer();
}

// With an image present it is rebuilt at once, which discards what was drawn. An unsupported
// format such as 1 plane of 8 bits throws after the old image is gone, and the format stays set.
void COffscreenDC::SetBitmapFormat(int planes, int bitsPerPixel) {
  m_nPlanes = planes, m_nBitsPerPixel = bitsPerPixel;
  if (!m_image.isNull()) CreateBuffer();
}

void COffscreenDC::CreateBuffer() {
  ReleaseBuffer();
  const QImage::Format format = FormatFor();
  if (format == QImage::Format_Invalid || m_size.cx <= 0 || m_size.cy <= 0) throw CResourceException();
  QImage image(m_size.cx, m_size.cy, format);
  if (image.isNull()) throw CResourceException();
  m_image = std::move(image);
  // The painter must be opened on the member, after the move, since it keeps a pointer to its
  // device.
  m_painter = std::make_unique<QPainter>(&m_image);
  ApplyAttributes();
  m_painter->setClipRect(0, 0, m_size.cx, m_size.cy);
  // A new QImage has uninitialised pixels, so the fill is needed before anything is drawn.
  m_painter->fillRect(0, 0, m_size.cx, m_size.cy, m_background);
}

void COffscreenDC::ReleaseBuffer() {
  // The painter has to end before the image it draws on is replaced.
  m_painter.reset();
  m_image = QImage();
}

void COffscreenDC::ApplyAttributes() {
  // Without a painter the values simply wait in the members until CreateBuffer applies them.
  if (!m_painter) return;
  m_painter->setPen(m_pen);
  m_painter->setFont(m_font);
  m_painter->setBrush(m_brush);
  m_painter->setBackground(m_background);
}

void COffscreenDC::TakeAttributes() {
  if (m_target == nullptr) return;
  // Saves the old values on the first take only; a repeated take would otherwise overwrite them
  // with the target's.
  if (!m_bAttributesTaken) {
    m_oldPen = m_pen, m_oldFont = m_font, m_oldBrush = m_brush;
    m_oldBackground = m_background, m_oldText = m_text;
  }
  m_pen = m_target->pen();
  m_font = m_target->font();
  m_brush = m_target->brush();
  m_background = m_target->background().color();
  m_text = m_target->pen().color();
  m_bAttributesTaken = true;
  ApplyAttributes();
}

// Puts back this context's own earlier attributes; the target's are not touched. The flag makes a
// second call do nothing.
void COffscreenDC::RestoreAttributes() {
  if (!m_bAttributesTaken) return;
  m_pen = m_oldPen, m_font = m_oldFont, m_brush = m_oldBrush;
  m_background = m_oldBackground, m_text = m_oldText;
  m_bAttributesTaken = false;
  ApplyAttributes();
}

void COffscreenDC::BlitTo(const CRect& destination, CPoint source) {
  if (m_target == nullptr) throw CNotSupportedException();
  if (m_image.isNull()) return;
  const QRect to(destination.left, destination.top, destination.Width(), destination.Height());
  const QPainter::CompositionMode mode = m_target->compositionMode();
  // Source mode replaces the target's pixels, alpha included, instead of blending over them. The
  // target's own mode is put back afterwards.
  m_target->setCompositionMode(QPainter::CompositionMode_Source);
  // The source rectangle has the destination's size, so nothing is scaled.
  m_target->drawImage(to, m_image, QRect(source.x, source.y, to.width(), to.height()));
  m_target->setCompositionMode(mode);
}

void COffscreenDC::BlitRect(int left, int top, int right, int bottom) { BlitTo({left, top, right, bottom}, {0, 0}); }

void COffscreenDC::Blit() { BlitTo({0, 0, m_size.cx, m_size.cy}, {0, 0}); }

// copy() detaches the pixels, so later drawing here does not change the caller's image.
int COffscreenDC::CopyBitmap(QImage* out) const {
  if (out == nullptr || m_image.isNull()) return 0;
  *out = m_image.copy();
  return 1;
}
