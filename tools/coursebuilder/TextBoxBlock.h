#pragma once
// The "textbox" page block: a rich-text box's TERTEXT chunk with its fields by name, its document
// and its links.
//
//   textbox
//     place X Y WIDTH HEIGHT     (default 10 10 320 240)
//     background 0x00BBGGRR      (default 0x00FFFFFF)
//     transparent N              1: the page shows through
//     delay N, show-time N, repeat-delay N, fly-in N, fly-out N, step-pixels N, step-period N
//                                the show, hide and fly settings
//     document ... end           the document markup (DocumentMarkup.h); "link N TEXT ..." puts
//                                link N's hidden code and its text
//     link ... end               an action block: the next link (0, 1, ...)
//   end
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "coursebuilder/DocumentMarkup.h"
#include "storage/DataChunk.h"

namespace coursebuilder {

class TextBoxBlock {
 public:
  // One field line: its keyword and all its words (the keyword first); number(i) reads word i as
  // a 32-bit number. Empty when the line was taken, else what is wrong with it.
  std::string Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number);

  // A link whose action variables the chunk holds; links are numbered in the order they come.
  void AddLink(CDataChunk link) { m_links.push_back(std::move(link)); }
  void SetDocument(std::vector<MarkupLine> lines) { m_document = std::move(lines); }

  // The box's chunk (TERTEXT, base 1400); throws MarkupError for a bad document.
  CDataChunk Write(const MarkupFileReader& readFile) const;

 private:
  std::map<int32_t, int32_t> m_ints;
  std::vector<CDataChunk> m_links;
  std::vector<MarkupLine> m_document;
};

}  // namespace coursebuilder
