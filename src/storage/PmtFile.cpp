/*
 * Stores many named sub-files inside one course file, laid out as a header, a slot table, a chain
 * table and then sectors of equal size. A slot entry gives the first sector of a sub-file and a
 * chain entry the next one, while a directory, itself kept in one of the slots, ties names to
 * slots and lengths. CPmtFile holds both tables and an index of the directory in memory, and
 * CPmtSubfile is a handle with a position that works through its owner's slot methods. OpenFile
 * must come first, then LoadTables, then the handles. Closing a changed handle puts its length
 * into the directory, and Flush puts header and tables on disk.
 */
#include "storage/PmtFile.h"

#include <sys/file.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/DamageInFile.h"
#include "foundation/TraceChannel.h"
#include "platform/ProfileStore.h"

const char kPmtMagic[] = "Vexanta Corvane Page Management Table\x1A";
// The subtraction leaves out the literal's terminating zero, so the compared length covers the
// text and its 0x1A but not that zero.
static_assert(sizeof(kPmtMagic) - 1 == kPmtMagicCompared, "magic text and its 0x1A");

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgInternalFile = 101001;
constexpr uint32_t kMsgNewerVersion = 101002;
constexpr uint32_t kMsgFileFull = 101003;
constexpr uint32_t kMsgAlreadyOpen = 101004;
constexpr uint32_t kMsgCopyBuffer = 101005;
constexpr uint32_t kMsgCreateFailed = 101006;
constexpr uint32_t kMsgExpanded = 101007;

constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

// Records are read in blocks of this many while the directory index is built.
constexpr uint32_t kScanBlockRecords = 64;
constexpr uint32_t kCopyBlock = 32 * 1024;
constexpr uint32_t kOptimizeCopyBlock = 128000;

// A function-local static is built on first use, so a hook may be registered from another file's
// static initialiser without depending on the order in which the files are initialised.
std::mutex& HookMutex() {
  static std::mutex mu;
  return mu;
}
// Read and written only under HookMutex. OpenFile takes a copy and calls that copy after the lock
// is released.
CPmtFile::AppendedCourseLocator g_locator = nullptr;
CPmtFile::SubfileCopier& Copier() {
  static CPmtFile::SubfileCopier copier;
  return copier;
}

// A whole sector of a repeated text, the last repetition cut at the sector's end.
std::string FillText(const std::string& unit, int32_t sectorSize) {
  // The unit must not be empty, or the loop would make no progress. With "Real-Data" and 257, 28
  // whole repetitions give 252 bytes and the last append adds the 5 bytes "Real-".
  std::string out;
  out.reserve(static_cast<size_t>(sectorSize));
  while (out.size() < static_cast<size_t>(sectorSize))
    out.append(unit, 0, std::min(unit.size(), static_cast<size_t>(sectorSize) - out.size()));
  return out;
}

std::string SectorFillUnit(int32_t sector) {
  char unit[24];
  // Sector 12 gives "DS12-", so the raw bytes of a sector that was taken but not yet written tell
  // which sector it is.
  std::snprintf(unit, sizeof unit, "DS%u-", static_cast<unsigned>(sector));
  return unit;
}

CPmtFile::DirEntry EntryOf(const PmtDirRecord& r) {
  CPmtFile::DirEntry e;
  e.state = r.Get(PmtDirRecord::kState);
  e.slot = r.Get(PmtDirRecord::kSlot);
  e.length = r.Get(PmtDirRecord::kLength);
  e.time = r.Get(PmtDirRecord::kTime);
  e.usage = r.Get(PmtDirRecord::kUsage);
  // Only live records get a name here. The name index is built from these entries, so a deleted
  // record cannot be found by name.
  if (e.state == kPmtStateLive) e.name = r.Name();
  return e;
}

// Traces where the course's part of the file goes wrong: the value at offset at cannot be right
// (reason), or need bytes from at are not in the file (reason nullptr). Offsets count from the
// course's first byte.
bool FileDamage(const char* what, uint64_t available, uint64_t at, const char* reason, uint64_t need) {
  Trace("CPmtFile: the course's %s damaged at %s", what,
        corvane::DamageWhereInFile(static_cast<size_t>(available), static_cast<size_t>(at), reason,
                                   static_cast<size_t>(need))
            .c_str());
  // The result is fixed, so that a check can trace the damage and fail in one return statement.
  return false;
}

// Rounds up without computing a + b - 1, which could overflow for a large a. With b = 2048, 2049
// gives 2, 2048 gives 1 and 0 gives 0.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return a / b + (a % b ? 1 : 0); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header and records

PmtHeader PmtHeader::ForNewFile(int32_t slots, int32_t sectors, int32_t sectorSize) {
  PmtHeader h;
  std::memcpy(h.magic, kPmtMagic, kPmtMagicCompared);
  h.version = kPmtVersion;
  // Zero also serves as "not known yet": GetWastedSectors then looks for the highest used sector
  // in the chain table.
  h.highestSector = 0;
  h.slotCount = slots;
  h.sectorCount = sectors;
  h.sectorSize = sectorSize;
  // A new file has no directory. The first LoadTables or Flush that may write makes one through
  // CreateDirectory.
  h.directorySlot = -1;
  return h;
}

// The order of these writes is the layout on disk, with integers stored little-endian whatever the
// host. Decode reads the same fields in the same order, so a change to one needs the same change
// to the other.
std::string PmtHeader::Encode() const {
  corvane::ByteWriter w;
  w.bytes(std::string_view(reinterpret_cast<const char*>(magic), kPmtMagicSize));
  w.u16le(version);
  w.i32le(highestSector);
  w.i32le(slotCount);
  w.i32le(sectorCount);
  w.i32le(sectorSize);
  w.i32le(directorySlot);
  w.i32le(requestedSectorCount);
  w.i32le(requestedSectorSize);
  w.i32le(reserved78);
  w.u8(flagByte);
  w.bytes(std::string_view(reinterpret_cast<const char*>(reserved83), sizeof reserved83));
  return w.str();
}

bool PmtHeader::Decode(const void* data, size_t size, PmtHeader& out) {
  corvane::ByteReader r(data, size);
  PmtHeader h;
  r.copy(h.magic, kPmtMagicSize);
  h.version = r.u16le();
  h.highestSector = r.i32le();
  h.slotCount = r.i32le();
  h.sectorCount = r.i32le();
  h.sectorSize = r.i32le();
  h.directorySlot = r.i32le();
  h.requestedSectorCount = r.i32le();
  h.requestedSectorSize = r.i32le();
  h.reserved78 = r.i32le();
  h.flagByte = r.u8();
  r.copy(h.reserved83, sizeof h.reserved83);
  // The result is assigned only after the reader reports success, so a failed decode leaves the
  // caller's header as it was.
  if (!r.ok()) return false;
  out = h;
  return true;
}

// Compares the text and its 0x1A only. Whatever stands in the rest of the magic field does not
// matter.
bool PmtHeader::MagicMatches() const { return std::memcmp(magic, kPmtMagic, kPmtMagicCompared) == 0; }

void PmtDirRecord::Clear() { std::memset(bytes, 0, sizeof bytes); }

int32_t PmtDirRecord::Get(Offset field) const {
  corvane::ByteReader r(bytes + field, 4);
  return r.i32le();
}

// Shifting is done on the unsigned value, so negative numbers come out as their two's complement
// bytes: -1 is stored as four 0xFF bytes, the lowest byte of other values first.
void PmtDirRecord::Set(Offset field, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[field + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string PmtDirRecord::Tag() const { return std::string(reinterpret_cast<const char*>(bytes + kTag), 8); }

void PmtDirRecord::SetTag(const std::string& tag) {
  // Short tags are padded with zeros and long ones cut at 8, so old characters do not remain
  // behind a shorter tag.
  for (size_t i = 0; i < 8; ++i) bytes[kTag + i] = i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0;
}

std::string PmtDirRecord::Name() const {
  corvane::ByteReader r(bytes + kName, kPmtNameSize);
  // A name without a terminating zero comes back longer than kPmtMaxNameLength, which is how
  // CheckDirectory recognises it.
  return r.fixedString(kPmtNameSize);
}

void PmtDirRecord::SetName(const std::string& name) {
  // Longer names are cut so that the terminating zero still fits. Bytes behind that zero keep
  // their old content, which is why CPmtSubfile::Create clears the record first.
  size_t n = std::min(name.size(), static_cast<size_t>(kPmtMaxNameLength));
  std::memcpy(bytes + kName, name.data(), n);
  bytes[kName + n] = 0;
}

PmtDirRecord PmtDirRecord::Initial() {
  PmtDirRecord r;
  r.SetTag("DIR0000-");
  std::memset(r.bytes + kName + 1, 0x55, kPmtNameSize - 1);
  r.bytes[kName] = 0;
  r.Set(kUsage, 0);
  r.Set(kSlot, -1);
  r.Set(kLength, 0);
  r.Set(kRecordNumber, 0);
  // The first record of a new directory is itself the end mark, so the directory counts as empty.
  // The first sub-file created then takes record 0 and overwrites it.
  r.Set(kState, kPmtStateEnd);
  r.Set(kReserved, 0);
  r.Set(kTime, -1);
  std::memset(r.bytes + kReservedTail, 0x55, kPmtDirRecordSize - kReservedTail);
  return r;
}

// Builds the record that closes the directory behind its last used one. The index stops at its
// state, so the text in the name field is there only for someone looking at the raw bytes.
PmtDirRecord PmtDirRecord::End(int32_t recordNumber) {
  PmtDirRecord r;
  r.SetTag("DIRLAST-");
  static const char kNeverUsed[] = ">NEVER-USED<";
  std::memcpy(r.bytes + kName + 1, kNeverUsed, sizeof kNeverUsed - 1);
  r.Set(kUsage, -1);
  r.Set(kSlot, 0);
  r.Set(kLength, 0);
  r.Set(kRecordNumber, recordNumber);
  r.Set(kState, kPmtStateEnd);
  r.Set(kTime, 0);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Hooks

void CPmtFile::SetAppendedCourseLocator(AppendedCourseLocator locator) {
  std::lock_guard<std::mutex> lock(HookMutex());
  g_locator = locator;
}

void CPmtFile::SetSubfileCopier(SubfileCopier copier) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Copier() = std::move(copier);
}

// Copies the pairs in order and gives up at the first failure, leaving in the destination what was
// copied before it. Both files must be open and loaded, and the destination writable.
BOOL CPmtFile::CopySubfiles(CPmtFile* source, CPmtFile* destination,
                            const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (!source || !destination) return 0;
  std::vector<char> buffer;
  try {
    buffer.resize(kOptimizeCopyBlock);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (const auto& [from, to] : pairs) {
    CPmtSubfile in(source), out(destination);
    if (!in.Open(from) || !out.Create(to)) return 0;
    uint32_t remaining = static_cast<uint32_t>(std::max(in.GetLength(), 0));
    while (remaining > 0) {
      // A sub-file of 300000 bytes goes over in blocks of 128000, 128000 and 44000. A short read
      // or write counts as failure, so a partial block is not taken for a whole one.
      uint32_t block = std::min(remaining, kOptimizeCopyBlock);
      if (in.Read(buffer.data(), block) != block || out.Write(buffer.data(), block) != block) return 0;
      remaining -= block;
    }
    // Must come after the last Write, because Write stamps the current time. The Close that
    // follows stores the copied time in the directory record.
    out.SetTime(in.GetTime());
    out.Close();
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// CPmtFile

CPmtFile::CPmtFile() {
  // Gives the object a valid geometry before anything is loaded. LoadTables replaces it with the
  // one from the file.
  m_header = PmtHeader::ForNewFile(2048, 8192, 2048);
}

CPmtFile::~CPmtFile() {
  // Close flushes the tables first, so the changes of a writable file are not lost when the object
  // merely goes out of scope.
  if (m_bOpen) Close();
}

// Opens and locks the file but reads nothing from it, so LoadTables has to follow before sub-files
// can be used. A file still open in this object is closed first, with its tables flushed.
BOOL CPmtFile::OpenFile(const std::string& path, BOOL writable) {
  if (m_bOpen) Close();
  m_bLoaded = 0;
  m_bReportedFailure = 0;

  AppendedCourseLocator locator;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    locator = g_locator;
  }
  int64_t base = 0;
  std::string firstName;
  // The result has three cases: 0 means no course lies behind a program at this path, a negative
  // value means there is one that cannot be opened, and a positive value means that base holds the
  // offset of its first byte.
  int found = locator ? locator(path, base, firstName) : 0;
  if (found != 0) {
    m_bInsideExe = 1;
    if (found < 0) {
      AppMessageBoxF(kMsgInternalFile, kErrorBox, "Can't open internal file %s.", firstName.c_str());
      m_bReportedFailure = 1;
      return 0;
    }
    m_base = base;
    m_bBaseFromExe = 1;
  } else {
    m_bInsideExe = 0;
    // Another course opened through the same object (File Open in a packaged copy) starts at
    // its own first byte, not at the offset of the course behind the program.
    if (m_bBaseFromExe) {
      m_base = 0;
      m_bBaseFromExe = 0;
    }
  }

  if (!m_file.Open(path, writable ? CFile::modeReadWrite : CFile::modeRead)) return 0;
  // Other programs may read the course while it is open, but nobody may write it: readers share
  // the lock, a writer needs it alone.
  if (::flock(m_file.GetHandle(), (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    m_file.Close();
    return 0;
  }
  // Decides whether GetSlotReach may keep its results: with a shared lock and no writing, the
  // tables stay as they were loaded.
  m_bReadOnly = writable ? 0 : 1;
  m_bOpen = 1;
  return 1;
}

// Reads and checks everything in local variables and replaces the members only when header and
// tables have passed. The directory's chain is checked after that, and a failure there clears
// m_bLoaded again.
BOOL CPmtFile::LoadTables() {
  if (!m_bOpen) return 0;
  m_bLoaded = 0;
  m_bReportedFailure = 0;
  uint8_t raw[kPmtHeaderSize];
  const size_t got = m_file.ReadAt(static_cast<uint64_t>(m_base), raw, sizeof raw);
  // A damaged header is traced with the offset of the field that cannot be right, counted from
  // the course's first byte also when the course lies behind a program (the user learns of the
  // damage from whoever opened the course).
  const auto damaged = [&](size_t field, const char* reason) {
    // When the header was read whole, the trace names the field that is wrong. When it was cut
    // short, skipping more than there is makes the reader itself fail where the bytes end.
    corvane::ByteReader at(raw, got);
    if (got == sizeof raw) {
      at.seek(field);
      at.invalid(reason);
    } else {
      at.skip(sizeof raw);
    }
    Trace("CPmtFile: the course's tables are damaged at %s", corvane::DamageWhere(at).c_str());
    return 0;
  };
  if (got != sizeof raw) return damaged(0, nullptr);
  PmtHeader h;
  if (!PmtHeader::Decode(raw, sizeof raw, h)) return 0;
  if (h.version > kPmtVersion) {
    AppMessageBoxF(kMsgNewerVersion, kErrorBox, "VCC Version (%u) is newer than this version (%u).\nCan't open course.",
                   static_cast<unsigned>(h.version), static_cast<unsigned>(kPmtVersion));
    m_bReportedFailure = 1;
    return 0;
  }
  // The version as stored is kept aside, because the header in memory takes the current version,
  // which the next Flush writes. Optimize still needs the old number to decide whether the
  // requested sizes count.
  uint16_t storedVersion = h.version;
  h.version = kPmtVersion;
  if (!h.MagicMatches()) return 0;

  // The geometry must make sense and both tables must lie inside the file; a file that has a
  // directory has at least that sector whole behind the tables. Anything else is damage, and
  // every size later taken from the file rests on these.
  if (h.slotCount < 0) return damaged(kPmtSlotCountAt, "negative slot count");
  if (h.sectorCount < 0) return damaged(kPmtSectorCountAt, "negative sector count");
  if (h.sectorSize <= 0 || h.sectorSize > kPmtMaxSectorSize) return damaged(kPmtSectorSizeAt, "sector size out of range");
  if (h.directorySlot < -1 || h.directorySlot >= h.slotCount)
    return damaged(kPmtDirectorySlotAt, "directory slot outside the slot table");
  // Both counts are known not to be negative here, and the sum is formed in 64 bits, so it cannot
  // wrap. With 2048 slots and 8192 sectors the tables take 4 * 10240 = 40960 bytes.
  uint64_t tableBytes = 4 * (static_cast<uint64_t>(h.slotCount) + static_cast<uint64_t>(h.sectorCount));
  uint64_t length = m_file.GetLength();
  // Counts only the bytes from the course's start. A base at or behind the end of the file gives 0
  // instead of wrapping round.
  uint64_t available = length > static_cast<uint64_t>(m_base) ? length - static_cast<uint64_t>(m_base) : 0;
  uint64_t sectorsNeeded = h.directorySlot == -1 ? 0 : static_cast<uint64_t>(h.sectorSize);
  if (kPmtHeaderSize + tableBytes + sectorsNeeded > available)
    return damaged(kPmtSlotCountAt, "slot and sector tables run past the end of the file");

  std::vector<int32_t> slots, chain;
  try {
    slots.resize(static_cast<size_t>(h.slotCount));
    chain.resize(static_cast<size_t>(h.sectorCount));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The tables are read straight into place: their sizes were checked against the file above.
  auto readTable = [this](std::vector<int32_t>& table, uint64_t at) {
    // The vector already has its final size, and a short read counts as failure, so a table is
    // taken either whole or not at all.
    size_t bytes = table.size() * sizeof(int32_t);
    if (m_file.ReadAt(at, table.data(), bytes) != bytes) return false;
    // The file holds little-endian numbers. On such a host the bytes are already right, and only
    // other hosts convert each entry.
    if constexpr (std::endian::native != std::endian::little) {
      for (int32_t& v : table) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        v = corvane::ByteReader(b, 4).i32le();
      }
    }
    return true;
  };
  uint64_t tables = static_cast<uint64_t>(m_base) + kPmtHeaderSize;
  if (!readTable(slots, tables) || !readTable(chain, tables + 4 * static_cast<uint64_t>(h.slotCount))) return 0;

  m_header = h;
  m_storedVersion = storedVersion;
  m_slots = std::move(slots);
  m_chain = std::move(chain);
  // Zero is a valid lower bound for any table. TakeFreeSector raises it as sectors are handed out.
  m_lowestFreeHint = 0;
  // Cursors made with the earlier tables carry the old number, so SectorAt ignores them and starts
  // again from the slot.
  ++m_chainGeneration;
  m_slotReach.clear();
  m_dir.clear();
  m_index.clear();
  // Has to be set before the directory is made or indexed, because ScanDirectoryFrom does nothing
  // while the tables do not count as loaded.
  m_bLoaded = 1;

  if (m_header.directorySlot == -1) {
    // A read-only file cannot get a directory; it then opens without one and finds nothing.
    CreateDirectory();
  } else if (!CheckDirectoryChain(available)) {
    m_bLoaded = 0;
    return 0;
  }
  RebuildDirectoryIndex();
  return 1;
}

// Follows the directory's links and checks each sector for range, repetition and presence in the
// file. An empty slot passes here, and so does a chain that ends in a free entry.
bool CPmtFile::CheckDirectoryChain(uint64_t available) const {
  // Every sub-file is found through the directory: a course that has lost any of its sectors (a
  // download that stopped there) or whose links leave the table would open with books missing
  // or with nothing at all, so it is refused whole.
  const auto size = static_cast<uint64_t>(m_header.sectorSize);
  const int32_t slot = m_header.directorySlot;
  // Follows the walk as the offset of the entry that holds the current sector number, so that a
  // bad number is reported where it is stored and not where it points.
  uint64_t linkAt = kPmtHeaderSize + 4 * static_cast<uint64_t>(slot);
  int32_t sector = m_slots[static_cast<size_t>(slot)];
  if (sector == kPmtFree) return true;
  // The table's size was held to the file's, so this costs no more than the table did.
  std::vector<bool> seen(static_cast<size_t>(m_header.sectorCount));
  for (;;) {
    if (!ValidSector(sector))
      return FileDamage("directory's sector chain is", available, linkAt, "link outside the sector table", 0);
    if (seen[static_cast<size_t>(sector)])
      return FileDamage("directory's sector chain is", available, linkAt, "link closes a circle", 0);
    seen[static_cast<size_t>(sector)] = true;
    // SectorPosition counts from the start of the file, while the damage trace counts from the
    // course's first byte, so the base is taken off.
    const auto at = static_cast<uint64_t>(SectorPosition(sector) - m_base);
    if (at + size > available) return FileDamage("directory's sector chain is", available, at, nullptr, size);
    linkAt = kPmtHeaderSize + 4 * (static_cast<uint64_t>(m_header.slotCount) + static_cast<uint64_t>(sector));
    sector = m_chain[static_cast<size_t>(sector)];
    if (sector == kPmtEndOfChain || sector == kPmtFree) return true;
  }
}

// Testing the highest sector in use is enough, because sectors lie in the file in the order of
// their numbers: if that one is there whole, those before it are too. Only the table and the
// file's length are needed, no sector is read.
BOOL CPmtFile::CheckSectorsInFile() const {
  if (!m_bLoaded) return 0;
  // Sectors are written whole when a chain takes them, so the file reaches past the highest one
  // in use; a file that ends before it was cut short.
  int32_t top = -1;
  for (size_t s = m_chain.size(); s-- > 0;)
    if (m_chain[s] != kPmtFree) {
      top = static_cast<int32_t>(s);
      break;
    }
  if (top < 0) return 1;
  const uint64_t length = m_file.GetLength();
  const uint64_t available = length > static_cast<uint64_t>(m_base) ? length - static_cast<uint64_t>(m_base) : 0;
  const auto at = static_cast<uint64_t>(SectorPosition(top) - m_base);
  const auto size = static_cast<uint64_t>(m_header.sectorSize);
  if (at + size <= available) return 1;
  return FileDamage("sectors are", available, at, nullptr, size);
}

// The thorough check, which compares directory, slot table and chain table with each other. It
// changes nothing, stops at the first contradiction and traces its place. It needs the index that
// LoadTables built.
BOOL CPmtFile::CheckDirectory() const {
  if (!m_bLoaded) return 0;
  const uint64_t length = m_file.GetLength();
  const uint64_t available = length > static_cast<uint64_t>(m_base) ? length - static_cast<uint64_t>(m_base) : 0;
  const auto size = static_cast<uint64_t>(m_header.sectorSize);
  const int32_t dirSlot = m_header.directorySlot;
  const auto slotEntryAt = [](int32_t slot) { return kPmtHeaderSize + 4 * static_cast<uint64_t>(slot); };
  const auto chainEntryAt = [this](int32_t sector) {
    return kPmtHeaderSize + 4 * (static_cast<uint64_t>(m_header.slotCount) + static_cast<uint64_t>(sector));
  };
  // Where field of record n lies in the file, for the trace.
  const auto recordAt = [&](int32_t n, PmtDirRecord::Offset field) -> uint64_t {
    const uint64_t pos = static_cast<uint64_t>(n) * kPmtDirRecordSize + static_cast<uint64_t>(field);
    const int32_t sector = SectorAt(dirSlot, static_cast<int32_t>(pos / size), nullptr);
    // A record beyond the directory's chain has no place in the file, so offset 0 stands in for
    // it. Otherwise the sector gives the start and pos % size the place within it.
    return sector < 0 ? 0 : static_cast<uint64_t>(SectorPosition(sector) - m_base) + pos % size;
  };
  const auto damage = [&](uint64_t at, const char* reason) {
    return FileDamage("directory is", available, at, reason, 0) ? 1 : 0;
  };

  // A header whose directory slot was changed names an empty slot or another sub-file's: the
  // course would open with nothing in it.
  if (!ValidSlot(dirSlot)) return damage(kPmtDirectorySlotAt, "no directory slot");
  if (m_slots[static_cast<size_t>(dirSlot)] == kPmtFree) return damage(kPmtDirectorySlotAt, "directory slot is empty");
  if (m_dir.empty()) return damage(recordAt(0, PmtDirRecord::kState), "directory holds no record");
  {
    static const char kFirstTag[] = "DIR0000-";
    char tag[8] = {};
    const int32_t first = m_slots[static_cast<size_t>(dirSlot)];
    // The tag is read from the file because the index does not keep tags. Record 0 carries
    // "DIR0000-" both in a new directory and once a sub-file has taken it.
    if (!ValidSector(first) || m_file.ReadAt(static_cast<uint64_t>(SectorPosition(first)), tag, sizeof tag) != sizeof tag ||
        std::memcmp(tag, kFirstTag, sizeof tag) != 0)
      return damage(recordAt(0, PmtDirRecord::kTag), "first record is not a directory record");
  }

  // Each sector belongs to one chain and each slot to one record. The tables' sizes were held
  // to the file's, so these cost no more than the tables did.
  std::vector<uint8_t> sectorTaken(m_chain.size()), slotNamed(m_slots.size());
  // The directory claims its own slot and sectors before the records are looked at. A record or
  // link that leads into them is then found as a second claim.
  slotNamed[static_cast<size_t>(dirSlot)] = 1;
  for (int32_t s = m_slots[static_cast<size_t>(dirSlot)]; ValidSector(s) && !sectorTaken[static_cast<size_t>(s)];
       s = m_chain[static_cast<size_t>(s)])
    sectorTaken[static_cast<size_t>(s)] = 1;

  bool live = false;
  for (size_t i = 0; i < m_dir.size(); ++i) {
    const DirEntry& e = m_dir[i];
    const auto n = static_cast<int32_t>(i);
    // A deleted record has given up its slot and name, so there is nothing left to compare with
    // the tables.
    if (e.state == kPmtStateDeleted) continue;
    if (e.state != kPmtStateLive) return damage(recordAt(n, PmtDirRecord::kState), "record state is not 0, 1 or 2");
    live = true;
    if (e.name.empty() || e.name.size() > static_cast<size_t>(kPmtMaxNameLength))
      return damage(recordAt(n, PmtDirRecord::kName), "record name is empty or has no end");
    if (!ValidSlot(e.slot) || e.slot == dirSlot)
      return damage(recordAt(n, PmtDirRecord::kSlot), "record slot outside the slot table");
    if (slotNamed[static_cast<size_t>(e.slot)])
      return damage(recordAt(n, PmtDirRecord::kSlot), "record slot named by another record");
    slotNamed[static_cast<size_t>(e.slot)] = 1;
    if (e.length < 0) return damage(recordAt(n, PmtDirRecord::kLength), "record length is negative");
    // As in CheckDirectoryChain, this is the place of the link being followed: first the slot
    // entry, then the chain entry of each sector.
    uint64_t linkAt = slotEntryAt(e.slot);
    int32_t sector = m_slots[static_cast<size_t>(e.slot)];
    if (sector == kPmtFree) return damage(recordAt(n, PmtDirRecord::kSlot), "record slot is empty");
    // Counts the chain for the comparison with the length. With sectors of 2048 bytes a length of
    // 5000 needs 3, a length of 2048 needs 1, and a length of 0 still has 1.
    uint64_t sectors = 0;
    for (;;) {
      if (!ValidSector(sector)) return damage(linkAt, "link outside the sector table");
      if (sectorTaken[static_cast<size_t>(sector)]) return damage(linkAt, "link to a sector of another chain or a circle");
      // Marked across all records, not per chain, so the one array catches both a chain that runs
      // in a circle and two sub-files that share a sector.
      sectorTaken[static_cast<size_t>(sector)] = 1;
      ++sectors;
      linkAt = chainEntryAt(sector);
      sector = m_chain[static_cast<size_t>(sector)];
      if (sector == kPmtEndOfChain) break;
      if (sector == kPmtFree) return damage(linkAt, "chain ends without its end mark");
    }
    // Writes take sectors as the length grows and a cut gives back all but those it needs, the
    // first one staying with an empty sub-file.
    if (sectors != std::max<uint64_t>(1, CeilDiv(static_cast<uint64_t>(e.length), size)))
      return damage(recordAt(n, PmtDirRecord::kLength), "record length does not match its chain");
  }
  // A directory that holds only deleted records ends here too, since those do not set live.
  if (!live) return damage(recordAt(static_cast<int32_t>(m_dir.size()), PmtDirRecord::kState), "directory holds no live record");
  // A record lost from the directory (its sector zeroed) leaves its slot in use.
  for (size_t s = 0; s < m_slots.size(); ++s)
    if (m_slots[s] != kPmtFree && !slotNamed[s])
      return damage(slotEntryAt(static_cast<int32_t>(s)), "slot in use that no record names");
  return 1;
}

BOOL CPmtFile::Close() {
  if (!m_bOpen) return 0;
  // Has to run while the file is still open and the tables count as loaded.
  Flush();
  m_file.Close();
  m_bOpen = 0;
  m_bLoaded = 0;
  return 1;
}

// Writes header and both tables in one piece at the course's start. ExtendSlot changes them only
// in memory, so new sectors become part of the file's tables here. A file that may not be written
// has nothing to store and reports success.
BOOL CPmtFile::Flush() {
  if (!MayWrite()) return 1;
  // Must come before the encoding, since making the directory changes the header's directory slot
  // and entries of both tables.
  CreateDirectory();
  corvane::ByteWriter w;
  w.bytes(m_header.Encode());
  for (int32_t v : m_slots) w.i32le(v);
  for (int32_t v : m_chain) w.i32le(v);
  m_file.WriteAt(static_cast<uint64_t>(m_base), w.str().data(), w.size());
  return 1;
}

// Writes go straight to the operating system; nothing is buffered in between.
void CPmtFile::FlushFile() {}

// Writes an empty course of header and tables and closes it again. This object does not take the
// geometry over, so OpenFile and LoadTables are needed afterwards. No sectors are written, and the
// file grows as chains take them.
BOOL CPmtFile::Create(const std::string& path, int32_t slots, int32_t sectors, int32_t sectorSize) {
  if (sectors == -1 || sectorSize == -1) return 0;
  if (slots < 0 || sectors < 0 || sectorSize <= 0 || sectorSize > kPmtMaxSectorSize) return 0;
  PmtHeader h = PmtHeader::ForNewFile(slots, sectors, sectorSize);
  std::string image;
  try {
    image = h.Encode();
    image.append(4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors)), '\xFF');  // every entry -1
  } catch (const std::bad_alloc&) {
    return 0;
  }
  CFile f;
  // Behind a base the bytes in front belong to another file and stay.
  unsigned flags = CFile::modeCreate | CFile::modeReadWrite | (m_base > 0 ? CFile::modeNoTruncate : 0);
  if (!f.Open(path, flags)) return 0;
  return f.WriteAt(static_cast<uint64_t>(m_base), image.data(), image.size()) == image.size() ? 1 : 0;
}

// Slots are fixed at 4096, and the other two numbers come from the profile. 5000 sectors become
// 4992 and a sector size of 3000 becomes 2048. The minimums are themselves multiples of the steps,
// so rounding down cannot fall below them.
BOOL CPmtFile::ReadProfileGeometry(const std::string& path) {
  int32_t sectors = platform::GetProfileInt("TechSupport", "PmtSectorCount", 16384);
  if (sectors < 4096) sectors = 4096;
  sectors -= sectors % 16;
  int32_t sectorSize = platform::GetProfileInt("TechSupport", "PmtSectorSize", 2048);
  if (sectorSize < 2048) sectorSize = 2048;
  sectorSize -= sectorSize % 1024;
  return Create(path, 4096, sectors, sectorSize);
}

// Sectors start right behind the two tables. With 2048 slots, 8192 sectors and 2048-byte sectors,
// sector 3 lies 40960 + 6144 bytes behind the header. The 64-bit casts keep large sector numbers
// from overflowing.
int64_t CPmtFile::SectorPosition(int32_t sector) const {
  return m_base + kPmtHeaderSize + 4 * (static_cast<int64_t>(m_header.slotCount) + m_header.sectorCount) +
         static_cast<int64_t>(sector) * m_header.sectorSize;
}

// A slot outside the table answers like an empty one, so callers cannot tell the two apart here.
int32_t CPmtFile::GetSlotEntry(int32_t slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() ? m_slots[static_cast<size_t>(slot)] : kPmtFree;
}

int32_t CPmtFile::GetChainEntry(int32_t sector) const {
  return sector >= 0 && static_cast<size_t>(sector) < m_chain.size() ? m_chain[static_cast<size_t>(sector)]
                                                                      : kPmtFree;
}

// Finds the sector that holds the given piece of a slot's chain, or -1 if the chain is shorter or
// broken. Chains link only forwards, so a cursor helps only for its own index or a later one, and
// going back starts again at the slot.
int32_t CPmtFile::SectorAt(int32_t slot, int32_t index, PmtChainCursor* cursor) const {
  if (!ValidSlot(slot) || index < 0 || index >= m_header.sectorCount) return -1;
  int32_t sector = m_slots[static_cast<size_t>(slot)];
  int32_t at = 0;
  if (cursor && cursor->slot == slot && cursor->generation == m_chainGeneration && cursor->index >= 0 &&
      cursor->index <= index && ValidSector(cursor->sector)) {
    sector = cursor->sector;
    at = cursor->index;
  }
  if (!ValidSector(sector)) return -1;
  // index is below the sector count, so a chain running in a circle stops here too.
  while (at < index) {
    int32_t next = m_chain[static_cast<size_t>(sector)];
    if (!ValidSector(next)) return -1;
    sector = next;
    ++at;
  }
  // The cursor records the generation it was made in. Truncating or freeing a chain raises that
  // number, while extending does not need to, because the links in front of the new sectors stay
  // as they are.
  if (cursor) *cursor = PmtChainCursor{slot, at, sector, m_chainGeneration};
  return sector;
}

// Returns the number of sectors, 0 for an empty or unknown slot, and -1 for a chain that leaves
// the table or runs in a circle. Callers use the sign to tell empty from broken.
int32_t CPmtFile::GetChainLength(int32_t slot) const {
  if (!ValidSlot(slot)) return 0;
  int32_t sector = m_slots[static_cast<size_t>(slot)];
  if (sector == kPmtFree) return 0;
  if (!ValidSector(sector)) return -1;
  int32_t count = 1;
  for (;;) {
    int32_t next = m_chain[static_cast<size_t>(sector)];
    if (next == kPmtEndOfChain || next == kPmtFree) return count;
    // A chain cannot hold more sectors than there are, so a further link after that many proves a
    // circle.
    if (!ValidSector(next) || count >= m_header.sectorCount) return -1;
    sector = next;
    ++count;
  }
}

int64_t CPmtFile::GetChainBytesInFile(int32_t slot) const {
  int32_t length = GetChainLength(slot);
  if (length <= 0) return length;
  return CountChainBytesInFile(slot, length);
}

// The length must come from GetChainLength, which has checked the links, since they are followed
// here without another check. If three 2048-byte sectors are chained and the file ends 500 bytes
// into the third, the result is 4596.
int64_t CPmtFile::CountChainBytesInFile(int32_t slot, int32_t length) const {
  const uint64_t fileLength = m_file.GetLength();
  const auto size = static_cast<uint64_t>(m_header.sectorSize);
  int64_t total = 0;
  int32_t sector = m_slots[static_cast<size_t>(slot)];
  for (int32_t i = 0; i < length; ++i) {
    auto at = static_cast<uint64_t>(SectorPosition(sector));
    // The comparison comes before the subtraction because both numbers are unsigned: a sector
    // wholly behind the end must count 0 and not wrap.
    uint64_t present = fileLength > at ? std::min(size, fileLength - at) : 0;
    total += static_cast<int64_t>(present);
    // A read stops at the first sector the file cuts short.
    if (present < size || i + 1 == length) break;
    sector = m_chain[static_cast<size_t>(sector)];
  }
  return total;
}

// Gives the chain's length and how many of its bytes the file really holds, which is how
// CPmtSubfile::Open limits the stored length. An empty chain yields 0 in both and a broken one -1.
BOOL CPmtFile::GetSlotReach(int32_t slot, int32_t& length, int64_t& bytesInFile) const {
  if (!ValidSlot(slot)) return 0;
  auto work = [&] {
    length = GetChainLength(slot);
    bytesInFile = length <= 0 ? length : CountChainBytesInFile(slot, length);
  };
  // A file open for writing may grow or cut any chain between two opens: it is walked each time.
  if (!m_bReadOnly) {
    work();
    return 1;
  }
  if (m_slotReach.size() != m_slots.size()) m_slotReach.assign(m_slots.size(), SlotReach{});
  SlotReach& r = m_slotReach[static_cast<size_t>(slot)];
  // Each slot is worked out once per load of the tables. The generation number tells a kept result
  // from an entry not filled yet.
  if (r.generation != m_chainGeneration) {
    work();
    r = SlotReach{m_chainGeneration, length, bytesInFile};
  }
  length = r.length;
  bytesInFile = r.bytes;
  return 1;
}

// Common path of ReadSlot and WriteSlot. It follows the chain from the sector that holds offset
// and returns the bytes really moved, which are fewer than count if the chain ends or the file
// moves less. It does not lengthen chains, so WriteSlot extends first.
uint32_t CPmtFile::TransferSlot(int32_t slot, void* buffer, uint32_t count, uint64_t offset, PmtChainCursor* cursor,
                                bool write) {
  if (count == 0) return 0;
  const uint64_t size = static_cast<uint64_t>(m_header.sectorSize);
  uint64_t first = offset / size;
  // Checked in 64 bits, so the cast to a 32-bit index below cannot cut the number.
  if (first >= static_cast<uint64_t>(m_header.sectorCount)) return 0;
  auto index = static_cast<int32_t>(first);
  uint64_t within = offset % size;
  int32_t sector = SectorAt(slot, index, cursor);
  if (sector < 0) return 0;

  auto* bytes = static_cast<char*>(buffer);
  uint32_t total = 0;
  // Pieces in sectors that follow each other on disk go out as one transfer.
  int64_t runPos = 0;
  uint32_t runStart = 0, runLen = 0;
  auto flushRun = [&]() -> bool {
    // Clearing runLen after each transfer matters: if a run came up short and the loop stopped,
    // the last call below finds nothing pending and does not repeat it.
    if (runLen == 0) return true;
    size_t n = write ? m_file.WriteAt(static_cast<uint64_t>(runPos), bytes + runStart, runLen)
                     : m_file.ReadAt(static_cast<uint64_t>(runPos), bytes + runStart, runLen);
    total += static_cast<uint32_t>(n);
    bool whole = n == runLen;
    runLen = 0;
    return whole;
  };

  uint32_t done = 0;
  for (;;) {
    // Only the first piece can start inside a sector. For offset 5000, count 4000 and 2048-byte
    // sectors, the walk starts at index 2, 904 bytes in, with pieces of 1144, 2048 and 808 bytes.
    auto piece = static_cast<uint32_t>(std::min<uint64_t>(size - within, count - done));
    int64_t pos = SectorPosition(sector) + static_cast<int64_t>(within);
    // Joins the piece to the run when it begins where the run ends. Sectors 5, 6 and 7 in a row
    // become one transfer of 6144 bytes, while a jump to sector 20 starts a new one. The last
    // condition keeps runLen from overflowing.
    if (runLen > 0 && runPos + runLen == pos && runLen <= UINT32_MAX - piece) {
      runLen += piece;
    } else {
      if (!flushRun()) break;
      runPos = pos;
      runStart = done;
      runLen = piece;
    }
    if (write && sector > m_header.highestSector) m_header.highestSector = sector;
    done += piece;
    within = 0;
    if (done >= count) break;
    int32_t next = m_chain[static_cast<size_t>(sector)];
    if (!ValidSector(next) || index + 1 >= m_header.sectorCount) break;
    sector = next;
    ++index;
  }
  flushRun();
  // Left on the last sector touched, not the one after it, because the next transfer may begin in
  // the middle of that same sector.
  if (cursor) *cursor = PmtChainCursor{slot, index, sector, m_chainGeneration};
  return total;
}

uint32_t CPmtFile::ReadSlot(int32_t slot, void* buffer, uint32_t count, uint64_t offset, PmtChainCursor* cursor) {
  if (!m_bOpen || !ValidSlot(slot)) return 0;
  return TransferSlot(slot, buffer, count, offset, cursor, false);
}

// Lengthens the chain first, so that the transfer finds a sector for every byte. If the space
// cannot be had, nothing of the buffer is written and the result is 0.
uint32_t CPmtFile::WriteSlot(int32_t slot, const void* buffer, uint32_t count, uint64_t offset,
                             PmtChainCursor* cursor) {
  if (!MayWrite() || !ValidSlot(slot) || count == 0) return 0;
  if (!ExtendSlot(slot, offset + count)) return 0;
  uint32_t n = TransferSlot(slot, const_cast<void*>(buffer), count, offset, cursor, true);
  FlushFile();
  // This keeps the index in step with the disk: record changes go through here, and the records
  // they touch are read back. CreateDirectory pauses it because it rebuilds the whole index
  // itself.
  if (slot == m_header.directorySlot && !m_dirRefreshPaused) RefreshDirectoryRecords(offset, count);
  return n;
}

// Only finds a sector and does not mark it. The caller must set its chain entry at once, or else
// hand it back through ReleaseSector.
int32_t CPmtFile::TakeFreeSector(int32_t from) {
  int32_t start = std::max(from, m_lowestFreeHint);
  for (int32_t s = std::max(start, 0); s < m_header.sectorCount; ++s) {
    if (m_chain[static_cast<size_t>(s)] == kPmtFree) {
      // No sector below the hint is free. It may move up only if the search began at the hint.
      // With the hint at 10 and a search from 20 that finds 25, sectors 10 to 19 were not looked
      // at, so it stays.
      if (start <= m_lowestFreeHint) m_lowestFreeHint = s + 1;
      return s;
    }
  }
  return -1;
}

void CPmtFile::ReleaseSector(int32_t sector) {
  m_chain[static_cast<size_t>(sector)] = kPmtFree;
  // Lowers the hint again, as otherwise TakeFreeSector would pass over this sector.
  if (sector < m_lowestFreeHint) m_lowestFreeHint = sector;
}

bool CPmtFile::WriteFill(int32_t sector, const char* pattern) {
  // The fill goes out in pieces of whole repetitions, so that a large sector needs no buffer of
  // its own size and a small one costs no more than itself.
  const std::string unit = pattern ? std::string(pattern) : SectorFillUnit(sector);
  const uint64_t size = static_cast<uint64_t>(m_header.sectorSize);
  // Pieces end with a whole unit, so the pattern runs on across them. For sector 12 and 2048 bytes
  // the unit "DS12-" is repeated 410 times to 2050 bytes, of which 2048 are written.
  const size_t pieceUnits = static_cast<size_t>(CeilDiv(std::min<uint64_t>(size, 65536), unit.size()));
  const std::string piece = FillText(unit, static_cast<int32_t>(pieceUnits * unit.size()));
  const uint64_t start = static_cast<uint64_t>(SectorPosition(sector));
  for (uint64_t done = 0; done < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - done));
    if (m_file.WriteAt(start + done, piece.data(), n) != n) return false;
    done += n;
  }
  if (sector > m_header.highestSector) m_header.highestSector = sector;
  return true;
}

// Makes the slot's chain long enough for the given number of bytes and does not shorten it. With
// 2048-byte sectors, 5000 bytes need 3 sectors, so a chain of 1 gets 2 more. Only the tables in
// memory change, while the new sectors are filled on disk.
BOOL CPmtFile::ExtendSlot(int32_t slot, uint64_t bytes) {
  if (!MayWrite() || !ValidSlot(slot)) return 0;
  uint64_t need = CeilDiv(bytes, static_cast<uint64_t>(m_header.sectorSize));
  // A reference into the slot table, so assigning to head links the first sector into the slot
  // directly.
  int32_t& head = m_slots[static_cast<size_t>(slot)];
  int32_t last;
  uint64_t have;
  if (head == kPmtFree) {
    if (need == 0) return 1;
    int32_t s = TakeFreeSector(0);
    if (s < 0) {
      AppMessageBox(kMsgFileFull, "File is Full", kErrorBox);
      return 0;
    }
    head = s;
    m_chain[static_cast<size_t>(s)] = kPmtEndOfChain;
    if (!WriteFill(s, nullptr)) {
      // Undoes both entries, so that a sector which could not be written does not stay in a chain.
      head = kPmtFree;
      ReleaseSector(s);
      return 0;
    }
    last = s;
    have = 1;
  } else {
    int32_t length = GetChainLength(slot);
    // A slot that is in use has at least one sector, so anything else means a broken chain, which
    // is not built upon.
    if (length <= 0) return 0;
    have = static_cast<uint64_t>(length);
    if (have >= need) return 1;
    last = SectorAt(slot, length - 1, nullptr);
    if (last < 0) return 0;
  }
  int32_t from = 0;
  while (have < need) {
    int32_t s = TakeFreeSector(from);
    if (s < 0) {
      AppMessageBox(kMsgFileFull, "File is Full", kErrorBox);
      return 0;
    }
    m_chain[static_cast<size_t>(last)] = s;
    m_chain[static_cast<size_t>(s)] = kPmtEndOfChain;
    if (!WriteFill(s, nullptr)) {
      // The chain ends again where it did before this sector, and the sector becomes free for
      // another attempt.
      m_chain[static_cast<size_t>(last)] = kPmtEndOfChain;
      ReleaseSector(s);
      return 0;
    }
    last = s;
    ++have;
    from = s + 1;
  }
  return 1;
}

// Gives back the sectors behind the given length and does not add any. Cutting to 5000 bytes with
// 2048-byte sectors keeps 3, and cutting to 0 keeps the first one, so the slot stays in use. An
// empty slot fails.
BOOL CPmtFile::Truncate(int32_t slot, uint64_t length) {
  if (!MayWrite() || !ValidSlot(slot)) return 0;
  if (m_slots[static_cast<size_t>(slot)] == kPmtFree) return 0;
  int32_t chainLength = GetChainLength(slot);
  if (chainLength < 0) return 0;
  uint64_t keep = CeilDiv(length, static_cast<uint64_t>(m_header.sectorSize));
  if (static_cast<uint64_t>(chainLength) <= keep) return 1;
  int32_t last = SectorAt(slot, keep == 0 ? 0 : static_cast<int32_t>(keep - 1), nullptr);
  if (last < 0) return 0;
  int32_t next = m_chain[static_cast<size_t>(last)];
  m_chain[static_cast<size_t>(last)] = kPmtEndOfChain;
  while (ValidSector(next)) {
    // The next link has to be read before the release, which overwrites it.
    int32_t after = m_chain[static_cast<size_t>(next)];
    ReleaseSector(next);
    next = after;
  }
  // A cursor may stand on a sector just given back, which could soon belong to another chain. The
  // new number makes such cursors and kept lengths invalid.
  ++m_chainGeneration;
  Flush();
  if (slot == m_header.directorySlot) RebuildDirectoryIndex();
  return 1;
}

// Gives back the whole chain, including the first sector that Truncate keeps, and empties the
// slot. The tables go to disk before it returns.
BOOL CPmtFile::FreeChain(int32_t slot) {
  if (!MayWrite() || !ValidSlot(slot)) return 0;
  int32_t sector = m_slots[static_cast<size_t>(slot)];
  if (sector == kPmtFree) return 0;
  // Each sector is marked free before the walk moves on, so a circle ends where it began.
  while (ValidSector(sector) && m_chain[static_cast<size_t>(sector)] != kPmtFree) {
    int32_t next = m_chain[static_cast<size_t>(sector)];
    ReleaseSector(sector);
    sector = next;
  }
  m_slots[static_cast<size_t>(slot)] = kPmtFree;
  ++m_chainGeneration;
  Flush();
  if (slot == m_header.directorySlot) RebuildDirectoryIndex();
  return 1;
}

// Takes the highest empty slot for the directory and writes one record that marks its end. Does
// nothing if there is a directory already, so Flush can call it each time.
BOOL CPmtFile::CreateDirectory() {
  if (m_header.directorySlot != -1) return 1;
  if (!MayWrite()) return 0;
  int32_t slot = -1;
  for (int32_t i = m_header.slotCount - 1; i >= 0; --i) {
    if (m_slots[static_cast<size_t>(i)] == kPmtFree) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return 0;
  m_header.directorySlot = slot;
  m_header.version = kPmtVersion;
  PmtDirRecord initial = PmtDirRecord::Initial();
  // The header already names this slot, so WriteSlot would take the write for an ordinary change
  // to the directory. The rebuild after it reads the new directory once.
  m_dirRefreshPaused = true;
  uint32_t n = WriteSlot(slot, initial.bytes, kPmtDirRecordSize, 0);
  m_dirRefreshPaused = false;
  RebuildDirectoryIndex();
  return n > 0 ? 1 : 0;
}

BOOL CPmtFile::WriteEndRecord(int32_t recordNumber) {
  if (recordNumber < 0 || !ValidSlot(m_header.directorySlot)) return 0;
  PmtDirRecord end = PmtDirRecord::End(recordNumber);
  return WriteSlot(m_header.directorySlot, end.bytes, kPmtDirRecordSize,
                   static_cast<uint64_t>(recordNumber) * kPmtDirRecordSize) > 0
             ? 1
             : 0;
}

int32_t CPmtFile::GetFreeSlotCount() const {
  return static_cast<int32_t>(std::count(m_slots.begin(), m_slots.end(), kPmtFree));
}

int32_t CPmtFile::GetFreeSectorCount() const {
  return static_cast<int32_t>(std::count(m_chain.begin(), m_chain.end(), kPmtFree));
}

int64_t CPmtFile::GetFreeBytes() const { return static_cast<int64_t>(GetFreeSectorCount()) * m_header.sectorSize; }

int64_t CPmtFile::GetCapacity() const {
  return static_cast<int64_t>(m_header.sectorCount) * m_header.sectorSize;
}

int32_t CPmtFile::GetWastedSectors() {
  int32_t count = static_cast<int32_t>(m_chain.size());
  if (m_header.highestSector == 0) {
    for (int32_t s = count - 1; s >= 0; --s) {
      if (m_chain[static_cast<size_t>(s)] != kPmtFree) {
        m_header.highestSector = s;
        break;
      }
    }
  }
  // The highest used sector itself is not counted, only free ones in front of it. With 10 as the
  // highest and 3 and 7 free, the result is 2: gaps that take up room in the file.
  int32_t top = std::clamp(m_header.highestSector, 0, count);
  return static_cast<int32_t>(std::count(m_chain.begin(), m_chain.begin() + top, kPmtFree));
}

// Only notes a larger geometry in the header, which Optimize applies when it builds the new file.
// Number and size of sectors grow by the same factor e, so capacity grows by e * e.
BOOL CPmtFile::RequestExpansion(int64_t bytesNeeded) {
  const __int128 free = GetFreeBytes();
  const __int128 size = m_header.sectorSize;
  const __int128 count = m_header.sectorCount;
  if (size <= 0 || count <= 0) return 0;
  // With 8192 sectors of 2048 bytes, none free and 60000000 bytes needed, e = 2 adds 50331648,
  // which is too little, and e = 3 adds 134217728. So 24576 sectors of 6144 bytes are requested.
  // The loop limits keep both results within 32 bits, and the 128-bit type keeps the products from
  // overflowing.
  for (__int128 e = 2; e * count <= INT32_MAX && e * size <= INT32_MAX; ++e) {
    if (free + size * count * (e * e - 1) - bytesNeeded - 1024 >= 0) {
      m_header.requestedSectorCount = static_cast<int32_t>(e * count);
      m_header.requestedSectorSize = static_cast<int32_t>(e * size);
      m_header.reserved78 = 0;
      return 1;
    }
  }
  return 0;
}

// Builds a new course at path and copies the live sub-files into it one after the other, so that
// gaps and deleted records stay behind. This file is only read.
BOOL CPmtFile::Optimize(const std::string& path, BOOL autoGrow) {
  if (path.empty() || !m_bLoaded) return 0;
  int32_t slots = m_header.slotCount;
  int32_t sectors = m_header.sectorCount;
  int32_t sectorSize = m_header.sectorSize;
  // Sectors double and slots grow by a quarter when less than a fifth is free: 8192 sectors with
  // 1500 free become 16384, and 2048 slots with 400 free become 2560. The upper limits keep the
  // results within 32 bits.
  if (autoGrow == 1) {
    if (sectors > 0 && static_cast<double>(GetFreeSectorCount()) / sectors < 0.2 && sectors <= INT32_MAX / 2)
      sectors *= 2;
    if (slots > 0 && static_cast<double>(GetFreeSlotCount()) / slots < 0.2 && slots <= INT32_MAX - slots / 4)
      slots += slots / 4;
    // The requested sizes are taken only from a header whose stored version is above 2.
    // m_header.version would not do for this test, since LoadTables sets it to the current one.
    if (m_storedVersion > 2) {
      bool grown = false;
      if (m_header.requestedSectorCount > sectors) {
        sectors = m_header.requestedSectorCount;
        grown = true;
      }
      if (m_header.requestedSectorSize > sectorSize) {
        sectorSize = m_header.requestedSectorSize;
        grown = true;
      }
      if (grown) AppMessageBox(kMsgExpanded, "Data File will be Expanded.", platform::kMbOk | platform::kMbIconInformation);
    }
  }
  CPmtFile fresh;
  if (!fresh.Create(path, slots, sectors, sectorSize))
    AppMessageBoxF(kMsgCreateFailed, kErrorBox, "Can't create file: %s", path.c_str());
  if (!fresh.OpenFile(path, 1) || !fresh.LoadTables()) return 0;

  CPmtSubfile directory(&fresh);
  // Done before any sub-file is copied, so that the directory gets its sectors in front of the
  // data instead of between it. The 10 extra records leave room for later additions.
  directory.PresizeDirectory(CountLeadingRecords() + 10);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& name : GetSubfileNames()) pairs.emplace_back(name, name);

  SubfileCopier copier;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    // A copy is taken so that the lock is not held during a long copy, in which the hook may run
    // for some time.
    copier = Copier();
  }
  BOOL copied = copier ? copier("Optimizing Book", this, &fresh, pairs) : CopySubfiles(this, &fresh, pairs);
  fresh.Flush();
  fresh.Close();
  return copied ? 1 : 0;
}

std::vector<std::string> CPmtFile::GetSubfileNames() const {
  std::vector<std::string> names;
  for (const DirEntry& e : m_dir)
    if (e.state == kPmtStateLive) names.push_back(e.name);
  return names;
}

// ---------------------------------------------------------------------------------------------
// Directory index. It mirrors the records in front of the first record whose state is 0 and
// is kept in step by every write that reaches the directory's slot.

bool CPmtFile::ReadRecordRaw(int32_t n, PmtDirRecord& record) {
  // Cleared first, so that whatever the read does not reach is zero. A record behind the end of
  // the chain therefore looks like the end of the directory.
  record.Clear();
  if (n < 0 || !ValidSlot(m_header.directorySlot)) return false;
  return ReadSlot(m_header.directorySlot, record.bytes, kPmtDirRecordSize,
                  static_cast<uint64_t>(n) * kPmtDirRecordSize) > 0;
}

void CPmtFile::RebuildDirectoryIndex() {
  m_dir.clear();
  m_index.clear();
  if (ValidSlot(m_header.directorySlot)) {
    // Room for as many records as the directory's chain holds, within what the file holds.
    uint64_t chainBytes = static_cast<uint64_t>(std::max(GetChainLength(m_header.directorySlot), 0)) *
                          static_cast<uint64_t>(m_header.sectorSize);
    // Only an estimate for reserving memory. It is held to the file's length and to 1048576
    // records, so that a wrong table cannot ask for an enormous block.
    uint64_t records = std::min(chainBytes, m_file.GetLength()) / kPmtDirRecordSize;
    m_dir.reserve(static_cast<size_t>(std::min<uint64_t>(records, 1u << 20)));
    m_index.reserve(m_dir.capacity());
  }
  ScanDirectoryFrom(0);
}

void CPmtFile::ScanDirectoryFrom(int32_t first) {
  // The scan only appends, so it must start exactly behind the records already in the index. Any
  // other start would leave a hole or repeat records.
  if (!m_bLoaded || !ValidSlot(m_header.directorySlot) || first != static_cast<int32_t>(m_dir.size())) return;
  // A scan after one record was written usually meets the end at once: blocks start small and
  // grow while the directory goes on.
  uint32_t blockRecords = 2;
  std::vector<uint8_t> block;
  // Kept from one block to the next, so a long directory chain is followed once and not from its
  // start for each block.
  PmtChainCursor cursor;
  for (int32_t n = first;;) {
    const size_t blockBytes = static_cast<size_t>(blockRecords) * kPmtDirRecordSize;
    block.assign(blockBytes, 0);
    uint32_t got = ReadSlot(m_header.directorySlot, block.data(), static_cast<uint32_t>(blockBytes),
                            static_cast<uint64_t>(n) * kPmtDirRecordSize, &cursor);
    // Bytes beyond the directory's chain read as zero, and a zero record ends the directory.
    uint32_t records = got / kPmtDirRecordSize + (got % kPmtDirRecordSize ? 1 : 0);
    for (uint32_t i = 0; i < records; ++i, ++n) {
      PmtDirRecord r;
      std::memcpy(r.bytes, block.data() + static_cast<size_t>(i) * kPmtDirRecordSize, kPmtDirRecordSize);
      DirEntry e = EntryOf(r);
      if (e.state == kPmtStateEnd) return;
      SetDirEntry(n, e);
    }
    // A block that is not filled means the chain has ended. The second condition stops well before
    // record offsets would leave the 32-bit range.
    if (records < blockRecords || n > INT32_MAX / kPmtDirRecordSize - static_cast<int32_t>(kScanBlockRecords))
      return;
    blockRecords = std::min(blockRecords * 2, kScanBlockRecords);
  }
}

// Brings the index in step after a write to the directory, which may have covered several records
// or only part of one. Each record touched is read back whole from the file.
void CPmtFile::RefreshDirectoryRecords(uint64_t offset, uint64_t count) {
  if (count == 0) return;
  uint64_t a = offset / kPmtDirRecordSize;
  uint64_t b = (offset + count - 1) / kPmtDirRecordSize;
  bool grew = false;
  // Going up to m_dir.size() includes the record that was the end mark. Records further on lie
  // behind the end and stay out of the index.
  for (uint64_t n = a; n <= b && n <= m_dir.size(); ++n) {
    PmtDirRecord r;
    ReadRecordRaw(static_cast<int32_t>(n), r);
    DirEntry e = EntryOf(r);
    if (e.state == kPmtStateEnd) {
      // An end mark written over a used record hides the records behind it, so their entries have
      // to go as well.
      if (n < m_dir.size()) TruncateDirEntries(static_cast<int32_t>(n));
      return;
    }
    grew = grew || n == m_dir.size();
    SetDirEntry(static_cast<int32_t>(n), e);
  }
  // When the old end mark became a real record, the records behind it now count too, and the scan
  // goes on until the next end mark.
  if (grew) ScanDirectoryFrom(static_cast<int32_t>(m_dir.size()));
}

void CPmtFile::SetDirEntry(int32_t n, const DirEntry& entry) {
  auto at = static_cast<size_t>(n);
  if (at < m_dir.size()) {
    // The old name has to leave the index before the entry is overwritten, since afterwards it
    // would no longer be known which name pointed here.
    if (m_dir[at].state == kPmtStateLive) UnindexName(m_dir[at].name, n);
    m_dir[at] = entry;
  } else if (at == m_dir.size()) {
    m_dir.push_back(entry);
  } else {
    return;
  }
  if (entry.state == kPmtStateLive) IndexName(entry.name, n);
}

void CPmtFile::TruncateDirEntries(int32_t n) {
  // Every record from n on goes; a name indexed at one of them has no live record before n.
  for (size_t i = static_cast<size_t>(n); i < m_dir.size(); ++i) {
    if (m_dir[i].state != kPmtStateLive) continue;
    auto it = m_index.find(m_dir[i].name);
    if (it != m_index.end() && it->second == static_cast<int32_t>(i)) m_index.erase(it);
  }
  m_dir.resize(static_cast<size_t>(n));
}

void CPmtFile::IndexName(const std::string& name, int32_t n) {
  auto [it, added] = m_index.emplace(name, n);
  // If several live records share a name, the lowest number wins, whatever the order in which they
  // are entered. With one name at 7 and then at 3, the index says 3.
  if (!added && it->second > n) it->second = n;
}

void CPmtFile::UnindexName(const std::string& name, int32_t n) {
  auto it = m_index.find(name);
  if (it == m_index.end() || it->second != n) return;
  m_index.erase(it);
  // The name may occur again further on. If records 3 and 7 share it and 3 goes, 7 takes its
  // place. Nothing before n needs a look, because the index held the lowest.
  for (size_t i = static_cast<size_t>(n) + 1; i < m_dir.size(); ++i) {
    if (m_dir[i].state == kPmtStateLive && m_dir[i].name == name) {
      m_index.emplace(name, static_cast<int32_t>(i));
      return;
    }
  }
}

int32_t CPmtFile::LookupName(const std::string& name) const {
  auto it = m_index.find(name);
  return it == m_index.end() ? -1 : it->second;
}

int32_t CPmtFile::NextLiveRecord(int32_t after) const {
  for (size_t i = after < 0 ? 0 : static_cast<size_t>(after) + 1; i < m_dir.size(); ++i)
    if (m_dir[i].state == kPmtStateLive) return static_cast<int32_t>(i);
  return -1;
}

int32_t CPmtFile::CountLeadingRecords() const {
  // Counts deleted records as well, since their state is above 0. The result is therefore the
  // number of record places in use, not of sub-files.
  int32_t n = 0;
  while (static_cast<size_t>(n) < m_dir.size() && m_dir[static_cast<size_t>(n)].state > 0) ++n;
  return n;
}

// Prefers the place of a deleted record. Without one it returns the number just behind the last
// record, where GetDirEntry returns null, and Create tells the two cases apart by that.
int32_t CPmtFile::FirstReusableRecord() const {
  if (!m_bLoaded || !ValidSlot(m_header.directorySlot)) return -1;
  for (size_t i = 0; i < m_dir.size(); ++i)
    if (m_dir[i].state == kPmtStateDeleted) return static_cast<int32_t>(i);
  return static_cast<int32_t>(m_dir.size());
}

// The pointer leads into the index's own vector. A write to the directory may move or overwrite
// the entry, so take what is needed before writing.
const CPmtFile::DirEntry* CPmtFile::GetDirEntry(int32_t n) const {
  return n >= 0 && static_cast<size_t>(n) < m_dir.size() ? &m_dir[static_cast<size_t>(n)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CPmtSubfile

CPmtSubfile::CPmtSubfile(CPmtFile* owner) { Init(owner); }

CPmtSubfile::~CPmtSubfile() {
  // Stores a changed length and time in the directory. The owner must still exist at this point,
  // so a handle has to go before its file.
  if (IsOpen()) Close();
}

void CPmtSubfile::Init(CPmtFile* owner) {
  m_pOwner = owner;
  Reset();
  m_usage = 0;
  m_bDirty = 0;
}

// Forgets the sub-file without storing anything. Close writes the record first and then calls
// this.
void CPmtSubfile::Reset() {
  m_slot = -1;
  m_time = -1;
  m_position = 0;
  m_strName.clear();
  m_recordNumber = -1;
  m_length = 0;
  m_bDirty = 0;
  m_cursor = PmtChainCursor{};
}

BOOL CPmtSubfile::Open(const std::string& name) {
  if (!m_pOwner) return 0;
  if (IsOpen()) {
    // The handle keeps the sub-file it has; opening a second one through it is an error.
    AppMessageBox(kMsgAlreadyOpen, "Subfile already open", kErrorBox);
    return 0;
  }
  int32_t n = FindRecord(name);
  if (n < 0) return 0;
  const CPmtFile::DirEntry* e = m_pOwner->GetDirEntry(n);
  if (!e) return 0;
  // A record pointing at a slot outside the table, or at a chain that is broken or runs in a
  // circle, cannot be read. The stored length is only believed as far as the chain's sectors
  // are really in the file: readers size their buffers by it.
  int32_t chainLength = 0;
  int64_t capacity = 0;
  // An empty slot is refused as well as a broken chain, because even a sub-file of length 0 keeps
  // its first sector.
  if (!m_pOwner->GetSlotReach(e->slot, chainLength, capacity) || chainLength <= 0 || capacity < 0) return 0;
  m_slot = e->slot;
  // If the record says 10000 bytes but the file holds only 6000 of the chain, the length becomes
  // 6000. A negative stored length becomes 0.
  m_length = static_cast<int32_t>(std::clamp<int64_t>(e->length, 0, std::min<int64_t>(capacity, INT32_MAX)));
  m_time = e->time;
  m_usage = e->usage;
  m_recordNumber = n;
  m_position = 0;
  m_strName.clear();
  m_bDirty = 0;
  m_cursor = PmtChainCursor{};
  return 1;
}

// Opens an existing sub-file of this name and empties it, or takes a free record and slot for a
// new one. Either way the handle is open at position 0 on success.
BOOL CPmtSubfile::Create(const std::string& name) {
  if (!m_pOwner) return 0;
  if (IsOpen()) {
    AppMessageBox(kMsgAlreadyOpen, "Subfile already open", kErrorBox);
    return 0;
  }
  // Nothing is taken in a file that cannot be written.
  if (!m_pOwner->MayWrite()) return 0;
  if (name.empty() || name.size() > static_cast<size_t>(kPmtMaxNameLength) || name.find('\0') != std::string::npos)
    return 0;
  if (Open(name)) {
    if (SetLength(0)) return 1;
    Reset();
    return 0;
  }

  int32_t n = m_pOwner->FirstReusableRecord();
  // Leaves room for this record and the end mark behind it, with both offsets still within 32
  // bits.
  if (n < 0 || static_cast<uint64_t>(n) + 2 > UINT32_MAX / kPmtDirRecordSize) return 0;
  const CPmtFile::DirEntry* reused = m_pOwner->GetDirEntry(n);
  // Has to be settled before the record is written, because that write adds the record to the
  // index, after which place n would look used.
  bool atEnd = reused == nullptr;

  int32_t slot = -1;
  for (int32_t i = m_pOwner->m_header.slotCount - 1; i >= 0; --i) {
    if (m_pOwner->m_slots[static_cast<size_t>(i)] == kPmtFree) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return 0;

  m_record.Clear();
  m_record.SetName(name);
  char tag[16];
  std::snprintf(tag, sizeof tag, "DIR%04u-", static_cast<unsigned>(n));
  m_record.SetTag(tag);  // the field holds 8 characters; longer numbers are cut
  m_record.Set(PmtDirRecord::kState, kPmtStateLive);
  m_record.Set(PmtDirRecord::kRecordNumber, n);
  m_record.Set(PmtDirRecord::kLength, 0);
  m_record.Set(PmtDirRecord::kReserved, 0);
  m_record.Set(PmtDirRecord::kUsage, -1);
  m_record.Set(PmtDirRecord::kSlot, slot);

  // The first sector is taken by writing a sector of fill text at position 0.
  std::string fill = FillText("NEW-DATA-", m_pOwner->m_header.sectorSize);
  // Written before the directory record, so that a record cannot appear in the directory without a
  // sector of its own. If it fails, the directory is untouched.
  if (m_pOwner->WriteSlot(slot, fill.data(), static_cast<uint32_t>(fill.size()), 0) == 0) {
    Reset();
    return 0;
  }
  m_slot = slot;
  m_recordNumber = n;
  m_usage = -1;
  m_length = 0;
  m_position = 0;
  m_bDirty = 1;
  m_cursor = PmtChainCursor{};
  if (!WriteDirRecord(n)) {
    // Without a record no name leads to this slot, so its sector is given back instead of staying
    // in use for nothing.
    m_pOwner->FreeChain(slot);
    Reset();
    return 0;
  }
  // Behind the new record there may be a new sector's fill text, whose state field is not 0 and
  // which the index would take for records. The end mark stops that and drops such entries again.
  if (atEnd) m_pOwner->WriteEndRecord(n + 1);
  return 1;
}

// The record on disk learns the new length only here. It is read again and only length, time and
// usage are replaced, so its other fields survive. The result is 0 also when nothing had changed
// and so nothing was written.
BOOL CPmtSubfile::Close() {
  BOOL written = 0;
  if (IsOpen() && m_bDirty && m_pOwner && ReadDirRecord(m_recordNumber)) {
    m_record.Set(PmtDirRecord::kLength, m_length);
    m_record.Set(PmtDirRecord::kTime, static_cast<int32_t>(m_time));
    m_record.Set(PmtDirRecord::kUsage, m_usage);
    written = WriteDirRecord(m_recordNumber);
  }
  Reset();
  return written;
}

uint32_t CPmtSubfile::Read(void* buffer, uint32_t count) {
  if (!m_pOwner || !IsOpen() || m_position < 0 || m_position >= m_length) return 0;
  // Reads stop at the length, not at the end of the last sector, whose remaining bytes are only
  // filling. At position 4000 of 5000, a request for 4096 bytes becomes 1000.
  count = static_cast<uint32_t>(std::min<int64_t>(count, m_length - m_position));
  uint32_t n = m_pOwner->ReadSlot(m_slot, buffer, count, static_cast<uint64_t>(m_position), &m_cursor);
  m_position += n;
  return n;
}

uint32_t CPmtSubfile::Write(const void* buffer, uint32_t count) {
  // The sum is formed in 64 bits and held to the 32-bit range, since the length is stored as a
  // signed 32-bit number.
  if (!m_pOwner || !IsOpen() || m_position < 0 || m_position + count > INT32_MAX) return 0;
  uint32_t n = m_pOwner->WriteSlot(m_slot, buffer, count, static_cast<uint64_t>(m_position), &m_cursor);
  if (n > 0) {
    m_position += n;
    // Only writing past the old end makes the sub-file longer. Overwriting in the middle leaves
    // the length alone.
    if (m_position > m_length) m_length = static_cast<int32_t>(m_position);
    m_bDirty = 1;
    m_time = static_cast<int64_t>(std::time(nullptr));
  }
  return n;
}

// Sets the position without checking it, and Read and Write then refuse a negative one. With a
// length of 5000, an offset of -100 from origin 2 gives 4900. Other origins leave the position
// unchanged.
int64_t CPmtSubfile::Seek(int64_t offset, int origin) {
  switch (origin) {
    case 0: m_position = offset; break;
    case 1: m_position += offset; break;
    case 2: m_position = m_length + offset; break;
    default: break;
  }
  return m_position;
}

BOOL CPmtSubfile::SetLength(int32_t length) {
  if (!m_pOwner || !IsOpen() || length < 0) return 0;
  // The new length is taken over only if the cut worked. The directory record follows on Close.
  if (!m_pOwner->Truncate(m_slot, static_cast<uint64_t>(length))) return 0;
  m_length = length;
  m_bDirty = 1;
  return 1;
}

int32_t CPmtSubfile::FindRecord(const std::string& name) {
  return m_pOwner ? m_pOwner->LookupName(name) : -1;
}

int32_t CPmtSubfile::FindFirst() { return FindNext(-1); }

// Steps through the live records: start with FindFirst and pass each result back in until -1
// comes. It puts the record's name, length, time and usage into this handle, so use a handle that
// has no sub-file open.
int32_t CPmtSubfile::FindNext(int32_t recordNumber) {
  if (!m_pOwner) return -1;
  int32_t n = m_pOwner->NextLiveRecord(recordNumber);
  const CPmtFile::DirEntry* e = m_pOwner->GetDirEntry(n);
  if (!e) return -1;
  m_strName = e->name;
  m_length = e->length;
  m_time = e->time;
  m_usage = e->usage;
  return n;
}

BOOL CPmtSubfile::ReadDirRecord(int32_t n) {
  if (!m_pOwner) return 0;
  return m_pOwner->ReadRecordRaw(n, m_record) ? 1 : 0;
}

BOOL CPmtSubfile::WriteDirRecord(int32_t n) {
  if (!m_pOwner || n < 0 || !m_pOwner->ValidSlot(m_pOwner->m_header.directorySlot)) return 0;
  return m_pOwner->WriteSlot(m_pOwner->m_header.directorySlot, m_record.bytes, kPmtDirRecordSize,
                             static_cast<uint64_t>(n) * kPmtDirRecordSize) > 0
             ? 1
             : 0;
}

// Marks the record as deleted first and gives back the sectors only when that is on disk. If the
// write fails, the sub-file still has its data.
BOOL CPmtSubfile::DeleteRecord(int32_t n) {
  if (!ReadDirRecord(n)) return 0;
  // Read before the field is overwritten, since the chain has to be freed by this number
  // afterwards.
  int32_t slot = m_record.Get(PmtDirRecord::kSlot);
  m_record.Set(PmtDirRecord::kSlot, -1);
  m_record.bytes[PmtDirRecord::kName] = 0;
  // Not the end state, because the index stops there and would lose every sub-file behind this
  // record.
  m_record.Set(PmtDirRecord::kState, kPmtStateDeleted);
  if (!WriteDirRecord(n)) return 0;
  // A record that names the directory's own slot must not take the directory with it.
  if (m_pOwner->ValidSlot(slot) && slot != m_pOwner->m_header.directorySlot) m_pOwner->FreeChain(slot);
  return 1;
}

BOOL CPmtSubfile::Delete(const char* name) { return name ? DeleteByName(name) : 0; }

BOOL CPmtSubfile::DeleteByName(const std::string& name) {
  int32_t n = FindRecord(name);
  return n < 0 ? 0 : DeleteRecord(n);
}

int32_t CPmtSubfile::CountRecords() { return m_pOwner ? m_pOwner->CountLeadingRecords() : 0; }

// Writes zero records from the directory's very start, so it may only be used while the directory
// holds nothing. Zero records count as its end, while their sectors stay reserved. 35 records give
// 35 / 20 + 1 = 2 blocks, room for 40.
BOOL CPmtSubfile::PresizeDirectory(int32_t records) {
  if (!m_pOwner || records < 0) return 0;
  static const std::string kBlock(20 * kPmtDirRecordSize, '\0');
  int32_t blocks = records / 20 + 1;
  for (int32_t i = 0; i < blocks; ++i) {
    if (m_pOwner->WriteSlot(m_pOwner->m_header.directorySlot, kBlock.data(), static_cast<uint32_t>(kBlock.size()),
                            static_cast<uint64_t>(i) * kBlock.size()) != kBlock.size())
      return 0;
  }
  return 1;
}

// First step of finding unused sub-files: set the counts to 0, let MarkUsed raise those still
// needed, then let DeleteUnused remove the rest. Record 0 is left out here and in DeleteUnused.
void CPmtSubfile::ResetUsage() {
  if (!m_pOwner) return;
  for (int32_t n = 1; m_pOwner->GetDirEntry(n); ++n) {
    if (!ReadDirRecord(n)) return;
    m_record.Set(PmtDirRecord::kUsage, 0);
    if (!WriteDirRecord(n)) return;
  }
}

BOOL CPmtSubfile::MarkUsed(const std::string& name) {
  int32_t n = FindRecord(name);
  if (n < 0 || !ReadDirRecord(n)) return 0;
  m_record.Set(PmtDirRecord::kUsage, m_record.Get(PmtDirRecord::kUsage) + 1);
  return WriteDirRecord(n);
}

// Returns how many records were looked at, not how many were deleted. Deleting only changes an
// entry's state in place, so the numbers of the following records stay valid during the loop.
int32_t CPmtSubfile::DeleteUnused() {
  if (!m_pOwner) return 0;
  int32_t scanned = 0;
  for (int32_t n = 1;; ++n) {
    const CPmtFile::DirEntry* e = m_pOwner->GetDirEntry(n);
    if (!e) break;
    ++scanned;
    if (e->state == kPmtStateLive && e->usage == 0) DeleteRecord(n);
  }
  return scanned;
}

BOOL CPmtSubfile::ExportToDisk(const std::string& name, const std::string& path) {
  // A handle of its own, so that this one keeps its open sub-file and position.
  CPmtSubfile in(m_pOwner);
  if (!in.Open(name)) return 0;
  std::vector<char> buffer;
  try {
    // Allocated before the target is created, so that a lack of memory does not empty an existing
    // file at path.
    buffer.resize(kCopyBlock);
  } catch (const std::bad_alloc&) {
    AppMessageBox(kMsgCopyBuffer, "Copy buffer allocation failed.", kErrorBox);
    return 0;
  }
  CFile out;
  if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  for (;;) {
    uint32_t n = in.Read(buffer.data(), kCopyBlock);
    if (n == 0) break;
    if (out.Write(buffer.data(), n) != n) return 0;
  }
  return 1;
}

// Writes 257 bytes, closes, opens again and compares, which also tests that Close stored the
// length. The sub-file "TEST1" stays in the course, and one that was there before loses its
// content.
BOOL CPmtSubfile::SelfTest() {
  std::string data = FillText("Real-Data", 257);
  CPmtSubfile test(m_pOwner);
  if (!test.Create("TEST1")) return 0;
  BOOL ok = test.Write(data.data(), 257) == 257 ? 1 : 0;
  test.Close();
  if (!test.Open("TEST1")) return 0;
  std::string back(257, '\0');
  for (int i = 0; i < 4; ++i) {
    uint32_t n = test.Read(back.data(), 257);
    if (i == 0 && (n != 257 || back != data)) ok = 0;
    // The first read takes everything, so the three after it must return 0: reading at the end
    // gives nothing and does not start over.
    if (i > 0 && n != 0) ok = 0;
  }
  test.Close();
  return ok;
}
