// Marker records in the image's chunk, what their windows draw, and blinking on the tick.
#include "images/Markers.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/Settings.h"
#include "images/Image.h"
#include "storage/DataChunk.h"

namespace images {

namespace {

// The CMarker constructor reads the Markers settings, so they must be loaded before a test builds
// a marker. The MarkerPaint test further down builds none and does without this fixture.
class MarkerTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadAppSettings(); }
  void TearDown() override { UnloadAppSettings(); }
};

// A MARKER chunk with the given integer variables and text.
CDataChunk MarkerChunk(std::initializer_list<std::pair<int32_t, int32_t>> ints, const char* text = nullptr) {
  CDataChunk c;
  c.SetName("MARKER");
  for (const auto& [id, v] : ints) c.SetInt(id, v);
  if (text) c.SetString(kMarkerText, text);
  c.UpdateCRC(1);
  return c;
}

// Each case fills a bare image chunk, reads it into an empty array and compares the texts in
// order, so both the number of markers and their sequence are checked. The rectangle is checked on
// the first marker only.
TEST_F(MarkerTest, ChunkEdgeCases) {
  struct Case {
    const char* name;
    std::function<void(CDataChunk&)> fill;
    std::vector<std::string> texts;
    CRect firstRect;
  };
  const Case cases[] = {
      {"bound -1", [](CDataChunk& c) { c.SetInt(19001, -1); c.SetDataChunk(19200, MarkerChunk({}, "a")); }, {}, {}},
      {"bound missing", [](CDataChunk& c) { c.SetDataChunk(19200, MarkerChunk({}, "a")); }, {}, {}},
      {"a gap is skipped",
       [](CDataChunk& c) {
         c.SetInt(19001, 2);
         // Variables 0 to 3 are left, top, right and bottom. Id 19201 is left out on purpose, so
         // "third" must come back as the second marker.
         c.SetDataChunk(19200, MarkerChunk({{0, 5}, {1, 6}, {2, 300}, {3, 200}}, "first"));
         c.SetDataChunk(19202, MarkerChunk({}, "third"));
       },
       {"first", "third"}, CRect(5, 6, 300, 200)},
      {"chunks past the bound are not read",
       [](CDataChunk& c) {
         c.SetInt(19001, 0);
         c.SetDataChunk(19200, MarkerChunk({}, "a"));
         c.SetDataChunk(19201, MarkerChunk({}, "b"));
       },
       {"a"}, {}},
      {"a bound far past the chunks",
       [](CDataChunk& c) {
         // The largest 32-bit bound: the last id must be worked out in 64 bits, and the read must
         // visit the one chunk present instead of counting up to the bound.
         c.SetInt(19001, 0x7FFFFFFF);
         c.SetDataChunk(19203, MarkerChunk({}, "far"));
       },
       {"far"}, {}},
  };
  for (const Case& c : cases) {
    CDataChunk image;
    c.fill(image);
    CMarkerArray markers;
    markers.UpdateDataChunk(0, image);
    ASSERT_EQ(markers.GetSize(), static_cast<int32_t>(c.texts.size())) << c.name;
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(markers[static_cast<int32_t>(i)].m_strText, c.texts[i]) << c.name;
    // The cases with a bound of -1 or none yield no marker, and operator[] would throw on an empty
    // array.
    if (!c.texts.empty()) {
      EXPECT_EQ(markers[0].m_rect, c.firstRect) << c.name;
      EXPECT_EQ(markers[0].m_rect.Width(), c.firstRect.right - c.firstRect.left) << c.name;
    }
  }
}

TEST_F(MarkerTest, OneWorkRecordCarriesValuesIntoLaterMarkers) {
  CDataChunk image;
  image.SetInt(19001, 1);
  image.SetDataChunk(19200, MarkerChunk({{kMarkerShape, 3}, {kMarkerBlink, 1}}, "one"));
  // This chunk has neither text, shape nor blink, so all three must come from the chunk before it.
  image.SetDataChunk(19201, MarkerChunk({{kMarkerArrow, 9}}));
  CMarkerArray markers;
  markers.UpdateDataChunk(0, image);
  ASSERT_EQ(markers.GetSize(), 2);
  EXPECT_EQ(markers[1].m_strText, "one");
  EXPECT_EQ(markers[1].m_nShape, 3);
  EXPECT_EQ(markers[1].m_bBlink, 1);
  EXPECT_EQ(markers[1].m_nArrow, 9);
  // The first marker was copied into the array before the second chunk was read, so the arrow 9
  // must not reach back to it.
  EXPECT_EQ(markers[0].m_nArrow, 0);
}

TEST_F(MarkerTest, DefaultsAndTheFontText) {
  const CMarker m;
  // The first number is the height, the fifth the weight and the ninth the character set, which
  // the constructor fixes at 1; height, weight and face are the settings' defaults.
  EXPECT_EQ(m.m_font.Format(), "-20;0;0;0;400;0;0;0;1;0;0;0;0;Arial");
  EXPECT_EQ(m.m_crBackground, 0xC0C0C0u);
  EXPECT_EQ(m.m_bBorder, 0);
  EXPECT_EQ(m.m_nPointSize, -1);
  CMarker bold = m;
  bold.m_font.lfWeight = 700;
  // Tenths of a point, so 120 is shown as 12.
  bold.m_nPointSize = 120;
  EXPECT_EQ(bold.GetFontDescription(), "Arial Bold 12 pt.");
  // With no point size chosen the text ends after the face and its space.
  EXPECT_EQ(m.GetFontDescription(), "Arial ");
  // The font text is read back into the font.
  CDataChunk c;
  c.SetString(kMarkerFont, "-13;0;0;0;700;1;0;0;0;0;0;0;0;Times New Roman");
  CMarker read;
  read.UpdateDataChunk(0, c);
  EXPECT_EQ(read.m_font.lfHeight, -13);
  EXPECT_EQ(read.m_font.lfItalic, 1);
  EXPECT_EQ(std::string(read.m_font.lfFaceName), "Times New Roman");
}

// Goes the whole way from records with windows to the image's chunk and into a second image.
// Windows have to be made first, because saving passes over a marker that has none.
TEST_F(MarkerTest, SavedMarkersReadBackAndThoseWithoutWindowsLeaveAGap) {
  images::CImage image(nullptr);
  image.MoveWindow(CRect(0, 0, 200, 100), false);
  image.m_nPicWidth = 200;
  image.m_nPicHeight = 100;
  image.m_bScale = 1;
  CMarker a;
  a.m_rect = CRect(10, 20, 110, 60);
  a.m_strText = "Label";
  a.m_nShape = kMarkerShapeEllipse;
  a.m_bTransparent = 1;
  a.m_crText = 0x0000FF;
  a.m_nArrow = 5;
  a.m_dFontHeight = 12.5;
  a.m_nDirection = 6;
  CMarker b;
  b.m_strText = "no window";
  CMarkerArray source;
  source.Add(a);
  source.Add(b);
  source.Add(a);
  image.CreateMarkerWindows(source, 1);
  delete image.m_markers[1].m_pWindow;
  // Cleared as well as deleted: saving tests this pointer, and the array's destructor would
  // otherwise delete the window a second time.
  image.m_markers[1].m_pWindow = nullptr;
  image.UpdateDataChunk(1);
  const CDataChunk& chunk = image.GetDataChunk();
  int32_t bound = 0;
  ASSERT_TRUE(chunk.GetInt(19001, bound));
  // Three markers give the upper bound 2, the windowless one in the middle included.
  EXPECT_EQ(bound, 2);
  EXPECT_TRUE(chunk.GetDataChunk(19200));
  EXPECT_FALSE(chunk.GetDataChunk(19201)) << "a marker without a window is not written";
  const std::unique_ptr<CDataChunk> sub = chunk.GetDataChunk(19202);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->GetName(), "MARKER");
  // The ids come in the order UpdateDataChunk sets them: the eight integers, then text, arrow,
  // font height, font and rectangle. Reordering those calls breaks this check.
  EXPECT_EQ(sub->GetVariableIds(), (std::vector<uint32_t>{19002, 19003, 19004, 19005, 19006, 19007, 19008, 19009, 19010,
                                                          19012, 19013, 19011, 0, 1, 2, 3}));
  images::CImage back(nullptr);
  back.GetDataChunk() = chunk;
  back.UpdateDataChunk(0);
  // The gap at 19201 closes on reading, so index 1 below is the marker stored in 19202.
  ASSERT_EQ(back.m_markers.GetSize(), 2);
  const CMarker& r = back.m_markers[1];
  EXPECT_EQ(r.m_rect, a.m_rect);
  EXPECT_EQ(r.m_strText, "Label");
  EXPECT_EQ(r.m_nShape, kMarkerShapeEllipse);
  EXPECT_EQ(r.m_bTransparent, 1);
  EXPECT_EQ(r.m_crText, 0x0000FFu);
  EXPECT_EQ(r.m_nArrow, 5);
  EXPECT_EQ(r.m_dFontHeight, 12.5);
  EXPECT_EQ(r.m_nDirection, 6);
  EXPECT_EQ(r.m_pWindow, nullptr) << "windows come with the reload";
}

TEST_F(MarkerTest, WindowsArePlacedByTheMappingAndFontsScaleWithIt) {
  // A 100 x 50 picture shown at twice its size.
  images::CImage image(nullptr);
  image.MoveWindow(CRect(0, 0, 200, 100), false);
  image.m_nPicWidth = 100;
  image.m_nPicHeight = 50;
  image.m_bScale = 1;
  image.m_bAspect = 1;
  CMarker m;
  m.m_rect = CRect(10, 5, 60, 25);
  m.m_dFontHeight = 20;
  image.m_markers.Add(m);
  image.CreateMarkerWindows(image.m_markers, 0);
  ASSERT_EQ(image.m_markers.GetSize(), 1);
  CMarkerWindow* w = image.m_markers[0].m_pWindow;
  ASSERT_NE(w, nullptr);
  // The scale is 200 / 100 = 2, so each edge of (10, 5, 60, 25) doubles.
  EXPECT_EQ(w->m_marker.m_rcCurrent, CRect(20, 10, 120, 50));
  EXPECT_FALSE(w->IsWindowEnabled());
  EXPECT_TRUE(w->IsWindowVisible());
  EXPECT_EQ(w->m_pMarkers, &image.m_markers);
  // The marker is 20 high in the picture and 40 in the window: -(40 / 20 * 20) = -40.
  EXPECT_EQ(MarkerFontHeight(w->m_marker), -40);
  // Laying out again follows a new window size.
  image.MoveWindow(CRect(0, 0, 300, 150), false);
  image.LayoutMarkers();
  // At 300 x 150 the scale is 3. The same window object is moved, so w stays valid, and the font
  // height becomes -(60 / 20 * 20) = -60.
  EXPECT_EQ(w->m_marker.m_rcCurrent, CRect(30, 15, 180, 75));
  EXPECT_EQ(MarkerFontHeight(w->m_marker), -60);
  // Without a font height, or with a picture rectangle of no height, the stored height stays.
  CMarker flat = w->m_marker;
  flat.m_rect.bottom = flat.m_rect.top;
  // -20 is the height the marker's font took from the settings; no division by the zero height
  // takes place.
  EXPECT_EQ(MarkerFontHeight(flat), -20);
  flat = w->m_marker;
  flat.m_dFontHeight = 0;
  EXPECT_EQ(MarkerFontHeight(flat), -20);
}

TEST(MarkerPaint, LinesArrowsAndTextPlacement) {
  const CRect r(0, 0, 40, 20);
  struct LineCase {
    int32_t direction;
    CPoint from, to;
  };
  // Directions four apart must give the same two ends, so the pairs 0 and 4, 1 and 5, 2 and 6, 3
  // and 7 stand together with equal points.
  const LineCase lines[] = {{0, {0, 0}, {0, 20}},  {4, {0, 0}, {0, 20}},  {1, {40, 0}, {0, 20}}, {5, {40, 0}, {0, 20}},
                            {2, {0, 0}, {40, 0}},  {6, {0, 0}, {40, 0}},  {3, {0, 0}, {40, 20}}, {7, {0, 0}, {40, 20}}};
  for (const LineCase& c : lines) {
    CPoint from, to;
    MarkerLine(c.direction, r, from, to);
    EXPECT_EQ(from, c.from) << c.direction;
    EXPECT_EQ(to, c.to) << c.direction;
  }
  struct ArrowCase {
    int32_t value;
    const char* code;
  };
  // 1 and 18 are the ends of the code table and 19 lies just past it. 129 and 128 show that only
  // the low seven bits count, leaving 1 and 0.
  const ArrowCase arrows[] = {{1, "N"}, {8, "NW"}, {9, "0"}, {18, "9"}, {129, "N"}, {19, nullptr},
                              {0, nullptr}, {-3, nullptr}, {128, nullptr}};
  for (const ArrowCase& c : arrows) {
    const char* code = MarkerArrowCode(c.value);
    EXPECT_EQ(code ? std::string(code) : "none", c.code ? std::string(c.code) : "none") << c.value;
  }
  // Half the window less half the text: 10 - 5 = 5. In the next check 10 - 15 = -5 is raised to 0.
  EXPECT_EQ(MarkerTextTop(CRect(0, 0, 40, 20), 10), 5);
  EXPECT_EQ(MarkerTextTop(CRect(0, 0, 40, 20), 30), 0) << "never above the top";
}

TEST_F(MarkerTest, BlinkingShowsAtTick1HidesAt4ShowsAt5HidesAt8) {
  images::CImage image(nullptr);
  image.MoveWindow(CRect(0, 0, 100, 100), false);
  image.m_nPicWidth = image.m_nPicHeight = 100;
  CMarker blinking;
  blinking.m_bBlink = 1;
  image.m_markers.Add(blinking);
  image.m_markers.Add(CMarker());
  image.CreateMarkerWindows(image.m_markers, 0);
  // Everything starts hidden, so the first tick has to show both windows itself for the checks to
  // pass.
  image.m_markers.HideAll();
  CMarkerWindow* b = image.m_markers[0].m_pWindow;
  CMarkerWindow* steady = image.m_markers[1].m_pWindow;
  // Entry tick - 1 is the blinking window's state after that tick: shown for three ticks, hidden
  // for one. The steady window must stay visible through the hiding ticks 4 and 8.
  const bool expected[] = {true, true, true, false, true, true, true, false, true};
  for (int tick = 1; tick <= 9; ++tick) {
    image.OnBlinkTimer();
    EXPECT_EQ(image.m_nTick, tick);
    EXPECT_EQ(b->IsWindowVisible(), expected[tick - 1]) << "tick " << tick;
    EXPECT_TRUE(steady->IsWindowVisible()) << "tick " << tick;
  }
}

}  // namespace

namespace {

// Marker windows that count how many of them are alive.
class CountedWindow : public CMarkerWindow {
 public:
  // The counter is held by reference and must outlive each window; the test declares it outside
  // the image's block for that reason.
  explicit CountedWindow(int& alive) : m_alive(alive) { ++m_alive; }
  ~CountedWindow() override { --m_alive; }

 private:
  int& m_alive;
};

TEST_F(MarkerTest, MakingTheWindowsAgainReplacesTheOldOnesAndTheImageTakesThemAlong) {
  int alive = 0;
  {
    // The inner block ends the image's life before the last check, which can then count windows
    // that were left over.
    images::CImage image(nullptr);
    image.MoveWindow(CRect(0, 0, 100, 100), false);
    image.m_nPicWidth = image.m_nPicHeight = 100;
    image.SetMarkerWindowMaker([&alive](images::CImage&) { return std::make_unique<CountedWindow>(alive); });
    image.m_markers.Add(CMarker());
    image.m_markers.Add(CMarker());
    image.CreateMarkerWindows(image.m_markers, 0);
    EXPECT_EQ(alive, 2);
    // A second reload makes new windows; the first ones must not be left behind.
    image.ReloadImage();
    // Two new windows with the old ones still alive would make 4.
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(image.m_markers.GetSize(), 2);
  }
  EXPECT_EQ(alive, 0) << "the image's markers go with it";
}

}  // namespace

}  // namespace images
