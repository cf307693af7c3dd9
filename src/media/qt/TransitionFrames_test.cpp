// Frames of three effects a quarter, half and three quarters of the way through, written as PNG
// pictures to look at (into CORVANE_DEMO_DIR when it is set): each shows more of the picture
// than the one before, and none shows all of it yet.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "foundation/Random.h"
#include "media/TransitionEffects.h"
#include "media/testing/TransitionTestSupport.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// A picture of soft colour ramps with a grid, so that the effect's shapes read well.
corvane::Surface GridPicture(int32_t w, int32_t h) {
  corvane::Surface s(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool line = x % 40 == 0 || y % 40 == 0;
      s.Line(y)[x] = line ? 0xFF202020u : 0xFF000000u | static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0xA0);
    }
  return s;
}

TEST(TransitionFrames, QuarterHalfAndThreeQuartersShowMoreAndMore) {
  const char* demo = std::getenv("CORVANE_DEMO_DIR");
  const std::string folder = demo ? std::string(demo) : testenv::MakeTempDir("transition-frames");
  const corvane::Surface picture = GridPicture(320, 240);
  const CRect rect(0, 0, 320, 240);
  constexpr uint32_t kStart = 0xFF6080A0u;  // what the window showed before
  struct Effect {
    const char* name;
    int32_t type;
  };
  for (const Effect& effect : {Effect{"circle-out", 18}, Effect{"diagonal-peel", 15}, Effect{"fade", 6}}) {
    size_t frames = 0;
    {
      RandomGenerator().Seed(3);
      corvane::Surface target(320, 240, kStart);
      SurfaceTransitionCanvas canvas(target, picture, rect);
      transitiontest::FakeTransitionClock clock;
      TransitionRun run(canvas, clock, rect, 0.7);
      RunTransitionEffect(run, effect.type, 0);
      frames = clock.starts;
    }
    ASSERT_GT(frames, 8u) << effect.name;
    size_t previous = 0;
    for (int percent : {25, 50, 75}) {
      RandomGenerator().Seed(3);
      corvane::Surface target(320, 240, kStart);
      SurfaceTransitionCanvas canvas(target, picture, rect);
      transitiontest::SnapshotClock clock(target, frames * static_cast<size_t>(percent) / 100);
      TransitionRun run(canvas, clock, rect, 0.7);
      RunTransitionEffect(run, effect.type, 0);
      ASSERT_EQ(clock.snapshot.width, 320) << effect.name;
      size_t shown = 0;
      for (size_t i = 0; i < picture.argb.size(); ++i) shown += clock.snapshot.argb[i] == picture.argb[i] ? 1 : 0;
      EXPECT_GT(shown, previous) << effect.name << " " << percent << "%";
      EXPECT_LT(shown, picture.argb.size()) << effect.name << " " << percent << "%";
      previous = shown;
      const QImage image(reinterpret_cast<const uchar*>(clock.snapshot.argb.data()), 320, 240, 320 * 4, QImage::Format_RGB32);
      const std::string file = folder + "/" + effect.name + "-" + std::to_string(percent) + ".png";
      ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG")) << file;
      EXPECT_EQ(QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32), image) << file;
    }
  }
}

}  // namespace
}  // namespace media
