#pragma once
// Helpers of the rich-text tests: stored records spelled out by offset, independent of the
// writer's field lists, and a document that collects its messages.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "richtext/NativeDocument.h"

namespace richtext::doctesting {

// A record of size bytes, zero except the little-endian 32-bit values at the given offsets.
inline std::string Rec(size_t size, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
  std::string r(size, '\0');
  for (auto [off, v] : fields)
    for (size_t i = 0; i < 4 && off + i < size; ++i) r[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return r;
}
inline void Put(std::string& rec, size_t off, std::string_view bytes) { rec.replace(off, bytes.size(), bytes); }
inline uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
inline std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string U32(uint32_t v) { return Rec(4, {{0, v}}); }

struct Message {
  std::string caption;
  std::string text;
  bool operator==(const Message&) const = default;
};

// A document whose messages land in a list.
struct CollectingDocument : TerDocument {
  std::vector<Message> messages;
  CollectingDocument() {
    report = [this](const std::string& c, const std::string& t) { messages.push_back({c, t}); };
  }
  CollectingDocument(const CollectingDocument&) = delete;
};

}  // namespace richtext::doctesting
