/*
 * Checks the document markup from the text of a course description down to the stored bytes and
 * back. The fixture keeps a small bitmap in a temporary folder, and StoredDocument builds a course
 * from a description and pulls out the bytes of one document. The tests then compare the loaded
 * model with the markup, save it a second time, compare a directly built model with its reloaded
 * form, and check the line number and text of errors.
 */
#include "coursebuilder/DocumentMarkup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/ByteReader.h"
#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"

namespace coursebuilder {
namespace {

using namespace richtext;

// A 2 x 2 bitmap of 24 bits per pixel: file header, 40-byte header, two rows padded to 8 bytes.
std::string SmallBmp() {
  // The file is 14 + 40 + 16 = 70 bytes long, and its pixels start at 14 + 40 = 54.
  corvane::ByteWriter w;
  w.u16le(0x4D42);
  w.u32le(14 + 40 + 16);
  w.u32le(0);
  w.u32le(54);
  w.u32le(40);
  w.i32le(2);
  w.i32le(2);
  w.u16le(1);
  w.u16le(24);
  // The header fields written so far take 16 of the 40 bytes, and these zeros fill the other 24.
  w.zeros(24);
  // The explicit length of 8 is needed because the two padding bytes are zeros, at which a plain C
  // string would end.
  for (int row = 0; row < 2; ++row) w.bytes(std::string("\x01\x02\x03\x04\x05\x06\0\0", 8));
  return w.str();
}

// In a raw string the \t stays a backslash and a letter; reading the description turns it into the
// tab that the tests expect.
const char* kDescription = R"(
chunkfile DOCS.DAT
  chunk TERTEXT base 1400
    document 1401
      paragraph centre space 120 240
      run "Title " bold size 16 font "Times New Roman"
      run "red" colour 0x0000FF
      paragraph indent 720 0 -360 bullet
      run "first point"
      paragraph
      tabs 1440 right dots 2880 decimal none
      run "a\tb\tc"
      run " secret" hidden
      table 1500 2500
      run "A1"
      cell
      picture pic.bmp
      cell
      paragraph numbered
      run "after the table"
    end
  end
end
)";

class DocumentMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("docmarkup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The temporary stream is closed at the end of the statement, so the picture is complete
    // before a test reads it.
    std::ofstream(dir_ / "pic.bmp", std::ios::binary) << SmallBmp();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stored document of variable 1401 in the course the description makes.
  std::string StoredDocument(const std::string& description, std::string& error) {
    // An empty result means failure at any step, but error is filled only by the parser. Tests
    // therefore look at both.
    CourseBuilder builder;
    if (!ParseCourseDescription(description, "docs.course", dir_.string(), builder, error)) return {};
    const Subfile* file = nullptr;
    std::vector<Subfile> files = builder.Subfiles();
    file = FindSubfile(files, "DOCS.DAT");
    std::vector<CDataChunk> chunks;
    if (!file || ReadChunkStream(file->bytes, chunks) != StreamEnd::kClean || chunks.empty()) return {};
    int32_t size = 0;
    const uint8_t* data = nullptr;
    if (!chunks[0].GetCharArray(1401, &size, &data)) return {};
    // Copies the bytes, because the chunks they were fetched from go away on return.
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  }

  std::filesystem::path dir_;
};

TEST_F(DocumentMarkupTest, DescribedDocumentReadsBackAsDescribed) {
  std::string error;
  std::string stored = StoredDocument(kDescription, error);
  ASSERT_EQ(error, "");
  ASSERT_FALSE(stored.empty());
  TerDocument doc;
  std::vector<std::string> messages;
  // Collects what the loader reports, so that a document which loads with complaints fails the
  // test too.
  doc.report = [&](const std::string&, const std::string& t) { messages.push_back(t); };
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(stored), "", false), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(doc.formatAsRead, kFormatNative);
  std::vector<std::string> texts;
  for (const TerLine& l : doc.lines) texts.push_back(l.text);
  // Each line's text includes its end mark: \x15 for a paragraph, \x13 for a cell and \x12 for a
  // row, which has a line of its own. The picture counts as the single character \x01.
  EXPECT_EQ(texts, (std::vector<std::string>{"Title red\x15", "first point\x15", "a\tb\tc secret\x15", "A1\x13",
                                             "\x01\x13", "\x12", "after the table\x15"}));
  const TerLine& title = doc.lines[0];
  const FontRecord& bold = doc.fonts[title.FormatAt(0)];
  EXPECT_EQ(bold.typeface, "Times New Roman");
  EXPECT_EQ(bold.pointSize, 16);
  EXPECT_EQ(bold.style, kStyleBold);
  // "Title " has six characters, so offset 6 is the first letter of the red run. Its Arial
  // typeface shows that the font of the run before does not carry over.
  EXPECT_EQ(doc.fonts[title.FormatAt(6)].textColour, 0x0000FFu);
  EXPECT_EQ(doc.fonts[title.FormatAt(6)].typeface, "Arial");
  EXPECT_EQ(doc.paras[title.para].flags, kParaCentred);
  EXPECT_EQ(doc.paras[title.para].spaceAfter, 240);
  const ParaRecord& bullet = doc.paras[doc.lines[1].para];
  EXPECT_EQ(bullet.firstIndent, -360);
  EXPECT_TRUE(bullet.flags & kParaBullet);
  EXPECT_EQ(doc.bullets[static_cast<size_t>(bullet.bulletId)].character, 0xB7);
  const TabRecord& tabs = doc.tabs[static_cast<size_t>(doc.paras[doc.lines[2].para].tabId)];
  EXPECT_EQ(tabs.count, 2u);
  EXPECT_EQ(tabs.position[1], 2880);
  EXPECT_EQ(tabs.kind[1], 3);
  EXPECT_EQ(tabs.leader[0], 1);
  // The text is a, tab, b, tab, c and then the hidden run from offset 5, so offset 7 lies inside
  // that run.
  EXPECT_EQ(doc.fonts[doc.lines[2].FormatAt(7)].style, kStyleHidden);
  const CellRecord& a1 = doc.cells[doc.lines[3].cell];
  const CellRecord& b1 = doc.cells[doc.lines[4].cell];
  EXPECT_EQ(a1.width, 1500);
  // The second cell begins where the first ends, at 0 + 1500.
  EXPECT_EQ(b1.left, 1500);
  EXPECT_EQ(b1.width, 2500);
  EXPECT_EQ(doc.lines[5].breakKind, kBreakRowEnd);
  const FontRecord& pic = doc.fonts[doc.lines[4].FormatAt(0)];
  EXPECT_EQ(pic.style, kStylePicture);
  // The 70 bytes of the file less the 14 of its file header leave 56: 40 of header and 16 of
  // pixels. At 24 bits there is no colour table between them.
  EXPECT_EQ(pic.picture.info.size(), 40u);
  EXPECT_EQ(pic.picture.image.size(), 16u);
  EXPECT_EQ(pic.naturalWidth, 2);
  EXPECT_EQ(doc.bullets[static_cast<size_t>(doc.paras[doc.lines[6].para].bulletId)].isBullet, 0u);
}

TEST_F(DocumentMarkupTest, RoundTripKeepsTheModel) {
  // The model the markup gives, stored, read back and stored again: equal models, equal bytes.
  std::string error;
  // The error text is not checked here, as a failed parse shows up as an empty result.
  std::string stored = StoredDocument(kDescription, error);
  ASSERT_FALSE(stored.empty());
  TerDocument first;
  ASSERT_EQ(LoadDocumentFromBlock(first, std::make_shared<const std::string>(stored), "", false), 1);
  first.modified = true;
  auto again = SaveDocumentToBlock(first);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, stored);
  TerDocument second;
  ASSERT_EQ(LoadDocumentFromBlock(second, again, "", false), 1);
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(second.fonts, first.fonts);
  EXPECT_EQ(second.paras, first.paras);
  EXPECT_EQ(second.tabs, first.tabs);
  EXPECT_EQ(second.cells, first.cells);
  EXPECT_EQ(second.rows, first.rows);
  EXPECT_EQ(second.bullets, first.bullets);
}

TEST_F(DocumentMarkupTest, BuiltModelEqualsTheModelReadBack) {
  // Reads straight from the test folder, since this test calls the markup code without a course
  // description around it.
  MarkupFileReader files = [&](int, const std::string& path) {
    std::ifstream f(dir_ / path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  // The final run has no paragraph line before it, so this also covers text that opens its own
  // paragraph after a table.
  std::vector<MarkupLine> lines = {{1, {"paragraph", "right"}}, {2, {"run", "x", "italic"}},
                                   {3, {"picture", "pic.bmp"}},   {4, {"table", "100"}},
                                   {5, {"run", "in"}},            {6, {"cell"}},
                                   {7, {"run", std::string(700, 'w'), "underline"}}};
  TerDocument built;
  DocumentFromMarkup(lines, files, built);
  auto block = SaveDocumentToBlock(built);
  ASSERT_TRUE(block);
  TerDocument read;
  ASSERT_EQ(LoadDocumentFromBlock(read, block, "", false), 1);
  EXPECT_EQ(read.lines, built.lines);
  EXPECT_EQ(read.fonts, built.fonts);
  EXPECT_EQ(read.paras, built.paras);
  EXPECT_EQ(read.cells, built.cells);
  EXPECT_EQ(read.rows, built.rows);
  EXPECT_EQ(read.sections, built.sections);
  // One paragraph, the cell and the row end, and the long run stored as three lines.
  EXPECT_EQ(read.lines.size(), 6u);
  // The 700 letters and the end mark make 701 characters. Two full stored lines come off, and the
  // last character of the rest is the mark.
  std::string last(701 - 2 * kStoredLineBytes, 'w');
  last.back() = kParaEnd;
  EXPECT_EQ(read.lines[5].text, last);
}

// The case stands on the fourth line of each description, after chunkfile, chunk and document,
// which is why every error must contain docs.course:4. The two picture cases expect messages from
// the file reader, not from the markup code.
TEST_F(DocumentMarkupTest, BadMarkupNamesItsLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"runs", "unknown line \"runs\" in a document"},
      {"run x shiny", "unknown run option \"shiny\""},
      {"tabs 100 right", "expected: tabs POSITION KIND LEADER"},
      {"cell", "\"cell\" outside a table row"},
      {"picture missing.bmp", "cannot read \"missing.bmp\""},
      {"picture ../pic.bmp", "must stay inside the description's folder"},
      {"run x size 0", "a size is 1 to 1638 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string description =
        std::string("chunkfile DOCS.DAT\n  chunk TERTEXT\n    document 1401\n      ") + c.line + "\n    end\n  end\nend\n";
    std::string error;
    // The returned bytes do not matter here; only the error text is examined.
    StoredDocument(description, error);
    EXPECT_NE(error.find("docs.course:4: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace coursebuilder
