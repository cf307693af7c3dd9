// What the main view does for the action performer: commands posted after the current message
// (and after a dialog that holds the page), the pending course and the course path.
#include <gtest/gtest.h>

#include <QPrinter>

#include "foundation/testing/ScopedAnswers.h"
#include "shell/CorvaneApp.h"
#include "shell/PagePrint.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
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

// A command an action posted just before a dialog that holds the page opened (the contents, the
// index, the bookmarks, printing, the Score window) arrives while it is up: it waits for the
// dialog to close, and then it runs.
TEST(ViewActions, WhatAnActionPostedWaitsForTheDialogThatHoldsThePage) {
  viewtest::OpenCourse course(viewtest::WriteCourse());
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  viewtest::PageAction posted(course.view, 258);
  CAction& action = posted.action;
  testing_support::CapturedMessages boxes;
  struct Case {
    int32_t id;  // next page (a posted view command), a jump (a posted queued jump)
    int32_t bookId;
    int32_t page;
    Position after;
  };
  const Case cases[] = {{258, -1, -1, {7, 1}}, {0, 9, 1, {9, 1}}};
  for (const Case& c : cases) {
    action.m_nActionId = c.id;
    action.m_nBookId = c.bookId;
    action.m_guidTarget = c.page >= 0 ? course.view.FindBook(c.bookId)->GetPageGuid(c.page) : CGuid();
    const Position before = course.Position();
    EXPECT_EQ(action.Execute(), 1) << c.id;
    {
      CActionHold dialog;
      course.Drain();
      course.Drain();
      EXPECT_EQ(course.Position(), before) << c.id << ": under the dialog";
    }
    course.Drain();
    EXPECT_EQ(course.Position(), c.after) << c.id << ": after the dialog";
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// The print dialog holds the page's timed actions: a tick while it is up counts nothing, and the
// count goes on once it is closed.
TEST(ViewActions, ThePageStandsStillWhileThePrintDialogIsUp) {
  viewtest::OpenCourse course(viewtest::WriteCourse());
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  viewtest::PageAction timed(course.view, 258, 0);
  CAction& next = timed.action;
  const Position before = course.Position();
  const std::string pdf = testenv::MakeTempDir("held-print") + "/page.pdf";
  bool held = false;
  // The printer is made as the dialog is about to show; the page's timer ticks then.
  SetPrinterFactory([&] {
    held = CActionHold::IsHeld();
    next.OnTick();
    auto printer = std::make_unique<QPrinter>();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf));
    return printer;
  });
  {
    shelltest::AutoAnswer answers("cancel");
    testing::internal::CaptureStderr();
    platform::SendCommand(&course.view, kIdFilePrintPage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dialog: "), std::string::npos) << err;
  }
  SetPrinterFactory(nullptr);
  EXPECT_TRUE(held);
  course.Drain();
  EXPECT_EQ(next.GetTickCount(), 0);
  EXPECT_EQ(course.Position(), before);
  next.OnTick();
  course.Drain();
  EXPECT_EQ(course.Position(), Position(7, 1));
}

}  // namespace
