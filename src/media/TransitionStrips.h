#pragma once
// Strips a pixel or a few wide that a slice's frames copy side by side, joined into wider blocks.
#include <cstddef>
#include <vector>

#include "media/TransitionCanvas.h"

namespace media {

// Joins `count` blocks into `joined` when they are strips taller than wide that all take the
// source from the same offset (so that their order does not matter), and the strips of the same
// rows that meet or overlap make one block together, `joined` then holding at most a few dozen
// blocks: the joined blocks cover exactly the pixels the blocks cover, from the same offset.
// False, with `joined` left in any state, when they are not such strips.
bool JoinSideBySideStrips(const TransitionBlock* blocks, size_t count, std::vector<TransitionBlock>& joined);

}  // namespace media
