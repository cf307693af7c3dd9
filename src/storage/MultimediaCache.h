#pragma once
// The disk cache of media extracted from the open course. Players and viewers of the system need
// ordinary disk files, so videos, MIDI music and documents are copied out of the course into a
// folder next to it. The index "mmcache.idx" in that folder lists what was copied: for each item
// the sub-file it came from, the cache file, a use count, the date of last use and the build of
// the course the copy was made from. A course rebuilt at the same path has sub-files of the same
// names; only the build tells its clips from the old ones.
//
// Several copies of the program may share one cache (the same course opened twice). Every change
// of the index happens while the whole index file is locked; the lock is an open-file-description
// lock, so it belongs to this object's descriptor alone and closing some other descriptor of the
// same file never drops it. The index is read again whenever the lock is taken, so what one copy
// adds or counts is never overwritten by another copy's stale view of the file.
//
// A copy that is killed never counts itself out, so the header's count can stay above the copies
// really running. Each copy that has the index open therefore also holds a shared lock on one byte
// far behind anything the index can hold, for as long as it has the index open; the kernel drops
// it with the copy. A copy that can take that byte for itself alone is the only one running: it
// counts from 0 when it opens, and clears the cache when it closes.
//
// Cache files are named from sub-file names, which come from the course: a name is flattened to
// one plain file name inside the cache folder, and only files inside the folder whose names the
// cache could have made are ever deleted, whatever an index lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "storage/File.h"

inline constexpr char kMMCacheIndexName[] = "mmcache.idx";
inline constexpr size_t kMMCacheHeaderSize = 12;
inline constexpr size_t kMMCacheBuildSize = 48;
inline constexpr size_t kMMCacheEntrySize = 520 + kMMCacheBuildSize;
// Entries as players before the build was recorded wrote them; still read.
inline constexpr size_t kMMCacheEarlierEntrySize = 520;
inline constexpr size_t kMMCacheNameSize = 256;  // each stored name with its terminating zero
// The longest file name the file systems take; cache and half-copy names are kept within it.
inline constexpr size_t kMMCacheFileNameMax = 255;
inline constexpr int kMMCacheLockAttempts = 600;
inline constexpr int kMMCacheUnlockAttempts = 1200;
inline constexpr int kMMCacheRetryMs = 100;
// A half copy of another computer's player is taken for abandoned only once it has not changed
// for this long: its writer's process id tells nothing on this computer.
inline constexpr int kMMCacheOtherHostPartIdleSeconds = 600;
// The index lock covers this many bytes from the start; the byte at this offset is the one each
// open copy holds shared.
inline constexpr int64_t kMMCacheIndexLockSpan = int64_t{1} << 62;

// The 12-byte header of the index: "mmC" and a zero, the entry count, the number of program
// copies that have the index open.
struct MMCacheHeader {
  char magic[4] = {'m', 'm', 'C', '\0'};
  int32_t count = 0;
  int32_t openCount = 0;

  bool MagicMatches() const;
  std::string Encode() const;
  // False when fewer than 12 bytes are given.
  static bool Decode(const void* data, size_t size, MMCacheHeader& out);
};

// What makes one build of a course's sub-file: the course file as the file system knows it (it
// changes with every rebuild, in place or as a new file, unpacked or copied with its times kept)
// and the sub-file's place, length and time in the course's directory (whole seconds: two builds
// in one second share it). The course's directory keeps no check value of a sub-file's bytes. All
// zero for a source that is not a course's sub-file.
struct MMCacheBuild {
  uint64_t courseDevice = 0;
  uint64_t courseInode = 0;
  int64_t courseSize = 0;
  int64_t courseTimeNs = 0;  // the course file's change time (ctime), in nanoseconds since 1970
  int32_t slot = 0;
  int32_t length = 0;
  int32_t time = 0;
  int32_t record = 0;

  bool operator==(const MMCacheBuild&) const = default;
};

// One entry: the use count, the date, two names of 256 bytes each and the 48-byte build.
struct MMCacheEntry {
  int32_t useCount = 0;     // 1 when added, +1 per hit; 0 marks an entry expired by a purge
  int32_t date = 0;         // year * 65536 + month * 256 + day, local time
  std::string sourceName;   // the sub-file (or path) the item came from
  std::string cachePath;    // the cache file's full path
  MMCacheBuild build;

  std::string Encode() const;
  // 520 bytes give an entry of the earlier layout, whose build matches none.
  static bool Decode(const void* data, size_t size, MMCacheEntry& out);
};

class CMultimediaCache {
 public:
  // Reads the file counter from the profile (Config/FileCounter).
  CMultimediaCache();
  // Closes the index file when it is open (without counting this copy out) and writes the file
  // counter back.
  ~CMultimediaCache();
  CMultimediaCache(const CMultimediaCache&) = delete;
  CMultimediaCache& operator=(const CMultimediaCache&) = delete;

  // The folder the cache files go to ("./cache" until set); trailing separators are dropped.
  void SetCacheDir(const std::string& folder);
  const std::string& GetCacheDir() const { return m_strCacheDir; }

  // A new index holding only an empty header. Fails when a file exists at the path already, when
  // this cache has an index open, or when the file cannot be created.
  BOOL Create(const std::string& indexPath);
  // Opens the index, counts this copy in and loads the entries. Fails for a damaged index, and
  // for one that was deleted or replaced while this copy waited for its lock (a last copy
  // closing at that moment), so that the caller makes a fresh one.
  BOOL Open(const std::string& indexPath);
  // Open without waiting for the lock: kOpenBusy (and nothing kept open) while another copy of
  // the program holds it, else as Open.
  static constexpr int kOpenBusy = -1;
  int TryOpen(const std::string& indexPath);
  // Counts this copy out. The last copy out with the flag set clears the cache and deletes the
  // index, all before it lets go of the lock. The last copy is the one no other running copy
  // holds the index open beside, whatever count the header shows. Every copy out removes the
  // half copies of writers that are gone (RemoveOrphanedParts), as an opening copy does; the
  // last one its own half copies too.
  BOOL Close(BOOL deleteWhenLast);
  // Reads the header and the entries; the file must be exactly 12 + count * 520 bytes long.
  BOOL Load();

  // The cache file of a source name: the name with its first ":" removed when it stands after
  // the first character, every "\" and "/" turned into "_" and every ".." into "__", in the cache
  // folder. The result is always one plain file name inside the folder, of at most 255 bytes: a
  // longer one keeps its start and extension around a number taken from the source name.
  void MakeCacheName(const std::string& source, std::string& cachePath) const;
  // True when an entry of this very source holds the cache path that MakeCacheName gives for it:
  // a file another source's name flattens to is never taken for this one.
  BOOL IsCached(const std::string& source) const;
  // The same for the given build of the source only: a copy of another build is not this one's.
  BOOL IsCached(const std::string& source, const MMCacheBuild& build) const;
  // True when an entry of some other source holds this cache path.
  bool IsListedForOther(const std::string& source, const std::string& cachePath) const;
  // A hit raises the use count and renews the date; a miss adds an entry, and with the copy flag
  // copies the source as a disk file to the cache path. The index is locked throughout and
  // written back. Fails when the names do not fit the index or the index cannot be written.
  // The entry keeps the build given, which is that of the file now at the cache path.
  BOOL GetCachedFile(const std::string& source, std::string& cachePath, BOOL copy,
                     const MMCacheBuild& build = MMCacheBuild());

  // The whole-file lock, counted for nested use. A lock held by another copy is tried every
  // 100 ms; after 600 failed attempts the user is asked "Can't Lock Cache File" (Retry, Cancel).
  BOOL Lock();
  BOOL Unlock();
  // Takes the lock as Lock does when it is free (or held by this object already); otherwise 0
  // at once, without waiting or asking.
  BOOL TryLock();
  // "Can't Lock Cache File" (Retry, Cancel), asked after kMMCacheLockAttempts failed attempts:
  // true for Retry.
  static bool AskRetryLock();

  // Deletes every cache file and empties the index.
  void Clear();
  // Nothing in the player calls these two.
  BOOL Remove(const std::string& cachePath);
  BOOL Purge(int64_t limit, int64_t margin, int maxAgeDays);

  // Copies one disk file in 64 KB blocks; a failed copy leaves no destination behind.
  static BOOL CopyDiskFile(const std::string& destination, const std::string& source);
  // The name a copy under way writes to before its file takes the cache name: the cache path,
  // ".part", the writer's process id, "-", a number of the writer's own and, when given, "@" and
  // the writer's computer (ThisHostTag); the cache name is cut short so that the whole name stays
  // within 255 bytes.
  static std::string MakePartName(const std::string& cachePath, int pid, unsigned number,
                                  const std::string& host = std::string());
  // The name this process writes a copy under way to: its own process id and computer.
  static std::string MakeWriterPartName(const std::string& cachePath, unsigned number);
  // Sixteen hexadecimal digits that tell this computer from any other that shares a cache folder
  // (over a network share): taken from the host name, this boot of the system and the space of
  // process ids this process lives in, since a process id means something only within that.
  static std::string ThisHostTag();
  // The writer's process id (and computer, "" for a name without one) of such a file name
  // (without its folder); false for any other name.
  static bool ParsePartName(const std::string& name, int& pid);
  static bool ParsePartName(const std::string& name, int& pid, std::string& host);
  // Removes the half copies in the cache folder whose writers are gone: killed before they
  // finished, or ended long ago with their process id given to a process started since the half
  // copy was last written. A half copy of another computer's writer goes only once it has not
  // changed for kMMCacheOtherHostPartIdleSeconds. A half copy whose writer may still be at work
  // stays. The number removed.
  int RemoveOrphanedParts();
  // The same, and with `ownToo` also this process's own half copies.
  int RemoveParts(bool ownToo);
  // Whether the writer of a half copy last written at `written` (seconds since 1970) is gone: no
  // process has its id, or the process that has it now started after. When in doubt, it is not.
  static bool IsPartWriterGone(int pid, int64_t written);
  // The same for a writer on `host` ("" for a name without one, taken for this computer's): on
  // another computer, gone once the half copy has not changed for the idle time at `now`.
  static bool IsPartWriterGone(int pid, const std::string& host, int64_t written, int64_t now);
  // "%08X.cch" of a counter value.
  static std::string MakeCounterName(int32_t counter);

  // Whether a file name is one the cache could have made (a plain name, no separators, no "..",
  // not the index's own name).
  static bool IsCacheFileName(const std::string& name);
  // Whether a path names such a file directly inside the cache folder (the folder compared by
  // identity when it exists, by spelling otherwise).
  bool IsCacheFilePath(const std::string& path) const;

  // Dates as the index stores them.
  static int32_t MakeDate(int year, int month, int day);
  static int32_t Today();
  // Days since 1970-01-01 of a stored date.
  static int64_t DateToDays(int32_t date);

  // What the program does between two attempts to take or release the lock; sleeping unless the
  // window layer installs something that keeps the interface alive. nullptr restores sleeping.
  using Waiter = std::function<void(int milliseconds)>;
  static void SetLockWaiter(Waiter waiter);
  // Where Today() takes the date from; nullptr restores the clock.
  using DateSource = std::function<int32_t()>;
  static void SetDateSource(DateSource source);

  // With this set, Open and TryOpen refuse (0, nothing kept open, nothing removed or counted) a
  // folder that holds anything besides the cache's own files: its index, half copies and the
  // files its entries list. A folder beside a course may be one of the author's own.
  void SetOwnFolderOnly(bool only) { m_bOwnFolderOnly = only; }
  // Whether the cache folder holds nothing but the cache's own files (asked under the lock).
  bool HoldsOnlyOwnFiles() const;

  // Every cache of this process whose index is open now.
  static std::vector<CMultimediaCache*> OpenCaches();

  BOOL IsOpen() const { return m_file.IsOpen() ? 1 : 0; }
  int GetLockDepth() const { return m_nLockDepth; }
  int32_t GetFileCounter() const { return m_nFileCounter; }
  const std::string& GetIndexPath() const { return m_strIndexPath; }
  const MMCacheHeader& GetHeader() const { return m_header; }
  const std::vector<MMCacheEntry>& GetEntries() const { return m_entries; }

 private:
  enum class ReadResult { ok, badHeader, badLength, shortEntries };
  // Each failure is traced with where the index file is damaged.
  ReadResult ReadIndex(MMCacheHeader& header, std::vector<MMCacheEntry>& entries) const;
  // The header, read whole and with its magic text; traced where it is not.
  BOOL ReadCheckedHeader(MMCacheHeader& header) const;
  // Traces the damage at offset at of the index file (as corvane::DamageWhereInFile); 0.
  BOOL TraceDamage(size_t at, const char* reason, size_t need = 0) const;
  BOOL ReadHeader(MMCacheHeader& header) const;
  BOOL WriteHeader();
  BOOL WriteIndex();
  void FatalWriteError();
  // Unlinks a cache file after checking that the cache could have made it: 1 when it is gone,
  // 0 when the delete failed, -1 when the path is not one of the cache's files (left alone).
  int DeleteCacheFile(const std::string& cachePath);
  int FindByCachePath(const std::string& cachePath) const;
  // The index lock (the first kMMCacheIndexLockSpan bytes) and the byte every open copy holds.
  bool TryLockFile(short type) const;
  bool TryLockPresence(short type) const;
  // Holds this copy's shared byte, and tells whether no other copy holds it; under the index lock.
  bool ClaimPresence(bool& alone);
  // Whether no other copy holds the byte; this copy keeps holding it shared.
  bool AloneInCache() const;
  // Open and TryOpen.
  int OpenIndex(const std::string& indexPath, bool wait);
  void CloseIndexFile();

  std::string m_strIndexPath;
  std::string m_strCacheDir = "./cache";
  CFile m_file;
  int m_nLockDepth = 0;
  bool m_bLoaded = false;  // the index was read whole; later locks read it again
  bool m_bOwnFolderOnly = false;
  std::vector<MMCacheEntry> m_entries;
  MMCacheHeader m_header;
  int32_t m_nFileCounter = -1;
};
