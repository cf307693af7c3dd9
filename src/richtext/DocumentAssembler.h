#pragma once
// Builds a document from runs of text: formats and paragraph records are looked up in (or added
// to) their tables, and each paragraph becomes stored lines of at most 298 bytes. The RTF reader
// and the course builder's document markup both fill documents this way.
#include <string_view>

#include "richtext/NativeDocument.h"

namespace richtext {

// The id of a record equal to rec, added at the end when the table has none; -1 when the table
// already holds max entries.
template <class R>
int32_t TableId(std::vector<R>& table, const R& rec, size_t max = SIZE_MAX) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == rec) return static_cast<int32_t>(i);
  if (table.size() >= max) return -1;
  table.push_back(rec);
  return static_cast<int32_t>(table.size() - 1);
}

class DocumentAssembler {
 public:
  // Starts the document over with no lines; its tables keep their default entries.
  explicit DocumentAssembler(TerDocument& doc);

  // The font id of a format (font 0 when the table is full).
  uint16_t Font(FontRecord font);
  void Text(std::string_view bytes, const FontRecord& font);
  void Picture(const FontRecord& pictureFont);
  bool LineEmpty() const { return text_.empty(); }
  // Ends the paragraph (or cell) with the given byte and stores its lines.
  void End(uint8_t endByte, const ParaRecord& para, uint32_t cell);
  // A line holding only the row end byte.
  void RowEnd(uint32_t cell, const ParaRecord& para);
  // Stores what is left and makes sure the document has a line.
  void Finish();

 private:
  TerDocument& doc_;
  std::string text_;
  std::vector<uint16_t> formats_;
  FontRecord lastFont_;
  int32_t lastFontId_ = -1;
};

}  // namespace richtext
