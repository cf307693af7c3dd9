#pragma once
// Where a file that is read piece by piece, never held whole, is damaged, in the words of
// corvane::DamageWhere ("offset 244 (needs 512 bytes at offset 244, 10 remain)").
#include <cstddef>
#include <string>

#include "foundation/ByteReader.h"

namespace corvane {

// The file has size bytes: the value at offset at cannot be right (reason, a fixed text), or need
// bytes from at are not there (reason nullptr).
inline std::string DamageWhereInFile(size_t size, size_t at, const char* reason, size_t need = 0) {
  ByteReader r(nullptr, size);  // only measured, never read
  if (r.seek(at)) {
    if (reason)
      r.invalid(reason);
    else
      r.skip(need);
  }
  return DamageWhere(r);
}

}  // namespace corvane
