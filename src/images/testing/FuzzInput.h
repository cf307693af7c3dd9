#pragma once
// Fuzz targets of the picture readers: each input becomes the content of one in-memory file that
// the readers open by name like any picture on disk.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/File.h"

namespace rastertest {

inline std::string FuzzInputFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const int fd = ::memfd_create("picture", 0);
    if (fd < 0) std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  CFile out;
  if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) std::abort();
  if (size && out.Write(data, size) != size) std::abort();
  return path;
}

}  // namespace rastertest
