#pragma once
// Test helper of the storage tests: a file that keeps what is written to it in memory, and can be
// told to take only so many bytes.
#include <string>

#include "storage/File.h"

namespace storagetest {

class MemoryFile : public CFile {
 public:
  explicit MemoryFile(size_t room = std::string::npos) : m_room(room) {}
  size_t Write(const void* buffer, size_t count) override {
    size_t n = std::min(count, m_room - std::min(m_room, text.size()));
    text.append(static_cast<const char*>(buffer), n);
    return n;
  }
  std::string text;

 private:
  size_t m_room;
};

}  // namespace storagetest
