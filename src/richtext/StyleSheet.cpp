/*
 * Keeps one list of text styles for the whole process and moves it between a file of fixed-size
 * records and the editing windows. Building a CStyleSheetFile, from a window's styles or from a
 * path, refills the shared store; adding, listing and resolving then work on that store rather
 * than on the object. Its destructor writes the store back if saving was asked for and there is a
 * path. Positions in the store serve as handles and hold until it is filled again.
 */
#include "richtext/StyleSheet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "richtext/NativeRecords.h"

namespace richtext {
namespace {

constexpr uint32_t kMsgStyleNameTaken = 421001;

// Names that differ only in letter case are the same style, in the store and in a window's list
// alike.
bool SameName(const std::string& a, const std::string& b) { return ascii::EqualNoCase(a, b); }

// The whole file; false when it cannot be opened or read. A missing file is created empty, as
// the sheet's first use makes it.
bool ReadOrCreate(const std::string& path, std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bytes.clear();
  uint8_t block[16384];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  ::close(fd);
  return true;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // One write may take fewer bytes than offered, so each pass goes on from where the last one
    // stopped.
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // EINVAL means that this kind of file cannot be flushed, which does not count as a failed save.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return done == bytes.size() && flushed;
}

}  // namespace

std::vector<StyleRecord> ReadStyleSheet(std::span<const uint8_t> bytes) {
  std::vector<StyleRecord> styles;
  // With 400 bytes, two records are read and the 16 left over lead only to the trace line.
  corvane::ByteReader reader(bytes.data(), bytes.size());
  // Each record is read only once its 192 bytes are known to be there.
  while (reader.remaining() >= kStyleRecordSize) {
    StyleRecord style;
    FieldReader io(reader);
    StyleFields(io, style);
    // A record whose fields fail to read is dropped and ends the loop; those before it are kept.
    if (!reader.ok()) break;
    styles.push_back(std::move(style));
  }
  // A record the file cuts short is left out, and the trace says where the file ends too early.
  if (reader.ok() && reader.remaining() > 0 && !reader.skip(kStyleRecordSize))
    Trace("Style sheet: a record damaged at %s", corvane::DamageWhere(reader).c_str());
  return styles;
}

std::vector<uint8_t> WriteStyleSheet(std::span<const StyleRecord> styles) {
  corvane::ByteWriter writer;
  for (const StyleRecord& style : styles) {
    // Leaving out unused entries closes the gaps: if entry 1 of three is unused, entry 2 comes
    // back as entry 1 at the next reading.
    if (style.inUse == 0) continue;
    // The same StyleFields call fills a record when reading, so it is handed a copy here and not
    // the caller's const one.
    StyleRecord copy = style;
    FieldWriter io(writer);
    StyleFields(io, copy);
  }
  const std::string& out = writer.str();
  return std::vector<uint8_t>(out.begin(), out.end());
}

CStyleStore& CStyleStore::Global() {
  static CStyleStore store;
  return store;
}

void CStyleStore::Allocate(size_t capacity) {
  // The editing windows keep short records, so no upper bound applies to the request.
  m_capacity = capacity == 0 ? kDefaultCapacity : capacity;
  m_entries.clear();
  m_entries.reserve(m_capacity);
}

// The pointer leads into the vector, so it must not be kept across an Add or Allocate.
const StyleRecord* CStyleStore::Entry(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return nullptr;
  return &m_entries[static_cast<size_t>(index)];
}

int CStyleStore::FindByName(const std::string& name) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (SameName(m_entries[i].name, name)) return static_cast<int>(i);
  return -1;
}

// A full store grows by one instead of refusing. Names are not compared here; callers that want
// them unique ask FindByName first.
int CStyleStore::Add(const StyleRecord& style) {
  if (m_entries.size() >= m_capacity) m_capacity = m_entries.size() + 1;
  m_entries.push_back(style);
  return static_cast<int>(m_entries.size() - 1);
}

// Of window styles with the same name, the first is kept. No path is set, so the destructor writes
// nothing.
CStyleSheetFile::CStyleSheetFile(std::span<const StyleRecord> windowStyles) {
  CStyleStore& store = CStyleStore::Global();
  store.Allocate(0);
  for (const StyleRecord& style : windowStyles)
    if (store.FindByName(style.name) < 0) store.Add(style);
}

CStyleSheetFile::CStyleSheetFile(const std::string& path) : m_strPath(path) {
  std::vector<uint8_t> bytes;
  // This return comes before Allocate, so the store keeps what it held. An empty file goes on and
  // leaves an empty store of default capacity.
  if (!ReadOrCreate(path, bytes)) return;
  std::vector<StyleRecord> styles = ReadStyleSheet(bytes);
  CStyleStore& store = CStyleStore::Global();
  store.Allocate(styles.size());
  for (const StyleRecord& style : styles) store.Add(style);
}

CStyleSheetFile::~CStyleSheetFile() {
  if (!m_bSave || m_strPath.empty()) return;
  // What is written is the store as it stands now, including styles added since the file was read.
  WriteWhole(m_strPath, WriteStyleSheet(CStyleStore::Global().Entries()));
}

BOOL CStyleSheetFile::AddStyle(const StyleRecord& style) {
  CStyleStore& store = CStyleStore::Global();
  if (store.FindByName(style.name) >= 0) {
    AppMessageBox(kMsgStyleNameTaken, "Style Name already chosen", platform::kMbOk);
    return 0;
  }
  store.Add(style);
  return 1;
}

// Each row carries the style's position in the store, not in the list, so it can go straight to
// ResolveInWindow.
std::vector<CStyleSheetFile::ListRow> CStyleSheetFile::StylesOfKind(int32_t kind) {
  std::vector<ListRow> rows;
  const std::vector<StyleRecord>& entries = CStyleStore::Global().Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == kind) rows.push_back({entries[i].name, static_cast<int>(i)});
  return rows;
}

int CStyleSheetFile::ResolveInWindow(int storeIndex, std::vector<StyleRecord>& windowStyles) {
  const StyleRecord* entry = CStyleStore::Global().Entry(storeIndex);
  if (entry == nullptr) return -1;
  // A window style of the same name wins, even if its other fields differ from the store's. Only
  // when there is none is a copy appended, and the result is a position in the window's list.
  for (size_t i = 0; i < windowStyles.size(); ++i)
    if (SameName(windowStyles[i].name, entry->name)) return static_cast<int>(i);
  windowStyles.push_back(*entry);
  return static_cast<int>(windowStyles.size() - 1);
}

}  // namespace richtext
