#pragma once
// The video player inside an image: no window of its own; its device draws into the image's
// window, at the video's own size (centred, or from the top left when the window is smaller) or
// stretched over the whole window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "media/MciBackend.h"

class CPageObject;
class CPmtFile;

namespace media {

// A device that plays into its owner's window.
class CAviDevice : public CMciBackend {
 public:
  // Whether the device can stretch, and whether it stretches now; false when it cannot tell.
  virtual bool GetCanStretch(int& can) const = 0;
  virtual bool GetStretch(int& stretch) const = 0;
  virtual void SetStretch(bool stretch) = 0;
  // Where the picture goes in the owner's window (left, top, width, height); null: all of it.
  virtual void PutDestination(const CRect* rect) = 0;
};

// Makes the device for an owner's window; null when none can be made. The window side installs
// the real one.
using AviDeviceMaker = std::function<std::unique_ptr<CAviDevice>(CPageObject& owner)>;
void SetAviDeviceMaker(AviDeviceMaker maker);

// Where a video of the source rectangle goes in an area: whether the device stretches, and the
// destination (left, top, width, height) that is put, none when the whole window is used.
struct AviPlacement {
  bool stretch = false;
  bool hasDestination = false;
  CRect destination;
};
AviPlacement PlaceAviVideo(const CRect& area, const CRect& source, int stretchOption);

class CAviPlayer {
 public:
  // Error codes kept in m_nLastError.
  static constexpr int kErrorOpen = 263;
  static constexpr int kErrorInvalidDevice = 257;
  static constexpr int kErrorRequest = 277;

  // Clips are found through the owner's view and the multimedia cache, not read from the course
  // file itself: the course file is taken for the callers' sake and not kept.
  explicit CAviPlayer(CPmtFile* courseFile = nullptr);
  ~CAviPlayer();
  CAviPlayer(const CAviPlayer&) = delete;
  CAviPlayer& operator=(const CAviPlayer&) = delete;

  // 1 when the device opened in the owner's window, or opens there once the clip has been copied
  // out of the course (a Play meanwhile starts it then); 0 after "AVI Window: Error Opening
  // Device!", which a clip that turns out not to open after its copy also shows.
  BOOL Open(CPageObject& owner, const std::string& fileName);
  void Close();
  BOOL Play(BOOL repeat, BOOL realizeBackground);
  void Realize();
  BOOL Pause();
  // Nothing to do: playing goes on through Play.
  BOOL Resume() { return 0; }
  BOOL SeekToStart(BOOL realizeBackground);
  BOOL StepForward();
  BOOL StepBack();
  bool IsOpen() const { return m_pDevice != nullptr; }
  CAviDevice* GetDevice() const { return m_pDevice.get(); }

  BOOL m_bPlaying = 0;
  CPageObject* m_pOwner = nullptr;
  BOOL m_bStretch = 0;
  // All -1: the owner's window rectangle.
  CRect m_rcPlacement{-1, -1, -1, -1};
  int m_nLastError = 0;
  BOOL m_bRealizeBackground = 0;

 private:
  // Where the picture goes in the owner's window, from the clip's size.
  void PlaceVideo();
  // Stores the code and closes the device; 0.
  BOOL Fail(int code);
  bool PauseIfPlaying();
  int64_t Frames(int64_t ms) const;
  // Opens the device on the file found for it; false after the error message.
  bool OpenFound(const std::string& path);

  // What the copy of the clip out of the course waits for; Close drops it.
  std::shared_ptr<const char> m_pOpenWait;

  std::unique_ptr<CAviDevice> m_pDevice;
  BOOL m_bRepeat = 0;
};

}  // namespace media
