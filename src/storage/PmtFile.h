#pragma once
// The compound course file: a header, a slot table, a chain table and an array of equal-size
// sectors. Each named sub-file occupies one slot, whose entry is the first sector of its chain;
// the chain table links every sector to the next one of the same sub-file. One sub-file, the
// directory, holds a 320-byte record per named sub-file.
//
// CPmtFile is the whole file; CPmtSubfile is a handle on one named sub-file and also the cursor
// with which the directory is searched and enumerated.
//
// Everything read from the file is checked before it is used: a damaged header, short tables,
// chains that leave the table or run in circles and out-of-range slots make the affected
// operation fail; they never make it read outside its buffers or loop without end.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Bool.h"
#include "storage/File.h"

// Stored layout.
constexpr int kPmtHeaderSize = 96;
constexpr int kPmtMagicSize = 48;
// Where the header's geometry fields lie, for saying which one is damaged.
constexpr size_t kPmtSlotCountAt = 54;
constexpr size_t kPmtSectorCountAt = 58;
constexpr size_t kPmtSectorSizeAt = 62;
constexpr size_t kPmtDirectorySlotAt = 66;
constexpr int kPmtMagicCompared = 38;  // the text and its 0x1A
constexpr uint16_t kPmtVersion = 7;
constexpr int kPmtDirRecordSize = 320;
constexpr int kPmtNameSize = 256;
// The largest sector a course may have. Every sub-file takes at least one sector and every write
// fills whole sectors, so a larger one only ever comes from a damaged header.
constexpr int32_t kPmtMaxSectorSize = 16 * 1024 * 1024;
constexpr int kPmtMaxNameLength = kPmtNameSize - 1;
extern const char kPmtMagic[];  // "Vexanta Corvane Page Management Table" and 0x1A

// Chain table values.
constexpr int32_t kPmtFree = -1;
constexpr int32_t kPmtEndOfChain = -2;

// Directory record states.
constexpr int32_t kPmtStateEnd = 0;
constexpr int32_t kPmtStateLive = 1;
constexpr int32_t kPmtStateDeleted = 2;

// The 96-byte header, field by field.
struct PmtHeader {
  uint8_t magic[kPmtMagicSize] = {};
  uint16_t version = kPmtVersion;
  int32_t highestSector = 0;
  int32_t slotCount = 0;
  int32_t sectorCount = 0;
  int32_t sectorSize = 0;
  int32_t directorySlot = -1;
  int32_t requestedSectorCount = 0;
  int32_t requestedSectorSize = 0;
  int32_t reserved78 = 0;
  uint8_t flagByte = 0;
  uint8_t reserved83[13] = {};

  // A header for a new file: the magic text, version 7 and the given geometry.
  static PmtHeader ForNewFile(int32_t slots, int32_t sectors, int32_t sectorSize);
  std::string Encode() const;
  // False when fewer than 96 bytes are given.
  static bool Decode(const void* data, size_t size, PmtHeader& out);
  bool MagicMatches() const;
};

// One 320-byte directory record, kept as its stored bytes.
struct PmtDirRecord {
  enum Offset : int {
    kTag = 0,
    kName = 8,
    kUsage = 264,
    kSlot = 268,
    kLength = 272,
    kRecordNumber = 276,
    kState = 280,
    kReserved = 284,
    kTime = 288,
    kReservedTail = 292,
  };
  uint8_t bytes[kPmtDirRecordSize] = {};

  void Clear();
  int32_t Get(Offset field) const;
  void Set(Offset field, int32_t value);
  std::string Tag() const;
  void SetTag(const std::string& tag);  // exactly 8 characters, cut or NUL-padded
  // The name up to its NUL (all 256 bytes when there is none).
  std::string Name() const;
  // Writes the name and a NUL; the rest of the field keeps its bytes.
  void SetName(const std::string& name);

  // The record that a file's directory starts with, and the end record the writer puts
  // behind the last record it made.
  static PmtDirRecord Initial();
  static PmtDirRecord End(int32_t recordNumber);
};

// A position in a chain remembered between reads: the sector at chain index `index`.
struct PmtChainCursor {
  int32_t slot = -1;
  int32_t index = -1;
  int32_t sector = -1;
  uint64_t generation = 0;
};

class CPmtSubfile;

class CPmtFile {
 public:
  // Decides whether path is the program's own executable carrying a course. Returns 0 when it
  // is not; 1 when the first carried file was opened, with its offset in base; -1 when it could
  // not be opened, with that file's name in firstName.
  using AppendedCourseLocator = int (*)(const std::string& path, int64_t& base, std::string& firstName);
  static void SetAppendedCourseLocator(AppendedCourseLocator locator);

  // Copies a list of sub-files, each named by (source, destination), from one compound file
  // into another; the progress dialog of the application plugs in here. The default copies
  // without showing anything.
  using SubfileCopier = std::function<BOOL(const char* title, CPmtFile* source, CPmtFile* destination,
                                           const std::vector<std::pair<std::string, std::string>>& pairs)>;
  static void SetSubfileCopier(SubfileCopier copier);
  static BOOL CopySubfiles(CPmtFile* source, CPmtFile* destination,
                           const std::vector<std::pair<std::string, std::string>>& pairs);

  CPmtFile();
  ~CPmtFile();
  CPmtFile(const CPmtFile&) = delete;
  CPmtFile& operator=(const CPmtFile&) = delete;

  BOOL OpenFile(const std::string& path, BOOL writable);
  // Also refuses a course whose directory chain leaves the table or is not whole in the file.
  BOOL LoadTables();
  // After LoadTables: 1 when every sector in use lies whole in the file. A course cut short (a
  // download that stopped) fails, and the trace says where its bytes end.
  BOOL CheckSectorsInFile() const;
  // After LoadTables, for a course about to be shown: 1 when its directory is there and sound.
  // The directory's slot holds a chain whose first record is the directory's own, at least one
  // record is live, every record before the end is live or deleted; each live record names a
  // slot in use that no other record names, whose chain stays in the table, meets neither itself
  // nor another chain, ends with its end mark and has as many sectors as the record's length
  // needs; and every slot in use is the directory's or a live record's. A course that lost part
  // of its directory (a copy that kept its length but not its data) fails here, and the trace
  // says where. Walks each table once: the reads of the sub-files need no checks of their own.
  BOOL CheckDirectory() const;
  BOOL Close();
  BOOL Flush();
  void FlushFile();
  BOOL Create(const std::string& path, int32_t slots, int32_t sectors, int32_t sectorSize);
  BOOL ReadProfileGeometry(const std::string& path);

  uint32_t ReadSlot(int32_t slot, void* buffer, uint32_t count, uint64_t offset, PmtChainCursor* cursor = nullptr);
  uint32_t WriteSlot(int32_t slot, const void* buffer, uint32_t count, uint64_t offset,
                     PmtChainCursor* cursor = nullptr);
  BOOL ExtendSlot(int32_t slot, uint64_t bytes);
  BOOL Truncate(int32_t slot, uint64_t length);
  BOOL FreeChain(int32_t slot);
  // Sectors in the slot's chain; 0 for an empty slot or without tables, -1 when the chain
  // leaves the table or runs in a circle.
  int32_t GetChainLength(int32_t slot) const;
  // The bytes a read from the start of the slot's chain can get out of the disk file: whole
  // sectors up to the first one the file ends in. 0 for an empty slot, -1 for a broken chain.
  int64_t GetChainBytesInFile(int32_t slot) const;
  // Both of the above for a sub-file being opened: remembered per slot in a read-only file.
  // 0 when the slot is outside the table.
  BOOL GetSlotReach(int32_t slot, int32_t& length, int64_t& bytesInFile) const;

  BOOL CreateDirectory();
  BOOL WriteEndRecord(int32_t recordNumber);

  int32_t GetFreeSlotCount() const;
  int32_t GetFreeSectorCount() const;
  int64_t GetFreeBytes() const;
  int64_t GetCapacity() const;
  int32_t GetWastedSectors();
  BOOL RequestExpansion(int64_t bytesNeeded);
  BOOL Optimize(const std::string& path, BOOL autoGrow);
  std::vector<std::string> GetSubfileNames() const;

  // State.
  const PmtHeader& GetHeader() const { return m_header; }
  uint16_t GetStoredVersion() const { return m_storedVersion; }
  int32_t GetSlotEntry(int32_t slot) const;
  int32_t GetChainEntry(int32_t sector) const;
  BOOL IsOpen() const { return m_bOpen; }
  BOOL IsLoaded() const { return m_bLoaded; }
  BOOL IsReadOnly() const { return m_bReadOnly; }
  BOOL IsInsideExe() const { return m_bInsideExe; }
  // 1 when the last OpenFile or LoadTables failed and already told the user why.
  BOOL HasReportedFailure() const { return m_bReportedFailure; }
  int64_t GetBaseOffset() const { return m_base; }
  // The offset inside the disk file at which the compound file starts (a course carried behind
  // another file); set before OpenFile.
  void SetBaseOffset(int64_t base) {
    m_base = base < 0 ? 0 : base;
    m_bBaseFromExe = 0;
  }
  const std::string& GetPath() const { return m_file.GetFilePath(); }
  // The descriptor of the open disk file (-1 when closed): the file this object reads, whatever
  // now lies at its path.
  int GetDiskHandle() const { return m_file.GetHandle(); }

  // Directory lookups served from the index built when the tables load. -1 when there is none.
  int32_t LookupName(const std::string& name) const;
  int32_t NextLiveRecord(int32_t after) const;
  int32_t CountLeadingRecords() const;
  int32_t FirstReusableRecord() const;
  struct DirEntry {
    int32_t state = 0;
    int32_t slot = -1;
    int32_t length = 0;
    int32_t time = 0;
    int32_t usage = 0;
    std::string name;
  };
  // The entry of record n (n below the end of the directory), or null.
  const DirEntry* GetDirEntry(int32_t n) const;

 private:
  friend class CPmtSubfile;

  int64_t SectorPosition(int32_t sector) const;
  bool ValidSlot(int32_t slot) const { return m_bLoaded && slot >= 0 && slot < m_header.slotCount; }
  bool ValidSector(int32_t sector) const { return sector >= 0 && sector < m_header.sectorCount; }
  // The directory's chain, from its slot to its end, is sound and in the file's first
  // available bytes behind the base; traces where it is not.
  bool CheckDirectoryChain(uint64_t available) const;
  // The sector at chain index `index` of slot, or -1 when the chain is shorter or damaged.
  int32_t SectorAt(int32_t slot, int32_t index, PmtChainCursor* cursor) const;
  int32_t TakeFreeSector(int32_t from);
  void ReleaseSector(int32_t sector);
  bool WriteFill(int32_t sector, const char* pattern);
  uint32_t TransferSlot(int32_t slot, void* buffer, uint32_t count, uint64_t offset, PmtChainCursor* cursor,
                        bool write);
  bool MayWrite() const { return m_bOpen && m_bLoaded && !m_bReadOnly; }

  // Directory index upkeep.
  void RebuildDirectoryIndex();
  void ScanDirectoryFrom(int32_t first);
  void RefreshDirectoryRecords(uint64_t offset, uint64_t count);
  bool ReadRecordRaw(int32_t n, PmtDirRecord& record);
  void SetDirEntry(int32_t n, const DirEntry& entry);
  void TruncateDirEntries(int32_t n);
  void IndexName(const std::string& name, int32_t n);
  void UnindexName(const std::string& name, int32_t n);

  PmtHeader m_header;
  uint16_t m_storedVersion = kPmtVersion;
  std::vector<int32_t> m_slots;
  std::vector<int32_t> m_chain;
  CFile m_file;
  BOOL m_bOpen = 0;
  BOOL m_bLoaded = 0;
  BOOL m_bReadOnly = 1;
  BOOL m_bInsideExe = 0;
  BOOL m_bReportedFailure = 0;
  int64_t m_base = 0;
  // The base was found behind the program's own executable: it belongs to that file only.
  BOOL m_bBaseFromExe = 0;

  // Every sector below this one is in use; the free-sector scan starts here.
  int32_t m_lowestFreeHint = 0;
  // Changes whenever a chain loses sectors, so that remembered cursors are dropped.
  uint64_t m_chainGeneration = 1;
  // What a read of each slot can reach, worked out on the slot's first open in a read-only file
  // (whose chains and length cannot change while it is open) rather than on every open.
  struct SlotReach {
    uint64_t generation = 0;  // 0: not worked out yet
    int32_t length = 0;       // GetChainLength
    int64_t bytes = 0;        // GetChainBytesInFile
  };
  mutable std::vector<SlotReach> m_slotReach;
  int64_t CountChainBytesInFile(int32_t slot, int32_t length) const;

  std::vector<DirEntry> m_dir;  // records before the first one whose state is 0
  std::unordered_map<std::string, int32_t> m_index;  // name -> first live record
  bool m_dirRefreshPaused = false;
};

class CPmtSubfile {
 public:
  explicit CPmtSubfile(CPmtFile* owner = nullptr);
  ~CPmtSubfile();
  CPmtSubfile(const CPmtSubfile&) = delete;
  CPmtSubfile& operator=(const CPmtSubfile&) = delete;

  void Init(CPmtFile* owner);

  BOOL Open(const std::string& name);
  BOOL Create(const std::string& name);
  BOOL Close();
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  int64_t Seek(int64_t offset, int origin);
  BOOL SetLength(int32_t length);
  int64_t GetTime() const { return m_time; }
  void SetTime(int64_t time) { m_time = time; }

  int32_t FindRecord(const std::string& name);
  int32_t FindFirst();
  int32_t FindNext(int32_t recordNumber);
  BOOL ReadDirRecord(int32_t n);
  BOOL WriteDirRecord(int32_t n);
  BOOL Delete(const char* name);
  BOOL DeleteByName(const std::string& name);
  int32_t CountRecords();
  BOOL PresizeDirectory(int32_t records);
  void ResetUsage();
  BOOL MarkUsed(const std::string& name);
  int32_t DeleteUnused();
  BOOL ExportToDisk(const std::string& name, const std::string& path);
  BOOL SelfTest();

  BOOL IsOpen() const { return m_slot != -1; }
  const std::string& GetName() const { return m_strName; }
  int32_t GetLength() const { return m_length; }
  int64_t GetPosition() const { return m_position; }
  int32_t GetSlot() const { return m_slot; }
  int32_t GetRecordNumber() const { return m_recordNumber; }
  int32_t GetUsage() const { return m_usage; }
  BOOL IsDirty() const { return m_bDirty; }
  CPmtFile* GetOwner() const { return m_pOwner; }
  PmtDirRecord& Record() { return m_record; }

 private:
  BOOL DeleteRecord(int32_t n);
  void Reset();

  CPmtFile* m_pOwner = nullptr;
  std::string m_strName;
  int64_t m_position = 0;
  int32_t m_slot = -1;
  int32_t m_length = 0;
  int64_t m_time = -1;
  int32_t m_recordNumber = -1;
  int32_t m_usage = 0;
  BOOL m_bDirty = 0;
  PmtDirRecord m_record;
  PmtChainCursor m_cursor;
};
