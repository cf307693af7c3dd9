/*
 * Pure lookups for a dialog, with no state kept between calls: one maps an index to a label, the
 * other derives control states from two inputs.
 */
#include "media/TransitionChoice.h"

namespace media {

const char* TransitionDirectionName(int direction) {
  static constexpr const char* kNames[kTransitionDirections] = {"Left",  "Upper Left",  "Top",    "Upper Right",
                                                                "Right", "Lower Right", "Bottom", "Lower Left"};
  // The range is tested before indexing, so -1 or 8 yields "" and never reads outside the table.
  return direction >= 0 && direction < kTransitionDirections ? kNames[direction] : "";
}

TransitionEnables TransitionDialogEnables(bool random, int32_t selectedType) {
  TransitionEnables e;
  e.transitions = e.test = !random;
  // Random overrides the type: type 2 gives true alone, but false with random set.
  e.directions = !random && (selectedType == 1 || selectedType == 2);
  return e;
}

}  // namespace media
