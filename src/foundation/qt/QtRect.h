#pragma once
// The system's rectangles keep right and bottom exclusive; Qt's keep a width and height. The
// two name the same pixels, and they are converted here only.
#include <QRect>

#include "foundation/Rect.h"

inline QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline CRect ToCRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
