// What the main view does for the action performer: commands posted after the current message,
// the pending course and the course path.
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "shell/CorvaneApp.h"
#include "shell/ViewTestSupport.h"
#include "storage/Action.h"
#include "storage/PageObjects.h"

namespace {

using Position = std::pair<int32_t, int32_t>;

TEST(ViewActions, NavigationActionsRunAfterTheCurrentMessage) {
  viewtest::OpenCourse course(viewtest::WriteCourse());
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  CImage owner(&course.view);
  CAction action;
  action.m_pView = &course.view;
  action.m_pParentWnd = &owner;
  testing_support::CapturedMessages boxes;
  struct Case {
    int32_t id;
    Position after;
  };
  // Book A (7) holds three pages, book E (8) none, book B (9) two.
  const Case cases[] = {
      {258, {7, 1}}, {259, {7, 2}}, {257, {7, 1}}, {256, {7, 0}},
  };
  for (const Case& c : cases) {
    action.m_nActionId = c.id;
    const Position before = course.Position();
    EXPECT_EQ(action.Execute(), 1) << c.id;
    EXPECT_EQ(course.Position(), before) << c.id << ": posted, not sent";
    course.Drain();
    EXPECT_EQ(course.Position(), c.after) << c.id;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ViewActions, TheTargetPageTitleComesFromTheViewsBooks) {
  viewtest::OpenCourse course(viewtest::WriteCourse());
  ASSERT_TRUE(course.opened);
  CAction action;
  EXPECT_EQ(action.GetTargetPageTitle(), "") << "no view";
  action.m_pView = &course.view;
  action.m_nBookId = 9;
  action.m_guidTarget = course.view.FindBook(9)->GetPageGuid(1);
  EXPECT_EQ(action.GetTargetPageTitle(), "B1");
  action.m_guidTarget = CGuid();
  EXPECT_EQ(action.GetTargetPageTitle(), "") << "no such page";
  action.m_nBookId = 77;
  EXPECT_EQ(action.GetTargetPageTitle(), "") << "no such book";
}

TEST(ViewActions, CoursePathAndPendingCourse) {
  const std::string path = viewtest::WriteCourse();
  {
    viewtest::OpenCourse course(path);
    ASSERT_TRUE(course.opened);
    EXPECT_EQ(course.view.GetCoursePath(), path);
    course.view.SetPendingCourse("/courses/next.vcc");
    EXPECT_EQ(CCorvaneApp::g_strPendingOpen, "/courses/next.vcc");
    CCorvaneApp::g_strPendingOpen.clear();
  }
  viewtest::TestView empty;
  EXPECT_EQ(empty.GetCoursePath(), "");
}

}  // namespace
