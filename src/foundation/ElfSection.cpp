/*
 * Looks up a section by name in an ELF image and can load its bytes. FindElfSection holds the
 * parsing and fetches data through a read callback, so images in memory and files on disk share
 * one parser; the wrappers supply the callback and the total length. The parser goes from the
 * identification to the file header, then to the whole section header table and the name table,
 * and last scans the entries in order. Each range taken from the file is compared with the total
 * length before it is read. ReadElfSection keeps one descriptor open for both the search and the
 * final read.
 */
#include "foundation/ElfSection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/ByteReader.h"

namespace corvane {

namespace {

// A section of this type has a size in memory but no bytes in the file, so its offset and size
// must not be used for reading.
constexpr uint32_t kShtNobits = 8;
// Marks a name table index too large for the 16-bit header field; the real one is then in section
// 0.
constexpr uint16_t kShnXindex = 0xFFFF;
// A section header table or name table larger than this is not one we will believe.
constexpr uint64_t kMaxTableBytes = 64u << 20;

// entrySize is the smallest section header accepted for the class. The file may declare larger
// entries, and its own value is then the step between them.
struct Layout {
  bool is64 = false;
  size_t headerSize = 0;
  size_t entrySize = 0;
};

struct Section {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t flags = 0;
  uint64_t address = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

// The fields must be read in this order, since the reader just moves forward. The four middle
// fields are 8 bytes wide in the 64-bit class and 4 in the other, so 44 or 28 bytes are consumed.
// The caller has to check r.ok() before using the result.
Section ReadSectionHeader(ByteReader& r, bool is64) {
  Section s;
  s.name = r.u32le();
  s.type = r.u32le();
  if (is64) {
    s.flags = r.u64le();
    s.address = r.u64le();
    s.offset = r.u64le();
    s.size = r.u64le();
  } else {
    s.flags = r.u32le();
    s.address = r.u32le();
    s.offset = r.u32le();
    s.size = r.u32le();
  }
  s.link = r.u32le();
  return s;
}

// Subtracting instead of adding keeps the test right for huge values: offset 2^64 - 8 plus size 16
// would wrap to 8 and seem to fit.
bool FitsInFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

const char* ElfErrorText(ElfError error) {
  switch (error) {
    case ElfError::None: return "no error";
    case ElfError::CannotOpen: return "cannot read the file";
    case ElfError::NotElf: return "not an ELF file";
    case ElfError::Unsupported: return "unsupported ELF class or byte order";
    case ElfError::Damaged: return "damaged ELF headers";
    case ElfError::NoSection: return "no such section";
    case ElfError::TooLarge: return "section too large";
  }
  return "unknown error";
}

// info is written just before None is returned; on an error it keeps its old content. When several
// sections share the name, the lowest index wins.
ElfError FindElfSection(const ElfReadFn& read, uint64_t fileSize, std::string_view name, ElfSectionInfo& info) {
  std::string ident;
  if (fileSize < 16 || !read(0, 16, ident)) return fileSize < 16 ? ElfError::NotElf : ElfError::CannotOpen;
  if (ident.compare(0, 4, "\x7f" "ELF") != 0) return ElfError::NotElf;
  Layout layout;
  switch (static_cast<uint8_t>(ident[4])) {
    case 1: layout = {false, 52, 40}; break;
    case 2: layout = {true, 64, 64}; break;
    default: return ElfError::Unsupported;
  }
  if (ident[5] != 1) return ElfError::Unsupported;  // big-endian or unknown

  std::string header;
  if (fileSize < layout.headerSize) return ElfError::Damaged;
  if (!read(0, layout.headerSize, header)) return ElfError::CannotOpen;
  ByteReader h(header);
  h.seek(layout.is64 ? 0x28 : 0x20);
  uint64_t tableOffset = layout.is64 ? h.u64le() : h.u32le();
  // Entry size, entry count and name table index are adjacent 16-bit fields, so one seek serves
  // the three reads.
  h.seek(layout.is64 ? 0x3A : 0x2E);
  uint16_t entrySize = h.u16le();
  uint64_t count = h.u16le();
  uint32_t namesIndex = h.u16le();
  if (!h.ok()) return ElfError::Damaged;
  if (tableOffset == 0) return ElfError::NoSection;  // a file without sections
  if (entrySize < layout.entrySize) return ElfError::Damaged;

  // Section 0 carries the real count and name-table index when they do not fit the header.
  if (count == 0 || namesIndex == kShnXindex) {
    std::string first;
    if (!FitsInFile(tableOffset, entrySize, fileSize)) return ElfError::Damaged;
    if (!read(tableOffset, entrySize, first)) return ElfError::CannotOpen;
    ByteReader r(first);
    Section s0 = ReadSectionHeader(r, layout.is64);
    if (!r.ok()) return ElfError::Damaged;
    // With 70000 sections, for example, the header count is 0 and section 0 holds 70000 in its
    // size field.
    if (count == 0) count = s0.size;
    if (namesIndex == kShnXindex) namesIndex = s0.link;
  }
  size_t tableBytes = 0;
  // The first limit on count keeps the cast to size_t lossless, and the product is checked for
  // overflow before it is compared. With 64-byte entries the table may hold at most 1048576 of
  // them.
  if (count == 0 || count > kMaxTableBytes || !CheckedMul(static_cast<size_t>(count), entrySize, tableBytes) ||
      tableBytes > kMaxTableBytes || !FitsInFile(tableOffset, tableBytes, fileSize))
    return ElfError::Damaged;
  if (namesIndex >= count) return ElfError::Damaged;

  std::string table;
  if (!read(tableOffset, tableBytes, table)) return ElfError::CannotOpen;
  // Callers pass an index below count, so the seek stays inside the table that was read whole.
  auto sectionAt = [&](uint64_t index, Section& out) {
    ByteReader r(table);
    r.seek(static_cast<size_t>(index) * entrySize);
    out = ReadSectionHeader(r, layout.is64);
    return r.ok();
  };

  Section names;
  if (!sectionAt(namesIndex, names)) return ElfError::Damaged;
  if (names.type == kShtNobits || names.size > kMaxTableBytes || !FitsInFile(names.offset, names.size, fileSize))
    return ElfError::Damaged;
  std::string nameTable;
  if (!read(names.offset, static_cast<size_t>(names.size), nameTable)) return ElfError::CannotOpen;

  // Section 0 is a reserved entry without a name of its own, so the scan starts at 1.
  for (uint64_t i = 1; i < count; ++i) {
    Section s;
    if (!sectionAt(i, s)) return ElfError::Damaged;
    if (s.name >= nameTable.size()) return ElfError::Damaged;
    // The terminating zero must lie inside the name table. Comparing the full text up to it keeps
    // ".dat" from matching ".data".
    size_t end = nameTable.find('\0', s.name);
    if (end == std::string::npos) return ElfError::Damaged;
    if (std::string_view(nameTable).substr(s.name, end - s.name) != name) continue;
    if (s.type == kShtNobits) return ElfError::NoSection;
    // Just the matching section has its range checked; a bad range in another one does not stop
    // the search.
    if (!FitsInFile(s.offset, s.size, fileSize)) return ElfError::Damaged;
    info = {s.offset, s.size, s.address, s.type, s.flags};
    return ElfError::None;
  }
  return ElfError::NoSection;
}

// The callback holds a view, not a copy, so the image must stay alive and unchanged during the
// call.
ElfError FindElfSectionInImage(std::string_view image, std::string_view name, ElfSectionInfo& info) {
  auto read = [image](uint64_t offset, size_t size, std::string& out) {
    if (offset > image.size() || size > image.size() - offset) return false;
    out.assign(image.substr(static_cast<size_t>(offset), size));
    return true;
  };
  return FindElfSection(read, image.size(), name, info);
}

namespace {

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return fd_ >= 0; }
  bool size(uint64_t& out) const {
    struct stat st{};
    // A folder can be opened read-only too; the regular file test is what turns it away.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out = static_cast<uint64_t>(st.st_size);
    return true;
  }
  // pread may return fewer bytes than asked, so the loop continues until size is reached. End of
  // file before that, as when the file has shrunk since its size was taken, counts as failure and
  // leaves out partly filled.
  bool readAt(uint64_t offset, size_t size, std::string& out) const {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

ElfError FindElfSectionInFile(const std::string& path, std::string_view name, ElfSectionInfo& info) {
  File file(path);
  uint64_t size = 0;
  if (!file.ok() || !file.size(size)) return ElfError::CannotOpen;
  auto read = [&file](uint64_t offset, size_t n, std::string& out) { return file.readAt(offset, n, out); };
  return FindElfSection(read, size, name, info);
}

// data is empty after every failure, whatever it held before. A section of exactly maxSize bytes
// is accepted.
ElfError ReadElfSection(const std::string& path, std::string_view name, std::string& data, size_t maxSize) {
  data.clear();
  File file(path);
  uint64_t size = 0;
  if (!file.ok() || !file.size(size)) return ElfError::CannotOpen;
  auto read = [&file](uint64_t offset, size_t n, std::string& out) { return file.readAt(offset, n, out); };
  ElfSectionInfo info;
  ElfError e = FindElfSection(read, size, name, info);
  if (e != ElfError::None) return e;
  // This must come before readAt, which resizes the buffer to the full section size at once.
  if (info.size > maxSize) return ElfError::TooLarge;
  if (!file.readAt(info.offset, static_cast<size_t>(info.size), data)) {
    data.clear();
    return ElfError::CannotOpen;
  }
  return ElfError::None;
}

}  // namespace corvane
