#pragma once
// The translation table: replacement texts for dialog captions and control texts, keyed by
// (language, dialog id, control id). Language 0 holds the source texts the translation editor
// records, language 1 the translations dialogs show; control id 0 stands for the caption.
//
// The translation file holds the table as a record stream (all integers 32-bit little-endian):
// the last index (entry count minus 1, -1 for an empty table), then per entry language, dialog
// id, control id and a 512-byte zero-terminated text. The file stores each byte 0x0A of the
// stream as 0x0D 0x0A, and a reader turns each pair 0x0D 0x0A back into 0x0A.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/AppMessageBox.h"

class CTranslationEntry {
 public:
  static constexpr size_t kTextSize = 512;  // with the terminator: at most 511 characters

  CTranslationEntry() = default;
  CTranslationEntry(int32_t language, int32_t dialogId, int32_t controlId, std::string_view text);
  CTranslationEntry(const CTranslationEntry&) = default;
  CTranslationEntry& operator=(const CTranslationEntry&) = default;
  virtual ~CTranslationEntry() = default;

  // Keeps at most 511 characters, then the terminator; the rest of the field is cleared.
  void SetText(std::string_view text);
  const char* GetText() const { return m_text.data(); }

  int32_t m_language = 0;
  int32_t m_dialogId = 0;
  int32_t m_controlId = 0;
  std::array<char, kTextSize> m_text{};
};

class CTranslationTable {
 public:
  static constexpr size_t kRecordSize = 12 + CTranslationEntry::kTextSize;

  // Empties the table and reads the file. 1 when the file was opened (its records, as far as the
  // file holds them, are in the table), 0 when it cannot be opened (the table stays empty).
  int Load(const std::string& path);
  // Writes the whole table. 1 when written; 0 after "Can't create translation file: %s".
  int Save(const std::string& path) const;

  // Index of the entry with the key, -1 when absent.
  int Find(int32_t language, int32_t dialogId, int32_t controlId) const;
  // Replaces the key's text, or inserts the key where it keeps the table in key order. Returns
  // the entry's index.
  int Set(int32_t language, int32_t dialogId, int32_t controlId, const char* text);
  // The text of the entry at the index ("" for an index outside the table).
  const char* GetText(int index) const;

  int GetSize() const { return static_cast<int>(m_entries.size()); }
  const CTranslationEntry& GetAt(int index) const { return m_entries.at(static_cast<size_t>(index)); }
  void RemoveAll() { m_entries.clear(); }

  // The file's bytes for the table, and the table from a file's bytes. Records the bytes do not
  // hold completely are not taken, whatever the count says; records out of key order are put in
  // order, and of two records with one key the later one counts.
  std::string ToFileBytes() const;
  void FromFileBytes(std::string_view bytes);

 private:
  std::vector<CTranslationEntry> m_entries;  // ascending key order, each key once
};

// The table every dialog uses.
extern CTranslationTable g_TranslationTable;

// The place the translation file is written to: the configured path when that file (or, while
// it does not exist, its folder) can be written; otherwise the user's own copy, a file of the
// same name next to the user's profile.
std::string TranslationSavePath(const std::string& configured);
// The place it is read from: the user's own copy when the configured path cannot be written
// and such a copy exists, else the configured path.
std::string TranslationLoadPath(const std::string& configured);

// Start-up and the editor: the global table from and to the file of Settings/TranslationFile,
// through the two places above.
int LoadTranslationFile();
int SaveTranslationFile();
