/*
 * Makes damaged data by letting the regular writers produce well-formed bytes and then overwriting
 * chosen fields, so the rest stays valid. The course is written to path, read back, checked for
 * the layout its fixed offsets rely on, patched, cut short and written over itself. The single
 * chunk is handled in memory alone.
 */
#include "coursebuilder/DamagedCourse.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseParts.h"
#include "foundation/ByteReader.h"
#include "storage/PmtFile.h"

namespace coursebuilder {

namespace {

// Stores the lowest byte first, so INT32_MAX becomes FF FF FF 7F. The four bytes must already
// exist, as the string is not grown.
void PutI32(std::string& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

}  // namespace

bool WriteHugeSectorCourse(const std::string& path, std::string& error) {
  // Two 320-byte records (the book and the end record) fill one 640-byte sector, so the
  // directory stays in sector 0, right behind the tables.
  constexpr int32_t kSlots = 4, kSectors = 4, kSectorSize = 2 * kPmtDirRecordSize;
  // Each slot and sector has a 4-byte table entry, 32 bytes in all; with the header that makes
  // 128, where sector 0 starts.
  constexpr size_t kTables = kPmtHeaderSize + 4 * (kSlots + kSectors);
  CourseBuilder builder;
  builder.SetGeometry({kSlots, kSectors, kSectorSize});
  builder.SetAutoBookList(false);
  if (!builder.AddSubfile("MAIN.NAV", "") || !builder.Write(path, error)) {
    if (error.empty()) error = builder.Error();
    return false;
  }
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  corvane::ByteReader r(bytes);
  r.seek(66);
  const int32_t directorySlot = r.i32le();
  r.seek(kPmtHeaderSize + 4 * static_cast<size_t>(directorySlot));
  const int32_t directorySector = r.i32le();
  // The patches below write at fixed places, so they hold only if the directory starts in sector
  // 0; the size test also ensures that the resize only cuts.
  if (!r || directorySector != 0 || bytes.size() < kTables + kSectorSize) {
    error = "the directory of " + path + " is not in its first sector";
    return false;
  }
  PutI32(bytes, 62, INT32_MAX);                                  // sector size
  PutI32(bytes, kTables + PmtDirRecord::kLength, INT32_MAX);     // the book's length
  bytes.resize(kTables + kSectorSize);                           // 768 bytes
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a failed write while it can still be reported.
  if (!out.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool StoredChunkWithDamagedValue(const CDataChunk& chunk, int32_t id, std::string& out) {
  const std::optional<DataVar> var = chunk.FindVariable(id);
  if (!var || !var->value || var->dataSize <= 0) return false;
  std::string stored;
  if (!ChunkStreamBytes({chunk}, stored)) return false;
  // The value's distance from the start of the chunk's data, plus the header in front of that
  // data, is its place in the stored bytes.
  const size_t at = static_cast<size_t>(chunk.GetHeaderSize()) + static_cast<size_t>(var->value - chunk.GetData());
  if (at >= stored.size()) return false;
  // Flipped only after the check value was computed; 0x41 becomes 0xBE, so the byte differs
  // whatever it was.
  stored[at] = static_cast<char>(~static_cast<unsigned char>(stored[at]));
  out = std::move(stored);
  return true;
}

}  // namespace coursebuilder
