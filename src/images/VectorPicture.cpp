/*
 * Computes where a picture's coordinates land on the target. StartMapping gives the state for a
 * target rectangle, Apply changes it one command at a time, and Transform folds the current state
 * into a single matrix. Commands must be applied in playing order, because the map mode in force
 * decides whether an extent is accepted. For EMF, OuterMapping supplies the scaling to the target
 * separately.
 */
#include "images/VectorPicture.h"

#include <algorithm>
#include <cmath>

namespace corvane {

std::array<double, 6> MultiplyTransforms(const std::array<double, 6>& a, const std::array<double, 6>& b) {
  // Row-vector convention: p' = p * a * b.
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
          a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
          a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

std::array<double, 6> VecMapping::PageToDevice() const {
  double sx = 1, sy = 1;
  switch (mapMode) {
    // Metric modes have y going up, hence the negative sy; 254 units of 0.1 mm are one inch and
    // give 96 pixels.
    case 2: sx = 96.0 / 254.0; sy = -sx; break;    // 0.1 mm
    case 3: sx = 96.0 / 2540.0; sy = -sx; break;   // 0.01 mm
    case 4: sx = 96.0 / 100.0; sy = -sx; break;    // 0.01 inch
    case 5: sx = 96.0 / 1000.0; sy = -sx; break;   // 0.001 inch
    case 6: sx = 96.0 / 1440.0; sy = -sx; break;   // twips
    case 7:
    case 8:
      sx = winExtX != 0 ? vpExtX / winExtX : 1;
      sy = winExtY != 0 ? vpExtY / winExtY : 1;
      if (mapMode == 7) {
        // Isotropic keeps one scale, the smaller, with each axis's own sign.
        double s = std::min(std::fabs(sx), std::fabs(sy));
        // Scales of 2 and -0.5 become 0.5 and -0.5.
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    default: break;
  }
  // Origins take part in every mode; fixed modes keep the window extent at 1 so only the origins move.
  return {sx, 0, 0, sy, vpOrgX - winOrgX * sx, vpOrgY - winOrgY * sy};
}

std::array<double, 6> VecMapping::Transform() const { return MultiplyTransforms(world, PageToDevice()); }

void VecMapping::Apply(const VecCommand& c) {
  switch (c.op) {
    case VecOp::SetMapMode: mapMode = c.a[0]; break;
    case VecOp::SetWindowOrg: winOrgX = c.a[0], winOrgY = c.a[1]; break;
    case VecOp::SetViewportOrg: vpOrgX = c.a[0], vpOrgY = c.a[1]; break;
    case VecOp::SetWindowExt:
      // A context refuses a zero extent and keeps the one it has.
      if (c.a[0] != 0 && c.a[1] != 0 && (mapMode == 7 || mapMode == 8)) winExtX = c.a[0], winExtY = c.a[1];
      break;
    case VecOp::SetViewportExt:
      if (c.a[0] != 0 && c.a[1] != 0 && (mapMode == 7 || mapMode == 8)) vpExtX = c.a[0], vpExtY = c.a[1];
      break;
    case VecOp::SetWorldTransform:
      for (int i = 0; i < 6; ++i) world[i] = c.m[i];
      break;
    case VecOp::ModifyWorldTransform: {
      std::array<double, 6> x;
      for (int i = 0; i < 6; ++i) x[i] = c.m[i];
      // Mode 2 runs the new matrix before the present world transform, mode 3 after it; an
      // unlisted mode changes nothing.
      if (c.a[0] == 1) world = {1, 0, 0, 1, 0, 0};
      else if (c.a[0] == 2) world = MultiplyTransforms(x, world);
      else if (c.a[0] == 3) world = MultiplyTransforms(world, x);
      else if (c.a[0] == 4) world = x;
      break;
    }
    // SaveDC and RestoreDC also end here, so saved states are not kept in the mapping.
    default: break;
  }
}

VecMapping StartMapping(const VectorPicture& pic, int32_t left, int32_t top, int32_t width, int32_t height) {
  VecMapping m;
  if (pic.kind == VecKind::Emf || pic.kind == VecKind::None) return m;
  m.mapMode = 8;
  m.vpOrgX = left, m.vpOrgY = top;
  m.vpExtX = width, m.vpExtY = height;
  // Otherwise the window extent stays 1 by 1, and one unit spans the whole target until the
  // picture sets its own.
  if (pic.kind == VecKind::PlaceableWmf && pic.frame.windowWidth != 0 && pic.frame.windowHeight != 0)
    m.winExtX = pic.frame.windowWidth, m.winExtY = pic.frame.windowHeight;
  if (pic.kind == VecKind::Plot) m.winExtX = kPlotWindowWidth, m.winExtY = kPlotWindowHeight;
  return m;
}

std::array<double, 6> OuterMapping(const VectorPicture& pic, int32_t width, int32_t height) {
  VecMapping m;
  // A device 1000 wide on a target 500 wide scales x by 0.5; a zero device size leaves that axis
  // at 1.
  if (pic.kind == VecKind::Emf && pic.frame.haveEmfHeader) {
    m.mapMode = 8;
    m.winExtX = pic.frame.deviceWidth, m.winExtY = pic.frame.deviceHeight;
    m.vpExtX = width, m.vpExtY = height;
  }
  return m.Transform();
}

}  // namespace corvane
