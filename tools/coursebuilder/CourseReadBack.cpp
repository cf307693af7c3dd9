/*
 * Copies a course's sub-files into memory as names and bytes, so that the later steps need no open
 * file. A page file's bytes go through PageStream, which yields a plain chunk stream, and
 * ReadChunkStream splits that into chunks. Results go to the caller's parameters, and nothing is
 * kept between calls.
 */
#include "coursebuilder/CourseReadBack.h"

#include <zlib.h>

#include <span>

#include "foundation/ByteReader.h"
#include "storage/ChunkStream.h"
#include "storage/PmtFile.h"

namespace coursebuilder {

// True does not mean a complete read: unreadable sub-files only add to error, so callers must look
// at both.
bool ReadCourse(const std::string& path, int64_t base, std::vector<Subfile>& out, std::string& error,
                const ReadLimits& limits) {
  out.clear();
  error.clear();
  CPmtFile file;
  file.SetBaseOffset(base);
  if (!file.OpenFile(path, 0)) {
    error = "cannot open " + path;
    return false;
  }
  if (!file.LoadTables()) {
    error = path + " is not a course file";
    return false;
  }
  CPmtSubfile cursor(&file);
  // Only stored sub-files count towards the limit, and reaching it ends the walk without an entry
  // in error.
  for (int32_t n = cursor.FindFirst(); n >= 0 && out.size() < limits.maxSubfiles; n = cursor.FindNext(n)) {
    std::string name = cursor.GetName();
    CPmtSubfile sub(&file);
    if (!sub.Open(name)) {
      error += "cannot open \"" + name + "\"; ";
      continue;
    }
    // A negative length is taken as 0. The cap is applied before got is compared, so a sub-file
    // cut at the limit is not reported as short.
    size_t want = sub.GetLength() > 0 ? static_cast<size_t>(sub.GetLength()) : 0;
    if (want > limits.maxSubfileBytes) want = limits.maxSubfileBytes;
    std::string bytes(want, '\0');
    uint32_t got = want ? sub.Read(bytes.data(), static_cast<uint32_t>(want)) : 0;
    if (got != want) {
      error += "\"" + name + "\" reads " + std::to_string(got) + " of " + std::to_string(want) + " bytes; ";
      bytes.resize(got);
    }
    sub.Close();
    out.push_back({name, std::move(bytes)});
  }
  file.Close();
  return true;
}

bool PageStream(const std::string& file, std::string& stream, size_t maxBytes) {
  if (file.empty() || file[0] != '!') {
    stream = file;
    return true;
  }
  corvane::ByteReader r(file);
  r.skip(1);
  uint32_t unpacked = r.u32le();
  uint32_t packed = r.u32le();
  std::string_view data = r.bytes(packed);
  // Tested before the buffer is sized, so a damaged size field cannot ask for a huge allocation.
  if (!r || unpacked > maxBytes) return false;
  stream.assign(unpacked, '\0');
  uLongf length = unpacked;
  int rc = uncompress(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                      data.size());
  // A stream that inflates to 90 bytes where 100 were claimed still gives Z_OK; only the length
  // shows it.
  if (rc != Z_OK || length != unpacked) return false;
  return true;
}

// Appends to chunks without clearing it; those read before any damage stay there.
StreamEnd ReadChunkStream(const std::string& stream, std::vector<CDataChunk>& chunks) {
  CChunkStreamReader reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
  CDataChunk chunk;
  for (;;) {
    switch (reader.Next(chunk)) {
      case CChunkStreamReader::kChunk:
        chunks.push_back(chunk);
        break;
      case CChunkStreamReader::kEnd:
        return StreamEnd::kClean;
      case CChunkStreamReader::kBadCrc:
        return StreamEnd::kBadCrc;
      case CChunkStreamReader::kDamaged:
        return StreamEnd::kDamaged;
    }
  }
}

// The pointer leads into the vector and is valid only until that changes. Of duplicate names the
// first wins.
const Subfile* FindSubfile(const std::vector<Subfile>& subfiles, const std::string& name) {
  for (const Subfile& s : subfiles)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace coursebuilder
