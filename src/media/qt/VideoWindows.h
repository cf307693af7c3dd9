#pragma once
// Brings the video players to the page: the video object and its window, the in-image player's
// device, and the tracking button's video face.
#include <QPointer>
#include <memory>
#include <string>

#include "media/MciWnd.h"
#include "richtext/qt/FaceVideo.h"
#include "storage/qt/PageWindows.h"

class QWidget;

namespace media {

class CMciWindow;

// The looping video face of a tracking button: a bare media-control window inside the button,
// without play bar or menu; a left release over it clicks the button.
class CFaceVideoWindow : public richtext::CFaceVideo {
 public:
  // Visible child, clip siblings, no play bar, no menu.
  static constexpr uint32_t kFaceStyle = 0x5400000au;

  explicit CFaceVideoWindow(QWidget* button);
  ~CFaceVideoWindow() override;
  int Open(const std::string& fileName) override;
  void SetRepeat(bool repeat) override { m_mci.SetRepeat(repeat ? 1 : 0); }
  // A Play while the clip is still being copied starts it once it opens.
  void Play() override;
  // Held where it is, so that playing again goes on from there.
  void Stop() override {
    m_bPlay = false;
    m_mci.Pause();
  }
  void Move(const QRect& rect) override;
  CMCIWnd& Mci() { return m_mci; }
  CMciWindow* Window() const;

 private:
  CMCIWnd m_mci;
  QWidget* m_pButton;
  QPointer<CMciWindow> m_window;
  // What the copy of the clip out of the course waits for.
  std::shared_ptr<const char> m_pOpenWait;
  bool m_bPlay = false;  // asked to play
};

// Installs the video object and its window maker in the view's factory, the in-image player's
// device and the video face.
void InstallVideoWindows(CQtPageWindowFactory& factory);

}  // namespace media
