#pragma once
// A data chunk: a named record of numbered, typed variables. Books, pages, every page object and
// the course settings keep their state in one, and a run of chunks written back to back is the
// content of book, page and settings files.
//
// Stored form: a 64-byte header image (kept here exactly as stored) followed by the data, a
// packed run of variable records. Every record is a 28-byte record header (tag, version, id,
// record size, type, data size, the marker "--->") followed by the value and zero bytes up to
// the record size. The header's CRC covers the data only and is brought up to date by the
// writers (UpdateCRC(1)); setting values leaves it stale.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"

class CFile;
class CAppFile;

// Variable types.
enum : int32_t {
  DC_DATA_INT = 0,       // signed 32-bit integer, tag "INT", record size 32
  DC_DATA_PCH = 1,       // bytes (a text with its NUL), tag "STR"
  DC_DATA_SUBCHUNK = 2,  // a whole chunk image, tag "STR"
  DC_DATA_DOUBLE = 3,    // IEEE double, tag "DBL", record size 36
};

// One variable record as it lies in a chunk's data. value points into the chunk's buffer and is
// valid until the chunk next changes.
struct DataVar {
  std::array<char, 4> tag{};
  int32_t version = 0;
  int32_t id = 0;
  int32_t size = 0;  // bytes of the whole record
  int32_t type = 0;
  int32_t dataSize = 0;
  uint32_t marker = 0;
  size_t offset = 0;  // of the record within the data
  const uint8_t* value = nullptr;
};

class CDataChunk {
 public:
  static constexpr size_t kHeaderImageSize = 64;
  static constexpr size_t kVarHeaderSize = 28;
  // Spare room beyond the data that a stored chunk may ask for (see LoadStored).
  static constexpr size_t kMaxStoredSpare = 64 * 1024;

  // Field offsets of the header image.
  enum HeaderField : size_t {
    kMagic = 0,
    kName = 4,
    kReserved1 = 16,
    kHeaderSize = 20,
    kBaseId = 24,
    kDataLength = 28,
    kCapacity = 32,
    kBufferField = 36,
    kCrc = 40,
    kModified = 44,
    kReserved2 = 48,
    kEndMagic = 60,
  };

  // Record size of a byte value of n bytes: (n + 48) rounded down to a multiple of 16.
  static constexpr size_t PchRecordSize(size_t n) { return (n + 48) & ~static_cast<size_t>(15); }

  // A new empty chunk named "UNDEF", header size 64, base id -1, no buffer.
  CDataChunk();
  ~CDataChunk();
  CDataChunk(const CDataChunk& other);
  // Frees the own buffer, then copies the source's header image and its whole buffer.
  CDataChunk& operator=(const CDataChunk& source);
  // As the copy, but takes the source's buffer; the source is left empty (as Empty() leaves
  // it), with its header image otherwise unchanged.
  CDataChunk(CDataChunk&& other) noexcept;
  CDataChunk& operator=(CDataChunk&& source) noexcept;

  // What the destructor does: frees the buffer (capacity 0, length 0, base id -1) so the chunk
  // can be refilled.
  void Empty();

  // Header fields.
  std::string GetName() const;
  void SetName(const std::string& name);  // at most 11 characters are kept
  int32_t GetBaseId() const { return Field(kBaseId); }
  void SetBaseId(int32_t id) { SetField(kBaseId, id); }
  int32_t GetHeaderSize() const { return Field(kHeaderSize); }
  int32_t GetDataLength() const { return Field(kDataLength); }
  int32_t GetCapacity() const { return Field(kCapacity); }
  uint32_t GetCRC() const { return static_cast<uint32_t>(Field(kCrc)); }
  int32_t GetModified() const { return Field(kModified); }
  void SetModified(int32_t modified) { SetField(kModified, modified); }
  const std::array<uint8_t, kHeaderImageSize>& GetHeaderImage() const { return m_header; }
  bool HasBuffer() const { return m_pData != nullptr; }
  // The data (data length bytes), null without a buffer.
  const uint8_t* GetData() const { return m_pData.get(); }

  // Takes a stored chunk: its 64-byte header image and its data. Refused (0, chunk left as it
  // was) unless the image starts with "CHK", has a positive header size and a data length equal
  // to the data given. The buffer gets the stored capacity, never less than the data length and
  // never more than kMaxStoredSpare beyond it; the capacity field then holds the real size. The
  // CRC is not recomputed and the CRC-reported flag starts at 0.
  BOOL LoadStored(std::span<const uint8_t> headerImage, std::span<const uint8_t> data);

  // Variables. Getters fail (0, or the empty value) when the variable is missing, of another
  // type, or its record is damaged.
  BOOL GetInt(int32_t id, int32_t& value) const;
  BOOL GetIntOrDefault(int32_t id, int32_t defaultValue, int32_t& value) const;
  BOOL SetInt(int32_t id, int32_t value);
  BOOL GetDouble(int32_t id, double& value) const;
  BOOL SetDouble(int32_t id, double value);
  BOOL SetCharArray(int32_t id, int32_t size, const void* bytes);
  // size (may be null) and data point at the value inside the buffer; both 0 when missing.
  BOOL GetCharArray(int32_t id, int32_t* size, const uint8_t** data) const;
  BOOL SetStringPtr(int32_t id, const char* text);
  BOOL SetString(int32_t id, const std::string& text);
  std::string GetString(int32_t id) const;
  BOOL LookupString(int32_t id, std::string& text) const;
  std::unique_ptr<CDataChunk> GetDataChunk(int32_t id) const;
  BOOL SetDataChunk(int32_t id, const CDataChunk& chunk);

  // A record of an unknown version ends the walk; the first walk that meets it shows "Invalid
  // Variable Version" and the dump, and later look-ups in the same loaded data (copies of the
  // chunk included) read the variable as missing without showing them again.
  std::optional<DataVar> FindVariable(int32_t id) const;
  BOOL DeleteVariable(int32_t id);
  std::vector<uint32_t> GetVariableIds() const;
  std::optional<DataVar> GetVariableAt(size_t n) const;
  // Appends one complete record (its size field must equal the bytes given).
  BOOL AddVariable(std::span<const uint8_t> record);
  BOOL ExpandBuffer(uint32_t need);

  // CRC.
  void UpdateCRC(BOOL recompute);
  BOOL CheckCRC(BOOL report, BOOL enabled);

  // Images and output.
  // The stored form (header size bytes of header, then the data); empty, with a message, for a
  // chunk still named "UNDEF". The CRC is taken as it stands.
  std::vector<uint8_t> GetHandle() const;
  size_t GetTotalSize() const;
  // Write the stored form after recomputing the CRC; a chunk still named "UNDEF" is refused
  // with a message. 0 as well when the file takes fewer bytes than given.
  BOOL WriteToAppFile(CAppFile* file);
  BOOL WriteToFile(CFile* file);
  BOOL WriteToFileChecked(CFile* file);
  // The chunk as template text: with bracket, an "OBJECT:<name>" block around the assignment
  // lines; with recurse, the nested chunks as blocks of their own (their variable id given as
  // SUBCHUNK_ID). Indentation is capped at 49 blanks. 0 without data, for a damaged record or
  // when the file takes fewer bytes than given.
  BOOL WriteTemplateText(CFile* file, BOOL recurse, BOOL bracket, int indent, uint32_t subChunkId = 0) const;

  void ShowHexDump() const;
  void ShowChunkList() const;
  BOOL SelfTest();
  // A look-up in this load's data met a record of another version and said so (once a load).
  bool HasReportedBadVersion() const { return m_reports && m_reports->badVersion; }

 private:
  enum class Scan { Record, End, BadVersion };
  // Reads the record at offset; End for a record size of 0 and for a record that does not fit
  // the data (too small, or running past the data length).
  Scan ReadRecord(size_t offset, DataVar& var) const;
  // recordAt: where the record starts in the data. Both report once per load (and the trace
  // says where, counted from the chunk's start).
  void ReportBadVersion(size_t recordAt) const;
  void TraceDamagedRecord(size_t field, const char* reason) const;
  struct LoadReports {
    bool badVersion = false;
    bool damageTraced = false;
  };
  LoadReports& Reports() const;
  std::optional<DataVar> Find(int32_t id, bool report) const;
  // The offset of the first record with id in the walk, or npos. The walk's records are
  // indexed as it goes (see m_index), so that a look-up does not walk again from the start.
  size_t FindOffset(int32_t id, bool report) const;
  void ForgetIndex() const;
  // Makes room for size more bytes of data (marking the chunk modified) and gives where they
  // start; null, reported, when the chunk cannot grow.
  uint8_t* GrowBy(size_t size);
  // Appends a record made of the header fields and value; its padding is zeroed.
  BOOL AppendRecord(const char (&tag)[4], int32_t id, size_t size, int32_t type, const uint8_t* value, size_t n);
  BOOL SetBytes(int32_t id, int32_t type, const uint8_t* bytes, size_t n);
  // The stored form: header size bytes of the header image (padded with zeros past 64), then
  // the data.
  std::vector<uint8_t> StoredImage() const;
  // The refusal of a chunk still named "UNDEF" before a write.
  bool RefuseUndef() const;
  size_t Length() const;
  uint8_t* Data() { return m_pData.get(); }

  int32_t Field(size_t offset) const;
  void SetField(size_t offset, int32_t value);

  std::array<uint8_t, kHeaderImageSize> m_header{};
  std::unique_ptr<uint8_t[]> m_pData;
  int m_crcReported = 0;
  // Shared by the copies of one loaded chunk, so a damaged record is reported once per load
  // however many look-ups and copies meet it. Made at the first report or the first copy, not
  // at every load: most chunks are never copied and never damaged.
  mutable std::shared_ptr<LoadReports> m_reports;
  // The chunk holds loaded data (LoadStored) whose reports its copies share.
  bool m_loaded = false;

  // What the record walk from the start of the data has met so far: the records in walk order
  // (a look-up takes the first record of its id, so a later record of the same id is never
  // found; beyond the entries inside the chunk only the first of an id is kept), and where and
  // why the walk stopped. A walk that ran out of data goes on from there
  // when the data grows; one that met a record of another version or a record that does not fit
  // stays stopped. Changing a value in place keeps the index; deleting, loading or copying data
  // starts it afresh.
  struct IndexEntry {
    int32_t id;
    uint32_t offset;
  };
  enum class WalkStop : uint8_t { OutOfData, BadVersion, Damaged };
  // A page object's chunk holds a few dozen records at most, so the first entries lie inside
  // the chunk; a larger chunk's entries go to the heap.
  class IndexEntries {
   public:
    static constexpr size_t kInline = 32;
    IndexEntries() = default;
    IndexEntries(IndexEntries&& other) noexcept { *this = std::move(other); }
    IndexEntries& operator=(IndexEntries&& other) noexcept {
      m_count = other.m_count;
      if (other.m_heap.empty()) std::copy(other.m_inline.begin(), other.m_inline.begin() + m_count, m_inline.begin());
      m_heap = std::move(other.m_heap);
      other.clear();
      return *this;
    }
    size_t size() const { return m_count; }
    bool inside() const { return m_heap.empty(); }
    const IndexEntry& operator[](size_t i) const { return m_heap.empty() ? m_inline[i] : m_heap[i]; }
    // While the entries lie inside the chunk: the position of the first entry of id, or
    // SIZE_MAX. A page object's few records are compared one by one, in walk order, which keeps
    // adding an entry as cheap as writing it down.
    size_t firstInside(int32_t id) const {
      for (size_t i = 0; i < m_count; ++i)
        if (m_inline[i].id == id) return i;
      return SIZE_MAX;
    }
    // Adds an entry; false when this one went to the heap (the caller hashes it).
    bool push_back(IndexEntry entry) {
      if (m_heap.empty() && m_count < kInline) {
        m_inline[m_count++] = entry;
        return true;
      }
      if (m_heap.empty()) {
        m_heap.reserve(2 * kInline);
        m_heap.assign(m_inline.begin(), m_inline.begin() + m_count);
      }
      m_heap.push_back(entry);
      ++m_count;
      return false;
    }
    void clear() {
      m_heap.clear();  // its room stays for a large chunk indexed again
      m_count = 0;
    }

   private:
    std::array<IndexEntry, kInline> m_inline;
    std::vector<IndexEntry> m_heap;  // all the entries, once there are more than fit inside
    size_t m_count = 0;
  };
  mutable IndexEntries m_index;
  mutable size_t m_indexWalked = 0;      // where the walk goes on (or stopped)
  mutable WalkStop m_indexStop = WalkStop::OutOfData;
  mutable int32_t m_indexMaxId = INT32_MIN;  // no id above it is in the index
  // Beyond IndexEntries::kInline records (a book's chunk holds thousands) the entries are
  // hashed by id: open addressing, a power-of-two number of slots at most half full, each slot
  // the entry's position plus one (0 for a free slot). Entries are placed in walk order, so the
  // first entry of an id lies before any later one on the id's probe sequence.
  mutable std::vector<uint32_t> m_indexSlots;
  // The position of the first entry of id, or SIZE_MAX.
  size_t IndexedAt(int32_t id) const;
  // Hashes the entries from position first on, growing the slots when they would be more than
  // half full.
  void HashIndexFrom(size_t first) const;
};

// The window layer installs the chunk list dialog; without one the request is answered headless
// ("dialog: Chunk List -> ok" on standard error).
using ChunkListPresenter = std::function<void(const CDataChunk& copy)>;
void SetChunkListPresenter(ChunkListPresenter presenter);
