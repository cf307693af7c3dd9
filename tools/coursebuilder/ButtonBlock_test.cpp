// Button blocks of course descriptions: what the player's function button reads back from them.
#include "coursebuilder/ButtonBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/Action.h"

using namespace coursebuilder;

namespace {

// The FCNBT chunks of the page with that GUID in book 1, in their stored order.
std::vector<CDataChunk> Buttons(const CourseBuilder& builder, const CGuid& page) {
  // Subfiles() returns its list by value, so it is kept in a local for as long as the pointer s is
  // used.
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* s = FindSubfile(subfiles, PageFileName(1, page));
  std::string stream;
  std::vector<CDataChunk> chunks, buttons;
  // A missing page, an unreadable page or a stream without a clean end gives an empty list, which
  // the callers catch by checking the count before they index it.
  if (!s || !PageStream(s->bytes, stream) || ReadChunkStream(stream, chunks) != StreamEnd::kClean) return buttons;
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() == "FCNBT") buttons.push_back(chunk);
  return buttons;
}

// Takes a full button block through the parser and the builder, then loads the stored chunk as a
// record and as an action.
TEST(ButtonBlock, StoresTheFieldsAndTheAction) {
  const char text[] = R"(
subfile arrow.bmp text ""
book ONE.NAV
  page
    guid 1 2 3 4
    button
      place 10 20 90 30
      caption "&Onward"
      border 3
      show-in-reader 0
      face "arrow.bmp"
      tool-tip "Next page"
      action
        id 258
        start 0
      end
    end
  end
end
)";
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(text, "t.course", "", builder, error)) << error;
  std::vector<CDataChunk> buttons = Buttons(builder, GuidFromInts(1, 2, 3, 4));
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].GetBaseId(), 100);
  FunctionButtonRecord record;
  record.Load(buttons[0]);
  // Starts from a default record, so a field not set here is expected to come back with its
  // default.
  FunctionButtonRecord expected;
  expected.m_nX = 10;
  expected.m_nY = 20;
  expected.m_nWidth = 90;
  expected.m_nHeight = 30;
  expected.m_bShowInReader = 0;
  expected.m_strFaceImage = "arrow.bmp";
  expected.m_strCaption = "&Onward";
  expected.m_strToolTip = "Next page";
  expected.m_nBorder = 3;
  EXPECT_EQ(record, expected);
  // The width is also read straight from its chunk variable, independently of the record's Load.
  int32_t width = -1;
  EXPECT_TRUE(buttons[0].GetInt(fcnbt::DC_APP_WIDTH, width));
  EXPECT_EQ(width, 90);
  CAction action;
  // With 0 as its first argument the call fills the action from the chunk, as the id 258 checked
  // below shows.
  action.UpdateDataChunk(0, &buttons[0]);
  EXPECT_EQ(action.m_nActionId, 258);
  EXPECT_EQ(action.m_nStartTick, 0);
}

// Puts one button per case on a single page, none with a caption line, and compares the captions
// stored for them. Id 7 stands for an action without a caption of its own and must give an empty
// text.
TEST(ButtonBlock, ACaptionNotGivenFollowsTheActionId) {
  struct Case {
    int32_t id;
    const char* caption;
  };
  const Case cases[] = {{256, "&First"}, {257, "&Prev"}, {258, "&Next"}, {259, "&Last"},
                        {0, "&Jump"},    {2, "&Text"},   {512, "&Exit"}, {7, ""}};
  std::string text = "book ONE.NAV\n  page\n    guid 1 2 3 4\n";
  for (const Case& c : cases)
    text += "    button\n      action\n        id " + std::to_string(c.id) + "\n        jump Here\n        text Note\n"
            "      end\n    end\n";
  // The title bears the name that the jump lines of the buttons use.
  text += "    title Here\n";
  text += "  end\nend\n";
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(text, "t.course", "", builder, error)) << error;
  std::vector<CDataChunk> buttons = Buttons(builder, GuidFromInts(1, 2, 3, 4));
  // Must stop the test on a mismatch: the loop pairs buttons and cases by index, which also relies
  // on the page keeping the order of the description.
  ASSERT_EQ(buttons.size(), std::size(cases));
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    FunctionButtonRecord record;
    record.Load(buttons[i]);
    EXPECT_EQ(record.m_strCaption, cases[i].caption);
  }
}

TEST(ButtonBlock, WrongLinesAreReported) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The wrong line is the fifth of the text built below, behind book, page, guid and button, hence
  // the 5 in the messages. The doubled backslash hands the parser the escape as text, not a NUL
  // byte in the C++ string.
  const Case cases[] = {
      {"place 1 2 3", "t.course:5: expected: place X Y WIDTH HEIGHT"},
      {"border", "t.course:5: expected: border N"},
      {"colour 3", "t.course:5: unknown line \"colour\" in a button"},
      {"show-in-reader 2", "t.course:5: show-in-reader is 0 or 1"},
      {"caption \"Go\\x00on\"", "t.course:5: a text cannot hold a NUL byte (\\x00)"},
      {"tool-tip \"Go\\x00on\"", "t.course:5: a text cannot hold a NUL byte (\\x00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = std::string("book ONE.NAV\n  page\n    guid 1 2 3 4\n    button\n      ") + c.line +
                       "\n    end\n  end\nend\n";
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(text, "t.course", "", builder, error));
    // Compares the start of the message alone, as the one for an unknown keyword goes on with the
    // list of expected ones.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
