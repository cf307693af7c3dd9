#include "storage/AppendedFile.h"

#include <sys/stat.h>

#include <algorithm>

#include "foundation/FilePaths.h"
#include "storage/BlockCopy.h"
#include "storage/PmtFile.h"

// The directory of this program: initialised, writable data in a section of its own, so that the
// packager finds it in a copy of the executable through the section headers and fills it there.
// Nothing but the reader refers to it; "used" keeps it all the same. clang's AddressSanitizer
// would pad the array with a guard zone inside the section, which then no longer has the size the
// packager expects (gcc's leaves globals in named sections alone).
#if defined(__clang__)
#define CORVANE_DIRECTORY_NO_GUARD __attribute__((no_sanitize("address")))
#else
#define CORVANE_DIRECTORY_NO_GUARD
#endif
extern "C" {
__attribute__((used, section(".afile2"), aligned(16))) CORVANE_DIRECTORY_NO_GUARD
unsigned char corvane_appended_directory[adir::kSectionSize] = {'E', 'M', 'P', 'T', 'Y'};
}

namespace {

constexpr char kOwnExeLink[] = "/proc/self/exe";

// The bytes come from the executable file, which the packager rewrote after the build: the
// compiler must not answer reads from the initialiser above.
std::string_view OwnDirectoryImage() {
  const unsigned char* p = corvane_appended_directory;
  asm volatile("" : "+r"(p));
  return {reinterpret_cast<const char*>(p), sizeof corvane_appended_directory};
}

}  // namespace

// The compound file asks here whether the course it is told to open is the one behind this
// program. The question comes with the directory section: a program built without it cannot carry
// a course, and its compound file never asks.
[[maybe_unused]] static const bool kCourseLocatorInstalled = [] {
  CPmtFile::SetAppendedCourseLocator(&LocateAppendedCourse);
  return true;
}();

BOOL GetOwnExePath(std::string& path) {
  std::string own = GetProgramPath();
  if (own.empty()) return 0;
  path = own;
  return 1;
}

bool IsOwnExePath(const std::string& path) {
  struct stat mine, other;
  if (path.empty() || ::stat(kOwnExeLink, &mine) != 0 || ::stat(path.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

int LocateAppendedCourse(const std::string& path, int64_t& base, std::string& firstName) {
  if (!IsOwnExePath(path)) return 0;
  CAppendedFileReader reader;
  const char* first = reader.GetFirstFileName();
  firstName = first ? first : "";
  if (!reader.Open(first)) return -1;
  base = reader.GetOffset();
  return 1;
}

CAppendedFileReader::CAppendedFileReader() : m_directory(ParseADirectory(OwnDirectoryImage())) {}

CAppendedFileReader::CAppendedFileReader(std::string_view directoryImage, std::string exePath)
    : m_directory(ParseADirectory(directoryImage)), m_exePath(std::move(exePath)) {}

CAppendedFileReader::~CAppendedFileReader() { Close(); }

int CAppendedFileReader::GetFileCount() const {
  return m_directory.status == ADirStatus::Filled ? static_cast<int>(m_directory.count) : 0;
}

std::vector<std::string> CAppendedFileReader::GetFileNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < GetFileCount(); ++i) names.push_back(m_directory.entries[static_cast<size_t>(i)].name);
  return names;
}

std::string CAppendedFileReader::GetExePath() const {
  if (!m_exePath.empty()) return m_exePath;
  std::string own;
  GetOwnExePath(own);
  return own;
}

const char* CAppendedFileReader::GetFirstFileName() const {
  if (GetFileCount() == 0) return nullptr;
  return m_directory.entries.front().name.c_str();
}

bool CAppendedFileReader::IsDamaged() const {
  if (m_directory.status == ADirStatus::Unusable) return true;
  return m_directory.status == ADirStatus::Filled &&
         (m_directory.entries.empty() || m_directory.entries.front().name.empty());
}

const ADirEntry* CAppendedFileReader::FindEntry(const char* name) const {
  if (name == nullptr || m_directory.status != ADirStatus::Filled) return nullptr;
  for (const ADirEntry& e : m_directory.entries)
    if (e.name == name) return &e;
  return nullptr;
}

BOOL CAppendedFileReader::Open(const char* name) {
  if (IsOpen() || m_directory.status != ADirStatus::Filled) return 0;
  if (!m_file.Open(m_exePath.empty() ? kOwnExeLink : m_exePath, CFile::modeRead)) return 0;
  const ADirEntry* entry = FindEntry(name);
  if (entry == nullptr) {
    m_file.Close();
    return 0;
  }
  m_entry = entry;
  m_name = name;
  // Positioning at the entry fails when its data does not lie inside the executable (a damaged or
  // cut-short copy); the reader closes again and says so.
  if (static_cast<uint64_t>(entry->offset) + entry->size > m_file.GetLength()) {
    Close();
    return 0;
  }
  m_pos = entry->offset;
  return 1;
}

bool CAppendedFileReader::IsOpen() const { return m_file.IsOpen(); }

uint32_t CAppendedFileReader::GetOffset() const { return m_entry ? m_entry->offset : 0; }

int64_t CAppendedFileReader::GetLength() const { return m_entry ? static_cast<int64_t>(m_entry->size) : -1; }

int64_t CAppendedFileReader::Read(void* buffer, size_t count) {
  if (!IsOpen() || m_entry == nullptr) return -1;
  uint64_t begin = m_entry->offset;
  uint64_t end = begin + m_entry->size;
  if (m_pos < begin || m_pos > end) return -1;
  size_t n = static_cast<size_t>(std::min<uint64_t>(count, end - m_pos));
  size_t got = m_file.ReadAt(m_pos, buffer, n);
  m_pos += got;
  return static_cast<int64_t>(got);
}

int64_t CAppendedFileReader::Seek(int64_t offset, int origin) {
  if (!IsOpen() || m_entry == nullptr) return 0;
  int64_t begin = m_entry->offset;
  int64_t base;
  switch (origin) {
    case 0: base = begin; break;
    case 1: base = static_cast<int64_t>(m_pos); break;
    case 2: base = begin + m_entry->size; break;
    default: return -1;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  m_pos = static_cast<uint64_t>(target);
  return target - begin;
}

BOOL CAppendedFileReader::GetStatus(CFileStatus& status) const {
  if (!IsOpen() || m_entry == nullptr || !m_file.GetStatus(status)) return 0;
  status.m_size = m_entry->size;
  status.m_szFullName = m_name;
  return 1;
}

BOOL CAppendedFileReader::Extract(const char* path) {
  if (!IsOpen() || m_entry == nullptr || path == nullptr) return 0;
  return blockcopy::CopyRangeToNewFile(m_file, m_entry->offset, m_entry->size, path) ? 1 : 0;
}

void CAppendedFileReader::Close() {
  m_file.Close();
  m_entry = nullptr;
  m_name.clear();
  m_pos = 0;
}
