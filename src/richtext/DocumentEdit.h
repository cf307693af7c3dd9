#pragma once
// Changes to a document model at model positions (line and column of the stored lines): what
// importing into a box and making a link do. Formats of inserted text are looked up in (or added
// to) the document's own tables.
#include <cstddef>
#include <string_view>

#include "richtext/NativeDocument.h"

namespace richtext {

struct TerPos {
  size_t line = 0;
  size_t column = 0;
  bool operator==(const TerPos&) const = default;
};

// Inserts every line of `what` at `at` (clamped to the document). The text before `at` keeps its
// paragraph up to the first paragraph end inserted, and so does the text after it from the last
// one on; table cells and frames of `what` become plain paragraphs. The position just after the
// inserted text.
TerPos InsertDocument(TerDocument& into, TerPos at, const TerDocument& what);
// Inserts text in one format; "\r\n" and "\n" end paragraphs.
TerPos InsertText(TerDocument& into, TerPos at, std::string_view text, const FontRecord& font);
// Turns the style bits on for the characters from `from` up to `to`.
void AddStyle(TerDocument& doc, TerPos from, TerPos to, uint32_t bits);
// The format at a position (that of the character before it, the first one at a line's start).
FontRecord FontAt(const TerDocument& doc, TerPos at);

}  // namespace richtext
