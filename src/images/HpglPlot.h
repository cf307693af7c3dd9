#pragma once
// The plotter-language interpreter: a plot file's text becomes the same command list as a
// metafile, so the picture is read once and every repaint only plays it.
#include <string_view>

#include "images/VectorPicture.h"

namespace corvane {

// An empty text gives an empty picture; anything else gives a plot (at least its white paper).
VectorPicture ReadHpgl(std::string_view text);

}  // namespace corvane
