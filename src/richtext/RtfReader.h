#pragma once
// Our own reader for the RTF texts courses carry: groups (unknown \* destinations skipped), code
// page escapes and \u, the font and colour tables, character and paragraph formats, tab stops
// with leaders, \pn bullets and numbering, tables with vertical merges, \pict pictures (DIB, WMF,
// EMF) and field results. Everything else is read over.
#include <string_view>

#include "richtext/NativeDocument.h"

namespace richtext {

// True when the first token is an opening brace followed by the control word rtf.
bool IsRtf(std::string_view bytes);
// Fills the (reset) document from the RTF text; 1.
int RtfRead(TerDocument& doc, std::string_view bytes);

}  // namespace richtext
