// Action blocks of course descriptions: what the player's action record reads back from them.
#include "coursebuilder/ActionBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/Action.h"

using namespace coursebuilder;

namespace {

// Book 1's page jumps to a page of book 2, which is described after it.
const char kTwoBooks[] = R"(
book ONE.NAV
  id 1
  page
    title "Start"
    guid 1 2 3 4
    chunk FCNBT base 100
      int 113 0
      action
        id 1
        start 0
        scope 2
        jump "Appendix"
        media "clip.avi"
        target "C:\\Docs\\guide.pdf"
        extra "x"
        nav-object "nav"
        question "Q1"
        answer "Blue"
        text "doc"
      end
    end
  end
end
book TWO.NAV
  id 7
  page
    title "Appendix"
    guid 11 12 13 14
  end
end
)";

// Loads the first FCNBT chunk of the page into action. It returns false when the page is not
// found, its stream cannot be unpacked or does not end cleanly, or it has no such chunk. The null
// test on s must stay first, since the next condition dereferences it.
bool ReadAction(const CourseBuilder& builder, const std::string& page, CAction& action) {
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* s = FindSubfile(subfiles, page);
  std::string stream;
  std::vector<CDataChunk> chunks;
  if (!s || !PageStream(s->bytes, stream) || ReadChunkStream(stream, chunks) != StreamEnd::kClean) return false;
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() == "FCNBT") {
      // Mode 0 reads the record from the chunk, the reverse of the mode 1 call in
      // ActionBlock::Write.
      action.UpdateDataChunk(0, &chunk);
      return true;
    }
  return false;
}

// Book 1 is parsed before the title "Appendix" exists, so this passes only if the target is filled
// in once both books are known.
TEST(ActionBlock, JumpTargetsAreFoundByPageTitleInAnyBook) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(kTwoBooks, "t.course", "", builder, error)) << error;
  CAction action;
  ASSERT_TRUE(ReadAction(builder, PageFileName(1, GuidFromInts(1, 2, 3, 4)), action));
  EXPECT_EQ(action.m_nActionId, 1);
  EXPECT_EQ(action.m_nStartTick, 0);
  // The block gives no duration or reset, so both keep the default of -1.
  EXPECT_EQ(action.m_nDuration, -1);
  EXPECT_EQ(action.m_nResetTick, -1);
  EXPECT_EQ(action.m_nScope, 2);
  // The id of book TWO.NAV, taken from the page the title led to; without the lookup it would
  // still be -1.
  EXPECT_EQ(action.m_nBookId, 7);
  EXPECT_EQ(action.m_guidTarget, GuidFromInts(11, 12, 13, 14));
  EXPECT_EQ(action.m_strMedia, "clip.avi");
  // The description is a raw string, so it really holds doubled backslashes; the parser must
  // reduce each pair to the single one expected here.
  EXPECT_EQ(action.m_strTarget, "C:\\Docs\\guide.pdf");
  EXPECT_EQ(action.m_strExtra, "x");
  EXPECT_EQ(action.m_strNavObject, "nav");
  EXPECT_EQ(action.m_strLinkQuestion, "Q1");
  EXPECT_EQ(action.m_strLinkAnswer, "Blue");
  // Three bytes for "doc": the length is that of the text, with no closing zero counted.
  ASSERT_EQ(action.m_text.GetSize(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(action.m_text.GetData()), 3), "doc");

  // The same description gives the action the same GUID every time.
  CourseBuilder again;
  // The default GUID is built from the line the block opens on, so parsing unchanged text must
  // repeat it.
  ASSERT_TRUE(ParseCourseDescription(kTwoBooks, "t.course", "", again, error)) << error;
  CAction second;
  ASSERT_TRUE(ReadAction(again, PageFileName(1, GuidFromInts(1, 2, 3, 4)), second));
  EXPECT_EQ(second.m_guid, action.m_guid);
  // Two empty GUIDs would also be equal, so this makes sure that one was really made.
  EXPECT_NE(action.m_guid, CGuid());
}

// Gives the target as book and page-guid with no jump, so Write does no title lookup and the
// numbers must arrive unchanged.
TEST(ActionBlock, NumbersGiveTheTargetAndTheGuid) {
  const char text[] = R"(
book ONE.NAV
  page
    guid 1 2 3 4
    chunk FCNBT base 100
      action
        id 0
        book 9
        page-guid 5 6 7 8
        guid 21 22 23 24
        duration 3
        reset 10
      end
    end
  end
end
book NINE.NAV
  id 9
  page
    guid 5 6 7 8
  end
end
)";
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(text, "t.course", "", builder, error)) << error;
  CAction action;
  // The book states no id, yet its page is expected under book 1.
  ASSERT_TRUE(ReadAction(builder, PageFileName(1, GuidFromInts(1, 2, 3, 4)), action));
  EXPECT_EQ(action.m_nActionId, 0);
  EXPECT_EQ(action.m_nBookId, 9);
  EXPECT_EQ(action.m_guidTarget, GuidFromInts(5, 6, 7, 8));
  EXPECT_EQ(action.m_guid, GuidFromInts(21, 22, 23, 24));
  EXPECT_EQ(action.m_nDuration, 3);
  EXPECT_EQ(action.m_nResetTick, 10);
  // Left out of the block, so the default shows that setting duration and reset did not shift into
  // the neighbouring slot.
  EXPECT_EQ(action.m_nStartTick, -1);
  EXPECT_EQ(action.m_text.GetSize(), 0u);
}

TEST(ActionBlock, BadBlocksAreReportedWithTheirLine) {
  const std::string page = "book A.NAV\n  page\n    title \"Same\"\n    chunk FCNBT\n      action\n";
  const std::string close = "      end\n    end\n  end\nend\n";
  struct Case {
    std::string lines;
    // Text placed after the closed first book, used to add a second page with the same title.
    std::string extra;
    std::string message;
  };
  const Case cases[] = {
      {"        jump \"Nowhere\"\n", "", "t.course:5: no page is titled \"Nowhere\""},
      {"        jump \"Same\"\n", "book B.NAV\n  page\n    title \"Same\"\n  end\nend\n",
       "t.course:5: the jump target \"Same\" is the title of 2 pages"},
      {"        id many\n", "", "t.course:6: \"many\" is not a number"},
      {"        id 1 2\n", "", "t.course:6: expected: id N"},
      {"        guid 1 2\n", "", "t.course:6: expected: guid D0 D1 D2 D3"},
      {"        colour 5\n", "", "t.course:6: unknown line \"colour\" in an action"},
  };
  for (const Case& c : cases) {
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(page + c.lines + close + c.extra, "t.course", "", builder, error)) << c.lines;
    EXPECT_EQ(error, c.message) << c.lines;
  }
  CourseBuilder builder;
  std::string error;
  EXPECT_FALSE(ParseCourseDescription(page, "t.course", "", builder, error));
  EXPECT_EQ(error, "t.course:5: the action begun here has no \"end\"");
}

}  // namespace
