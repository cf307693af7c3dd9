#include "coursebuilder/WordIndex.h"

#include "storage/IndexTable.h"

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

}  // namespace coursebuilder
