#pragma once
// Helpers of the course builder's tests: running a program, reading files and chunk variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/DataChunk.h"
#include "testsupport/TestEnv.h"

namespace buildertest {

// Runs program (see testenv::RunProgram).
inline int Run(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv = {}) {
  return testenv::RunProgram(program, args, log, addedEnv);
}

// Variable id of a chunk, which must be there.
inline int32_t IntOf(const CDataChunk& chunk, int32_t id) {
  int32_t v = 0x7EADBEEF;
  EXPECT_TRUE(chunk.GetInt(id, v)) << chunk.GetName() << " " << id;
  return v;
}

// The chunks named chunkName of the page with GUID 1 2 3 4 in book 1 of a description; none (with
// the reason in error) when the description is refused.
inline std::vector<CDataChunk> PageChunksNamed(const std::string& description, const std::string& chunkName,
                                               std::string& error) {
  coursebuilder::CourseBuilder builder;
  std::vector<CDataChunk> chunks, named;
  if (!coursebuilder::ParseCourseDescription(description, "t.course", "", builder, error)) return named;
  const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
  const coursebuilder::Subfile* s =
      coursebuilder::FindSubfile(subfiles, coursebuilder::PageFileName(1, coursebuilder::GuidFromInts(1, 2, 3, 4)));
  std::string stream;
  if (!s || !coursebuilder::PageStream(s->bytes, stream) ||
      coursebuilder::ReadChunkStream(stream, chunks) != coursebuilder::StreamEnd::kClean)
    return named;
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() == chunkName) named.push_back(chunk);
  return named;
}

// The fenced example under a heading line of the builder's FORMAT.md (empty when there is none).
inline std::string FormatExample(const std::string& heading) {
  std::ifstream in(testenv::SourceDir() + "/tools/coursebuilder/FORMAT.md");
  std::string line, text;
  bool under = false, inside = false;
  while (std::getline(in, line)) {
    if (line == heading) under = true;
    if (!under) continue;
    if (line == "```") {
      if (inside) break;
      inside = true;
      continue;
    }
    if (inside) text += line + "\n";
  }
  return text;
}

// A sub-file of a compound course file, read by the layout of the format rather than through the
// player's reader: a 96-byte header (slot count, sector count, sector size and the directory's
// slot as 32-bit little-endian numbers at 54, 58, 62 and 66), the slot table (each slot's first
// sector), the chain table (each sector's next, -2 at a chain's end) and the sectors. The
// directory is the chain of its slot: 320-byte records, the name at 8 (up to its NUL), the
// sub-file's slot at 268, its length at 272 and the record's state at 280 (1 live, 0 the end
// record behind the last).
inline bool ReadSubfileByTheLayout(const std::string& path, const std::string& name, std::string& bytes,
                                   std::string& why) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto i32 = [&file](uint64_t at) -> int64_t {
    if (at + 4 > file.size()) return INT64_MIN;
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(file[at + static_cast<uint64_t>(k)]);
    return static_cast<int32_t>(v);
  };
  const int64_t slots = i32(54), sectors = i32(58), sectorSize = i32(62), directory = i32(66);
  if (slots <= 0 || sectors <= 0 || sectorSize <= 0 || directory < 0 || directory >= slots) {
    why = "the header is not whole";
    return false;
  }
  const uint64_t chainAt = 96 + 4 * static_cast<uint64_t>(slots);
  const uint64_t sectorsAt = chainAt + 4 * static_cast<uint64_t>(sectors);
  // The first length bytes of a slot's chain; with no length, the whole chain to its end (-2).
  const auto chain = [&](int64_t slot, std::optional<uint64_t> length, std::string& out) {
    out.clear();
    int64_t sector = i32(96 + 4 * static_cast<uint64_t>(slot));
    for (int64_t steps = 0; !length || out.size() < *length; ++steps) {
      if (!length && sector == -2) return true;
      if (sector < 0 || sector >= sectors || steps >= sectors) return false;
      const uint64_t at = sectorsAt + static_cast<uint64_t>(sector) * static_cast<uint64_t>(sectorSize);
      const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(sectorSize), length ? *length - out.size() : UINT64_MAX);
      if (at + n > file.size()) return false;
      out.append(file, at, n);
      sector = i32(chainAt + 4 * static_cast<uint64_t>(sector));
    }
    return true;
  };
  std::string records;
  if (!chain(directory, std::nullopt, records)) {
    why = "the directory's chain is not whole";
    return false;
  }
  for (uint64_t at = 0; at + 320 <= records.size(); at += 320) {
    const auto field = [&records, at](uint64_t offset) {
      uint32_t v = 0;
      for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(records[at + offset + static_cast<uint64_t>(k)]);
      return static_cast<int32_t>(v);
    };
    if (field(280) == 0) break;
    const std::string recordName = records.substr(at + 8, 256).c_str();
    if (field(280) != 1 || recordName != name) continue;
    if (field(272) < 0 || !chain(field(268), static_cast<uint64_t>(field(272)), bytes)) {
      why = "the chain of \"" + name + "\" is not whole";
      return false;
    }
    return true;
  }
  why = "no sub-file \"" + name + "\" in the directory";
  return false;
}

// A description of one book with one page (GUID 1 2 3 4) holding the block.
inline std::string OnePageWith(const std::string& block) {
  return "book ONE.NAV\n  page\n    guid 1 2 3 4\n" + block + "  end\nend\n";
}

// A book's word index read from its stored records, written here from the stored layout rather
// than through the player's reader: record i is node i, 18 bytes little-endian (a 16-bit byte of
// a word, sign-extended, 0 for the end of a word, or a page number; then parent, lower, equal and
// higher as signed 32-bit node indices, -1 for none). Node 0 is the root of a ternary search tree
// of bytes; a word's end node's equal link roots a search tree of its pages. Each word with its
// pages in order; false, with the reason, when a link leaves the records or meets a node twice.
using IndexWords = std::map<std::string, std::vector<int>>;
inline bool DecodeWordIndex(const std::string& bytes, IndexWords& words, std::string& why) {
  struct Node {
    int value = 0;  // the 16 bits as stored, unsigned
    int32_t link[4] = {-1, -1, -1, -1};  // parent, lower, equal, higher
  };
  words.clear();
  if (bytes.empty() || bytes.size() % 18 != 0) {
    why = "the index is " + std::to_string(bytes.size()) + " bytes, not a whole number of records";
    return false;
  }
  std::vector<Node> nodes(bytes.size() / 18);
  auto byteAt = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const size_t at = i * 18;
    nodes[i].value = static_cast<int>(byteAt(at) | byteAt(at + 1) << 8);
    for (int k = 0; k < 4; ++k) {
      const size_t f = at + 2 + 4 * static_cast<size_t>(k);
      nodes[i].link[k] = static_cast<int32_t>(byteAt(f) | byteAt(f + 1) << 8 | byteAt(f + 2) << 16 | byteAt(f + 3) << 24);
    }
  }
  std::vector<bool> seen(nodes.size(), false);
  auto enter = [&](int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= nodes.size()) {
      why = "a link to node " + std::to_string(i) + " of " + std::to_string(nodes.size());
      return false;
    }
    if (seen[static_cast<size_t>(i)]) {
      why = "node " + std::to_string(i) + " is reached twice";
      return false;
    }
    seen[static_cast<size_t>(i)] = true;
    return true;
  };
  std::function<bool(int32_t, std::vector<int>&)> pages = [&](int32_t i, std::vector<int>& out) {
    if (i == -1) return true;
    if (!enter(i)) return false;
    const Node& n = nodes[static_cast<size_t>(i)];
    if (!pages(n.link[1], out)) return false;
    out.push_back(n.value);
    return pages(n.link[3], out);
  };
  std::function<bool(int32_t, const std::string&)> walk = [&](int32_t i, const std::string& prefix) {
    if (i == -1) return true;
    if (!enter(i)) return false;
    const Node& n = nodes[static_cast<size_t>(i)];
    if (!walk(n.link[1], prefix)) return false;
    if (n.value == 0) {
      std::vector<int> found;
      if (!pages(n.link[2], found)) return false;
      if (!prefix.empty() || !found.empty()) words[prefix] = found;
    } else if (!walk(n.link[2], prefix + static_cast<char>(n.value & 0xFF))) {
      return false;
    }
    return walk(n.link[3], prefix);
  };
  return walk(0, "");
}

}  // namespace buildertest
