#include "storage/TemplateVocabulary.h"

#include <utility>

namespace {

// Row 0 is the NULL run: the one row of every chunk kind the directory does not list.
constexpr DcVariableRow kDcVariableRows[] = {
    {0, "NULL", kVarTypeInt, "NULL"},
    // The variables of an action, in the chunk of its owner.
    {14000, "DC_ACTION_FUNCTION", kVarTypeInt, "ACTION_FUNCTION"},
    {14001, "DC_ACTION_START", kVarTypeInt, "ACTION_START"},
    {14002, "DC_ACTION_DURATION", kVarTypeInt, "ACTION_DURATION"},
    {14003, "DC_ACTION_RESET", kVarTypeInt, "ACTION_RESET"},
    {25, "DC_APP_MEDIA", kVarTypePch, "MEDIA"},
    {14004, "DC_ACTION_JUMP_BOOK_ID", kVarTypeInt, "ACTION_JUMP_BOOK_ID"},
    {14009, "DC_ACTION_JUMP_SCOPE", kVarTypeInt, "ACTION_JUMP_SCOPE"},
    {14008, "DC_ACTION_NAV_OBJECT", kVarTypePch, "ACTION_NAV_OBJECT"},
    {14010, "DC_ACTION_LINK_QUESTION", kVarTypePch, "ACTION_LINK_QUESTION"},
    {14011, "DC_ACTION_LINK_ANSWER", kVarTypePch, "ACTION_LINK_ANSWER"},
    // The action keeps the first two parts of its target page's GUID under these two names.
    {14005, "DC_ACTION_JUMP_RANDOM", kVarTypeInt, "ACTION_JUMP_RANDOM"},
    {14006, "DC_ACTION_JUMP_TIME", kVarTypeInt, "ACTION_JUMP_TIME"},
    {1401, "DC_TER_TEXT_DATA", kVarTypeByteArray, "TER_TEXT_DATA"},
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
