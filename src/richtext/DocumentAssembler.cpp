/*
 * Gathers text and one font id per byte in a pending buffer, and cuts that buffer into stored
 * lines when a paragraph or cell is closed. Text and Picture fill the buffer, End empties it into
 * the document, and RowEnd adds its line straight to the document. text_ and formats_ grow
 * together, so that position i of one describes position i of the other. Finish has to come last,
 * because text without a closing End is not stored before it.
 */
#include "richtext/DocumentAssembler.h"

namespace richtext {

DocumentAssembler::DocumentAssembler(TerDocument& doc) : doc_(doc) {
  doc_.lines.clear();
  doc_.modified = true;
}

uint16_t DocumentAssembler::Font(FontRecord font) {
  // Set before the comparisons, so that formats differing only in this flag share one table entry.
  font.inUse = true;
  // Text mostly comes in long stretches of one format: the last answer saves the search.
  if (lastFontId_ >= 0 && font == lastFont_) return static_cast<uint16_t>(lastFontId_);
  int32_t id = TableId(doc_.fonts, font, kMaxFonts);
  // A full table leaves the remembered format as it was, so the next repeat of that one still
  // hits.
  if (id < 0) return 0;
  lastFont_ = std::move(font);
  lastFontId_ = id;
  return static_cast<uint16_t>(id);
}

void DocumentAssembler::Text(std::string_view bytes, const FontRecord& font) {
  if (bytes.empty()) return;
  uint16_t id = Font(font);
  text_ += bytes;
  formats_.insert(formats_.end(), bytes.size(), id);
}

void DocumentAssembler::Picture(const FontRecord& pictureFont) {
  // Pictures are never shared between characters: each one is its own font.
  doc_.fonts.push_back(pictureFont);
  doc_.fonts.back().inUse = true;
  doc_.fonts.back().style |= kStylePicture;
  // With the table full the record is taken back and no picture character is added, which keeps
  // every stored id below the limit.
  if (doc_.fonts.size() > kMaxFonts) {
    doc_.fonts.pop_back();
    return;
  }
  text_ += kPictureChar;
  formats_.push_back(static_cast<uint16_t>(doc_.fonts.size() - 1));
}

namespace {
// A paragraph without an alignment is left-aligned, as a read document says it.
uint32_t ParaId(TerDocument& doc, ParaRecord para) {
  if (!(para.flags & (kParaCentred | kParaRight | kParaJustified))) para.flags |= kParaLeft;
  return static_cast<uint32_t>(TableId(doc.paras, para));
}
}  // namespace

// The end byte takes the format of the character before it, or font 0 in an empty paragraph. It
// counts as text when lines are cut: 600 bytes and the end byte make lines of 298, 298 and 5.
void DocumentAssembler::End(uint8_t endByte, const ParaRecord& para, uint32_t cell) {
  uint16_t endFormat = formats_.empty() ? 0 : formats_.back();
  text_ += static_cast<char>(endByte);
  formats_.push_back(endFormat);
  uint32_t paraId = ParaId(doc_, para);
  for (size_t at = 0; at < text_.size(); at += kStoredLineBytes) {
    TerLine line;
    size_t n = std::min(kStoredLineBytes, text_.size() - at);
    line.text = text_.substr(at, n);
    line.compacted = false;
    line.formats.assign(formats_.begin() + static_cast<ptrdiff_t>(at),
                        formats_.begin() + static_cast<ptrdiff_t>(at + n));
    line.para = paraId;
    line.cell = cell;
    // Holds for an empty cell, and also when the cell's text fills its lines exactly and pushes
    // the end byte onto a line alone.
    if (line.text.size() == 1 && static_cast<uint8_t>(line.text[0]) == kCellEnd) line.breakKind = kBreakCellEnd;
    doc_.lines.push_back(std::move(line));
  }
  text_.clear();
  formats_.clear();
}

// Does not touch the pending buffer: an open cell must be closed with End first, or its text would
// be stored after the row end.
void DocumentAssembler::RowEnd(uint32_t cell, const ParaRecord& para) {
  TerLine line;
  line.text = std::string(1, static_cast<char>(kRowEnd));
  line.para = ParaId(doc_, para);
  line.cell = cell;
  line.breakKind = kBreakRowEnd;
  doc_.lines.push_back(std::move(line));
}

void DocumentAssembler::Finish() {
  if (!text_.empty()) End(kParaEnd, ParaRecord{}, 0);
  if (doc_.lines.empty()) doc_.lines.emplace_back();
}

}  // namespace richtext
