#include "coursebuilder/VideoBlock.h"

#include "storage/PageObjects.h"

namespace coursebuilder {

std::string VideoLine(VideoDef& video, const std::vector<std::string>& words,
                      const std::function<int32_t(size_t)>& number) {
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  struct Flag {
    const char* word;
    int32_t VideoDef::*field;
  };
  static const Flag kFlags[] = {{"repeat", &VideoDef::repeat},
                                {"auto-play", &VideoDef::autoPlay},
                                {"play-bar", &VideoDef::playBar},
                                {"external", &VideoDef::external}};
  for (const Flag& f : kFlags) {
    if (k != f.word) continue;
    if (args != 1) return std::string("expected: ") + f.word + " N";
    video.*f.field = number(1);
    return {};
  }
  if (k == "place") {
    if (args != 4) return "expected: place X Y WIDTH HEIGHT";
    video.x = number(1), video.y = number(2), video.width = number(3), video.height = number(4);
  } else if (k == "file") {
    if (args != 1) return "expected: file NAME";
    video.file = words[1];
  } else {
    return "unknown line \"" + k + "\" in a video (expected place, repeat, auto-play, play-bar, external, file or end)";
  }
  return {};
}

CDataChunk MakeVideoChunk(const VideoDef& def) {
  // The object itself writes the chunk, so that the builder and the player agree on it.
  CVideoWnd video(nullptr);
  video.m_nX = def.x, video.m_nY = def.y, video.m_nWidth = def.width, video.m_nHeight = def.height;
  video.m_bRepeat = def.repeat;
  video.m_bAutoPlay = def.autoPlay;
  video.m_bPlayBar = def.playBar;
  video.m_bExternal = def.external;
  video.m_strFileName = def.file;
  video.GetDataChunk().Empty();
  video.GetDataChunk().SetName("VIDEO");
  video.GetDataChunk().SetBaseId(11000);
  video.UpdateDataChunk(1);
  return video.GetDataChunk();
}

}  // namespace coursebuilder
