#include "coursebuilder/WordIndex.h"

#include <cstring>
#include <string_view>

#include "coursebuilder/CourseReadBack.h"
#include "storage/IndexTable.h"
#include "storage/NavObj.h"
#include "storage/PageObjects.h"

namespace coursebuilder {

std::string MakeWordIndexBytes(const WordIndexDef& def) {
  CIndexTable table(0);
  table.SetAllowNonLetters(def.allowNonLetters ? 1 : 0);
  if (!def.excludeText.empty()) {
    auto exclude = std::make_unique<CIndexTable>(0);
    std::string text = def.excludeText;
    exclude->AddText(text, 0);
    table.SetExcludeTable(exclude.release());
  }
  for (size_t i = 0; i < def.pageTexts.size(); ++i) {
    std::string text = def.pageTexts[i];
    table.AddText(text, static_cast<uint16_t>(i + 1));
  }
  return table.StoredBytes();
}

bool AddWordIndex(CourseBuilder& builder, const WordIndexDef& def) {
  return builder.AddSubfile(IndexSubfileName(def.bookFileName), MakeWordIndexBytes(def));
}

namespace {

// The index writer takes only blanks between words and drops a word at the first line end,
// paragraph mark or full stop, with what follows up to the next blank; a word with a comma
// after it would hold a non-letter and be dropped whole. These become blanks first, and so do
// Windows-1252's own quotation marks, guillemets, ellipsis, inverted ! and ? and no-break space,
// which stand around the words of a German, French or Spanish text as the ASCII marks do.
bool SeparatesWords(unsigned char c) {
  return c < 0x20 || c == 0x7f || std::strchr(".,;:!?()[]/\"", c) != nullptr ||
         std::strchr("\x84\x85\x8B\x93\x94\x9B\xA0\xA1\xAB\xBB\xBF", c) != nullptr;
}

// The text boxes' text of one page file.
bool PageWords(const std::string& file, std::string& words) {
  std::string stream;
  std::vector<CDataChunk> chunks;
  if (!PageStream(file, stream) || ReadChunkStream(stream, chunks) != StreamEnd::kClean) return false;
  for (const CDataChunk& chunk : chunks) {
    if (chunk.GetName() != "TERTEXT") continue;
    int32_t size = 0;
    const uint8_t* data = nullptr;
    if (!chunk.GetCharArray(CEditor::kDocumentVariable, &size, &data) || !data || size <= 0) continue;
    std::string_view document(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    // A document stored as plain text has no formatting section: all of it is text.
    const size_t end = document.find(CEditor::kPlainTextEnd);
    if (end != std::string_view::npos) document = document.substr(0, end);
    words += ' ';
    for (unsigned char c : document) words += SeparatesWords(c) ? ' ' : static_cast<char>(c);
  }
  return true;
}

}  // namespace

bool BookPageTexts(const CourseBuilder& builder, const std::string& bookFileName, std::vector<std::string>& texts,
                   std::string& error) {
  texts.clear();
  const std::vector<Subfile> subfiles = builder.Subfiles();
  const Subfile* bookFile = FindSubfile(subfiles, bookFileName);
  std::vector<CDataChunk> chunks;
  if (!bookFile || ReadChunkStream(bookFile->bytes, chunks) != StreamEnd::kClean || chunks.empty() ||
      chunks[0].GetName() != "NAV_CHK") {
    error = "the word index needs the book \"" + bookFileName + "\" described before it";
    return false;
  }
  CNavObjBase book(nullptr, 0);
  book.GetNavChunk() = chunks[0];
  book.UpdateDataChunk(0);
  for (int32_t i = 0; book.IsValidPage(i); ++i) {
    std::string words;
    if (builder.IsLeftOutOfWordIndexes(book.GetPageBookId(i), book.GetPageGuid(i))) {
      texts.emplace_back();
      continue;
    }
    if (const Subfile* page = FindSubfile(subfiles, book.GetPageFileName(i)); page && !PageWords(page->bytes, words)) {
      error = "the page file \"" + page->name + "\" of the book \"" + bookFileName + "\" cannot be read";
      return false;
    }
    texts.push_back(std::move(words));
  }
  return true;
}

bool AddBookWordIndex(CourseBuilder& builder, const std::string& bookFileName, std::string& error) {
  WordIndexDef def;
  def.bookFileName = bookFileName;
  if (!BookPageTexts(builder, bookFileName, def.pageTexts, error)) return false;
  if (!AddWordIndex(builder, def)) {
    error = builder.Error();
    return false;
  }
  return true;
}

}  // namespace coursebuilder
