// The actions demo course in a real view: page 1 leaves through its hidden timed button, page 2
// jumps and keeps its place, and clicking "Return" on the appendix brings page 2 back.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "coursebuilder/CourseDescription.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"
#include "richtext/qt/FunctionButton.h"

namespace {

std::string BuildDemo() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(CORVANE_ACTIONS_DEMO, builder, error)) return error;
  const std::string path = testenv::MakeTempDir("actions-demo") + "/actions-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

QWidget* WidgetOf(CPageObject* object) {
  auto* window = object ? dynamic_cast<CQtPageWindow*>(object->GetPageWindow()) : nullptr;
  return window ? window->Widget() : nullptr;
}

// The one function button of the page shown, its timer ticked once as a second passes.
CFunctionButton* TickButton(viewtest::OpenCourse& course) {
  CPage* page = course.view.GetCurrentPage();
  CFunctionButton* button = page ? page->GetButton(0) : nullptr;
  if (button) button->OnTimer();
  course.Drain();
  return button;
}

TEST(ActionsDemo, PagesActByThemselvesAndReturnComesBackToPageTwo) {
  const std::string path = BuildDemo();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));

  // Page 1's button is hidden, yet its window runs the one-second timer that starts its action.
  CFunctionButton* hidden = course.view.GetCurrentPage()->GetButton(0);
  ASSERT_NE(hidden, nullptr);
  auto* hiddenWindow = dynamic_cast<richtext::CFunctionButtonWindow*>(WidgetOf(hidden));
  ASSERT_NE(hiddenWindow, nullptr);
  EXPECT_FALSE(hiddenWindow->isVisible());
  EXPECT_TRUE(hiddenWindow->IsTimerRunning(CFunctionButton::kTimerId));

  TickButton(course);
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1})) << "page 1 went on to page 2";
  TickButton(course);
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{2, 0})) << "page 2 jumped to the appendix";
  EXPECT_EQ(course.view.GetCurrentPage()->GetTitle(), "Appendix");

  CFunctionButton* back = course.view.GetCurrentPage()->GetButton(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWindowText(), "Return");
  QWidget* backWindow = WidgetOf(back);
  ASSERT_NE(backWindow, nullptr);
  EXPECT_TRUE(backWindow->isVisible());
  viewtest::ClickMiddle(backWindow);
  course.Drain();
  EXPECT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1})) << "Return brought page 2 back";
  EXPECT_EQ(CAction::GetActiveCount(), 0);
}

}  // namespace
