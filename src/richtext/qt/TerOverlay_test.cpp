// What the text window draws over Qt's text, seen in offscreen grabs of the window: borders,
// shading, double underlines, boxed characters, tab leaders, frames and drawing objects.
#include "richtext/qt/TerOverlay.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QWidget>
#include <functional>

#include "richtext/DocumentAssembler.h"
#include "richtext/qt/Ter.h"

namespace richtext {

namespace {

// The window showing the document, grabbed offscreen (300 x 160, white, no frame).
QImage Render(const TerDocument& doc) {
  QWidget host;
  host.resize(300, 160);
  CTer ter;
  ter.Document() = doc;
  ter.Create(0, CRect(0, 0, 300, 160), &host, 1);
  ter.SetReadOnly(1);
  QPalette pal = ter.Window()->palette();
  pal.setColor(QPalette::Base, Qt::white);
  ter.Window()->setPalette(pal);
  ter.Refresh();
  return ter.Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 96; }

// The longest run of dark pixels in one column (vertical) or one row.
int LongestRun(const QImage& img, bool vertical) {
  int best = 0;
  const int outer = vertical ? img.width() : img.height(), inner = vertical ? img.height() : img.width();
  for (int o = 0; o < outer; ++o) {
    int run = 0;
    for (int i = 0; i < inner; ++i) {
      run = Dark(img, vertical ? o : i, vertical ? i : o) ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// Rows holding a dark run of at least `length` pixels, counted as groups of adjacent rows.
int RowGroups(const QImage& img, int length) {
  int groups = 0;
  bool inGroup = false;
  for (int y = 0; y < img.height(); ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < img.width(); ++x) best = std::max(best, run = Dark(img, x, y) ? run + 1 : 0);
    const bool hit = best >= length;
    if (hit && !inGroup) ++groups;
    inGroup = hit;
  }
  return groups;
}

int Count(const QImage& img, const QRect& area, const std::function<bool(QRgb)>& test) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += test(img.pixel(x, y)) ? 1 : 0;
  return n;
}

// One paragraph of text in one format.
TerDocument Paragraph(const std::string& text, uint32_t style = 0, ParaRecord para = {}) {
  TerDocument doc;
  DocumentAssembler a(doc);
  FontRecord f;
  f.style = style;
  f.pointSize = 12;
  a.Text(text, f);
  a.End(kParaEnd, para, 0);
  a.Finish();
  return doc;
}

ParaRecord Bordered(uint32_t flags, int32_t shading = 0) {
  ParaRecord p;
  p.flags |= flags;
  p.shading = shading;
  return p;
}

TEST(TerOverlay, ParagraphBordersAreDrawnAsTheFlagsSay) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool vertical;        // a column darker than any glyph: a left or right border
    int horizontalGroups;  // rows with a dark run longer than the text
  };
  const Case cases[] = {
      {"none", 0, false, 0},
      {"box", kParaBorderBox, true, 2},
      {"top and bottom", kParaBorderTop | kParaBorderBottom, false, 2},
      {"left only", kParaBorderLeft, true, 0},
      {"double box", kParaBorderBox | kParaDoubleBorder, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = Render(Paragraph("Text", 0, Bordered(c.flags)));
    // Glyphs of 12 points are at most about 16 pixels tall and "Text" is about 30 wide.
    EXPECT_EQ(LongestRun(img, true) >= 22, c.vertical) << LongestRun(img, true);
    EXPECT_EQ(RowGroups(img, 100), c.horizontalGroups);
  }
}

TEST(TerOverlay, ThinBordersAreOnePixelAndOthersTwo) {
  const QImage thin = Render(Paragraph("Text", 0, Bordered(kParaBorderTop | kParaThinBorder)));
  const QImage thick = Render(Paragraph("Text", 0, Bordered(kParaBorderTop)));
  auto rows = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += Dark(img, 150, y) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(rows(thin), 1);
  EXPECT_EQ(rows(thick), 2);
}

TEST(TerOverlay, ShadingGreysTheParagraph) {
  const QImage plain = Render(Paragraph("Text"));
  const QImage shaded = Render(Paragraph("Text", 0, Bordered(0, 5000)));
  auto grey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 110 && qRed(c) < 145; };
  // Right of the short text, on the paragraph's first rows.
  const QRect area(150, 6, 100, 8);
  EXPECT_EQ(Count(plain, area, grey), 0);
  EXPECT_EQ(Count(shaded, area, grey), area.width() * area.height());
}

TEST(TerOverlay, DoubleUnderlineHasTwoLinesAndBoxedTextABox) {
  const std::string text = "WWWWWWWW";
  EXPECT_EQ(RowGroups(Render(Paragraph(text)), 60), 0);
  EXPECT_EQ(RowGroups(Render(Paragraph(text, kStyleUnderline)), 60), 1);
  EXPECT_EQ(RowGroups(Render(Paragraph(text, kStyleDoubleUnderline)), 60), 2);
  const QImage boxed = Render(Paragraph(text, kStyleBoxed));
  EXPECT_EQ(RowGroups(boxed, 60), 2) << "the box's top and bottom";
  EXPECT_GE(LongestRun(boxed, true), 16) << "its sides are as tall as the line";
  EXPECT_LT(LongestRun(Render(Paragraph(text)), true), 16);
}

TEST(TerOverlay, TabLeadersFillTheGapToTheStop) {
  struct Case {
    uint8_t leader;
    int minDark;  // dark pixels between the words
    int maxDark;
  };
  const Case cases[] = {{0, 0, 0}, {1, 20, 60}, {2, 40, 120}, {4, 120, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.leader));
    TerDocument doc = Paragraph("A\tB");
    TabRecord tabs;
    tabs.count = 1;
    tabs.position[0] = 3600;  // 240 pixels
    tabs.kind[0] = 1;
    tabs.leader[0] = c.leader;
    doc.tabs.push_back(tabs);
    doc.paras[doc.lines[0].para].tabId = static_cast<int32_t>(doc.tabs.size() - 1);
    const QImage img = Render(doc);
    const int dark = Count(img, QRect(40, 0, 150, 30), [](QRgb p) { return qGray(p) < 96; });
    EXPECT_GE(dark, c.minDark);
    EXPECT_LE(dark, c.maxDark);
  }
}

// A document with one frame record and, optionally, a paragraph standing in it.
TerDocument Framed(FrameRecord frame, bool withText) {
  TerDocument doc;
  DocumentAssembler a(doc);
  FontRecord f;
  f.pointSize = 12;
  a.Text("Flow", f);
  a.End(kParaEnd, ParaRecord{}, 0);
  if (withText) {
    a.Text("WWWW", f);
    a.End(kParaEnd, ParaRecord{}, 0);
  }
  a.Finish();
  frame.inUse = 1;
  doc.frames.push_back(frame);
  if (withText) doc.lines.back().frame = 1;
  return doc;
}

TEST(TerOverlay, DrawingObjectsStandAtTheirTwipPlaces) {
  FrameRecord rect;
  rect.flags = kFrameDrawing | kFrameRectangle;
  rect.x = 1500;  // 100 pixels
  rect.y = 1200;  // 80 pixels below the paragraph's top
  rect.width = 1500;
  rect.drawHeight = 600;
  rect.fillColour = 0x000000FF;
  const QImage img = Render(Framed(rect, false));
  auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
  // The paragraph starts at the document's 4-pixel margin.
  EXPECT_EQ(Count(img, QRect(102, 86, 96, 36), red), 96 * 36);
  EXPECT_EQ(Count(img, QRect(0, 0, 100, 160), red), 0);
  EXPECT_EQ(Count(img, QRect(0, 0, 300, 84), red), 0);

  FrameRecord line;
  line.flags = kFrameDrawing | kFrameLine;
  line.x = 1500;
  line.y = 1500;
  line.width = 1200;
  line.drawHeight = 1200;
  line.lineColour = 0x00FF0000;
  const QImage drawn = Render(Framed(line, false));
  auto blue = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 120; };
  // From (100, 104) to (180, 184): the diagonal, not the square around it.
  EXPECT_TRUE(blue(drawn.pixel(140, 144)));
  EXPECT_FALSE(blue(drawn.pixel(170, 114)));
  EXPECT_FALSE(blue(drawn.pixel(110, 154)));
}

TEST(TerOverlay, AFramesTextLeavesTheFlowForItsPlace) {
  FrameRecord box;
  box.flags = kFrameTextBox | kFrameOutline;
  box.x = 3000;  // 200 pixels
  box.y = 900;   // 60
  box.width = 1200;
  box.height = 600;
  const TerDocument doc = Framed(box, true);
  QTextDocument out;
  FillTextDocument(doc, out, {});
  EXPECT_EQ(out.toPlainText(), "Flow");
  const QImage img = Render(doc);
  auto dark = [](QRgb p) { return qGray(p) < 96; };
  EXPECT_GT(Count(img, QRect(203, 67, 74, 30), dark), 30) << "the text inside";
  EXPECT_GT(Count(img, QRect(200, 60, 80, 1), dark), 70) << "the outline's top";
  EXPECT_EQ(Count(img, QRect(0, 30, 190, 130), dark), 0) << "nothing left in the flow below the first line";
}

}  // namespace

namespace {

// The block a table stands behind is not the paragraph before it: it keeps no border or shading.
TEST(TerOverlay, ATableAfterABorderedParagraphTakesNoBorder) {
  TerDocument doc;
  DocumentAssembler a(doc);
  a.Text("Boxed", FontRecord{});
  a.End(kParaEnd, Bordered(kParaBorderBox, 2000), 0);
  doc.rows.push_back(RowRecord{});
  doc.rows.back().inUse = 1;
  CellRecord cell;
  cell.inUse = 1;
  cell.rowId = 1;
  cell.width = 1800;
  doc.cells.push_back(cell);
  a.Text("cell", FontRecord{});
  a.End(kCellEnd, ParaRecord{}, 1);
  a.RowEnd(1, ParaRecord{});
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  int bordered = 0, shaded = 0;
  for (QTextBlock b = out.begin(); b.isValid(); b = b.next()) {
    bordered += b.blockFormat().hasProperty(kPropBorder) ? 1 : 0;
    shaded += b.blockFormat().hasProperty(QTextFormat::BackgroundBrush) ? 1 : 0;
  }
  EXPECT_EQ(bordered, 1);
  EXPECT_EQ(shaded, 1);
}

}  // namespace

namespace {

// Only what is to be painted is walked: a border outside the rectangle to paint is left alone.
TEST(TerOverlay, BlocksOutsideThePaintedRectangleArePassedOver) {
  QTextDocument out;
  FillTextDocument(Paragraph("Text", 0, Bordered(kParaBorderBox)), out, {});
  out.setTextWidth(300);
  auto paint = [&](const QRectF& visible) {
    QImage img(300, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PaintTerOverlay(p, out, QPointF(0, 0), visible);
    p.end();
    return RowGroups(img, 100);
  };
  EXPECT_EQ(paint(QRectF()), 2);
  EXPECT_EQ(paint(QRectF(0, 0, 300, 100)), 2);
  EXPECT_EQ(paint(QRectF(0, 60, 300, 40)), 0);
}

}  // namespace

}  // namespace richtext
