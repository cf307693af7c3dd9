#pragma once
// The plot picture of the image object: an HP-GL file read once through the course stream and
// interpreted into a command list; every paint plays the list (or copies the last rendering of
// the same size), stretched over the whole target.
#include <string>

#include "foundation/Rect.h"
#include "images/VectorPicture.h"
#include "images/qt/VectorPainter.h"

class CPmtFile;
class QPainter;

class CPlt {
 public:
  explicit CPlt(CPmtFile* course = nullptr) : m_pCourse(course) {}

  // 1 when the whole file was read and holds text, else 0.
  int Load(const std::string& name);
  // The rectangle's left and top are the origin, its right and bottom the width and height.
  // 0 without a plot or a painter, else 1.
  int Draw(QPainter* dc, const CRect& rect);
  void Free();
  // Vector pictures have no size of their own: the image gives them its window's rectangle.
  CRect GetRect() const { return CRect(); }
  const std::string& GetFileName() const { return m_strFileName; }
  const corvane::VectorPicture& Picture() const { return m_picture; }

 private:
  CPmtFile* m_pCourse;
  std::string m_strFileName;
  corvane::VectorPicture m_picture;
  corvane::VectorRenderCache m_cache;
};
