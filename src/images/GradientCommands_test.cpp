/*
 * Checks the gradient window's export name and its menu commands without a real window or view.
 * Settings are written straight into m_values, and message boxes are observed through the text
 * they leave on stderr.
 */
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "images/BackgroundColor.h"
#include "images/Gradient.h"
#include "platform/MessageBox.h"

using Gradient = images::CGradientWnd;

// The last two rows use values outside the known colours and directions, which fall back to blue
// and top to bottom.
TEST(GradientHtmlName, ColourAndDirectionWordsLowerCased) {
  const struct {
    int32_t colour, direction;
    const char* name;
  } cases[] = {
      {4, 1, "blue_btt_grad.jpg"},  // the default window
      {1, 0, "red_ttb_grad.jpg"},   {2, 2, "green_ltr_grad.jpg"}, {3, 3, "yellow_rtl_grad.jpg"},
      {5, 1, "purple_btt_grad.jpg"}, {6, 0, "cyan_ttb_grad.jpg"},  {7, 2, "grey_ltr_grad.jpg"},
      {0, 7, "blue_ttb_grad.jpg"},  {9, -1, "blue_ttb_grad.jpg"},
  };
  for (const auto& c : cases) {
    Gradient g(nullptr);
    g.m_values[0] = c.colour, g.m_values[1] = c.direction;
    EXPECT_EQ(g.GetHtmlImageName(), c.name) << c.colour << "/" << c.direction;
  }
  // An untouched window pins the constructor's defaults.
  EXPECT_EQ(Gradient(nullptr).GetHtmlImageName(), "blue_btt_grad.jpg");
}

TEST(GradientMenu, DeleteAsksFirstAndTheOtherCommandsChangeNothing) {
  const struct {
    int command;
    const char* answer;
    bool tellView;
    int boxes;
  } cases[] = {
      {Gradient::kDeleteCommand, "cancel", false, 1},
      {Gradient::kDeleteCommand, "ok", true, 1},
      {Gradient::kEffectsCommand, "ok", false, 0},
      {Gradient::kTransitionCommand, "ok", false, 0},
      // Without a dialog installed Edit ends as Cancel.
      {Gradient::kEditCommand, "ok", false, 0},
  };
  images::SetBackgroundColorDialog(nullptr);
  for (const auto& c : cases) {
    Gradient g(nullptr);
    testing_support::ScopedAnswers answers(c.answer);
    // Capture has to start before the command runs, or the box's text would be missed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(g.OnMenuCommand(c.command), c.tellView) << c.command << " " << c.answer;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.m_bRemove, c.tellView ? 1 : 0) << c.command;
    size_t boxes = 0;
    // Counts the boxes by their prefix; searching on from at + 1 keeps a match from being found
    // twice.
    for (size_t at = err.find("message: "); at != std::string::npos; at = err.find("message: ", at + 1)) ++boxes;
    EXPECT_EQ(boxes, static_cast<size_t>(c.boxes)) << err;
    if (c.boxes) {
      EXPECT_NE(err.find("Confirm Deletion from Book | ok,cancel"), std::string::npos) << err;
    }
    // Colour 4 and direction 1 are the constructor's values, so no command may have altered them.
    EXPECT_EQ(g.ColourIndex(), 4);
    EXPECT_EQ(g.Direction(), 1);
  }
}
