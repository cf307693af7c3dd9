/*
 * Opens an ELF executable, finds its directory section, and keeps the section's bytes, the parsed
 * entries and the end of the image in step with the file while carried files are added and
 * removed. Open has to succeed first; ReadLayout fills the state, and an empty m_ADir stands for
 * no directory. Adding and removing both edit a copy of the section and hand it to WriteDirectory,
 * which updates memory only after the file has been written. The save dialog is a process-wide
 * callback behind a mutex, shared by all objects.
 */
#include "storage/ExeHeader.h"

#include <sys/stat.h>

#include <mutex>
#include <new>

#include "foundation/ByteReader.h"
#include "foundation/FilePaths.h"
#include "storage/BlockCopy.h"

namespace {

constexpr uint32_t kMsgAddNoDirectory = 107001;

constexpr size_t kElfHeaderSize = 64;
// The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
// escape.
constexpr char kElfMagic[] = "\x7f" "ELF";
constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfLittleEndian = 1;
constexpr uint16_t kElfTypeExec = 2;
constexpr uint16_t kElfTypeShared = 3;  // position-independent executables are of this type

constexpr char kExtractFilter[] = "Any Files (*.*)|*.*||";

std::mutex& ChooserMu() {
  static std::mutex mu;
  return mu;
}
SaveFileChooser& Chooser() {
  static SaveFileChooser chooser;
  return chooser;
}

// The name recorded for a path: what follows its last folder separator of either kind, so a
// course named the Windows way (C:\work\course.vcc) is recorded as course.vcc as well.
std::string RecordedName(const std::string& path) {
  PathParts parts = SplitPath(path);
  return parts.name + parts.ext;
}

// Stores v low byte first whatever the host's order: 3000 (0xBB8) becomes B8 0B 00 00. The four
// bytes must already exist in s.
void PutU32(std::string& s, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// A text into a fixed field: the text and its terminating zero; the rest of the field keeps its
// bytes, as it always has.
void PutText(std::string& s, size_t pos, const std::string& text) {
  // Replaces as many bytes as it puts in, so the section keeps its length. The text must be
  // shorter than its field, which AddAFile checks against kNameSize.
  s.replace(pos, text.size(), text);
  s[pos + text.size()] = '\0';
}

// True when [offset, offset + size) lies inside a file of length bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t length) { return offset <= length && size <= length - offset; }

}  // namespace

CExeHeader::~CExeHeader() { Close(); }

void CExeHeader::SetSaveFileChooser(SaveFileChooser chooser) {
  std::lock_guard<std::mutex> lock(ChooserMu());
  Chooser() = std::move(chooser);
}

void CExeHeader::Close() {
  m_file.Close();
  m_path.clear();
  m_size = 0;
  m_dirSection = corvane::ElfSectionInfo{};
  m_ADir.clear();
  m_directory = ADirectory{};
  m_imageEnd = 0;
}

int CExeHeader::Open(const char* path) {
  Close();
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return kCannotOpen;
  if (!m_file.Open(path, CFile::modeReadWrite)) return kCannotOpen;
  m_path = path;
  int result = kCannotOpen;
  try {
    result = ReadLayout();
  } catch (const std::bad_alloc&) {
    // Buffer sizes come from the file's own headers, so a damaged one can ask for more memory than
    // there is.
    result = kNoSectionTable;
  }
  if (result != 0) Close();
  return result;
}

int CExeHeader::ReadLayout() {
  m_size = m_file.GetLength();
  std::string header(kElfHeaderSize, '\0');
  if (m_file.ReadAt(0, header.data(), header.size()) != header.size()) return kShortHeader;
  corvane::ByteReader h(header);
  if (h.bytes(4) != std::string_view(kElfMagic, 4)) return kNoSignature;
  uint8_t elfClass = h.u8();
  uint8_t byteOrder = h.u8();
  h.seek(16);
  uint16_t type = h.u16le();
  if (!h.ok() || elfClass != kElfClass64 || byteOrder != kElfLittleEndian ||
      (type != kElfTypeExec && type != kElfTypeShared))
    return kNotExecutable;

  switch (corvane::FindElfSection(ReadFn(), m_size, adir::kSectionName, m_dirSection)) {
    case corvane::ElfError::None: break;
    case corvane::ElfError::CannotOpen: return kCannotOpen;
    case corvane::ElfError::NotElf: return kNoSignature;
    case corvane::ElfError::Unsupported: return kNotExecutable;
    case corvane::ElfError::Damaged: return kNoSectionTable;
    case corvane::ElfError::NoSection:
    case corvane::ElfError::TooLarge: return kNoDirectory;
  }
  const corvane::ElfSectionInfo& dir = m_dirSection;
  std::string raw(static_cast<size_t>(dir.size), '\0');
  if (m_file.ReadAt(dir.offset, raw.data(), raw.size()) != raw.size()) return kNoDirectory;
  ADirectory parsed = ParseADirectory(raw);
  if (parsed.status == ADirStatus::Unusable) return kNoDirectory;

  // The files lie back to back behind the image, in entry order; a directory that says otherwise
  // would make adding and removing move the wrong bytes.
  uint64_t previousEnd = 0;
  for (const ADirEntry& e : parsed.entries) {
    // Offsets 200 (size 100) and 100 (size 50) fail here, since 100 lies before the previous end
    // of 300. The end is summed in 64 bits so that it cannot wrap.
    if (e.offset < previousEnd || !Inside(e.offset, e.size, m_size)) return kNoDirectory;
    previousEnd = static_cast<uint64_t>(e.offset) + e.size;
  }

  // The directory is kept only once every check has passed. A filled one with a count of 0 is
  // treated as empty, so the image then ends at the file's end.
  m_ADir = std::move(raw);
  m_directory = std::move(parsed);
  m_imageEnd = (m_directory.status == ADirStatus::Filled && m_directory.count != 0) ? m_directory.entries[0].offset
                                                                                    : m_size;
  return 0;
}

bool CExeHeader::WriteDirectory(const std::string& section) {
  if (m_file.WriteAt(m_dirSection.offset, section.data(), section.size()) != section.size() || !m_file.Flush())
    return false;
  m_ADir = section;
  m_directory = ParseADirectory(m_ADir);
  return true;
}

int CExeHeader::AddAFile(const char* path) {
  if (m_ADir.empty()) {
    AppMessageBox(kMsgAddNoDirectory, "CExeHeader::AddAFile() m_ADirHeader is NULL.", platform::kMbOk);
    return kNoDirectoryRead;
  }
  uint32_t count = m_directory.count;
  if (ADirectoryIsFull(count, m_ADir.size())) return kDirectoryFull;

  CFile source;
  if (path == nullptr || !source.Open(path, CFile::modeRead)) return kCannotOpen;
  uint64_t size = source.GetLength();
  uint64_t at = m_file.GetLength();
  std::string name = RecordedName(path);
  // Offsets and sizes are stored in 32 bits: a file that would end up beyond them is refused
  // rather than recorded at a wrapped position.
  if (name.size() >= adir::kNameSize || at > UINT32_MAX || size > UINT32_MAX) return kCannotRecord;

  // The data goes in before the directory mentions it, so a failed copy leaves the recorded
  // entries as they were.
  if (!blockcopy::CopyFileInto(source, size, m_file, at)) return kCannotOpen;

  std::string section = m_ADir;
  size_t entry = adir::EntryPos(count);
  PutText(section, entry, name);
  PutU32(section, entry + adir::kEntryOffsetPos, static_cast<uint32_t>(at));
  PutU32(section, entry + adir::kEntrySizePos, static_cast<uint32_t>(size));
  PutU32(section, adir::kCountPos, count + 1);
  // The six letters and two zeros fill the 8-byte status, so nothing of an earlier EMPTY remains.
  section.replace(0, adir::kStatusSize, std::string(adir::kStatusFilled) + std::string(2, '\0'));
  if (!WriteDirectory(section)) return kCannotOpen;
  m_size = at + size;
  if (count == 0) m_imageEnd = at;
  return 0;
}

const ADirEntry* CExeHeader::FindEntry(const char* name) const {
  if (name == nullptr || m_directory.status != ADirStatus::Filled) return nullptr;
  for (const ADirEntry& e : m_directory.entries)
    if (e.name == name) return &e;
  return nullptr;
}

BOOL CExeHeader::FindSection(const char* name, corvane::ElfSectionInfo& section) const {
  if (name == nullptr || !m_file.IsOpen()) return 0;
  return corvane::FindElfSection(ReadFn(), m_size, name, section) == corvane::ElfError::None ? 1 : 0;
}

// The returned function holds this object's address and must not outlive it; both users pass it
// straight to FindElfSection. A short read counts as a failure.
corvane::ElfReadFn CExeHeader::ReadFn() const {
  return [this](uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    return m_file.ReadAt(offset, out.data(), size) == size;
  };
}

int CExeHeader::GetState() const {
  if (!m_file.IsOpen() || m_ADir.empty()) return kStateClosed;
  return m_directory.status == ADirStatus::Filled && m_directory.count != 0 ? kStateFilesAppended : kStateEmpty;
}

BOOL CExeHeader::Extract(const char* name, const char* destination) {
  const ADirEntry* e = FindEntry(name);
  if (e == nullptr || destination == nullptr || !m_file.IsOpen()) return 0;
  return blockcopy::CopyRangeToNewFile(m_file, e->offset, e->size, destination) ? 1 : 0;
}

int CExeHeader::ExtractWithDialog(const char* name) {
  if (GetState() != kStateFilesAppended) return kCannotOpen;
  // The chooser is copied under the lock and called without it, so a dialog that stays open does
  // not block SetSaveFileChooser. With no chooser installed the call ends like a cancelled one.
  SaveFileChooser chooser;
  {
    std::lock_guard<std::mutex> lock(ChooserMu());
    chooser = Chooser();
  }
  std::string destination;
  if (!chooser || !chooser(name ? name : "", kExtractFilter, destination)) return 0;
  return Extract(name, destination.c_str()) ? 0 : kExtractFailed;
}

int CExeHeader::RemoveAFile(const char* name) {
  const ADirEntry* found = FindEntry(name);
  if (found == nullptr || !m_file.IsOpen()) return 0;
  size_t index = static_cast<size_t>(found - m_directory.entries.data());
  uint32_t count = m_directory.count;
  std::string section = m_ADir;

  // The last file needs no move, only the cut further down. With files of 500, 3000 and 140000
  // bytes, removing the second moves 140000 bytes from image end + 3500 to image end + 500, and
  // the third's recorded offset drops by 3000.
  if (index + 1 < count) {
    uint64_t gapStart = found->offset;
    uint64_t gap = found->size;
    const ADirEntry& last = m_directory.entries[count - 1];
    uint64_t dataEnd = static_cast<uint64_t>(last.offset) + last.size;
    // A move that fails midway leaves the directory untouched; removing reports nothing either way.
    if (!blockcopy::MoveDown(m_file, gapStart + gap, gapStart, dataEnd - gapStart - gap)) return 0;
    // Going upward, each record is taken from its slot before the next round overwrites that slot.
    for (size_t j = index + 1; j < count; ++j) {
      std::string record = section.substr(adir::EntryPos(j), adir::kEntrySize);
      PutU32(record, adir::kEntryOffsetPos, m_directory.entries[j].offset - static_cast<uint32_t>(gap));
      section.replace(adir::EntryPos(j - 1), adir::kEntrySize, record);
    }
  }
  // The old last slot keeps its bytes except for the start of its name.
  section.replace(adir::EntryPos(count - 1), 12, std::string(12, '\0'));
  PutU32(section, adir::kCountPos, count - 1);

  // Parsed ahead of the write to learn where the remaining data ends; with no entries left, that
  // is the image end. WriteDirectory replaces m_directory, so found must not be used after it.
  ADirectory after = ParseADirectory(section);
  uint64_t end = after.count != 0 ? static_cast<uint64_t>(after.entries.back().offset) + after.entries.back().size
                                  : m_imageEnd;
  if (!WriteDirectory(section)) return 0;
  // The cut comes after the directory is written, so that no recorded entry reaches beyond the
  // file if the cut fails.
  if (m_file.SetLength(end)) m_size = end;
  m_file.Flush();
  return 0;
}
