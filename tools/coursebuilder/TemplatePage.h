#pragma once
// A page's objects taken from a template (CXF) text: the text goes through the template reader
// and its builders into a page entry, and the entry's chunks come back in order.
#include <string>
#include <vector>

#include "storage/DataChunk.h"

namespace coursebuilder {

// On failure error says which reader error on which line of the template, or that the template
// has a second page (a page takes the objects of one).
bool TemplatePageChunks(const std::string& text, std::vector<CDataChunk>& chunks, std::string& error);

}  // namespace coursebuilder
