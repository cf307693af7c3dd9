#include "richtext/qt/TerDisplay.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QRegularExpression>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "foundation/BmpFile.h"
#include "foundation/Surface.h"
#include "images/Jpeg.h"
#include "images/Png.h"
#include "images/RasterSupport.h"
#include "images/qt/VectorPainter.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "richtext/qt/TerOverlay.h"

namespace richtext {

namespace {

// A table's grid: beyond these its rows go into strips. Qt lays a table out whole, at a cost that
// grows faster than its cells, while it lays out the document's flow only as far as it is shown:
// strips of a few hundred cells let a long table's first screen appear after its first strip.
constexpr size_t kMaxTableColumns = 64;
constexpr size_t kMaxTableCells = 512;
constexpr int kTableBorder = 1;

MetafilePainter& InstalledMetafilePainter() {
  static MetafilePainter painter;
  return painter;
}

QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool EqualsNoCase(const std::string& a, const char* b) { return ascii::EqualNoCase(a, b); }

const FontRecord& FontOf(const TerDocument& doc, uint16_t id) {
  static const FontRecord fallback = DefaultFont();
  return id < doc.fonts.size() ? doc.fonts[id] : fallback;
}

const ParaRecord& ParaOf(const TerDocument& doc, uint32_t id) {
  static const ParaRecord fallback;
  return id < doc.paras.size() ? doc.paras[id] : fallback;
}

// One paragraph (or cell paragraph) of the document, as the lines hold it.
struct Paragraph {
  uint32_t para = 0;
  uint32_t cell = 0;
  uint32_t frame = 0;
  uint8_t end = kParaEnd;
  std::vector<std::pair<uint8_t, uint16_t>> chars;  // byte and format id
  std::vector<TerPos> where;                         // each character's place in the model
};

std::vector<Paragraph> SplitParagraphs(const TerDocument& doc) {
  std::vector<Paragraph> out;
  out.reserve(doc.lines.size());
  Paragraph cur;
  for (const TerLine& line : doc.lines) {
    cur.para = line.para;
    cur.cell = line.cell;
    cur.frame = line.frame;
    for (size_t i = 0; i < line.text.size(); ++i) {
      const auto b = static_cast<uint8_t>(line.text[i]);
      if (b == kParaEnd || b == kCellEnd || b == kRowEnd || b == kSectionBreak || b == kPageBreak) {
        cur.end = b;
        out.push_back(std::move(cur));
        cur = Paragraph{};
        cur.para = line.para;
        cur.cell = line.cell;
        cur.frame = line.frame;
        continue;
      }
      cur.chars.emplace_back(b, line.FormatAt(i));
      cur.where.push_back(TerPos{static_cast<size_t>(&line - doc.lines.data()), i});
    }
  }
  if (!cur.chars.empty()) out.push_back(std::move(cur));
  return out;
}

QTextCharFormat CharFormat(const FontRecord& f) {
  QTextCharFormat fmt;
  fmt.setFontFamilies({SubstituteFamily(f.typeface)});
  if (f.pointSize > 0) fmt.setFontPointSize(f.pointSize);
  fmt.setFontWeight(f.style & kStyleBold ? QFont::Bold : QFont::Normal);
  fmt.setFontItalic(f.style & kStyleItalic);
  // Qt draws the first line of a double underline, the overlay the second; boxes are the overlay's.
  fmt.setFontUnderline(f.style & (kStyleUnderline | kStyleDoubleUnderline));
  const int decor = (f.style & kStyleDoubleUnderline ? kDecorDoubleUnderline : 0) | (f.style & kStyleBoxed ? kDecorBoxed : 0);
  if (decor) fmt.setProperty(kPropDecor, decor);
  fmt.setFontStrikeOut(f.style & kStyleStrike);
  if (f.style & kStyleSuperscript) fmt.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.style & kStyleSubscript) fmt.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  fmt.setForeground(FromColorRef(f.textColour));
  if (f.backColour != kNoColour) fmt.setBackground(FromColorRef(f.backColour));
  return fmt;
}

// A bullet record's number as the list shows it: the characters before and after it, and the
// number in letters (A to Z, then AA, BB ...) or decimal.
QString NumberLabel(const BulletRecord& bullet, int32_t number) {
  QString label;
  if (bullet.before) label += QChar(static_cast<char16_t>(platform::Cp1252ToUnicode(bullet.before)));
  // Letters repeat once for every 26; a number too large to be spelled so stays in digits.
  if ((bullet.numberStyle == 1 || bullet.numberStyle == 2) && number > 0 && number <= 26 * 8) {
    const char16_t a = bullet.numberStyle == 1 ? u'A' : u'a';
    label += QString(static_cast<qsizetype>((number - 1) / 26 + 1), QChar(static_cast<char16_t>(a + (number - 1) % 26)));
  } else {
    label += QString::number(number);
  }
  if (bullet.after) label += QChar(static_cast<char16_t>(platform::Cp1252ToUnicode(bullet.after)));
  return label;
}

QTextBlockFormat BlockFormat(const TerDocument& doc, const ParaRecord& p) {
  QTextBlockFormat fmt;
  if (p.flags & kParaCentred)
    fmt.setAlignment(Qt::AlignHCenter);
  else if (p.flags & kParaRight)
    fmt.setAlignment(Qt::AlignRight);
  else if (p.flags & kParaJustified)
    fmt.setAlignment(Qt::AlignJustify);
  else
    fmt.setAlignment(Qt::AlignLeft);
  // A bordered paragraph keeps its text clear of the border the overlay draws around it.
  const uint32_t border = p.flags & (kParaBorderBox | kParaDoubleBorder | kParaThinBorder);
  const bool bordered = border & kParaBorderBox;
  const int pad = bordered ? kBorderPad : 0;
  fmt.setLeftMargin(TwipsToPixels(p.leftIndent) + pad);
  fmt.setRightMargin(TwipsToPixels(p.rightIndent) + pad);
  fmt.setTextIndent(TwipsToPixels(p.firstIndent));
  fmt.setTopMargin(TwipsToPixels(p.spaceBefore) + pad);
  fmt.setBottomMargin(TwipsToPixels(p.spaceAfter) + pad);
  if (bordered) fmt.setProperty(kPropBorder, static_cast<int>(border));
  if (p.flags & kParaDoubleSpace) fmt.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
  if (p.backColour != kNoColour) {
    fmt.setBackground(FromColorRef(p.backColour));
  } else if (p.shading > 0) {
    // Shading is a share of black in hundredths of a percent.
    const int grey = 255 - 255 * std::min(p.shading, 10000) / 10000;
    fmt.setBackground(QColor(grey, grey, grey));
  }
  if (p.tabId > 0 && static_cast<size_t>(p.tabId) < doc.tabs.size()) {
    const TabRecord& t = doc.tabs[p.tabId];
    QList<QTextOption::Tab> tabs;
    QString leaders;
    for (uint32_t i = 0; i < std::min<uint32_t>(t.count, kMaxTabStops); ++i) {
      leaders += QChar(QLatin1Char(t.leader[i] == 1 || t.leader[i] == 2 || t.leader[i] == 4 ? '0' + t.leader[i] : '0'));
      static constexpr QTextOption::TabType kKinds[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                        QTextOption::CenterTab, QTextOption::DelimiterTab};
      const int kind = t.kind[i] >= 0 && t.kind[i] <= 3 ? t.kind[i] : 0;
      tabs.append(QTextOption::Tab(TwipsToPixels(t.position[i]), kKinds[kind], kind == 3 ? QChar('.') : QChar()));
    }
    fmt.setTabPositions(tabs);
    if (leaders.contains(QRegularExpression(QStringLiteral("[124]")))) fmt.setProperty(kPropLeaders, leaders);
  }
  return fmt;
}

// The pictures one document shows. Each picture record is made into one image however many
// characters show it, and the images of all of them hold at most kMaxDocumentPicturePixels
// together: when the records shown ask for more at their display sizes, every one is made smaller
// by the same share and drawn at its display size, so the text stands where it would.
class ShownPictures {
 public:
  ShownPictures(const TerDocument& doc, const std::vector<Paragraph>& paras, const TerDisplayOptions& options)
      : doc_(doc) {
    std::set<uint16_t> shown;
    for (const Paragraph& p : paras)
      for (auto [b, id] : p.chars)
        if (b == static_cast<uint8_t>(kPictureChar) && IsShownPicture(FontOf(doc, id), options)) shown.insert(id);
    double asked = 0;
    for (uint16_t id : shown) {
      const QSize size = PictureDisplaySize(FontOf(doc, id));
      asked += static_cast<double>(size.width()) * size.height();
    }
    if (asked > kMaxDocumentPicturePixels) share_ = std::sqrt(kMaxDocumentPicturePixels / asked);
  }

  static bool IsShownPicture(const FontRecord& f, const TerDisplayOptions& options) {
    return (f.style & kStylePicture) && (options.showHidden || !(f.style & kStyleHidden));
  }

  // The image of the picture font id, made at its first use.
  const QImage& Image(uint16_t id) {
    auto it = made_.find(id);
    if (it != made_.end()) return it->second;
    const FontRecord& f = FontOf(doc_, id);
    const QSize shown = PictureDisplaySize(f);
    const QSize size(std::max(1, static_cast<int>(shown.width() * share_)),
                     std::max(1, static_cast<int>(shown.height() * share_)));
    return made_.emplace(id, PictureImage(f, size)).first->second;
  }

 private:
  const TerDocument& doc_;
  double share_ = 1.0;
  std::map<uint16_t, QImage> made_;
};

class Filler {
 public:
  Filler(const TerDocument& doc, QTextDocument& out, const TerDisplayOptions& options, ShownPictures& pictures)
      : doc_(doc), out_(out), cursor_(&out), options_(options), pictures_(pictures) {}

  void Paragraph(const struct Paragraph& p, bool first) {
    const ParaRecord& para = ParaOf(doc_, p.para);
    if (!first) cursor_.insertBlock();
    cursor_.setBlockFormat(BlockFormat(doc_, para));
    Bullet(para, p);
    Chars(p);
  }

  void Table(const std::vector<struct Paragraph>& paras, size_t& at);

 private:
  struct TableCell {
    uint32_t id = 0;
    std::vector<const struct Paragraph*> paras;
  };
  using TableRow = std::vector<TableCell>;
  // The columns of a run of rows: the union of their cells' edges, and their widest row.
  struct GridShape {
    std::set<int32_t> edges;
    size_t widest = 0;
    size_t EdgeColumns() const { return edges.size() > 1 ? edges.size() - 1 : 0; }
    // Cells without a usable record still get a column each.
    size_t Columns() const { return std::max(EdgeColumns(), widest); }
  };
  std::pair<int32_t, int32_t> Edges(const TableCell& c) const;
  void AddRow(GridShape& shape, const TableRow& row) const;
  // How many of the rows, from the first, one table can hold (at least one).
  size_t StripRows(const TableRow* rows, size_t count) const;
  // Lays the rows out as one table; a strip joined to the one above continues it.
  void Grid(const TableRow* rows, size_t count, bool joined);

  void Bullet(const ParaRecord& para, const struct Paragraph& p) {
    if (!(para.flags & kParaBullet)) {
      listId_ = -1;
      return;
    }
    const BulletRecord bullet = para.bulletId >= 0 && static_cast<size_t>(para.bulletId) < doc_.bullets.size()
                                    ? doc_.bullets[para.bulletId]
                                    : BulletRecord{};
    QTextCharFormat fmt = p.chars.empty() ? QTextCharFormat() : CharFormat(FontOf(doc_, p.chars.front().second));
    QString text;
    if (bullet.isBullet) {
      const char* face = bullet.font == 2 ? "Wingdings" : "Symbol";
      text = QString::fromUcs4(std::u32string(1, SymbolToUnicode(face, bullet.character)).c_str());
      fmt.setFontFamilies({SubstituteFamily(face)});
      listId_ = -1;
    } else {
      // A list counts on while its paragraphs follow each other; another list starts over at its
      // own start unless its record says it continues the numbering before it.
      const bool continues = para.bulletId == listId_ || ((bullet.flags & kBulletContinues) && counted_);
      if (!continues)
        number_ = bullet.start;
      else if (number_ < INT32_MAX)
        ++number_;
      counted_ = true;
      listId_ = para.bulletId;
      text = NumberLabel(bullet, number_);
    }
    // The text after the number stands at the hanging indent, not at the next default stop.
    if (para.firstIndent < 0) {
      QTextBlockFormat block = cursor_.blockFormat();
      QList<QTextOption::Tab> tabs = block.tabPositions();
      const qreal at = TwipsToPixels(-para.firstIndent);
      qsizetype i = 0;
      while (i < tabs.size() && tabs[i].position < at) ++i;
      if (i == tabs.size() || tabs[i].position != at) {
        tabs.insert(i, QTextOption::Tab(at, QTextOption::LeftTab));
        // The overlay finds each stop's leader at the stop's index.
        if (block.hasProperty(kPropLeaders)) {
          QString leaders = block.stringProperty(kPropLeaders);
          leaders.insert(std::min(i, leaders.size()), QLatin1Char('0'));
          block.setProperty(kPropLeaders, leaders);
        }
        block.setTabPositions(tabs);
        cursor_.setBlockFormat(block);
      }
    }
    cursor_.insertText(text + '\t', fmt);
  }

  // Characters of one format go in as one piece: per-character insertion dominates the fill time.
  void Chars(const struct Paragraph& p) {
    std::string hidden;
    QString href;
    QString pending;
    int pendingFont = -1;
    QString pendingHref;
    std::vector<TerPos> pendingWhere;
    auto record = [&](int at, const std::vector<TerPos>& where) {
      if (!options_.positions) return;
      std::vector<TerPos>& map = *options_.positions;
      if (map.size() < static_cast<size_t>(at) + where.size()) map.resize(static_cast<size_t>(at) + where.size());
      std::copy(where.begin(), where.end(), map.begin() + at);
    };
    auto flush = [&] {
      if (pending.isEmpty()) return;
      record(cursor_.position(), pendingWhere);
      pendingWhere.clear();
      QTextCharFormat fmt = Format(static_cast<uint16_t>(pendingFont));
      if (FontOf(doc_, static_cast<uint16_t>(pendingFont)).style & options_.linkStyle) {
        fmt.setAnchor(true);
        fmt.setAnchorHref(pendingHref);
        fmt.setForeground(FromColorRef(options_.linkColour));
      }
      cursor_.insertText(pending, fmt);
      pending.clear();
    };
    for (size_t c = 0; c < p.chars.size(); ++c) {
      const auto [b, id] = p.chars[c];
      const FontRecord& f = FontOf(doc_, id);
      if ((f.style & kStyleHidden) && !options_.showHidden) {
        hidden.push_back(static_cast<char>(b));
        continue;
      }
      if (b == static_cast<uint8_t>(kPictureChar) && (f.style & kStylePicture)) {
        flush();
        record(cursor_.position(), {p.where[c]});
        Picture(id, f);
        hidden.clear();
        continue;
      }
      if (f.style & options_.linkStyle) {
        if (!hidden.empty()) href = QString::fromLatin1(hidden.data(), static_cast<qsizetype>(hidden.size()));
      } else {
        href.clear();
      }
      hidden.clear();
      if (id != pendingFont || href != pendingHref) {
        flush();
        pendingFont = id;
        pendingHref = href;
      }
      const qsizetype before = pending.size();
      if (b == kLineBreak)
        pending += QChar(QChar::LineSeparator);
      else
        pending += QString::fromUcs4(std::u32string(1, ShownChar(f, b)).c_str());
      if (options_.positions) pendingWhere.insert(pendingWhere.end(), static_cast<size_t>(pending.size() - before), p.where[c]);
    }
    flush();
  }

  // Every character showing one picture record shows the same image, handed to the document once.
  void Picture(uint16_t id, const FontRecord& f) {
    const QString name = QStringLiteral("ter-picture-%1").arg(id);
    if (pictureNames_.insert(id).second)
      out_.addResource(QTextDocument::ImageResource, QUrl(name), pictures_.Image(id));
    const QSize size = PictureDisplaySize(f);
    QTextImageFormat fmt;
    fmt.setName(name);
    fmt.setWidth(size.width());
    fmt.setHeight(size.height());
    cursor_.insertImage(fmt);
  }

  const QTextCharFormat& Format(uint16_t id) {
    auto it = formats_.find(id);
    if (it == formats_.end()) it = formats_.emplace(id, CharFormat(FontOf(doc_, id))).first;
    return it->second;
  }

  std::map<uint16_t, QTextCharFormat> formats_;
  const TerDocument& doc_;
  QTextDocument& out_;
  QTextCursor cursor_;
  const TerDisplayOptions& options_;
  ShownPictures& pictures_;
  std::set<uint16_t> pictureNames_;  // the picture records already handed to out_
  int32_t number_ = 0;
  int32_t listId_ = -1;  // the numbered list of the paragraph before, -1 after any other paragraph
  bool counted_ = false;
};

// A table is the run of cell paragraphs up to the last row end; its columns are the union of the
// cells' twip edges, so a cell wider than its neighbours above spans several columns. Rows whose
// edges never line up would make that union grow with every row (and the grid with its square),
// and a long table is slow to lay out as one: past the caps the rows go into strips, each as many
// rows as a table may hold, laid one straight under the other so that they read as one table.
void Filler::Table(const std::vector<struct Paragraph>& paras, size_t& at) {
  std::vector<TableRow> rows(1);
  TableCell cell;
  for (; at < paras.size() && paras[at].cell != 0; ++at) {
    const struct Paragraph& p = paras[at];
    cell.id = p.cell;
    if (p.end == kRowEnd) {
      if (!cell.paras.empty()) rows.back().push_back(std::move(cell));
      cell = TableCell{};
      if (!rows.back().empty()) rows.emplace_back();
      continue;
    }
    cell.paras.push_back(&p);
    if (p.end == kCellEnd) {
      rows.back().push_back(std::move(cell));
      cell = TableCell{};
    }
  }
  if (!cell.paras.empty()) rows.back().push_back(std::move(cell));
  if (rows.back().empty()) rows.pop_back();
  for (size_t first = 0; first < rows.size();) {
    const size_t count = StripRows(&rows[first], rows.size() - first);
    Grid(&rows[first], count, first != 0);
    first += count;
  }
}

std::pair<int32_t, int32_t> Filler::Edges(const TableCell& c) const {
  if (c.id >= doc_.cells.size()) return {0, 0};
  const CellRecord& r = doc_.cells[c.id];
  const int64_t right = static_cast<int64_t>(r.left) + std::max(r.width, 0);
  return {r.left, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX))};
}

void Filler::AddRow(GridShape& shape, const TableRow& row) const {
  shape.widest = std::max(shape.widest, row.size());
  for (const TableCell& c : row) {
    auto [l, rt] = Edges(c);
    shape.edges.insert(l);
    shape.edges.insert(rt);
  }
}

size_t Filler::StripRows(const TableRow* rows, size_t count) const {
  GridShape shape;
  for (size_t r = 0; r < count; ++r) {
    AddRow(shape, rows[r]);
    const size_t columns = shape.Columns();
    if (r > 0 && (columns > kMaxTableColumns || columns * (r + 1) > kMaxTableCells)) return r;
  }
  return count;
}

void Filler::Grid(const TableRow* rows, size_t count, bool joined) {
  GridShape shape;
  for (size_t r = 0; r < count; ++r) AddRow(shape, rows[r]);
  size_t columns = shape.Columns();
  const bool byEdges = shape.edges.size() >= 2 && shape.EdgeColumns() == columns && columns <= kMaxTableColumns;
  // A single row wider than the cap keeps its text: the cells past it go into the last column.
  columns = std::min(columns, kMaxTableColumns);
  std::vector<int32_t> cols(shape.edges.begin(), shape.edges.end());

  QTextTableFormat tf;
  tf.setCellPadding(2);
  tf.setCellSpacing(0);
  tf.setBorder(kTableBorder);
  tf.setBorderCollapse(true);
  // Each table keeps its border and half its grid line clear above and below its rows; a strip
  // that continues another moves up over both, so that the rows' shared line is drawn once and
  // the rows follow each other as within one table.
  if (joined) tf.setTopMargin(-2 * (kTableBorder + (kTableBorder + 1) / 2));
  if (byEdges) {
    QList<QTextLength> widths;
    for (size_t i = 0; i + 1 < cols.size(); ++i)
      widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(cols[i + 1] - cols[i])));
    tf.setColumnWidthConstraints(widths);
  }
  const int ncols = static_cast<int>(columns);
  if (!joined) cursor_.insertBlock(QTextBlockFormat());
  QTextTable* table = cursor_.insertTable(static_cast<int>(count), ncols, tf);
  for (size_t r = 0; r < count; ++r) {
    int col = 0;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const TableCell& cell = rows[r][c];
      int first = std::min(col, ncols - 1), span = 1;
      if (byEdges) {
        auto [l, rt] = Edges(cell);
        first = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), l) - cols.begin());
        const int last = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), rt) - cols.begin());
        span = std::max(last - first, 1);
        if (first >= ncols) continue;
        span = std::min(span, ncols - first);
      } else if (col >= ncols) {
        // Past the cap: the text joins the last cell.
        cursor_ = table->cellAt(static_cast<int>(r), ncols - 1).lastCursorPosition();
        for (const struct Paragraph* p : cell.paras) Paragraph(*p, false);
        continue;
      }
      const CellRecord* rec = cell.id < doc_.cells.size() ? &doc_.cells[cell.id] : nullptr;
      if (rec && (rec->flags & kCellMergedContinue)) {
        col = first + span;
        continue;
      }
      const int rowSpan = rec ? std::clamp<int>(rec->rowSpan, 1, static_cast<int>(count - r)) : 1;
      if (span > 1 || rowSpan > 1) table->mergeCells(static_cast<int>(r), first, rowSpan, span);
      QTextTableCell qc = table->cellAt(static_cast<int>(r), first);
      if (rec && rec->backColour != kNoColour) {
        QTextCharFormat cf = qc.format();
        cf.setBackground(FromColorRef(rec->backColour));
        qc.setFormat(cf);
      }
      cursor_ = qc.firstCursorPosition();
      for (size_t i = 0; i < cell.paras.size(); ++i) Paragraph(*cell.paras[i], i == 0);
      col = first + span;
    }
  }
  cursor_ = table->lastCursorPosition();
  cursor_.movePosition(QTextCursor::NextBlock);
}

}  // namespace

QTextCharFormat CharFormatOf(const FontRecord& font) { return CharFormat(font); }

namespace {
void FillBlocks(const TerDocument& doc, QTextDocument& out, const TerDisplayOptions& options);
}  // namespace

void SetMetafilePainter(MetafilePainter painter) { InstalledMetafilePainter() = std::move(painter); }

QString SubstituteFamily(const std::string& typeface) {
  static const std::pair<const char*, const char*> kTable[] = {
      {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "DejaVu Sans"},      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},    {"Symbol", "Symbola"},
      {"Wingdings", "Symbola"},
  };
  for (auto [from, to] : kTable)
    if (EqualsNoCase(typeface, from)) return QString::fromLatin1(to);
  return QString::fromStdString(platform::Cp1252ToUtf8(typeface));
}

char32_t SymbolToUnicode(const std::string& typeface, uint8_t ch) {
  if (EqualsNoCase(typeface, "Symbol")) {
    static const std::map<uint8_t, char32_t> kSymbol = {{0xB7, U'\u2022'}, {0xA7, U'\u2663'}, {0xA8, U'\u2666'},
                                                        {0xA9, U'\u2665'}, {0xAA, U'\u2660'}, {0xAE, U'\u2192'},
                                                        {0xD6, U'\u221A'}, {0xB0, U'\u00B0'}};
    auto it = kSymbol.find(ch);
    if (it != kSymbol.end()) return it->second;
  } else if (EqualsNoCase(typeface, "Wingdings")) {
    static const std::map<uint8_t, char32_t> kWingdings = {{0x6C, U'\u25CF'}, {0x6E, U'\u25A0'}, {0x71, U'\u2751'},
                                                           {0x76, U'\u2756'}, {0xA7, U'\u25AA'}, {0xD8, U'\u27A2'},
                                                           {0xFC, U'\u2714'}, {0xFB, U'\u2718'}, {0x9F, U'\u2022'}};
    auto it = kWingdings.find(ch);
    if (it != kWingdings.end()) return it->second;
  }
  return platform::Cp1252ToUnicode(ch);
}

char32_t ShownChar(const FontRecord& font, uint8_t ch) {
  if (font.codePage == 1252 || EqualsNoCase(font.typeface, "Symbol") || EqualsNoCase(font.typeface, "Wingdings"))
    return SymbolToUnicode(font.typeface, ch);
  return platform::CodePageToUnicode(font.codePage, ch);
}

QSize PictureDisplaySize(const FontRecord& font) {
  const PictureData& pic = font.picture;
  // Twips when the document gave them, else points, at 96 dpi (four pixels for three points). A
  // document can ask for any size; what it asks for is only believed up to the bound, keeping the
  // picture's proportions.
  const auto pixels = [](uint32_t twips, uint32_t points) {
    const double shown = twips != 0 ? TwipsToPixels(static_cast<int32_t>(std::min<uint32_t>(twips, INT32_MAX)))
                                    : points * 4.0 / 3.0;
    return std::max(1.0, shown);
  };
  const double w = pixels(pic.widthTwips, pic.widthPt);
  const double h = pixels(pic.heightTwips, pic.heightPt);
  const double scale = std::min({1.0, kMaxPictureSide / w, kMaxPictureSide / h,
                                 std::sqrt(static_cast<double>(kMaxPicturePixels) / (w * h))});
  return QSize(std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
}

QImage PictureImage(const FontRecord& font) { return PictureImage(font, PictureDisplaySize(font)); }

QImage PictureImage(const FontRecord& font, QSize size) {
  const PictureData& pic = font.picture;
  const int w = size.width();
  const int h = size.height();
  // Reduced pictures are drawn smoothly, each shown pixel the mean of those it covers.
  const auto fitted = [&](const QImage& image) {
    if (image.size() == size) return image;
    const QImage full = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    corvane::Surface shown(w, h);
    corvane::ReduceAveraging(shown, reinterpret_cast<const uint32_t*>(full.constBits()), full.width(), full.height(),
                             static_cast<size_t>(full.bytesPerLine()) / 4);
    QImage out(w, h, full.format());
    for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), shown.Line(y), static_cast<size_t>(w) * 4);
    return out;
  };
  if (font.pictureKind == kPictureJpeg) {
    // Photographs are decoded near the size they are shown at while they decode, and turned as
    // their camera says, by the reader pages use: the size they are decoded at is what is bounded.
    corvane::CJpeg jpeg(nullptr);
    jpeg.SetShownSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (jpeg.LoadBytes(pic.image) == 1) {
      const QImage image = corvane::DibToImage(jpeg.Bitmap().Bytes());
      if (!image.isNull()) return fitted(image);
    }
  }
  if (font.pictureKind == kPicturePng) {
    // A PNG is drawn at its shown size while it decodes, as photographs are: a large picture
    // shown small is never whole in memory. Interlaced files, whose passes need the whole picture,
    // and files the library refuses go to Qt's reader below.
    corvane::Surface shown(w, h, 0);
    bool transparent = false;
    if (corvane::DecodePngReduced(std::string_view(pic.image.data(), pic.image.size()), shown, &transparent)) {
      QImage out(w, h, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
      if (!out.isNull()) {
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), shown.Line(y), static_cast<size_t>(w) * 4);
        return out;
      }
    }
  }
  if (font.pictureKind == 0 || font.pictureKind == kPicturePng) {
    // A bitmap becomes a bitmap file in memory, and a PNG picture is one already, so that Qt's
    // own readers check every size in them.
    std::vector<uint8_t> file;
    QByteArray bytes;
    if (font.pictureKind == 0 && !pic.info.empty()) {
      std::vector<uint8_t> dib(pic.info.begin(), pic.info.end());
      dib.insert(dib.end(), pic.image.begin(), pic.image.end());
      file = corvane::MakeBmpFileImage(dib);
      bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    } else if (font.pictureKind == kPicturePng) {
      bytes = QByteArray::fromRawData(pic.image.data(), static_cast<qsizetype>(pic.image.size()));
    }
    if (!bytes.isEmpty()) {
      // These decode whole: the header's size meets the limits of every picture (a 32-bit image
      // and its reduced copy) before any pixel is made.
      QBuffer buffer;
      buffer.setData(bytes);
      QImageReader reader(&buffer, font.pictureKind == 0 ? "BMP" : "PNG");
      const QSize stored = reader.size();
      QImage image;
      if (stored.isValid() && stored.width() > 0 && stored.height() > 0 &&
          corvane::PictureFitsLimits(static_cast<uint64_t>(stored.width()), static_cast<uint64_t>(stored.height()), 4 + 4) &&
          reader.read(&image))
        return fitted(image);
    }
  }
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  if (font.pictureKind != 0 && font.pictureKind != kPicturePng && font.pictureKind != kPictureJpeg &&
      InstalledMetafilePainter() && InstalledMetafilePainter()(pic, font.pictureKind, image))
    return image;
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.drawRect(0, 0, w - 1, h - 1);
  return image;
}

void FillTextDocument(const TerDocument& doc, QTextDocument& out, const TerDisplayOptions& options) {
  // One edit block: the layout runs once when the fill ends, not after every insertion; and the
  // fill is nothing the learner could undo.
  const bool undo = out.isUndoRedoEnabled();
  out.setUndoRedoEnabled(false);
  out.clear();
  QTextCursor batch(&out);
  batch.beginEditBlock();
  FillBlocks(doc, out, options);
  batch.endEditBlock();
  out.setUndoRedoEnabled(undo);
}

namespace {

void FillBlocks(const TerDocument& doc, QTextDocument& out, const TerDisplayOptions& options) {
  if (options.positions) options.positions->clear();
  for (QTextDocument* old : out.findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly))
    if (old->property("terFlags").isValid()) delete old;
  const std::vector<struct Paragraph> paras = SplitParagraphs(doc);
  if (options.positions) {
    // Room for every character and a block's end each, made once: a long document's map would
    // otherwise be moved and its new pages touched again at every growth.
    size_t shown = 0;
    for (const struct Paragraph& p : paras) shown += p.chars.size() + 1;
    options.positions->reserve(shown);
  }
  ShownPictures pictures(doc, paras, options);
  Filler filler(doc, out, options, pictures);
  // Paragraphs of a frame stand at the frame's place, not in the flow; the frame is anchored to
  // the block that follows them.
  std::map<uint32_t, std::vector<struct Paragraph>> framed;
  std::map<uint32_t, int> anchors;
  int blocks = 0;
  for (size_t at = 0; at < paras.size();) {
    const uint32_t frame = paras[at].frame;
    if (frame != 0 && frame < doc.frames.size() && paras[at].cell == 0) {
      framed[frame].push_back(paras[at]);
      anchors.emplace(frame, blocks);
      ++at;
      continue;
    }
    if (paras[at].cell != 0) {
      filler.Table(paras, at);
      blocks = out.blockCount();
      continue;
    }
    filler.Paragraph(paras[at], blocks == 0);
    blocks = out.blockCount();
    ++at;
  }
  for (uint32_t id = 1; id < doc.frames.size(); ++id) {
    const FrameRecord& f = doc.frames[id];
    const bool drawing = f.flags & (kFrameDrawing | kFrameLine | kFrameRectangle);
    auto text = framed.find(id);
    if (!f.inUse || (!drawing && text == framed.end())) continue;
    auto* frame = new QTextDocument(&out);
    frame->setDocumentMargin(0);
    frame->setProperty("terFlags", f.flags);
    frame->setProperty("terX", TwipsToPixels(f.x));
    frame->setProperty("terY", TwipsToPixels(f.y));
    frame->setProperty("terWidth", TwipsToPixels(f.width));
    frame->setProperty("terHeight", TwipsToPixels(drawing && f.drawHeight > 0 ? f.drawHeight : f.height));
    frame->setProperty("terMargin", TwipsToPixels(f.margin));
    frame->setProperty("terAnchor", anchors.count(id) ? anchors[id] : 0);
    frame->setProperty("terDirection", f.lineDirection);
    frame->setProperty("terLineWidth", TwipsToPixels(f.lineWidth));
    frame->setProperty("terLineColour", FromColorRef(f.lineColour));
    if (f.fillColour != kNoColour) frame->setProperty("terFill", FromColorRef(f.fillColour));
    if (text == framed.end()) continue;
    TerDisplayOptions frameOptions = options;
    frameOptions.positions = nullptr;
    Filler inside(doc, *frame, frameOptions, pictures);
    for (size_t i = 0; i < text->second.size(); ++i) inside.Paragraph(text->second[i], i == 0);
  }
}

}  // namespace

}  // namespace richtext
