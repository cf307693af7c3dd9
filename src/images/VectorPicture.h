#pragma once
// A vector picture read once into a flat list of drawing commands: metafiles (WMF, EMF) and
// plotter files (HP-GL) end up in the same shape, so one painter plays them all. Objects (pens,
// brushes, fonts) are resolved while reading: a selection names an entry of the picture's own
// tables, so the painter never looks at a record again. The mapping state (window, viewport,
// world transform, saved states) stays a sequence of commands, because the viewport comes from
// the target rectangle only when the picture is played.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FontDescription.h"

namespace corvane {

enum class VecOp : uint8_t {
  SetMapMode,      // a[0] mode
  SetWindowOrg,    // a[0], a[1]
  SetWindowExt,    // a[0], a[1]
  SetViewportOrg,  // a[0], a[1]
  SetViewportExt,  // a[0], a[1]
  SetWorldTransform,  // m[0..5]
  ModifyWorldTransform,  // m[0..5], a[0] mode (1 identity, 2 left, 3 right multiply)
  SaveDC,
  RestoreDC,         // a[0] relative (negative) or absolute level
  SelectPen,         // a[0] index into pens
  SelectBrush,       // a[0] index into brushes
  SelectFont,        // a[0] index into fonts
  SetTextColor,      // a[0] COLORREF
  SetBkColor,        // a[0] COLORREF
  SetBkMode,         // a[0] 1 transparent, 2 opaque
  SetTextAlign,      // a[0] flags
  SetPolyFillMode,   // a[0] 1 alternate, 2 winding
  IntersectClipRect,  // a[0..3] left, top, right, bottom
  MoveTo,            // a[0], a[1]
  LineTo,            // a[0], a[1]
  Polyline,          // points [first, first + count)
  PolylineTo,        // from the current position
  Polygon,
  PolyPolygon,       // counts [a[0], a[0] + a[1]) over points from first
  PolyPolyline,
  PolyBezier,
  PolyBezierTo,
  Rectangle,         // a[0..3]
  RoundRect,         // a[0..3], a[4], a[5] corner width and height
  Ellipse,           // a[0..3]
  Arc,               // a[0..3] box, a[4..5] start, a[6..7] end
  Pie,
  Chord,
  Text,              // a[0], a[1] position, text index a[2]
  Dib,               // a[0..3] destination x, y, width, height; a[4..7] source; dib index a[8]
                     // (a bitmap handed over with its rows: the source counts from its last row)
  BitmapBlt,         // as Dib, for a bitmap copied out of a context: the source counts from the top
  PatBlt,            // a[0..3] x, y, width, height; a[4] raster operation (the brush, black or white)
  BeginPath,
  EndPath,
  CloseFigure,
  FillPath,
  StrokePath,
  StrokeAndFillPath,
  FillTarget,        // fills the whole target rectangle with a[0] (plots start on white paper)
  Beep,              // a plot asked for something it cannot draw
};

struct VecCommand {
  VecOp op = VecOp::SaveDC;
  std::array<int32_t, 9> a{};
  uint32_t first = 0;  // first point
  uint32_t count = 0;  // number of points
  std::array<float, 6> m{};  // world transforms
};

struct VecPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const VecPoint&) const = default;
};

struct VecPen {
  uint32_t style = 0;  // PS_* (low byte: solid 0, dash 1, dot 2, dash-dot 3, dash-dot-dot 4, null 5)
  int32_t width = 0;
  uint32_t color = 0;  // COLORREF: 0x00BBGGRR
};

struct VecBrush {
  uint32_t style = 0;  // 0 solid, 1 null, 2 hatched, anything else drawn solid
  uint32_t color = 0;
  uint32_t hatch = 0;
};

enum class VecKind : uint8_t { None, PlaceableWmf, PlainWmf, Emf, Plot };

// How the outer mapping is set up before the picture's own commands run.
struct VecFrame {
  // Placeable WMF: the window extent (|left| + |right| by |top| + |bottom| of the box).
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  // EMF: the frame converted to pixels of the reference device and that device's size.
  int32_t playLeft = 0, playTop = 0, playRight = 0, playBottom = 0;
  int32_t deviceWidth = 0, deviceHeight = 0;
  bool haveEmfHeader = false;
};

struct VectorPicture {
  VecKind kind = VecKind::None;
  VecFrame frame;
  std::vector<VecCommand> commands;
  std::vector<VecPoint> points;
  std::vector<int32_t> polyCounts;
  std::vector<std::string> texts;  // UTF-8
  std::vector<std::vector<uint8_t>> dibs;
  std::vector<VecPen> pens;
  std::vector<VecBrush> brushes;
  std::vector<LogFont> fonts;
  // Why reading stopped early, empty when the whole picture was read.
  std::string stoppedAt;

  bool empty() const { return kind == VecKind::None; }
  VecCommand& add(VecOp op) {
    commands.push_back({});
    commands.back().op = op;
    return commands.back();
  }
};

// Bounds every reader keeps, so that a hostile file cannot make painting stall.
inline constexpr size_t kMaxVectorCommands = 200000;
inline constexpr size_t kMaxVectorPoints = 2000000;
// The plotter's logical page, stretched over the whole target with y going up.
inline constexpr int32_t kPlotWindowWidth = 16640;
inline constexpr int32_t kPlotWindowHeight = 11042;

// The mapping of one drawing context, as a context keeps it: map mode, window and viewport,
// world transform. Qt-free so the arithmetic can be checked without a painter.
struct VecMapping {
  int32_t mapMode = 1;  // 1 text, 7 isotropic, 8 anisotropic, 2..6 fixed metric scales
  double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
  double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
  std::array<double, 6> world{1, 0, 0, 1, 0, 0};  // eM11 eM12 eM21 eM22 eDx eDy

  // The page-to-device part as (sx, 0, 0, sy, dx, dy).
  std::array<double, 6> PageToDevice() const;
  // World then page: a point (x, y) goes to (m0 x + m2 y + m4, m1 x + m3 y + m5).
  std::array<double, 6> Transform() const;
  void Apply(const VecCommand& c);
};

// The mapping a picture's own commands start from in a target (left, top, width, height):
// metafiles and plots map their window onto the target (anisotropic); EMF starts unmapped
// inside the outer mapping below.
VecMapping StartMapping(const VectorPicture& picture, int32_t left, int32_t top, int32_t width, int32_t height);
// EMF only: the reference device's size mapped onto the target's extent, the viewport origin left
// where it is; the identity for everything else.
std::array<double, 6> OuterMapping(const VectorPicture& picture, int32_t width, int32_t height);

std::array<double, 6> MultiplyTransforms(const std::array<double, 6>& first, const std::array<double, 6>& then);

}  // namespace corvane
