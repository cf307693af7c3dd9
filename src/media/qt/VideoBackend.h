#pragma once
// The media back end over Qt Multimedia: a QMediaPlayer that plays into a QVideoSink, so that the
// frames arrive as QImages and our own windows draw them (placed, zoomed, stretched, and in the
// screenshot). Sound goes to an audio output only when the machine has one.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "media/AviPlayer.h"

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;
class QAudioOutput;

namespace media {

// A back end that also hands its window the current picture, and keeps where that picture goes
// in an image's window.
class CVideoBackend : public CAviDevice {
 public:
  ~CVideoBackend() override;
  virtual QImage Frame() const = 0;

  bool GetCanStretch(int& can) const override;
  bool GetStretch(int& stretch) const override;
  void SetStretch(bool stretch) override { m_bStretch = stretch; }
  void PutDestination(const CRect* rect) override;
  bool Stretches() const { return m_bStretch; }
  // Where the picture goes (left, top, width, height), when it does not fill the window.
  const CRect* Destination() const { return m_bHasDestination ? &m_rcDestination : nullptr; }

  // The window that shows this back end's pictures goes with it.
  void SetView(QWidget* view) { m_view = view; }

  // A new picture arrived.
  std::function<void()> onFrame;

 protected:
  // Tells whoever shows the pictures that a new one arrived.
  void FrameArrived() {
    if (onFrame) onFrame();
    if (m_view) m_view->update();
  }

 private:
  // The device stretches until told otherwise, so that an image's own option decides.
  bool m_bStretch = true;
  bool m_bHasDestination = false;
  CRect m_rcDestination;
  QPointer<QWidget> m_view;
};

// Players of back ends that went and are still to be stopped (see the back end's destructor), and
// how many such players have been stopped since the program started.
size_t RetiredVideoPlayers();
size_t StoppedRetiredVideoPlayers();

// A video sink lives on the pictures' thread (VideoBackend.cpp) and goes there to be deleted.
struct VideoSinkDeleter {
  void operator()(QVideoSink* sink) const;
};
struct FrameMailbox;

// Open only checks that the file is there and hands it to the multimedia library; the library reads
// it in its own threads and tells the rest later (onKnown, or onError for a file it cannot play).
// No request waits for it: a wait would have to run the event loop, and timers and posted
// commands running inside a page's load can replace the page that is still loading. Requests
// made meanwhile are kept and carried out once the file is read.
class CQtVideoBackend : public CVideoBackend {
 public:
  CQtVideoBackend();
  ~CQtVideoBackend() override;

  bool Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override { return m_bOpen; }
  void Play() override;
  void Pause() override;
  void Stop() override;
  bool Seek(int64_t ms) override;
  int64_t Position() const override;
  int64_t Duration() const override;
  double FrameRate() const override { return m_dFrameRate; }
  CSize SourceSize() const override { return m_size; }
  State GetState() const override { return m_state; }
  std::string ErrorText() const override { return m_strError; }
  QImage Frame() const override { return m_frame; }
  // The library's player, for whoever watches what it reports.
  QMediaPlayer* Player() const { return m_player.get(); }

 private:
  void OnStatus(int status);
  void OnLoaded();
  // The file cannot be played after all: closed, and the owner told.
  void Fail();
  // A file that was read and played stopped with an error: opened again where it stood.
  void Recover();
  void TakeFrame(const QVideoFrame& frame);
  // A stream whose first picture comes only once it plays (MPEG system streams) plays silently
  // while it stands still until that picture arrives, then goes back to its start and keeps it.
  void StartShowingFirstPicture();
  void StopShowingFirstPicture();
  // Goes to the position asked for before the file was read, once the library can seek in it.
  void TakePendingSeek();
  void Known() {
    if (onKnown) onKnown();
  }

  std::unique_ptr<QMediaPlayer> m_player;
  std::unique_ptr<QVideoSink, VideoSinkDeleter> m_sink;
  std::shared_ptr<FrameMailbox> m_mailbox;
  std::unique_ptr<QAudioOutput> m_audio;
  bool m_bOpen = false;
  bool m_bLoaded = false;    // the library has read the file
  bool m_bOpening = false;   // inside Open, handing the file over
  bool m_bRecovering = false;  // between a playing file's error and its opening again
  int m_nRecoveries = 0;       // since the file last played to its end
  bool m_bWasRead = false;     // the library has read this file once since it was opened
  int64_t m_nPendingSeek = 0;  // where the device stands until the file is read
  State m_state = State::kStopped;
  double m_dFrameRate = 0;
  int64_t m_nOrigin = 0;  // the position of the first frame
  CSize m_size;
  QImage m_frame;
  bool m_bFetchingFirst = false;  // playing silently for the first picture
  bool m_bHoldingFirst = false;   // shows the first picture until the device plays
  std::string m_strError;
  QMetaObject::Connection m_connections[5];
  // The context of the reopening a stream error posts: the player outlives this back end (it is
  // retired and stopped later), this object does not, and what it posted goes with it.
  std::unique_ptr<QObject> m_pPosted = std::make_unique<QObject>();
};

// Settles how the multimedia library is set up before any part of it is made (the start-up step
// of sound calls it first, the first back end otherwise). Doing it again changes nothing.
void PrepareMediaLibrary();

// Makes the back end of every new media window: the Qt one unless a test installs another.
using VideoBackendMaker = std::function<std::unique_ptr<CVideoBackend>()>;
void SetVideoBackendMaker(VideoBackendMaker maker);
std::unique_ptr<CVideoBackend> MakeVideoBackend();

}  // namespace media
