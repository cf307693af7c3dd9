// Reads arbitrary bytes as an image's hotspot record (first byte even) or as the stored MARKER
// sub-chunks of an image (first byte odd): every bound must hold whatever the counts, sizes and
// offsets claim, and nothing may be sized by a claim before its bytes are there.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/ByteReader.h"
#include "images/Hotspots.h"
#include "images/Markers.h"
#include "storage/DataChunk.h"

namespace {

// A sub-chunk variable record holding the bytes as they come.
std::string SubChunkRecord(int32_t id, std::string_view bytes) {
  const size_t size = CDataChunk::PchRecordSize(bytes.size());
  corvane::ByteWriter w;
  w.bytes(std::string_view("STR\0", 4));
  w.i32le(0);
  w.i32le(id);
  w.i32le(static_cast<int32_t>(size));
  w.i32le(DC_DATA_SUBCHUNK);
  w.i32le(static_cast<int32_t>(bytes.size()));
  w.bytes("--->");
  w.bytes(bytes);
  w.zeros(size - w.size());
  return w.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    images::CHotspotArray hotspots;
    hotspots.LoadFromBlob(data + 1, size - 1);
    // Whatever was read saves to a record that reads back to as many polygons.
    const std::vector<uint8_t> saved = hotspots.SaveToBlob();
    images::CHotspotArray again;
    again.LoadFromBlob(saved.data(), saved.size());
    if (again.GetSize() != hotspots.GetSize() || saved.size() != hotspots.GetBlobSize()) __builtin_trap();
    return 0;
  }
  // Byte 1: the upper bound's low byte (bit 7 makes it far too large); then sub-chunks, each a
  // 2-byte length and its bytes, stored as markers 0, 1, 2 ...
  corvane::ByteReader r(data + 1, size - 1);
  const uint8_t bound = r.u8();
  CDataChunk image;
  image.SetName("IMAGE");
  image.SetInt(images::kMarkerBoundVariable, (bound & 0x80) ? 0x7FFFFFFF : bound);
  for (int32_t i = 0; r.remaining() >= 2 && i < 64; ++i) {
    const uint16_t n = r.u16le();
    const std::string_view bytes = r.bytes(n < r.remaining() ? n : r.remaining());
    const std::string record = SubChunkRecord(images::kMarkerFirstChunk + i, bytes);
    image.AddVariable(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
  }
  images::CMarkerArray markers;
  markers.UpdateDataChunk(0, image);
  if (markers.GetSize() > 64) __builtin_trap();
  return 0;
}
