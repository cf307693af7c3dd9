// The slide window: its context menu greys what the shown slide and the show leave unusable,
// its timer steps the series, and each slide shown is told to the parent.
#include "media/qt/SlideTracker.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <map>

#include "images/Image.h"

namespace media {
namespace {

std::map<std::string, bool> MenuOf(const CSlideTracker& slides) {
  QMenu menu;
  slides.FillMenu(menu);
  std::map<std::string, bool> items;
  for (QAction* a : menu.actions()) items[a->text().toStdString()] = a->isEnabled();
  return items;
}

struct SlideWindow {
  SlideWindow() {
    slides.resize(200, 150);
    slides.SetShownNotice([this](int index) { shown.push_back(index); });
    for (const char* name : {"one", "two", "three"}) slides.Series().AddSlide(-1, "none.bmp", name, "G", 50, true);
    // Every slide but the first joins the group of the one before.
    slides.Series().ClearGroupStart(1);
    slides.Series().ClearGroupStart(2);
  }
  CSlideTracker slides{nullptr, 0};
  std::vector<int> shown;
};

TEST(SlideWindow, TheMenuGreysByPlaceAndShow) {
  SlideWindow w;
  w.slides.OnSlideCommand(CSlideTracker::kMenuFirst);
  std::map<std::string, bool> m = MenuOf(w.slides);
  EXPECT_FALSE(m["First"]);
  EXPECT_FALSE(m["Prev"]);
  EXPECT_FALSE(m["Remove Image..."]);
  EXPECT_TRUE(m["Next"]);
  EXPECT_TRUE(m["Start Slideshow"]);
  EXPECT_FALSE(m["Stop Slideshow"]);
  EXPECT_TRUE(m.count("Hide Buttons"));
  w.slides.OnSlideCommand(CSlideTracker::kMenuLast);
  m = MenuOf(w.slides);
  EXPECT_TRUE(m["First"]);
  EXPECT_FALSE(m["Next"]);
  EXPECT_FALSE(m["Last"]);
  EXPECT_FALSE(m["Start Slideshow"]);
  w.slides.OnSlideCommand(CSlideTracker::kMenuButtons);
  EXPECT_TRUE(MenuOf(w.slides).count("Show Buttons"));
  // A movable window offers only the buttons item.
  w.slides.SetMovable(1);
  for (const auto& [text, enabled] : MenuOf(w.slides)) EXPECT_EQ(enabled, text == "Show Buttons") << text;
}

TEST(SlideWindow, TheTimerStepsAndTheParentHears) {
  SlideWindow w;
  w.slides.OnSlideCommand(kSlideFirst);
  w.shown.clear();
  ASSERT_TRUE(w.slides.IsSlideCommandEnabled(kSlideStart));
  w.slides.OnSlideCommand(kSlideStart);
  EXPECT_TRUE(w.slides.Series().IsPlaying());
  EXPECT_FALSE(w.slides.IsSlideCommandEnabled(kSlideStart));
  EXPECT_TRUE(w.slides.IsSlideCommandEnabled(kSlideStop));
  w.slides.OnTimer(CSlideTracker::kSlideTimer);
  w.slides.OnTimer(CSlideTracker::kSlideTimer);
  EXPECT_EQ(w.shown, (std::vector<int>{1, 2}));
  EXPECT_FALSE(w.slides.Series().IsPlaying()) << "the last slide ends the show";
  ASSERT_NE(w.slides.CurrentImage(), nullptr);
  EXPECT_NE(w.slides.CurrentWindow(), nullptr);
}

}  // namespace
}  // namespace media
