// Opens arbitrary bytes as a course file and uses everything a player and a writer would:
// loading, enumerating, opening and reading every sub-file (lines too), then creating, writing,
// truncating and deleting on a writable copy when its geometry is small enough to stay quick.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/AppFile.h"
#include "storage/File.h"
#include "storage/PmtFile.h"

namespace {

// The input lives in one in-memory file for the whole run: no disk traffic per input.
const std::string& ScratchPath() {
  static const std::string path = [] {
    int fd = ::memfd_create("course.vcc", 0);
    if (fd < 0) std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void ReadEverything(CPmtFile& pmt) {
  std::vector<std::string> names = pmt.GetSubfileNames();
  CPmtSubfile cursor(&pmt);
  for (int32_t n = cursor.FindFirst(); n != -1; n = cursor.FindNext(n)) cursor.ReadDirRecord(n);
  cursor.CountRecords();
  pmt.GetWastedSectors();
  pmt.GetFreeSectorCount();
  std::vector<char> buffer(4096);
  for (const std::string& name : names) {
    CAppFile f;
    f.SetMode(CAppFile::kSubfile);
    if (!f.OpenInCourse(&pmt, name, CFile::modeRead)) continue;
    while (f.Read(buffer.data(), buffer.size()) > 0) {
    }
    f.Seek(0, 0);
    std::string line;
    for (int i = 0; i < 64 && f.ReadLine(line); ++i) {
    }
    f.Seek(0, 0);
    RiffChunkInfo chunk;
    chunk.ckid = MakeFourCC('d', 'a', 't', 'a');
    f.Descend(&chunk, nullptr, kRiffFindChunk);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  {
    CFile out;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
    if (size && out.Write(data, size) != size) return 0;
  }

  {
    CPmtFile pmt;
    if (!pmt.OpenFile(path, 0) || !pmt.LoadTables()) return 0;
    // The checks a course gets before it is shown; what they refuse is read all the same.
    pmt.CheckSectorsInFile();
    pmt.CheckDirectory();
    ReadEverything(pmt);
    // Writing fills whole sectors; large geometries only make the run slow.
    const PmtHeader& h = pmt.GetHeader();
    if (h.sectorSize > 4096 || h.sectorCount > 4096) return 0;
  }
  CPmtFile pmt;
  if (!pmt.OpenFile(path, 1) || !pmt.LoadTables()) return 0;
  std::vector<std::string> names = pmt.GetSubfileNames();
  CPmtSubfile sub(&pmt);
  if (sub.Create("FUZZ")) {
    sub.Write(data, static_cast<uint32_t>(std::min<size_t>(size, 20000)));
    sub.SetLength(static_cast<int32_t>(size / 3));
    sub.Close();
  }
  for (size_t i = 0; i < names.size() && i < 8; ++i) {
    CPmtSubfile s(&pmt);
    if (s.Open(names[i])) {
      s.Seek(static_cast<int64_t>(i) * 100, 0);
      s.Write("fuzz", 4);
      s.Close();
    }
    if (i % 2) CPmtSubfile(&pmt).DeleteByName(names[i]);
  }
  ReadEverything(pmt);
  return 0;
}
