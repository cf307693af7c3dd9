#pragma once
// The Edit Transition dialog's rules without its window: the direction names in list order and
// which controls the random box and the chosen transition leave usable.
#include <cstdint>

namespace media {

inline constexpr int kTransitionDirections = 8;
// "Left", "Upper Left", ... "Lower Left" for 0 to 7; "" otherwise.
const char* TransitionDirectionName(int direction);

struct TransitionEnables {
  bool transitions = true;
  bool directions = true;
  bool test = true;
  bool operator==(const TransitionEnables&) const = default;
};
// Random picks leave nothing to choose; only Slide (1) and Wipe (2) have a direction.
TransitionEnables TransitionDialogEnables(bool random, int32_t selectedType);

}  // namespace media
