#pragma once
// The metafile picture of the image object: a WMF (placeable or plain) or an EMF, read once at
// load through the course stream and played into the image's rectangle on every paint.
#include <QRect>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Rect.h"
#include "images/VectorPicture.h"
#include "images/qt/VectorPainter.h"

class CPmtFile;
class QPainter;

class CMetaFilePicture {
 public:
  explicit CMetaFilePicture(CPmtFile* course = nullptr) : m_pCourse(course) {}

  // ".WMF" or ".EMF" (any case); 1 when a picture was read, else 0 and no picture.
  int Load(const std::string& name);
  // The rectangle's left and top are the origin, its right and bottom the width and height.
  // 1 after playing the picture, 0 without one (nothing drawn).
  int Draw(QPainter* dc, const CRect& rect);
  void Free();
  // Vector pictures have no size of their own: the image gives them its window's rectangle.
  CRect GetRect() const { return CRect(); }
  bool IsLoaded() const { return !m_picture.empty(); }
  const corvane::VectorPicture& Picture() const { return m_picture; }

 private:
  CPmtFile* m_pCourse;
  corvane::VectorPicture m_picture;
  corvane::VectorRenderCache m_cache;
};

// The target of a picture as the callers pass it: (left, top, width in right, height in bottom).
// EMF pictures take right − left and bottom − top as their viewport instead.
QRect MetafileTarget(const corvane::VectorPicture& picture, const CRect& rect);

// Metafile bits held by rich text (a WMF's bytes, or an EMF's when `enhanced`) drawn into a
// rectangle; 1 when something was played.
int DrawMetafileBits(QPainter& painter, std::span<const uint8_t> bits, bool enhanced, const CRect& rect);
