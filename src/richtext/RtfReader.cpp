/*
 * Reads RTF text in a single pass and feeds it to a DocumentAssembler as styled characters,
 * paragraph ends, cells, rows and pictures. Run takes one byte at a time: braces push and pop a
 * stack of groups, a backslash goes through Control to Word, and other bytes go to Char, which
 * acts by the destination of the current group. Character formatting and destination live in the
 * group and end with it, while paragraph, bullet, table and picture state belongs to the parser
 * and lasts until a control word resets it. Table records are written straight into the document
 * just before the assembler is given the cell that uses them. Damaged input is read as far as it
 * makes sense; nothing here reports an error.
 */
#include "richtext/RtfReader.h"

#include <algorithm>
#include <map>
#include <optional>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "richtext/DocumentAssembler.h"
#include "richtext/PackedDib.h"

namespace richtext {
namespace {

// Groups nested deeper than this are read over: no real text needs them, and the group stack
// stays bounded.
constexpr size_t kMaxDepth = 256;
// Table records one document may make: far more than any real text holds, few enough to stay
// small whatever the text repeats.
constexpr size_t kMaxRtfRows = 16384;
constexpr size_t kMaxRtfCells = 65536;
// The largest cell edge, picture size or goal taken from a document, in twips (a mile of page).
constexpr int64_t kMaxTwips = 100'000'000;

// What the characters of a group are used for. Nested groups inherit it, so the end of a
// destination shows only when the parent group has a different one.
enum class Dest { Text, Skip, FontTable, ColourTable, Pict, Bullet, BulletBefore, BulletAfter };

struct CharState {
  uint32_t style = 0;
  int32_t halfPoints = 20;
  int32_t font = 0;
  int32_t fg = 0;   // index into the colour table; 0 the automatic colour
  int32_t bg = -1;  // -1 none
};

// The state that a brace saves and restores: an opening brace copies it, a closing brace drops the
// copy, and so formatting changed inside a group ends there.
struct Group {
  CharState chr;
  Dest dest = Dest::Text;
  int uc = 1;
};

// One \cellx of a row definition. RTF gives only the right edge; OpenRow derives the left edge and
// the width from the cell before it.
struct CellDef {
  int32_t right = 0;
  bool mergeFirst = false;
  bool mergeContinue = false;
};

struct PictState {
  int32_t kind = -1;  // 0 DIB, 1 WMF, 9 EMF, kPicturePng, kPictureJpeg, -1 not one we keep
  int32_t picw = 0, pich = 0, goalw = 0, goalh = 0;
  std::string data;
  // The first hex digit of a byte whose second digit has not come yet, or -1. Keeping it between
  // calls lets line breaks fall inside a pair.
  int pendingNibble = -1;
};

class RtfParser {
 public:
  RtfParser(TerDocument& doc, std::string_view in) : doc_(doc), in_(in), out_(doc) {}

  void Run() {
    groups_.push_back(Group{});
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      // A backslash also takes the byte after it, so that an escaped brace does not change the
      // count. When the count is back at 0, the group at the limit is current again.
      if (overflow_ > 0) {
        // Inside groups nested past the limit only the braces count.
        if (c == '\\' && pos_ < in_.size()) ++pos_;
        else if (c == '{') ++overflow_;
        else if (c == '}') --overflow_;
        continue;
      }
      if (c == '{') {
        if (groups_.size() >= kMaxDepth) {
          overflow_ = 1;
          continue;
        }
        Group g = groups_.back();
        groups_.push_back(g);
        atGroupStart_ = true;
        continue;
      }
      if (c == '}') {
        EndGroup();
        continue;
      }
      if (c == '\\') {
        Control();
        continue;
      }
      atGroupStart_ = false;
      if (c == '\r' || c == '\n') continue;
      Char(static_cast<uint8_t>(c));
    }
    while (groups_.size() > 1) EndGroup();
    if (!out_.LineEmpty()) out_.End(kParaEnd, para_, CurrentCell());
    out_.Finish();
  }

 private:
  Group& G() { return groups_.back(); }

  void EndGroup() {
    // A surplus closing brace is dropped. The base group must stay, because G() reads the top of
    // the stack without a check.
    if (groups_.size() <= 1) return;
    Dest d = G().dest;
    groups_.pop_back();
    atGroupStart_ = false;
    // G() is now the parent. Groups nested inside a picture share its destination, so the picture
    // is completed once, when its outermost group closes, and takes its font from the surrounding
    // text.
    if (d == Dest::Pict && G().dest != Dest::Pict) FinishPicture();
    if (d == Dest::FontTable && G().dest != Dest::FontTable) NameFont();
  }

  void Char(uint8_t c) {
    switch (G().dest) {
      case Dest::Text:
        if (skipChars_ > 0) {
          --skipChars_;
          return;
        }
        out_.Text(std::string_view(reinterpret_cast<const char*>(&c), 1), CurrentFont());
        return;
      case Dest::FontTable:
        if (c == ';')
          NameFont();
        else
          fontName_ += static_cast<char>(c);
        return;
      case Dest::ColourTable:
        if (c == ';') {
          // An entry without any colour words still takes a place, since \cf counts entries from
          // 0. For ";\red255\green0\blue0;" the table becomes 0, 0xFF and \cf1 is red.
          colours_.push_back(colourDefined_ ? colour_ : 0);
          colour_ = 0;
          colourDefined_ = false;
        }
        return;
      case Dest::Pict:
        PictNibble(c);
        return;
      case Dest::BulletBefore:
        // A bullet's text before the number is the bullet character itself.
        (bullet_.isBullet ? bullet_.character : bullet_.before) = c;
        return;
      case Dest::BulletAfter:
        bullet_.after = c;
        return;
      case Dest::Bullet:
      case Dest::Skip:
        return;
    }
  }

  // A character given by its number. In running text it takes the byte of the font's code page,
  // or, where that page has none, the byte of another page with a copy of the font in that page.
  void UnicodeChar(char32_t ch) {
    // For example, U+0416 in a font of page 1252 has no byte there nor in 1250, but is 0xC6 in
    // 1251. The byte is then added with a copy of the font set to page 1251, and the group's own
    // formatting stays as it was.
    FontRecord font = CurrentFont();
    int byte = platform::UnicodeToCodePage(font.codePage, ch);
    if (byte < 0 && G().dest == Dest::Text && skipChars_ == 0) {
      for (int cp = 1250; cp <= 1258 && byte < 0; ++cp) {
        byte = platform::UnicodeToCodePage(cp, ch);
        if (byte >= 0) font.codePage = static_cast<uint16_t>(cp);
      }
      if (byte >= 0) {
        const char b = static_cast<char>(byte);
        out_.Text(std::string_view(&b, 1), font);
        return;
      }
    }
    // Outside running text, or while fallback characters are still being skipped, the character
    // goes through Char like a plain byte, so that it is counted or routed there.
    Char(static_cast<uint8_t>(byte < 0 ? platform::kCp1252Unmappable : byte));
  }

  // The code page of an RTF character set; the document's own for the default set and those
  // that are not single-byte Windows pages.
  int CharsetCodePage(int32_t charset) const {
    static constexpr std::pair<int32_t, int> kCharsets[] = {{238, 1250}, {204, 1251}, {161, 1253}, {162, 1254},
                                                            {177, 1255}, {178, 1256}, {186, 1257}, {163, 1258}};
    for (auto [set, cp] : kCharsets)
      if (set == charset) return cp;
    return charset == 0 || charset == 1 ? -1 : 1252;
  }

  void PictNibble(uint8_t c) {
    int v = ascii::HexValue(static_cast<char>(c));
    // Anything that is not a hex digit, such as the line breaks within picture data, is passed
    // over. The digits '4' and 'D' make 4 * 16 + 13 = 0x4D.
    if (v < 0) return;
    if (pict_.pendingNibble < 0) {
      pict_.pendingNibble = v;
    } else {
      pict_.data += static_cast<char>(pict_.pendingNibble * 16 + v);
      pict_.pendingNibble = -1;
    }
  }

  void NameFont() {
    // A name is stored at its semicolon, at the next \f or at the end of the table, whichever
    // comes first. The later calls find nothing collected and must not overwrite the stored name
    // with an empty one.
    if (fontName_.empty()) return;
    while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
    size_t start = fontName_.find_first_not_of(' ');
    fontNames_[fontNumber_] = start == std::string::npos ? std::string() : fontName_.substr(start);
    fontName_.clear();
  }

  // A control word or symbol after its backslash.
  void Control() {
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (!ascii::IsLetter(c)) {
      ++pos_;
      bool groupStart = atGroupStart_;
      atGroupStart_ = false;
      if (c == '\'') {
        int hi = pos_ < in_.size() ? ascii::HexValue(in_[pos_]) : -1;
        int lo = pos_ + 1 < in_.size() ? ascii::HexValue(in_[pos_ + 1]) : -1;
        // Without two hex digits only the backslash and the quote are used up; what follows is
        // read as ordinary input.
        if (hi < 0 || lo < 0) return;
        pos_ += 2;
        Char(static_cast<uint8_t>(hi * 16 + lo));
      } else if (c == '*') {
        // The \* mark stands between the brace and the destination word, so the group start is
        // handed on; otherwise Word would not take the next word for a destination.
        starPending_ = groupStart;
        atGroupStart_ = groupStart;
      } else if (c == '~') {
        Char(0xA0);
      } else if (c == '-' || c == '_') {
        Char('-');
      } else if (c == '\\' || c == '{' || c == '}') {
        Char(static_cast<uint8_t>(c));
      } else if (c == '\r' || c == '\n') {
        // A backslash before a line break means the same as \par. Of a CR LF pair the CR ends the
        // paragraph here and Run drops the LF.
        Paragraph();
      }
      return;
    }
    size_t start = pos_;
    while (pos_ < in_.size() && ascii::IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    std::string word(in_.substr(start, pos_ - start));
    bool hasParam = false;
    bool negative = false;
    int64_t param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') negative = true, ++pos_;
    size_t digits = 0;
    while (pos_ < in_.size() && ascii::IsDigit(in_[pos_])) {
      // Only ten digits are added up, which a 64-bit value holds easily; further digits are read
      // but ignored. The result is then limited to the 32-bit range, so 99999999999 arrives as
      // 2147483647.
      if (digits < 10) param = param * 10 + (in_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    hasParam = digits > 0;
    if (negative) param = -param;
    // One space after a control word belongs to the word. A second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    int32_t p = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, param)));
    bool star = starPending_;
    starPending_ = false;
    bool groupStart = atGroupStart_;
    atGroupStart_ = false;
    Word(word, hasParam, p, star, groupStart);
  }

  void Word(const std::string& w, bool hasParam, int32_t p, bool star, bool groupStart) {
    Group& g = G();
    // Destinations.
    if (groupStart) {
      static const char* const kSkipped[] = {"stylesheet", "info",    "header",    "footer",  "headerl",
                                              "headerr",    "footerl", "footerr",   "footnote", "pntext",
                                              "listtable",  "listoverridetable", "rsidtbl", "fldinst", "object",
                                              "themedata",  "colorschememapping", "latentstyles", "datastore"};
      if (w == "fonttbl") {
        g.dest = Dest::FontTable;
        return;
      }
      if (w == "colortbl") {
        g.dest = Dest::ColourTable;
        colours_.clear();
        return;
      }
      if (w == "pict") {
        g.dest = Dest::Pict;
        pict_ = PictState{};
        return;
      }
      if (w == "pn") {
        g.dest = Dest::Bullet;
        bullet_ = BulletRecord{};
        bullet_.isBullet = 0;
        // The bullet is kept outside the group stack: it outlives the \pn group and applies to
        // each following paragraph until \pard.
        bulletSet_ = true;
        return;
      }
      if (w == "pntxtb" || w == "pntxta") {
        g.dest = w == "pntxtb" ? Dest::BulletBefore : Dest::BulletAfter;
        return;
      }
      for (const char* s : kSkipped)
        if (w == s) {
          g.dest = Dest::Skip;
          return;
        }
      // A destination marked with \* that is not known here is skipped with all its text. Known
      // ones were tested above, so {\*\pn ...} is still read.
      if (star) {
        g.dest = Dest::Skip;
        return;
      }
    }
    if (g.dest == Dest::Skip) return;
    if (g.dest == Dest::FontTable) {
      // The name collected so far belongs to the previous number, so it must be stored before the
      // number changes.
      if (w == "f") NameFont(), fontNumber_ = p;
      if (w == "fcharset") fontCodePages_[fontNumber_] = CharsetCodePage(p);
      if (w == "cpg" && platform::IsKnownCodePage(p)) fontCodePages_[fontNumber_] = p;
      return;
    }
    if (g.dest == Dest::ColourTable) {
      // Red takes the lowest byte: \red255\green128\blue0 gives 0x0080FF.
      int shift = w == "red" ? 0 : w == "green" ? 8 : w == "blue" ? 16 : -1;
      if (shift >= 0) {
        colour_ |= static_cast<uint32_t>(p & 0xFF) << shift;
        colourDefined_ = true;
      }
      return;
    }
    if (g.dest == Dest::Pict) {
      PictWord(w, p);
      return;
    }
    if (g.dest == Dest::Bullet || g.dest == Dest::BulletBefore || g.dest == Dest::BulletAfter) {
      BulletWord(w, hasParam, p);
      return;
    }
    // Each of these returns true when the word was its own, and the first to do so ends the
    // search. From here on the destination is running text.
    if (CharWord(w, hasParam, p) || ParaWord(w, hasParam, p) || TableWord(w, hasParam, p)) return;
    if (w == "u" && hasParam) {
      // RTF writes the number as a signed 16-bit value, so characters from 0x8000 up come as
      // negatives: -3913 + 65536 = 61623, which is 0xF0B7.
      UnicodeChar(static_cast<char32_t>(p < 0 ? p + 65536 : p));
      skipChars_ = g.uc;
    } else if (w == "ansicpg") {
      if (platform::IsKnownCodePage(p)) codePage_ = p;
    } else if (w == "uc") {
      g.uc = std::max(0, std::min(p, 8));
    } else if (w == "tab") {
      Char('\t');
    } else if (w == "line") {
      Char(kLineBreak);
    } else if (w == "page") {
      Char(kPageBreak);
    } else if (w == "emdash") {
      // The bytes used for dashes, bullet and quotes stand for the same characters in all Windows
      // pages from 1250 to 1258, so the font's page does not matter among those.
      Char(0x97);
    } else if (w == "endash") {
      Char(0x96);
    } else if (w == "bullet") {
      Char(0x95);
    } else if (w == "lquote" || w == "rquote") {
      Char(w == "lquote" ? 0x91 : 0x92);
    } else if (w == "ldblquote" || w == "rdblquote") {
      Char(w == "ldblquote" ? 0x93 : 0x94);
    }
  }

  bool CharWord(const std::string& w, bool hasParam, int32_t p) {
    CharState& c = G().chr;
    // A bare \b or a non-zero number switches the style on; \b0 switches it off.
    bool on = !hasParam || p != 0;
    static const std::map<std::string, uint32_t> kBits = {
        {"b", kStyleBold},        {"i", kStyleItalic},         {"ul", kStyleUnderline},
        {"uldb", kStyleDoubleUnderline}, {"strike", kStyleStrike}, {"v", kStyleHidden}};
    if (auto it = kBits.find(w); it != kBits.end()) {
      c.style = on ? (c.style | it->second) : (c.style & ~it->second);
      return true;
    }
    if (w == "ulnone") {
      c.style &= ~(kStyleUnderline | kStyleDoubleUnderline);
    } else if (w == "super" || w == "sub") {
      c.style &= ~(kStyleSuperscript | kStyleSubscript);
      c.style |= w == "super" ? kStyleSuperscript : kStyleSubscript;
    } else if (w == "nosupersub") {
      c.style &= ~(kStyleSuperscript | kStyleSubscript);
    } else if (w == "fs") {
      // Sizes are in half points: \fs24 is 12 points, which is also the size for a missing, zero
      // or negative number. The cap of 3276 gives 1638 points.
      c.halfPoints = hasParam && p > 0 ? std::min(p, 3276) : 24;
    } else if (w == "f") {
      c.font = p;
    } else if (w == "cf") {
      c.fg = p;
    } else if (w == "cb" || w == "highlight") {
      c.bg = p;
    } else if (w == "plain") {
      c = CharState{};
    } else {
      return false;
    }
    return true;
  }

  bool ParaWord(const std::string& w, bool hasParam, int32_t p) {
    if (w == "par") {
      Paragraph();
    } else if (w == "pard") {
      // \pard ends more than the paragraph's own settings: tab stops, bullet and table membership
      // are dropped too, so a table paragraph needs \intbl again after it.
      para_ = ParaRecord{};
      tabs_ = TabRecord{};
      tabKind_ = 0;
      tabLeader_ = 0;
      inTable_ = false;
      bulletSet_ = false;
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
      para_.flags &= ~(kParaLeft | kParaCentred | kParaRight | kParaJustified);
      para_.flags |= w == "ql" ? kParaLeft : w == "qc" ? kParaCentred : w == "qr" ? kParaRight : kParaJustified;
    } else if (w == "li") {
      para_.leftIndent = p;
    } else if (w == "ri") {
      para_.rightIndent = p;
    } else if (w == "fi") {
      para_.firstIndent = p;
    } else if (w == "sb") {
      para_.spaceBefore = p;
    } else if (w == "sa") {
      para_.spaceAfter = p;
    } else if (w == "sl") {
      para_.lineSpacing = hasParam ? std::abs(p) : 0;
    } else if (w == "tqr" || w == "tqc" || w == "tqdec") {
      // Kind and leader come before the stop they describe and are kept for the next \tx, which
      // then resets them. \tqr\tldot\tx9360 makes one stop at 9360 with kind 1 and leader 1.
      tabKind_ = w == "tqr" ? 1 : w == "tqc" ? 2 : 3;
    } else if (w == "tldot" || w == "tlhyph" || w == "tlul" || w == "tlth") {
      tabLeader_ = w == "tldot" ? 1 : w == "tlhyph" ? 2 : 4;
    } else if (w == "tx") {
      // Stops past the limit are dropped, but their kind and leader are still cleared below so
      // that they do not pass to a later stop.
      if (tabs_.count < kMaxTabStops) {
        tabs_.position[tabs_.count] = p;
        tabs_.kind[tabs_.count] = tabKind_;
        tabs_.leader[tabs_.count] = tabLeader_;
        ++tabs_.count;
      }
      tabKind_ = 0;
      tabLeader_ = 0;
    } else {
      return false;
    }
    return true;
  }

  bool TableWord(const std::string& w, bool, int32_t p) {
    if (w == "trowd") {
      // Only the definition being built is reset. The merge heads stay, because a cell merged
      // downwards refers to a cell of an earlier row.
      defs_.clear();
      rowLeft_ = 0;
      rowGap_ = 0;
      pendingCell_ = CellDef{};
    } else if (w == "trleft") {
      rowLeft_ = p;
    } else if (w == "trgaph") {
      rowGap_ = p;
    } else if (w == "clvmgf") {
      pendingCell_.mergeFirst = true;
    } else if (w == "clvmrg") {
      pendingCell_.mergeContinue = true;
    } else if (w == "cellx") {
      // \cellx closes the definition of a cell, so the merge words before it belong to this cell.
      // Definitions past 64 are dropped.
      pendingCell_.right = p;
      if (defs_.size() < 64) defs_.push_back(pendingCell_);
      pendingCell_ = CellDef{};
    } else if (w == "intbl") {
      inTable_ = true;
    } else if (w == "cell") {
      if (!OpenRow()) {
        // Past the document's table records the cell's text goes on as a paragraph.
        out_.End(kParaEnd, CurrentPara(), 0);
        return true;
      }
      out_.End(kCellEnd, CurrentPara(), CurrentCell());
      // The index stops at the last cell, so surplus \cell words put their text there.
      if (cellIndex_ + 1 < rowCells_.size()) ++cellIndex_;
    } else if (w == "row") {
      // A row without any \cell has no records yet, so they are made here.
      if (!OpenRow()) {
        if (!out_.LineEmpty()) out_.End(kParaEnd, CurrentPara(), 0);
        return true;
      }
      // Text left after the last \cell still needs a cell end before the row can close.
      if (!out_.LineEmpty()) out_.End(kCellEnd, CurrentPara(), CurrentCell());
      out_.RowEnd(rowCells_.empty() ? 0 : rowCells_.back(), CurrentPara());
      // The definitions stay in place, so a following row without its own \trowd gets the same
      // cells.
      rowCells_.clear();
      rowOpen_ = false;
    } else {
      return false;
    }
    return true;
  }

  // The row's records, made when its first cell ends; false when the document holds as many
  // table records as it may (every bare \row would otherwise repeat the last row's cells).
  bool OpenRow() {
    if (rowOpen_) return true;
    // A row that was never defined gets one cell with its right edge at 1440 twips, one inch.
    std::vector<CellDef> defs = defs_.empty() ? std::vector<CellDef>{CellDef{1440}} : defs_;
    // Tested before anything is changed, so a refusal leaves the document's tables and the
    // parser's row state as they were.
    if (doc_.rows.size() >= kMaxRtfRows || doc_.cells.size() + defs.size() > kMaxRtfCells) return false;
    rowOpen_ = true;
    cellIndex_ = 0;
    auto rowId = static_cast<int32_t>(doc_.rows.size());
    RowRecord row;
    row.inUse = 1;
    row.left = rowLeft_;
    row.gap = rowGap_;
    row.prevRow = lastRow_;
    // lastRow_ is 0 until a first row is made, so 0 means that there is no row to link from.
    if (lastRow_ > 0) doc_.rows[static_cast<size_t>(lastRow_)].nextRow = rowId;
    rowCells_.clear();
    int32_t left = rowLeft_;
    for (size_t i = 0; i < defs.size(); ++i) {
      CellRecord cell;
      cell.inUse = 1;
      cell.rowId = rowId;
      cell.left = left;
      // Right edges become widths: with the row starting at 0, edges 1440 and 4320 give widths
      // 1440 and 2880. An edge left of the previous one gives width 0, and the 64-bit difference
      // cannot overflow.
      cell.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t{defs[i].right} - left, 0, kMaxTwips));
      left = defs[i].right;
      auto id = static_cast<int32_t>(doc_.cells.size());
      // The cells of a row are appended one after another, so the neighbours' ids are known before
      // the next cell exists.
      cell.prevCell = i == 0 ? -1 : id - 1;
      cell.nextCell = i + 1 == defs.size() ? -1 : id + 1;
      if (defs[i].mergeContinue) {
        // The head of the merged column spans one row more.
        cell.flags |= kCellMergedContinue;
        // The head stays the same over further continued rows: a head followed by two such rows
        // has its span raised twice. A column with no head yet holds SIZE_MAX or no entry at all,
        // and then nothing is raised.
        if (i < mergeHeads_.size() && mergeHeads_[i] < doc_.cells.size()) ++doc_.cells[mergeHeads_[i]].rowSpan;
      } else {
        if (mergeHeads_.size() <= i) mergeHeads_.resize(i + 1, SIZE_MAX);
        mergeHeads_[i] = static_cast<size_t>(id);
      }
      doc_.cells.push_back(cell);
      rowCells_.push_back(static_cast<uint32_t>(id));
    }
    row.firstCell = static_cast<int32_t>(rowCells_.front());
    row.lastCell = static_cast<int32_t>(rowCells_.back());
    doc_.rows.push_back(row);
    lastRow_ = rowId;
    return true;
  }

  void PictWord(const std::string& w, int32_t p) {
    if (w == "dibitmap") pict_.kind = 0;
    else if (w == "wmetafile") pict_.kind = 1;
    else if (w == "emfblip") pict_.kind = 9;
    else if (w == "pngblip") pict_.kind = kPicturePng;
    else if (w == "jpegblip") pict_.kind = kPictureJpeg;
    else if (w == "picw") pict_.picw = p;
    else if (w == "pich") pict_.pich = p;
    else if (w == "picwgoal") pict_.goalw = p;
    else if (w == "pichgoal") pict_.goalh = p;
    else if (w == "bin") {
      // Raw bytes: as many as the text still holds.
      size_t n = p > 0 ? std::min(static_cast<size_t>(p), in_.size() - pos_) : 0;
      // The raw bytes are taken directly from the input and pos_ moves past them, since Run would
      // read braces or backslashes among them as markup. Control has already used up the space
      // before them.
      pict_.data.append(in_.substr(pos_, n));
      pos_ += n;
    }
  }

  void FinishPicture() {
    // Pictures of a kind not listed in PictWord, and those without data, leave no trace in the
    // text.
    if (pict_.kind < 0 || pict_.data.empty()) return;
    FontRecord f = CurrentFont();
    f.style = kStylePicture;
    f.pictureKind = pict_.kind;
    // Display sizes: the goal in twips when given, else the natural size (pixels). The document
    // is believed only so far; the display bounds what it shows again.
    auto twips = [](int32_t goal, int32_t pixels) {
      // A pixel counts as 15 twips, which is 96 to the inch. A width of 100 pixels without a goal
      // gives 1500 twips, stored below as 75 points and a natural width of 100.
      const int64_t t = goal > 0 ? goal : int64_t{std::max(pixels, 0)} * 15;
      return std::min(t, kMaxTwips);
    };
    const int64_t goalw = twips(pict_.goalw, pict_.picw);
    const int64_t goalh = twips(pict_.goalh, pict_.pich);
    f.picture.widthPt = static_cast<uint32_t>(goalw / 20);
    f.picture.heightPt = static_cast<uint32_t>(goalh / 20);
    f.picture.widthTwips = static_cast<uint32_t>(goalw);
    f.picture.heightTwips = static_cast<uint32_t>(goalh);
    f.naturalWidth = static_cast<int32_t>(goalw / 15);
    f.naturalHeight = static_cast<int32_t>(goalh / 15);
    if (pict_.kind == 0) {
      size_t infoSize = PackedDibInfoSize(pict_.data);
      // A bitmap whose header and colour table are not whole is dropped, because its bytes cannot
      // be split into the two parts.
      if (infoSize == 0) return;
      f.picture.info = pict_.data.substr(0, infoSize);
      f.picture.image = pict_.data.substr(infoSize);
    } else {
      f.picture.image = pict_.data;
    }
    out_.Picture(f);
  }

  void BulletWord(const std::string& w, bool hasParam, int32_t p) {
    if (w == "pnlvlblt") {
      bullet_.isBullet = 1;
      // The default sign, which a later \pntxtb text replaces. That works only after \pnlvlblt has
      // set isBullet; before it, Char would store the text as the prefix of a number.
      bullet_.character = 0xB7;
      bullet_.level = 10;
    } else if (w == "pnlvlbody") {
      bullet_.isBullet = 0;
      bullet_.level = 10;
    } else if (w == "pndec" || w == "pnucltr" || w == "pnlcltr") {
      bullet_.isBullet = 0;
      bullet_.numberStyle = w == "pndec" ? 0 : w == "pnucltr" ? 1 : 2;
    } else if (w == "pnstart" && hasParam) {
      bullet_.start = p;
    } else if (w == "pnf") {
      auto it = fontNames_.find(p);
      std::string name = it == fontNames_.end() ? std::string() : it->second;
      bullet_.font = name == "Wingdings" ? 2 : 1;
    }
  }

  FontRecord CurrentFont() const {
    const CharState& c = groups_.back().chr;
    FontRecord f;
    f.style = c.style;
    // Odd sizes are rounded down, so \fs23 gives 11 points, and \fs1 is raised from 0 to 1.
    f.pointSize = std::max(1, c.halfPoints / 2);
    auto it = fontNames_.find(c.font);
    if (it != fontNames_.end() && !it->second.empty()) f.typeface = it->second.substr(0, 31);
    auto cp = fontCodePages_.find(c.font);
    // A font without a page of its own takes the document's page at the moment its text arrives,
    // so an \ansicpg that comes after the font table still counts.
    f.codePage = static_cast<uint16_t>(cp == fontCodePages_.end() || cp->second < 0 ? codePage_ : cp->second);
    // Entry 0 and numbers outside the table give colour 0 for the text, and no colour at all for
    // the background.
    f.textColour = c.fg > 0 && static_cast<size_t>(c.fg) < colours_.size() ? colours_[static_cast<size_t>(c.fg)] : 0;
    f.backColour = c.bg > 0 && static_cast<size_t>(c.bg) < colours_.size() ? colours_[static_cast<size_t>(c.bg)]
                                                                               : kNoColour;
    return f;
  }

  ParaRecord CurrentPara() {
    ParaRecord p = para_;
    if (tabs_.count) p.tabId = TableId(doc_.tabs, tabs_, kMaxTabSets);
    // A negative id from TableId falls back to entry 0, so the paragraph is kept without its own
    // tab stops.
    if (p.tabId < 0) p.tabId = 0;
    if (bulletSet_) {
      p.flags |= kParaBullet;
      p.bulletId = std::max(0, TableId(doc_.bullets, bullet_));
    }
    return p;
  }

  uint32_t CurrentCell() const {
    if (!inTable_ || !rowOpen_ || rowCells_.empty()) return 0;
    return rowCells_[std::min(cellIndex_, rowCells_.size() - 1)];
  }

  void Paragraph() {
    // The row's records must exist before CurrentCell is asked, or a paragraph ahead of the first
    // \cell would fall outside the table. When no more records may be made, CurrentCell gives 0
    // and the paragraph becomes ordinary text.
    if (inTable_) (void)OpenRow();
    out_.End(kParaEnd, CurrentPara(), CurrentCell());
  }

  TerDocument& doc_;
  // A view of the caller's bytes, which must outlive the parser.
  std::string_view in_;
  size_t pos_ = 0;
  DocumentAssembler out_;
  std::vector<Group> groups_;
  size_t overflow_ = 0;  // open groups past kMaxDepth
  bool atGroupStart_ = false;
  bool starPending_ = false;
  int skipChars_ = 0;

  std::map<int32_t, std::string> fontNames_;
  // Per font number the code page its character set names; -1: the document's (\ansicpg).
  std::map<int32_t, int> fontCodePages_;
  int codePage_ = 1252;
  int32_t fontNumber_ = 0;
  std::string fontName_;
  std::vector<uint32_t> colours_;
  uint32_t colour_ = 0;
  bool colourDefined_ = false;

  ParaRecord para_;
  TabRecord tabs_;
  int32_t tabKind_ = 0;
  uint8_t tabLeader_ = 0;
  BulletRecord bullet_;
  bool bulletSet_ = false;

  std::vector<CellDef> defs_;
  CellDef pendingCell_;
  int32_t rowLeft_ = 0, rowGap_ = 0;
  bool inTable_ = false;
  bool rowOpen_ = false;
  std::vector<uint32_t> rowCells_;
  std::vector<size_t> mergeHeads_;  // per column, the cell a vertical merge continues
  size_t cellIndex_ = 0;
  int32_t lastRow_ = 0;

  PictState pict_;
};

}  // namespace

bool IsRtf(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  // When nothing but blanks is found, i equals the size, the piece is empty and the answer is
  // false.
  return bytes.substr(i, 5) == "{\\rtf";
}

// Returns 1 whatever the bytes hold, so a caller that must tell RTF from other text has to ask
// IsRtf first.
int RtfRead(TerDocument& doc, std::string_view bytes) {
  RtfParser parser(doc, bytes);
  parser.Run();
  return 1;
}

}  // namespace richtext
