/*
 * Turns the split lines of a document's markup into a TerDocument, and on request into its stored
 * bytes. Markup takes the lines one at a time: text, pictures and end marks go to a
 * DocumentAssembler, while tab sets, bullets, rows and cells go into the document's own tables. A
 * paragraph's format waits in para_ and is handed over with the mark that ends the paragraph or
 * cell, so a tabs line can still change it after text was added. Finish must follow the last line,
 * because it closes the open paragraph. The first bad line ends the work with a MarkupError.
 */
#include "coursebuilder/DocumentMarkup.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "foundation/BitmapHeaders.h"
#include "richtext/DocumentAssembler.h"
#include "richtext/NativeWriter.h"
#include "richtext/PackedDib.h"

namespace coursebuilder {
namespace {

using namespace richtext;

// Never returns, so callers use a value right after its check. Nothing here catches the exception,
// and the document stays half built.
[[noreturn]] void Fail(int line, std::string message) { throw MarkupError{line, std::move(message)}; }

// Reads word i as decimal or, after 0x, as hexadecimal, and accepts the signed and unsigned 32-bit
// ranges together. The bits are kept, so 0xFFFFFFFF comes back as -1, and callers with a narrower
// range check it themselves.
int32_t Number(const MarkupLine& l, size_t i) {
  if (i >= l.words.size()) Fail(l.number, "a number is missing at the end of the line");
  const std::string& t = l.words[i];
  int base = 10;
  const char* first = t.data();
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) first += 2, base = 16;
  int64_t v = 0;
  auto r = std::from_chars(first, t.data() + t.size(), v, base);
  // The whole word must be used up: 12pt fails although from_chars reads the 12.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
    Fail(l.number, "\"" + t + "\" is not a number");
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// A bottom-up 24-bit bitmap with its information header: red across, blue down, a green frame.
std::string PatternDib(int32_t w, int32_t h) {
  BITMAPINFOHEADER ih{};
  ih.biSize = kBitmapInfoHeaderSize;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  // Bitmap rows are padded to a multiple of four bytes. A width of 5 has 15 bytes of pixels, (15 +
  // 3) / 4 * 4 = 16, and so one padding byte.
  const auto rowBytes = static_cast<size_t>((w * 3 + 3) / 4 * 4);
  ih.biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<size_t>(h));
  corvane::ByteWriter out;
  WriteHeader(out, ih);
  // A positive height means that the bottom row is stored first, so y, counted from the top, runs
  // downwards.
  for (int32_t y = h - 1; y >= 0; --y) {
    const bool edge = y == 0 || y == h - 1;
    for (int32_t x = 0; x < w; ++x) {
      const bool frame = edge || x == 0 || x == w - 1;
      // The bytes of a pixel go out as blue, green, red.
      out.u8(frame ? 0 : static_cast<uint8_t>(y * 255 / std::max(h - 1, 1)));
      out.u8(frame ? 160 : 0);
      out.u8(frame ? 0 : static_cast<uint8_t>(x * 255 / std::max(w - 1, 1)));
    }
    for (size_t pad = static_cast<size_t>(w) * 3; pad < rowBytes; ++pad) out.u8(0);
  }
  return out.str();
}

// Keeps the state between lines. It holds references to the document, the file reader and the link
// codes, so all three must outlive it.
class Markup {
 public:
  Markup(TerDocument& doc, const MarkupFileReader& readFile, const MarkupLinkCodes& linkCodes)
      : doc_(doc), out_(doc), readFile_(readFile), linkCodes_(linkCodes) {}

  void Line(const MarkupLine& l) {
    // A line must hold at least its keyword.
    const std::string& k = l.words[0];
    if (k == "paragraph") {
      EndParagraph();
      Paragraph(l);
    } else if (k == "tabs") {
      Tabs(l);
    } else if (k == "run") {
      if (l.words.size() < 2) Fail(l.number, "expected: run TEXT [bold] [italic] ...");
      out_.Text(l.words[1], RunFont(l, 2));
      // Content opens a paragraph by itself, so text without a paragraph line before it still gets
      // an end mark, with the format para_ holds at that time.
      open_ = true;
    } else if (k == "link") {
      Link(l);
      open_ = true;
    } else if (k == "picture") {
      Picture(l);
      open_ = true;
    } else if (k == "pattern") {
      Pattern(l);
      open_ = true;
    } else if (k == "table") {
      // Text before the table is closed while para_ still has its format, because Table resets
      // para_.
      EndParagraph();
      Table(l);
    } else if (k == "cell") {
      Cell(l);
    } else {
      Fail(l.number, "unknown line \"" + k + "\" in a document (expected paragraph, tabs, run, link, picture, pattern, table, cell or end)");
    }
  }

  void Finish(int line) {
    // The list is emptied only when the last cell of a row is ended, so leftovers mean that cell
    // lines are missing.
    if (!cells_.empty()) Fail(line, "the table row has cells without \"cell\"");
    EndParagraph();
    out_.Finish();
  }

 private:
  // Adds no mark inside a table row. There the cell mark ends the text, and a paragraph line just
  // replaces the format the cell will get.
  void EndParagraph() {
    if (open_ && cells_.empty()) out_.End(kParaEnd, para_, 0);
    open_ = false;
  }

  void Paragraph(const MarkupLine& l) {
    static const std::map<std::string, uint32_t> kBorders = {
        {"box", kParaBorderBox},          {"border-top", kParaBorderTop},         {"border-bottom", kParaBorderBottom},
        {"border-left", kParaBorderLeft}, {"border-right", kParaBorderRight},     {"double-border", kParaDoubleBorder},
        {"thin-border", kParaThinBorder}};
    para_ = ParaRecord{};
    // Lets a paragraph line without any content still produce an empty paragraph.
    open_ = true;
    for (size_t i = 1; i < l.words.size(); ++i) {
      const std::string& w = l.words[i];
      if (w == "centre" || w == "right" || w == "justify" || w == "left") {
        // Clearing all four alignment bits first lets the last alignment word win, whereas border
        // words add up.
        para_.flags &= ~(kParaLeft | kParaCentred | kParaRight | kParaJustified);
        para_.flags |= w == "centre" ? kParaCentred : w == "right" ? kParaRight : w == "justify" ? kParaJustified : kParaLeft;
      } else if (w == "indent") {
        // Each call moves i on by one word, so the order matters: indent 720 0 -360 is left 720,
        // right 0, first line -360.
        para_.leftIndent = Number(l, ++i);
        para_.rightIndent = Number(l, ++i);
        para_.firstIndent = Number(l, ++i);
      } else if (w == "space") {
        para_.spaceBefore = Number(l, ++i);
        para_.spaceAfter = Number(l, ++i);
      } else if (auto b = kBorders.find(w); b != kBorders.end()) {
        para_.flags |= b->second;
      } else if (w == "shading") {
        para_.shading = Number(l, ++i);
        if (para_.shading < 0 || para_.shading > 10000) Fail(l.number, "shading is 0 to 10000");
      } else if (w == "bullet" || w == "numbered") {
        BulletRecord b;
        if (w == "numbered") b.isBullet = 0, b.after = '.';
        para_.flags |= kParaBullet;
        para_.bulletId = TableId(doc_.bullets, b);
      } else {
        Fail(l.number, "unknown paragraph option \"" + w + "\"");
      }
    }
  }

  void Tabs(const MarkupLine& l) {
    static const std::map<std::string, int32_t> kKinds = {{"left", 0}, {"right", 1}, {"centre", 2}, {"decimal", 3}};
    static const std::map<std::string, uint8_t> kLeaders = {{"none", 0}, {"dots", 1}, {"hyphens", 2}, {"underline", 4}};
    // A stop takes three words after the keyword: seven words give 6 / 3 = 2 stops. The upper
    // limit keeps t.count within kMaxTabStops.
    if (l.words.size() < 4 || (l.words.size() - 1) % 3 != 0 || (l.words.size() - 1) / 3 > kMaxTabStops)
      Fail(l.number, "expected: tabs POSITION KIND LEADER ... (at most 20 stops)");
    TabRecord t;
    for (size_t i = 1; i + 2 < l.words.size(); i += 3) {
      auto kind = kKinds.find(l.words[i + 1]);
      auto leader = kLeaders.find(l.words[i + 2]);
      if (kind == kKinds.end() || leader == kLeaders.end())
        Fail(l.number, "a tab stop is POSITION left|right|centre|decimal none|dots|hyphens|underline");
      t.position[t.count] = Number(l, i);
      t.kind[t.count] = kind->second;
      t.leader[t.count] = leader->second;
      ++t.count;
    }
    para_.tabId = TableId(doc_.tabs, t, kMaxTabSets);
    if (para_.tabId < 0) Fail(l.number, "too many tab sets");
  }

  // Starts from a default font, so options do not carry over from one run to the next. The first
  // option is word 2 for a run and word 3 for a link, whose number stands before the text.
  FontRecord RunFont(const MarkupLine& l, size_t from) {
    static const std::map<std::string, uint32_t> kStyles = {
        {"bold", kStyleBold},     {"italic", kStyleItalic},      {"underline", kStyleUnderline},
        {"strike", kStyleStrike}, {"hidden", kStyleHidden},      {"double-underline", kStyleDoubleUnderline},
        {"superscript", kStyleSuperscript}, {"subscript", kStyleSubscript}, {"boxed", kStyleBoxed},
        // A hypertext link's text, and the hidden code in front of it that names its action.
        {"link", 0x4203},                   {"link-code", 0x240}};
    FontRecord f;
    for (size_t i = from; i < l.words.size(); ++i) {
      const std::string& w = l.words[i];
      if (auto s = kStyles.find(w); s != kStyles.end()) {
        f.style |= s->second;
      } else if (w == "font") {
        if (++i >= l.words.size() || l.words[i].empty() || l.words[i].size() > 31)
          Fail(l.number, "a font name has 1 to 31 characters");
        f.typeface = l.words[i];
      } else if (w == "size") {
        f.pointSize = Number(l, ++i);
        if (f.pointSize < 1 || f.pointSize > 1638) Fail(l.number, "a size is 1 to 1638 points");
      } else if (w == "colour") {
        // Drops the top byte, so 0xFF0000FF and 0x0000FF give the same colour.
        f.textColour = static_cast<uint32_t>(Number(l, ++i)) & 0xFFFFFF;
      } else if (w == "background") {
        f.backColour = static_cast<uint32_t>(Number(l, ++i)) & 0xFFFFFF;
      } else {
        Fail(l.number, "unknown run option \"" + w + "\"");
      }
    }
    return f;
  }

  // "link N TEXT [options]": link N's hidden code, then TEXT as link text.
  void Link(const MarkupLine& l) {
    if (l.words.size() < 3) Fail(l.number, "expected: link N TEXT [bold] [italic] ...");
    const int32_t n = Number(l, 1);
    if (n < 0 || static_cast<size_t>(n) >= linkCodes_.size())
      Fail(l.number, "there is no link " + l.words[1] + " (a text box numbers its link blocks from 0)");
    FontRecord code;
    code.style = kStyleHidden | kStyleProtected;
    // The code goes in first and as a run of its own, so that it stands directly before its text
    // and the text stays visible.
    out_.Text(linkCodes_[static_cast<size_t>(n)], code);
    FontRecord text = RunFont(l, 3);
    // Set after the options, so a line can add styles to a link but cannot take these away.
    text.style |= kStyleHyperlink | kStyleProtected | kStyleBold | kStyleUnderline;
    out_.Text(l.words[2], text);
  }

  // "picture FILE" with a .bmp file: its packed bitmap without the file header.
  void Picture(const MarkupLine& l) {
    if (l.words.size() != 2) Fail(l.number, "expected: picture FILE.bmp");
    std::string file = readFile_(l.number, l.words[1]);
    corvane::ByteReader r(file);
    BITMAPFILEHEADER fh;
    if (!ReadHeader(r, fh) || fh.bfType != kBitmapFileType) Fail(l.number, "\"" + l.words[1] + "\" is not a bitmap file");
    PackedPicture(l, file.substr(kBitmapFileHeaderSize), "\"" + l.words[1] + "\"");
  }

  // "pattern WIDTH HEIGHT": a 24-bit bitmap of colour bands drawn here, for pages that need a
  // picture without a file beside the description.
  void Pattern(const MarkupLine& l) {
    if (l.words.size() != 3) Fail(l.number, "expected: pattern WIDTH HEIGHT");
    const int32_t w = Number(l, 1), h = Number(l, 2);
    if (w < 1 || h < 1 || w > 1024 || h > 1024) Fail(l.number, "a pattern is 1 to 1024 pixels each way");
    PackedPicture(l, PatternDib(w, h), "the pattern");
  }

  // Common last step of picture and pattern: splits the packed bitmap where its header part ends
  // and adds both halves as a picture font. The text in what names the source in the error.
  void PackedPicture(const MarkupLine& l, const std::string& dib, const std::string& what) {
    size_t infoSize = PackedDibInfoSize(dib);
    corvane::ByteReader h(dib);
    BITMAPINFOHEADER ih;
    // The biSize test refuses the older, shorter bitmap header, whose fields are laid out
    // differently.
    if (infoSize == 0 || !ReadHeader(h, ih) || ih.biSize < kBitmapInfoHeaderSize)
      Fail(l.number, what + " holds no whole bitmap header");
    FontRecord f;
    f.style = kStylePicture;
    f.pictureKind = 0;
    f.picture.info = dib.substr(0, infoSize);
    f.picture.image = dib.substr(infoSize);
    f.naturalWidth = ih.biWidth;
    // A negative height marks a bitmap stored from the top down; the natural height is its
    // absolute value.
    f.naturalHeight = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
    // Shown at 96 pixels to the inch: three quarters of a point per pixel.
    f.picture.widthPt = static_cast<uint32_t>(f.naturalWidth * 3 / 4);
    f.picture.heightPt = static_cast<uint32_t>(f.naturalHeight * 3 / 4);
    out_.Picture(f);
  }

  // "table W1 W2 ...": a row of cells of these widths in twips; "cell" ends each.
  void Table(const MarkupLine& l) {
    if (l.words.size() < 2 || l.words.size() > 64) Fail(l.number, "expected: table WIDTH... (1 to 63 cells)");
    auto rowId = static_cast<int32_t>(doc_.rows.size());
    RowRecord row;
    row.inUse = 1;
    // lastRow_ is 0 until a row exists. Nothing resets it later, so rows are chained through the
    // whole document, even with paragraphs between them.
    row.prevRow = lastRow_ == 0 ? -1 : lastRow_;
    if (lastRow_ > 0) doc_.rows[static_cast<size_t>(lastRow_)].nextRow = rowId;
    int32_t left = 0;
    for (size_t i = 1; i < l.words.size(); ++i) {
      CellRecord c;
      c.inUse = 1;
      c.rowId = rowId;
      c.left = left;
      c.width = Number(l, i);
      if (c.width <= 0) Fail(l.number, "a cell width is above 0");
      // Widths of 1500 and 2500 give left edges of 0 and 1500.
      left += c.width;
      auto id = static_cast<int32_t>(doc_.cells.size());
      // The cells of a row are added back to back, so its neighbours are id - 1 and id + 1, and -1
      // ends the chain on both sides.
      c.prevCell = i == 1 ? -1 : id - 1;
      c.nextCell = i + 1 == l.words.size() ? -1 : id + 1;
      doc_.cells.push_back(c);
      cells_.push_back(static_cast<uint32_t>(id));
    }
    row.firstCell = static_cast<int32_t>(cells_.front());
    row.lastCell = static_cast<int32_t>(cells_.back());
    doc_.rows.push_back(row);
    lastRow_ = rowId;
    para_ = ParaRecord{};
    cellAt_ = 0;
  }

  void Cell(const MarkupLine& l) {
    // Also catches one cell line too many, since cells_ is empty again once the row is full.
    if (cellAt_ >= cells_.size()) Fail(l.number, "\"cell\" outside a table row");
    out_.End(kCellEnd, para_, cells_[cellAt_]);
    // The last cell adds the row end, which needs cells_.back() before the list is cleared.
    // Clearing it lets EndParagraph add marks again.
    if (++cellAt_ == cells_.size()) {
      out_.RowEnd(cells_.back(), para_);
      cells_.clear();
      cellAt_ = 0;
    }
    // If this stayed set after a full row, the next paragraph line would add an empty paragraph.
    open_ = false;
  }

  TerDocument& doc_;
  DocumentAssembler out_;
  const MarkupFileReader& readFile_;
  const MarkupLinkCodes& linkCodes_;
  // Format of the current paragraph or cell. It survives a cell line, so the next cell gets the
  // same format unless a paragraph line replaces it.
  ParaRecord para_;
  bool open_ = false;
  // Ids of the cells in the row being filled; not empty means that a row is open.
  std::vector<uint32_t> cells_;
  size_t cellAt_ = 0;
  int32_t lastRow_ = 0;
};

}  // namespace

void DocumentFromMarkup(const std::vector<MarkupLine>& lines, const MarkupFileReader& readFile, TerDocument& doc,
                        const MarkupLinkCodes& linkCodes) {
  // Whatever the document held is lost, also when the markup then turns out to be bad.
  doc.Reset();
  Markup m(doc, readFile, linkCodes);
  for (const MarkupLine& l : lines) m.Line(l);
  m.Finish(lines.empty() ? 0 : lines.back().number);
}

std::string DocumentBytesFromMarkup(const std::vector<MarkupLine>& lines, const MarkupFileReader& readFile,
                                    const MarkupLinkCodes& linkCodes) {
  TerDocument doc;
  doc.report = nullptr;
  DocumentFromMarkup(lines, readFile, doc, linkCodes);
  auto block = SaveDocumentToBlock(doc);
  // No single line is to blame here, so the error carries the number of the first one, or 0
  // without lines.
  if (!block) throw MarkupError{lines.empty() ? 0 : lines.front().number, "the document cannot be stored"};
  return *block;
}

}  // namespace coursebuilder
