/*
 * Checks how a TerDocument is turned into a QTextDocument, and how font names, symbol characters
 * and pictures are converted on the way. The tests that render text bind a DocumentAssembler to an
 * empty document, append runs, close each paragraph or cell with End, call Finish, and only then
 * pass the document to FillTextDocument. The results are read back through Qt's own view of
 * blocks, fragments, formats and tables. Mapping and picture functions are also called directly,
 * without a document. The metafile painter outlives the call that installs it, so the test that
 * sets it also clears it.
 */
#include "richtext/qt/TerDisplay.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include "richtext/DocumentAssembler.h"
#include "testsupport/TestEnv.h"

namespace richtext {

namespace {

constexpr uint32_t kLinkBits = 0x4203;
constexpr uint32_t kCodeBits = 0x240;
// The spaces at both ends matter: the link address is compared with the whole string, so trimming
// it would fail the test.
const std::string kCode = " {0a1b2c3d-0000-0000-0000-00000000abcd} ";

FontRecord Styled(uint32_t style, uint32_t colour = 0) {
  FontRecord f;
  f.style = style;
  f.textColour = colour;
  return f;
}

// Renders into a fresh QTextDocument on each call, so one TerDocument can be shown again under
// other options.
QString PlainText(const TerDocument& doc, const TerDisplayOptions& options = {}) {
  QTextDocument out;
  FillTextDocument(doc, out, options);
  return out.toPlainText();
}

// Every fragment of the display, in order.
std::vector<QTextFragment> Fragments(const QTextDocument& out) {
  // Qt joins neighbouring text of equal format into one fragment, so an entry stands for a run of
  // one format, not for one Text call.
  std::vector<QTextFragment> all;
  for (QTextBlock b = out.begin(); b != out.end(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) all.push_back(it.fragment());
  return all;
}

TEST(TerDisplay, HiddenLinkCodeIsNotShownAndBecomesTheLinkAddress) {
  TerDocument doc;
  DocumentAssembler a(doc);
  a.Text("Go ", FontRecord{});
  a.Text(kCode, Styled(kCodeBits));
  // The run has its own colour, which differs from options.linkColour, so the check below proves
  // that the link colour wins.
  a.Text("there", Styled(kLinkBits, 0x000000FF));
  a.Text(" now", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  QTextDocument out;
  TerDisplayOptions options;
  options.linkColour = 0x00FF00;
  FillTextDocument(doc, out, options);
  EXPECT_EQ(out.toPlainText(), "Go there now");
  bool sawLink = false;
  for (const QTextFragment& f : Fragments(out)) {
    if (f.text() != "there") {
      EXPECT_FALSE(f.charFormat().isAnchor()) << f.text().toStdString();
      continue;
    }
    sawLink = true;
    EXPECT_EQ(f.charFormat().anchorHref().toStdString(), kCode);
    EXPECT_EQ(f.charFormat().foreground().color(), QColor(0, 255, 0));
  }
  EXPECT_TRUE(sawLink);
  // Shown on request, the code is text like any other.
  options.showHidden = true;
  EXPECT_EQ(PlainText(doc, options).toStdString(), "Go " + kCode + "there now");
}

TEST(TerDisplay, FontsColoursAndStylesBecomeCharacterFormats) {
  TerDocument doc;
  DocumentAssembler a(doc);
  // Colours hold red in the lowest byte and blue in the third: 0x00FF0000 is expected as QColor(0,
  // 0, 255), and the background 0x0000FFFF as yellow.
  FontRecord f = Styled(kStyleBold | kStyleItalic | kStyleStrike, 0x00FF0000);
  f.typeface = "Arial";
  f.pointSize = 14;
  f.backColour = 0x0000FFFF;
  a.Text("x", f);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  const QTextCharFormat fmt = Fragments(out).at(0).charFormat();
  EXPECT_EQ(fmt.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
  EXPECT_EQ(fmt.fontPointSize(), 14);
  EXPECT_EQ(fmt.fontWeight(), QFont::Bold);
  EXPECT_TRUE(fmt.fontItalic());
  EXPECT_TRUE(fmt.fontStrikeOut());
  EXPECT_EQ(fmt.foreground().color(), QColor(0, 0, 255));
  EXPECT_EQ(fmt.background().color(), QColor(255, 255, 0));
}

TEST(TerDisplay, FamiliesAndSymbolsAreMapped) {
  const std::pair<const char*, const char*> families[] = {
      {"Arial", "Liberation Sans"}, {"ms sans serif", "DejaVu Sans"}, {"Symbol", "Symbola"}, {"Georgia", "Georgia"}};
  // The lower-case entry shows that matching ignores case, and Georgia that a family without a
  // substitute passes through unchanged.
  for (auto [from, to] : families) EXPECT_EQ(SubstituteFamily(from).toStdString(), to) << from;
  // The same byte depends on the face: 0xB7 is a bullet in Symbol but a middle dot in Arial.
  const struct {
    const char* face;
    uint8_t ch;
    char32_t want;
  } symbols[] = {{"Symbol", 0xB7, U'\u2022'}, {"Wingdings", 0xD8, U'\u27A2'}, {"Arial", 0xB7, U'\u00B7'},
                 {"Arial", 0x80, U'\u20AC'}};
  for (const auto& s : symbols) EXPECT_EQ(SymbolToUnicode(s.face, s.ch), s.want) << s.face << int(s.ch);
}

TEST(TerDisplay, BulletParagraphsStartWithTheMappedCharacterAndTabsAreKept) {
  TerDocument doc;
  DocumentAssembler a(doc);
  TabRecord tabs;
  tabs.count = 1;
  // Positions are in twips, 1440 to the inch; at 96 pixels per inch 2880 becomes 2880 / 15 = 192
  // pixels.
  tabs.position[0] = 2880;
  tabs.kind[0] = 1;
  tabs.leader[0] = 1;
  doc.tabs.push_back(tabs);
  ParaRecord bullet;
  bullet.flags |= kParaBullet;
  // Taken before the push_back below, so the size is the index the new record will get; the tab
  // record is already stored, hence its size minus one.
  bullet.bulletId = static_cast<int32_t>(doc.bullets.size());
  bullet.tabId = static_cast<int32_t>(doc.tabs.size() - 1);
  doc.bullets.push_back(BulletRecord{});
  a.Text("item\tpage", FontRecord{});
  a.End(kParaEnd, bullet, 0);
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  EXPECT_EQ(out.toPlainText(), QString::fromUtf8("\u2022\titem\tpage"));
  const QList<QTextOption::Tab> positions = out.begin().blockFormat().tabPositions();
  ASSERT_EQ(positions.size(), 1);
  EXPECT_EQ(positions[0].position, 192);
  EXPECT_EQ(positions[0].type, QTextOption::RightTab);
}

TEST(TerDisplay, TableColumnsAreTheUnionOfCellEdgesWithSpans) {
  TerDocument doc;
  DocumentAssembler a(doc);
  auto addCell = [&](int32_t left, int32_t width) {
    CellRecord c;
    c.inUse = 1;
    c.left = left;
    c.width = width;
    doc.cells.push_back(c);
    return static_cast<uint32_t>(doc.cells.size() - 1);
  };
  // The edges 0, 1440 and 2880 bound two columns. The wide cell runs from 0 to 2880, so it must
  // span both.
  const uint32_t c1 = addCell(0, 1440), c2 = addCell(1440, 1440), wide = addCell(0, 2880);
  a.Text("before", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("A", FontRecord{});
  a.End(kCellEnd, ParaRecord{}, c1);
  a.Text("B", FontRecord{});
  a.End(kCellEnd, ParaRecord{}, c2);
  a.RowEnd(c2, ParaRecord{});
  a.Text("wide", FontRecord{});
  a.End(kCellEnd, ParaRecord{}, wide);
  a.RowEnd(wide, ParaRecord{});
  a.Text("after", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  QTextTable* table = nullptr;
  // Blocks outside a table give a null currentTable, so the walk passes "before" and stops at the
  // first cell.
  for (QTextBlock b = out.begin(); b != out.end() && !table; b = b.next())
    table = qobject_cast<QTextTable*>(QTextCursor(b).currentTable());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 2);
  auto cellText = [&](int r, int c) {
    QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
    cur.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
    return cur.selectedText();
  };
  EXPECT_EQ(cellText(0, 0), "A");
  EXPECT_EQ(cellText(0, 1), "B");
  EXPECT_EQ(cellText(1, 0), "wide");
  EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 2);
  EXPECT_TRUE(out.toPlainText().startsWith("before"));
  // An empty paragraph left behind the last text would add a line break and fail this check.
  EXPECT_TRUE(out.toPlainText().endsWith("after"));
}

// A 2 x 1 bitmap of 24 bits: blue on the left, red on the right.
FontRecord SmallDib() {
  std::string info(40, '\0');
  // Writes the low n bytes of v in little-endian order, as a bitmap header needs: put(14, 24, 2)
  // stores 0x18, 0x00.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) info[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 40, 4);
  put(4, 2, 4);
  put(8, 1, 4);
  put(12, 1, 2);
  put(14, 24, 2);
  FontRecord f;
  f.style = kStylePicture;
  f.pictureKind = 0;
  f.picture.info = info;
  // Pixels are stored blue, green, red. Two take 6 bytes, and the row is padded to a multiple of
  // 4, giving 8. The explicit length keeps the zero bytes, at which a plain literal would be cut
  // off.
  f.picture.image = std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8);
  // At 96 pixels per inch a point is 4/3 pixel, so 3 points give 4 pixels and the 2 x 1 bitmap is
  // stretched to 4 x 4.
  f.picture.widthPt = 3;   // 4 pixels
  f.picture.heightPt = 3;
  return f;
}

TEST(TerDisplay, BitmapPicturesBecomeImagesAndOthersAFramedBox) {
  const QImage dib = PictureImage(SmallDib());
  ASSERT_EQ(dib.size(), QSize(4, 4));
  EXPECT_EQ(QColor(dib.pixel(0, 0)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(dib.pixel(3, 0)), QColor(255, 0, 0));

  FontRecord wmf = SmallDib();
  wmf.pictureKind = 1;
  wmf.picture.info.clear();
  wmf.picture.widthPt = 30;
  wmf.picture.heightPt = 15;
  const QImage box = PictureImage(wmf);
  ASSERT_EQ(box.size(), QSize(40, 20));
  // The corner lies on the frame and (20, 10) in the middle of the 40 x 20 box.
  EXPECT_EQ(QColor(box.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(box.pixel(20, 10)), QColor(Qt::white));

  // A bitmap whose header promises more than it holds is not drawn from.
  FontRecord broken = SmallDib();
  broken.picture.image.resize(2);
  // Sets the low byte of the width to 127, while only 2 image bytes remain. The result still has
  // the size given in points.
  broken.picture.info[4] = '\x7F';
  EXPECT_EQ(PictureImage(broken).size(), QSize(4, 4));

  // The installed painter draws the metafile kinds.
  SetMetafilePainter([](const PictureData&, int32_t, QImage& into) {
    into.fill(Qt::green);
    return true;
  });
  EXPECT_EQ(QColor(PictureImage(wmf).pixel(20, 10)), QColor(Qt::green));
  // An empty function removes the painter; otherwise later tests in the same process would draw
  // metafiles green.
  SetMetafilePainter({});
}

TEST(TerDisplay, PicturesInTheTextAreImages) {
  TerDocument doc;
  DocumentAssembler a(doc);
  a.Text("a", FontRecord{});
  a.Picture(SmallDib());
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  QTextDocument out;
  FillTextDocument(doc, out, {});
  const auto frags = Fragments(out);
  // One fragment holds the letter and the other the picture, which Qt keeps as a character with an
  // image format.
  ASSERT_EQ(frags.size(), 2u);
  EXPECT_TRUE(frags[1].charFormat().isImageFormat());
}

// Typeface names match in any ASCII letter case also where the user's locale lowers 'I' to a
// dotless letter: the check mark of the symbol font stays a check mark.
TEST(TerDisplay, SymbolFontsAreKnownUnderATurkishLocale) {
  // A named local, so that it lives through both checks below; a temporary would be gone before
  // them.
  const testenv::TurkishLocale turkish;
  if (!turkish.Active()) CORVANE_SKIP_UNLESS_CI(turkish.Why());
  EXPECT_EQ(SymbolToUnicode("WINGDINGS", 0xFC), U'\u2714');
  EXPECT_EQ(SymbolToUnicode("wingdings", 0xFC), U'\u2714');
}

}  // namespace

}  // namespace richtext
