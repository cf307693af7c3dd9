#pragma once
// The readable markup of a rich-text document in a course description ("document ID" ... "end"
// inside a chunk), turned into a document model and stored by the document writer.
#include <functional>
#include <string>
#include <vector>

#include "richtext/NativeDocument.h"

namespace coursebuilder {

struct MarkupLine {
  int number = 0;
  std::vector<std::string> words;  // Windows-1252 bytes, quotes and escapes resolved
};

struct MarkupError {
  int line;
  std::string message;
};

// Reads a file named by the markup (a picture); throws MarkupError when it cannot.
using MarkupFileReader = std::function<std::string(int line, const std::string& path)>;

// The hidden codes of a box's links, by link number ("link N TEXT" puts code N in front of TEXT).
using MarkupLinkCodes = std::vector<std::string>;

// The model the markup describes; throws MarkupError on a bad line.
void DocumentFromMarkup(const std::vector<MarkupLine>& lines, const MarkupFileReader& readFile,
                        richtext::TerDocument& doc, const MarkupLinkCodes& linkCodes = {});
// The stored bytes of that model.
std::string DocumentBytesFromMarkup(const std::vector<MarkupLine>& lines, const MarkupFileReader& readFile,
                                    const MarkupLinkCodes& linkCodes = {});

}  // namespace coursebuilder
