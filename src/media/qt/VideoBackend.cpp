#include "media/qt/VideoBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "media/VideoPixels.h"
#include "media/qt/StreamGate.h"
#include "platform/qt/Convert.h"

namespace media {

namespace {

// Errors of a file that had played, taken up again before it is given up as stopped.
constexpr int kMaxRecoveries = 3;

VideoBackendMaker& Maker() {
  static VideoBackendMaker maker;
  return maker;
}

// How the pixels of each layout the decoders hand over lie in their planes (the alpha of packed
// pictures is not used: a video is shown opaque).
struct FrameLayout {
  QVideoFrameFormat::PixelFormat format;
  VideoPicture::Layout layout;
  int order[4];
  bool halvedDown;
  bool crFirst;
  bool crPlaneFirst;  // planar, with the Cr plane before the Cb plane
};
using L = VideoPicture::Layout;
constexpr FrameLayout kFrameLayouts[] = {
    {QVideoFrameFormat::Format_ARGB8888, L::kRgb32, {1, 2, 3, 0}, false, false, false},
    {QVideoFrameFormat::Format_XRGB8888, L::kRgb32, {1, 2, 3, 0}, false, false, false},
    {QVideoFrameFormat::Format_BGRA8888, L::kRgb32, {2, 1, 0, 3}, false, false, false},
    {QVideoFrameFormat::Format_BGRX8888, L::kRgb32, {2, 1, 0, 3}, false, false, false},
    {QVideoFrameFormat::Format_ABGR8888, L::kRgb32, {3, 2, 1, 0}, false, false, false},
    {QVideoFrameFormat::Format_XBGR8888, L::kRgb32, {3, 2, 1, 0}, false, false, false},
    {QVideoFrameFormat::Format_RGBA8888, L::kRgb32, {0, 1, 2, 3}, false, false, false},
    {QVideoFrameFormat::Format_RGBX8888, L::kRgb32, {0, 1, 2, 3}, false, false, false},
    {QVideoFrameFormat::Format_AYUV, L::kYuv32, {1, 2, 3, 0}, false, false, false},
    {QVideoFrameFormat::Format_YUV420P, L::kPlanar, {0, 1, 2, 3}, true, false, false},
    {QVideoFrameFormat::Format_YV12, L::kPlanar, {0, 1, 2, 3}, true, false, true},
    {QVideoFrameFormat::Format_YUV422P, L::kPlanar, {0, 1, 2, 3}, false, false, false},
    {QVideoFrameFormat::Format_YUYV, L::kPacked422, {0, 1, 2, 3}, false, false, false},
    {QVideoFrameFormat::Format_UYVY, L::kPacked422, {1, 0, 3, 2}, false, false, false},
    {QVideoFrameFormat::Format_NV12, L::kSemiPlanar, {0, 1, 2, 3}, true, false, false},
    {QVideoFrameFormat::Format_NV21, L::kSemiPlanar, {0, 1, 2, 3}, true, true, false},
};

// A decoded picture as RGB. The layouts above are converted here on the processor: the
// multimedia library's own conversion draws each picture through a graphics device, which on a
// screen without one is emulated in software, and there its first pictures of each clip held the
// interface thread for seconds. Other layouts, and matrices other than BT.601 and BT.709, are left
// to the library.
QImage FrameToImage(QVideoFrame frame) {
  const QVideoFrameFormat format = frame.surfaceFormat();
  const auto* layout = std::find_if(std::begin(kFrameLayouts), std::end(kFrameLayouts),
                                    [&](const FrameLayout& l) { return l.format == frame.pixelFormat(); });
  const QVideoFrameFormat::ColorSpace space = format.colorSpace();
  const bool knownMatrix = space == QVideoFrameFormat::ColorSpace_Undefined ||
                           space == QVideoFrameFormat::ColorSpace_BT601 ||
                           space == QVideoFrameFormat::ColorSpace_BT709;
  if (layout == std::end(kFrameLayouts) || !knownMatrix ||
      format.scanLineDirection() != QVideoFrameFormat::TopToBottom)
    return frame.toImage();
  if (frame.width() <= 0 || frame.height() <= 0 ||
      static_cast<int64_t>(frame.width()) * frame.height() > kMostVideoPixels || !frame.map(QVideoFrame::ReadOnly))
    return {};
  VideoPicture picture;
  picture.layout = layout->layout;
  picture.width = frame.width();
  picture.height = frame.height();
  for (int plane = 0; plane < std::min(frame.planeCount(), 3); ++plane) {
    const int to = layout->crPlaneFirst && plane > 0 ? 3 - plane : plane;
    picture.data[to] = frame.bits(plane);
    picture.bytes[to] = static_cast<size_t>(std::max(frame.mappedBytes(plane), 0));
    picture.stride[to] = static_cast<size_t>(std::max(frame.bytesPerLine(plane), 0));
  }
  std::copy(std::begin(layout->order), std::end(layout->order), std::begin(picture.order));
  picture.chromaHalvedDown = layout->halvedDown;
  picture.crFirst = layout->crFirst;
  picture.matrix = space == QVideoFrameFormat::ColorSpace_BT709 ? VideoPicture::Matrix::kBt709 : VideoPicture::Matrix::kBt601;
  picture.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  const bool converted = !image.isNull() && ConvertVideoPicture(picture, reinterpret_cast<uint32_t*>(image.bits()),
                                                                static_cast<size_t>(image.bytesPerLine()) / 4);
  frame.unmap();
  // A picture whose planes are smaller than its size says is shown as no picture.
  return converted ? image : QImage();
}

}  // namespace

void PrepareMediaLibrary() {
  static const bool prepared = [] {
    // The multimedia library's own JPEG decoder hands 4:4:4 pictures (ffmpeg's default for MJPEG
    // made from RGB) on labelled as 4:2:0, and their colours land in the wrong blocks; ranked out,
    // the libav decoder takes its place and hands them on right. The ranks are read once, when
    // the library starts, so this comes before anything of it is made; a rank the user set for
    // that decoder stays.
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (!ranks.contains("jpegdec")) {
      if (!ranks.isEmpty()) ranks += ',';
      ranks += "jpegdec:NONE";
      qputenv("GST_PLUGIN_FEATURE_RANK", ranks);
    }
    return true;
  }();
  (void)prepared;
}

CVideoBackend::~CVideoBackend() {
  if (m_view) m_view->deleteLater();
}

bool CVideoBackend::GetCanStretch(int& can) const {
  can = 1;
  return true;
}

bool CVideoBackend::GetStretch(int& stretch) const {
  stretch = m_bStretch ? 1 : 0;
  return true;
}

void CVideoBackend::PutDestination(const CRect* rect) {
  m_bHasDestination = rect != nullptr;
  if (rect) m_rcDestination = *rect;
  if (m_view) m_view->update();
}

// The library's picture thread hands each decoded picture to the thread its video sink lives on
// and waits up to 300 ms for it to be taken, and up to a second for the picture format to be
// taken when a file starts. A sink living on the interface thread ties every playing clip to it:
// whatever holds that thread (pausing or stopping a player, which waits for the picture thread;
// a busy core) holds the clips too, and past a second a clip that starts meanwhile shows nothing
// ("Failed to start video surface due to main thread blocked"). So every sink lives on a thread
// of its own that only takes pictures. It keeps the newest picture of each clip in a mailbox and
// lets the interface thread know once, whatever came meanwhile; a held interface thread then
// costs one picture a clip, never a queue of them.
struct FrameMailbox {
  QMutex lock;
  QVideoFrame frame;
  bool told = false;
  CQtVideoBackend* owner = nullptr;  // cleared under the lock before the owner goes
  QObject* receiver = nullptr;       // the owner's object on the interface thread
};

namespace {

QThread*& PictureThread() {
  static QThread* thread = nullptr;
  return thread;
}

// Ends the pictures' thread when the application ends, after the players still left were stopped
// (post routines run last added first), so that it runs nothing while the program's static
// objects go.
void EndPictureThread() {
  if (QThread* thread = PictureThread()) {
    thread->quit();
    thread->wait(QDeadlineTimer(2000));
  }
}

QObject* PictureThreadObject() {
  // Never destroyed: a thread still running when its object is destroyed aborts the program.
  static QObject* object = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("video pictures"));
    thread->start();
    PictureThread() = thread;
    qAddPostRoutine(EndPictureThread);
    auto* o = new QObject;
    o->moveToThread(thread);
    return o;
  }();
  return object;
}

QVideoSink* SinkOnPictureThread() {
  QVideoSink* sink = nullptr;
  QMetaObject::invokeMethod(PictureThreadObject(), [&sink] { sink = new QVideoSink; }, Qt::BlockingQueuedConnection);
  return sink;
}

}  // namespace

void VideoSinkDeleter::operator()(QVideoSink* sink) const {
  if (sink) sink->deleteLater();
}

CQtVideoBackend::CQtVideoBackend()
    : m_player((PrepareMediaLibrary(), std::make_unique<QMediaPlayer>())),
      m_sink(SinkOnPictureThread()),
      m_mailbox(std::make_shared<FrameMailbox>()) {
  m_mailbox->owner = this;
  m_mailbox->receiver = m_pPosted.get();
  m_player->setVideoSink(m_sink.get());
  InstallMediaStreamReportGate();
  // Machines without a sound card still play the pictures.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    m_audio = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audio.get());
  }
  m_connections[0] = QObject::connect(
      m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
      [mailbox = m_mailbox](const QVideoFrame& frame) {
        const QMutexLocker locked(&mailbox->lock);
        if (!mailbox->owner) return;
        mailbox->frame = frame;
        if (mailbox->told) return;
        mailbox->told = true;
        QMetaObject::invokeMethod(
            mailbox->receiver,
            [mailbox] {
              QVideoFrame newest;
              CQtVideoBackend* owner = nullptr;
              {
                const QMutexLocker locked(&mailbox->lock);
                mailbox->told = false;
                std::swap(newest, mailbox->frame);
                owner = mailbox->owner;
              }
              if (owner) owner->TakeFrame(newest);
            },
            Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  m_connections[1] = QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                   [this](QMediaPlayer::MediaStatus status) { OnStatus(status); });
  m_connections[3] = QObject::connect(m_player.get(), &QMediaPlayer::seekableChanged, m_player.get(),
                                      [this](bool seekable) {
                                        if (seekable) TakePendingSeek();
                                      });
  m_connections[2] = QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                   [this](QMediaPlayer::Error, const QString& text) {
                     m_strError = text.toStdString();
                     if (!m_bOpen) return;
                     // A file that could not be read is closed; one that fails while playing
                     // only stops.
                     if (m_bRecovering) return;
                     if (!m_bLoaded && !m_bWasRead) {
                       Fail();
                       return;
                     }
                     // The library's pipeline can stop a file it has been playing with an
                     // internal stream error (seen on a busy machine, with several clips at
                     // once). The file was good a moment ago: it is opened again and carries on
                     // where it stood, a few times in a row at most; one that keeps failing stops.
                     if (m_nRecoveries < kMaxRecoveries) {
                       ++m_nRecoveries;
                       Recover();
                       return;
                     }
                     m_state = State::kStopped;
                     if (onError) onError(m_strError);
                   });
  // A stream that turns out to hold sound only has no picture to wait for.
  m_connections[4] = QObject::connect(m_player.get(), &QMediaPlayer::tracksChanged, m_player.get(), [this] {
    if (m_bFetchingFirst && m_player->videoTracks().isEmpty() && !m_player->audioTracks().isEmpty())
      StopShowingFirstPicture();
  });
}

namespace {

// Stopping a player waits for its picture thread, which waits for the sinks' thread (above) to
// take the picture on its way; with the sinks on this thread, a player stopped at once while it
// played or read held this thread up to a second: the clips of a page that goes, each in turn. A player
// that goes is therefore silenced and paused at once, and stopped a moment later, once a picture
// on its way has been taken and it has read its file (or given up reading). A paused player that
// has settled stops in a few milliseconds on a quiet machine, but on a busy one each stop waits
// for the player's threads to get the processor: a page of clips stopped together then held this
// thread for over a second. So one player is stopped at each pass of the event loop, and the next
// pass is posted at once while another is ready, so that input, paint and timers run between
// the stops. A page changed again and again faster than that (the learner holding Page Down)
// would otherwise keep a pipeline, its threads, its files and its decoded pictures for every clip
// left behind; past kMaxRetiredPlayers one is stopped at once when another goes (a ready one if
// there is one, else the oldest, whatever it is doing).
//
// The list is never destroyed: what is left when the application ends is stopped then (a post
// routine), and a child forked by the program that ends without its application must not stop
// the parent's players, whose threads the child does not have.
struct RetiredPlayer {
  std::unique_ptr<QMediaPlayer> player;
  std::unique_ptr<QVideoSink, VideoSinkDeleter> sink;
  std::unique_ptr<QAudioOutput> audio;
  std::chrono::steady_clock::time_point since;
};

// How long a retired player may go on reading its file before it is stopped all the same.
constexpr std::chrono::milliseconds kRetiredReadingTime{3000};
constexpr std::chrono::milliseconds kRetiredSettlingTime{40};
constexpr int kRetiredPollMs = 20;
// The players that went and wait to be stopped, at most: a few pages of clips.
constexpr size_t kMaxRetiredPlayers = 16;
// How long after the last retired player was stopped the memory its threads freed is given back.
constexpr int kReleaseAfterMs = 2000;

std::deque<RetiredPlayer>& RetiredPlayers() {
  static auto* players = new std::deque<RetiredPlayer>;
  return *players;
}

size_t& StoppedRetired() {
  static size_t stopped = 0;
  return stopped;
}

void EndPlayer(RetiredPlayer& retired) {
  ++StoppedRetired();
  retired.player->stop();
  retired.player->setVideoSink(nullptr);
  retired.player->setAudioOutput(nullptr);
  retired.player.reset();
}

// Polls the retired players from the event loop while any is left.
bool& PollingRetiredPlayers() {
  static bool polling = false;
  return polling;
}

// At the application's end: its pending poll goes with it.
void EndRetiredPlayers() {
  PollingRetiredPlayers() = false;
  while (!RetiredPlayers().empty()) {
    RetiredPlayer retired = std::move(RetiredPlayers().front());
    RetiredPlayers().pop_front();
    EndPlayer(retired);
  }
}

// Not yet to be stopped: paused a moment ago (a picture its thread decoded before the pause may
// still be on its way), or still reading its file. One without a file has nothing on its way.
bool NotYetToStop(const RetiredPlayer& retired) {
  const QMediaPlayer::MediaStatus status = retired.player->mediaStatus();
  if (status == QMediaPlayer::NoMedia) return false;
  const auto age = std::chrono::steady_clock::now() - retired.since;
  if (age < kRetiredSettlingTime) return true;
  return (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::StalledMedia) && age < kRetiredReadingTime;
}

// The decoded pictures and buffers of the stopped players were freed by their own threads, into
// the C library's per-thread pools, which keep them: a few hundred MB after quick paging through
// pages of clips. Once no retired player is left for a while they are given back to the system.
void ReleaseFreedMemory() {
  static unsigned generation = 0;
  const unsigned mine = ++generation;
  QTimer::singleShot(kReleaseAfterMs, QCoreApplication::instance(), [mine] {
    if (mine != generation || !RetiredPlayers().empty()) return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  });
}

// The first retired player that is ready to be stopped, or the end.
std::deque<RetiredPlayer>::iterator FirstReady() {
  std::deque<RetiredPlayer>& players = RetiredPlayers();
  return std::find_if(players.begin(), players.end(), [](const RetiredPlayer& p) { return !NotYetToStop(p); });
}

void EndOne(std::deque<RetiredPlayer>::iterator which) {
  RetiredPlayer retired = std::move(*which);
  RetiredPlayers().erase(which);
  EndPlayer(retired);
  if (RetiredPlayers().empty()) ReleaseFreedMemory();
}

// One pass: stops one ready player; the next pass comes at once while another is ready, else a
// moment later while any is left.
void EndRetiredPlayerInTurn() {
  std::deque<RetiredPlayer>& players = RetiredPlayers();
  if (const auto ready = FirstReady(); ready != players.end()) EndOne(ready);
  PollingRetiredPlayers() = !players.empty();
  if (!PollingRetiredPlayers()) return;
  QTimer::singleShot(FirstReady() != players.end() ? 0 : kRetiredPollMs, QCoreApplication::instance(),
                     EndRetiredPlayerInTurn);
}

void RetirePlayer(RetiredPlayer retired) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    EndPlayer(retired);
    return;
  }
  if (retired.audio) retired.audio->setMuted(true);
  if (retired.player->playbackState() == QMediaPlayer::PlayingState) retired.player->pause();
  retired.since = std::chrono::steady_clock::now();
  static const bool atExit = (qAddPostRoutine(EndRetiredPlayers), true);
  (void)atExit;
  std::deque<RetiredPlayer>& players = RetiredPlayers();
  players.push_back(std::move(retired));
  // Those already settled go with it (a page changed again and again leaves the players of the
  // pages before it settled): each stops in a moment, and the bound then rarely stops one that
  // is still reading, which holds this thread up to a second.
  for (auto ready = FirstReady(); ready != players.end(); ready = FirstReady()) EndOne(ready);
  while (players.size() > kMaxRetiredPlayers) {
    const auto ready = FirstReady();
    EndOne(ready != players.end() ? ready : players.begin());
  }
  if (!PollingRetiredPlayers()) {
    PollingRetiredPlayers() = true;
    QTimer::singleShot(kRetiredPollMs, app, EndRetiredPlayerInTurn);
  }
}

}  // namespace

size_t RetiredVideoPlayers() { return RetiredPlayers().size(); }
size_t StoppedRetiredVideoPlayers() { return StoppedRetired(); }

CQtVideoBackend::~CQtVideoBackend() {
  onEnd = nullptr;
  onError = nullptr;
  onKnown = nullptr;
  onFrame = nullptr;
  for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
  {
    const QMutexLocker locked(&m_mailbox->lock);
    m_mailbox->owner = nullptr;
    m_mailbox->frame = QVideoFrame();
  }
  RetirePlayer({std::move(m_player), std::move(m_sink), std::move(m_audio), {}});
}

void CQtVideoBackend::Recover() {
  m_bRecovering = true;
  const int64_t at = Position();
  // Not from inside the library's own report: the source is changed once that has returned.
  QTimer::singleShot(0, m_pPosted.get(), [this, at] {
    if (!m_bRecovering || !m_bOpen) return;
    const QUrl source = m_player->source();
    m_bLoaded = false;
    m_nPendingSeek = at;
    m_bOpening = true;
    m_player->setSource(QUrl());
    {
      const StreamReportsHeld held;
      m_player->setSource(source);
    }
    m_bOpening = false;
    m_bRecovering = false;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (status == QMediaPlayer::InvalidMedia) {
      // The same again at once: tried once more while tries are left, else it stops.
      if (m_nRecoveries < kMaxRecoveries) {
        ++m_nRecoveries;
        Recover();
        return;
      }
      if (m_strError.empty()) m_strError = "The file cannot be played.";
      m_state = State::kStopped;
      if (onError) onError(m_strError);
      return;
    }
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) OnLoaded();
  });
}

bool CQtVideoBackend::Open(const std::string& path) {
  Close();
  m_strError.clear();
  const QString file = platform::FromFileName(path);
  if (path.empty() || !QFileInfo(file).isFile()) {
    m_strError = "The specified file cannot be found.";
    return false;
  }
  m_bOpen = true;
  // The library may answer while the source is set; that answer is read below, not reported.
  m_bOpening = true;
  {
    const StreamReportsHeld held;
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  }
  m_bOpening = false;
  const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
  if (!m_bOpen || status == QMediaPlayer::InvalidMedia) {
    if (m_strError.empty()) m_strError = "The file cannot be played.";
    m_bOpen = false;
    m_player->setSource(QUrl());
    return false;
  }
  if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) OnLoaded();
  return true;
}

void CQtVideoBackend::OnLoaded() {
  if (m_bLoaded) return;
  m_bLoaded = true;
  m_bWasRead = true;
  const QMediaMetaData meta = m_player->metaData();
  m_dFrameRate = meta.value(QMediaMetaData::VideoFrameRate).toReal();
  const QSize size = meta.value(QMediaMetaData::Resolution).toSize();
  if (size.isValid() && !size.isEmpty() && m_size.cx <= 0) m_size = CSize(size.width(), size.height());
  if (m_dFrameRate <= 0 || m_size.cx <= 0) {
    for (const QMediaMetaData& track : m_player->videoTracks()) {
      if (m_dFrameRate <= 0) m_dFrameRate = track.value(QMediaMetaData::VideoFrameRate).toReal();
      const QSize s = track.value(QMediaMetaData::Resolution).toSize();
      if (m_size.cx <= 0 && s.isValid() && !s.isEmpty()) m_size = CSize(s.width(), s.height());
    }
  }
  // MPEG system streams count their time from the first pack's clock, not from 0.
  m_nOrigin = m_player->position();
  // A file the library cannot seek in yet takes the position once it can (TakePendingSeek).
  TakePendingSeek();
  // What was asked meanwhile; a device that stands still shows its first picture, as a device
  // that was opened and rewound does.
  // (Streams such as MPEG system streams name their tracks only once they are under way, so
  // whether there is a picture cannot be asked yet; a sound alone is held as well.)
  // A file opened again after a stream error plays on once it stands where it stood. A stream
  // that cannot seek shows no picture while paused (MPEG system streams): it plays silently for
  // its first one.
  if (m_state == State::kPlaying && m_nPendingSeek <= 0)
    m_player->play();
  else if (m_state != State::kPlaying && !m_player->isSeekable() && m_frame.isNull())
    StartShowingFirstPicture();
  else
    m_player->pause();
  Known();
}

void CQtVideoBackend::StartShowingFirstPicture() {
  m_bFetchingFirst = true;
  if (m_audio) m_audio->setMuted(true);
  m_player->play();
}

void CQtVideoBackend::StopShowingFirstPicture() {
  if (!m_bFetchingFirst) return;
  m_bFetchingFirst = false;
  // Back to the start: the pictures it decoded meanwhile are not shown, and a later play starts
  // from the first one.
  m_player->stop();
  if (m_audio) m_audio->setMuted(false);
}

void CQtVideoBackend::TakePendingSeek() {
  if (!m_bLoaded || m_nPendingSeek <= 0 || !m_player->isSeekable()) return;
  m_player->setPosition(m_nPendingSeek + m_nOrigin);
  m_nPendingSeek = 0;
  if (m_state == State::kPlaying) m_player->play();
}

void CQtVideoBackend::Close() {
  m_bOpen = false;
  m_bLoaded = false;
  m_bRecovering = false;
  m_bWasRead = false;
  m_nRecoveries = 0;
  m_nPendingSeek = 0;
  m_nOrigin = 0;
  m_state = State::kStopped;
  m_frame = QImage();
  m_size = CSize();
  m_dFrameRate = 0;
  m_bHoldingFirst = false;
  if (m_bFetchingFirst) {
    m_bFetchingFirst = false;
    if (m_audio) m_audio->setMuted(false);
  }
  m_player->stop();
  m_player->setSource(QUrl());
}

void CQtVideoBackend::Play() {
  if (!m_bOpen) return;
  m_state = State::kPlaying;
  StopShowingFirstPicture();
  m_bHoldingFirst = false;
  if (m_bLoaded) m_player->play();
}

void CQtVideoBackend::Pause() {
  if (!m_bOpen) return;
  m_state = State::kPaused;
  // Still fetching the first picture: it stands still once that is there.
  if (m_bLoaded && !m_bFetchingFirst) m_player->pause();
}

void CQtVideoBackend::Stop() {
  if (!m_bOpen) return;
  m_state = State::kStopped;
  m_nPendingSeek = 0;
  if (m_bLoaded && !m_bFetchingFirst) m_player->stop();
}

bool CQtVideoBackend::Seek(int64_t ms) {
  if (!m_bOpen) return false;
  if (ms < 0) ms = 0;
  if (!m_bLoaded) {
    m_nPendingSeek = ms;
    return true;
  }
  m_nPendingSeek = 0;
  // Streams that tell no length (MPEG system streams) cannot seek; they only go back to the start.
  if (ms + m_nOrigin == m_player->position()) return true;
  if (!m_player->isSeekable()) {
    if (ms != 0) return false;
    // One fetching its first picture goes back to the start once it has it.
    if (!m_bFetchingFirst) m_player->stop();
    return true;
  }
  m_player->setPosition(ms + m_nOrigin);
  return true;
}

int64_t CQtVideoBackend::Position() const {
  if (!m_bOpen) return 0;
  // Where it goes once the library can seek there.
  if (!m_bLoaded || m_nPendingSeek > 0) return m_nPendingSeek;
  return std::max<int64_t>(0, m_player->position() - m_nOrigin);
}

int64_t CQtVideoBackend::Duration() const { return m_bOpen ? m_player->duration() : 0; }

void CQtVideoBackend::OnStatus(int status) {
  // While a failed stream waits to be opened again, the library's "invalid" that follows its
  // error is no verdict on the file.
  if (!m_bOpen || m_bOpening || m_bRecovering) return;
  switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia: OnLoaded(); return;
    case QMediaPlayer::InvalidMedia:
      if (m_bWasRead && m_nRecoveries < kMaxRecoveries) {
        ++m_nRecoveries;
        Recover();
        return;
      }
      // The file turned out to be nothing the library plays: the open failed after all.
      if (m_strError.empty()) m_strError = m_player->errorString().toStdString();
      if (m_strError.empty()) m_strError = "The file cannot be played.";
      Fail();
      return;
    case QMediaPlayer::EndOfMedia:
      if (m_bFetchingFirst) {
        // Over without a picture: it stands still at its start, as before.
        StopShowingFirstPicture();
        return;
      }
      m_nRecoveries = 0;
      m_state = State::kStopped;
      if (onEnd) onEnd();
      return;
    default: return;
  }
}

void CQtVideoBackend::Fail() {
  const bool wasOpen = m_bOpen;
  m_bOpen = false;
  m_bLoaded = false;
  m_state = State::kStopped;
  if (wasOpen && !m_bOpening && onError) onError(m_strError);
}

void CQtVideoBackend::TakeFrame(const QVideoFrame& frame) {
  // Pictures decoded after the first one while the device fetched it are dropped.
  if (m_bHoldingFirst) return;
  if (!frame.isValid()) return;
  m_frame = FrameToImage(frame);
  if (m_bFetchingFirst && !m_frame.isNull()) {
    m_bHoldingFirst = true;
    StopShowingFirstPicture();
  }
  // Containers such as MJPEG in AVI and MPEG system streams tell their size only with a picture;
  // the picture's own size is the one that counts.
  const bool sized = !m_frame.isNull() && (m_size.cx != m_frame.width() || m_size.cy != m_frame.height());
  if (sized) m_size = CSize(m_frame.width(), m_frame.height());
  FrameArrived();
  if (sized) Known();
}

void SetVideoBackendMaker(VideoBackendMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<CVideoBackend> MakeVideoBackend() {
  const VideoBackendMaker& maker = Maker();
  if (maker) return maker();
  return std::make_unique<CQtVideoBackend>();
}

}  // namespace media
