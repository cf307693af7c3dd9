#pragma once
// The 64 KB block copies that adding, extracting and removing carried files share. Positioned
// transfers only: no file position is moved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/File.h"

namespace blockcopy {

inline constexpr size_t kBlock = 65536;

// Copies size bytes at offset of from into a new file at path. A short read or a write error
// removes the new file again; a size of 0 fails before anything is created.
bool CopyRangeToNewFile(const CFile& from, uint64_t offset, uint64_t size, const std::string& path);

// Copies the first size bytes of from to position at of to; false on a short read or a write
// error (what was written stays).
bool CopyFileInto(const CFile& from, uint64_t size, CFile& to, uint64_t at);

// Moves the bytes [from, from + size) of file down to to (to < from).
bool MoveDown(CFile& file, uint64_t from, uint64_t to, uint64_t size);

}  // namespace blockcopy
