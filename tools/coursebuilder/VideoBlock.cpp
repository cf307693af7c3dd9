#include "coursebuilder/VideoBlock.h"

#include "storage/PageObjects.h"

namespace coursebuilder {

std::string VideoLine(VideoDef& video, const std::vector<std::string>& words,
                      const std::function<int32_t(size_t)>& number) {
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  // Each flag is 1 or 0: the player starts a video by itself only for an auto-play of 1, and a
  // repeat of 5 would read as five plays where the player repeats for ever.
  struct Flag {
    const char* word;
    int32_t VideoDef::*field;
    const char* on;
    const char* off;
  };
  static const Flag kFlags[] = {
      {"repeat", &VideoDef::repeat, "the clip plays again from the start at its end, for ever", "it plays once"},
      {"auto-play", &VideoDef::autoPlay, "the video starts by itself when its page shows", "it waits for the learner"},
      {"play-bar", &VideoDef::playBar, "a play bar under the picture", "none"},
      {"external", &VideoDef::external, "the clip stays outside the course", "it is a sub-file of the course"}};
  for (const Flag& f : kFlags) {
    if (k != f.word) continue;
    if (args != 1) return std::string("expected: ") + f.word + " N";
    const int32_t value = number(1);
    if (value != 0 && value != 1)
      return std::string(f.word) + " is 1 (" + f.on + ") or 0 (" + f.off + "), not " + words[1];
    video.*f.field = value;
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
