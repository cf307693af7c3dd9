/*
 * Keeps one maker function for the whole process and calls it for each video window, giving null
 * while none is installed.
 */
#include "richtext/qt/FaceVideo.h"

namespace richtext {

namespace {

FaceVideoMaker& Maker() {
  static FaceVideoMaker maker;
  return maker;
}

}  // namespace

void SetFaceVideoMaker(FaceVideoMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<CFaceVideo> MakeFaceVideo(QWidget* button) {
  const FaceVideoMaker& maker = Maker();
  return maker ? maker(button) : nullptr;
}

}  // namespace richtext
