#pragma once
// Builds small compound course files for tests and benchmarks through the writers themselves.
#include <string>
#include <utility>
#include <vector>

#include "storage/PmtFile.h"

namespace pmttest {

struct Geometry {
  int32_t slots = 4096;
  int32_t sectors = 16384;
  int32_t sectorSize = 2048;
  int32_t presizeRecords = -1;  // pre-size the directory for this many records (-1: no)
};

using Subfiles = std::vector<std::pair<std::string, std::string>>;

// Writes a new course at path holding the given sub-files in order; false on any failure.
inline bool MakeCourse(const std::string& path, const Subfiles& subfiles, const Geometry& g = Geometry()) {
  CPmtFile pmt;
  if (!pmt.Create(path, g.slots, g.sectors, g.sectorSize)) return false;
  if (!pmt.OpenFile(path, 1) || !pmt.LoadTables()) return false;
  if (g.presizeRecords >= 0) {
    CPmtSubfile dir(&pmt);
    if (!dir.PresizeDirectory(g.presizeRecords)) return false;
  }
  for (const auto& [name, data] : subfiles) {
    CPmtSubfile sub(&pmt);
    if (!sub.Create(name)) return false;
    if (!data.empty() && sub.Write(data.data(), static_cast<uint32_t>(data.size())) != data.size()) return false;
    sub.Close();
  }
  return pmt.Close() != 0;
}

}  // namespace pmttest
