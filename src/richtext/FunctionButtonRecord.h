#pragma once
// The variables a function button keeps of itself in its "FCNBT" chunk (its action's variables
// share the chunk and are read and written by the action): place, visibility in the player, face
// and rollover files, caption, tool tip and border code.
#include <cstdint>
#include <string>

class CDataChunk;

namespace fcnbt {

enum Variable : int32_t {
  DC_APP_XPOS = 0,
  DC_APP_YPOS = 1,
  DC_APP_WIDTH = 2,
  DC_APP_HEIGHT = 3,
  DC_FB_FACE_IMAGE = 26,
  kRolloverImage = 27,
  DC_FB_SHOW_IN_READER = 113,
  DC_FB_BORDER = 115,
  DC_FB_FACE_TEXT = 116,
  kToolTip = 117,
};

inline constexpr char kChunkName[] = "FCNBT";
inline constexpr int32_t kBaseId = 100;
// What a stored width or height of 0 becomes.
inline constexpr int32_t kDefaultExtent = 100;

}  // namespace fcnbt

struct FunctionButtonRecord {
  int32_t m_nX = 100;
  int32_t m_nY = 100;
  int32_t m_nWidth = 100;
  int32_t m_nHeight = 100;
  int32_t m_bShowInReader = 1;
  std::string m_strFaceImage;
  std::string m_strRolloverImage;  // the HTML export's; not shown on screen
  std::string m_strCaption;
  std::string m_strToolTip;  // the HTML export's; not shown on screen
  int32_t m_nBorder = 0;

  // Writes the variables in their stored order: 0 to 3 and 113 as integers, 26, 27, 116 and 117
  // as texts, then 115.
  void Save(CDataChunk& chunk) const;
  // Reads them back. A missing integer keeps its value, a missing text becomes empty, and a width
  // or height of 0 becomes 100.
  void Load(const CDataChunk& chunk);

  friend bool operator==(const FunctionButtonRecord&, const FunctionButtonRecord&) = default;
};
