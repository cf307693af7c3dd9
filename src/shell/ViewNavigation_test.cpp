// The view's table of contents, bookmark and Find commands reach their dialogs; the course starts
// on a page a learner can read.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"
#include "testsupport/TestEnv.h"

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

// A course whose list names first a book that cannot be read (a file of zeros) starts, once that
// is said, on the first page of the first book that can be: its button shows.
TEST(ViewNavigation, TheFirstPageIsTheFirstReadableBooks) {
  const std::string description = testenv::MakeTempDir("unread-first") + "/course.course";
  std::ofstream(description) << "subfile NAV.LST text \"BROKEN.NAV~GONE.NAV~MAIN.NAV\"\n"
                                "subfile BROKEN.NAV hex " << std::string(600, '0') << "\n"
                                "book MAIN.NAV\n"
                                "  id 7\n"
                                "  page\n"
                                "    title \"Welcome\"\n"
                                "    button\n"
                                "      place 40 120 160 32\n"
                                "      action\n"
                                "        id 258\n"
                                "      end\n"
                                "    end\n"
                                "  end\n"
                                "end\n";
  const std::string path = viewtest::BuildDescribedCourse(description.c_str(), "unread-first");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  testing_support::CapturedMessages messages;
  OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "2 book files named in this course's book list cannot be read.\nThe first of them is \"BROKEN.NAV\".");
  EXPECT_EQ(c.Position(), (std::pair<int32_t, int32_t>{7, 0}));
  ASSERT_NE(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), "Welcome");
  EXPECT_NE(c.view.GetCurrentPage()->GetButton(0), nullptr);
}

}  // namespace
