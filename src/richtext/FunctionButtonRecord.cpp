/*
 * Copies a button's ten fields to and from a data chunk, each under a variable number that Save
 * and Load must both use for it.
 */
#include "richtext/FunctionButtonRecord.h"

#include "storage/DataChunk.h"

using namespace fcnbt;

void FunctionButtonRecord::Save(CDataChunk& chunk) const {
  chunk.SetInt(DC_APP_XPOS, m_nX);
  chunk.SetInt(DC_APP_YPOS, m_nY);
  chunk.SetInt(DC_APP_WIDTH, m_nWidth);
  chunk.SetInt(DC_APP_HEIGHT, m_nHeight);
  chunk.SetInt(DC_FB_SHOW_IN_READER, m_bShowInReader);
  chunk.SetString(DC_FB_FACE_IMAGE, m_strFaceImage);
  chunk.SetString(kRolloverImage, m_strRolloverImage);
  chunk.SetString(DC_FB_FACE_TEXT, m_strCaption);
  chunk.SetString(kToolTip, m_strToolTip);
  chunk.SetInt(DC_FB_BORDER, m_nBorder);
}

void FunctionButtonRecord::Load(const CDataChunk& chunk) {
  chunk.GetInt(DC_APP_XPOS, m_nX);
  chunk.GetInt(DC_APP_YPOS, m_nY);
  chunk.GetInt(DC_APP_WIDTH, m_nWidth);
  chunk.GetInt(DC_APP_HEIGHT, m_nHeight);
  chunk.GetInt(DC_FB_SHOW_IN_READER, m_bShowInReader);
  m_strFaceImage = chunk.GetString(DC_FB_FACE_IMAGE);
  m_strRolloverImage = chunk.GetString(kRolloverImage);
  // Runs after both extents are read, so it also replaces a 0 the record already held when the
  // chunk lacks the variable. Negative values pass: -5 stays -5.
  if (m_nWidth == 0) m_nWidth = kDefaultExtent;
  if (m_nHeight == 0) m_nHeight = kDefaultExtent;
  m_strCaption = chunk.GetString(DC_FB_FACE_TEXT);
  m_strToolTip = chunk.GetString(kToolTip);
  chunk.GetInt(DC_FB_BORDER, m_nBorder);
}
