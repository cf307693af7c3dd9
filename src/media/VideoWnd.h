#pragma once
// The video page object: a media-control window that the page keeps like its other objects,
// stored in a VIDEO chunk. It can start by itself, repeat and show a play bar; a click toggles
// playback and the right button offers Play, Pause and Stop.
#include <cstdint>
#include <memory>
#include <string>

#include "media/MciWnd.h"
#include "storage/PageObjects.h"

namespace media {

class CVideoWnd : public ::CVideoWnd, public CMCIWnd {
 public:
  // The commands of the video's popup menu.
  enum : int { kCmdPlay = 32934, kCmdStop = 32935, kCmdPause = 32936 };

  explicit CVideoWnd(CModelView* view);
  ~CVideoWnd() override;

  // Adds the media-control window's own styles (no play bar unless asked for, no open command,
  // no menu, position and mode shown) and makes the window through the page's window factory.
  BOOL Create(uint32_t style, const CRect& rect, int32_t id) override;
  // While the file is copied out of the course, what the learner presses is remembered
  // (CMCIWnd::SetOpenAwaited) and carried out once it opens, in place of an auto-play.
  int LoadMedia() override;
  void OnMediaOpened() override;
  int OpenMedia(const std::string& path) override { return Open(path); }
  CRect GetSourceRect() const override { return CMCIWnd::GetSourceRect(); }
  void Realize() override { CMCIWnd::Realize(); }
  void SetRepeat(BOOL repeat) override;
  void ShowPlayBar(BOOL show) override;
  void Play() override { CMCIWnd::Play(); }
  void Stop() override { CMCIWnd::Stop(); }
  BOOL IsPlaying() const override { return CMCIWnd::IsPlaying(); }

  // A playing video stops and rewinds with the click sound; a standing one plays from the start.
  void OnLButtonDown(uint32_t keys, CPoint point) override;
  // Play, Pause and Stop from the popup menu.
  void OnRButtonDown(uint32_t keys, CPoint point) override;
  // The request to stop and reset (window data 0): stopped, rewound and without a frame.
  void OnStopAndReset();

 protected:
  void OnSourceKnown() override;
  // A clip whose copy the learner gave up (Cancel on the copy dialog) is copied again.
  void OnPlayAwaited() override;
};

// Puts the video object into the page's object makers.
void InstallVideoObjects();

}  // namespace media
