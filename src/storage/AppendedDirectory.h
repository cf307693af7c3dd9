#pragma once
// The directory of the files carried behind an executable. It is the content of a section named
// ".afile2", little-endian:
//   header (12 bytes): status "EMPTY" or "FILLED" NUL-padded to 8 bytes, u32 count of entries;
//   entries (264 bytes each) from offset 12: a 256-byte NUL-terminated name (no folder), u32 offset
//   of the file's data from the start of the executable file, u32 size.
// Zero bytes fill the rest of the section. The program carries such a section itself
// (AppendedFile.cpp); the packager (CExeHeader) fills the one of another executable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adir {
inline constexpr char kSectionName[] = ".afile2";
inline constexpr char kStatusEmpty[] = "EMPTY";
inline constexpr char kStatusFilled[] = "FILLED";
inline constexpr size_t kStatusSize = 8;
inline constexpr size_t kCountPos = 8;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kNameSize = 256;
inline constexpr size_t kEntryOffsetPos = 256;
inline constexpr size_t kEntrySizePos = 260;
inline constexpr size_t kEntrySize = 264;
// The size of the section the program carries: room for 30 entries.
inline constexpr size_t kSectionSize = 8192;

// Where entry index starts inside the section.
constexpr size_t EntryPos(size_t index) { return kHeaderSize + index * kEntrySize; }
}  // namespace adir

struct ADirEntry {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

enum class ADirStatus { Unusable, Empty, Filled };

struct ADirectory {
  ADirStatus status = ADirStatus::Unusable;
  uint32_t count = 0;
  std::vector<ADirEntry> entries;  // count entries, whatever the status
};

// Reads a directory from the bytes of its section. Any status text other than "EMPTY" and
// "FILLED", a section too small for the header, or a count whose entries do not fit the section
// make the directory unusable (status Unusable, no entries).
ADirectory ParseADirectory(std::string_view section);

// True when one more entry would not fit a section of rawSize bytes.
bool ADirectoryIsFull(uint32_t count, uint64_t rawSize);
