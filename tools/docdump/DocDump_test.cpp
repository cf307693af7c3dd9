/*
 * Checks the report on documents that arrive by four routes: built from markup and saved, given as
 * bare text, given as RTF, and encoded record by record in the stored layout. Each report is
 * searched for expected fragments, so a fragment pins its own wording and spacing but not what
 * stands around it. Only the byte-naming test compares complete strings.
 */
#include "docdump/DocDump.h"

#include <gtest/gtest.h>

#include "coursebuilder/DocumentMarkup.h"
#include "richtext/NativeWriter.h"
#include "richtext/testing/OldVersionEncoder.h"

namespace docdump {
namespace {

TEST(DocDump, NamesControlBytes) {
  EXPECT_EQ(NameControls("a\tb\x15"), "a<tab>b<para>");
  EXPECT_EQ(NameControls("\x13\x12\x14\x0f\x0c\x01\x02"), "<cell><row><section><line><page><picture>\\x02");
  // A byte above the control range passes through as it is: 0xE9 stays one byte and is not turned
  // into UTF-8.
  EXPECT_EQ(NameControls("caf\xe9"), "caf\xe9");
}

TEST(DocDump, PrintsTextRunsTablesAndMessages) {
  std::vector<coursebuilder::MarkupLine> markup = {
      {1, {"paragraph", "centre"}},
      {2, {"run", "Hi ", "bold", "size", "14"}},
      {3, {"run", "there"}},
      {4, {"paragraph"}},
      {5, {"tabs", "1440", "right", "dots"}},
      {6, {"run", "a\tb"}},
      {7, {"table", "1000", "2000"}},
      {8, {"run", "x"}},
      {9, {"cell"}},
      {10, {"cell"}},
  };
  richtext::TerDocument doc;
  coursebuilder::DocumentFromMarkup(markup, nullptr, doc);
  auto block = richtext::SaveDocumentToBlock(doc);
  ASSERT_TRUE(block);
  std::string out = DumpDocument(*block);
  // The fragments follow from the markup: "Hi " fills positions 0-2 in the bold 14 pt font, and
  // "there" with its paragraph mark fills 3-8 in font 0. The five lines are two paragraphs, two
  // cells and the row end.
  for (const char* want : {
           "version: 25\n",
           "format as read: 0 (native)\n",
           "lines: 5\n",
           "  0: para 1 cell 0 frame 0 | \"Hi there<para>\"\n",
           "     runs: 0-2 font 1, 3-8 font 0\n",
           "  1: \"Arial\" 14 pt bold, colour 0x000000, background none\n",
           "  1: centre, indents 0 0 0, space 0 0 0, tab set 0\n",
           "  1: 1440 right dots\n",
           "  2: para 0 cell 1 frame 0 | \"x<cell>\"\n",
           "  4: para 0 cell 2 frame 0 | \"<row>\"\n",
           "  cell 2: row 1, left 1000, width 2000\n",
           "messages: 0\n",
       })
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n-- in --\n" << out;
  // A damaged document lists what the reader said.
  std::string damaged = *block;
  // The position is counted back from the end, so a change in the length of what the writer puts
  // after this byte makes the test damage something else.
  damaged[damaged.size() - 603] = 0;
  std::string bad = DumpDocument(damaged);
  EXPECT_NE(bad.find("messages: 1\n  ReadCfmt: File Information data missing.\n"), std::string::npos) << bad;
}

TEST(DocDump, PlainTextAndRtf) {
  EXPECT_NE(DumpDocument("just text").find("format as read: 1 (plain text)\nlines: 1\n  0: para 0 cell 0 frame 0 | "
                                           "\"just text<para>\""),
            std::string::npos);
  EXPECT_NE(DumpDocument("{\\rtf1 r}").find("version: none\nformat as read: 3 (RTF)\n"), std::string::npos);
  // A font whose bytes are of another code page says so.
  const std::string cyrillic = DumpDocument("{\\rtf1\\ansi\\ansicpg1251 \\'c6\\par}");
  EXPECT_NE(cyrillic.find(" pt plain, colour 0x000000, background none, code page 1251\n"), std::string::npos) << cyrillic;
}

// A document written from the stored layout: a hyperlink's text (bold, underline, protected,
// hyperlink), its hidden code, boxed text and a numbering record with the bytes around its number.
TEST(DocDump, NamesStyleBitsAndNumberingRecords) {
  using richtext::doctesting::Put;
  using richtext::doctesting::Rec;
  using richtext::doctesting::U32;
  richtext::doctesting::OldDocument d;
  // Set against the expected names, 0x240 is hidden (0x40) with protected (0x200), and 0x4203
  // holds that same 0x200 beside the bits for bold, underline and hyperlink.
  for (uint32_t bits : {0u, 0x4203u, 0x240u, 0x2000u}) {
    std::string font = Rec(120, {{0, bits}, {4, 10}, {64, 0xFFFFFF}, {80, 1}});
    Put(font, 8, "Arial");
    d.fonts.push_back({font, "", ""});
  }
  richtext::doctesting::OldLine l;
  l.text = "ab c\x15";
  // One font id for each byte of the text: "a" has font 1, "b" font 2, " c" font 3 and the
  // paragraph mark font 0.
  l.ids = {1, 2, 3, 3, 0};
  l.para = 1;
  d.lines = {l};
  d.paras = {Rec(72, {{12, 0x400}, {52, 0xFFFFFF}}), Rec(72, {{12, 0x408}, {20, 1}, {52, 0xFFFFFF}})};
  d.tabs = {Rec(184, {})};
  d.sections = {Rec(68, {{0, 1}})};
  d.rows = {Rec(104, {})};
  d.cells = {Rec(92, {})};
  d.frames = {Rec(86, {})};
  d.styles = {Rec(192, {{0, 1}, {68, 2}}), Rec(192, {{0, 1}, {68, 1}})};
  std::string numbering = Rec(55, {{0, 0}, {4, 1}, {8, 3}, {16, 2}});
  numbering[25] = '(';
  numbering[26] = ')';
  // The order matters: the numbering record goes in second, so the report lists it as entry 1.
  d.bullets = {Rec(55, {{0, 1}, {20, 1}}), numbering};
  const std::string out = DumpDocument(richtext::doctesting::EncodeOld(d, 25));
  for (const char* want : {
           "  1: \"Arial\" 10 pt bold,underline,protected,hyperlink,",
           "  2: \"Arial\" 10 pt hidden,protected,",
           "  3: \"Arial\" 10 pt boxed,",
           "  1: numbering from 3 lower-case letters, before '(', after ')', continues the list before\n",
           "messages: 0\n",
       })
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n-- in --\n" << out;
}

}  // namespace
}  // namespace docdump
