#include "storage/ChunkStream.h"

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
  if (headerSize == 0 || std::memcmp(header.data(), "CHK", 3) != 0) return finish(kEnd);

  size_t end = 0;
  if (headerSize < 0 || length < 0 ||
      !corvane::CheckedAdd(m_offset, static_cast<size_t>(headerSize), end) ||
      !corvane::CheckedAdd(end, static_cast<size_t>(length), end) || end > size)
    return finish(kDamaged);

  std::span<const uint8_t> data = m_stream.subspan(m_offset + static_cast<size_t>(headerSize),
                                                   static_cast<size_t>(length));
  if (!chunk.LoadStored(header, data)) return finish(kDamaged);
  m_offset = end;
  if (m_testCrc && !chunk.CheckCRC(0, 1)) return finish(kBadCrc);
  return kChunk;
}
