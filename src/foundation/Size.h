#pragma once
// A width and height in pixels, as the controls measure texts and images.
#include <cstdint>

struct CSize {
  int32_t cx = 0;
  int32_t cy = 0;
  constexpr CSize() = default;
  constexpr CSize(int32_t w, int32_t h) : cx(w), cy(h) {}
  friend bool operator==(const CSize&, const CSize&) = default;
};
