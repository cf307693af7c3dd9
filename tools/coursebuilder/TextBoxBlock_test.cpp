// Text box blocks of course descriptions: what the player's rich-text box reads back from them.
#include "coursebuilder/TextBoxBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/DibSurface.h"
#include "richtext/TextBox.h"

using namespace coursebuilder;

namespace {

// The TERTEXT chunks of the page with GUID 1 2 3 4 in book 1, in their stored order.
std::vector<CDataChunk> Boxes(const CourseBuilder& builder) {
  // Kept in a local because s points into this vector and is used below.
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* s = FindSubfile(subfiles, PageFileName(1, GuidFromInts(1, 2, 3, 4)));
  std::string stream;
  std::vector<CDataChunk> chunks, boxes;
  // A missing page, an unreadable stream or a stream without a clean end all give an empty list,
  // which the callers catch by asserting the number of boxes.
  if (!s || !PageStream(s->bytes, stream) || ReadChunkStream(stream, chunks) != StreamEnd::kClean) return boxes;
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() == "TERTEXT") boxes.push_back(chunk);
  return boxes;
}

std::string Page(const std::string& body) {
  return "book ONE.NAV\n  page\n    guid 1 2 3 4\n" + body + "  end\n  page\n    title \"Far\"\n  end\nend\n";
}

// The text of the box's document, all lines joined.
std::string Text(richtext::CEditor& box) {
  std::string text;
  for (const richtext::TerLine& line : box.Document().lines) text += line.text;
  return text;
}

// The document stands before both links and uses link 1 ahead of link 0, so the test passes only
// if codes are matched by link number after the whole block has been read, not by their order in
// the text.
TEST(TextBoxBlock, StoresFieldsEffectsAndLinksWithTheirCodes) {
  const std::string text = Page(R"(
    textbox
      place 5 6 70 80
      background 0x00123456
      transparent 1
      delay 2000
      fly-in 3
      step-pixels 25
      document
        run "Go "
        link 1 "far" italic
        run " or "
        link 0 "note"
      end
      link
        id 2
        text "Note"
        guid 7 0 0 0
      end
      link
        id 0
        jump "Far"
        guid 8 0 0 0
      end
    end
)");
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(text, "t.course", "", builder, error)) << error;
  std::vector<CDataChunk> chunks = Boxes(builder);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].GetBaseId(), 1400);

  richtext::CEditor box(nullptr, nullptr);
  // The chunk goes into a fresh box and is read from there, so the checks below see the fields as
  // the player's own class takes them.
  box.GetDataChunk() = chunks[0];
  ASSERT_TRUE(box.UpdateDataChunk(0, 0));
  // CRect holds edges, not sizes: right is 5 + 70 = 75 and bottom is 6 + 80 = 86.
  EXPECT_EQ(box.GetWindowRect(), CRect(5, 6, 75, 86));
  EXPECT_EQ(box.BackgroundColour(), 0x123456u);
  EXPECT_EQ(box.m_bTransparent, 1);
  int32_t delay = 0, flyIn = 0, step = 0;
  // These settings are checked in the chunk itself, by their variable ids, not through the box.
  EXPECT_TRUE(chunks[0].GetInt(kEffectsVarDelay, delay));
  EXPECT_TRUE(chunks[0].GetInt(kEffectsVarFlyIn, flyIn));
  EXPECT_TRUE(chunks[0].GetInt(kEffectsVarStepPixels, step));
  EXPECT_EQ(delay, 2000);
  EXPECT_EQ(flyIn, 3);
  EXPECT_EQ(step, 25);

  // Links are numbered in the order of their blocks: the note with id 2 comes first and is link 0,
  // the jump with id 0 is link 1.
  ASSERT_EQ(box.Links().size(), 2u);
  EXPECT_EQ(box.Links()[0]->m_nActionId, 2);
  EXPECT_EQ(box.Links()[1]->m_nActionId, 0);
  const std::string note = richtext::LinkCode(*box.Links()[0]);
  const std::string far = richtext::LinkCode(*box.Links()[1]);
  // The code is the action's GUID in braces with a blank on each side; "guid 8 0 0 0" puts the 8
  // in the first group.
  EXPECT_EQ(far, " {00000008-0000-0000-0000-000000000000} ");
  // The codes count as text of the line, each directly before its link's words. The closing \x15
  // is not in the markup; the conversion adds it.
  EXPECT_EQ(Text(box), "Go " + far + "far or " + note + "note\x15");

  // Each code is hidden link-code text and the words after it link text; clicking "far" runs
  // the jump, which names the page titled "Far".
  const richtext::TerLine& line = box.Document().lines.at(0);
  // Two lookups: the line gives a character's index into the document's font table, and the font
  // record there holds the style.
  const auto styleAt = [&](size_t i) { return box.Document().fonts.at(line.FormatAt(i)).style; };
  const size_t codeAt = line.text.find(far);
  EXPECT_EQ(styleAt(codeAt), richtext::kLinkCodeStyle);
  // The first character after the code is the f of "far", which has the link style together with
  // the italic asked for in the markup.
  EXPECT_EQ(styleAt(codeAt + far.size()), richtext::kHyperlinkStyle | richtext::kStyleItalic);
  EXPECT_EQ(styleAt(line.text.find(note)), richtext::kLinkCodeStyle);
  EXPECT_EQ(styleAt(line.text.find("note\x15")), richtext::kHyperlinkStyle);
  // The page "Far" has no guid line, so the title must have been resolved to the GUID the builder
  // gives a page by default.
  EXPECT_EQ(box.Links()[1]->m_guidTarget, DefaultPageGuid(1, 1));
}

// An empty block must still give a complete box, filled from the defaults that Write sets.
TEST(TextBoxBlock, ABlockWithoutFieldsIsANewBox) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(Page("    textbox\n    end\n"), "t.course", "", builder, error)) << error;
  std::vector<CDataChunk> chunks = Boxes(builder);
  ASSERT_EQ(chunks.size(), 1u);
  richtext::CEditor box(nullptr, nullptr);
  box.GetDataChunk() = chunks[0];
  box.UpdateDataChunk(0, 0);
  // The default place 10 10 320 240 as edges: 10 + 320 = 330 and 10 + 240 = 250.
  EXPECT_EQ(box.GetWindowRect(), CRect(10, 10, 330, 250));
  EXPECT_EQ(box.BackgroundColour(), 0xFFFFFFu);
  EXPECT_TRUE(box.Links().empty());
  int32_t size = 0;
  const uint8_t* data = nullptr;
  // No document block means no document variable, so the lookup itself fails.
  EXPECT_FALSE(chunks[0].GetCharArray(CEditor::kDocumentVariable, &size, &data));
}

// "pattern W H" stores a bitmap the player's bitmap reader decodes: a green frame around red
// growing to the right and blue growing downwards.
TEST(TextBoxBlock, APatternIsAPictureCharacter) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(ParseCourseDescription(Page("    textbox\n      document\n        pattern 9 5\n      end\n    end\n"),
                                     "t.course", "", builder, error))
      << error;
  std::vector<CDataChunk> chunks = Boxes(builder);
  ASSERT_EQ(chunks.size(), 1u);
  richtext::CEditor box(nullptr, nullptr);
  box.GetDataChunk() = chunks[0];
  box.UpdateDataChunk(0, 0);
  const richtext::TerLine& line = box.Document().lines.at(0);
  // The picture takes one character in the text; the font record of that character carries the
  // bitmap and its size.
  ASSERT_EQ(line.text.substr(0, 1), std::string(1, richtext::kPictureChar));
  const richtext::FontRecord& font = box.Document().fonts.at(line.FormatAt(0));
  ASSERT_TRUE(font.style & richtext::kStylePicture);
  EXPECT_EQ(font.naturalWidth, 9);
  EXPECT_EQ(font.naturalHeight, 5);
  // The document keeps the bitmap's header and its pixels apart, while the decoder takes one block
  // with the header first.
  const std::string dib = font.picture.info + font.picture.image;
  corvane::DibPixels pixels;
  ASSERT_EQ(corvane::DecodeDibPixels(corvane::DibBytes(reinterpret_cast<const uint8_t*>(dib.data()), dib.size()), 0,
                                     &pixels),
            corvane::DibError::kNone);
  // Opposite corners of the 9 by 5 picture, both on the frame, so they have the same green.
  EXPECT_EQ(pixels.At(0, 0), 0xFF00A000u);
  EXPECT_EQ(pixels.At(8, 4), 0xFF00A000u);
  EXPECT_EQ(pixels.At(1, 1), 0xFF1F003Fu);  // red 255 * 1 / 8, blue 255 * 1 / 4
  // The last pixel inside the frame: red 255 * 7 / 8 = 223 = 0xDF, blue 255 * 3 / 4 = 191 = 0xBF,
  // both rounded down.
  EXPECT_EQ(pixels.At(7, 3), 0xFFDF00BFu);
}

TEST(TextBoxBlock, WrongLinesAreReported) {
  struct Case {
    const char* lines;
    const char* error;
  };
  const Case cases[] = {
      {"place 1 2 3", "t.course:5: expected: place X Y WIDTH HEIGHT"},
      {"delay", "t.course:5: expected: delay N"},
      {"colour 3", "t.course:5: unknown line \"colour\" in a textbox"},
      {"transparent 2", "t.course:5: transparent is 0 or 1"},
      {"document\n        link 0 \"x\"\n      end", "t.course:6: there is no link 0"},
      {"link\n        id 0\n      end\n      document\n        link 1 \"x\"\n      end",
       "t.course:9: there is no link 1"},
      {"document\n        pattern 0 4\n      end", "t.course:6: a pattern is 1 to 1024 pixels each way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string text = Page(std::string("    textbox\n      ") + c.lines + "\n    end\n");
    CourseBuilder builder;
    std::string error;
    EXPECT_FALSE(ParseCourseDescription(text, "t.course", "", builder, error));
    // Compares the start of the message only, since the one for an unknown keyword goes on with
    // the list of expected words.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
