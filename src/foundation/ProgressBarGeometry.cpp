/*
 * Cuts a pane's rectangle down to the progress bar's, in whole pixels.
 */
#include "foundation/ProgressBarGeometry.h"

#include <algorithm>

namespace progressbar {

levelprogress::Rect BarRectInPane(const levelprogress::Rect& pane, int labelWidth, int blankWidth, bool hasLabel,
                                  int sizePercent) {
  levelprogress::Rect r = pane;
  if (hasLabel) r.left += labelWidth + 4 * blankWidth;
  // Of 200 pixels at 75 percent, 200 * 25 / 100 = 50 come off the right. A label wider than the
  // pane gives width 0, not a negative one.
  r.right = std::max(r.left, r.right - (r.right - r.left) * (100 - sizePercent) / 100);
  const int margin = (pane.bottom - pane.top) / 10;
  r.top += margin;
  r.bottom -= margin;
  return r;
}

}  // namespace progressbar
