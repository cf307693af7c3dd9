#pragma once
// Rectangle arithmetic and the mapping of rectangles between a window and a scaled picture.
#include <cstdint>

#include "foundation/Rect.h"

// Moves the rectangle to (0,0) keeping its size; returns it.
CRect& RectToOrigin(CRect& rect);
// Right and bottom become width and height; left and top stay.
CRect& RectToSize(CRect& rect);
// Each edge down to a multiple of the grid step (truncating toward zero). A step of 0 leaves
// that axis as it is.
void SnapRect(CRect& rect, int32_t gx, int32_t gy);

// 1 when (x, y) lies inside the polygon by the even-odd rule. A point on a bottom edge counts as
// inside, one on a top edge as outside (the test on y is half-open).
int PointInPolygon(int count, const CPoint* points, int32_t x, int32_t y);

// Maps rect from frame coordinates to picture coordinates (or back, with the roles exchanged)
// by the display mode: stretch to fit, centre and maintain aspect ratio, each counting when
// non-zero. See the implementation for the table of modes.
CRect FitRect(const CRect& frame, const CRect& source, const CRect& target, const CRect& rect, int stretch,
              int centre, int aspect);
// The common scale the last aspect-keeping FitRect computed.
double GetFitScale();

// One child's rectangle of a dialog laid out for a base client size, scaled to a new client
// size. A stored bottom that is negative (top minus bottom) keeps a drop-down list's height:
// bottom becomes the scaled top minus the stored value.
CRect ScaleLayoutRect(const CRect& stored, int32_t baseWidth, int32_t baseHeight, int32_t width,
                      int32_t height, bool keepHeight);
