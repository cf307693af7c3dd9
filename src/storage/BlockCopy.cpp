/*
 * Copies byte ranges between or within files block by block, each transfer at an explicit offset,
 * and gives up at the first block not transferred in full. Only the copy to a new file cleans up
 * after a failure.
 */
#include "storage/BlockCopy.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace blockcopy {
namespace {

// The last block is the remainder: 200,000 bytes make three blocks of 65,536 and one of 3,392.
// done must not exceed size, or the unsigned difference wraps.
size_t BlockLength(uint64_t done, uint64_t size) { return static_cast<size_t>(std::min<uint64_t>(kBlock, size - done)); }

}  // namespace

bool CopyRangeToNewFile(const CFile& from, uint64_t offset, uint64_t size, const std::string& path) {
  if (size == 0 || !from.IsOpen()) return false;
  CFile to;
  if (!to.Open(path, CFile::modeWrite | CFile::modeCreate)) return false;
  std::vector<char> block(kBlock);
  bool ok = true;
  for (uint64_t done = 0; ok && done < size;) {
    size_t n = BlockLength(done, size);
    // A short read skips the write, so leftover buffer bytes do not reach the new file.
    ok = from.ReadAt(offset + done, block.data(), n) == n && to.WriteAt(done, block.data(), n) == n;
    done += n;
  }
  to.Close();
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool CopyFileInto(const CFile& from, uint64_t size, CFile& to, uint64_t at) {
  std::vector<char> block(kBlock);
  for (uint64_t done = 0; done < size;) {
    size_t n = BlockLength(done, size);
    if (from.ReadAt(done, block.data(), n) != n || to.WriteAt(at + done, block.data(), n) != n) return false;
    done += n;
  }
  return true;
}

bool MoveDown(CFile& file, uint64_t from, uint64_t to, uint64_t size) {
  // Working upward from the lowest block never overwrites bytes still to be read: each write
  // ends below the next block's start.
  std::vector<char> block(kBlock);
  for (uint64_t done = 0; done < size;) {
    size_t n = BlockLength(done, size);
    if (file.ReadAt(from + done, block.data(), n) != n || file.WriteAt(to + done, block.data(), n) != n) return false;
    done += n;
  }
  return true;
}

}  // namespace blockcopy
