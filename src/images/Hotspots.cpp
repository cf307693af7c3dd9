/*
 * Keeps the polygons of a picture with their actions and turns them into bytes and back. Saving
 * goes from the array to each polygon's record and from there to the action's chunk; loading takes
 * the same path, with the array cutting out each record before the polygon reads it. Sizes are
 * checked at each of these levels before the bytes are used. Damage to the record layout ends the
 * loading, while damage inside an action block costs only that action. The array owns its polygons
 * and hands out ids from a counter that is stored with them.
 */
#include "images/Hotspots.h"

#include <algorithm>
#include <cstring>

#include "foundation/ByteReader.h"
#include "foundation/Geometry.h"
#include "foundation/TraceChannel.h"
#include "storage/DataChunk.h"

namespace images {
namespace {

constexpr char kActionChunkName[] = "ACTION";

int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset) {
  corvane::ByteReader r(bytes.data(), bytes.size());
  r.seek(offset);
  return r.i32le();
}

// The action block as a chunk, or null when it is no whole stored chunk: shorter than a chunk
// header, without "CHK", with a header size of 0, or with data that runs past the block or past
// the capacity the header claims.
// The hotspots stop at a damaged record; the polygons before it are kept, and the trace says which
// record it was and where its bytes went wrong.
void TraceDamage(uint32_t index, uint32_t count, const corvane::ByteReader& at) {
  Trace("CHotspotArray: hotspot %u of %u damaged at %s", index + 1, count, corvane::DamageWhere(at).c_str());
}

std::unique_ptr<CDataChunk> ActionChunkOf(std::span<const uint8_t> block) {
  if (block.size() < CDataChunk::kHeaderImageSize || std::memcmp(block.data(), "CHK", 3) != 0) return nullptr;
  const int32_t headerSize = ReadI32(block, CDataChunk::kHeaderSize);
  const int32_t length = ReadI32(block, CDataChunk::kDataLength);
  const int32_t capacity = ReadI32(block, CDataChunk::kCapacity);
  // The sign of the length is tested here because the casts below would turn a negative one into a
  // huge size.
  if (headerSize < static_cast<int32_t>(CDataChunk::kHeaderImageSize) || length < 0 || length > capacity) return nullptr;
  const size_t start = static_cast<size_t>(headerSize);
  // The start is compared first, so the subtraction cannot wrap: with a start of 60 in a 100-byte
  // block, at most 40 data bytes are accepted.
  if (start > block.size() || static_cast<size_t>(length) > block.size() - start) return nullptr;
  auto chunk = std::make_unique<CDataChunk>();
  if (!chunk->LoadStored(block.first(CDataChunk::kHeaderImageSize), block.subspan(start, static_cast<size_t>(length))))
    return nullptr;
  chunk->UpdateCRC(1);
  return chunk;
}

}  // namespace

// ----- CPointArray -------------------------------------------------------------------------------

int32_t CPointArray::Add(int32_t x, int32_t y) {
  m_points.push_back(CPoint{x, y});
  return GetUpperBound();
}

// Positions skipped by the growth become (0, 0): setting index 5 of 2 points gives 6 points. A
// negative index is ignored, where SetAt would throw.
void CPointArray::SetAtGrow(int32_t i, int32_t x, int32_t y) {
  if (i < 0) return;
  if (i >= GetSize()) m_points.resize(static_cast<size_t>(i) + 1);
  m_points[static_cast<size_t>(i)] = CPoint{x, y};
}

void CPointArray::InsertAt(int32_t i, int32_t x, int32_t y, int32_t count) {
  if (i < 0 || count <= 0) return;
  // Padding first keeps begin() + i within the vector: 2 points inserted at 4 into an array of 2
  // give 6 points, with (0, 0) at 2 and 3.
  if (i > GetSize()) m_points.resize(static_cast<size_t>(i));
  m_points.insert(m_points.begin() + i, static_cast<size_t>(count), CPoint{x, y});
}

void CPointArray::SetSize(int32_t n, int32_t) { m_points.resize(static_cast<size_t>(std::max(n, 0))); }

// The id, the flags and the action's other fields stay as they were; only the action id is
// cleared.
void CPointArray::Reset() {
  m_points.clear();
  m_action.m_nActionId = kActionNothing;
}

// The copy constructor and the assignment both come here, so a new member has to be added here or
// copies lose it.
void CPointArray::Copy(const CPointArray& other) {
  m_points = other.m_points;
  m_action = other.m_action;
  m_nId = other.m_nId;
  m_nFlags = other.m_nFlags;
}

std::vector<uint8_t> CPointArray::ActionBlock() const {
  CDataChunk chunk;
  chunk.SetName(kActionChunkName);
  // Saving only reads the action; a copy would carry a running mark along.
  const_cast<CAction&>(m_action).UpdateDataChunk(1, &chunk);
  chunk.UpdateCRC(1);
  return chunk.GetHandle();
}

// Measuring serializes the action, so it costs about as much as saving it. A triangle takes 16 +
// 24 + 4 = 44 bytes plus the action block.
uint32_t CPointArray::GetRecordSize() const {
  return static_cast<uint32_t>(kRecordHeader + 8 * m_points.size() + kActionLengthField + ActionBlock().size());
}

std::vector<uint8_t> CPointArray::SaveRecord() const {
  // Built once, so that the record size, the length field and the bytes written agree.
  const std::vector<uint8_t> action = ActionBlock();
  corvane::ByteWriter w;
  w.u32le(static_cast<uint32_t>(kRecordHeader + 8 * m_points.size() + kActionLengthField + action.size()));
  w.u32le(static_cast<uint32_t>(m_points.size()));
  w.i32le(m_nId);
  w.u32le(m_nFlags);
  for (const CPoint& p : m_points) {
    w.i32le(p.x);
    w.i32le(p.y);
  }
  w.u32le(static_cast<uint32_t>(action.size()));
  w.bytes(std::string_view(reinterpret_cast<const char*>(action.data()), action.size()));
  return std::vector<uint8_t>(w.str().begin(), w.str().end());
}

BOOL CPointArray::LoadRecord(std::span<const uint8_t> record) {
  // Resetting first means that each failing return below leaves a polygon whose action does
  // nothing.
  Reset();
  corvane::ByteReader r(record.data(), record.size());
  r.skip(4);
  const uint32_t n = r.u32le();
  m_nId = r.i32le();
  m_nFlags = r.u32le();
  // Only as many points as the record holds, with its action length after them.
  if (!r || n > (r.remaining() < kActionLengthField ? 0 : (r.remaining() - kActionLengthField) / 8)) return 0;
  // The check above bounds this allocation: with 36 bytes left after the header, (36 - 4) / 8
  // allows 4 points.
  m_points.resize(n);
  for (CPoint& p : m_points) {
    p.x = r.i32le();
    p.y = r.i32le();
  }
  const uint32_t length = r.u32le();
  if (!r || length > r.remaining()) return 0;
  const std::unique_ptr<CDataChunk> chunk = ActionChunkOf(record.subspan(r.offset(), length));
  if (!chunk) return 0;
  m_action.UpdateDataChunk(0, chunk.get());
  return 1;
}

BOOL CPointArray::PtInPolygon(int32_t x, int32_t y) const {
  if (m_points.size() < 3) return 0;
  return PointInPolygon(GetSize(), m_points.data(), x, y) ? 1 : 0;
}

// ----- CHotspotArray -----------------------------------------------------------------------------

int32_t CHotspotArray::Add(CPointArray& polygon) {
  // The id is written into the caller's polygon too. Removing polygons does not turn the counter
  // back, so their ids are not given out again.
  polygon.m_nId = m_nNextId++;
  m_polygons.push_back(std::make_unique<CPointArray>(polygon));
  return GetUpperBound();
}

// Stores a copy, or empties the slot for null, and leaves the id as it is. An index outside the
// array throws.
void CHotspotArray::SetAt(int32_t i, const CPointArray* polygon) {
  m_polygons.at(static_cast<size_t>(i)) = polygon ? std::make_unique<CPointArray>(*polygon) : nullptr;
}

void CHotspotArray::SetAtGrow(int32_t i, const CPointArray* polygon) {
  if (i < 0) return;
  if (i >= GetSize()) m_polygons.resize(static_cast<size_t>(i) + 1);
  SetAt(i, polygon);
}

void CHotspotArray::RemoveAt(int32_t i, int32_t count) {
  if (i < 0 || count <= 0 || i >= GetSize()) return;
  const int32_t end = std::min(GetSize(), i + count);
  m_polygons.erase(m_polygons.begin() + i, m_polygons.begin() + end);
}

void CHotspotArray::SetSize(int32_t count, int32_t) { m_polygons.resize(static_cast<size_t>(std::max(count, 0))); }

void CHotspotArray::Copy(const CHotspotArray& other) {
  // Without this test, RemoveAll would empty the source before it is copied.
  if (this == &other) return;
  m_nNextId = other.m_nNextId;
  RemoveAll();
  for (const auto& p : other.m_polygons) m_polygons.push_back(p ? std::make_unique<CPointArray>(*p) : nullptr);
}

uint32_t CHotspotArray::GetBlobSize() const {
  uint32_t total = kBlobHeader;
  for (const auto& p : m_polygons)
    if (p) total += p->GetRecordSize();
  return total;
}

std::vector<uint8_t> CHotspotArray::SaveToBlob() const {
  // The total stands in front of the records, so they are all built before anything is written.
  std::vector<std::vector<uint8_t>> records;
  size_t total = kBlobHeader;
  for (const auto& p : m_polygons) {
    if (!p) continue;
    records.push_back(p->SaveRecord());
    total += records.back().size();
  }
  corvane::ByteWriter w;
  w.u32le(static_cast<uint32_t>(total));
  w.u32le(static_cast<uint32_t>(m_polygons.size()));
  w.i32le(m_nNextId);
  for (const auto& r : records) w.bytes(std::string_view(reinterpret_cast<const char*>(r.data()), r.size()));
  return std::vector<uint8_t>(w.str().begin(), w.str().end());
}

BOOL CHotspotArray::LoadFromBlob(const uint8_t* record, size_t size) {
  if (!record) return 0;
  corvane::ByteReader r(record, size);
  // The stored total is not used; the size passed in is the only bound.
  r.skip(4);
  const uint32_t count = r.u32le();
  const int32_t nextId = r.i32le();
  // The old polygons go even when the header is cut short; the next id then keeps its old value.
  RemoveAll();
  if (!r) return 1;
  m_nNextId = nextId;
  const std::span<const uint8_t> all(record, size);
  size_t offset = kBlobHeader;
  // The polygons are appended as they are read, never sized by the stored count: a count that
  // runs past the bytes ends with what is there.
  for (uint32_t i = 0; i < count; ++i) {
    corvane::ByteReader at(record, size);
    at.seek(offset);
    if (!at.skip(kRecordMinimum)) {
      TraceDamage(i, count, at);
      break;
    }
    at.seek(offset);
    const uint32_t recordSize = at.u32le();
    const uint32_t n = at.u32le();
    // A record too small for its own points would never move the reading on, or would overlap
    // the next one.
    if (recordSize < kRecordMinimum || recordSize > size - offset) {
      // Moves back to the damaged field, so that the trace gives its offset and not where reading
      // stopped.
      at.seek(offset);
      at.invalid("record size does not fit the hotspots");
      TraceDamage(i, count, at);
      break;
    }
    if (n > (recordSize - kRecordMinimum) / 8) {
      at.seek(offset + 4);
      at.invalid("point count runs past the record");
      TraceDamage(i, count, at);
      break;
    }
    auto polygon = std::make_unique<CPointArray>();
    // The result is ignored on purpose of the format: the record's size is known to fit, so a
    // polygon with a damaged action is kept and the next record can still be found.
    polygon->LoadRecord(all.subspan(offset, recordSize));
    m_polygons.push_back(std::move(polygon));
    offset += recordSize;
  }
  return 1;
}

std::unique_ptr<std::vector<std::string>> CHotspotArray::GetMediaFileNames() const {
  auto names = std::make_unique<std::vector<std::string>>();
  for (const auto& p : m_polygons)
    if (p && !p->m_action.m_strMedia.empty()) names->push_back(p->m_action.m_strMedia);
  return names;
}

// A null record gives an empty list, since the array then stays empty.
std::vector<std::string> HotspotRecordMediaNames(const uint8_t* record, size_t size) {
  CHotspotArray hotspots;
  hotspots.LoadFromBlob(record, size);
  return *hotspots.GetMediaFileNames();
}

}  // namespace images
