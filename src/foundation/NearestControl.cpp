/*
 * Finds the list index of the usable control closest to a point. Both public searches run the same
 * linear scan and differ in the distance function they pass to it, so the skipping and tie rules
 * are shared. A distance is compared only with others from the same function, which is why one may
 * be squared and the other not.
 */
#include "foundation/NearestControl.h"

#include <cmath>
#include <functional>

namespace {

int Nearest(const std::vector<ControlSpot>& spots, CPoint point,
            const std::function<int64_t(const CRect&, CPoint)>& distance) {
  int best = -1;
  int64_t bestDistance = 0;
  for (size_t i = 0; i < spots.size(); ++i) {
    if (!spots[i].visible || !spots[i].enabled) continue;
    const int64_t d = distance(spots[i].rect, point);
    // The first usable spot is taken whatever its distance; after that the strict < keeps the
    // earlier of two equals.
    if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

}  // namespace

int64_t CentreDistance(const CRect& r, CPoint p) {
  // Widened before adding, so two large coordinates cannot overflow 32 bits.
  const int64_t cx = (static_cast<int64_t>(r.left) + r.right) / 2, cy = (static_cast<int64_t>(r.top) + r.bottom) / 2;
  const int64_t dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy;
}

int64_t EdgeDistance(const CRect& r, CPoint p) {
  const int64_t dx = p.x < r.left ? int64_t{r.left} - p.x : (p.x > r.right ? int64_t{p.x} - r.right : 0);
  const int64_t dy = p.y < r.top ? int64_t{r.top} - p.y : (p.y > r.bottom ? int64_t{p.y} - r.bottom : 0);
  if (dx == 0) return dy;
  if (dy == 0) return dx;
  return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

int NearestByCentre(const std::vector<ControlSpot>& spots, CPoint point) {
  return Nearest(spots, point, CentreDistance);
}

int NearestByEdge(const std::vector<ControlSpot>& spots, CPoint point) { return Nearest(spots, point, EdgeDistance); }
