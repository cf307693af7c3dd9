#include "richtext/NativeWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "richtext/DocumentAssembler.h"
#include "richtext/NativeReader.h"
#include "richtext/testing/DocTesting.h"

namespace richtext {
namespace {

using doctesting::CollectingDocument;
using doctesting::FloatBits;
using doctesting::Message;
using doctesting::Put;
using doctesting::Rec;
using doctesting::U16;
using doctesting::U32;

std::string Sep() { return std::string(1, static_cast<char>(0xBF)); }
std::string Sig() {
  std::string s(kSignature);
  s.append("\r\n");
  return s;
}

// The stored form of a new document, spelled out from the layout.
std::string EmptyDocumentBytes() {
  std::string b = "\r\n" + Sig();
  b += U32(1) + U16(0);                  // the compacted empty line
  b += Sep() + U32(0) + U32(1);         // one untagged line
  b += Sep() + U32(0) + U32(1);         // one line without lead bytes
  b += Sep() + U16(1);
  std::string font = Rec(120, {{4, 10}, {64, 0xFFFFFF}, {80, 1}});
  Put(font, 8, "Arial");
  b += font;
  b += Sep() + U32(0) + U32(0) + U32(0);
  b += Sep() + U32(1) + Rec(72, {{12, 0x400}, {52, 0xFFFFFF}});
  b += Sep() + U32(1) + Rec(184, {});
  std::string section = Rec(68, {{0, 1}, {4, FloatBits(1)}, {8, FloatBits(1)}, {12, FloatBits(1)},
                                 {16, FloatBits(1)}, {20, 1}, {24, FloatBits(0.5f)}, {36, 1}});
  Put(section, 52, U16(1));
  Put(section, 54, U32(FloatBits(0.5f)));
  Put(section, 58, U32(FloatBits(0.5f)));
  b += Sep() + U32(1) + section;
  b += Sep() + U32(1) + Rec(104, {{24, 0xFFFFFFFF}, {28, 0xFFFFFFFF}});
  b += Sep() + U32(1) + Rec(92, {{8, 0xFFFFFFFF}, {12, 0xFFFFFFFF}, {68, 1}, {72, 1}, {76, 0xFFFFFF}});
  b += Sep() + U32(1) + Rec(86, {{52, 0xFFFFFF}, {56, 1}});
  std::string normal = Rec(192, {{0, 1}, {68, 2}, {104, 10}, {116, 0xFFFFFF}, {180, 0xFFFFFF}});
  Put(normal, 4, "Normal");
  Put(normal, 72, "Arial");
  std::string charDefault = Rec(192, {{0, 1}, {68, 1}, {104, 10}, {116, 0xFFFFFF}, {180, 0xFFFFFF}});
  Put(charDefault, 4, "Default Paragraph Font");
  Put(charDefault, 72, "Arial");
  b += Sep() + U32(2) + normal + charDefault;
  b += Sep() + U32(1) + Rec(55, {{0, 1}, {8, 1}, {20, 1}, {24, 0xB7}});
  b += Sep() + U32(1) + Rec(28, {}) + U32(0) + U32(0) + U32(0);
  b += std::string(1, static_cast<char>(0xBA));
  std::string info = Rec(602, {{3, 15840}, {7, 12240}, {11, 1}, {15, 1}});
  Put(info, 0, "\xBA\x28\x19");
  return b + info;
}

TEST(NativeWriter, EmptyDocumentGoldenBytes) {
  CollectingDocument doc;
  size_t size = 0;
  auto block = SaveDocumentToBlock(doc, &size);
  ASSERT_TRUE(block);
  std::string want = EmptyDocumentBytes();
  EXPECT_EQ(size, want.size());
  EXPECT_EQ(*block, want);
  // The 603 last bytes are 0xBA and the trailer.
  EXPECT_EQ(block->substr(block->size() - 603, 4), "\xBA\xBA\x28\x19");
  EXPECT_TRUE(doc.messages.empty());
}

// Three lines: one format throughout, two formats, and a tab line outside word-wrap mode.
TEST(NativeWriter, CompactsSingleFormatLinesAndRunsUntaggedLines) {
  CollectingDocument doc;
  DocumentAssembler a(doc);
  FontRecord bold;
  bold.style = kStyleBold;
  a.Text("ab", bold);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("c", FontRecord{});
  a.Text("d", bold);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("e", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  ASSERT_EQ(doc.lines.size(), 3u);
  doc.lines[1].tags = {0, 0, 0};
  auto block = SaveDocumentToBlock(doc);
  ASSERT_TRUE(block);
  size_t at = block->find(Sig()) + Sig().size();
  uint16_t boldId = doc.lines[0].format;
  EXPECT_EQ(boldId, 1);
  // "ab\x15" all bold: n = 1 and one id; "cd\x15" mixed: one id per character; "e\x15": id 0.
  std::string want = U32(1) + U16(1) + U32(3) + U16(0) + U16(1) + U16(1) + U32(1) + U16(0);
  // Tags: an untagged run of one line, the tagged line, an untagged run of one line.
  want += Sep() + U32(0) + U32(1) + U32(3) + U16(0) + U16(0) + U16(0) + U32(0) + U32(1);
  // Lead bytes: one run of all three lines.
  want += Sep() + U32(0) + U32(3) + Sep();
  EXPECT_EQ(block->substr(at, want.size()), want);
  EXPECT_TRUE(doc.lines[0].compacted);
  EXPECT_FALSE(doc.lines[1].compacted);
}

TEST(NativeWriter, TabLinesStayPerCharacterOutsideWordWrap) {
  TerDocument doc;
  doc.wordWrap = false;
  doc.lines[0].text = "a\tb";
  doc.lines[0].compacted = false;
  doc.lines[0].formats = {0, 0, 0};
  CompactLineFormats(doc, 0);
  EXPECT_FALSE(doc.lines[0].compacted);
  doc.wordWrap = true;
  CompactLineFormats(doc, 0);
  EXPECT_TRUE(doc.lines[0].compacted);
}

TEST(NativeWriter, LinesWithBreakRecordsAreNotCompacted) {
  TerDocument doc;
  doc.lines[0].text = "\x13";
  doc.lines[0].compacted = false;
  doc.lines[0].formats = {0};
  doc.lines[0].breakKind = kBreakCellEnd;
  CompactLineFormats(doc, 0);
  EXPECT_FALSE(doc.lines[0].compacted);
}

// A document with every kind of variable part: pictures (embedded, linked, GIF-linked with an
// animation), an object, tags with names and texts, lead bytes and a second line.
TerDocument RichDocument() {
  TerDocument doc;
  DocumentAssembler a(doc);
  a.Text("Hello", FontRecord{});
  FontRecord pic;
  pic.pictureKind = 0;
  pic.picture.image = std::string(37, 'x');
  pic.picture.info = std::string(40, 'i');
  pic.picture.heightPt = 20;
  pic.picture.widthPt = 30;
  pic.objectKind = 1;
  pic.picture.object = "OBJ";
  pic.picture.animated = 1;
  a.Picture(pic);
  FontRecord linked;
  linked.picture.linkName = "C:\\pics\\a.bmp";
  a.Picture(linked);
  FontRecord gif;
  gif.picture.linkName = "anim.gif";
  gif.picture.image = "ignored";
  gif.picture.animated = 1;
  a.Picture(gif);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("second", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  doc.lines[0].tags.assign(doc.lines[0].text.size(), 1);
  doc.lines[1].lead.assign(doc.lines[1].text.size(), 'L');
  TagRecord tag;
  tag.inUse = 1;
  tag.kind = 1;
  tag.name = "mark";
  tag.text = "text of the mark";
  doc.tags.push_back(tag);
  return doc;
}

TEST(NativeWriter, WrittenSizeIsAtMostComputedSize) {
  TerDocument doc = RichDocument();
  size_t text = 0;
  for (const TerLine& l : doc.lines) text += l.text.size() + 2;
  text += kSignatureSize + 2;
  size_t computed = ComputeNativeSize(doc) + text;
  size_t size = 0;
  auto block = SaveDocumentToBlock(doc, &size);
  ASSERT_TRUE(block);
  EXPECT_LE(size, computed);
  EXPECT_EQ(block->size(), size);
  // Every variable part is there: the object, the names and the tag's text.
  EXPECT_NE(block->find("OBJ"), std::string::npos);
  EXPECT_NE(block->find(std::string("C:\\pics\\a.bmp") + '\0'), std::string::npos);
  EXPECT_NE(block->find("text of the mark"), std::string::npos);
}

TEST(NativeWriter, GifLinkedPictureStoresNameButNoBitsAndNoAnimation) {
  TerDocument doc = RichDocument();
  auto block = SaveDocumentToBlock(doc);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->find("ignored"), std::string::npos);
  size_t name = block->find(std::string("anim.gif") + '\0');
  ASSERT_NE(name, std::string::npos);
  // Height, width, image size 0, info size 0, animation flag 0.
  EXPECT_EQ(block->substr(name + 9, 20), U32(0) + U32(0) + U32(0) + U32(0) + U32(0));
}

// A picture font stays in the stored table, with its picture block, while any character carries
// its id, wherever in a line that character sits: in a stretch of other ids, filling a stretch, at
// the line's tail; with no such character it is stored as an unused (default) font.
TEST(NativeWriter, PictureFontIsKeptOnlyWhileACharacterShowsIt) {
  constexpr size_t kLength = 40;
  struct Case {
    const char* what;
    size_t from, to;  // the characters [from, to) carry the picture font's id
  };
  for (Case c : {Case{"one character among others", 20, 21}, Case{"the first character", 0, 1},
                 Case{"the second half of sixteen characters", 24, 32},
                 Case{"sixteen characters", 16, 32}, Case{"the last character", kLength - 1, kLength},
                 Case{"no character", 0, 0}}) {
    TerDocument doc;
    doc.report = nullptr;
    FontRecord pic;
    pic.style = kStylePicture;
    pic.picture.heightPt = 20;
    pic.picture.widthPt = 30;
    pic.picture.image = "PICBITS";
    pic.picture.info = "INF";
    pic.inUse = true;
    doc.fonts.push_back(pic);
    TerLine& line = doc.lines[0];
    line.text.assign(kLength, 'a');
    line.compacted = false;
    line.formats.assign(kLength, 0);
    for (size_t i = c.from; i < c.to; ++i) {
      line.text[i] = kPictureChar;
      line.formats[i] = 1;
    }
    auto block = SaveDocumentToBlock(doc);
    ASSERT_TRUE(block) << c.what;
    // A line of one id throughout is stored as that one id.
    std::string want = U32(1) + U16(0);
    if (c.to > c.from) {
      want = U32(kLength);
      for (size_t i = 0; i < kLength; ++i) want += U16(i >= c.from && i < c.to ? 1 : 0);
    }
    want += Sep() + U32(0) + U32(1) + Sep() + U32(0) + U32(1) + Sep() + U16(2);
    std::string unused = Rec(120, {{4, 10}, {64, 0xFFFFFF}, {80, 1}});
    Put(unused, 8, "Arial");
    want += unused;
    if (c.to > c.from) {
      std::string font = Rec(120, {{0, 0x80}, {4, 10}, {64, 0xFFFFFF}, {80, 1}});
      Put(font, 8, "Arial");
      // Height, width, image size, info size, the bits, no animation.
      want += font + U32(20) + U32(30) + U32(7) + U32(3) + "PICBITS" + "INF" + U32(0);
    } else {
      want += unused;
    }
    want += Sep();
    size_t at = block->find(Sig()) + Sig().size();
    EXPECT_EQ(block->substr(at, want.size()), want) << c.what;
  }
}

TEST(NativeWriter, WriteNativeBytesRefusesToPassTheBlockEnd) {
  std::string block(4, '\0');
  NativeSink sink{&block, 0, nullptr};
  EXPECT_TRUE(WriteNativeBytes(sink, "abc"));
  EXPECT_FALSE(WriteNativeBytes(sink, "de"));
  EXPECT_EQ(sink.offset, 3u);
  EXPECT_EQ(block, std::string("abc") + '\0');
}

TEST(NativeWriter, UnchangedDocumentReturnsItsKeptBlock) {
  // A version-20 block read with keep comes back as it is while nothing changes.
  TerDocument source;
  auto saved = SaveDocumentToBlock(source);
  ASSERT_TRUE(saved);
  std::string old = *saved;
  old[old.size() - kFileInfoSize + 2] = 20;
  auto kept = std::make_shared<const std::string>(old);
  CollectingDocument doc;
  ASSERT_EQ(LoadDocumentFromBlock(doc, kept, "", true), 1);
  auto again = SaveDocumentToBlock(doc);
  EXPECT_EQ(again.get(), kept.get());
  // Choosing the output format counts as a change: the writer stores version 25.
  EXPECT_EQ(SetSaveFormat(doc, kFormatNative), 1);
  auto fresh = SaveDocumentToBlock(doc);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.get(), kept.get());
  EXPECT_EQ(static_cast<uint8_t>((*fresh)[fresh->size() - kFileInfoSize + 2]), kNativeVersion);
  // Without keep the reader forgets the block and the save makes a new one.
  CollectingDocument other;
  ASSERT_EQ(LoadDocumentFromBlock(other, kept, "", false), 1);
  auto own = SaveDocumentToBlock(other);
  ASSERT_TRUE(own);
  EXPECT_NE(own.get(), kept.get());
}

TEST(NativeWriter, SaveFormats) {
  struct Case {
    int format;
    int accepted;
  };
  for (Case c : {Case{0, 1}, Case{4, 1}, Case{5, 0}, Case{-1, 0}}) {
    TerDocument doc;
    doc.modified = false;
    EXPECT_EQ(SetSaveFormat(doc, c.format), c.accepted) << c.format;
    EXPECT_EQ(doc.modified, c.accepted == 1) << c.format;
  }
  // Plain text: paragraph ends become line ends; with line breaks every line ends.
  TerDocument doc;
  doc.lines = {TerLine{}, TerLine{}};
  doc.lines[0].text = "one\x15";
  doc.lines[1].text = "two";
  SetSaveFormat(doc, kFormatText);
  EXPECT_EQ(*SaveDocumentToBlock(doc), "one\r\ntwo");
  SetSaveFormat(doc, kFormatTextLineBreaks);
  EXPECT_EQ(*SaveDocumentToBlock(doc), "one\r\ntwo\r\n");
}

TEST(NativeWriter, RtfOutputFailsWithAMessage) {
  CollectingDocument doc;
  SetSaveFormat(doc, kFormatRtf);
  size_t size = 7;
  EXPECT_FALSE(SaveDocumentToBlock(doc, &size));
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].caption, "TerSave");
  // "As read" after an RTF read is RTF too.
  CollectingDocument rtf;
  ASSERT_EQ(LoadDocumentFromBlock(rtf, std::make_shared<const std::string>("{\\rtf1 hi\\par}"), "", false), 1);
  EXPECT_EQ(rtf.formatAsRead, kFormatRtf);
  SetSaveFormat(rtf, kFormatAsRead);
  EXPECT_FALSE(SaveDocumentToBlock(rtf));
  EXPECT_EQ(rtf.messages.size(), 1u);
}

TEST(NativeWriter, FileSaveKeepsABackupAndReadsBack) {
  auto dir = std::filesystem::temp_directory_path() / ("docsave-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "text.ter").string();
  {
    std::ofstream(path) << "old content";
  }
  TerDocument doc = RichDocument();
  ASSERT_EQ(SaveDocumentToFile(doc, path), 1);
  EXPECT_EQ(BackupName(path), (dir / "text.BU").string());
  std::ifstream backup(dir / "text.BU");
  std::string old((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "old content");
  CollectingDocument back;
  ASSERT_EQ(LoadDocumentFromFile(back, path), 1);
  EXPECT_EQ(back.lines, doc.lines);
  EXPECT_EQ(back.title, path);
  EXPECT_TRUE(back.messages.empty());
  EXPECT_EQ(LoadDocumentFromFile(back, (dir / "missing.ter").string()), 0);
  std::filesystem::remove_all(dir);
}

TEST(NativeWriter, BackupNames) {
  EXPECT_EQ(BackupName("/a/b.ter"), "/a/b.BU");
  EXPECT_EQ(BackupName("/a/b.longext"), "/a/b.longext.BU");
  EXPECT_EQ(BackupName("/a.d/name"), "/a.d/name.BU");
}

}  // namespace
}  // namespace richtext
