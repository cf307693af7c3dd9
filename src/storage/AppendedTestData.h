#pragma once
// Fixtures shared by the tests of appended files: directory images written field by field, and
// small file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "storage/AppendedDirectory.h"
#include "testsupport/TestEnv.h"

namespace appendedtest {

struct Entry {
  std::string name;
  uint32_t offset;
  uint32_t size;
};

// A directory section of sectionSize bytes: the status text, the count (the number of entries
// unless given), the entries, zeros after them.
inline std::string DirImage(const std::string& status, const std::vector<Entry>& entries,
                            size_t sectionSize = adir::kSectionSize, int64_t count = -1) {
  corvane::ByteWriter w;
  w.fixedString(status, 8);
  w.u32le(count < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(count));
  for (const Entry& e : entries) {
    w.fixedString(e.name, 256);
    w.u32le(e.offset);
    w.u32le(e.size);
  }
  std::string s = w.str();
  if (s.size() < sectionSize) s.append(sectionSize - s.size(), '\0');
  return s;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Bytes that differ from position to position, so a shifted or misplaced block shows.
inline std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

}  // namespace appendedtest
