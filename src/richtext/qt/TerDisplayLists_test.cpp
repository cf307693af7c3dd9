// Documents as a user's own files hold them, written in the test from the stored layout (or as
// RTF text), shown through the display: pictures and tables that ask for too much, numbered
// lists and where their text stands.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <set>

#include "images/testing/ExifFixtures.h"
#include "images/testing/MagickOracle.h"
#include "richtext/DocumentAssembler.h"
#include "richtext/NativeReader.h"
#include "richtext/RtfReader.h"
#include "richtext/qt/TerDisplay.h"
#include "testsupport/BoundedChild.h"
#include "richtext/testing/OldVersionEncoder.h"
#include "testsupport/TestEnv.h"

namespace richtext {
namespace {

using doctesting::EncodeOld;
using doctesting::OldDocument;
using doctesting::OldLine;
using doctesting::Put;
using doctesting::Rec;
using doctesting::U32;

// A document of the given lines with the default entry of every table and one plain font.
OldDocument PlainListDocument() {
  OldDocument d;
  std::string font = Rec(120, {{4, 10}, {64, 0xFFFFFF}, {80, 1}});
  Put(font, 8, "Arial");
  d.fonts.push_back({font, "", ""});
  d.paras = {Rec(72, {{12, 0x400}, {52, 0xFFFFFF}})};
  d.tabs = {Rec(184, {})};
  d.sections = {Rec(68, {{0, 1}})};
  d.rows = {Rec(104, {})};
  d.cells = {Rec(92, {})};
  d.frames = {Rec(86, {})};
  std::string normal = Rec(192, {{0, 1}, {68, 2}, {180, 0xFFFFFF}});
  Put(normal, 4, "Normal");
  std::string chars = Rec(192, {{0, 1}, {68, 1}, {180, 0xFFFFFF}});
  Put(chars, 4, "Default Paragraph Font");
  d.styles = {normal, chars};
  std::string bullet = Rec(55, {{0, 1}, {20, 1}});
  bullet[24] = static_cast<char>(0xB7);
  d.bullets = {bullet};
  return d;
}

OldLine LineOf(const std::string& text, uint32_t para, std::vector<uint16_t> ids = {0}) {
  OldLine l;
  l.text = text;
  l.ids = std::move(ids);
  l.para = para;
  return l;
}

// A bullet record: numbering unless bullet, its style, start, flags and the bytes around it.
std::string NumberRecord(uint32_t style, uint32_t flags, char before, char after) {
  std::string r = Rec(55, {{0, 0}, {4, flags}, {8, 1}, {16, style}, {20, 1}});
  r[25] = before;
  r[26] = after;
  return r;
}

TerDocument ReadDocument(const std::string& bytes) {
  TerDocument doc;
  doc.report = [](const std::string& caption, const std::string& text) {
    ADD_FAILURE() << caption << ": " << text;
  };
  EXPECT_EQ(LoadDocumentFromBlock(doc, std::make_shared<const std::string>(bytes), "", false), 1);
  return doc;
}

std::vector<QString> BlockTexts(const QTextDocument& out) {
  std::vector<QString> texts;
  for (QTextBlock b = out.begin(); b != out.end(); b = b.next()) texts.push_back(b.text());
  return texts;
}

// Two lists that read "(A) (B)" and, continuing the count, "c) d)"; a plain paragraph between
// them; then a list of its own that starts over.
TEST(TerDisplayLists, NumbersAreDrawnFromTheirRecordAndCountPerList) {
  OldDocument d = PlainListDocument();
  const uint32_t listFlags = 0x8 | 0x400;
  d.paras.push_back(Rec(72, {{0, 720}, {8, static_cast<uint32_t>(-360)}, {12, listFlags}, {20, 1}, {52, 0xFFFFFF}}));
  d.paras.push_back(Rec(72, {{0, 720}, {8, static_cast<uint32_t>(-360)}, {12, listFlags}, {20, 2}, {52, 0xFFFFFF}}));
  d.paras.push_back(Rec(72, {{0, 720}, {8, static_cast<uint32_t>(-360)}, {12, listFlags}, {20, 3}, {52, 0xFFFFFF}}));
  d.bullets.push_back(NumberRecord(1, 0, '(', ')'));
  d.bullets.push_back(NumberRecord(2, 0x1, 0, ')'));
  d.bullets.push_back(NumberRecord(0, 0, 0, '.'));
  d.lines = {LineOf("one\x15", 1), LineOf("two\x15", 1), LineOf("plain\x15", 0), LineOf("three\x15", 2),
             LineOf("four\x15", 2),  LineOf("five\x15", 3), LineOf("six\x15", 3)};
  const TerDocument doc = ReadDocument(EncodeOld(d, 25));
  QTextDocument out;
  FillTextDocument(doc, out, {});
  const std::vector<QString> expected = {"(A)\tone", "(B)\ttwo", "plain", "c)\tthree", "d)\tfour", "1.\tfive", "2.\tsix"};
  EXPECT_EQ(BlockTexts(out), expected);
}

// Left indent 720 twips and first line -360: the number stands at 24 pixels and the text after
// its tab at the indent, 48 pixels (1/1440 inch a twip, 96 pixels an inch).
TEST(TerDisplayLists, TextAfterANumberOrBulletStandsAtTheHangingIndent) {
  for (const bool numbered : {true, false}) {
    OldDocument d = PlainListDocument();
    d.paras.push_back(Rec(72, {{0, 720},
                               {8, static_cast<uint32_t>(-360)},
                               {12, 0x8 | 0x400},
                               {20, numbered ? 1u : 0u},
                               {52, 0xFFFFFF}}));
    d.bullets.push_back(NumberRecord(0, 0, 0, '.'));
    d.lines = {LineOf("first item\x15", 1), LineOf("second\x15", 1)};
    const TerDocument doc = ReadDocument(EncodeOld(d, 25));
    QTextDocument out;
    out.setDocumentMargin(0);
    out.setTextWidth(600);
    FillTextDocument(doc, out, {});
    out.size();  // lays the document out
    for (QTextBlock b = out.begin(); b != out.end(); b = b.next()) {
      const int tab = static_cast<int>(b.text().indexOf('\t'));
      ASSERT_GT(tab, 0) << b.text().toStdString();
      const QTextLine line = b.layout()->lineAt(0);
      const qreal origin = b.layout()->position().x();
      EXPECT_NEAR(origin + line.cursorToX(0), 24, 0.5) << numbered;
      EXPECT_NEAR(origin + line.cursorToX(tab + 1), 48, 0.5) << numbered << " " << b.text().toStdString();
    }
  }
}

// Bytes as the hexadecimal digits an RTF picture holds them in.
std::string RtfHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

// A 1 x 1 bitmap of one colour: its header and its bits.
std::string OnePixelHeader() { return Rec(40, {{0, 40}, {4, 1}, {8, 1}, {12, 1 | (24u << 16)}, {20, 4}}); }
const std::string kOnePixelBits("\x30\x60\x90\x00", 4);  // blue 0x30, green 0x60, red 0x90
const QColor kOnePixelColour(0x90, 0x60, 0x30);

// The images the display holds, each checked against the bounds a page can afford; 0 when every
// image is there, within them and of the bitmap's colour.
int CheckShownImages(const QTextDocument& out, int expected) {
  int found = 0;
  for (QTextBlock b = out.begin(); b != out.end(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
      if (!f.isValid()) continue;
      const QImage image = out.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
      if (image.isNull()) return 10;
      if (image.width() > 8192 || image.height() > 8192 || int64_t{image.width()} * image.height() > 16 << 20)
        return 11;
      if (image.pixelColor(image.width() / 2, image.height() / 2) != kOnePixelColour) return 12;
      ++found;
    }
  return found == expected ? 0 : 13;
}

// A picture asks to be shown 20,000 points (or two billion twips) a side: the page shows it
// within a few thousand pixels, still in the bitmap's colour, and without gigabytes of memory.
TEST(TerDisplayBounds, APictureIsNotShownLargerThanAPageCanHold) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  testenv::ExpectWithinBounds(640ull << 20, 30, [] {
    OldDocument d = PlainListDocument();
    std::string pictureFont = Rec(120, {{0, 0x80}, {4, 10}, {40, 0}, {48, 1}, {52, 1}, {64, 0xFFFFFF}, {80, 1}});
    const std::string info = OnePixelHeader();
    d.fonts.push_back({pictureFont, U32(20000) + U32(20000) + U32(4) + U32(40) + kOnePixelBits + info, U32(0)});
    d.lines = {LineOf("\x01\x15", 0, {1, 0})};
    const TerDocument native = ReadDocument(EncodeOld(d, 25));
    QTextDocument nativeOut;
    FillTextDocument(native, nativeOut, {});
    nativeOut.size();
    if (int bad = CheckShownImages(nativeOut, 1)) return bad;

    const std::string rtf = "{\\rtf1{\\pict\\dibitmap0\\picw1\\pich1\\picwgoal2000000000\\pichgoal2000000000 " +
                            RtfHex(info + kOnePixelBits) + "}}";
    TerDocument fromRtf;
    RtfRead(fromRtf, rtf);
    QTextDocument rtfOut;
    FillTextDocument(fromRtf, rtfOut, {});
    rtfOut.size();
    if (int bad = CheckShownImages(rtfOut, 1)) return 20 + bad;
    return 0;
  });
}

// The images of the pictures shown, one entry a picture character, each with the size the text
// gives it.
struct ShownImage {
  QImage image;
  QSizeF size;
};
std::vector<ShownImage> ShownImages(const QTextDocument& out) {
  std::vector<ShownImage> shown;
  for (QTextBlock b = out.begin(); b != out.end(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
      if (!f.isValid()) continue;
      const QImage image = out.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
      for (int i = 0; i < it.fragment().length(); ++i)
        shown.push_back({image, QSizeF(f.hasProperty(QTextFormat::ImageWidth) ? f.width() : image.width(),
                                       f.hasProperty(QTextFormat::ImageHeight) ? f.height() : image.height())});
    }
  return shown;
}

// A 2,048 x 2,048 pixel PNG of the one-pixel bitmap's colour, as ImageMagick writes it.
std::string MagickSquarePng() {
  const std::string dir = testenv::MakeTempDir("budget");
  if (!rastertest::RunMagick({"-size", "2048x2048", "xc:#906030", dir + "/square.png"}, dir)) return {};
  return testenv::ReadFileBytes(dir + "/square.png");
}

// A picture record used a hundred times in a native document, and sixty pictures of an RTF text
// (bitmaps and PNGs), each asking to be 2,048 pixels a side (1,536 points, 30,720 twips): every
// use shows the picture in its colour at the size asked, the hundred uses show one image, and the
// document's pictures fit in less memory than four of them at that size would take apart.
TEST(TerDisplayBounds, TheDocumentsPicturesShareOneBudget) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string png = MagickSquarePng();
  ASSERT_FALSE(png.empty());
  testenv::ExpectWithinBounds(256ull << 20, 30, [&png] {
    const QSizeF asked(2048, 2048);
    OldDocument d = PlainListDocument();
    std::string pictureFont = Rec(120, {{0, 0x80}, {4, 10}, {40, 0}, {48, 1}, {52, 1}, {64, 0xFFFFFF}, {80, 1}});
    const std::string info = OnePixelHeader();
    d.fonts.push_back({pictureFont, U32(1536) + U32(1536) + U32(4) + U32(40) + kOnePixelBits + info, U32(0)});
    d.lines = {LineOf(std::string(100, '\x01') + "\x15", 0, std::vector<uint16_t>(101, 1))};
    d.lines[0].ids.back() = 0;
    const TerDocument native = ReadDocument(EncodeOld(d, 25));
    QTextDocument nativeOut;
    FillTextDocument(native, nativeOut, {});
    nativeOut.size();
    std::vector<ShownImage> shown = ShownImages(nativeOut);
    if (shown.size() != 100) return 1;
    std::set<qint64> images;
    for (const ShownImage& s : shown) {
      if (s.size != asked) return 2;
      if (s.image.isNull() || s.image.pixelColor(s.image.width() / 2, s.image.height() / 2) != kOnePixelColour) return 3;
      images.insert(s.image.cacheKey());
    }
    if (images.size() != 1) return 4;

    std::string rtf = "{\\rtf1 ";
    const std::string dibHex = RtfHex(info + kOnePixelBits);
    const std::string pngHex = RtfHex(png);
    for (int i = 0; i < 30; ++i) {
      rtf += "{\\pict\\dibitmap0\\picw1\\pich1\\picwgoal30720\\pichgoal30720 " + dibHex + "}";
      rtf += "{\\pict\\pngblip\\picw2048\\pich2048\\picwgoal30720\\pichgoal30720 " + pngHex + "}";
    }
    rtf += "\\par}";
    TerDocument fromRtf;
    RtfRead(fromRtf, rtf);
    QTextDocument rtfOut;
    FillTextDocument(fromRtf, rtfOut, {});
    rtfOut.size();
    shown = ShownImages(rtfOut);
    if (shown.size() != 60) return 11;
    for (const ShownImage& s : shown) {
      if (s.size != asked) return 12;
      if (s.image.isNull() || s.image.pixelColor(s.image.width() / 2, s.image.height() / 2) != kOnePixelColour) return 13;
    }
    return 0;
  });
}

// A PNG and a JPEG that ImageMagick writes, stored in an RTF text as \\pngblip and \\jpegblip
// pictures 600 x 540 twips (40 x 36 pixels) big: each shows at that size, pixel for pixel as
// ImageMagick decodes the file.
TEST(TerDisplayLists, RtfPngAndJpegPicturesShowAsTheirFilesHoldThem) {
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("blips");
  for (const char* name : {"picture.png", "picture.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    ASSERT_TRUE(rastertest::RunMagick({"-size", "40x36", "-seed", "7", "plasma:", "-depth", "8", "-quality", "90", path}, dir))
        << testenv::ReadFileBytes(dir + "/magick.log");
    const std::string bytes = testenv::ReadFileBytes(path);
    const bool png = std::string(name).ends_with(".png");
    const std::string rtf = std::string("{\\rtf1 a{\\pict") + (png ? "\\pngblip" : "\\jpegblip") +
                            "\\picw40\\pich36\\picwgoal600\\pichgoal540 " + RtfHex(bytes) + "}b\\par}";
    TerDocument doc;
    RtfRead(doc, rtf);
    QTextDocument out;
    FillTextDocument(doc, out, {});
    const std::vector<ShownImage> shown = ShownImages(out);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size, QSizeF(40, 36));
    const QImage image = shown[0].image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(40, 36));
    const rastertest::MagickFrame want = rastertest::MagickPixels(path, dir, 40, 36);
    ASSERT_FALSE(want.rgba.empty());
    int wrong = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x) wrong += (image.pixel(x, y) & 0xFFFFFF) != want.Rgb(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

// A PNG with an alpha channel that ImageMagick writes (plasma under an alpha ramp), shown at its
// own size in an RTF text: every pixel keeps its transparency, premultiplied as Qt premultiplies
// ImageMagick's reading of the file.
TEST(TerDisplayLists, RtfPngPictureKeepsItsTransparency) {
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("alphablip");
  const std::string path = dir + "/alpha.png";
  ASSERT_TRUE(rastertest::RunMagick({"-size", "40x36", "-seed", "7", "plasma:", "-alpha", "set", "-channel", "A", "-fx",
                                     "(i+j*2)/(w+h*2)", "+channel", "-depth", "8", "PNG32:" + path},
                                    dir))
      << testenv::ReadFileBytes(dir + "/magick.log");
  const std::string rtf = "{\\rtf1 a{\\pict\\pngblip\\picwgoal600\\pichgoal540 " + RtfHex(testenv::ReadFileBytes(path)) + "}b\\par}";
  TerDocument doc;
  RtfRead(doc, rtf);
  QTextDocument out;
  FillTextDocument(doc, out, {});
  const std::vector<ShownImage> shown = ShownImages(out);
  ASSERT_EQ(shown.size(), 1u);
  const QImage image = shown[0].image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(image.size(), QSize(40, 36));
  const rastertest::MagickFrame want = rastertest::MagickPixels(path, dir, 40, 36);
  ASSERT_FALSE(want.rgba.empty());
  int wrong = 0, seeThrough = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 40; ++x) {
      const QRgb expected = qPremultiply(qRgba(static_cast<int>(want.Rgb(x, y) >> 16), static_cast<int>((want.Rgb(x, y) >> 8) & 0xFF),
                                               static_cast<int>(want.Rgb(x, y) & 0xFF), want.Alpha(x, y)));
      const QRgb got = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
      seeThrough += want.Alpha(x, y) < 128;
      if (got != expected && wrong++ < 3) ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " want " << expected;
    }
  EXPECT_GT(seeThrough, 100);
}

// Photographs and large pictures in a document, each written by ImageMagick and shown at the
// size its RTF asks for: a 24-megapixel camera photograph, a phone photograph taken upright (its Exif block says to turn it), a PNG of the camera's size and a PNG of single-pixel
// checks. Each shows as ImageMagick turns it and reduces it to that size, near enough for two
// reductions of one picture: no framed box, no picture on its side, no checks left standing.
TEST(TerDisplayLists, PhotographsInADocumentShowReducedAsImageMagickReducesThem) {
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("photoblips");
  const auto corners = [](int w, int h) {
    return "0,0 #d02020 " + std::to_string(w - 1) + ",0 #f0e040 0," + std::to_string(h - 1) + " #2040c0 " +
           std::to_string(w - 1) + "," + std::to_string(h - 1) + " #20a040";
  };
  struct Case {
    const char* name;
    std::vector<std::string> magick;  // ImageMagick's arguments before the output file
    const char* file;
    int orientation;                  // an Exif block set to this orientation when above 0
    const char* blip;
    int shownW, shownH;               // pixels: the goal is 15 twips for each
    int meanTolerance, worstTolerance;
  };
  const Case cases[] = {
      {"a 6016 x 4016 camera photograph",
       {"-size", "6016x4016", "xc:", "-sparse-color", "bilinear", corners(6016, 4016), "-quality", "90"},
       "camera.jpg", 0, "jpegblip", 600, 400, 3, 24},
      {"a phone photograph taken upright",
       {"-size", "1600x1200", "xc:", "-sparse-color", "bilinear", corners(1600, 1200), "-quality", "90"},
       "phone.jpg", 6, "jpegblip", 300, 400, 3, 24},
      {"a 6016 x 4016 PNG",
       {"-size", "6016x4016", "xc:#3060a0", "-fill", "#e0c020", "-draw", "rectangle 1200,800 4800,3200"},
       "camera.png", 0, "pngblip", 376, 251, 3, 80},
      {"a PNG of single-pixel checks", {"-size", "1200x900", "pattern:gray50"}, "checks.png", 0, "pngblip", 120, 90, 8, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.file;
    std::vector<std::string> args = c.magick;
    args.push_back(path);
    ASSERT_TRUE(rastertest::RunMagick(args, dir)) << testenv::ReadFileBytes(dir + "/magick.log");
    std::string shownPath = path;
    if (c.orientation > 0) {
      // The phone's block, its orientation written by ImageMagick.
      const std::string tagged = dir + "/tagged-" + c.file;
      ASSERT_TRUE(testenv::WriteFileBytes(
          tagged, rastertest::WithExif(testenv::ReadFileBytes(path), rastertest::ExifMarker(rastertest::ExifBody(1, true)))));
      shownPath = dir + "/turned-" + c.file;
      ASSERT_TRUE(rastertest::RunMagick({tagged, "-orient", rastertest::MagickOrientationName(c.orientation), shownPath}, dir));
    }
    const std::string bytes = testenv::ReadFileBytes(shownPath);
    const std::string rtf = std::string("{\\rtf1 a{\\pict\\") + c.blip + "\\picwgoal" + std::to_string(c.shownW * 15) +
                            "\\pichgoal" + std::to_string(c.shownH * 15) + " " + RtfHex(bytes) + "}b\\par}";
    TerDocument doc;
    RtfRead(doc, rtf);
    QTextDocument out;
    FillTextDocument(doc, out, {});
    const std::vector<ShownImage> shown = ShownImages(out);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size, QSizeF(c.shownW, c.shownH));
    const QImage image = shown[0].image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(c.shownW, c.shownH));
    const std::string reduced = dir + "/reduced.png";
    ASSERT_TRUE(rastertest::RunMagick(
        {shownPath, "-auto-orient", "-resize", std::to_string(c.shownW) + "x" + std::to_string(c.shownH) + "!", reduced}, dir));
    const rastertest::MagickFrame want = rastertest::MagickPixels(reduced, dir, c.shownW, c.shownH);
    ASSERT_FALSE(want.rgba.empty());
    long total = 0;
    int worst = 0;
    for (int y = 0; y < c.shownH; ++y)
      for (int x = 0; x < c.shownW; ++x)
        for (int shift : {16, 8, 0}) {
          const int d = std::abs(static_cast<int>((image.pixel(x, y) >> shift) & 0xFF) -
                                 static_cast<int>((want.Rgb(x, y) >> shift) & 0xFF));
          total += d;
          worst = std::max(worst, d);
        }
    EXPECT_LE(total / (c.shownW * c.shownH * 3), c.meanTolerance);
    EXPECT_LE(worst, c.worstTolerance);
  }
}

// A 24-megapixel PNG written by ImageMagick, in a document that shows it at 600 x 400 pixels:
// it is drawn at that size while it decodes, as a photograph is, so the document shows it
// within 100 MB more than the process held (the whole picture alone takes 96 MB as 32-bit
// pixels, and the reader and a reduced copy took 361 MB at their peak).
TEST(TerDisplayBounds, ALargePngInADocumentIsReducedWhileItDecodes) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("bigpng");
  const std::string path = dir + "/big.png";
  ASSERT_TRUE(rastertest::RunMagick({"-size", "6000x4000", "xc:#3060a0", "-fill", "#e0c020", "-draw",
                                     "rectangle 1500,1000 4500,3000", path},
                                    dir))
      << testenv::ReadFileBytes(dir + "/magick.log");
  const std::string rtf = "{\\rtf1 a{\\pict\\pngblip\\picwgoal9000\\pichgoal6000 " + RtfHex(testenv::ReadFileBytes(path)) + "}b\\par}";
  testenv::ExpectWithinBounds(100ull << 20, 60, [&] {
    TerDocument doc;
    RtfRead(doc, rtf);
    QTextDocument out;
    FillTextDocument(doc, out, {});
    const std::vector<ShownImage> shown = ShownImages(out);
    if (shown.size() != 1) return 2;
    const QImage& image = shown[0].image;
    if (image.size() != QSize(600, 400)) return 3;
    if ((image.pixel(300, 200) & 0xFFFFFF) != 0xe0c020 || (image.pixel(10, 10) & 0xFFFFFF) != 0x3060a0) return 4;
    return 0;
  });
}

// A picture's goal size is kept in twips: at 96 dots an inch a pixel is 15 twips, and a picture
// 1,350 twips high is 90 pixels high, not the 89 that whole points (67 of them) would give.
TEST(TerDisplayLists, PictureGoalSizesKeepTheirTwips) {
  const std::string dib = RtfHex(OnePixelHeader() + kOnePixelBits);
  for (int twips : {1350, 1349, 1365, 1440, 1000, 15, 14}) {
    SCOPED_TRACE(twips);
    const std::string rtf = "{\\rtf1 {\\pict\\dibitmap0\\picw1\\pich1\\picwgoal" + std::to_string(twips + 30) +
                            "\\pichgoal" + std::to_string(twips) + " " + dib + "}\\par}";
    TerDocument doc;
    RtfRead(doc, rtf);
    QTextDocument out;
    FillTextDocument(doc, out, {});
    const std::vector<ShownImage> shown = ShownImages(out);
    ASSERT_EQ(shown.size(), 1u);
    // Whole pixels of the twips (at least one).
    const int high = std::max(1, twips * 96 / 1440), wide = std::max(1, (twips + 30) * 96 / 1440);
    EXPECT_EQ(shown[0].size, QSizeF(wide, high));
    EXPECT_EQ(shown[0].image.size(), QSize(wide, high));
  }
}

// 1,500 one-cell rows, each ending one twip further right: the union of their edges would be a
// grid of 1,500 x 1,500 cells. The page appears at once, every row's text is there and no table
// is wider than a page's table can be.
TEST(TerDisplayBounds, RowsWhoseEdgesNeverLineUpDoNotMakeASquareGrid) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  testenv::ExpectWithinBounds(640ull << 20, 30, [] {
    constexpr int kRows = 1500;
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < kRows; ++i)
      rtf += "\\trowd\\cellx" + std::to_string(1440 + i) + "\\pard\\intbl r" + std::to_string(i) + "\\cell\\row\n";
    rtf += "\\pard after\\par}";
    TerDocument doc;
    RtfRead(doc, rtf);
    QTextDocument out;
    FillTextDocument(doc, out, {});
    out.size();
    int rowsShown = 0;
    QTextFrame* root = out.rootFrame();
    for (QTextFrame* child : root->childFrames()) {
      auto* table = qobject_cast<QTextTable*>(child);
      if (!table) continue;
      if (table->columns() > 64) return 2;
      rowsShown += table->rows();
    }
    if (rowsShown != kRows) return 3;
    const QString text = out.toPlainText();
    if (!text.contains("r0") || !text.contains("r1499") || !text.endsWith("after")) return 4;
    return 0;
  });
}

// The top of each row's first cell, for rows of four cells that line up, each cell reading "r"
// and the row's number; empty when a row is missing or out of order.
std::vector<qreal> LongTableRowTops(int rows) {
  std::string rtf = "{\\rtf1 before\\par ";
  for (int i = 0; i < rows; ++i) {
    rtf += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\pard\\intbl";
    for (int c = 0; c < 4; ++c) rtf += " r" + std::to_string(i) + "\\cell";
    rtf += "\\row\n";
  }
  rtf += "\\pard after\\par}";
  TerDocument doc;
  RtfRead(doc, rtf);
  QTextDocument out;
  FillTextDocument(doc, out, {});
  out.setTextWidth(600);
  out.size();
  std::vector<qreal> tops;
  for (QTextFrame* child : out.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(child);
    if (!table) continue;
    for (int r = 0; r < table->rows(); ++r) {
      const QTextBlock first = table->cellAt(r, 0).firstCursorPosition().block();
      if (first.text() != QString("r%1").arg(tops.size())) return {};
      tops.push_back(out.documentLayout()->blockBoundingRect(first).top());
    }
  }
  return tops.size() == static_cast<size_t>(rows) ? tops : std::vector<qreal>{};
}

// 4,200 rows of four cells: more cells than one table of the page holds. Every row is shown, in
// order, each under the one before at the distance rows of a short table keep, also where one of
// the long table's strips ends and the next begins.
TEST(TerDisplayBounds, RowsOfALongTableFollowEachOtherAcrossItsStrips) {
  const std::vector<qreal> shortTable = LongTableRowTops(3);
  ASSERT_EQ(shortTable.size(), 3u);
  const qreal pitch = shortTable[1] - shortTable[0];
  ASSERT_GT(pitch, 0);
  const std::vector<qreal> tops = LongTableRowTops(4200);
  ASSERT_EQ(tops.size(), 4200u);
  for (size_t i = 1; i < tops.size(); ++i) ASSERT_EQ(tops[i] - tops[i - 1], pitch) << "above row " << i;
}

// Letters of other code pages show as themselves: Czech from the document's page 1250, Russian
// from a font whose character set is Cyrillic, and a character by number that only 1251 has.
TEST(TerDisplayLists, RtfTextInOtherCodePagesShowsItsOwnLetters) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Times New Roman;}{\\f2\\fcharset161 Arial;}}"
      "\\f0 \\'e8\\'9a \\f1\\'c6\\'ff \\f2\\'c1\\'f9 \\f0\\u1078?\\par}";
  TerDocument doc;
  RtfRead(doc, rtf);
  QTextDocument out;
  FillTextDocument(doc, out, {});
  EXPECT_EQ(out.toPlainText().toStdString(), "\u010D\u0161 \u0416\u044F \u0391\u03C9 \u0436");
}

// One row of 100 cells: the table has as many columns as a table may, and the text of the cells
// past them is kept in the last one.
TEST(TerDisplayBounds, ARowWiderThanATableMayBeKeepsItsText) {
  TerDocument doc;
  DocumentAssembler a(doc);
  uint32_t last = 0;
  for (int i = 0; i < 100; ++i) {
    CellRecord c;
    c.inUse = 1;
    c.left = i * 100;
    c.width = 100;
    doc.cells.push_back(c);
    last = static_cast<uint32_t>(doc.cells.size() - 1);
    a.Text("c" + std::to_string(i), FontRecord{});
    a.End(kCellEnd, ParaRecord{}, last);
  }
  a.RowEnd(last, ParaRecord{});
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  QTextTable* table = nullptr;
  for (QTextFrame* child : out.rootFrame()->childFrames()) table = table ? table : qobject_cast<QTextTable*>(child);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 1);
  EXPECT_LE(table->columns(), 64);
  const QString text = out.toPlainText();
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(text.contains(QString("c%1").arg(i))) << i;
}

}  // namespace
}  // namespace richtext
