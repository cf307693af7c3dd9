#pragma once
// Damaged courses that the readers must refuse or read in part, made from a well-formed course
// of the builder with a few stored fields overwritten. Tests, and the seeds of the fuzz targets,
// use them.
#include <cstdint>
#include <string>

#include "storage/DataChunk.h"

namespace coursebuilder {

// A 768-byte course: header, tables of 4 slots and 4 sectors, and the directory's first sector,
// whose records name one book "MAIN.NAV" (there is no "NAV.LST", so the player reads that book)
// and claim 2^31-1 bytes for it; the header claims a sector size of 2^31-1. False with the
// reason in error when the file cannot be written.
bool WriteHugeSectorCourse(const std::string& path, std::string& error);

// The stored form of one chunk as a book, page or settings file holds it, its check value brought
// up to date, and then the first byte of the stored value of variable id turned over, as a bit
// error in the course file leaves it: the check value no longer matches. False (out left alone)
// when the chunk has no such variable.
bool StoredChunkWithDamagedValue(const CDataChunk& chunk, int32_t id, std::string& out);

}  // namespace coursebuilder
