#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double g_lastFitScale = 0.0;

// Truncates toward zero into the 32-bit range. A degenerate frame or picture (zero width or
// height) makes the scale infinite or undefined; such a coordinate becomes 0 or the nearest
// limit instead of an undefined conversion.
int32_t Trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Halving drops the remainder toward zero, for negative odd differences too (-5 gives -2).
int32_t Half(int64_t v) { return static_cast<int32_t>(v / 2); }

}  // namespace

CRect& RectToOrigin(CRect& rect) {
  rect.right -= rect.left;
  rect.bottom -= rect.top;
  rect.left = 0;
  rect.top = 0;
  return rect;
}

CRect& RectToSize(CRect& rect) {
  rect.right -= rect.left;
  rect.bottom -= rect.top;
  return rect;
}

void SnapRect(CRect& rect, int32_t gx, int32_t gy) {
  if (gx != 0) {
    rect.left = gx * (rect.left / gx);
    rect.right = gx * (rect.right / gx);
  }
  if (gy != 0) {
    rect.top = gy * (rect.top / gy);
    rect.bottom = gy * (rect.bottom / gy);
  }
}

int PointInPolygon(int count, const CPoint* points, int32_t x, int32_t y) {
  if (count <= 0 || points == nullptr) return 0;
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  int inside = 0;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const float xi = static_cast<float>(points[i].x), yi = static_cast<float>(points[i].y);
    const float xj = static_cast<float>(points[j].x), yj = static_cast<float>(points[j].y);
    if (((yi <= py && py < yj) || (yj <= py && py < yi)) && px < xi + (xj - xi) * (py - yi) / (yj - yi))
      inside = !inside;
  }
  return inside;
}

// Modes (stretch 1 + centre 4 + aspect 8); s is the frame-to-source scale, kx and ky the
// target-to-source scales, k the smaller of the two:
//   0, 8   x: l + t/s                      y: m + u/s + ((r-m) - h)
//   1, 5   x: l + t/s*kx                   y: m + u/s*ky
//   4, 12  x: l + t/s (+ ((o-l) - g)/2 when o-l >= g-e)
//          y: m + u/s + ((r-m) - h), halved when r-m >= h-f
//   9      x: l + t/s*k                    y: m + u/s*k
//   13     as 9, centred along the axis the picture does not fill
CRect FitRect(const CRect& frame, const CRect& source, const CRect& target, const CRect& rect, int stretch,
              int centre, int aspect) {
  CRect src = source;
  int mode = (stretch ? 1 : 0) + (centre ? 4 : 0) + (aspect ? 8 : 0);
  if (src.right == 0xFFFF && src.bottom == 0xFFFF) {
    src = CRect(0, 0, 320, 240);
    mode = 1;
  }
  const int64_t e = src.left, f = src.top, g = src.right, h = src.bottom;
  const int64_t l = target.left, m = target.top, o = target.right, r = target.bottom;
  const double s = std::min(static_cast<double>(int64_t{frame.right} - frame.left) / static_cast<double>(g),
                            static_cast<double>(int64_t{frame.bottom} - frame.top) / static_cast<double>(h));
  const double kx = static_cast<double>(o - l) / static_cast<double>(g);
  const double ky = static_cast<double>(r - m) / static_cast<double>(h);
  const double k = ky < kx ? ky : kx;

  auto plain = [&](int32_t v, int64_t origin) { return Trunc(static_cast<double>(origin) + v / s); };
  auto scaled = [&](int32_t v, int64_t origin, double factor) {
    return Trunc(static_cast<double>(origin) + v / s * factor);
  };

  CRect out;
  switch (mode) {
    case 0:
    case 8: {
      const int64_t dy = (r - m) - h;
      out.left = plain(rect.left, l);
      out.right = plain(rect.right, l);
      out.top = static_cast<int32_t>(plain(rect.top, m) + dy);
      out.bottom = static_cast<int32_t>(plain(rect.bottom, m) + dy);
      break;
    }
    case 1:
    case 5:
      out.left = scaled(rect.left, l, kx);
      out.right = scaled(rect.right, l, kx);
      out.top = scaled(rect.top, m, ky);
      out.bottom = scaled(rect.bottom, m, ky);
      break;
    case 4:
    case 12: {
      const int64_t dx = (o - l) >= g - e ? Half((o - l) - g) : 0;
      const int64_t dy = (r - m) >= h - f ? Half((r - m) - h) : (r - m) - h;
      out.left = static_cast<int32_t>(plain(rect.left, l) + dx);
      out.right = static_cast<int32_t>(plain(rect.right, l) + dx);
      out.top = static_cast<int32_t>(plain(rect.top, m) + dy);
      out.bottom = static_cast<int32_t>(plain(rect.bottom, m) + dy);
      break;
    }
    case 9:
    case 13: {
      int64_t dx = 0, dy = 0;
      if (mode == 13) {
        if (kx > ky)
          dx = Half((o - l) - Trunc(static_cast<double>(g) * k));
        else
          dy = Half((r - m) - Trunc(static_cast<double>(h) * k));
      }
      out.left = static_cast<int32_t>(scaled(rect.left, l, k) + dx);
      out.right = static_cast<int32_t>(scaled(rect.right, l, k) + dx);
      out.top = static_cast<int32_t>(scaled(rect.top, m, k) + dy);
      out.bottom = static_cast<int32_t>(scaled(rect.bottom, m, k) + dy);
      break;
    }
    default:
      break;
  }
  g_lastFitScale = k;
  return out;
}

double GetFitScale() { return g_lastFitScale; }

CRect ScaleLayoutRect(const CRect& stored, int32_t baseWidth, int32_t baseHeight, int32_t width, int32_t height,
                      bool keepHeight) {
  if (baseWidth == 0 || baseHeight == 0) return stored;
  auto sx = [&](int32_t v) { return static_cast<int32_t>(int64_t{width} * v / baseWidth); };
  auto sy = [&](int32_t v) { return static_cast<int32_t>(int64_t{height} * v / baseHeight); };
  CRect out;
  out.left = sx(stored.left);
  out.top = sy(stored.top);
  out.right = sx(stored.right);
  out.bottom = keepHeight ? out.top - stored.bottom : sy(stored.bottom);
  return out;
}
