// The buttons demo course in a real view: the page's function buttons are tracking buttons in
// their stored frame looks, the hidden timed button leaves page 1, and "Next" and "Prev" move
// between the pages when clicked.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "coursebuilder/CourseDescription.h"
#include "richtext/qt/FunctionButton.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

namespace {

std::string BuildDemo() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(CORVANE_BUTTONS_DEMO, builder, error)) return error;
  const std::string path = testenv::MakeTempDir("buttons-demo") + "/buttons-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

TEST(ButtonsDemo, BordersCaptionsAndNextAndPrev) {
  const std::string path = BuildDemo();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));
  ASSERT_EQ(course.view.GetCurrentPage()->GetButtonCount(), 7);

  // Border codes 1 to 4 and 7, in the order the page holds them.
  const uint32_t frames[] = {trackbutton::kFlatFrame, trackbutton::kSunkenFrame, trackbutton::kOutline,
                             trackbutton::kNoFrame, trackbutton::kNormalFrame};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    richtext::CFunctionButtonWindow* window = course.ButtonWindow(i);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetStyle() & trackbutton::kFrameBits, frames[i]);
  }
  // The wide caption made its 60-pixel button grow.
  richtext::CFunctionButtonWindow* grown = course.ButtonWindow(5);
  ASSERT_NE(grown, nullptr);
  EXPECT_GT(grown->width(), 60);
  EXPECT_GT(grown->width(), grown->fontMetrics().horizontalAdvance(QStringLiteral("A caption that grows to fit")));

  // The hidden button ticks all the same, and its first tick goes to the next page.
  richtext::CFunctionButtonWindow* hidden = course.ButtonWindow(6);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(hidden->IsTimerRunning(CFunctionButton::kTimerId));
  hidden->OnTimer(CFunctionButton::kTimerId);
  course.Drain();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1}));

  // The captions a button without one gets from its action id.
  const char* const captions[] = {"&First", "&Prev", "&Next", "&Last", "&Jump", "&Text", "&Exit"};
  for (int32_t i = 0; i < 7; ++i) {
    richtext::CFunctionButtonWindow* window = course.ButtonWindow(i);
    ASSERT_NE(window, nullptr) << i;
    EXPECT_EQ(window->GetWindowText(), captions[i]);
  }

  course.Click(course.ButtonWindow(2));
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 2})) << "Next went to page 3";
  richtext::CFunctionButtonWindow* prev = course.ButtonWindow(0);
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(prev->GetWindowText(), "&Prev");
  course.Click(prev);
  EXPECT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1})) << "Prev came back to page 2";
}

}  // namespace
