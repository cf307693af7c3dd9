#pragma once
// The vocabulary that names data-chunk variables in template text: a table of variable rows and a
// directory of object types (each type name is also the name of the chunk it becomes, and maps
// to a run of consecutive rows). Lookups take the first match, so the row order matters.
//
// The built-in table holds the rows the chunk text dump needs today; the publishing code adds the
// course format's full vocabulary to kDcVariableRows / kObjectTypes in TemplateVocabulary.cpp.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Value type codes of a row; 0 to 3 coincide with the data-chunk variable types.
enum : uint32_t {
  kVarTypeInt = 0,
  kVarTypePch = 1,
  kVarTypeSubchunk = 2,
  kVarTypeDouble = 3,
  kVarTypeBool = 4,
  kVarTypeByteArray = 5,
};

struct DcVariableRow {
  uint32_t id;
  const char* name;  // symbolic name, shown in traces
  uint32_t type;     // kVarType...
  const char* key;   // the variable's name in template text
};

struct ObjectTypeEntry {
  const char* type;  // object type name = chunk name
  size_t firstRow;   // index into the row table
  size_t count;
};

// The built-in tables.
std::span<const DcVariableRow> DcVariableTable();
std::span<const ObjectTypeEntry> ObjectTypeTable();

// One run of rows.
class CVariableTable {
 public:
  CVariableTable() = default;
  explicit CVariableTable(std::span<const DcVariableRow> rows) : m_rows(rows) {}
  // The first row with the id, or null.
  const DcVariableRow* Find(uint32_t id) const;
  std::span<const DcVariableRow> Rows() const { return m_rows; }

 private:
  std::span<const DcVariableRow> m_rows;
};

// The part of the template reader that names variables: one variable table per object type.
class CTemplateReader {
 public:
  CTemplateReader();  // over the built-in tables
  // Over other tables (a directory entry whose run lies outside rows gets an empty table).
  CTemplateReader(std::span<const DcVariableRow> rows, std::span<const ObjectTypeEntry> directory);
  CTemplateReader(const CTemplateReader&) = delete;
  CTemplateReader& operator=(const CTemplateReader&) = delete;

  // The table of the kind with exactly that name (case-sensitive), else the first kind's table;
  // never fails (an empty directory gives an empty table).
  const CVariableTable& FindChunkKind(std::string_view chunkName) const;
  // The entry of that id in the table, or null.
  static const DcVariableRow* FindVariable(const CVariableTable& table, uint32_t id) { return table.Find(id); }

 private:
  struct Kind {
    std::string name;
    CVariableTable table;
  };
  std::vector<Kind> m_kinds;
  CVariableTable m_empty;
};
