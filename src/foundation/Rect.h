#pragma once
// Rectangles and points as the system stores and passes them: four 32-bit signed edges, right
// and bottom exclusive.
#include <cstdint>

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const CRect&, const CRect&) = default;
};
