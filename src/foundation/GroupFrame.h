#pragma once
// The etched frame of a group box: where its caption goes and the lines of the frame, which
// break for the caption. Alignment bits of the box's style: left 0x100, right 0x200, centre both.
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"

struct FrameLine {
  CPoint from;
  CPoint to;  // drawn up to, not including, this point
  friend bool operator==(const FrameLine&, const FrameLine&) = default;
};

struct GroupFrameLayout {
  CRect caption;
  std::vector<FrameLine> highlight;  // drawn first, one pixel below and right of the shadow
  std::vector<FrameLine> shadow;
};

GroupFrameLayout LayOutGroupFrame(const CRect& client, CSize caption, uint32_t style);
