// The slide series: groups made by adding slides, removals that pass a group start on, stepping
// by hand and on the timer, and calls that return.
#include "media/SlideSeries.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/TestEnv.h"

namespace media {
namespace {

// Records what the series asks of its window.
class RecordingHost : public CSlideSeriesHost {
 public:
  // Reports success for each slide, so these tests run only the path where pictures load.
  bool OpenSlide(const Slide& slide) override {
    opened.push_back(slide.file);
    return true;
  }
  void CloseSlide(const Slide& slide) override { closed.push_back(slide.file); }
  void SlideShown(int index) override { shown.push_back(index); }
  void Repaint() override { ++repaints; }
  std::vector<std::string> opened, closed;
  std::vector<int> shown;
  int repaints = 0;
};

// Two groups: "A" with a1, a2, a3 and "B" with b1, b2.
struct TwoGroups {
  // Only a1 and b1 carry a group name, and index -1 puts each slide after the ones before it.
  // Adding a slide also shows it, so b2 at index 4 is current when a test begins. Only the shown
  // list is cleared here; opened, closed and repaints still hold whatever the five adds caused.
  TwoGroups() {
    series.AddSlide(-1, "a1.bmp", "a1", "A", 100, true);
    series.AddSlide(-1, "a2.bmp", "a2", "", 100, true);
    series.AddSlide(-1, "a3.bmp", "a3", "", 100, true);
    series.AddSlide(-1, "b1.bmp", "b1", "B", 100, true);
    series.AddSlide(-1, "b2.bmp", "b2", "", 100, true);
    host.shown.clear();
  }
  // Must stay declared before the series, which takes its address: members are built in this order
  // and destroyed in reverse, so the host outlives the series. A copied fixture's series would
  // still point at the first one's host.
  RecordingHost host;
  CSlideSeries series{&host};
};

TEST(SlideSeries, SlidesWithoutAGroupJoinTheOneBefore) {
  TwoGroups g;
  // An assertion that ends the test, because the loop below dereferences GetSlide for five
  // indexes.
  ASSERT_EQ(g.series.Count(), 5);
  const std::pair<const char*, bool> expected[] = {
      {"A\\a1", true}, {"A\\a2", false}, {"A\\a3", false}, {"B\\b1", true}, {"B\\b2", false}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.series.GetSlide(i)->name, expected[i].first) << i;
    EXPECT_EQ(g.series.GetSlide(i)->groupStart, expected[i].second) << i;
  }
  EXPECT_EQ(g.series.GetGroupOfSlide(4), "B");
  EXPECT_EQ(g.series.FindGroup("B"), 3);
  EXPECT_EQ(g.series.FindSlide("A\\a3"), 2);
  // The slide b1 exists, but under B: a lookup needs the whole path to match, not just the slide
  // part.
  EXPECT_EQ(g.series.FindSlide("A\\b1"), -1);
  std::vector<std::string> names;
  EXPECT_TRUE(g.series.ListGroupSlides(0, names));
  EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_FALSE(g.series.ListGroupSlides(1, names)) << "a2 starts no group";
  // At index 0 a slide without a group joins none and starts none.
  RecordingHost host;
  CSlideSeries lone(&host);
  lone.AddSlide(0, "x.bmp", "x", "", 0, true);
  EXPECT_FALSE(lone.GetSlide(0)->groupStart);
  // The separator is kept even when the group part is empty, so the stored name is a backslash
  // followed by x.
  EXPECT_EQ(lone.GetSlide(0)->name, "\\x");
  EXPECT_EQ(host.shown, std::vector<int>{0}) << "adding shows the slide";
}

TEST(SlideSeries, RemovingAGroupStartPassesItOn) {
  TwoGroups g;
  g.series.RemoveSlide(0);
  EXPECT_TRUE(g.series.GetSlide(0)->groupStart) << "a2 starts group A now";
  EXPECT_EQ(g.series.GetSlide(0)->name, "A\\a2");
  // A slide that starts a group itself keeps its own start.
  g.series.RemoveSlide(1);  // a3
  // After both removals the series is a2, b1, b2, so b1 has moved from index 3 to index 1.
  EXPECT_TRUE(g.series.GetSlide(1)->groupStart) << "b1 keeps its own start";
  EXPECT_EQ(g.series.Count(), 3);
  // A group's removal takes every slide up to the next group start.
  TwoGroups h;
  // The refused call must also leave the slides alone, or the next one could not count three.
  EXPECT_EQ(h.series.RemoveGroup(1), 0) << "a2 starts no group";
  EXPECT_EQ(h.series.RemoveGroup(0), 3);
  ASSERT_EQ(h.series.Count(), 2);
  EXPECT_EQ(h.series.GetSlide(0)->name, "B\\b1");
}

TEST(SlideSeries, RemovingTheShownLastSlideShowsAnExistingOne) {
  TwoGroups g;
  ASSERT_EQ(g.series.Current(), 4);
  g.series.RemoveSlide(4);
  // Four slides leave 0 to 3 as valid indexes, so the current index 4 has to fall back to 3.
  EXPECT_EQ(g.series.Current(), 3) << "the current index stays within the series";
  // Counted since the fixture was built, so the five adds and this removal together ask for a
  // single repaint.
  EXPECT_EQ(g.host.repaints, 1);
  g.host.opened.clear();
  // Removing a slide does not open its successor; that waits for this call, which the window makes
  // when it paints.
  g.series.OpenCurrent();
  EXPECT_EQ(g.host.opened, std::vector<std::string>{"b1.bmp"});
  // The indexes mean positions before the call. Taken one by one in rising order without allowing
  // for the shift, 0 and then 1 would remove a1 and a3, and 2 and 3 would find nothing.
  g.series.RemoveSlides({0, 1, 2, 3});
  EXPECT_EQ(g.series.Count(), 0);
  // An empty series also reports 0, so a caller has to look at Count before taking this for a
  // slide.
  EXPECT_EQ(g.series.Current(), 0);
  g.series.OpenCurrent();
  g.series.Next();
  EXPECT_EQ(g.series.Start(), 0u) << "nothing to show";
}

TEST(SlideSeries, PreviousAtTheFirstAndNextAtTheLastStay) {
  TwoGroups g;
  g.series.First();
  EXPECT_EQ(g.series.Current(), 0);
  g.host.shown.clear();
  g.series.Previous();
  EXPECT_EQ(g.series.Current(), 0);
  EXPECT_TRUE(g.host.shown.empty()) << "nothing new is shown";
  g.series.Last();
  EXPECT_EQ(g.series.Current(), 4);
  g.series.Next();
  EXPECT_EQ(g.series.Current(), 4);
  // One notice for four steps: Last reports 4, while Previous at index 0 and Next at index 4
  // change nothing and report nothing.
  EXPECT_EQ(g.host.shown, std::vector<int>{4});
  EXPECT_FALSE(g.series.IsCommandEnabled(kSlideNext, false));
  EXPECT_TRUE(g.series.IsCommandEnabled(kSlidePrevious, false));
  EXPECT_FALSE(g.series.IsCommandEnabled(kSlidePrevious, true)) << "a movable window steps nothing";
  EXPECT_FALSE(g.series.IsCommandEnabled(kSlideAddImages, false));
}

TEST(SlideSeries, ATimedShowStopsAtTheEndOfItsGroup) {
  TwoGroups g;
  g.series.First();
  // Start returns the period of the slide already shown and does not step; the first step comes
  // with the first tick.
  ASSERT_EQ(g.series.Start(), 100u);
  EXPECT_TRUE(g.series.IsPlaying());
  EXPECT_EQ(g.series.OnTimer(), 100u);
  EXPECT_EQ(g.series.Current(), 1);
  EXPECT_EQ(g.series.OnTimer(), 100u);
  EXPECT_EQ(g.series.Current(), 2);
  // Reaching a3 still gave it its 100 ms; the show stops only on the tick after that, without
  // leaving a3.
  EXPECT_EQ(g.series.OnTimer(), 0u) << "a3 ends group A";
  EXPECT_EQ(g.series.Current(), 2);
  EXPECT_FALSE(g.series.IsPlaying());
  // Without the stop at group ends the show runs on into B and ends at the last slide.
  g.series.SetStopAtGroupEnd(false);
  g.series.Start();
  EXPECT_EQ(g.series.OnTimer(), 100u);
  EXPECT_EQ(g.series.Current(), 3);
  // This tick both steps to b2 and stops: no slide follows the last one, so it needs no further
  // timer.
  EXPECT_EQ(g.series.OnTimer(), 0u);
  EXPECT_EQ(g.series.Current(), 4);
  // A slide with time 0 ends the show at once.
  g.series.First();
  g.series.SetSlideTime(0, 0);
  g.series.Start();
  // The tick finds the current slide's time to be 0 and stops before stepping, so index 0 stays
  // shown.
  EXPECT_EQ(g.series.OnTimer(), 0u);
  EXPECT_EQ(g.series.Current(), 0);
}

TEST(SlideSeries, CallsReturnToTheirCaller) {
  TwoGroups g;
  g.series.ShowSlide(1);
  // Each call records the index it leaves: 1 here, then 4 when b2 calls a3, which gives the
  // history {1, 4}.
  g.series.CallSlide("B\\b2");
  EXPECT_EQ(g.series.Current(), 4);
  g.series.CallSlide("A\\a3");
  EXPECT_EQ(g.series.CallHistory(), (std::vector<int>{1, 4}));
  // Return (0) shows the last caller and keeps its entry.
  g.series.ReturnFromSlide(0);
  EXPECT_EQ(g.series.Current(), 4);
  EXPECT_EQ(g.series.CallHistory(), (std::vector<int>{1, 4}));
  // The count is how many entries to drop before returning: 4 goes, and 1, now the newest, is
  // shown and stays recorded.
  g.series.ReturnFromSlide(1);
  EXPECT_EQ(g.series.Current(), 1);
  EXPECT_EQ(g.series.CallHistory(), std::vector<int>{1});
  // Dropping more entries than there are empties the history and leaves the shown slide as it is.
  g.series.ReturnFromSlide(5);
  EXPECT_EQ(g.series.Current(), 1) << "nothing remains to return to";
  EXPECT_TRUE(g.series.CallHistory().empty());
  g.series.CallSlide("B\\b1");
  g.series.JumpToSlide("A\\a1", true);
  EXPECT_TRUE(g.series.CallHistory().empty()) << "a jump that clears";
  g.series.CallSlide("B\\b1");
  // Drops the entry the call above made, then jumps by name without recording a new one.
  g.series.PopAndJump(1, "A\\a2");
  EXPECT_EQ(g.series.Current(), 1);
  EXPECT_TRUE(g.series.CallHistory().empty());
}

TEST(SlideSeries, StepsWithinAGroup) {
  TwoGroups g;
  g.series.ShowSlide(1);
  g.series.FirstInGroup();
  EXPECT_EQ(g.series.Current(), 0);
  g.series.LastInGroup();
  EXPECT_EQ(g.series.Current(), 2);
  g.series.JumpToNext();
  EXPECT_EQ(g.series.Current(), 2) << "b1 starts the next group";
  g.series.ShowSlide(3);
  g.series.JumpToPrev();
  EXPECT_EQ(g.series.Current(), 3) << "b1 starts its group";
  g.series.ShowSlide(0);
  // The count is the number of slides passed over, so the move is one longer: from 0, skipping a2,
  // to 2. JumpToNext is the same with a count of 0.
  g.series.SkipSlides(1);
  EXPECT_EQ(g.series.Current(), 2);
  // A skip that leads too far is dropped whole; it does not stop at the nearest slide it could
  // reach.
  g.series.SkipSlides(5);
  EXPECT_EQ(g.series.Current(), 2) << "past the end";
}

TEST(SlideSeries, ShowingClosesTheSlideBeforeAndOpensTheNew) {
  TwoGroups g;
  // The adds in the fixture opened and closed slides too, so both lists start afresh here.
  g.host.opened.clear();
  g.host.closed.clear();
  g.series.ShowSlide(3);
  EXPECT_EQ(g.host.closed, std::vector<std::string>{"b2.bmp"}) << "the last added was shown";
  EXPECT_EQ(g.host.opened, std::vector<std::string>{"b1.bmp"});
  g.series.ShowSlide(3);
  EXPECT_EQ(g.host.opened.size(), 1u) << "the shown slide stays";
  // An index outside the series is ignored and not clamped, so b1 remains current.
  g.series.ShowSlide(9);
  EXPECT_EQ(g.series.Current(), 3);
}

TEST(SlideGroupDialogRules, ChecksInOrder) {
  const std::string dir = testenv::MakeTempDir("slides");
  const std::string file = dir + "/one.bmp";
  // The accepted cases need a file that exists on disk. The temporary stream closes at the end of
  // this statement, so the file is complete before any check.
  std::ofstream(file) << "x";
  const std::vector<std::string> groups = {"Introduction", "Middle"};
  const std::vector<std::string> slides = {"Opening", "Close"};
  struct Case {
    SlideGroupInput in;
    const char* message;
  };
  // The duplicate cases use shortened names: "intro" is refused because of "Introduction" and
  // "Open" because of "Opening", so neither case nor full length has to match. Mode 2 accepts the
  // same "Open", since a slide being changed may keep its name.
  const Case cases[] = {
      {{0, "", "s", file, &groups, nullptr}, "Invalid group name."},
      {{0, "intro", "s", file, &groups, nullptr}, "No duplicate group names.\nPlease choose another group name."},
      {{0, "Outro", "", file, &groups, nullptr}, "Invalid slide name."},
      {{1, "Middle", "Open", file, nullptr, &slides}, "No duplicate slide names.\nPlease choose another slide name."},
      {{2, "Middle", "Open", file, nullptr, &slides}, ""},
      {{1, "Middle", "New", "", nullptr, &slides}, "Invalid slide file name."},
      {{1, "Middle", "New", dir, nullptr, &slides}, "Invalid slide file name.\nPlease check path and file name."},
      {{1, "Middle", "New", dir + "/none.bmp", nullptr, &slides},
       "Invalid slide file name.\nPlease check path and file name."},
      {{0, "Outro", "New", file, &groups, nullptr}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSlideGroupInput(c.in), c.message) << c.in.group << "/" << c.in.slide;
}

TEST(SlideComposerRules, ButtonsByState) {
  const ComposerEnables idle = SlideComposerEnables(false, true, true, true);
  EXPECT_TRUE(idle.addGroup && idle.addSlide && idle.removeGroup && idle.removeSlide && idle.run);
  EXPECT_FALSE(idle.stop);
  const ComposerEnables playing = SlideComposerEnables(true, true, true, true);
  EXPECT_TRUE(playing.stop);
  // Markers and hotspots are left out of this check, so the test does not settle their state
  // during a show.
  EXPECT_FALSE(playing.addGroup || playing.addSlide || playing.configure || playing.removeGroup || playing.run);
  const ComposerEnables empty = SlideComposerEnables(false, false, false, false);
  // Adding a group has to work with nothing there yet, as the other buttons checked below depend
  // on existing groups or slides.
  EXPECT_TRUE(empty.addGroup);
  EXPECT_FALSE(empty.addSlide || empty.configure || empty.markers || empty.removeGroup || empty.removeSlide);
}

TEST(SlideChooserRules, AChosenPathSplitsAtItsFirstBackslash) {
  std::string group, slide;
  EXPECT_TRUE(SplitSlidePath("Intro\\Title\\More", group, slide));
  EXPECT_EQ(group, "Intro");
  // Only the first backslash separates, so a slide name may contain more of them while a group
  // name cannot.
  EXPECT_EQ(slide, "Title\\More");
  EXPECT_FALSE(SplitSlidePath("Intro", group, slide));
}

}  // namespace
}  // namespace media
