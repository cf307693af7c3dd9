#pragma once
// The installed ImageMagick as the oracle of picture tests: it writes fixtures (CMYK JPEGs, tool-
// optimised animations) and decodes pictures into raw RGBA frames that a test compares pixel by
// pixel with the player's bitmaps. None of the player's code takes part in what it makes.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace rastertest {

// ImageMagick's own program, called by its full path: a copy of the player never stands in.
inline const char* MagickProgram() { return "/usr/bin/convert"; }
inline bool HaveMagick() { return ::access(MagickProgram(), X_OK) == 0; }

// Runs convert with the arguments; the log names what went wrong.
inline bool RunMagick(const std::vector<std::string>& args, const std::string& dir) {
  return testenv::RunProgram(MagickProgram(), args, dir + "/magick.log") == 0;
}

// One frame as ImageMagick sees it: width x height pixels, rows from the top.
struct MagickFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint32_t Rgb(int x, int y) const {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  uint8_t Alpha(int x, int y) const {
    return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3];
  }
};

// The picture's frames, each composed onto the whole logical screen (-coalesce), as 8-bit RGBA;
// empty when ImageMagick cannot read the file. width and height are the screen's.
inline std::vector<MagickFrame> MagickCoalescedFrames(const std::string& path, const std::string& dir, int width,
                                                      int height) {
  const std::string out = dir + "/coalesced.rgba";
  std::vector<MagickFrame> frames;
  if (!RunMagick({path, "-coalesce", "-depth", "8", "rgba:" + out}, dir)) return frames;
  const std::string bytes = testenv::ReadFileBytes(out);
  const size_t each = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (each == 0 || bytes.size() % each != 0) return frames;
  for (size_t at = 0; at < bytes.size(); at += each) {
    MagickFrame f{width, height, {}};
    f.rgba.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + each));
    frames.push_back(std::move(f));
  }
  return frames;
}

// A still picture decoded by ImageMagick into sRGB pixels of the given size.
inline MagickFrame MagickPixels(const std::string& path, const std::string& dir, int width, int height) {
  const std::string out = dir + "/pixels.rgba";
  MagickFrame f{width, height, {}};
  if (!RunMagick({path, "-colorspace", "sRGB", "-depth", "8", "rgba:" + out}, dir)) return f;
  const std::string bytes = testenv::ReadFileBytes(out);
  if (bytes.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) f.rgba.assign(bytes.begin(), bytes.end());
  return f;
}

}  // namespace rastertest
