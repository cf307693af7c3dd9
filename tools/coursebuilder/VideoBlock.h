#pragma once
// The "video" page block: a video object's VIDEO chunk with its fields by name.
//
//   video
//     place X Y WIDTH HEIGHT     (default 20 20 320 250)
//     repeat N, auto-play N, play-bar N, external N   (defaults 0, 0, 1, 0)
//     file NAME                  the clip: a sub-file of the course or a path (none by default)
//   end
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/DataChunk.h"

namespace coursebuilder {

struct VideoDef {
  int32_t x = 20, y = 20, width = 320, height = 250;
  int32_t repeat = 0;
  int32_t autoPlay = 0;
  int32_t playBar = 1;
  int32_t external = 0;
  std::string file;
};

// One field line: its words (the keyword first); number(i) reads word i as a 32-bit number.
// Empty when the line was taken, else what is wrong with it.
std::string VideoLine(VideoDef& video, const std::vector<std::string>& words,
                      const std::function<int32_t(size_t)>& number);

// The chunk a page holds for the video, written as the player writes it.
CDataChunk MakeVideoChunk(const VideoDef& video);

}  // namespace coursebuilder
