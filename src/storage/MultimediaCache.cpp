#include "storage/MultimediaCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/DamageInFile.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "platform/ProfileStore.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgCantLock = 108001;
constexpr uint32_t kMsgFatalWrite = 108002;
constexpr uint32_t kMsgCantWriteHeader = 108003;
constexpr uint32_t kMsgCantDelete = 108004;

constexpr char kCounterSection[] = "Config";
constexpr char kCounterKey[] = "FileCounter";
constexpr size_t kCopyBlock = 65536;

// Never destroyed, as the list below: a program ending through exit() closes its caches from a
// handler that may run after static objects are gone.
std::mutex& HookMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
CMultimediaCache::Waiter& WaiterHook() {
  static CMultimediaCache::Waiter w;
  return w;
}
std::vector<CMultimediaCache*>& OpenRegistry() {
  static std::vector<CMultimediaCache*>* open = new std::vector<CMultimediaCache*>;
  return *open;
}
CMultimediaCache::DateSource& DateHook() {
  static CMultimediaCache::DateSource d;
  return d;
}

void Wait(int milliseconds) {
  CMultimediaCache::Waiter waiter;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    waiter = WaiterHook();
  }
  if (waiter)
    waiter(milliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether the path still names the file the descriptor holds.
bool PathHoldsFile(const std::string& path, int fd) {
  struct stat sp {}, sf {};
  return ::stat(path.c_str(), &sp) == 0 && ::fstat(fd, &sf) == 0 && sp.st_dev == sf.st_dev && sp.st_ino == sf.st_ino;
}

// The start of a running process in seconds since 1970, from the kernel's process table (its
// start in clock ticks since boot, and the boot time); false when it cannot be read.
bool ProcessStartTime(int pid, int64_t& seconds) {
  // The process table's files are small, but the boot time stands behind a line per interrupt.
  auto readSmall = [](const std::string& path, std::string& text) {
    constexpr size_t kMostBytes = size_t{1} << 20;
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return false;
    text.clear();
    char buffer[4096];
    size_t got = 0;
    while (text.size() < kMostBytes && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
    return !text.empty();
  };
  std::string process, boot;
  if (!readSmall("/proc/" + std::to_string(pid) + "/stat", process) || !readSmall("/proc/stat", boot)) return false;
  // The command name in parentheses may hold spaces and parentheses of its own: the fields are
  // counted after its last ")", the state being the third field and the start the 22nd.
  const size_t close = process.rfind(')');
  if (close == std::string::npos) return false;
  size_t at = close + 1;
  for (int field = 2; field < 22; ++field) {
    at = process.find(' ', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  char* end = nullptr;
  const unsigned long long ticks = std::strtoull(process.c_str() + at, &end, 10);
  if (end == process.c_str() + at) return false;
  const size_t btime = boot.find("\nbtime ");
  if (btime == std::string::npos) return false;
  const unsigned long long booted = std::strtoull(boot.c_str() + btime + 7, &end, 10);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (perSecond <= 0 || booted == 0) return false;
  seconds = static_cast<int64_t>(booted + ticks / static_cast<unsigned long long>(perSecond));
  return true;
}

// Whether the writer of a half copy last written at `written` is gone: no process has its id,
// or the process that has it now started after the half copy was last written (the id was given
// again), with a margin for the boot time's whole seconds. When in doubt, it is not gone.
bool WriterIsGone(int pid, int64_t written) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  int64_t started = 0;
  if (!ProcessStartTime(pid, started)) return false;
  constexpr int64_t kMarginSeconds = 2;
  return started > written + kMarginSeconds;
}

}  // namespace

// ---- stored records -------------------------------------------------------------------------

bool MMCacheHeader::MagicMatches() const {
  return magic[0] == 'm' && magic[1] == 'm' && magic[2] == 'C' && magic[3] == '\0';
}

std::string MMCacheHeader::Encode() const {
  corvane::ByteWriter w;
  w.bytes(std::string_view(magic, sizeof magic));
  w.i32le(count);
  w.i32le(openCount);
  return w.str();
}

bool MMCacheHeader::Decode(const void* data, size_t size, MMCacheHeader& out) {
  corvane::ByteReader r(data, size);
  MMCacheHeader h;
  r.copy(h.magic, sizeof h.magic);
  h.count = r.i32le();
  h.openCount = r.i32le();
  if (!r) return false;
  out = h;
  return true;
}

std::string MMCacheEntry::Encode() const {
  corvane::ByteWriter w;
  w.i32le(useCount);
  w.i32le(date);
  w.fixedString(sourceName, kMMCacheNameSize);
  w.fixedString(cachePath, kMMCacheNameSize);
  w.u64le(build.courseDevice);
  w.u64le(build.courseInode);
  w.u64le(static_cast<uint64_t>(build.courseSize));
  w.u64le(static_cast<uint64_t>(build.courseTimeNs));
  w.i32le(build.slot);
  w.i32le(build.length);
  w.i32le(build.time);
  w.i32le(build.record);
  return w.str();
}

bool MMCacheEntry::Decode(const void* data, size_t size, MMCacheEntry& out) {
  corvane::ByteReader r(data, size);
  MMCacheEntry e;
  e.useCount = r.i32le();
  e.date = r.i32le();
  e.sourceName = r.fixedString(kMMCacheNameSize);
  e.cachePath = r.fixedString(kMMCacheNameSize);
  if (size < kMMCacheEntrySize) {
    // The earlier layout: no build, so no copy of it is taken for any build.
    if (!r) return false;
    e.build.record = -1;
    out = std::move(e);
    return true;
  }
  e.build.courseDevice = r.u64le();
  e.build.courseInode = r.u64le();
  e.build.courseSize = r.i64le();
  e.build.courseTimeNs = r.i64le();
  e.build.slot = r.i32le();
  e.build.length = r.i32le();
  e.build.time = r.i32le();
  e.build.record = r.i32le();
  if (!r) return false;
  out = std::move(e);
  return true;
}

// ---- hooks and dates ------------------------------------------------------------------------

void CMultimediaCache::SetLockWaiter(Waiter waiter) {
  std::lock_guard<std::mutex> lock(HookMutex());
  WaiterHook() = std::move(waiter);
}

void CMultimediaCache::SetDateSource(DateSource source) {
  std::lock_guard<std::mutex> lock(HookMutex());
  DateHook() = std::move(source);
}

int32_t CMultimediaCache::MakeDate(int year, int month, int day) { return year * 65536 + month * 256 + day; }

int32_t CMultimediaCache::Today() {
  DateSource source;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    source = DateHook();
  }
  if (source) return source();
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int64_t CMultimediaCache::DateToDays(int32_t date) {
  // Civil date to a day number (proleptic Gregorian calendar).
  int64_t y = date >> 16;
  const int64_t m = (date >> 8) & 0xFF;
  const int64_t d = date & 0xFF;
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// ---- life -----------------------------------------------------------------------------------

CMultimediaCache::CMultimediaCache() {
  m_nFileCounter = platform::GetProfileInt(kCounterSection, kCounterKey, -1);
}

CMultimediaCache::~CMultimediaCache() {
  CloseIndexFile();
  platform::WriteProfileInt(kCounterSection, kCounterKey, m_nFileCounter);
}

void CMultimediaCache::SetCacheDir(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  m_strCacheDir = f;
}

std::vector<CMultimediaCache*> CMultimediaCache::OpenCaches() {
  std::lock_guard<std::mutex> lock(HookMutex());
  return OpenRegistry();
}

void CMultimediaCache::CloseIndexFile() {
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    std::erase(OpenRegistry(), this);
  }
  // Closing the descriptor lets go of the lock with it.
  m_file.Close();
  m_nLockDepth = 0;
  m_bLoaded = false;
}

// ---- locking --------------------------------------------------------------------------------

namespace {

bool TryLockRange(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

bool CMultimediaCache::TryLockFile(short type) const {
  // Far more than the index can ever hold (2^31 entries of 520 bytes).
  return TryLockRange(m_file.GetHandle(), type, 0, static_cast<off_t>(kMMCacheIndexLockSpan));
}

bool CMultimediaCache::TryLockPresence(short type) const {
  return TryLockRange(m_file.GetHandle(), type, static_cast<off_t>(kMMCacheIndexLockSpan), 1);
}

bool CMultimediaCache::ClaimPresence(bool& alone) {
  // Taken only under the index lock, and other copies take it for themselves only under that
  // lock too: the shared lock is never refused.
  alone = TryLockPresence(F_WRLCK);
  return TryLockPresence(F_RDLCK);
}

bool CMultimediaCache::AloneInCache() const {
  // Turning a shared lock into a sole one either happens whole or leaves the shared one held.
  const bool alone = TryLockPresence(F_WRLCK);
  if (alone) TryLockPresence(F_RDLCK);
  return alone;
}

BOOL CMultimediaCache::TryLock() {
  if (m_nLockDepth > 0) {
    ++m_nLockDepth;
    return 1;
  }
  if (!m_file.IsOpen() || !TryLockFile(F_WRLCK)) return 0;
  m_nLockDepth = 1;
  Trace("Cache Locked");
  if (m_bLoaded) {
    // Another copy may have changed the index since this one last held the lock.
    MMCacheHeader header;
    std::vector<MMCacheEntry> entries;
    if (ReadIndex(header, entries) == ReadResult::ok) {
      m_header = header;
      m_entries = std::move(entries);
    }
  }
  return 1;
}

bool CMultimediaCache::AskRetryLock() {
  return AppMessageBox(kMsgCantLock, "Can't Lock Cache File", platform::kMbRetryCancel) == platform::kIdRetry;
}

BOOL CMultimediaCache::Lock() {
  int failures = 0;
  for (;;) {
    // Also when the wait ran other work of this program that took the lock meanwhile.
    if (TryLock()) return 1;
    if (!m_file.IsOpen()) return 0;
    if (++failures % kMMCacheLockAttempts == 0) {
      if (!AskRetryLock()) return 0;
      continue;
    }
    Wait(kMMCacheRetryMs);
  }
}

BOOL CMultimediaCache::Unlock() {
  if (m_nLockDepth > 0) --m_nLockDepth;
  if (m_nLockDepth > 0) return 1;
  if (!m_file.IsOpen()) return 1;  // the lock went with the descriptor
  for (int i = 0; i < kMMCacheUnlockAttempts; ++i) {
    if (TryLockFile(F_UNLCK)) {
      Trace("Cache Unlocked");
      return 1;
    }
    Wait(kMMCacheRetryMs);
  }
  return 0;
}

// ---- reading and writing the index ----------------------------------------------------------

BOOL CMultimediaCache::ReadHeader(MMCacheHeader& header) const {
  char bytes[kMMCacheHeaderSize];
  if (m_file.ReadAt(0, bytes, sizeof bytes) != sizeof bytes) return 0;
  return MMCacheHeader::Decode(bytes, sizeof bytes, header) ? 1 : 0;
}

BOOL CMultimediaCache::ReadCheckedHeader(MMCacheHeader& header) const {
  if (!ReadHeader(header)) return TraceDamage(0, nullptr, kMMCacheHeaderSize);
  if (!header.MagicMatches()) return TraceDamage(0, "magic text differs");
  return 1;
}

BOOL CMultimediaCache::TraceDamage(size_t at, const char* reason, size_t need) const {
  Trace("CMultimediaCache: index %s damaged at %s", m_file.GetFilePath().c_str(),
        corvane::DamageWhereInFile(static_cast<size_t>(m_file.GetLength()), at, reason, need).c_str());
  return 0;
}

CMultimediaCache::ReadResult CMultimediaCache::ReadIndex(MMCacheHeader& header,
                                                         std::vector<MMCacheEntry>& entries) const {
  if (!ReadCheckedHeader(header)) return ReadResult::badHeader;
  const uint64_t length = m_file.GetLength();
  // The count follows the four bytes of the magic text.
  constexpr size_t kCountAt = sizeof header.magic;
  if (header.count < 0 || length < kMMCacheHeaderSize) {
    TraceDamage(kCountAt, "negative entry count");
    return ReadResult::badLength;
  }
  const uint64_t body = length - kMMCacheHeaderSize;
  const uint64_t whole = body / kMMCacheEntrySize;
  // An index left by a player of the earlier layout (entries without their build) is read as it
  // is: its clips are copied again, and the folder beside the course stays usable.
  const bool earlier = header.count > 0 && body == static_cast<uint64_t>(header.count) * kMMCacheEarlierEntrySize;
  const size_t entrySize = earlier ? kMMCacheEarlierEntrySize : kMMCacheEntrySize;
  if (!earlier && (body % kMMCacheEntrySize != 0 || whole != static_cast<uint64_t>(header.count))) {
    // Fewer whole entries than counted, or a torn one behind them: where the file ends too early.
    if (whole > static_cast<uint64_t>(header.count))
      TraceDamage(kCountAt, "entry count smaller than the entries");
    else
      TraceDamage(kMMCacheHeaderSize + static_cast<size_t>(whole) * kMMCacheEntrySize, nullptr, kMMCacheEntrySize);
    return ReadResult::badLength;
  }
  try {
    std::string bytes(static_cast<size_t>(body), '\0');
    if (m_file.ReadAt(kMMCacheHeaderSize, bytes.data(), bytes.size()) != bytes.size()) {
      TraceDamage(kMMCacheHeaderSize, "entries could not be read");
      return ReadResult::shortEntries;
    }
    entries.clear();
    entries.reserve(static_cast<size_t>(header.count));
    for (size_t off = 0; off < bytes.size(); off += entrySize) {
      MMCacheEntry e;
      if (!MMCacheEntry::Decode(bytes.data() + off, entrySize, e)) return ReadResult::shortEntries;
      // A path too long for its field was stored as the file's name in the cache folder.
      if (e.cachePath.find('/') == std::string::npos && IsCacheFileName(e.cachePath))
        e.cachePath = JoinFolder(m_strCacheDir, e.cachePath);
      entries.push_back(std::move(e));
    }
  } catch (const std::bad_alloc&) {
    return ReadResult::shortEntries;
  }
  return ReadResult::ok;
}

void CMultimediaCache::FatalWriteError() {
  AppMessageBox(kMsgFatalWrite, "CMultimediaCache: Error: Unexpected fatal error", platform::kMbOk);
  m_entries.clear();
  m_header = MMCacheHeader();
  CloseIndexFile();
}

BOOL CMultimediaCache::WriteHeader() {
  const std::string bytes = m_header.Encode();
  if (m_file.WriteAt(0, bytes.data(), bytes.size()) != bytes.size() || !m_file.Flush()) {
    FatalWriteError();
    return 0;
  }
  return 1;
}

BOOL CMultimediaCache::WriteIndex() {
  m_header.count = static_cast<int32_t>(m_entries.size());
  std::string bytes = m_header.Encode();
  for (const MMCacheEntry& e : m_entries) {
    if (e.cachePath.size() < kMMCacheNameSize || !IsCacheFilePath(e.cachePath)) {
      bytes += e.Encode();
      continue;
    }
    // A deep folder's path does not fit the field; the file is in this cache's folder, so its
    // name says where it is.
    MMCacheEntry inFolder = e;
    inFolder.cachePath = e.cachePath.substr(e.cachePath.rfind('/') + 1);
    bytes += inFolder.Encode();
  }
  if (!m_file.IsOpen() || !m_file.SetLength(0) || m_file.WriteAt(0, bytes.data(), bytes.size()) != bytes.size() ||
      !m_file.Flush()) {
    FatalWriteError();
    return 0;
  }
  return 1;
}

// ---- creating, opening, closing -------------------------------------------------------------

BOOL CMultimediaCache::Create(const std::string& indexPath) {
  if (m_file.IsOpen() || indexPath.empty()) return 0;
  int fd = ::open(indexPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  const std::string bytes = MMCacheHeader().Encode();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != bytes.size() || !closed) {
    AppMessageBox(kMsgCantWriteHeader, "Can't write cache header.", platform::kMbOk | platform::kMbIconStop);
    ::unlink(indexPath.c_str());
    return 0;
  }
  Trace("Cache Created");
  return 1;
}

BOOL CMultimediaCache::Open(const std::string& indexPath) { return OpenIndex(indexPath, true) == 1 ? 1 : 0; }

int CMultimediaCache::TryOpen(const std::string& indexPath) { return OpenIndex(indexPath, false); }

int CMultimediaCache::OpenIndex(const std::string& indexPath, bool wait) {
  if (m_file.IsOpen()) return 0;
  if (!m_file.Open(indexPath, CFile::modeReadWrite)) return 0;
  if (!(wait ? Lock() : TryLock())) {
    CloseIndexFile();
    return wait ? 0 : kOpenBusy;
  }
  Trace("Cache Opened");
  auto fail = [this] {
    Unlock();
    CloseIndexFile();
    m_entries.clear();
    m_header = MMCacheHeader();
    return 0;
  };
  MMCacheHeader header;
  if (!ReadCheckedHeader(header)) return fail();
  // A last copy that closed while this one waited for the lock has deleted the file this
  // descriptor holds; counting in there would count into nothing.
  if (!PathHoldsFile(indexPath, m_file.GetHandle())) {
    Trace("Cache Index Gone");
    return fail();
  }
  // The whole index is checked before this copy counts itself in, so a damaged file keeps its count.
  if (!Load()) return fail();
  // Nothing is removed or counted in a folder that is not the cache's alone.
  if (m_bOwnFolderOnly && !HoldsOnlyOwnFiles()) {
    Trace("Cache Folder Holds Other Files: %s", m_strCacheDir.c_str());
    return fail();
  }
  bool alone = false;
  if (!ClaimPresence(alone)) return fail();
  // Counts left by copies that were killed say nothing once no other copy runs.
  if (alone && m_header.openCount != 0) {
    Trace("Cache Open Count %d Left By Copies No Longer Running", static_cast<int>(m_header.openCount));
    m_header.openCount = 0;
  }
  ++m_header.openCount;
  if (!WriteHeader()) return 0;
  Trace("Cache Open Count = %u", static_cast<unsigned>(m_header.openCount));
  m_strIndexPath = indexPath;
  m_bLoaded = true;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    OpenRegistry().push_back(this);
  }
  // Still under the lock: no other copy lists a file meanwhile.
  RemoveOrphanedParts();
  Unlock();
  return 1;
}

BOOL CMultimediaCache::Load() {
  if (!Lock()) return 0;
  MMCacheHeader header;
  std::vector<MMCacheEntry> entries;
  if (ReadIndex(header, entries) != ReadResult::ok) {
    Unlock();
    return 0;
  }
  m_header = header;
  m_entries = std::move(entries);
  Trace("Cache Loaded");
  Unlock();
  return 1;
}

BOOL CMultimediaCache::Close(BOOL deleteWhenLast) {
  if (!m_file.IsOpen()) return 0;
  if (!Lock()) {
    CloseIndexFile();
    m_entries.clear();
    return 0;
  }
  MMCacheHeader header;
  if (ReadHeader(header)) m_header = header;
  // The count of the copies still running: none when no other copy holds the index open (even
  // if killed copies left theirs in the header), at least one while another does.
  const bool last = AloneInCache();
  m_header.openCount = last ? 0 : std::max<int32_t>(m_header.openCount - 1, 1);
  if (!WriteHeader()) return 0;
  // A copy killed while this one ran left its half copy; nobody opens the cache after the last
  // one, so it goes now or it keeps the folder until the next run. The last copy's own half
  // copies go too: it closes its caches only when it ends, or when its course closed, and a copy
  // cut short by a display that went away is never finished.
  RemoveParts(last);
  Trace("Cache Open Count = %u", static_cast<unsigned>(m_header.openCount));
  if (last && deleteWhenLast) {
    // Still under the lock: a copy opening meanwhile finds the file gone and makes a new one.
    Clear();
    if (m_file.IsOpen()) ::unlink(m_strIndexPath.c_str());
    Trace("Cache Closed");
  }
  Unlock();
  CloseIndexFile();
  m_entries.clear();
  return 1;
}

// ---- names ----------------------------------------------------------------------------------

bool CMultimediaCache::IsCacheFileName(const std::string& name) {
  if (name.empty() || name == "." || name == kMMCacheIndexName) return false;
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

void CMultimediaCache::MakeCacheName(const std::string& source, std::string& cachePath) const {
  // The players and the desktop read the cache file by its name: the name the desktop shows.
  std::string name = platform::Cp1252ToUtf8(source);
  if (size_t colon = name.find(':'); colon != std::string::npos && colon > 0) name.erase(colon, 1);
  for (char& c : name)
    if (c == '\\' || c == '/' || c == '\0') c = '_';
  for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..", at + 2)) name.replace(at, 2, "__");
  if (name.empty() || name == ".") name = "_";
  if (name == kMMCacheIndexName) name = "_" + name;
  if (name.size() > kMMCacheFileNameMax) {
    // Accented letters take two or three bytes each in the name the desktop shows, so a long
    // sub-file name can pass the file system's longest name. Its middle gives way to a number
    // taken from the whole name, and the extension stays for the players that go by it.
    uint32_t hash = 2166136261u;  // 32-bit FNV-1a
    for (unsigned char c : source) hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    const size_t dot = name.rfind('.');
    std::string extension = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : std::string();
    size_t keep = kMMCacheFileNameMax - extension.size() - std::strlen(mark);
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep) + mark + extension;
  }
  cachePath = JoinFolder(m_strCacheDir, name);
}

bool CMultimediaCache::IsCacheFilePath(const std::string& path) const {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  if (!IsCacheFileName(path.substr(slash + 1))) return false;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  return dir == m_strCacheDir || SameFile(dir, m_strCacheDir);
}

int CMultimediaCache::DeleteCacheFile(const std::string& cachePath) {
  if (!IsCacheFilePath(cachePath)) {
    Trace("Cache Entry Not Ours: %s", cachePath.c_str());
    return -1;
  }
  // Unlinked relative to the folder itself: the name cannot lead anywhere else.
  int dir = ::open(m_strCacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  const std::string name = cachePath.substr(cachePath.rfind('/') + 1);
  const int rc = ::unlinkat(dir, name.c_str(), 0);
  ::close(dir);
  return rc == 0 ? 1 : 0;
}

int CMultimediaCache::FindByCachePath(const std::string& cachePath) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].cachePath == cachePath) return static_cast<int>(i);
  return -1;
}

std::string CMultimediaCache::MakePartName(const std::string& cachePath, int pid, unsigned number,
                                           const std::string& host) {
  const std::string tail =
      ".part" + std::to_string(pid) + "-" + std::to_string(number) + (host.empty() ? std::string() : "@" + host);
  // A cache name near the file system's longest leaves no room for the tail: its end gives way,
  // cut where a character starts.
  const size_t slash = cachePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t keep = cachePath.size() - nameStart;
  if (keep + tail.size() > kMMCacheFileNameMax) {
    keep = kMMCacheFileNameMax - tail.size();
    while (keep > 1 && (static_cast<unsigned char>(cachePath[nameStart + keep]) & 0xC0) == 0x80) --keep;
  }
  return cachePath.substr(0, nameStart + keep) + tail;
}

std::string CMultimediaCache::MakeWriterPartName(const std::string& cachePath, unsigned number) {
  return MakePartName(cachePath, static_cast<int>(::getpid()), number, ThisHostTag());
}

std::string CMultimediaCache::ThisHostTag() {
  // Asked every time: a process may be moved into other namespaces after it started.
  std::string identity;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) identity += host;
  identity += '\0';
  if (FILE* boot = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
    char id[64] = {};
    if (std::fgets(id, sizeof id, boot)) identity += id;
    std::fclose(boot);
  }
  identity += '\0';
  struct stat st {};
  if (::stat("/proc/self/ns/pid", &st) == 0)
    identity += std::to_string(static_cast<uint64_t>(st.st_dev)) + ":" + std::to_string(static_cast<uint64_t>(st.st_ino));
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : identity) hash = (hash ^ c) * 1099511628211ull;
  std::string tag;
  for (int shift = 56; shift >= 0; shift -= 8) ascii::AppendHex(tag, static_cast<unsigned char>(hash >> shift), ascii::kHexLower);
  return tag;
}

bool CMultimediaCache::ParsePartName(const std::string& name, int& pid) {
  std::string host;
  return ParsePartName(name, pid, host);
}

bool CMultimediaCache::ParsePartName(const std::string& name, int& pid, std::string& host) {
  if (!IsCacheFileName(name)) return false;
  const size_t at = name.rfind(".part");
  if (at == std::string::npos || at == 0) return false;
  const size_t dash = name.find('-', at);
  if (dash == std::string::npos) return false;
  const std::string digits = name.substr(at + 5, dash - at - 5);
  std::string number = name.substr(dash + 1);
  std::string writerHost;
  if (const size_t mark = number.find('@'); mark != std::string::npos) {
    writerHost = number.substr(mark + 1);
    number.resize(mark);
    if (writerHost.size() != 16 || writerHost.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  }
  auto allDigits = [](const std::string& text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!allDigits(digits, 9) || !allDigits(number, 10)) return false;
  const int value = std::stoi(digits);
  if (value <= 0) return false;
  pid = value;
  host = writerHost;
  return true;
}

int CMultimediaCache::RemoveOrphanedParts() { return RemoveParts(false); }

bool CMultimediaCache::IsPartWriterGone(int pid, int64_t written) { return WriterIsGone(pid, written); }

bool CMultimediaCache::IsPartWriterGone(int pid, const std::string& host, int64_t written, int64_t now) {
  if (host.empty() || host == ThisHostTag()) return WriterIsGone(pid, written);
  return now - written > kMMCacheOtherHostPartIdleSeconds;
}

int CMultimediaCache::RemoveParts(bool ownToo) {
  int dir = ::open(m_strCacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return 0;
  }
  const std::string thisHost = ThisHostTag();
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<std::string> orphans;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    int pid = 0;
    std::string host;
    if (!ParsePartName(name, pid, host)) continue;
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool own = (host.empty() || host == thisHost) && pid == static_cast<int>(::getpid());
    if ((ownToo && own) || IsPartWriterGone(pid, host, st.st_mtime, now)) orphans.push_back(name);
  }
  int removed = 0;
  for (const std::string& name : orphans) {
    if (::unlinkat(dir, name.c_str(), 0) != 0) continue;
    ++removed;
    Trace("Cache Half Copy Removed: %s", name.c_str());
  }
  ::closedir(listing);
  return removed;
}

std::string CMultimediaCache::MakeCounterName(int32_t counter) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X.cch", static_cast<unsigned>(counter));
  return name;
}

// ---- lookups and changes --------------------------------------------------------------------

BOOL CMultimediaCache::IsCached(const std::string& source) const {
  std::string cachePath;
  MakeCacheName(source, cachePath);
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const MMCacheEntry& e) { return e.cachePath == cachePath && e.sourceName == source; })
             ? 1
             : 0;
}

BOOL CMultimediaCache::IsCached(const std::string& source, const MMCacheBuild& build) const {
  std::string cachePath;
  MakeCacheName(source, cachePath);
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const MMCacheEntry& e) {
                       return e.cachePath == cachePath && e.sourceName == source && e.build == build;
                     })
             ? 1
             : 0;
}

bool CMultimediaCache::IsListedForOther(const std::string& source, const std::string& cachePath) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const MMCacheEntry& e) { return e.cachePath == cachePath && e.sourceName != source; });
}

bool CMultimediaCache::HoldsOnlyOwnFiles() const {
  int dir = ::open(m_strCacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return false;
  }
  bool own = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    int pid = 0;
    // Only plain files of the cache's making: its index, half copies and the files it lists.
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(), [&](const MMCacheEntry& e) {
      return IsCacheFilePath(e.cachePath) && e.cachePath.substr(e.cachePath.rfind('/') + 1) == name;
    });
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        !(name == kMMCacheIndexName || ParsePartName(name, pid) || listed)) {
      own = false;
      break;
    }
  }
  ::closedir(listing);
  return own;
}

BOOL CMultimediaCache::GetCachedFile(const std::string& source, std::string& cachePath, BOOL copy,
                                     const MMCacheBuild& build) {
  if (!Lock()) return 0;
  ++m_nFileCounter;
  // An entry for this source that names some other file was left by a run that named the cache
  // folder otherwise (from another working folder): its name leads nowhere now, so the entry goes
  // and the source is cached afresh under this cache's own name. Its file is not this cache's to
  // delete.
  std::string ownName;
  MakeCacheName(source, ownName);
  std::erase_if(m_entries, [&](const MMCacheEntry& e) { return e.sourceName == source && e.cachePath != ownName; });
  for (MMCacheEntry& e : m_entries) {
    if (e.sourceName != source) continue;
    ++e.useCount;
    e.date = Today();
    e.build = build;
    cachePath = e.cachePath;
    Trace("Cache File Found");
    // Written at once: the next lock reads the index again.
    const BOOL ok = WriteIndex();
    Unlock();
    return ok;
  }
  cachePath = ownName;
  if (source.size() >= kMMCacheNameSize || cachePath.size() - cachePath.rfind('/') - 1 >= kMMCacheNameSize) {
    Trace("Cache Name Too Long: %s", cachePath.c_str());
    Unlock();
    return 0;
  }
  MMCacheEntry e;
  e.useCount = 1;
  e.date = Today();
  e.sourceName = source;
  e.cachePath = cachePath;
  e.build = build;
  m_entries.push_back(std::move(e));
  Trace("Cache File Added");
  if (!WriteIndex()) {
    Unlock();
    return 0;
  }
  if (copy && !CopyDiskFile(cachePath, source)) {
    m_entries.pop_back();
    WriteIndex();
    Unlock();
    return 0;
  }
  Unlock();
  return 1;
}

void CMultimediaCache::Clear() {
  const bool locked = m_file.IsOpen() && Lock();
  Trace("Cache Cleared");
  for (const MMCacheEntry& e : m_entries)
    if (DeleteCacheFile(e.cachePath) == 0)
      AppMessageBoxF(kMsgCantDelete, platform::kMbOk | platform::kMbIconExclamation, "Can't delete : %s",
                     e.cachePath.c_str());
  m_entries.clear();
  m_header.count = 0;
  m_header.openCount = 0;
  m_nFileCounter = -1;
  if (locked) {
    WriteIndex();
    Unlock();
  }
}

BOOL CMultimediaCache::Remove(const std::string& cachePath) {
  if (!Lock()) return 0;
  const int i = FindByCachePath(cachePath);
  if (i < 0) {
    Unlock();
    return 0;
  }
  m_entries.erase(m_entries.begin() + i);
  BOOL ok = WriteIndex();
  if (DeleteCacheFile(cachePath) != 1) ok = 0;
  Unlock();
  return ok;
}

BOOL CMultimediaCache::Purge(int64_t limit, int64_t margin, int maxAgeDays) {
  if (!Lock()) return 0;
  auto sizeOf = [this](const MMCacheEntry& e, int64_t& size) {
    struct stat st {};
    if (!IsCacheFilePath(e.cachePath) || ::stat(e.cachePath.c_str(), &st) != 0) return false;
    size = static_cast<int64_t>(st.st_size);
    return true;
  };
  const int64_t today = DateToDays(Today());
  int64_t total = 0;
  for (size_t i = 0; i < m_entries.size();) {
    MMCacheEntry& e = m_entries[i];
    if (today - DateToDays(e.date) > maxAgeDays) e.useCount = 0;
    int64_t size = 0;
    if (sizeOf(e, size)) {
      total += size;
      ++i;
    } else {
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (total >= limit) {
    if (m_entries.size() == 1) {
      DeleteCacheFile(m_entries.front().cachePath);
      m_entries.clear();
    } else {
      std::stable_sort(m_entries.begin(), m_entries.end(),
                       [](const MMCacheEntry& a, const MMCacheEntry& b) { return a.useCount < b.useCount; });
      while (total > limit - margin && !m_entries.empty()) {
        int64_t size = 0;
        if (sizeOf(m_entries.front(), size)) total -= size;
        DeleteCacheFile(m_entries.front().cachePath);
        m_entries.erase(m_entries.begin());
      }
    }
  }
  const BOOL ok = WriteIndex();
  Unlock();
  return ok;
}

BOOL CMultimediaCache::CopyDiskFile(const std::string& destination, const std::string& source) {
  CFile in;
  if (!in.Open(source, CFile::modeRead)) return 0;
  CFile out;
  if (!out.Open(destination, CFile::modeCreate | CFile::modeWrite)) return 0;
  auto fail = [&] {
    out.Close();
    ::unlink(destination.c_str());
    return 0;
  };
  std::vector<char> buffer;
  try {
    buffer.resize(kCopyBlock);
  } catch (const std::bad_alloc&) {
    return fail();
  }
  const uint64_t length = in.GetLength();
  const uint64_t blocks = length / kCopyBlock;
  const size_t last = static_cast<size_t>(length % kCopyBlock);
  for (uint64_t b = 0; b <= blocks; ++b) {
    const size_t n = b < blocks ? kCopyBlock : last;
    if (n == 0) break;
    if (in.Read(buffer.data(), n) != n || out.Write(buffer.data(), n) != n) return fail();
  }
  return 1;
}
