// Opens arbitrary bytes as a course file and reads it the way the player does: the tables, the
// directory, every live sub-file through a sub-file handle (in blocks) and through the file
// stream, then each sub-file as a chunk stream (a compressed page inflated first) with every
// variable of every chunk, nested ones included.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "coursebuilder/CourseReadBack.h"
#include "platform/MessageBox.h"
#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "storage/HexDump.h"
#include "storage/PmtFile.h"

namespace {

constexpr int kMaxSubfiles = 64;
constexpr uint32_t kMaxSubfileBytes = 256 * 1024;
constexpr size_t kMaxInflated = 1 << 20;
constexpr int kMaxDepth = 6;

std::string g_path;
int g_fd = -1;

void ReadChunk(const CDataChunk& chunk, int depth) {
  for (uint32_t id : chunk.GetVariableIds()) {
    auto v = static_cast<int32_t>(id);
    int32_t i = 0;
    double d = 0;
    int32_t size = 0;
    const uint8_t* p = nullptr;
    chunk.GetInt(v, i);
    chunk.GetDouble(v, d);
    if (chunk.GetCharArray(v, &size, &p) && size > 0) {
      volatile uint8_t sink = 0;
      for (int32_t k = 0; k < size; ++k) sink = sink ^ p[k];
    }
    chunk.GetString(v);
    if (depth < kMaxDepth)
      if (std::unique_ptr<CDataChunk> nested = chunk.GetDataChunk(v)) ReadChunk(*nested, depth + 1);
  }
}

void WalkChunks(const std::string& bytes) {
  std::string stream;
  if (!coursebuilder::PageStream(bytes, stream, kMaxInflated)) return;
  for (bool testCrc : {true, false}) {
    CChunkStreamReader reader(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()), testCrc);
    CDataChunk chunk;
    while (reader.Next(chunk) == CChunkStreamReader::kChunk) ReadChunk(chunk, 0);
  }
}

// Reads the sub-file through a handle in blocks of the given size, with a seek back and forth.
void ReadInBlocks(CPmtFile& file, const std::string& name, uint32_t block) {
  CPmtSubfile sub(&file);
  if (!sub.Open(name)) return;
  std::vector<uint8_t> buffer(block);
  uint32_t total = 0;
  while (total < kMaxSubfileBytes) {
    uint32_t n = sub.Read(buffer.data(), block);
    if (n == 0) break;
    total += n;
  }
  sub.Seek(-10, 2);
  sub.Read(buffer.data(), block);
  sub.Seek(static_cast<int64_t>(block) * 3, 0);
  sub.Read(buffer.data(), block);
  sub.Close();
}

// Reads the sub-file through the file stream as the page, book and settings readers do.
std::string ReadThroughStream(CPmtFile& file, const std::string& name) {
  CAppFile stream;
  // Sub-files only: a name from the input must never reach the disk.
  stream.SetMode(CAppFile::kSubfile);
  if (!stream.OpenInCourse(&file, name, CFile::modeRead)) return {};
  CFileStatus status;
  if (!stream.GetStatus(status)) return {};
  size_t want = status.m_size < kMaxSubfileBytes ? static_cast<size_t>(status.m_size) : kMaxSubfileBytes;
  std::string bytes(want, '\0');
  bytes.resize(stream.Read(bytes.data(), want));
  stream.Seek(0, 0);
  std::string line;
  for (int i = 0; i < 4 && stream.ReadLine(line); ++i) {
  }
  stream.Close();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages and dumps are answered silently: the reading itself is what is measured.
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
  SetHexDumpPresenter([](const std::string&, const std::vector<std::string>&) {});
  // The course lives in memory; the compound file opens it by name like any disk file.
  g_fd = ::memfd_create("course", 0);
  if (g_fd < 0) std::abort();
  g_path = "/proc/self/fd/" + std::to_string(g_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (::ftruncate(g_fd, 0) != 0) std::abort();
  if (size && ::pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  CPmtFile file;
  if (!file.OpenFile(g_path, 0)) return 0;
  if (!file.LoadTables()) return 0;
  file.GetFreeSectorCount();
  file.GetWastedSectors();

  // The block size comes from the input so that reads start and end anywhere in a sector.
  uint32_t block = 1 + (size ? data[size - 1] : 0) * 7;
  CPmtSubfile cursor(&file);
  int seen = 0;
  for (int32_t n = cursor.FindFirst(); n >= 0 && seen < kMaxSubfiles; n = cursor.FindNext(n), ++seen) {
    std::string name = cursor.GetName();
    cursor.FindRecord(name);
    ReadInBlocks(file, name, block);
    WalkChunks(ReadThroughStream(file, name));
  }
  file.Close();
  return 0;
}
