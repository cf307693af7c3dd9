#include "storage/DataChunk.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/ByteReader.h"
#include "foundation/LittleEndian.h"
#include "foundation/Numbers.h"
#include "foundation/FilePaths.h"
#include "foundation/TextUtil.h"
#include "foundation/TraceChannel.h"
#include "storage/AppFile.h"
#include "foundation/Crc.h"
#include "storage/File.h"
#include "storage/HexDump.h"
#include "storage/TemplateVocabulary.h"

namespace {

constexpr uint32_t kMsgFile = 21000;  // message numbers of this file
constexpr int32_t kNewHeaderSize = 64;
constexpr int32_t kIntRecordSize = 32;
constexpr int32_t kDoubleRecordSize = 36;
constexpr char kMarker[4] = {'-', '-', '-', '>'};
constexpr char kUndefName[] = "UNDEF";

void ChunkTrace(const std::string& text) { Trace("%s", text.c_str()); }

void StoreI32(uint8_t* at, int32_t value) { corvane::StoreU32le(at, static_cast<uint32_t>(value)); }

int32_t LoadI32(const uint8_t* at) { return static_cast<int32_t>(corvane::LoadU32le(at)); }

std::unique_ptr<uint8_t[]> AllocZeroed(size_t n) {
  // A buffer of 0 bytes still counts as a buffer (a stored chunk without data has one).
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n ? n : 1]());
}

// Writes a complete record at p (size bytes): record header, value, zeros up to the record size.
void WriteRecord(uint8_t* p, const char (&tag)[4], int32_t id, size_t size, int32_t type, const uint8_t* value,
                 size_t n) {
  std::memcpy(p, tag, 4);
  StoreI32(p + 4, 0);
  StoreI32(p + 8, id);
  StoreI32(p + 12, static_cast<int32_t>(size));
  StoreI32(p + 16, type);
  StoreI32(p + 20, static_cast<int32_t>(n));
  std::memcpy(p + 24, kMarker, 4);
  if (n) std::memcpy(p + CDataChunk::kVarHeaderSize, value, n);
  std::memset(p + CDataChunk::kVarHeaderSize + n, 0, size - CDataChunk::kVarHeaderSize - n);
}

// A complete record as a block of its own.
std::vector<uint8_t> MakeRecord(const char (&tag)[4], int32_t id, size_t size, int32_t type, const uint8_t* value,
                                size_t n) {
  std::vector<uint8_t> record(size);
  WriteRecord(record.data(), tag, id, size, type, value, n);
  return record;
}

// The value bytes of a record, when they lie inside it.
bool ValueFits(const DataVar& var, size_t n) {
  return n <= static_cast<size_t>(var.size) - CDataChunk::kVarHeaderSize;
}

// The 12-byte name field: at most 11 characters, a zero, then blanks.
void WriteName(uint8_t* field, const char* name, size_t size) {
  constexpr size_t kNameField = 12;
  const size_t n = std::min(size, kNameField - 1);
  std::memcpy(field, name, n);
  field[n] = 0;
  std::memset(field + n + 1, ' ', kNameField - n - 1);
}

ChunkListPresenter& ListPresenter() {
  static ChunkListPresenter presenter;
  return presenter;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

CDataChunk::CDataChunk() {
  // Every object and every copy starts here: the image is set field by field in place.
  uint8_t* h = m_header.data();
  std::memcpy(h + kMagic, "CHK\0", 4);
  WriteName(h + kName, kUndefName, sizeof kUndefName - 1);
  SetField(kHeaderSize, kNewHeaderSize);
  SetField(kBaseId, -1);
  SetField(kCrc, -1);  // 0xFFFFFFFF
  std::memcpy(h + kEndMagic, "ECH\0", 4);
}

CDataChunk::~CDataChunk() { Empty(); }

CDataChunk::CDataChunk(const CDataChunk& other) : CDataChunk() { *this = other; }

CDataChunk::CDataChunk(CDataChunk&& other) noexcept : CDataChunk() { *this = std::move(other); }

CDataChunk& CDataChunk::operator=(CDataChunk&& source) noexcept {
  if (this == &source) return *this;
  Empty();
  m_header = source.m_header;
  m_pData = std::move(source.m_pData);
  m_reports = std::move(source.m_reports);
  m_loaded = source.m_loaded;
  m_index = std::move(source.m_index);
  m_indexWalked = source.m_indexWalked;
  m_indexStop = source.m_indexStop;
  m_indexMaxId = source.m_indexMaxId;
  m_indexSlots = std::move(source.m_indexSlots);
  // The source is left as Empty() leaves a chunk.
  source.SetField(kCapacity, 0);
  source.SetField(kDataLength, 0);
  source.SetField(kBaseId, -1);
  source.m_loaded = false;
  source.ForgetIndex();
  return *this;
}

CDataChunk& CDataChunk::operator=(const CDataChunk& source) {
  if (this == &source) return *this;
  std::unique_ptr<uint8_t[]> copy;
  if (source.m_pData) {
    size_t capacity = static_cast<size_t>(source.GetCapacity());
    copy = AllocZeroed(capacity);
    if (!copy) {
      AppMessageBox(kMsgFile + 1, "CDataChunk::operator= Failed", platform::kMbIconStop);
      return *this;
    }
    if (capacity) std::memcpy(copy.get(), source.m_pData.get(), capacity);
  }
  Empty();
  m_header = source.m_header;
  m_pData = std::move(copy);
  // The copy shares the loaded data's reports, so they are made now if none was yet.
  if (source.m_loaded && !source.m_reports) source.m_reports = std::make_shared<LoadReports>();
  m_reports = source.m_reports;
  m_loaded = source.m_loaded;
  return *this;
}

void CDataChunk::Empty() {
  m_reports.reset();
  m_loaded = false;
  ForgetIndex();
  if (!m_pData) return;
  m_pData.reset();
  SetField(kCapacity, 0);
  SetField(kDataLength, 0);
  SetField(kBaseId, -1);
}

// ---------------------------------------------------------------------------------------------
// Header

int32_t CDataChunk::Field(size_t offset) const { return LoadI32(m_header.data() + offset); }

void CDataChunk::SetField(size_t offset, int32_t value) { StoreI32(m_header.data() + offset, value); }

std::string CDataChunk::GetName() const {
  corvane::ByteReader r(m_header.data() + kName, 12);
  return r.fixedString(12);
}

void CDataChunk::SetName(const std::string& name) { WriteName(m_header.data() + kName, name.data(), name.size()); }

size_t CDataChunk::Length() const {
  // Every path that sets the data length keeps it within the buffer; without one it is 0.
  if (!m_pData) return 0;
  int32_t n = GetDataLength();
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t CDataChunk::GetTotalSize() const {
  int32_t hs = GetHeaderSize();
  return (hs > 0 ? static_cast<size_t>(hs) : 0) + Length();
}

BOOL CDataChunk::LoadStored(std::span<const uint8_t> headerImage, std::span<const uint8_t> data) {
  if (headerImage.size() < kHeaderImageSize) return 0;
  if (std::memcmp(headerImage.data(), "CHK", 3) != 0) return 0;
  int32_t headerSize = LoadI32(headerImage.data() + kHeaderSize);
  int32_t length = LoadI32(headerImage.data() + kDataLength);
  int32_t capacity = LoadI32(headerImage.data() + kCapacity);
  if (headerSize <= 0 || length < 0 || static_cast<size_t>(length) != data.size()) return 0;
  // The capacity is only spare room for growth; a damaged one must neither shrink the buffer
  // below the data nor make every reader allocate gigabytes.
  size_t n = data.size();
  size_t spare = capacity > length ? static_cast<size_t>(capacity) - n : 0;
  size_t allocated = n + std::min(spare, kMaxStoredSpare);
  // Only the spare room is zeroed: the data is copied over the rest.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[allocated ? allocated : 1]);
  if (!buffer) return 0;
  if (n) std::memcpy(buffer.get(), data.data(), n);
  std::memset(buffer.get() + n, 0, (allocated ? allocated : 1) - n);
  std::memcpy(m_header.data(), headerImage.data(), kHeaderImageSize);
  m_pData = std::move(buffer);
  ForgetIndex();
  SetField(kCapacity, static_cast<int32_t>(allocated));
  m_crcReported = 0;
  // Nothing of this load is reported yet: a copy made before it keeps its own reports.
  m_reports.reset();
  m_loaded = true;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Walking the records

CDataChunk::Scan CDataChunk::ReadRecord(size_t offset, DataVar& var) const {
  size_t length = Length();
  if (offset >= length || length - offset < kVarHeaderSize) return Scan::End;
  // The whole record header lies inside the data (checked just above).
  const uint8_t* p = m_pData.get() + offset;
  std::memcpy(var.tag.data(), p, 4);
  var.version = LoadI32(p + 4);
  var.id = LoadI32(p + 8);
  var.size = LoadI32(p + 12);
  var.type = LoadI32(p + 16);
  var.dataSize = LoadI32(p + 20);
  var.marker = corvane::LoadU32le(p + 24);
  var.offset = offset;
  var.value = m_pData.get() + offset + kVarHeaderSize;
  if (var.version != 0) return Scan::BadVersion;
  if (var.size <= 0) return Scan::End;
  // A record that is smaller than its own header or runs past the data would make the walk
  // read outside the chunk or never advance: the scan ends there.
  if (static_cast<size_t>(var.size) < kVarHeaderSize || static_cast<size_t>(var.size) > length - offset)
    return Scan::End;
  return Scan::Record;
}

CDataChunk::LoadReports& CDataChunk::Reports() const {
  if (!m_reports) m_reports = std::make_shared<LoadReports>();
  return *m_reports;
}

void CDataChunk::TraceDamagedRecord(size_t field, const char* reason) const {
  LoadReports& reports = Reports();
  if (reports.damageTraced) return;
  reports.damageTraced = true;
  corvane::ByteReader at(m_pData.get(), Length());
  at.seek(field);
  at.invalid(reason);
  const int32_t headerSize = GetHeaderSize();
  Trace("CDataChunk: chunk %s: variable record damaged at %s, counted from the chunk's start", GetName().c_str(),
        corvane::DamageWhere(at, headerSize > 0 ? static_cast<size_t>(headerSize) : 0).c_str());
}

void CDataChunk::ReportBadVersion(size_t recordAt) const {
  LoadReports& reports = Reports();
  if (reports.badVersion) return;
  reports.badVersion = true;
  TraceDamagedRecord(recordAt + 4, "variable version not 0");
  AppMessageBox(kMsgFile + 2, "Invalid Variable Version", platform::kMbIconStop);
  ShowHexDumpDialog("Chunk", m_pData.get(), Length());
}

void CDataChunk::ForgetIndex() const {
  m_index.clear();
  m_indexSlots.clear();
  m_indexWalked = 0;
  m_indexStop = WalkStop::OutOfData;
  m_indexMaxId = INT32_MIN;
}

namespace {
constexpr size_t kNotIndexed = SIZE_MAX;

size_t SlotOf(int32_t id, size_t mask) {
  uint32_t h = static_cast<uint32_t>(id) * 0x9E3779B1u;
  return (h ^ (h >> 15)) & mask;
}
}  // namespace

size_t CDataChunk::IndexedAt(int32_t id) const {
  if (id > m_indexMaxId) return kNotIndexed;
  if (m_index.inside()) return m_index.firstInside(id);
  const size_t mask = m_indexSlots.size() - 1;
  for (size_t slot = SlotOf(id, mask);; slot = (slot + 1) & mask) {
    const uint32_t at = m_indexSlots[slot];
    if (at == 0) return kNotIndexed;
    if (m_index[at - 1].id == id) return at - 1;
  }
}

void CDataChunk::HashIndexFrom(size_t first) const {
  const size_t count = m_index.size();
  if (count * 2 > m_indexSlots.size()) {
    m_indexSlots.assign(std::max<size_t>(m_indexSlots.size() * 2, 4 * IndexEntries::kInline), 0);
    first = 0;
  }
  const size_t mask = m_indexSlots.size() - 1;
  for (size_t position = first; position < count; ++position) {
    size_t slot = SlotOf(m_index[position].id, mask);
    while (m_indexSlots[slot] != 0) slot = (slot + 1) & mask;
    m_indexSlots[slot] = static_cast<uint32_t>(position + 1);
  }
}

size_t CDataChunk::FindOffset(int32_t id, bool report) const {
  // The records walked so far come first.
  if (size_t i = IndexedAt(id); i != kNotIndexed) return m_index[i].offset;
  // Then the walk goes on where it stopped. It stops where a look-up walking from the start
  // would stop: at fewer bytes left than a record header, at a record of another version, at a
  // record size smaller than a record header, or at a record running past the data (which more
  // data appended later may complete). While the entries lie inside the chunk every record
  // walked is written down, a later one of an id already met as well: look-ups take the first.
  const size_t length = Length();
  const uint8_t* data = m_pData.get();
  while (m_indexStop == WalkStop::OutOfData) {
    const size_t offset = m_indexWalked;
    if (offset >= length || length - offset < kVarHeaderSize) break;
    const uint8_t* p = data + offset;
    if (LoadI32(p + 4) != 0) {
      m_indexStop = WalkStop::BadVersion;
      break;
    }
    const int32_t size = LoadI32(p + 12);
    if (size <= 0 || static_cast<size_t>(size) < kVarHeaderSize) {
      m_indexStop = WalkStop::Damaged;
      break;
    }
    if (static_cast<size_t>(size) > length - offset) break;
    m_indexWalked = offset + static_cast<size_t>(size);
    const int32_t recordId = LoadI32(p + 8);
    // Once the entries are hashed only the first record of an id is written down: copies of one
    // id in a damaged chunk would otherwise make its probe sequence as long as they are many.
    if (m_index.size() < IndexEntries::kInline || IndexedAt(recordId) == kNotIndexed) {
      m_indexMaxId = std::max(m_indexMaxId, recordId);
      if (!m_index.push_back({recordId, static_cast<uint32_t>(offset)})) HashIndexFrom(m_index.size() - 1);
    }
    // The id was not among the records before this one: this is its first.
    if (recordId == id) return offset;
  }
  if (!report) return kNotIndexed;
  // The walk stopped before the id: at a record of another version, or at a record whose size
  // stops it (a size of 0 ends the records; any other such size is damage).
  const size_t stop = m_indexWalked;
  if (m_indexStop == WalkStop::BadVersion) {
    ReportBadVersion(stop);
  } else if (stop < length && length - stop >= kVarHeaderSize) {
    const int32_t size = LoadI32(data + stop + 12);
    if (size != 0)
      TraceDamagedRecord(stop + 12, size < 0 ? "negative record size"
                                    : static_cast<size_t>(size) < kVarHeaderSize ? "record smaller than its header"
                                                                                 : "record runs past the chunk's data");
  }
  return kNotIndexed;
}

std::optional<DataVar> CDataChunk::Find(int32_t id, bool report) const {
  const size_t offset = FindOffset(id, report);
  if (offset == SIZE_MAX) return std::nullopt;
  DataVar var;
  ReadRecord(offset, var);
  return var;
}

std::optional<DataVar> CDataChunk::FindVariable(int32_t id) const { return Find(id, true); }

std::optional<DataVar> CDataChunk::GetVariableAt(size_t n) const {
  DataVar var;
  size_t index = 0;
  for (size_t offset = 0;; offset += static_cast<size_t>(var.size), ++index) {
    if (ReadRecord(offset, var) != Scan::Record) return std::nullopt;
    if (index == n) return var;
  }
}

std::vector<uint32_t> CDataChunk::GetVariableIds() const {
  std::vector<uint32_t> ids;
  DataVar var;
  for (size_t offset = 0;; offset += static_cast<size_t>(var.size)) {
    Scan s = ReadRecord(offset, var);
    if (s == Scan::BadVersion) ReportBadVersion(offset);
    if (s != Scan::Record) return ids;
    ids.push_back(static_cast<uint32_t>(var.id));
  }
}

// ---------------------------------------------------------------------------------------------
// Growing, appending, deleting

BOOL CDataChunk::ExpandBuffer(uint32_t need) {
  CTraceBracket trace("CDataChunk::ExpandBuffer");
  size_t oldCapacity = m_pData ? static_cast<size_t>(std::max(GetCapacity(), 0)) : 0;
  size_t newCapacity = oldCapacity + std::max<size_t>(need, 512);
  std::unique_ptr<uint8_t[]> buffer;
  if (newCapacity <= static_cast<size_t>(INT32_MAX)) buffer = AllocZeroed(newCapacity);
  if (!buffer) {
    AppMessageBox(kMsgFile + 3, "CDataChunk::ExpandBuffer Failed.", platform::kMbIconStop);
    return 0;
  }
  // Formatted only when a monitor listens: chunks grow many times while a page's objects are made.
  Trace("Expanding to %zu bytes from %zu.", newCapacity, oldCapacity);
  if (m_pData && oldCapacity) std::memcpy(buffer.get(), m_pData.get(), oldCapacity);
  m_pData = std::move(buffer);
  SetField(kCapacity, static_cast<int32_t>(newCapacity));
  return 1;
}

uint8_t* CDataChunk::GrowBy(size_t size) {
  SetModified(1);
  size_t length = Length();
  size_t capacity = m_pData ? static_cast<size_t>(GetCapacity()) : 0;
  if (capacity < length + size) {
    // The data length is a 32-bit field: a chunk never grows past it.
    if (size > static_cast<size_t>(INT32_MAX) - length || !ExpandBuffer(static_cast<uint32_t>(size))) {
      AppMessageBox(kMsgFile + 4, "Can't Add Data Variable.\nOut of Memory", platform::kMbIconStop);
      return nullptr;
    }
  }
  SetField(kDataLength, static_cast<int32_t>(length + size));
  return Data() + length;
}

BOOL CDataChunk::AddVariable(std::span<const uint8_t> record) {
  if (record.size() < kVarHeaderSize || static_cast<size_t>(LoadI32(record.data() + 12)) != record.size())
    return 0;
  uint8_t* at = GrowBy(record.size());
  if (!at) return 0;
  std::memcpy(at, record.data(), record.size());
  return 1;
}

BOOL CDataChunk::AppendRecord(const char (&tag)[4], int32_t id, size_t size, int32_t type, const uint8_t* value,
                              size_t n) {
  // Written straight into the buffer: records are made for every value an object sets.
  uint8_t* at = GrowBy(size);
  if (!at) return 0;
  WriteRecord(at, tag, id, size, type, value, n);
  return 1;
}

BOOL CDataChunk::DeleteVariable(int32_t id) {
  std::optional<DataVar> var = FindVariable(id);
  if (!var) return 0;
  SetModified(1);
  size_t length = Length();
  size_t size = static_cast<size_t>(var->size);
  size_t after = var->offset + size;
  std::memmove(Data() + var->offset, Data() + after, length - after);
  length -= size;
  ForgetIndex();
  SetField(kDataLength, static_cast<int32_t>(length));
  std::memset(Data() + length, 0, static_cast<size_t>(GetCapacity()) - length);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Typed values

BOOL CDataChunk::GetInt(int32_t id, int32_t& value) const {
  // Read where the record lies, without a copy of its header: objects read dozens of integers
  // each as a page loads. The walk has checked the record's size against the data.
  const size_t offset = FindOffset(id, true);
  if (offset == kNotIndexed) return 0;
  const uint8_t* p = m_pData.get() + offset;
  if (LoadI32(p + 16) != DC_DATA_INT || static_cast<size_t>(LoadI32(p + 12)) < kVarHeaderSize + 4) return 0;
  value = LoadI32(p + kVarHeaderSize);
  return 1;
}

BOOL CDataChunk::GetIntOrDefault(int32_t id, int32_t defaultValue, int32_t& value) const {
  value = defaultValue;
  return GetInt(id, value);
}

BOOL CDataChunk::SetInt(int32_t id, int32_t value) {
  std::optional<DataVar> var = FindVariable(id);
  if (var) {
    if (var->type != DC_DATA_INT || !ValueFits(*var, 4)) return 0;
    if (LoadI32(var->value) != value) {
      StoreI32(Data() + var->offset + kVarHeaderSize, value);
      SetModified(1);
    }
    return 1;
  }
  uint8_t bytes[4];
  StoreI32(bytes, value);
  return AppendRecord("INT", id, kIntRecordSize, DC_DATA_INT, bytes, 4);
}

BOOL CDataChunk::GetDouble(int32_t id, double& value) const {
  std::optional<DataVar> var = FindVariable(id);
  if (!var || var->type != DC_DATA_DOUBLE || !ValueFits(*var, 8)) return 0;
  corvane::ByteReader r(var->value, 8);
  value = r.f64le();
  return 1;
}

BOOL CDataChunk::SetDouble(int32_t id, double value) {
  corvane::ByteWriter w;
  w.f64le(value);
  const auto* bytes = reinterpret_cast<const uint8_t*>(w.str().data());
  std::optional<DataVar> var = FindVariable(id);
  if (var) {
    if (var->type != DC_DATA_DOUBLE || !ValueFits(*var, 8)) return 0;
    // Compared as stored bytes, so a stored NaN set to the same NaN stays unmodified.
    if (std::memcmp(var->value, bytes, 8) != 0) {
      std::memcpy(Data() + var->offset + kVarHeaderSize, bytes, 8);
      SetModified(1);
    }
    return 1;
  }
  return AppendRecord("DBL", id, kDoubleRecordSize, DC_DATA_DOUBLE, bytes, 8);
}

BOOL CDataChunk::SetBytes(int32_t id, int32_t type, const uint8_t* bytes, size_t n) {
  const char* bracket = type == DC_DATA_SUBCHUNK ? "CDataChunk::SetDataChunk" : "CDataChunk::SetCharArray";
  CTraceBracket trace(bracket);
  if (n > static_cast<size_t>(INT32_MAX) - 48) return 0;
  std::optional<DataVar> var = FindVariable(id);
  if (var) {
    ChunkTrace("Found Variable");
    Trace("Found Var: DataVar: %.4s, ID: %i, Type: %i, Size: %i", var->tag.data(), var->id, var->type, var->size);
    if (var->type != type) {
      ChunkTrace("Wasn't type DC_DATA_PCH.");
      return 0;
    }
    if (var->dataSize >= 0 && static_cast<size_t>(var->dataSize) == n && ValueFits(*var, n)) {
      ChunkTrace("Copying over old data");
      if (n && std::memcmp(var->value, bytes, n) != 0) {
        std::memmove(Data() + var->offset + kVarHeaderSize, bytes, n);
        SetModified(1);
      }
      return 1;
    }
  }
  // The record is built first: the bytes may lie inside this chunk's own buffer, which the
  // delete below moves.
  std::vector<uint8_t> record = MakeRecord("STR", id, PchRecordSize(n), type, bytes, n);
  if (var) DeleteVariable(id);
  return AddVariable(record);
}

BOOL CDataChunk::SetCharArray(int32_t id, int32_t size, const void* bytes) {
  if (!bytes || size < 0) return 0;
  return SetBytes(id, DC_DATA_PCH, static_cast<const uint8_t*>(bytes), static_cast<size_t>(size));
}

BOOL CDataChunk::GetCharArray(int32_t id, int32_t* size, const uint8_t** data) const {
  if (size) *size = 0;
  if (data) *data = nullptr;
  std::optional<DataVar> var = FindVariable(id);
  if (!var || var->type != DC_DATA_PCH || var->dataSize < 0 || !ValueFits(*var, static_cast<size_t>(var->dataSize)))
    return 0;
  if (size) *size = var->dataSize;
  if (data) *data = var->value;
  return 1;
}

BOOL CDataChunk::SetStringPtr(int32_t id, const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text) + 1;
  if (n > static_cast<size_t>(INT32_MAX)) return 0;
  return SetCharArray(id, static_cast<int32_t>(n), text);
}

BOOL CDataChunk::SetString(int32_t id, const std::string& text) { return SetStringPtr(id, text.c_str()); }

BOOL CDataChunk::LookupString(int32_t id, std::string& text) const {
  int32_t size = 0;
  const uint8_t* data = nullptr;
  if (!GetCharArray(id, &size, &data)) return 0;
  // The text ends at its NUL, or at the end of the value when a damaged one has none.
  const char* p = reinterpret_cast<const char*>(data);
  text.assign(p, strnlen(p, static_cast<size_t>(size)));
  return 1;
}

std::string CDataChunk::GetString(int32_t id) const {
  std::string text;
  LookupString(id, text);
  return text;
}

BOOL CDataChunk::SetDataChunk(int32_t id, const CDataChunk& chunk) {
  std::vector<uint8_t> image = chunk.GetHandle();
  if (image.empty()) return 0;
  return SetBytes(id, DC_DATA_SUBCHUNK, image.data(), image.size());
}

std::unique_ptr<CDataChunk> CDataChunk::GetDataChunk(int32_t id) const {
  std::optional<DataVar> var = FindVariable(id);
  if (!var || var->type != DC_DATA_SUBCHUNK || var->dataSize < 0 ||
      !ValueFits(*var, static_cast<size_t>(var->dataSize)))
    return nullptr;
  std::span<const uint8_t> image(var->value, static_cast<size_t>(var->dataSize));
  if (image.size() < kHeaderImageSize) return nullptr;
  int32_t headerSize = LoadI32(image.data() + kHeaderSize);
  int32_t length = LoadI32(image.data() + kDataLength);
  // The image must hold the data its header claims.
  size_t end = 0;
  if (headerSize <= 0 || length < 0 ||
      !corvane::CheckedAdd(static_cast<size_t>(headerSize), static_cast<size_t>(length), end) || end > image.size())
    return nullptr;
  auto chunk = std::make_unique<CDataChunk>();
  if (!chunk->LoadStored(image.first(kHeaderImageSize),
                         image.subspan(static_cast<size_t>(headerSize), static_cast<size_t>(length))))
    return nullptr;
  chunk->UpdateCRC(1);
  return chunk;
}

// ---------------------------------------------------------------------------------------------
// CRC

void CDataChunk::UpdateCRC(BOOL recompute) {
  if (!recompute || !m_pData) return;
  SetField(kCrc, static_cast<int32_t>(Crc32(0xFFFFFFFFu, m_pData.get(), Length())));
}

BOOL CDataChunk::CheckCRC(BOOL report, BOOL enabled) {
  if (!enabled || !m_pData) return 1;
  uint32_t computed = Crc32(0xFFFFFFFFu, m_pData.get(), Length());
  if (computed == GetCRC()) return 1;
  ChunkTrace("Bad CRC");
  if (report && !m_crcReported) {
    AppMessageBox(kMsgFile + 5, "Invalid Chunk CRC", platform::kMbIconStop);
    SetField(kCrc, static_cast<int32_t>(computed));
    m_crcReported = 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Images and output

std::vector<uint8_t> CDataChunk::StoredImage() const {
  int32_t hs = GetHeaderSize();
  size_t headerSize = hs > 0 ? static_cast<size_t>(hs) : kHeaderImageSize;
  size_t length = Length();
  // A header size above 64 is padded with zeros, one below it cuts the image: either way the
  // data starts where the header size says.
  std::vector<uint8_t> image(headerSize + length, 0);
  std::memcpy(image.data(), m_header.data(), std::min(headerSize, kHeaderImageSize));
  if (length) std::memcpy(image.data() + headerSize, m_pData.get(), length);
  return image;
}

std::vector<uint8_t> CDataChunk::GetHandle() const {
  if (GetName() == kUndefName) {
    AppMessageBox(kMsgFile + 6, "About to write out UNDEF chunk via GetHandle()!", platform::kMbIconStop);
    return {};
  }
  return StoredImage();
}

bool CDataChunk::RefuseUndef() const {
  if (GetName() != kUndefName) return false;
  AppMessageBox(kMsgFile + 8, "About to write out UNDEF chunk!", platform::kMbIconStop);
  return true;
}

BOOL CDataChunk::WriteToFile(CFile* file) {
  if (RefuseUndef() || !file) return 0;
  UpdateCRC(1);
  std::vector<uint8_t> image = StoredImage();
  return file->Write(image.data(), image.size()) == image.size() ? 1 : 0;
}

BOOL CDataChunk::WriteToFileChecked(CFile* file) { return WriteToFile(file); }

BOOL CDataChunk::WriteToAppFile(CAppFile* file) { return WriteToFile(file); }

BOOL CDataChunk::WriteTemplateText(CFile* file, BOOL recurse, BOOL bracket, int indent, uint32_t subChunkId) const {
  if (!m_pData || !file) return 0;
  constexpr int kMaxIndent = 49;
  const int outerWidth = std::clamp(indent, 0, kMaxIndent);
  const int innerWidth = std::clamp(indent, 0, kMaxIndent - 4) + 4;
  const std::string outer(static_cast<size_t>(outerWidth), ' ');
  const std::string inner(static_cast<size_t>(innerWidth), ' ');
  bool written = true;
  auto put = [&](const std::string& text) { written = file->Write(text.data(), text.size()) == text.size() && written; };

  const std::string name = GetName();
  if (bracket) {
    put(outer + "OBJECT:" + name + "\r\n");
    put(outer + "{" + (subChunkId ? FormatText("   SUBCHUNK_ID = %u;", subChunkId) : std::string()) + "\r\n");
  }

  CObjectTypeDirectory directory;
  const CVariableTable& table = directory.Lookup(name);
  std::vector<int32_t> nested;
  DataVar var;
  for (size_t offset = 0; offset < Length(); offset += static_cast<size_t>(var.size)) {
    Scan s = ReadRecord(offset, var);
    if (s == Scan::BadVersion) {
      AppMessageBox(kMsgFile + 2, "Invalid Variable Version", platform::kMbIconStop);
      return 0;
    }
    if (s == Scan::End) return 0;  // a record size of 0, or a record the data cannot hold
    static const char* const kTypedNames[] = {"?INT_%i", "?PCH_%i", "?SUBCHUNK_%i", "?DOUBLE_%i"};
    if (var.type < DC_DATA_INT || var.type > DC_DATA_DOUBLE) continue;
    const DcVariableRow* row = table.FindById(static_cast<uint32_t>(var.id));
    const std::string key = row ? std::string(row->key) : FormatText(kTypedNames[var.type], var.id);
    switch (var.type) {
      case DC_DATA_INT:
        if (var.id == 7 || var.id == 13019 || !ValueFits(var, 4)) break;
        put(FormatText("%s%s = %i;\r\n", inner.c_str(), key.c_str(), LoadI32(var.value)));
        break;
      case DC_DATA_PCH: {
        if (var.dataSize < 0 || !ValueFits(var, static_cast<size_t>(var.dataSize))) break;
        const char* bytes = reinterpret_cast<const char*>(var.value);
        const size_t n = static_cast<size_t>(var.dataSize);
        // Bytes go out as quoted hexadecimal pieces (an empty array as "", which reads back as
        // empty where nothing at all would be refused), under a name that reads back as bytes.
        auto putBytes = [&](const char* data, size_t size, bool keyReadsBytes) {
          const std::string name = keyReadsBytes ? key : FormatText("?BYTEARRAY_%i", var.id);
          const std::string value = size ? EscapeBytesHex(data, size, 1, 0) : std::string("\"\"");
          put(FormatText("%s%s = %s;\r\n", inner.c_str(), name.c_str(), value.c_str()));
        };
        if (var.id == 1401 || var.id == 10100 || var.id == 13016) {
          putBytes(bytes, n, row && row->type == kVarTypeByteArray);
          break;
        }
        std::string text(bytes, strnlen(bytes, n));
        if (var.id >= 25 && var.id <= 27) GetPathFileName(text);
        // A quote or a line end would be cut or changed by the reader, and a final backslash
        // would protect the closing quote: such texts keep their exact bytes, NUL included.
        const bool plain = text.find_first_of("\"\r\n") == std::string::npos && (text.empty() || text.back() != '\\');
        if (!plain) {
          if (var.id >= 25 && var.id <= 27)
            putBytes(text.c_str(), text.size() + 1, false);
          else
            putBytes(bytes, n, false);
          break;
        }
        put(FormatText("%s%s = \"%s\";\r\n", inner.c_str(), key.c_str(), text.c_str()));
        break;
      }
      case DC_DATA_SUBCHUNK:
        nested.push_back(var.id);
        break;
      case DC_DATA_DOUBLE:
        if (!ValueFits(var, 8)) break;
        // Read back on any machine: a decimal point whatever the desktop's locale.
        put(inner + key + " = " + FixedPointText(corvane::ByteReader(var.value, 8).f64le(), 6) + ";\r\n");
        break;
    }
  }

  if (recurse)
    for (int32_t id : nested)
      if (std::unique_ptr<CDataChunk> chunk = GetDataChunk(id))
        chunk->WriteTemplateText(file, recurse, bracket, innerWidth, static_cast<uint32_t>(id));

  if (bracket) {
    put(outer + "};\r\n");
    put("\r\n");
  }
  return written ? 1 : 0;
}

void CDataChunk::ShowHexDump() const { ShowHexDumpDialog("Chunk", m_pData.get(), Length()); }

void CDataChunk::ShowChunkList() const {
  CDataChunk copy(*this);
  if (ListPresenter())
    ListPresenter()(copy);
  else
    platform::autoanswer::Log("dialog: Chunk List -> ok");
}

void SetChunkListPresenter(ChunkListPresenter presenter) { ListPresenter() = std::move(presenter); }

BOOL CDataChunk::SelfTest() {
  for (int32_t i = 0; i < 500; ++i) SetInt(i, i);
  for (int32_t i = 1000; i < 1500; ++i) SetString(i, std::to_string(i));
  CDataChunk copy;
  copy = *this;
  for (int32_t i = 0; i < 500; ++i) {
    int32_t value = 0;
    if (!copy.GetInt(i, value) || value != i) {
      AppMessageBoxF(kMsgFile + 7, platform::kMbIconExclamation, "Bad Data At: %u", static_cast<unsigned>(i));
      return 0;
    }
  }
  return 1;
}
