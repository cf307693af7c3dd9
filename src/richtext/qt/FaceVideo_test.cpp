#include "richtext/qt/FaceVideo.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "richtext/qt/TrackingButton.h"

namespace richtext {
namespace {

using namespace trackbutton;

// What the button asked of its media-control window, in order.
struct Calls {
  std::vector<std::string> log;
  QRect rect;
  // Goes up in the fake's constructor and down in its destructor, so it shows whether the button
  // has let go of a video.
  int alive = 0;
};

class FakeFaceVideo : public CFaceVideo {
 public:
  explicit FakeFaceVideo(Calls& calls) : calls_(calls) { ++calls_.alive; }
  ~FakeFaceVideo() override { --calls_.alive; }
  int Open(const std::string& fileName) override {
    calls_.log.push_back("open " + fileName);
    return 1;
  }
  void SetRepeat(bool repeat) override { calls_.log.push_back(repeat ? "repeat" : "once"); }
  void Play() override { calls_.log.push_back("play"); }
  void Stop() override { calls_.log.push_back("stop"); }
  // Only the last rectangle is kept, and moves stay out of the log, so the expected logs don't
  // depend on how often the button lays itself out.
  void Move(const QRect& rect) override { calls_.rect = rect; }

 private:
  Calls& calls_;
};

class FaceVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFaceVideoMaker([this](QWidget* button) {
      parents_.push_back(button);
      return std::make_unique<FakeFaceVideo>(calls_);
    });
    page_.resize(300, 200);
    page_.show();
  }
  // The maker captures this fixture, so it must be gone before the fixture is.
  void TearDown() override { SetFaceVideoMaker(nullptr); }

  Calls calls_;
  std::vector<QWidget*> parents_;
  QWidget page_;
};

TEST_F(FaceVideoTest, VideoFaceLoopsWhileEnabledAndStopsWhileDisabled) {
  CTrackingButton button(&page_, 0, FaceStyleFor(kDefaultStyle, 0, "loop.avi"));
  button.setGeometry(10, 10, 100, 100);
  button.show();
  button.SetFaceImages("loop.avi", 64, 48);
  ASSERT_EQ(parents_, std::vector<QWidget*>{&button});
  EXPECT_EQ(button.GetFaceVideo() != nullptr, true);
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"open loop.avi", "repeat", "stop", "play"}));
  // Fitted to the face with a margin of 1: 65 x 49, the video inside the frame.
  EXPECT_EQ(button.size(), QSize(65, 49));
  // The video is 52 x 36 at 6, 6: six pixels in from each side of the 64 x 48 face.
  EXPECT_EQ(calls_.rect, QRect(6, 6, 64 - 12, 48 - 12));

  calls_.log.clear();
  button.setEnabled(false);
  EXPECT_EQ(calls_.log, std::vector<std::string>{"stop"});
  button.setEnabled(true);
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"stop", "play"}));
}

TEST_F(FaceVideoTest, PressMovesTheVideoWithTheFace) {
  CTrackingButton button(&page_, 0, FaceStyleFor(kDefaultStyle, 0, "loop.mov"));
  button.setGeometry(10, 10, 100, 100);
  button.show();
  button.SetFaceImages("loop.mov", 64, 48);
  const QRect atRest = calls_.rect;
  const QPointF at(30, 30);
  QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&button, &press);
  // The pressed look shifts the video by two pixels each way, and the release below must bring
  // back the exact rectangle.
  EXPECT_EQ(calls_.rect, atRest.translated(2, 2));
  QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&button, &release);
  EXPECT_EQ(calls_.rect, atRest);
}

TEST_F(FaceVideoTest, CloseRemovesTheVideoAndKeepsTheButton) {
  CTrackingButton button(&page_, 0, FaceStyleFor(kDefaultStyle, 0, "loop.avi"));
  button.show();
  button.SetFaceImages("loop.avi", 64, 48);
  ASSERT_EQ(calls_.alive, 1);
  button.close();
  EXPECT_EQ(calls_.alive, 0);
  EXPECT_EQ(button.GetFaceVideo(), nullptr);
  EXPECT_TRUE(button.isVisible());
  // A new face replaces the old one.
  button.SetFaceImages("loop.avi", 64, 48);
  // With one load after the close and a second here, a count of 1 shows that the previous video
  // was destroyed.
  button.SetFaceImages("other.avi", 64, 48);
  EXPECT_EQ(calls_.alive, 1);
}

TEST_F(FaceVideoTest, WithoutAMakerThereIsNoVideoFace) {
  // Undoes what SetUp installed, so the style still asks for a video but none can be made.
  SetFaceVideoMaker(nullptr);
  CTrackingButton button(&page_, 0, FaceStyleFor(kDefaultStyle, 0, "loop.avi"));
  button.SetFaceImages("loop.avi", 64, 48);
  EXPECT_EQ(button.GetFaceVideo(), nullptr);
  EXPECT_FALSE(button.HasPictureFace());
  EXPECT_FALSE(button.CurrentLayout().hasFace);
}

}  // namespace
}  // namespace richtext
