#pragma once
// Version information of an executable. Our programs carry a version record in the ELF section
// ".corvane_version" (written by the build from the project version); CFileVersionInfo reads it
// from any named file and answers the usual questions: the fixed numbers, the version texts and
// the named strings of a translation ("040904e4" = US English, code page 1252).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/AppMessageBox.h"

// The 52 bytes of fixed version information, field by field.
struct FixedFileInfo {
  uint32_t signature = 0;  // 0xFEEF04BD
  uint32_t strucVersion = 0;
  uint32_t fileVersionMS = 0;
  uint32_t fileVersionLS = 0;
  uint32_t productVersionMS = 0;
  uint32_t productVersionLS = 0;
  uint32_t fileFlagsMask = 0;
  uint32_t fileFlags = 0;
  uint32_t fileOS = 0;
  uint32_t fileType = 0;
  uint32_t fileSubtype = 0;
  uint32_t fileDateMS = 0;
  uint32_t fileDateLS = 0;
};

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedFileInfoSize = 52;
// Name of the section that holds the record.
constexpr const char* kVersionSectionName = ".corvane_version";

struct VersionRecord;  // the parsed record (FileVersion.cpp)

class CFileVersionInfo {
 public:
  CFileVersionInfo();
  ~CFileVersionInfo();
  CFileVersionInfo(const CFileVersionInfo&) = delete;
  CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

  // Reads the version record of the file; 0 (and nothing kept) when it has none or a damaged one.
  BOOL Load(const std::string& fileName);
  // The named string of the translation (0 = the loaded file's first one); "" when absent.
  std::string GetString(const std::string& valueName, uint32_t translation = 0) const;
  BOOL GetFixedInfo(FixedFileInfo& info) const;
  std::string GetFileVersionText() const;     // "1,2,3,4"
  std::string GetProductVersionText() const;  // "1,2,3,4"
  void Free();

  uint32_t GetTranslation() const { return m_translation; }

 private:
  std::unique_ptr<VersionRecord> m_data;
  uint32_t m_translation = 0;
};

// The record as it is stored, and its reverse; exposed for the tests and for tools that stamp
// a record into another program.
struct VersionString {
  std::string name;
  std::string value;
};
struct VersionTable {
  uint32_t translation = 0;  // language << 16 | code page
  std::vector<VersionString> strings;
};
struct VersionRecord {
  FixedFileInfo fixed;
  std::vector<uint32_t> translations;
  std::vector<VersionTable> tables;
};
std::string SerializeVersionRecord(const VersionRecord& record);
// False for anything that is not a whole, well-formed record.
bool ParseVersionRecord(std::string_view bytes, VersionRecord& record);

// The record this program was built with.
std::string_view OwnVersionRecordBytes();
