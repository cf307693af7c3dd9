#pragma once
// The vocabulary that names data-chunk variables in template text: a table of variable rows and a
// directory of object types (each type name is also the name of the chunk it becomes, and maps
// to a run of consecutive rows). Lookups take the first match, so the row order matters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// Value type codes of a row; 0 to 3 coincide with the data-chunk variable types. BOOL values are
// stored as INT variables and BYTEARRAY values as PCH variables.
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
  const char* key;   // the variable's name in template text (upper case)
};

struct ObjectTypeEntry {
  const char* type;  // object type name = chunk name
  size_t firstRow;   // index into the row table
  size_t count;
};

// The built-in tables: 338 rows and 20 object types.
std::span<const DcVariableRow> DcVariableTable();
std::span<const ObjectTypeEntry> ObjectTypeTable();
// Index of the course-level row (COURSENAME), which belongs to no directory entry, and of the
// runs the reader uses for books and pages.
constexpr size_t kCourseRunFirst = 1, kCourseRunCount = 1;
constexpr size_t kBookRunFirst = 2, kBookRunCount = 4;
constexpr size_t kPageRunFirst = 6, kPageRunCount = 3;

// One run of rows; it does not own them.
class CVariableTable {
 public:
  CVariableTable() = default;
  CVariableTable(const DcVariableRow* first, size_t count) : m_rows(first, count) {}
  explicit CVariableTable(std::span<const DcVariableRow> rows) : m_rows(rows) {}
  virtual ~CVariableTable() = default;
  CVariableTable(const CVariableTable&) = default;
  CVariableTable& operator=(const CVariableTable&) = default;

  // The first row whose key equals the text byte for byte, or null.
  const DcVariableRow* FindByKey(std::string_view key) const;
  // The first row with the id, or null.
  const DcVariableRow* FindById(uint32_t id) const;
  std::span<const DcVariableRow> Rows() const { return m_rows; }

 private:
  std::span<const DcVariableRow> m_rows;
};

// The object-type directory with one variable table per entry.
class CObjectTypeDirectory {
 public:
  CObjectTypeDirectory();  // over the built-in tables
  // Over other tables (an entry whose run lies outside rows gets an empty table).
  CObjectTypeDirectory(std::span<const DcVariableRow> rows, std::span<const ObjectTypeEntry> entries);
  virtual ~CObjectTypeDirectory() = default;
  CObjectTypeDirectory(const CObjectTypeDirectory&) = delete;
  CObjectTypeDirectory& operator=(const CObjectTypeDirectory&) = delete;

  // The table of the first entry whose type equals the name byte for byte; otherwise the first
  // entry's (the NULL run). Never fails: an empty directory gives an empty table.
  const CVariableTable& Lookup(std::string_view typeName) const;
  size_t GetCount() const { return m_entries.size(); }

 private:
  std::span<const ObjectTypeEntry> m_entries;
  std::unique_ptr<CVariableTable[]> m_tables;
  CVariableTable m_empty;
};
