/*
 * Works out a button's style from the stored border and face file, then loads the face if one is
 * named.
 */
#include "richtext/qt/FunctionButtonFace.h"

namespace richtext {

void ApplyFaceStyle(CTrackingButton& button, const FunctionButtonRecord& record) {
  const uint32_t style = trackbutton::FaceStyleFor(button.GetStyle(), record.m_nBorder, record.m_strFaceImage);
  // Removes each bit outside style and adds those in it, leaving exactly style.
  button.ModifyTrackStyle(~style, style);
  if (!record.m_strFaceImage.empty()) button.SetFaceImages(record.m_strFaceImage, record.m_nWidth, record.m_nHeight);
}

}  // namespace richtext
