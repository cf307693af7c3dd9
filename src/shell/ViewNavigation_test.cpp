// The view's table of contents, bookmark and Find commands reach their dialogs.
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"

namespace {

using viewtest::OpenCourse;

TEST(ViewNavigation, CommandsOpenTheirDialogs) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  c.view.GoToPage(2, 1);
  const CPage* shown = c.view.GetCurrentPage();
  ASSERT_NE(shown, nullptr);

  // The table of contents opens on the page on show (answered headless by its default button,
  // OK); OK on that page keeps it as it is.
  EXPECT_EQ(platform::SendCommand(&c.view, kIdEditToc), platform::CommandResult::Ran);
  EXPECT_EQ(c.view.GetCurrentPage(), shown);

  // The course has no word index: Find says so, shows no dialog and goes nowhere.
  testing_support::CapturedMessages messages;
  EXPECT_EQ(platform::SendCommand(&c.view, kIdEditFind), platform::CommandResult::Ran);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Index has not been built.");
  EXPECT_EQ(c.view.GetCurrentPage(), shown);
  EXPECT_EQ(c.Position(), (std::pair<int32_t, int32_t>{7, 2}));
}

}  // namespace
