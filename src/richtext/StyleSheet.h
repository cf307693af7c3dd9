#pragma once
// Named styles kept across editing windows: one process-wide store of style records, and the
// style-sheet file that loads and keeps it (a plain run of 192-byte style records, nothing else).
// Nothing in the player opens a style sheet; the editing kit's authoring side would.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "richtext/NativeDocument.h"

namespace richtext {

// The records of a style-sheet file's bytes: as many whole records as the bytes hold; bytes after
// the last whole record are ignored.
std::vector<StyleRecord> ReadStyleSheet(std::span<const uint8_t> bytes);
// The bytes of a style-sheet file holding the records that are in use.
std::vector<uint8_t> WriteStyleSheet(std::span<const StyleRecord> styles);

class CStyleStore {
 public:
  static constexpr size_t kDefaultCapacity = 2;

  // The one store of the process.
  static CStyleStore& Global();

  // Empties the store and gives it room for that many entries (the default when 0).
  void Allocate(size_t capacity);
  size_t Capacity() const { return m_capacity; }
  size_t Count() const { return m_entries.size(); }
  const std::vector<StyleRecord>& Entries() const { return m_entries; }
  const StyleRecord* Entry(int index) const;
  // The entry of that name, letter case aside; -1 when there is none.
  int FindByName(const std::string& name) const;
  // Appends the style; the store grows when it is full. Returns its index.
  int Add(const StyleRecord& style);

 private:
  std::vector<StyleRecord> m_entries;
  size_t m_capacity = 0;
};

class CStyleSheetFile {
 public:
  // A store of the editing window's styles, each name once (letter case aside); no path.
  explicit CStyleSheetFile(std::span<const StyleRecord> windowStyles);
  // The file's styles in a new store. A missing file is created empty; a file that cannot be
  // opened leaves the store as it was.
  explicit CStyleSheetFile(const std::string& path);
  // With the save flag set, writes the store's styles in use to the path (created or truncated);
  // a file that cannot be made is skipped.
  ~CStyleSheetFile();
  CStyleSheetFile(const CStyleSheetFile&) = delete;
  CStyleSheetFile& operator=(const CStyleSheetFile&) = delete;

  const std::string& GetPath() const { return m_strPath; }
  void SetPath(const std::string& path) { m_strPath = path; }
  BOOL GetSaveOnClose() const { return m_bSave; }
  void SetSaveOnClose(BOOL save) { m_bSave = save; }

  // Adds a new style to the store: 1, or 0 with "Style Name already chosen" when its name is
  // taken.
  BOOL AddStyle(const StyleRecord& style);
  // The names and store indexes of the entries of a kind (1 character, 2 paragraph), as the
  // style list shows them.
  struct ListRow {
    std::string name;
    int index;
    bool operator==(const ListRow&) const = default;
  };
  static std::vector<ListRow> StylesOfKind(int32_t kind);
  // The index in the window's styles of the store entry's name (letter case aside), the entry
  // appended to them when it is missing; -1 for an index outside the store.
  static int ResolveInWindow(int storeIndex, std::vector<StyleRecord>& windowStyles);

 private:
  std::string m_strPath;
  BOOL m_bSave = 1;
};

}  // namespace richtext
