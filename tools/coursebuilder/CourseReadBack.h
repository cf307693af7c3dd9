#pragma once
// Reads a course file back into memory, for the checks of tests and tools: every live sub-file in
// directory order, and the chunks of a chunk-stream sub-file (page files in either form). These
// readers trust nothing they read and stop at any damage; they are not the player's readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "storage/DataChunk.h"

namespace coursebuilder {

struct ReadLimits {
  size_t maxSubfiles = 100000;
  size_t maxSubfileBytes = 64u << 20;  // longer sub-files are read up to here
};

// Opens the compound file that starts at byte base of path (read-only) and reads every live
// sub-file in directory order. False, with the reason in error, when the file does not open;
// a sub-file that cannot be opened or read whole is reported in error too, after the others
// were read.
bool ReadCourse(const std::string& path, int64_t base, std::vector<Subfile>& out, std::string& error,
                const ReadLimits& limits = {});

// The chunk stream of a page file: the inflated stream of the "!" form (at most maxBytes), else
// the bytes as they are. False when the compressed form is damaged or claims too much.
bool PageStream(const std::string& file, std::string& stream, size_t maxBytes = 64u << 20);

enum class StreamEnd { kClean, kBadCrc, kDamaged };

// The chunks of a chunk stream, each with its CRC tested; how the stream ended.
StreamEnd ReadChunkStream(const std::string& stream, std::vector<CDataChunk>& chunks);

// The sub-file of that name, or null.
const Subfile* FindSubfile(const std::vector<Subfile>& subfiles, const std::string& name);

}  // namespace coursebuilder
