/*
 * Turns a span of bytes into chunks, one per call, working on a zero-padded copy of the header and
 * checking the sizes against the stream before the data is loaded. The final result is latched in
 * m_done and m_final, so later calls of Next return it at once. The two resume methods clear that
 * latch: one goes on at the offset Next has already moved to, the other at a header found by
 * searching.
 */
#include "storage/ChunkStream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/ByteReader.h"

CChunkStreamReader::Result CChunkStreamReader::Next(CDataChunk& chunk) {
  if (m_done) return m_final;
  auto finish = [this](Result r) {
    m_done = true;
    m_final = r;
    return r;
  };

  // The header image; bytes past the end of the stream read as zeros, as the stream's readers
  // have always padded it.
  std::array<uint8_t, CDataChunk::kHeaderImageSize> header{};
  size_t size = m_stream.size();
  if (m_offset < size) {
    size_t n = std::min(header.size(), size - m_offset);
    std::memcpy(header.data(), m_stream.data() + m_offset, n);
  }
  corvane::ByteReader r(header.data(), header.size());
  r.seek(CDataChunk::kHeaderSize);
  int32_t headerSize = r.i32le();
  r.seek(CDataChunk::kDataLength);
  int32_t length = r.i32le();
  // Tested before the sizes are checked, so a header cut off before its size field, which then
  // reads as 0, ends the stream instead of counting as damage.
  if (headerSize == 0 || std::memcmp(header.data(), "CHK", 3) != 0) return finish(kEnd);

  // Damage is described only on the way out, so a clean walk costs nothing extra.
  corvane::ByteReader at(m_stream.data(), m_stream.size());
  const size_t start = m_offset;
  const auto damaged = [&](Result result, size_t field, const char* reason) {
    if (reason) {
      at.seek(start + field);
      at.invalid(reason);
    }
    m_damage = corvane::DamageWhere(at);
    return finish(result);
  };
  // Negative sizes have to go before the casts to size_t below, where -1 would become a huge
  // positive number.
  if (headerSize < 0) return damaged(kDamaged, CDataChunk::kHeaderSize, "negative header size");
  if (length < 0) return damaged(kDamaged, CDataChunk::kDataLength, "negative data length");
  // The header, then the data, must lie inside the stream: the first that does not says where
  // the stream ends too early.
  at.seek(start);
  // The skips run one after the other, so the two sizes are never added up and cannot overflow.
  if (!at.skip(static_cast<size_t>(headerSize)) || !at.skip(static_cast<size_t>(length)))
    return damaged(kDamaged, 0, nullptr);
  const size_t end = at.offset();

  std::span<const uint8_t> data = m_stream.subspan(start + static_cast<size_t>(headerSize),
                                                   static_cast<size_t>(length));
  if (!chunk.LoadStored(header, data)) return damaged(kDamaged, 0, "no memory for the chunk's data");
  // Moved on before the check value is tested, so ResumeAfterBadCrc only has to clear the latch.
  // The header size is at least 1 here, so a chunk read always brings the walk forward.
  m_offset = end;
  if (m_testCrc && !chunk.CheckCRC(0, 1)) return damaged(kBadCrc, CDataChunk::kCrc, "check value does not match the data");
  return kChunk;
}

bool CChunkStreamReader::ResumeAfterBadCrc() {
  if (!m_done || m_final != kBadCrc) return false;
  m_done = false;
  m_final = kEnd;
  m_damage.clear();
  return true;
}

bool CChunkStreamReader::IsPlausibleHeaderAt(size_t offset) const {
  constexpr size_t kHeader = CDataChunk::kHeaderImageSize;
  const size_t size = m_stream.size();
  // The first comparison keeps size - offset from wrapping around.
  if (offset > size || size - offset < kHeader) return false;
  const uint8_t* h = m_stream.data() + offset;
  if (std::memcmp(h + CDataChunk::kMagic, "CHK", 3) != 0 || std::memcmp(h + CDataChunk::kEndMagic, "ECH", 3) != 0)
    return false;
  corvane::ByteReader r(h, kHeader);
  r.seek(CDataChunk::kHeaderSize);
  const int32_t headerSize = r.i32le();
  r.seek(CDataChunk::kDataLength);
  const int32_t length = r.i32le();
  return headerSize == static_cast<int32_t>(kHeader) && length >= 0 &&
         static_cast<size_t>(length) <= size - offset - kHeader;
}

bool CChunkStreamReader::ResumeAtNextHeader(size_t from) {
  if (!m_done) return false;
  const uint8_t* begin = m_stream.data();
  const uint8_t* end = begin + m_stream.size();
  static constexpr uint8_t kMagic[] = {'C', 'H', 'K'};
  // Clamping from keeps p inside the stream; after an implausible match the search goes on one
  // byte further.
  for (const uint8_t* p = begin + std::min(from, m_stream.size()); p < end; ++p) {
    p = std::search(p, end, std::begin(kMagic), std::end(kMagic));
    if (p == end) break;
    const size_t offset = static_cast<size_t>(p - begin);
    if (!IsPlausibleHeaderAt(offset)) continue;
    m_offset = offset;
    m_done = false;
    m_final = kEnd;
    m_damage.clear();
    return true;
  }
  return false;
}
