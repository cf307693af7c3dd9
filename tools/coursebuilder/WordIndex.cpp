#include "coursebuilder/WordIndex.h"

#include "storage/IndexTable.h"

namespace coursebuilder {

std::string MakeWordIndexBytes(const WordIndexSpec& spec) {
  CIndexTable table(0);
  table.SetAllowNonLetters(spec.allowNonLetters ? 1 : 0);
  if (!spec.excludeText.empty()) {
    auto exclude = std::make_unique<CIndexTable>(0);
    std::string text = spec.excludeText;
    exclude->AddText(text, 0);
    table.SetExcludeTable(exclude.release());
  }
  for (size_t i = 0; i < spec.pageTexts.size(); ++i) {
    std::string text = spec.pageTexts[i];
    table.AddText(text, static_cast<uint16_t>(i + 1));
  }
  return table.StoredBytes();
}

bool AddWordIndex(CourseBuilder& builder, const WordIndexSpec& spec) {
  return builder.AddSubfile(IndexSubfileName(spec.bookFileName), MakeWordIndexBytes(spec));
}

}  // namespace coursebuilder
