#pragma once
// The vector pictures of the image object (metafiles and plots) behind one interface. They draw
// themselves into the image's memory surface at paint time; the players live on the Qt side,
// which installs their makers. A kind whose maker is empty loads nothing.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Rect.h"
#include "foundation/Surface.h"

class CPmtFile;

namespace images {

class CVectorDecoder {
 public:
  virtual ~CVectorDecoder() = default;
  // 1 when a picture was read, else 0 (and nothing to draw).
  virtual int Load(const std::string& path) = 0;
  // Plays the picture into the surface: the rectangle's left and top are the origin, its right
  // and bottom the width and height, as the image hands them over. 0 without a picture.
  virtual int Draw(corvane::Surface& surface, const CRect& rect) = 0;
};

using VectorDecoderMaker = std::function<std::unique_ptr<CVectorDecoder>(CPmtFile* course)>;

struct VectorDecoderMakers {
  VectorDecoderMaker metafile, plot;
};
VectorDecoderMakers& GetVectorDecoderMakers();

}  // namespace images
