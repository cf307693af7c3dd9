#pragma once
// Finding a named section in an ELF file (32- or 64-bit, little-endian). Our programs carry
// records of their own in named sections (the version record, for one); readers find them
// through the section header table. Every offset and size read from the file is checked against
// the file's length, so a damaged or foreign file is refused, never read outside its bounds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

enum class ElfError {
  None = 0,
  CannotOpen,   // the file cannot be opened or read
  NotElf,       // no ELF identification
  Unsupported,  // an ELF file of a class or byte order we do not read
  Damaged,      // a header, table or name lies outside the file or contradicts itself
  NoSection,    // no section of that name (or one that holds no bytes in the file)
  TooLarge,     // the section is larger than the caller accepts
};

const char* ElfErrorText(ElfError error);

struct ElfSectionInfo {
  uint64_t offset = 0;   // file offset of the section's bytes
  uint64_t size = 0;     // its size in bytes
  uint64_t address = 0;  // its address in the loaded image (0 when not loaded)
  uint32_t type = 0;
  uint64_t flags = 0;
};

// Reads `size` bytes at `offset` into `out`; false when that is not possible.
using ElfReadFn = std::function<bool(uint64_t offset, size_t size, std::string& out)>;

// The section named `name` of an image of `fileSize` bytes read through `read`.
ElfError FindElfSection(const ElfReadFn& read, uint64_t fileSize, std::string_view name, ElfSectionInfo& info);
// The same over an image in memory.
ElfError FindElfSectionInImage(std::string_view image, std::string_view name, ElfSectionInfo& info);
// The same over a file on disk.
ElfError FindElfSectionInFile(const std::string& path, std::string_view name, ElfSectionInfo& info);

// The bytes of the section named `name` of a file; TooLarge when it holds more than maxSize.
ElfError ReadElfSection(const std::string& path, std::string_view name, std::string& data, size_t maxSize);

}  // namespace corvane
