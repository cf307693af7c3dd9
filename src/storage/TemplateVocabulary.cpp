#include "storage/TemplateVocabulary.h"

#include <utility>

namespace {

// Row 0 is the NULL run: the one row of every chunk kind the directory does not list.
constexpr DcVariableRow kDcVariableRows[] = {
    {0, "NULL", kVarTypeInt, "NULL"},
};

constexpr ObjectTypeEntry kObjectTypes[] = {
    {"NULL", 0, 1},
};

}  // namespace

std::span<const DcVariableRow> DcVariableTable() { return kDcVariableRows; }
std::span<const ObjectTypeEntry> ObjectTypeTable() { return kObjectTypes; }

const DcVariableRow* CVariableTable::Find(uint32_t id) const {
  for (const DcVariableRow& row : m_rows)
    if (row.id == id) return &row;
  return nullptr;
}

CTemplateReader::CTemplateReader() : CTemplateReader(DcVariableTable(), ObjectTypeTable()) {}

CTemplateReader::CTemplateReader(std::span<const DcVariableRow> rows, std::span<const ObjectTypeEntry> directory) {
  m_kinds.reserve(directory.size());
  for (const ObjectTypeEntry& e : directory) {
    Kind kind{e.type ? e.type : "", CVariableTable()};
    if (e.firstRow <= rows.size() && e.count <= rows.size() - e.firstRow)
      kind.table = CVariableTable(rows.subspan(e.firstRow, e.count));
    m_kinds.push_back(std::move(kind));
  }
}

const CVariableTable& CTemplateReader::FindChunkKind(std::string_view chunkName) const {
  for (const Kind& k : m_kinds)
    if (k.name == chunkName) return k.table;
  return m_kinds.empty() ? m_empty : m_kinds.front().table;
}
