/*
 * Checks that SetNavigationCaption passes a text chosen by the action id to SetNavigationLabel and
 * leaves window text and m_strCaption alone. A recording subclass catches the label in the first
 * test. The second uses a plain CFunctionButton, whose window text must survive the same call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/PageObjects.h"

namespace {

struct LabelRecorder : CFunctionButton {
  using CFunctionButton::CFunctionButton;
  void SetNavigationLabel(const std::string& label) override { labels.push_back(label); }
  std::vector<std::string> labels;
};

TEST(FunctionButtonCaptionTest, NavigationLabelGoesToTheLabelAndTheCaptionStays) {
  struct Case {
    int32_t actionId;
    const char* label;
  };
  // 255 and 260 lie just outside 256 to 259, so together with 0 and -1 they pin the fallback
  // label.
  const Case cases[] = {{256, "&First"}, {257, "&PREV"}, {258, "&NEXT"}, {259, "&LAST"},
                        {255, "O&K"},    {260, "O&K"},   {0, "O&K"},     {-1, "O&K"}};
  for (const Case& c : cases) {
    LabelRecorder button(nullptr, c.actionId, "");
    button.m_strCaption = "&Stored";
    button.SetWindowText(button.m_strCaption);
    button.SetNavigationCaption();
    EXPECT_EQ(button.labels, std::vector<std::string>{c.label}) << c.actionId;
    EXPECT_EQ(button.GetWindowText(), "&Stored");
    EXPECT_EQ(button.m_strCaption, "&Stored");
  }
}

TEST(FunctionButtonCaptionTest, TheTrackingButtonIgnoresTheLabel) {
  CFunctionButton button(nullptr, 258, "");
  button.SetWindowText("&Next");
  button.SetNavigationCaption();
  EXPECT_EQ(button.GetWindowText(), "&Next");
}

}  // namespace
