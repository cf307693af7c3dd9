// A clip that the multimedia library stops with a stream error while it plays. The error comes
// through the library's own player, at the moment the test chooses, while the library really plays
// a clip ffmpeg made: the back end opens the file again and carries on where it stood, a few times
// in a row at most, and a back end that goes before its reopening has run takes the reopening with
// it (the player it leaves behind is only stopped).
#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/qt/VideoBackend.h"
#include "platform/qt/testing/EventLoop.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// Four seconds of the test pattern, ten frames a second, in MJPEG.
std::string MakeRecoveryClip(const std::string& name) {
  const std::string path = testenv::MakeTempDir(name) + "/clip.avi";
  QProcess p;
  p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                     "-frames:v", "40", "-c:v", "mjpeg", QString::fromStdString(path)});
  const bool made = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return made ? path : std::string();
}

// The report a broken pipeline gives, given by the library's player itself.
void BreakStream(CQtVideoBackend& backend) {
  Q_EMIT backend.Player()->errorOccurred(QMediaPlayer::ResourceError, "Internal data stream error.");
}

// What the library's player reports of a back end's clip.
struct PlayerWatch {
  explicit PlayerWatch(CQtVideoBackend& backend) : player(backend.Player()) {
    QObject::connect(player, &QMediaPlayer::sourceChanged, &context, [this](const QUrl& url) { sources.push_back(url); });
  }
  bool Playing() const {
    const QMediaPlayer::MediaStatus status = player->mediaStatus();
    return player->playbackState() == QMediaPlayer::PlayingState &&
           (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia);
  }
  QMediaPlayer* player;
  QObject context;
  std::vector<QUrl> sources;
};

struct Reports {
  explicit Reports(CQtVideoBackend& backend) {
    backend.onError = [this](const std::string& text) { errors.push_back(text); };
    backend.onEnd = [this] { ++ends; };
    backend.onFrame = [this] { ++frames; };
  }
  std::vector<std::string> errors;
  int ends = 0;
  int frames = 0;
};

TEST(ClipRecovery, AClipStoppedByAStreamErrorIsOpenedAgainAndPlaysOnFromWhereItStood) {
  const std::string clip = MakeRecoveryClip("clip-recovery");
  ASSERT_FALSE(clip.empty());
  CQtVideoBackend backend;
  Reports reports(backend);
  PlayerWatch watch(backend);
  ASSERT_TRUE(backend.Open(clip));
  backend.Play();
  ASSERT_TRUE(testing_support::RunUntil([&] { return watch.Playing() && backend.Position() >= 1500; }));
  const qint64 stood = watch.player->position();
  watch.sources.clear();

  // Where the library's player says it plays, from the reopening on.
  std::vector<qint64> playedAt;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (watch.sources.size() >= 2 && watch.Playing()) playedAt.push_back(watch.player->position());
  });
  look.start(0);
  BreakStream(backend);
  // The file is taken from the player and given to it again, and it plays on from where the clip
  // stood, not from its start.
  ASSERT_TRUE(testing_support::RunUntil([&] { return playedAt.size() >= 5 && playedAt.back() > playedAt.front(); }));
  ASSERT_EQ(watch.sources.size(), 2u);
  EXPECT_TRUE(watch.sources[0].isEmpty());
  EXPECT_EQ(watch.sources[1], QUrl::fromLocalFile(QString::fromStdString(clip)));
  EXPECT_GE(*std::min_element(playedAt.begin(), playedAt.end()), stood - 200);
  EXPECT_EQ(backend.GetState(), CQtVideoBackend::State::kPlaying);

  // It plays to its end, and nobody was told of an error.
  ASSERT_TRUE(testing_support::RunUntil([&] { return reports.ends > 0; }));
  EXPECT_TRUE(reports.errors.empty());
  EXPECT_EQ(reports.ends, 1);
}

TEST(ClipRecovery, AClipThatKeepsBreakingStopsAfterThreeReopeningsWithOneErrorReport) {
  const std::string clip = MakeRecoveryClip("clip-breaking");
  ASSERT_FALSE(clip.empty());
  CQtVideoBackend backend;
  Reports reports(backend);
  PlayerWatch watch(backend);
  ASSERT_TRUE(backend.Open(clip));
  backend.Play();
  ASSERT_TRUE(testing_support::RunUntil([&] { return watch.Playing() && backend.Position() >= 300; }));
  watch.sources.clear();
  for (size_t reopening = 1; reopening <= 3; ++reopening) {
    BreakStream(backend);
    ASSERT_TRUE(testing_support::RunUntil([&] { return watch.sources.size() >= 2 * reopening && watch.Playing(); }))
        << reopening;
    EXPECT_TRUE(reports.errors.empty()) << reopening;
  }
  BreakStream(backend);
  ASSERT_EQ(reports.errors.size(), 1u);
  EXPECT_EQ(reports.errors[0], "Internal data stream error.");
  EXPECT_EQ(backend.GetState(), CQtVideoBackend::State::kStopped);
  // What was posted meanwhile has run: no fourth reopening.
  QCoreApplication::processEvents();
  EXPECT_EQ(watch.sources.size(), 6u);
  EXPECT_EQ(reports.ends, 0);
}

TEST(ClipRecovery, ABackEndThatGoesBeforeItsReopeningRunsTakesTheReopeningWithIt) {
  const std::string clip = MakeRecoveryClip("clip-recovery-gone");
  ASSERT_FALSE(clip.empty());
  for (int run = 0; run < 3; ++run) {
    auto backend = std::make_unique<CQtVideoBackend>();
    auto watch = std::make_unique<PlayerWatch>(*backend);
    ASSERT_TRUE(backend->Open(clip));
    backend->Play();
    ASSERT_TRUE(testing_support::RunUntil([&] { return watch->Playing(); })) << run;
    watch->sources.clear();
    BreakStream(*backend);
    // The page goes in the same turn of the event loop as the error: its player is retired.
    backend.reset();
    ASSERT_TRUE(testing_support::RunUntil([] { return RetiredVideoPlayers() == 0; })) << run;
    // The player that was left behind was never given its file again.
    EXPECT_TRUE(watch->sources.empty()) << run;
  }
}

}  // namespace
}  // namespace media
