#pragma once
// Storing a document: the text lines, the signature line, the binary formatting section and the
// file-information trailer, into memory or into a file.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "richtext/NativeDocument.h"

namespace richtext {

// Where the bytes of a save go: a block of a fixed size written at a running offset, or a file.
struct NativeSink {
  std::string* block = nullptr;
  size_t offset = 0;
  std::FILE* file = nullptr;
};

// Writes count bytes to the file, or into the block at the running offset; fails without writing
// when they would pass the block's end.
bool WriteNativeBytes(NativeSink& sink, std::string_view bytes);

// Selects output format 0 to 4 and marks the document changed; 0 for any other value.
int SetSaveFormat(TerDocument& doc, int format);

// The document in the current output format. While the document is unchanged since it was read
// with its block kept, or last saved, that very block comes back without a save. Null (size 0)
// when the save fails.
std::shared_ptr<const std::string> SaveDocumentToBlock(TerDocument& doc, size_t* size = nullptr);
// Saves into a file, keeping the previous file as its ".BU" backup; non-zero on success.
int SaveDocumentToFile(TerDocument& doc, const std::string& path);

// The whole document to memory (path empty, doc.block replaced) or to the file at path; 1 or 0.
int TerSave(TerDocument& doc, const std::string& path, bool toFile);
// The binary section and the trailer through the sink; 1 or 0.
int SaveCfmt(TerDocument& doc, NativeSink& sink);
// The bytes of the binary section plus the trailer.
size_t ComputeNativeSize(TerDocument& doc);
// Turns the line's per-character ids into one id where that is allowed.
void CompactLineFormats(TerDocument& doc, size_t line);

// The backup name of a saved file: the extension (a final dot within the last four characters)
// replaced by ".BU", or ".BU" appended.
std::string BackupName(const std::string& path);

}  // namespace richtext
