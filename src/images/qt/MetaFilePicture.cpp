/*
 * Reads a metafile into a command list and paints it through a render cache, or plays loose
 * metafile bits once without one.
 */
#include "images/qt/MetaFilePicture.h"

#include <QPainter>

#include "images/Metafile.h"
#include "images/VectorFile.h"

int CMetaFilePicture::Load(const std::string& name) {
  // The cache compares targets, not pictures, so it has to be cleared whenever the picture goes.
  Free();
  return corvane::LoadMetafilePicture(m_pCourse, name, m_picture);
}

void CMetaFilePicture::Free() {
  m_picture = {};
  m_cache.Clear();
}

// For (10, 10, 110, 60) an EMF gets 100 x 50, another kind 110 x 60.
QRect MetafileTarget(const corvane::VectorPicture& picture, const CRect& rect) {
  if (picture.kind == corvane::VecKind::Emf) return QRect(rect.left, rect.top, rect.Width(), rect.Height());
  return QRect(rect.left, rect.top, rect.right, rect.bottom);
}

int CMetaFilePicture::Draw(QPainter* dc, const CRect& rect) {
  if (dc == nullptr || m_picture.empty()) return 0;
  return m_cache.Draw(*dc, m_picture, MetafileTarget(m_picture, rect)) ? 1 : 0;
}

int DrawMetafileBits(QPainter& painter, std::span<const uint8_t> bits, bool enhanced, const CRect& rect) {
  corvane::VectorPicture picture = enhanced ? corvane::ReadEmf(bits) : corvane::ReadWmf(bits);
  return corvane::PlayVectorPicture(painter, picture, MetafileTarget(picture, rect)) ? 1 : 0;
}
