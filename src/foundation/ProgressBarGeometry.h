#pragma once
// Where the status-bar progress bar sits inside its pane: after its label and four blanks, as
// wide as the given share of what is left, with a tenth of the pane's height off at the top and
// at the bottom.
#include "foundation/LevelProgressPaint.h"

namespace progressbar {

levelprogress::Rect BarRectInPane(const levelprogress::Rect& pane, int labelWidth, int blankWidth, bool hasLabel,
                                  int sizePercent);

}  // namespace progressbar
