/*
 * Places a group box caption along the top of the client area and returns two sets of five lines,
 * a pixel apart, whose top edge runs at half the caption's height and breaks around it.
 */
#include "foundation/GroupFrame.h"

#include <algorithm>

namespace {
constexpr uint32_t kAlignLeft = 0x100, kAlignRight = 0x200, kAlignCentre = kAlignLeft | kAlignRight;
}

GroupFrameLayout LayOutGroupFrame(const CRect& c, CSize text, uint32_t style) {
  GroupFrameLayout out;
  CRect t{c.left, c.top, std::min(c.left + text.cx, c.right), std::min(c.top + text.cy, c.bottom)};
  const int32_t free = c.Width() - t.Width();
  int32_t shift = 10;
  // Centre sets both bits, so it must be tested before right. A caption of 50 in a width of 200
  // leaves 150 free: the shift is 75 centred, 139 right and 10 otherwise.
  if ((style & kAlignCentre) == kAlignCentre)
    shift = free / 2;
  else if (style & kAlignRight)
    shift = free - 11;
  t.left += shift, t.right += shift;
  out.caption = t;

  const int32_t y = c.top + text.cy / 2;
  const int32_t L = c.left, R = c.right, B = c.bottom;
  out.highlight = {{{L + 1, y + 1}, {t.left - 2, y + 1}},
                   {{t.right + 2, y + 1}, {R - 2, y + 1}},
                   {{R - 1, y}, {R - 1, B}},
                   {{R - 1, B - 1}, {L - 1, B - 1}},
                   {{L + 1, B - 3}, {L + 1, y}}};
  out.shadow = {{{L, y}, {t.left - 2, y}},
                {{t.right + 2, y}, {R - 1, y}},
                {{R - 2, y}, {R - 2, B - 1}},
                {{R - 2, B - 2}, {L - 1, B - 2}},
                {{L, B - 2}, {L, y - 1}}};
  return out;
}
