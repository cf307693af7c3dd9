/*
 * Checks the reader by encoding documents as older versions stored them, loading the bytes and
 * looking at the resulting fields. BaseDocument supplies one document whose values sit at the
 * offsets where the layouts differ; most of the native cases change a few of its fields, pass it
 * through EncodeOld and load it with LoadDocumentFromBlock. CollectingDocument gathers the
 * reported messages, so a test can demand silence or an exact text. The later group feeds ids,
 * counts and sizes that exceed their tables or the bytes left.
 */
#include "richtext/NativeReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/testing/TestTraceMonitor.h"
#include "richtext/NativeWriter.h"
#include "richtext/testing/DocTesting.h"
#include "richtext/testing/OldVersionEncoder.h"
#include "testsupport/TestEnv.h"

namespace richtext {
namespace {

using doctesting::CollectingDocument;
using doctesting::EncodeOld;
using doctesting::FloatBits;
using doctesting::Message;
using doctesting::OldDocument;
using doctesting::OldFont;
using doctesting::OldLine;
using doctesting::Put;
using doctesting::Rec;
using doctesting::TagEntry;
using doctesting::U16;
using doctesting::U32;

// Builds a font record in the full 120-byte layout from pairs of offset and value, with the
// typeface at offset 8. Tests for shorter layouts use the same image.
std::string FontImage(std::initializer_list<std::pair<size_t, uint32_t>> fields, const std::string& name) {
  std::string r = Rec(120, fields);
  Put(r, 8, name);
  return r;
}

// A document with a field worth looking at in every place an older version stores differently.
OldDocument BaseDocument() {
  // Values are placed just behind the end of the older, shorter records, so that a reader using
  // the wrong length shows a wrong field. Changing one of them usually means changing the
  // expectations in EveryVersionRow as well.
  OldDocument d;
  OldLine l0;
  l0.text = "Hello\x15";
  // One id for six characters gives the compacted form; the next line has one id for each of its
  // three characters.
  l0.ids = {1};
  l0.lead = "LLLLLL";
  OldLine l1;
  // 0xB6 and 0xA4 are the paragraph and cell ends used before version 9; from version 9 on they
  // must come back unchanged.
  l1.text = "\x01\xB6\xA4";
  l1.ids = {2, 1, 1};
  // Only this line has tags, so the first line is stored as part of a run without values.
  l1.tags = {0, 1, 0};
  l1.para = 1;
  d.lines = {l0, l1};
  // Font 1 holds 7 at offset 100, the first byte a 100-byte record lacks: version 24 must read an
  // expansion of 0, version 25 one of 7.
  d.fonts.push_back({FontImage({{4, 10}, {64, 0xFFFFFF}, {80, 1}}, "Arial"), "", ""});
  d.fonts.push_back(
      {FontImage({{0, kStyleBold}, {4, 12}, {44, 0xFF}, {64, 0x00FF00}, {80, 0}, {84, 5}, {100, 7}}, "Times"), "", ""});
  // The leading 1 is the flag that an animation record follows. Its loop count of 3, at offset 12,
  // is what loopsLeft must start from.
  std::string anim = U32(1) + Rec(52, {{0, 2}, {8, 0}, {12, 3}, {16, 9}, {24, 5}, {40, 0x77}});
  // The picture block is height 11, width 22, the sizes 4 and 3, then the four image bytes and the
  // three info bytes.
  d.fonts.push_back({FontImage({{0, kStylePicture}, {4, 10}, {64, 0xFFFFFF}, {80, 1}}, ""),
                     U32(11) + U32(22) + U32(4) + U32(3) + "IMGB" + "INF", anim});
  // Offsets 20 and 28 of the second paragraph both hold 1. Versions before 11 take them as cell 1
  // and frame 1 of the line, later ones as the paragraph's own fields.
  d.paras = {Rec(72, {{12, 0x400}, {52, 0xFFFFFF}}),
             Rec(72, {{0, 100}, {12, kParaCentred}, {20, 1}, {28, 1}, {32, 50}, {48, 1}, {52, 0x112233}})};
  // The leaders start at offset 164, right behind the short record of versions before 8; 0x0201
  // stored little-endian gives leader 1 and then 2.
  d.tabs = {Rec(184, {{0, 2}, {4, 720}, {8, 1440}, {84, 0}, {88, 1}, {164, 0x0201}})};
  // The margins 1.5 and 0.75 differ from the distances 0.25 and 0.3, so the test can tell which
  // pair reached the header and footer. Flags of 0 turn into 1 before version 15.
  d.sections = {Rec(68, {{0, 1}, {12, FloatBits(1.5f)}, {16, FloatBits(0.75f)}, {20, 1}, {36, 2}, {40, 0},
                         {54, FloatBits(0.25f)}, {58, FloatBits(0.3f)}})};
  // The height at offset 76 lies inside the 80-byte record and the 9 at offset 80 just outside it.
  d.rows = {Rec(104, {}), Rec(104, {{0, 1}, {76, 300}, {80, 9}})};
  // Colour 0x445566 at offset 76 is the first field missing from a 76-byte cell.
  d.cells = {Rec(92, {}), Rec(92, {{0, 1}, {60, 20}, {76, 0x445566}, {88, 6}})};
  // Offset 76 lies past both the 48-byte and the 68-byte frame. Flags 0x100 are among those that
  // gain 0x4000 before version 22.
  d.frames = {Rec(86, {}), Rec(86, {{0, 1}, {40, 0x100}, {52, 0x10}, {56, 3}, {76, 4}})};
  // The first style carries a background of 0xAA, which must survive from version 17 on, and 0x20
  // at offset 172, which is cleared before version 14.
  std::string s0 = Rec(192, {{0, 1}, {68, 2}, {172, 0x20}, {180, 0xAA}});
  Put(s0, 4, "Normal");
  std::string s1 = Rec(192, {{0, 1}, {68, 1}, {180, 0}});
  Put(s1, 4, "Default Paragraph Font");
  d.styles = {s0, s1};
  d.bullets = {Rec(55, {{0, 1}}), Rec(55, {{0, 0}, {8, 5}})};
  d.tags = {TagEntry(Rec(28, {}), "", ""), TagEntry(Rec(28, {{0, 1}, {8, 1}, {12, 99}}), "bm", "body")};
  d.paperHeight = 16838;
  d.paperWidth = 11906;
  d.paperSize = 9;
  return d;
}

// One version to encode, a label for the failure trace, and the check for what that version does
// differently.
struct VersionCase {
  int version;
  const char* what;
  std::function<void(const TerDocument&)> check;
};

// Many rows come in pairs on both sides of a version limit, such as 24 and 25 for the font record
// length, so that a limit moved by one fails one of the two. The loop at the end adds the checks
// that hold for every version in the table.
TEST(NativeReader, EveryVersionRow) {
  const std::vector<VersionCase> cases = {
      {2, "format count of one byte", [](const TerDocument& d) { EXPECT_EQ(d.lines[1].formats.size(), 3u); }},
      {12, "one-byte ids and font count",
       [](const TerDocument& d) { EXPECT_EQ(d.lines[1].formats, (std::vector<uint16_t>{2, 1, 1})); }},
      {17, "no tag blocks", [](const TerDocument& d) { EXPECT_TRUE(d.lines[1].tags.empty()); }},
      {18, "tag blocks", [](const TerDocument& d) { EXPECT_EQ(d.lines[1].tags, (std::vector<uint16_t>{0, 1, 0})); }},
      {22, "no lead bytes", [](const TerDocument& d) { EXPECT_EQ(d.lines[0].lead, ""); }},
      {23, "lead bytes", [](const TerDocument& d) { EXPECT_EQ(d.lines[0].lead, "LLLLLL"); }},
      {24, "100-byte font records", [](const TerDocument& d) { EXPECT_EQ(d.fonts[1].expansion, 0); }},
      {25, "120-byte font records", [](const TerDocument& d) { EXPECT_EQ(d.fonts[1].expansion, 7); }},
      {7, "font style id 1, offset 84 cleared",
       [](const TerDocument& d) {
         // The record stores 0 here, so the 1 can only come from the reader's rule for versions
         // before 8.
         EXPECT_EQ(d.fonts[1].charStyle, 1);
         EXPECT_EQ(d.fonts[1].held84, 0u);
       }},
      {8, "font style id and offset 84 as stored",
       [](const TerDocument& d) {
         EXPECT_EQ(d.fonts[1].charStyle, 0);
         EXPECT_EQ(d.fonts[1].held84, 5u);
       }},
      {18, "no animation flag",
       [](const TerDocument& d) {
         // Image and info precede the flag in the stored order, so they must be there although
         // this version has no flag.
         EXPECT_EQ(d.fonts[2].picture.animated, 0u);
         EXPECT_EQ(d.fonts[2].picture.image, "IMGB");
         EXPECT_EQ(d.fonts[2].picture.info, "INF");
       }},
      {19, "animation record",
       [](const TerDocument& d) {
         const AnimationRecord& a = d.fonts[2].picture.animation;
         EXPECT_EQ(d.fonts[2].picture.animated, 1u);
         EXPECT_EQ(a.loopsLeft, 3);
         // The picture is record 2 of the font table, and that index becomes its ownId.
         EXPECT_EQ(a.ownId, 2);
         EXPECT_EQ(a.counter, 0);
         EXPECT_EQ(a.delay, 9);
         // The array starts at byte 28 of the record, so byte 0x28, which is 40, is element 12.
         EXPECT_EQ(a.held[0x28 - 28], 0x77);
       }},
      {0, "font backgrounds none", [](const TerDocument& d) { EXPECT_EQ(d.fonts[1].backColour, kNoColour); }},
      {1, "one-byte line ids; cell and frame from the paragraph",
       [](const TerDocument& d) {
         EXPECT_EQ(d.fonts[1].backColour, 0x00FF00u);
         EXPECT_EQ(d.lines[1].para, 1u);
         EXPECT_EQ(d.lines[1].cell, 1u);
         EXPECT_EQ(d.lines[1].frame, 1u);
         // The words lent to the line's cell and frame are cleaned up afterwards: bulletId goes to
         // 0, and flags2 keeps only whether it was set.
         EXPECT_EQ(d.paras[1].bulletId, 0);
         EXPECT_EQ(d.paras[1].flags2, 1u);
       }},
      {10, "cell and frame from the paragraph",
       [](const TerDocument& d) {
         EXPECT_EQ(d.lines[1].cell, 1u);
         EXPECT_EQ(d.paras[1].bulletId, 0);
       }},
      {11, "three ids per line",
       [](const TerDocument& d) {
         // From version 11 on the line stores its own ids, here 0, and the paragraph's bulletId of
         // 1 stays.
         EXPECT_EQ(d.lines[1].cell, 0u);
         EXPECT_EQ(d.lines[1].frame, 0u);
         EXPECT_EQ(d.paras[1].bulletId, 1);
       }},
      {4, "40-byte paragraphs",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paras[1].leftIndent, 100);
         // The stored 50 lies within the 40 bytes, but versions before 5 gave it no meaning, so it
         // is cleared.
         EXPECT_EQ(d.paras[1].spaceBefore, 0);
         EXPECT_EQ(d.paras[1].backColour, kNoColour);
       }},
      {5, "72-byte paragraphs", [](const TerDocument& d) { EXPECT_EQ(d.paras[1].spaceBefore, 50); }},
      {7, "no paragraph styles, tab leaders, orientation or row height",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paras[1].styleId, 0);
         EXPECT_EQ(d.tabs[0].leader[0], 0);
         // The stop kinds end before byte 164, so they are read even from the short record.
         EXPECT_EQ(d.tabs[0].kind[1], 1);
         EXPECT_EQ(d.sections[0].orientation, 1);
         // The stored height is 300 and inside the record; it is the version rule that sets it to
         // 0.
         EXPECT_EQ(d.rows[1].height, 0);
       }},
      {8, "paragraph styles, tab leaders, orientation and row height",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paras[1].styleId, 1);
         EXPECT_EQ(d.tabs[0].leader[0], 1);
         EXPECT_EQ(d.tabs[0].leader[1], 2);
         EXPECT_EQ(d.sections[0].orientation, 2);
         EXPECT_EQ(d.rows[1].height, 300);
       }},
      {16, "no paragraph backgrounds",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paras[1].backColour, kNoColour);
         // Here the style holds 0xAA, so this checks the version rule and not the separate rule
         // that turns 0 into none.
         EXPECT_EQ(d.styles[0].paraBack, kNoColour);
       }},
      {17, "paragraph backgrounds",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paras[1].backColour, 0x112233u);
         EXPECT_EQ(d.styles[0].paraBack, 0xAAu);
       }},
      {14, "section flags turned", [](const TerDocument& d) { EXPECT_EQ(d.sections[0].flags, 1u); }},
      {15, "section flags as stored", [](const TerDocument& d) { EXPECT_EQ(d.sections[0].flags, 0u); }},
      {19, "header and footer from the margins",
       [](const TerDocument& d) {
         EXPECT_EQ(d.sections[0].headerDistance, 1.5f);
         EXPECT_EQ(d.sections[0].footerDistance, 0.75f);
       }},
      {20, "header and footer distances",
       [](const TerDocument& d) {
         EXPECT_EQ(d.sections[0].headerDistance, 0.25f);
         EXPECT_EQ(d.sections[0].footerDistance, 0.3f);
       }},
      {20, "80-byte rows", [](const TerDocument& d) { EXPECT_EQ(d.rows[1].held80[0], 0); }},
      {21, "104-byte rows", [](const TerDocument& d) { EXPECT_EQ(d.rows[1].held80[0], 9); }},
      {11, "76-byte cells",
       [](const TerDocument& d) {
         EXPECT_EQ(d.cells[1].shading, 20);
         EXPECT_EQ(d.cells[1].backColour, kNoColour);
         EXPECT_EQ(d.cells[1].held80[2], 0);
       }},
      {12, "92-byte cells",
       [](const TerDocument& d) {
         EXPECT_EQ(d.cells[1].backColour, 0x445566u);
         EXPECT_EQ(d.cells[1].held80[2], 6);
       }},
      {5, "48-byte frames",
       [](const TerDocument& d) {
         // Tested with a mask, because versions before 22 also add 0x4000 to these flags.
         EXPECT_EQ(d.frames[1].flags & 0x100, 0x100);
         EXPECT_EQ(d.frames[1].fillColour, kNoColour);
         EXPECT_EQ(d.frames[1].fillPattern, 1);
         EXPECT_EQ(d.frames[1].stackHeight, 0);
       }},
      {6, "68-byte frames",
       [](const TerDocument& d) {
         // At 68 bytes the stored 0x10 is present in the record, yet only version 7 and later use
         // it.
         EXPECT_EQ(d.frames[1].fillColour, kNoColour);
         EXPECT_EQ(d.frames[1].lineColour, 0u);
         EXPECT_EQ(d.frames[1].stackHeight, 0);
       }},
      {7, "86-byte frames",
       [](const TerDocument& d) {
         EXPECT_EQ(d.frames[1].fillColour, 0x10u);
         EXPECT_EQ(d.frames[1].fillPattern, 3);
         EXPECT_EQ(d.frames[1].stackHeight, 4);
       }},
      {21, "drawing frames marked", [](const TerDocument& d) { EXPECT_EQ(d.frames[1].flags, 0x4100); }},
      {22, "drawing frames as stored", [](const TerDocument& d) { EXPECT_EQ(d.frames[1].flags, 0x100); }},
      {13, "style offset 172 cleared", [](const TerDocument& d) { EXPECT_EQ(d.styles[0].paraFlags2, 0u); }},
      {14, "style offset 172 kept", [](const TerDocument& d) { EXPECT_EQ(d.styles[0].paraFlags2, 0x20u); }},
      {17, "no tag table", [](const TerDocument& d) { EXPECT_EQ(d.tags.size(), 1u); }},
      {18, "tag table",
       [](const TerDocument& d) {
         ASSERT_EQ(d.tags.size(), 2u);
         EXPECT_EQ(d.tags[1].name, "bm");
         EXPECT_EQ(d.tags[1].text, "body");
         EXPECT_EQ(d.tags[1].text2Ref, 0);
       }},
      {8, "old paragraph and cell ends translated",
       [](const TerDocument& d) { EXPECT_EQ(d.lines[1].text, "\x01\x15\x13"); }},
      {9, "text as stored", [](const TerDocument& d) { EXPECT_EQ(d.lines[1].text, "\x01\xB6\xA4"); }},
      {23, "paper fields ignored", [](const TerDocument& d) { EXPECT_EQ(d.paperSize, 1); }},
      {24, "paper fields applied",
       [](const TerDocument& d) {
         EXPECT_EQ(d.paperSize, 9);
         EXPECT_DOUBLE_EQ(d.paperWidth, 11906 / 1440.0);
         EXPECT_DOUBLE_EQ(d.paperHeight, 16838 / 1440.0);
       }},
  };
  // The same document goes through every row; only the encoding changes, so a difference in the
  // result comes from the version.
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + ": " + c.what);
    CollectingDocument doc;
    auto block = std::make_shared<const std::string>(EncodeOld(BaseDocument(), c.version));
    ASSERT_EQ(LoadDocumentFromBlock(doc, block, "", false), 1);
    // A clean load reports nothing. The first message is streamed only when the expectation fails,
    // so the index is not evaluated on an empty list.
    EXPECT_TRUE(doc.messages.empty()) << doc.messages[0].text;
    EXPECT_EQ(doc.formatAsRead, kFormatNative);
    ASSERT_EQ(doc.lines.size(), 2u);
    EXPECT_EQ(doc.lines[0].text, "Hello\x15");
    // The first line has a single id in every version, whether its count took one byte or four.
    EXPECT_TRUE(doc.lines[0].compacted);
    EXPECT_EQ(doc.lines[0].format, 1);
    ASSERT_EQ(doc.fonts.size(), 3u);
    EXPECT_EQ(doc.fonts[1].typeface, "Times");
    EXPECT_EQ(doc.fonts[1].pointSize, 12);
    EXPECT_EQ(doc.fonts[1].textColour, 0xFFu);
    EXPECT_EQ(doc.ReadVersion(), c.version);
    c.check(doc);
  }
}

// The oldest layout is 34 bytes: one style byte, two bytes of point size and 31 bytes of typeface.
// Version 12 is used because it also has one-byte ids and a one-byte font count.
TEST(NativeReader, OldestFontRecordsAfterBE) {
  OldDocument d = BaseDocument();
  std::string f0(34, '\0'), f1(34, '\0');
  f0[1] = 10;
  Put(f0, 3, "Arial");
  // The picture bit is set on purpose: a reader that believed it would look for a picture block
  // and lose its place in the bytes.
  f1[0] = static_cast<char>(kStyleItalic | kStylePicture);
  f1[1] = 14;
  Put(f1, 3, "Courier");
  d.oldestFonts = {f0, f1, f0};
  d.lines[1].ids = {1, 1, 1};
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 12)), "", false), 1);
  EXPECT_TRUE(doc.messages.empty());
  ASSERT_GE(doc.fonts.size(), 2u);
  const FontRecord& f = doc.fonts[1];
  EXPECT_EQ(f.typeface, "Courier");
  EXPECT_EQ(f.pointSize, 14);
  EXPECT_EQ(f.style, kStyleItalic);  // no picture block follows these records
  // Fields these records do not hold must come from DefaultFont.
  EXPECT_EQ(f.textColour, 0u);
  EXPECT_EQ(f.backColour, kNoColour);
  EXPECT_EQ(f.charStyle, 1);
  EXPECT_EQ(doc.lines[1].formats, (std::vector<uint16_t>{1, 1, 1}));
}

// Ends the list in front of each of the tables from rows to tags. With table 0 no rows are read
// and the single entry of the fresh document stays; from 1 on both stored rows are there. The loop
// stops at 5, so the tags keep their one entry throughout.
TEST(NativeReader, TablesMayEndWithBAAfterTheSections) {
  for (int table = 0; table < 6; ++table) {
    SCOPED_TRACE(table);
    OldDocument d = BaseDocument();
    d.endBeforeTable = table;
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
    // Silence shows that the closing byte was consumed once: a second read would have shifted the
    // trailer and brought a message.
    EXPECT_TRUE(doc.messages.empty());
    EXPECT_EQ(doc.rows.size(), table > 0 ? 2u : 1u);
    EXPECT_EQ(doc.tags.size(), table > 5 ? 2u : 1u);
    EXPECT_EQ(doc.paperSize, 9);
  }
}

// Loads from a block, so a lone CR ends a line, unlike in a file. Each line of plain text gains a
// paragraph end, 0x15, even an empty one.
TEST(NativeReader, PlainTextCases) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    int format;
    bool crlf;
  };
  // With no break in 300 characters the line is cut at the stored line length, giving 298 and 2,
  // and both pieces get a paragraph end.
  std::string longLine(300, 'x');
  std::string shortTrailer = std::string("text\r\n") + kSignature + "\r\n";
  const std::vector<Case> cases = {
      {"", {""}, kFormatNative, true},
      {"abc", {"abc\x15"}, kFormatText, true},
      {"one\r\ntwo\r\n", {"one\x15", "two\x15"}, kFormatText, true},
      {"one\rtwo\r", {"one\x15", "two\x15"}, kFormatText, false},
      {"a\r\n\r\nb", {"a\x15", "\x15", "b\x15"}, kFormatText, true},
      {longLine, {std::string(298, 'x') + "\x15", "xx\x15"}, kFormatText, true},
      // Shorter than a trailer: plain text, the signature still ends the text.
      {shortTrailer, {"text\x15"}, kFormatText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(c.bytes), "", false), 1);
    std::vector<std::string> got;
    for (const TerLine& l : doc.lines) got.push_back(l.text);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(doc.formatAsRead, c.format);
    EXPECT_EQ(doc.crlf, c.crlf);
    EXPECT_TRUE(doc.messages.empty());
  }
}

TEST(NativeReader, BadTrailerOrMissingSignatureReadsAsText) {
  TerDocument source;
  source.lines[0].text = "hi\x15";
  std::string good = *SaveDocumentToBlock(source);
  // The last 602 bytes do not begin with 0xBA 0x28: plain text, the signature ends it.
  std::string bad = good;
  // Changes the second byte of the trailer, so ReadFileInfo no longer accepts the block.
  bad[bad.size() - kFileInfoSize + 1] = 0x29;
  CollectingDocument plain;
  ASSERT_EQ(LoadDocumentFromBlock(plain, std::make_shared<const std::string>(bad), "", false), 1);
  EXPECT_EQ(plain.formatAsRead, kFormatText);
  ASSERT_EQ(plain.lines.size(), 1u);
  // The stored line already ended in 0x15 and, read as plain text, gets another one.
  EXPECT_EQ(plain.lines[0].text, "hi\x15\x15");
  // A valid trailer without the signature line: the formatting shows as text lines.
  std::string noSig = good;
  // With its first character replaced, the signature line is ordinary text and the loop runs on
  // into the binary part. The trailer is still valid, so no extra paragraph end is added to the
  // lines.
  noSig.replace(noSig.find(kSignature), 1, "#");
  CollectingDocument text;
  ASSERT_EQ(LoadDocumentFromBlock(text, std::make_shared<const std::string>(noSig), "", false), 1);
  EXPECT_EQ(text.formatAsRead, kFormatText);
  EXPECT_GT(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0].text, "hi\x15");
  EXPECT_EQ(text.lines[1].text[0], '#');
  EXPECT_TRUE(text.messages.empty());
  // An RTF header wins over a valid trailer.
  std::string rtf = "{\\rtf1 x\\par}" + good;
  CollectingDocument r;
  ASSERT_EQ(LoadDocumentFromBlock(r, std::make_shared<const std::string>(rtf), "", false), 1);
  EXPECT_EQ(r.formatAsRead, kFormatRtf);
}

// Covers both ways an id is stored: 450 in a compacted line goes through FormatId, while 451 in a
// full line is corrected later against the font table.
TEST(NativeReader, FormatIdsAbove449AndFontTablesAbove450) {
  OldDocument d = BaseDocument();
  d.lines[0].ids = {450};
  d.lines[1].ids = {2, 451, 449};
  OldFont plain{FontImage({{4, 10}, {64, 0xFFFFFF}, {80, 1}}, "Plain"), "", ""};
  while (d.fonts.size() < 451) d.fonts.push_back(plain);
  // Record 449 is the last one that fits and gets its own name, which shows that the 451st was
  // dropped and not an earlier one.
  d.fonts[449].record = FontImage({{4, 30}, {64, 0xFFFFFF}, {80, 1}}, "Last");
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_EQ(doc.fonts.size(), kMaxFonts);
  EXPECT_EQ(doc.lines[0].format, 0);
  EXPECT_EQ(doc.lines[1].formats, (std::vector<uint16_t>{2, 0, 449}));
  EXPECT_EQ(doc.fonts[449].typeface, "Last");
  // The tables behind the 451st record still read.
  EXPECT_EQ(doc.paras[1].leftIndent, 100);
  EXPECT_EQ(doc.tags.size(), 2u);
}

// An id past the font table reads as 0 wherever in a line it stands, and a font stays in use
// while any character shows it: over a stretch of characters, among others, at the line's end.
TEST(NativeReader, IdsAnywhereInALineAreHeldToTheFontTable) {
  constexpr size_t kLength = 40;
  struct Case {
    const char* what;
    size_t from, to;  // the characters [from, to) carry id, the others font 1
    uint16_t id;
  };
  // The table has three fonts, so 7, 300 and 3 are past it, and 3 is the first id that is. Id 2 is
  // valid and names the picture font, which no other character of the document uses.
  for (Case c : {Case{"past the table over sixteen characters", 16, 32, 7},
                 Case{"past the table over the second half of sixteen characters", 24, 32, 7},
                 Case{"past the table on one character among others", 20, 21, 300},
                 Case{"past the table on the last character", kLength - 1, kLength, 3},
                 Case{"the picture font over sixteen characters", 16, 32, 2},
                 Case{"the picture font on the last character", kLength - 1, kLength, 2}}) {
    OldDocument d = BaseDocument();
    OldLine& line = d.lines[1];
    line.text.assign(kLength, 'a');
    // Three tags would no longer match a line of 40 characters, and the reader would report the
    // count.
    line.tags.clear();
    line.ids.assign(kLength, 1);
    for (size_t i = c.from; i < c.to; ++i) line.ids[i] = c.id;
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1)
        << c.what;
    EXPECT_TRUE(doc.messages.empty()) << c.what;
    std::vector<uint16_t> want(kLength, 1);
    // Only the changed stretch may differ: ids below 3 stay, others become 0, and the neighbours
    // keep font 1.
    for (size_t i = c.from; i < c.to; ++i) want[i] = c.id < 3 ? c.id : 0;
    EXPECT_EQ(doc.lines[1].formats, want) << c.what;
    ASSERT_EQ(doc.fonts.size(), 3u) << c.what;
    // Font 0 counts as used even in the cases where no character shows it.
    EXPECT_TRUE(doc.fonts[0].inUse) << c.what;
    EXPECT_EQ(doc.fonts[2].inUse, c.id == 2) << c.what;
    // A font out of use is reset to the default, so its image must be gone as well.
    EXPECT_EQ(doc.fonts[2].picture.image, c.id == 2 ? "IMGB" : "") << c.what;
  }
}

TEST(NativeReader, UnusedFontsAreDropped) {
  OldDocument d = BaseDocument();
  // A single id stands for the whole line, so every character now shows font 1.
  d.lines[1].ids = {1};  // the picture font 2 is no longer shown
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  ASSERT_EQ(doc.fonts.size(), 3u);
  EXPECT_TRUE(doc.fonts[1].inUse);
  EXPECT_FALSE(doc.fonts[2].inUse);
  // The slot itself remains, which keeps the table at three entries and the other ids valid.
  EXPECT_EQ(doc.fonts[2], DefaultFont());
}

// Each damage planted at a known offset of the document: the message in the system's words, and
// the trace at the planted offset.
TEST(NativeReader, MissingDataIsReportedAndWhatWasReadStays) {
  // The monitor has to be listening, and the environment has to point to it, before the first
  // document is loaded.
  const std::string monitorPath = testenv::MakeTempDir("native-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  struct Case {
    const char* what;
    // Plants the damage and gives its offset.
    std::function<size_t(std::string&, size_t cfmt)> damage;
    Message message;
  };
  // In the first case 7 is neither 1, the compacted form, nor 6, the length of the line, so the
  // count itself is the damaged place.
  const std::vector<Case> cases = {
      {"count differs from the line", [](std::string& b, size_t at) { b[at] = 7; return at; },
       {"ReadCfmt", "Some Character Formatting data missing."}},
      {"wrong font separator",
       [](std::string& b, size_t) {
         // Searches for the separator followed by the count of 3 in two bytes. The explicit length
         // is needed because the pattern ends in a zero byte.
         const size_t at = b.find(std::string("\xBF\x03\x00", 3), 0);
         b[at] = 0x11;
         return at;
       },
       {"ReadCfmt", "Font Table Incomplete!"}},
      {"no trailer byte",
       [](std::string& b, size_t) {
         // The byte that closes the tables stands directly in front of the trailer block.
         const size_t at = b.size() - kFileInfoSize - 1;
         b[at] = 0x00;
         return at;
       },
       {"ReadCfmt", "File Information data missing."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = EncodeOld(BaseDocument(), 25);
    // The binary section starts behind the signature and its CR LF, hence the 2.
    size_t cfmt = bytes.find(kSignature) + kSignatureSize + 2;
    const size_t planted = c.damage(bytes, cfmt);
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(bytes), "", false), 1);
    ASSERT_FALSE(doc.messages.empty());
    // Only the first message is compared, since one damaged place can make later tables fail too.
    EXPECT_EQ(doc.messages[0], c.message);
    EXPECT_EQ(doc.lines.size(), 2u);
    EXPECT_EQ(doc.lines[0].text, "Hello\x15");
    // One trace a message, the first for the first message.
    std::vector<std::string> traced;
    while (std::optional<std::string> t = monitor.ReceiveTextFrom("Stored document: ")) traced.push_back(*t);
    ASSERT_EQ(traced.size(), doc.messages.size());
    const std::string expected = "Stored document: " + c.message.caption + " \"" + c.message.text +
                                 "\": damaged at offset " + std::to_string(planted) + " (";
    EXPECT_EQ(traced[0].substr(0, expected.size()), expected);
  }
}

TEST(NativeReader, SectionBreakLinesAreAttached) {
  OldDocument d = BaseDocument();
  std::string s1 = d.sections[0];
  Put(s1, 32, U32(0));
  d.sections.push_back(s1);
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_EQ(doc.lines[0].breakKind, kBreakSection);
  EXPECT_EQ(doc.lines[0].breakSection, 1);
  EXPECT_EQ(doc.sections[1].firstLine, 0);
  EXPECT_EQ(doc.sections[0].firstLine, 1);
  // A section that names no line fails the read.
  Put(d.sections[1], 32, U32(5));
  CollectingDocument bad;
  EXPECT_EQ(LoadDocumentFromBlock(bad, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 0);
  ASSERT_EQ(bad.messages.size(), 1u);
  EXPECT_EQ(bad.messages[0].text, "Invalid Section Data Encountered!");
}

// ----- the bounds this reader keeps ---------------------------------------------------------

TEST(NativeReaderBounds, LineCellAndFrameIdsAreHeldToTheirTables) {
  OldDocument d = BaseDocument();
  // Both tables have two entries, so 7 and 900 are out of range and must fall back to 0.
  d.lines[1].cell = 7;
  d.lines[1].frame = 900;
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_EQ(doc.lines[1].cell, 0u);
  EXPECT_EQ(doc.lines[1].frame, 0u);
}

TEST(NativeReaderBounds, StyleTabAndBulletIdsInRecordsAreHeldToTheirTables) {
  OldDocument d = BaseDocument();
  d.paras[1] = Rec(72, {{16, 5}, {20, 9}, {48, 40}});
  // Style 33 falls back to 1, not to 0, while frame 4 falls back to 0.
  d.fonts[1].record = FontImage({{4, 12}, {80, 33}, {96, 4}}, "Times");
  Put(d.styles[0], 152, U32(12));
  // As a signed number this is negative, which exercises the lower bound of the check and not only
  // the upper one.
  Put(d.styles[0], 176, U32(0x80000000));
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_EQ(doc.paras[1].tabId, 0);
  EXPECT_EQ(doc.paras[1].bulletId, 0);
  EXPECT_EQ(doc.paras[1].styleId, 0);
  EXPECT_EQ(doc.fonts[1].charStyle, 1);
  EXPECT_EQ(doc.fonts[1].frameId, 0);
  EXPECT_EQ(doc.styles[0].tabId, 0);
  EXPECT_EQ(doc.styles[0].bulletId, 0);
}

TEST(NativeReaderBounds, TabStopsAreHeldToTwenty) {
  OldDocument d = BaseDocument();
  // The record has room for a fixed number of stops, so a count of 1000 has to be cut to
  // kMaxTabStops.
  Put(d.tabs[0], 0, U32(1000));
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_EQ(doc.tabs[0].count, kMaxTabStops);
}

TEST(NativeReaderBounds, AnimationChainsStopAtACycle) {
  OldDocument d = BaseDocument();
  // Font 2 and a second frame, font 3, name each other as the next frame.
  d.fonts[2].animation = U32(1) + Rec(52, {{0, 2}, {4, 3}});
  OldFont frame = d.fonts[2];
  frame.animation = U32(1) + Rec(52, {{0, 2}, {4, 2}});
  d.fonts.push_back(frame);
  d.fonts.push_back(frame);  // font 4: nobody shows it and no chain reaches it
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  EXPECT_TRUE(doc.fonts[3].inUse);
  EXPECT_FALSE(doc.fonts[4].inUse);
}

// Each size is far larger than the document, so the read must fail with the message of its table
// while the load still returns 1 and the two text lines stay.
TEST(NativeReaderBounds, StoredSizesAreCheckedAgainstTheBytesLeft) {
  struct Case {
    const char* what;
    std::function<void(OldDocument&)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"image size", [](OldDocument& d) { Put(d.fonts[2].picture, 8, U32(0xFFFFFFF0)); }, "Font Table Incomplete!"},
      {"link name length",
       [](OldDocument& d) { Put(d.fonts[2].record, 88, U32(0x7FFFFFFF)); }, "Font Table Incomplete!"},
      {"object size",
       [](OldDocument& d) {
         // Kind and size must both be set, because the object bytes are read only when neither is
         // 0.
         Put(d.fonts[2].record, 56, U32(1));
         Put(d.fonts[2].record, 60, U32(0xFFFFFFFF));
       },
       "Font Table Incomplete!"},
      {"tag name length",
       [](OldDocument& d) { d.tags[1] = Rec(28, {}) + U32(0xFFFFFF00) + "bm"; },
       "Tag Table data missing or tag table allocation error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OldDocument d = BaseDocument();
    c.damage(d);
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
    ASSERT_FALSE(doc.messages.empty());
    EXPECT_EQ(doc.messages[0].text, c.message);
    EXPECT_EQ(doc.lines.size(), 2u);
  }
}

// A count of 0xFFFFFFFF must not reserve memory up front: records are taken one by one until the
// bytes run out or no longer fit, and the table is then reported.
TEST(NativeReaderBounds, TableCountsBeyondTheBytesReadWhatIsThere) {
  struct Case {
    const char* what;
    std::string firstRecord;  // the start of the table's first record, behind its separator and count
    const char* message;
  };
  const Case cases[] = {
      {"paragraphs", Rec(16, {{12, 0x400}}), "Paragraph Table data missing."},
      {"styles", Rec(4, {{0, 1}}) + "Normal", "Style Table data missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = EncodeOld(BaseDocument(), 25);
    size_t at = bytes.find(c.firstRecord);
    ASSERT_NE(at, std::string::npos);
    // One separator byte and a four-byte count precede the first record, so a real match cannot
    // start before offset 5.
    ASSERT_GE(at, 5u);
    bytes.replace(at - 4, 4, U32(0xFFFFFFFF));
    CollectingDocument doc;
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(bytes), "", false), 1);
    ASSERT_FALSE(doc.messages.empty());
    EXPECT_EQ(doc.messages[0].text, c.message);
    EXPECT_EQ(doc.lines.size(), 2u);
  }
}

TEST(NativeReaderBounds, FormatIdsPastTheFontTableReadAsZero) {
  OldDocument d = BaseDocument();
  d.lines[0].ids = {300};
  // Id 3 is the first one past a table of three fonts, so it checks the exact edge; 300 does the
  // same for a compacted line, far beyond it.
  d.lines[1].ids = {2, 3, 1};
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(EncodeOld(d, 25)), "", false), 1);
  ASSERT_EQ(doc.fonts.size(), 3u);
  EXPECT_EQ(doc.lines[0].format, 0);
  EXPECT_EQ(doc.lines[1].formats, (std::vector<uint16_t>{2, 0, 1}));
}

}  // namespace
}  // namespace richtext
