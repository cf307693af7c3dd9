#pragma once
// The media-control window a tracking button plays its video face in: a child of the button
// without play bar or menu that loops one clip. The video subsystem installs its maker at
// start-up; without one a video face is not made and the button keeps its caption.
#include <QRect>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace richtext {

class CFaceVideo {
 public:
  virtual ~CFaceVideo() = default;
  // 0 when the file cannot be opened; a clip still being copied out of the course counts as
  // opened (it opens once it is there).
  virtual int Open(const std::string& fileName) = 0;
  virtual void SetRepeat(bool repeat) = 0;
  // Play goes on from where Stop left the clip.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Move(const QRect& rect) = 0;
};

using FaceVideoMaker = std::function<std::unique_ptr<CFaceVideo>(QWidget* button)>;
// Installs the maker; an empty one removes it.
void SetFaceVideoMaker(FaceVideoMaker maker);
// A new media-control window inside the button, or null without a maker.
std::unique_ptr<CFaceVideo> MakeFaceVideo(QWidget* button);

}  // namespace richtext
