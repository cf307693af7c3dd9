/*
 * Turns the raw bytes of an appended-file directory into entries and tells whether one more would
 * fit. Status and count are set last, so a parse that stops early returns an Unusable directory
 * without entries.
 */
#include "storage/AppendedDirectory.h"

#include "foundation/ByteReader.h"

ADirectory ParseADirectory(std::string_view section) {
  ADirectory dir;
  corvane::ByteReader r(section);
  std::string status = r.fixedString(adir::kStatusSize);
  uint32_t count = r.u32le();
  if (!r.ok()) return dir;
  ADirStatus kind = ADirStatus::Unusable;
  if (status == adir::kStatusEmpty) {
    kind = ADirStatus::Empty;
  } else if (status == adir::kStatusFilled) {
    kind = ADirStatus::Filled;
  }
  if (kind == ADirStatus::Unusable) return dir;
  // A count that claims more entries than the section holds comes from a damaged image.
  if (count > r.remaining() / adir::kEntrySize) return dir;

  dir.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ADirEntry e;
    e.name = r.fixedString(adir::kNameSize);
    e.offset = r.u32le();
    e.size = r.u32le();
    dir.entries.push_back(std::move(e));
  }
  if (!r.ok()) return ADirectory{};
  dir.status = kind;
  dir.count = count;
  return dir;
}

bool ADirectoryIsFull(uint32_t count, uint64_t rawSize) {
  // With rawSize 8192, count 29 needs 7932 bytes and fits; count 30 needs 8196 and is full.
  return adir::kHeaderSize + (static_cast<uint64_t>(count) + 1) * adir::kEntrySize > rawSize;
}
