/*
 * Feeds short RTF texts to the reader and checks the document model that comes out. Most go in
 * through LoadDocumentFromBlock, so the choice of format is tested along with the reading; the
 * flood of bare rows calls RtfRead directly. Results are compared on two levels: the stored lines,
 * byte for byte, and the font, paragraph, tab, bullet, cell and row records that lines and bytes
 * reach by index. Unless a line was cut for its length, it ends in a control byte: 0x15 for a
 * paragraph, 0x13 for a cell, 0x12 for a row, 0x0F for a line break, 0x0C for a page break.
 */
#include "richtext/RtfReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "richtext/NativeReader.h"
#include "testsupport/BoundedChild.h"
#include "richtext/testing/DocTesting.h"

namespace richtext {
namespace {

using doctesting::CollectingDocument;

// The line yields an index for the byte at ch, and d.fonts holds the record. Pictures are looked
// up the same way, because a picture is one byte of text whose font record carries the image.
const FontRecord& FontOf(const TerDocument& d, size_t line, size_t ch) {
  return d.fonts[d.lines[line].FormatAt(ch)];
}
// Paragraph formats hang on the stored line, one index for the whole of it.
const ParaRecord& ParaOf(const TerDocument& d, size_t line) { return d.paras[d.lines[line].para]; }

// The lines must match in number, order and bytes, control bytes included. The check looks at the
// records behind them and stays null where the text alone settles the case.
struct RtfCase {
  const char* what;
  std::string rtf;
  std::vector<std::string> lines;
  std::function<void(const TerDocument&)> check;
};

// A 2 x 1 bitmap of one bit per pixel: a 40-byte header, two colours, one padded row.
std::string SmallDibHex() {
  // The numbers are little-endian: 28000000 is 40, the size of the header, then come width 2 and
  // height 1. The row needs two bits and is padded to four bytes, 80000000.
  return "28000000" "02000000" "01000000" "0100" "0100" "00000000" "04000000" "00000000" "00000000"
         "02000000" "00000000" "00000000" "ffffff00" "80000000";
}

TEST(RtfReader, SmallTextsAndTheModelsTheyGive) {
  const std::vector<RtfCase> cases = {
      {"fonts, sizes, styles and colours",
       "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
       "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
       "\\f1\\fs28\\b Bold\\b0\\i it\\i0\\ul u\\ulnone\\uldb d\\plain\\strike s\\strike0\\super p\\sub b\\nosupersub"
       "\\cf1\\cb2 c\\par}",
       {"Bolditudspbc\x15"},
       [](const TerDocument& d) {
         EXPECT_EQ(FontOf(d, 0, 0).typeface, "Times New Roman");
         // \fs counts half points, so 28 gives 14.
         EXPECT_EQ(FontOf(d, 0, 0).pointSize, 14);
         EXPECT_EQ(FontOf(d, 0, 0).style, kStyleBold);
         EXPECT_EQ(FontOf(d, 0, 4).style, kStyleItalic);
         EXPECT_EQ(FontOf(d, 0, 6).style, kStyleUnderline);
         EXPECT_EQ(FontOf(d, 0, 7).style, kStyleDoubleUnderline);
         EXPECT_EQ(FontOf(d, 0, 8).style, kStyleStrike);
         // \plain has undone \f1, \fs28 and the underline: the text is back in font 0, at 10
         // points.
         EXPECT_EQ(FontOf(d, 0, 8).typeface, "Arial");
         EXPECT_EQ(FontOf(d, 0, 8).pointSize, 10);
         EXPECT_EQ(FontOf(d, 0, 9).style, kStyleSuperscript);
         EXPECT_EQ(FontOf(d, 0, 10).style, kStyleSubscript);
         // The colour table starts with an empty entry, so \cf1 is the red one. Red sits in the
         // low byte of a stored colour and blue in the third, hence 0x0000FF for red and 0xFF0000
         // for blue.
         EXPECT_EQ(FontOf(d, 0, 11).textColour, 0x0000FFu);
         EXPECT_EQ(FontOf(d, 0, 11).backColour, 0xFF0000u);
       }},
      {"hidden text", "{\\rtf1 a{\\v hid}b\\par}", {"ahidb\x15"},
       [](const TerDocument& d) {
         EXPECT_EQ(FontOf(d, 0, 1).style, kStyleHidden);
         // The closing brace brings back the format from before the group, so b is plain although
         // no \v0 was read.
         EXPECT_EQ(FontOf(d, 0, 4).style, 0u);
       }},
      {"escapes, unicode and code pages",
       "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\u8364?\\uc2\\u8212xx\\u20013?? \\{\\}\\\\\\~\\par}",
       {"caf\xe9 \x80\x97? {}\\\xa0\x15"}, nullptr},
      {"unknown starred destinations and skipped groups",
       "{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown{x}y}text\\par}",
       {"text\x15"}, nullptr},
      {"paragraph formats",
       "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360 one\\par\\pard\\qj two\\par\\pard three\\par}",
       {"one\x15", "two\x15", "three\x15"},
       [](const TerDocument& d) {
         const ParaRecord& p = ParaOf(d, 0);
         EXPECT_EQ(p.flags, kParaCentred);
         EXPECT_EQ(p.leftIndent, 720);
         EXPECT_EQ(p.rightIndent, 360);
         EXPECT_EQ(p.firstIndent, -360);
         EXPECT_EQ(p.spaceBefore, 120);
         EXPECT_EQ(p.spaceAfter, 240);
         EXPECT_EQ(p.lineSpacing, 360);
         EXPECT_EQ(ParaOf(d, 1).flags, kParaJustified);
         EXPECT_EQ(ParaOf(d, 2).flags, kParaLeft);
         // \pard clears what earlier paragraphs set; without that the 720 of the first one would
         // show here.
         EXPECT_EQ(ParaOf(d, 2).leftIndent, 0);
       }},
      {"tab stops with leaders",
       "{\\rtf1\\pard\\tx720\\tqr\\tldot\\tx2880\\tqc\\tlhyph\\tx4000\\tqdec\\tlul\\tx5000 a\\tab b\\par}",
       {"a\tb\x15"},
       [](const TerDocument& d) {
         // The paragraph holds only the index of its set of stops; the positions, kinds and
         // leaders stand side by side in one tab record.
         const TabRecord& t = d.tabs[static_cast<size_t>(ParaOf(d, 0).tabId)];
         ASSERT_EQ(t.count, 4u);
         EXPECT_EQ(t.position[0], 720);
         EXPECT_EQ(t.position[1], 2880);
         // Kinds are 0 for left, 1 for right, 2 for centred and 3 for decimal. The words in front
         // of a \tx describe that stop: \tqr and \tldot belong to 2880, not to 720.
         EXPECT_EQ((std::vector<int32_t>{t.kind[0], t.kind[1], t.kind[2], t.kind[3]}),
                   (std::vector<int32_t>{0, 1, 2, 3}));
         EXPECT_EQ((std::vector<int>{t.leader[0], t.leader[1], t.leader[2], t.leader[3]}),
                   (std::vector<int>{0, 1, 2, 4}));
       }},
      {"bullets",
       "{\\rtf1{\\fonttbl{\\f2 Wingdings;}}{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'a7}}item\\par}",
       {"item\x15"},
       [](const TerDocument& d) {
         // The \pntext group holds the bullet as plain text for readers that don't know \pn. It
         // must be dropped, or the line would start with 0xB7 and a tab; the bullet comes from the
         // \pn group instead.
         const ParaRecord& p = ParaOf(d, 0);
         EXPECT_TRUE(p.flags & kParaBullet);
         const BulletRecord& b = d.bullets[static_cast<size_t>(p.bulletId)];
         EXPECT_EQ(b.isBullet, 1u);
         EXPECT_EQ(b.font, 2);
         EXPECT_EQ(b.character, 0xA7);
       }},
      {"numbering",
       "{\\rtf1{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart3{\\pntxtb (}{\\pntxta )}}first\\par}",
       {"first\x15"},
       [](const TerDocument& d) {
         // Bullets and numbers share one record type, told apart by isBullet. The space that ends
         // \pntxtb is not part of the text before the number, so that is the bracket alone.
         const BulletRecord& b = d.bullets[static_cast<size_t>(ParaOf(d, 0).bulletId)];
         EXPECT_EQ(b.isBullet, 0u);
         EXPECT_EQ(b.numberStyle, 1);
         EXPECT_EQ(b.start, 3);
         EXPECT_EQ(b.before, '(');
         EXPECT_EQ(b.after, ')');
       }},
      {"a table",
       "{\\rtf1\\trowd\\trgaph108\\trleft100\\cellx1000\\cellx3000\\intbl A\\cell B\\cell\\row\\pard after\\par}",
       {"A\x13", "B\x13", "\x12", "after\x15"},
       [](const TerDocument& d) {
         uint32_t a = d.lines[0].cell, b = d.lines[1].cell;
         // Cell index 0 means that a line is outside any table, as the last check of this case
         // shows. A failed ASSERT leaves just this lambda, so the later cases still run.
         ASSERT_NE(a, 0u);
         EXPECT_EQ(b, a + 1);
         EXPECT_EQ(d.cells[a].left, 100);
         // \cellx gives right edges, so widths are differences: 1000 - 100 = 900 for A and 3000 -
         // 1000 = 2000 for B.
         EXPECT_EQ(d.cells[a].width, 900);
         EXPECT_EQ(d.cells[b].left, 1000);
         EXPECT_EQ(d.cells[b].width, 2000);
         EXPECT_EQ(d.cells[a].nextCell, static_cast<int32_t>(b));
         const RowRecord& row = d.rows[static_cast<size_t>(d.cells[a].rowId)];
         EXPECT_EQ(row.firstCell, static_cast<int32_t>(a));
         EXPECT_EQ(row.lastCell, static_cast<int32_t>(b));
         EXPECT_EQ(row.gap, 108);
         // The end of a row is a line of its own after the cells, and it carries the break kind;
         // the cell lines have none.
         EXPECT_EQ(d.lines[2].breakKind, kBreakRowEnd);
         EXPECT_EQ(d.lines[0].breakKind, 0u);
         EXPECT_EQ(d.lines[3].cell, 0u);
       }},
      {"vertical merges",
       "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell C\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell D\\cell\\row}",
       {"A\x13", "B\x13", "\x12", "\x13", "C\x13", "\x12", "\x13", "D\x13", "\x12"},
       [](const TerDocument& d) {
         const CellRecord& head = d.cells[d.lines[0].cell];
         // One \clvmgf cell and the two \clvmrg cells below it make a span of 3. The continuing
         // cells keep their own lines, empty but for 0x13, so each row still has two cells.
         EXPECT_EQ(head.rowSpan, 3);
         EXPECT_TRUE(d.cells[d.lines[3].cell].flags & kCellMergedContinue);
         EXPECT_FALSE(d.cells[d.lines[4].cell].flags & kCellMergedContinue);
         EXPECT_EQ(d.rows[static_cast<size_t>(d.cells[d.lines[3].cell].rowId)].prevRow,
                   d.cells[d.lines[0].cell].rowId);
       }},
      {"a bitmap, a metafile, an enhanced metafile, a PNG and a JPEG",
       "{\\rtf1 x{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal300\\pichgoal150 " + SmallDibHex() +
           "}{\\pict\\wmetafile8\\picwgoal200\\pichgoal100 0102 0304}{\\pict\\emfblip 0a0b}{\\pict\\pngblip 89504e47}"
           "{\\pict\\jpegblip\\picw4\\pich2 ffd8ffe0}\\par}",
       {"x\x01\x01\x01\x01\x01\x15"},
       [](const TerDocument& d) {
         // Byte 0 is the x, so the five pictures are bytes 1 to 5, in the order of the text.
         const FontRecord& dib = FontOf(d, 0, 1);
         EXPECT_EQ(dib.style, kStylePicture);
         EXPECT_EQ(dib.pictureKind, 0);
         // The info part is the 40-byte header with its two palette entries of four bytes; the
         // pixels are kept apart in image.
         EXPECT_EQ(dib.picture.info.size(), 48u);
         // The length is given because the pixels contain zero bytes, at which a plain literal
         // would end.
         EXPECT_EQ(dib.picture.image, std::string("\x80\0\0\0", 4));
         EXPECT_EQ(dib.picture.widthPt, 15u);
         // Goal sizes are in twips, 20 to the point: 300 gives 15, and 150 gives 7.5, which is cut
         // to 7.
         EXPECT_EQ(dib.picture.heightPt, 7u);
         const FontRecord& wmf = FontOf(d, 0, 2);
         EXPECT_EQ(wmf.pictureKind, 1);
         // The space between the hex digits is skipped, so 0102 0304 gives four bytes.
         EXPECT_EQ(wmf.picture.image, "\x01\x02\x03\x04");
         EXPECT_EQ(FontOf(d, 0, 3).pictureKind, 9);
         EXPECT_EQ(FontOf(d, 0, 3).picture.image, "\x0a\x0b");
         // PNG and JPEG pictures keep their compressed bytes for the display to decode.
         EXPECT_EQ(FontOf(d, 0, 4).pictureKind, kPicturePng);
         EXPECT_EQ(FontOf(d, 0, 4).picture.image, "\x89PNG");
         EXPECT_EQ(FontOf(d, 0, 5).pictureKind, kPictureJpeg);
         EXPECT_EQ(FontOf(d, 0, 5).picture.image, "\xff\xd8\xff\xe0");
         EXPECT_EQ(FontOf(d, 0, 5).picture.widthPt, 3u);  // four pixels, 15 twips each
       }},
      {"field results",
       "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt {\\ul here}}} now\\par}",
       {"see here now\x15"},
       [](const TerDocument& d) { EXPECT_EQ(FontOf(d, 0, 4).style, kStyleUnderline); }},
      {"line and page breaks", "{\\rtf1 a\\line b\\page c}", {"a\x0f" "b\x0c" "c\x15"}, nullptr},
      {"unbalanced and cut texts", "{\\rtf1 {\\b open", {"open\x15"}, nullptr},
      {"long paragraphs are stored in lines of 298 bytes",
       "{\\rtf1 " + std::string(400, 'w') + "\\par}", {std::string(298, 'w'), std::string(102, 'w') + "\x15"},
       nullptr},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.what);
    CollectingDocument doc;
    ASSERT_TRUE(IsRtf(c.rtf));
    // An ASSERT that fails here ends the whole test, so the cases after it are not run; the EXPECT
    // checks below let the loop go on.
    ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(c.rtf), "", false), 1);
    EXPECT_EQ(doc.formatAsRead, kFormatRtf);
    std::vector<std::string> got;
    for (const TerLine& l : doc.lines) got.push_back(l.text);
    EXPECT_EQ(got, c.lines);
    for (const TerLine& l : doc.lines) {
      // The case of 400 letters meets this limit: 298 go into the first line, which has no control
      // byte, and 102 with the paragraph mark into the second.
      EXPECT_LE(l.text.size(), kStoredLineBytes);
      // A line that is not compacted holds one format index for each byte of text, so the two
      // sizes must agree.
      if (!l.compacted) {
        EXPECT_EQ(l.formats.size(), l.text.size());
      }
    }
    if (c.check) c.check(doc);
  }
}

TEST(RtfReader, OnlyAnOpeningBraceAndRtfMakeRtf) {
  // White space before the brace is allowed, but the last check below shows that none may stand
  // between the brace and the control word.
  EXPECT_TRUE(IsRtf("  \r\n{\\rtf1}"));
  EXPECT_FALSE(IsRtf("{\\rt"));
  EXPECT_FALSE(IsRtf("x{\\rtf1}"));
  EXPECT_FALSE(IsRtf("{ \\rtf1}"));
}

TEST(RtfReader, DeepNestingAndHugeBinaryClaimsStayBounded) {
  // The b lies 5000 groups deep and is lost, but its closing braces must still be counted, or the
  // c would not be back in the outer group.
  std::string deep = "{\\rtf1 a" + std::string(5000, '{') + "b" + std::string(5000, '}') + "c}";
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(deep), "", false), 1);
  // What lies past the nesting limit is read over; the text around it stays.
  EXPECT_EQ(doc.lines[0].text, "ac\x15");
  // The \bin count claims four thousand million bytes, more than a signed 32-bit number holds,
  // while only a few characters follow. The load must still succeed and give one line.
  std::string bin = "{\\rtf1 {\\pict\\wmetafile8\\bin4000000000 ab}";
  CollectingDocument pict;
  ASSERT_EQ(LoadDocumentFromBlock(pict, std::make_shared<const std::string>(bin), "", false), 1);
  EXPECT_EQ(pict.lines.size(), 1u);
}

// 800 KB of bare \row after a row of 64 cells: each would repeat the 64 cell records, 12.8 million
// in all. The document's table records stay bounded, and the text around them is kept.
TEST(RtfReader, BareRowsRepeatedDoNotMakeMillionsOfCells) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  testenv::ExpectWithinBounds(384ull << 20, 30, [] {
    std::string rtf = "{\\rtf1 before\\par\\trowd";
    for (int i = 1; i <= 64; ++i) rtf += "\\cellx" + std::to_string(i * 100);
    rtf += "\\intbl x\\cell";
    for (int i = 0; i < 160000; ++i) rtf += "\\row ";
    rtf += "\\pard after\\par}";
    TerDocument doc;
    RtfRead(doc, rtf);
    // The return value tells which check failed: 2 for too many table records, 3 for lost text.
    if (doc.cells.size() > 100000 || doc.rows.size() > 100000) return 2;
    // The last line shows that reading went on to the end after the table records reached their
    // bound.
    if (doc.lines.front().text != "before\x15" || doc.lines.back().text != "after\x15") return 3;
    return 0;
  });
}

// Code pages: the document's (\ansicpg), a font's character set (\fcharset) and characters by
// number that only another page has. Bytes stay as written; the font says how they read.
TEST(RtfReader, BytesKeepTheCodePageTheirFontNames) {
  // Character set 0 leaves the document's page 1250 in force, while 204 means 1251 and 161 means
  // 1253.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times;}"
      "{\\f2\\fcharset161 Greek;}{\\f3\\fcharset2 Symbol;}}"
      "\\f0 \\'e8\\f1 \\'c6\\f2 \\'c1\\f0\\u1078?\\u269?\\par}";
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(rtf), "", false), 1);
  ASSERT_EQ(doc.lines.size(), 1u);
  // Cyrillic small zhe has no byte in 1250: it takes 1251's (0xE6); c with caron is 1250's 0xE8.
  EXPECT_EQ(doc.lines[0].text, "\xE8\xC6\xC1\xE6\xE8\x15");
  // One page for each byte of the line. The fourth byte is in font 0 yet has page 1251, and the
  // fifth is back at 1250.
  const uint16_t pages[] = {1250, 1251, 1253, 1251, 1250};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(FontOf(doc, 0, i).codePage, pages[i]) << i;
  EXPECT_EQ(FontOf(doc, 0, 0).typeface, "Arial");
  // Borrowing another page for one character changes the code page in its font record but not the
  // typeface.
  EXPECT_EQ(FontOf(doc, 0, 3).typeface, "Arial");
  // Without \ansicpg the text is Windows-1252.
  CollectingDocument plain;
  ASSERT_EQ(LoadDocumentFromBlock(plain, std::make_shared<const std::string>("{\\rtf1 \\'e8\\par}"), "", false), 1);
  EXPECT_EQ(FontOf(plain, 0, 0).codePage, 1252);
}

}  // namespace
}  // namespace richtext
