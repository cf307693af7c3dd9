/*
 * Splices text or a whole document into a model, and reads or changes formats at given positions.
 * InsertText builds a small document with the assembler and hands it to InsertDocument, which
 * joins it with the two halves of the line it lands in and rebuilds the list of lines. Font and
 * paragraph ids mean something only within their own document, so they are translated into the
 * receiving tables on the way. Positions are clamped first, so one past the end means the nearest
 * stored place.
 */
#include "richtext/DocumentEdit.h"

#include <algorithm>

#include "richtext/DocumentAssembler.h"

namespace richtext {

namespace {

// Gives the line one format id per byte, so that it can be edited by column. The last resize pads
// a short list with the line's own format and cuts a long one.
void Expand(TerLine& line) {
  if (line.compacted) line.formats.assign(line.text.size(), line.format);
  line.compacted = false;
  line.formats.resize(line.text.size(), line.format);
}

// The line is limited before the column, since the column's limit is the length of the line
// finally chosen. An empty document yields {0, 0}, which names no stored line, so callers handle
// that case themselves.
TerPos Clamp(const TerDocument& doc, TerPos at) {
  if (doc.lines.empty()) return {};
  at.line = std::min(at.line, doc.lines.size() - 1);
  at.column = std::min(at.column, doc.lines[at.line].text.size());
  return at;
}

// An id outside the source table counts as the default font; a full receiving table gives font 0.
uint16_t MapFont(TerDocument& into, const TerDocument& from, uint16_t id) {
  const FontRecord font = id < from.fonts.size() ? from.fonts[id] : DefaultFont();
  const int32_t mapped = TableId(into.fonts, font, kMaxFonts);
  return static_cast<uint16_t>(mapped < 0 ? 0 : mapped);
}

// Tab and bullet ids are rewritten before the paragraph is looked up, because records are compared
// by these ids. Id 0 stands for none, and is also the result when the tab table is full. The style
// id is reset, as the source's style is not carried over.
uint32_t MapPara(TerDocument& into, const TerDocument& from, uint32_t id) {
  ParaRecord para = id < from.paras.size() ? from.paras[id] : ParaRecord{};
  if (para.tabId > 0 && static_cast<size_t>(para.tabId) < from.tabs.size())
    para.tabId = std::max(0, TableId(into.tabs, from.tabs[static_cast<size_t>(para.tabId)], kMaxTabSets));
  else
    para.tabId = 0;
  if (para.bulletId > 0 && static_cast<size_t>(para.bulletId) < from.bullets.size())
    para.bulletId = TableId(into.bullets, from.bullets[static_cast<size_t>(para.bulletId)]);
  else
    para.bulletId = 0;
  para.styleId = 0;
  return static_cast<uint32_t>(TableId(into.paras, para));
}

// Cuts a line that grew past what one stored line holds into lines of one paragraph.
void PushSplit(std::vector<TerLine>& out, TerLine line) {
  // A line of 700 bytes becomes 298, 298 and 104. Each piece is copied from the whole line and so
  // keeps its paragraph and cell. The formats must already be as long as the text.
  while (line.text.size() > kStoredLineBytes) {
    TerLine head = line;
    head.text.resize(kStoredLineBytes);
    head.formats.resize(kStoredLineBytes);
    line.text.erase(0, kStoredLineBytes);
    line.formats.erase(line.formats.begin(), line.formats.begin() + kStoredLineBytes);
    out.push_back(std::move(head));
  }
  out.push_back(std::move(line));
}

}  // namespace

TerPos InsertDocument(TerDocument& into, TerPos at, const TerDocument& what) {
  if (into.lines.empty()) into.lines.emplace_back();
  at = Clamp(into, at);
  TerLine host = into.lines[at.line];
  // Works on a copy, so the document's own line stays as it is when there turns out to be nothing
  // to insert.
  Expand(host);
  std::vector<TerLine> added;
  for (const TerLine& line : what.lines) {
    TerLine nl;
    nl.text = line.text;
    nl.compacted = false;
    for (size_t i = 0; i < line.text.size(); ++i) nl.formats.push_back(MapFont(into, what, line.FormatAt(i)));
    nl.para = MapPara(into, what, line.para);
    added.push_back(std::move(nl));
  }
  // A trailing empty line is only the reader's closing line.
  while (!added.empty() && added.back().text.empty()) added.pop_back();
  if (added.empty()) return at;

  TerLine& first = added.front();
  first.text.insert(0, host.text, 0, at.column);
  first.formats.insert(first.formats.begin(), host.formats.begin(), host.formats.begin() + static_cast<ptrdiff_t>(at.column));
  first.para = host.para;
  TerLine& last = added.back();
  // Taken after the front half was joined and before the back half is: "XY" put into "abcd" at
  // column 2 makes "abXY", end column 4, then "abXYcd". With a single inserted line, first and
  // last are the same line.
  TerPos end{0, last.text.size()};
  last.text.append(host.text, at.column);
  last.formats.insert(last.formats.end(), host.formats.begin() + static_cast<ptrdiff_t>(at.column), host.formats.end());
  if (added.size() > 1) last.para = host.para;
  for (TerLine& l : added) l.cell = host.cell, l.frame = 0;

  std::vector<TerLine> lines(into.lines.begin(), into.lines.begin() + static_cast<ptrdiff_t>(at.line));
  for (size_t i = 0; i < added.size(); ++i) {
    const size_t before = lines.size();
    PushSplit(lines, std::move(added[i]));
    if (i + 1 == added.size()) {
      // Where the inserted text ends, after any cutting of its last line.
      size_t rest = end.column;
      // Turns the column in the uncut line into a stored position: column 350 becomes column 52 of
      // the second piece. A column of exactly 298 stays at the end of the first.
      for (size_t l = before; l < lines.size(); ++l) {
        if (rest <= lines[l].text.size() || l + 1 == lines.size()) {
          end = {l, std::min(rest, lines[l].text.size())};
          break;
        }
        rest -= lines[l].text.size();
      }
    }
  }
  // Skips the host line itself, whose two halves are already part of the inserted lines.
  lines.insert(lines.end(), into.lines.begin() + static_cast<ptrdiff_t>(at.line) + 1, into.lines.end());
  into.lines = std::move(lines);
  into.modified = true;
  RecomputeSections(into);
  return end;
}

TerPos InsertText(TerDocument& into, TerPos at, std::string_view text, const FontRecord& font) {
  TerDocument piece;
  piece.report = nullptr;
  DocumentAssembler a(piece);
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view part = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Drops just the one carriage return directly before the line feed; others stay in the text.
    if (nl != std::string_view::npos && !part.empty() && part.back() == '\r') part.remove_suffix(1);
    if (!part.empty()) a.Text(part, font);
    if (nl == std::string_view::npos) break;
    a.End(kParaEnd, ParaRecord{}, 0);
    start = nl + 1;
  }
  a.Finish();
  // The assembler closes its last paragraph; text that did not end one leaves it open.
  if (!text.empty() && text.back() != '\n') {
    // Without its end byte the last line joins the text that follows the insertion. After 298
    // bytes of text that byte sits on a line alone, which becomes empty here and is dropped by
    // InsertDocument.
    for (auto line = piece.lines.rbegin(); line != piece.lines.rend(); ++line) {
      if (line->text.empty()) continue;
      if (static_cast<uint8_t>(line->text.back()) == kParaEnd) {
        line->text.pop_back();
        if (!line->compacted && !line->formats.empty()) line->formats.pop_back();
      }
      break;
    }
  }
  return InsertDocument(into, at, piece);
}

// The character at `to` is not changed, and a range that ends before it starts changes no format.
void AddStyle(TerDocument& doc, TerPos from, TerPos to, uint32_t bits) {
  if (doc.lines.empty()) return;
  from = Clamp(doc, from);
  to = Clamp(doc, to);
  for (size_t l = from.line; l <= to.line; ++l) {
    TerLine& line = doc.lines[l];
    const size_t first = l == from.line ? from.column : 0;
    const size_t last = l == to.line ? to.column : line.text.size();
    if (first >= last) continue;
    Expand(line);
    for (size_t i = first; i < last; ++i) {
      // A copy, since other characters may share the record and TableId may move the table while
      // adding to it. If the table is full, the character keeps its old format.
      FontRecord font = line.formats[i] < doc.fonts.size() ? doc.fonts[line.formats[i]] : DefaultFont();
      font.style |= bits;
      const int32_t id = TableId(doc.fonts, font, kMaxFonts);
      if (id >= 0) line.formats[i] = static_cast<uint16_t>(id);
    }
  }
  doc.modified = true;
}

FontRecord FontAt(const TerDocument& doc, TerPos at) {
  if (doc.lines.empty()) return DefaultFont();
  at = Clamp(doc, at);
  const TerLine& line = doc.lines[at.line];
  // An empty line has no characters to ask, so its own line format answers.
  if (line.text.empty()) return line.format < doc.fonts.size() ? doc.fonts[line.format] : DefaultFont();
  const uint16_t id = line.FormatAt(at.column > 0 ? at.column - 1 : 0);
  return id < doc.fonts.size() ? doc.fonts[id] : DefaultFont();
}

}  // namespace richtext
