/*
 * Takes hotspots and markers from a text description into a written course and back.
 * FirstPageChunks parses the description, writes the course into a temporary folder, reads it
 * again and returns the chunks of its first page. The round-trip tests load the image chunk into
 * the arrays of the image readers and compare fields, including those the description leaves out.
 * The last test stops at the parser, which must refuse each bad body with a message that opens
 * with the file name and line.
 */
#include "coursebuilder/ImageOverlays.h"

#include <gtest/gtest.h>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;

namespace {

// The second hotspot and the second marker leave most lines out, so defaults are tested beside
// given values. The jump names a page that comes later in the text, so its target can't be known
// when the line is read.
const char kOverlays[] = R"(subfile pic.bmp text ""
book A.NAV
  page
    title "First"
    image
      file pic.bmp
      hotspot
        point 0 0
        point 40 0
        point 40 30
        flags 0x21
        action
          id 0
          jump "Second"
        end
      end
      hotspot
        point 5 5
        point 6 5
        point 6 6
      end
      marker
        rect 10 20 90 40
        text "Look here"
        shape ellipse
        transparent 1
        blink 1
        background 0x00FFFF
        text-colour 0x0000FF
        arrow 3
        direction 5
        border 1
        point-size 120
        font-height 12.5
        font "-13;0;0;0;700;1;0;0;0;0;0;0;0;Times New Roman"
      end
      marker 3
        rect 1 2 3 4
      end
    end
  end
  page
    title "Second"
  end
end
)";

// The chunks of the first page of a description's course.
std::vector<CDataChunk> FirstPageChunks(const char* description) {
  // Failures here are EXPECTs because gtest's ASSERT macros return nothing and so can't be used in
  // a function that returns a value. A failed read gives an empty vector, which the callers' size
  // check catches.
  CourseBuilder builder;
  std::string error;
  EXPECT_TRUE(ParseCourseDescription(description, "o.course", "", builder, error)) << error;
  const std::string path = testenv::MakeTempDir("overlays") + "/o.vcc";
  EXPECT_TRUE(builder.Write(path, error)) << error;
  std::vector<Subfile> read;
  std::vector<CDataChunk> chunks;
  std::string stream;
  if (!ReadCourse(path, 0, read, error)) return chunks;
  // The page is found by its default guid, so a description passed here must not give its first
  // page a guid of its own.
  const Subfile* page = FindSubfile(read, PageFileName(1, DefaultPageGuid(1, 0)));
  if (page && PageStream(page->bytes, stream)) ReadChunkStream(stream, chunks);
  return chunks;
}

TEST(ImageOverlays, HotspotsAndMarkersReadBackThroughTheImageReaders) {
  const std::vector<CDataChunk> chunks = FirstPageChunks(kOverlays);
  // Must stop the test when it fails: chunks[1] below would otherwise reach past the vector's end.
  ASSERT_EQ(chunks.size(), 2u);
  const CDataChunk& image = chunks[1];
  int32_t size = 0;
  const uint8_t* record = nullptr;
  ASSERT_TRUE(image.GetCharArray(images::kHotspotVariable, &size, &record));
  images::CHotspotArray hotspots;
  hotspots.LoadFromBlob(record, static_cast<size_t>(size));
  ASSERT_EQ(hotspots.GetSize(), 2);
  EXPECT_EQ(hotspots.GetNextId(), 2);
  const images::CPointArray& first = *hotspots.GetAt(0);
  EXPECT_EQ(first.Points(), (std::vector<CPoint>{{0, 0}, {40, 0}, {40, 30}}));
  EXPECT_EQ(first.m_nFlags, 0x21u);
  EXPECT_EQ(first.m_action.m_nActionId, kActionJump);
  EXPECT_EQ(first.m_action.m_guidTarget, DefaultPageGuid(1, 1)) << "the jump reaches the second page";
  // The second hotspot has neither a flags nor an action line: flags default to 1 and the action
  // to nothing.
  EXPECT_EQ(hotspots.GetAt(1)->m_nFlags, 1u);
  EXPECT_EQ(hotspots.GetAt(1)->m_action.m_nActionId, kActionNothing);

  int32_t bound = 0;
  ASSERT_TRUE(image.GetInt(images::kMarkerBoundVariable, bound));
  // The bound is the highest marker number, not a count: markers 0 and 3 give 3, while the array
  // below holds two.
  EXPECT_EQ(bound, 3);
  images::CMarkerArray markers;
  CDataChunk copy = image;
  // Called with 0, this fills the empty array from the chunk.
  markers.UpdateDataChunk(0, copy);
  ASSERT_EQ(markers.GetSize(), 2);
  const images::CMarker& m = markers[0];
  EXPECT_EQ(m.m_rect, CRect(10, 20, 90, 40));
  EXPECT_EQ(m.m_strText, "Look here");
  EXPECT_EQ(m.m_nShape, images::kMarkerShapeEllipse);
  EXPECT_EQ(m.m_bTransparent, 1);
  EXPECT_EQ(m.m_bBlink, 1);
  EXPECT_EQ(m.m_crBackground, 0x00FFFFu);
  EXPECT_EQ(m.m_crText, 0x0000FFu);
  EXPECT_EQ(m.m_nArrow, 3);
  EXPECT_EQ(m.m_nDirection, 5);
  EXPECT_EQ(m.m_bBorder, 1);
  EXPECT_EQ(m.m_nPointSize, 120);
  // 12.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(m.m_dFontHeight, 12.5);
  EXPECT_EQ(m.m_font.Format(), "-13;0;0;0;700;1;0;0;0;0;0;0;0;Times New Roman");
  // Marker 3 starts from a new marker's defaults, not from marker 0.
  const std::unique_ptr<CDataChunk> fourth = image.GetDataChunk(images::kMarkerFirstChunk + 3);
  // The lookup goes by the marker's own number, 3, though it is only the second marker described.
  ASSERT_TRUE(fourth);
  EXPECT_EQ(fourth->GetString(images::kMarkerFont), "-20;0;0;0;400;0;0;0;1;0;0;0;0;Arial");
  int32_t background = 0;
  EXPECT_TRUE(fourth->GetInt(images::kMarkerBackground, background));
  EXPECT_EQ(background, 0xC0C0C0);
  EXPECT_EQ(fourth->GetString(images::kMarkerText), "");
}

// The neighbours of a reversed rect: a rect in order, and one without height (a level line
// marker), read back by the player's marker reader as written.
TEST(ImageOverlays, AMarkerRectInOrderReadsBackAsWritten) {
  const std::vector<CDataChunk> chunks = FirstPageChunks(
      "book A.NAV\n page\n  image\n   marker\n    rect 10 10 90 40\n   end\n   marker\n    rect 5 25 55 25\n"
      "    shape line\n    direction 2\n   end\n  end\n end\nend\n");
  ASSERT_EQ(chunks.size(), 2u);
  images::CMarkerArray markers;
  CDataChunk copy = chunks[1];
  markers.UpdateDataChunk(0, copy);
  ASSERT_EQ(markers.GetSize(), 2);
  EXPECT_EQ(markers[0].m_rect, CRect(10, 10, 90, 40));
  // Top and bottom are both 25: equal edges are accepted, and only a bottom above the top is
  // refused.
  EXPECT_EQ(markers[1].m_rect, CRect(5, 25, 55, 25));
  EXPECT_EQ(markers[1].m_nShape, images::kMarkerShapeLine);
}

// Errors are told at the line that shows them, but too few points are told at the hotspot's
// opening line. A rect reversed both ways is refused for its left and right first, with both pairs
// put in order in the suggestion.
TEST(ImageOverlays, BadLinesNameTheirLine) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"hotspot\n point 1 2\n point 3 4\n end\n", "t.course:4: a hotspot needs three points or more"},
      {"hotspot\n point 1\n end\n", "t.course:5: expected: point X Y"},
      {"hotspot\n radius 3\n end\n", "t.course:5: unknown line \"radius\" in a hotspot"},
      {"marker\n rect 1 2 3\n end\n", "t.course:5: expected: rect L T R B"},
      {"marker\n shape star\n end\n", "t.course:5: \"star\" is not a number"},
      {"marker\n font-height tall\n end\n", "t.course:5: \"tall\" is not a number"},
      {"marker 2\n end\n marker 2\n end\n", "t.course:6: marker 2 is given twice"},
      {"marker\n colour 3\n end\n", "t.course:5: unknown line \"colour\" in a marker"},
      // A marker's window spans its rect from left to right and top to bottom.
      {"marker\n rect 90 10 10 40\n end\n",
       "t.course:5: a marker's rect is left top right bottom, and its right (10) is left of its left (90), so the "
       "player shows no marker: write rect 10 10 90 40"},
      {"marker\n rect 10 40 90 10\n end\n",
       "t.course:5: a marker's rect is left top right bottom, and its bottom (10) is above its top (40), so the "
       "player shows no marker: write rect 10 10 90 40"},
      {"marker\n rect 90 40 10 10\n end\n",
       "t.course:5: a marker's rect is left top right bottom, and its right (10) is left of its left (90), so the "
       "player shows no marker: write rect 10 10 90 40"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("book A.NAV\n page\n  image\n") + c.body + "  end\n end\nend\n";
    // A new builder for each case keeps anything a refused description left behind out of the
    // next.
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(text, "t.course", "", builder, error)) << c.body;
    // Searching back from position 0 can match only at the start, so this tests a prefix and lets
    // the message go on after it.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
  }
}

}  // namespace
