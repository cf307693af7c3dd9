#include "media/qt/VideoBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace media {

namespace {

VideoBackendMaker& Maker() {
  static VideoBackendMaker maker;
  return maker;
}

}  // namespace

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

CQtVideoBackend::CQtVideoBackend() : m_player(std::make_unique<QMediaPlayer>()), m_sink(std::make_unique<QVideoSink>()) {
  m_player->setVideoSink(m_sink.get());
  // Machines without a sound card still play the pictures.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    m_audio = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audio.get());
  }
  m_connections[0] = QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this] { TakeFrame(); });
  m_connections[1] = QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                   [this](QMediaPlayer::MediaStatus status) { OnStatus(status); });
  m_connections[2] = QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                   [this](QMediaPlayer::Error, const QString& text) {
                     m_strError = text.toStdString();
                     if (!m_bOpen) return;
                     m_state = State::kStopped;
                     if (onError) onError(m_strError);
                   });
}

CQtVideoBackend::~CQtVideoBackend() {
  onEnd = nullptr;
  onError = nullptr;
  onFrame = nullptr;
  for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
  m_player->stop();
  m_player->setVideoSink(nullptr);
  m_player->setAudioOutput(nullptr);
}

bool CQtVideoBackend::Open(const std::string& path) {
  Close();
  m_strError.clear();
  const QString file = QString::fromLocal8Bit(path.c_str());
  if (path.empty() || !QFileInfo(file).isFile()) {
    m_strError = "The specified file cannot be found.";
    return false;
  }
  // Reading the file's header runs in the multimedia library's own threads; the answer comes
  // back as a status change, which the device waits for as an open request would.
  QEventLoop wait;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  const auto done = [](QMediaPlayer::MediaStatus s) {
    return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::BufferedMedia;
  };
  QMetaObject::Connection watch = QObject::connect(
      m_player.get(), &QMediaPlayer::mediaStatusChanged, &wait, [&](QMediaPlayer::MediaStatus s) {
        if (done(s)) wait.quit();
      });
  QMetaObject::Connection failed = QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
  m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  if (!done(m_player->mediaStatus()) && m_player->error() == QMediaPlayer::NoError) {
    limit.start(kOpenWaitMs);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QObject::disconnect(watch);
  QObject::disconnect(failed);
  if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError ||
      !done(m_player->mediaStatus())) {
    if (m_strError.empty()) m_strError = m_player->errorString().toStdString();
    if (m_strError.empty()) m_strError = "The file cannot be played.";
    m_player->setSource(QUrl());
    return false;
  }
  const QMediaMetaData meta = m_player->metaData();
  m_dFrameRate = meta.value(QMediaMetaData::VideoFrameRate).toReal();
  const QSize size = meta.value(QMediaMetaData::Resolution).toSize();
  if (size.isValid()) m_size = CSize(size.width(), size.height());
  if (m_dFrameRate <= 0 || m_size.cx <= 0) {
    for (const QMediaMetaData& track : m_player->videoTracks()) {
      if (m_dFrameRate <= 0) m_dFrameRate = track.value(QMediaMetaData::VideoFrameRate).toReal();
      const QSize s = track.value(QMediaMetaData::Resolution).toSize();
      if (m_size.cx <= 0 && s.isValid()) m_size = CSize(s.width(), s.height());
    }
  }
  // MPEG system streams count their time from the first pack's clock, not from 0.
  m_nOrigin = m_player->position();
  // A stream without a header (an MPEG system stream) tells its size with its first picture.
  m_bOpen = true;
  m_state = State::kStopped;
  return true;
}

void CQtVideoBackend::Close() {
  m_bOpen = false;
  m_state = State::kStopped;
  m_frame = QImage();
  m_size = CSize();
  m_dFrameRate = 0;
  m_player->stop();
  m_player->setSource(QUrl());
}

void CQtVideoBackend::Play() {
  if (!m_bOpen) return;
  m_state = State::kPlaying;
  m_player->play();
}

void CQtVideoBackend::Pause() {
  if (!m_bOpen) return;
  m_state = State::kPaused;
  m_player->pause();
}

void CQtVideoBackend::Stop() {
  if (!m_bOpen) return;
  m_state = State::kStopped;
  m_player->stop();
}

bool CQtVideoBackend::Seek(int64_t ms) {
  if (!m_bOpen) return false;
  if (ms < 0) ms = 0;
  // Streams that tell no length (MPEG system streams) cannot seek; they only go back to the start.
  if (ms + m_nOrigin == m_player->position()) return true;
  if (!m_player->isSeekable()) {
    if (ms != 0) return false;
    m_player->stop();
    return true;
  }
  m_player->setPosition(ms + m_nOrigin);
  return true;
}

int64_t CQtVideoBackend::Position() const { return m_bOpen ? std::max<int64_t>(0, m_player->position() - m_nOrigin) : 0; }

int64_t CQtVideoBackend::Duration() const { return m_bOpen ? m_player->duration() : 0; }

void CQtVideoBackend::OnStatus(int status) {
  if (!m_bOpen || status != QMediaPlayer::EndOfMedia) return;
  m_state = State::kStopped;
  if (onEnd) onEnd();
}

void CQtVideoBackend::TakeFrame() {
  const QVideoFrame frame = m_sink->videoFrame();
  if (!frame.isValid()) return;
  m_frame = frame.toImage();
  if (m_size.cx <= 0 && !m_frame.isNull()) m_size = CSize(m_frame.width(), m_frame.height());
  FrameArrived();
}

void SetVideoBackendMaker(VideoBackendMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<CVideoBackend> MakeVideoBackend() {
  const VideoBackendMaker& maker = Maker();
  if (maker) return maker();
  return std::make_unique<CQtVideoBackend>();
}

}  // namespace media
