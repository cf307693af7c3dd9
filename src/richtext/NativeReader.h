#pragma once
// Reading a stored document: RTF when it starts as RTF, else the text lines up to the signature
// line and the binary formatting section of any version from 0 to 25, else plain text.
#include <memory>
#include <string>
#include <string_view>

#include "richtext/NativeDocument.h"

namespace richtext {

// Replaces the document with the one in the block; with keep the document holds the block as
// its own, so that an unchanged document saves as that very block. 1 on success.
int LoadDocumentFromBlock(TerDocument& doc, std::shared_ptr<const std::string> block, const std::string& title,
                          bool keep);
// 0 when the path is not empty and names no existing file.
int LoadDocumentFromFile(TerDocument& doc, const std::string& path);

// Reads the bytes into the (reset) document; fromFile: the lines end with CR LF. 1 on success,
// also after reported format errors.
int TerRead(TerDocument& doc, std::string_view bytes, bool fromFile = false);
// The binary section starting at offset; 1, also after a reported format error.
int ReadCfmt(TerDocument& doc, std::string_view bytes, size_t offset);
// Copies the last 602 bytes into the document's file-information block; 1 when they begin with
// 0xBA 0x28. Otherwise the block holds 0xBA, 0x28 and zeros.
int ReadFileInfo(TerDocument& doc, std::string_view bytes, bool report);
// Marks the break line of every section after the first; 0 when one names no line.
int AttachSectionData(TerDocument& doc);

}  // namespace richtext
