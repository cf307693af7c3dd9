#pragma once
// Packed bitmaps to and from the desktop: the clipboard's picture and the capture of a window.
// The clipboard keeps a copied bitmap as a BMP file image ("image/bmp"), so a paste gives back
// the same block, and as a picture for other programs. There is no screen to copy on Linux (a
// compositor forbids grabs), so a capture copies the top-level window drawn from its widgets.
#include <QImage>
#include <string>

#include "foundation/PackedBitmap.h"
#include "foundation/Surface.h"

class QWidget;

namespace images {

// The clipboard's picture: a copy of a bitmap offered as "image/bmp", else any other picture it
// holds as 24 bits. False when it holds none (or one that does not read).
bool GetClipboardDib(corvane::CPackedBitmap* out);
// Puts the bitmap on the clipboard; false for a block that does not read as a bitmap.
bool SetClipboardDib(corvane::DibBytes dib);

corvane::Surface SurfaceOfImage(const QImage& image);

// The window as the screen a capture copies from, after pending events have been handled so
// that it shows what it is about to show.
corvane::Surface GrabScreen(QWidget* window);
// Saves the whole window as a .BMP file, 8-bit RLE8 with `reduce` (SaveScreenRectAsBmp).
int CaptureWindowToBmp(QWidget* window, const std::string& path, int reduce);

}  // namespace images
