#pragma once
// Read-ahead for line reading over any byte source. The streams read a block at a time into it
// and serve ReadLine, and later plain reads, from what it holds, so a line costs no more than a
// few calls to the store whatever its length.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class CLineBuffer {
 public:
  static constexpr size_t kBlock = 4096;

  // Appends to line the bytes up to and including the next line feed, or up to the end of the
  // data. fill(buffer, n) reads up to n bytes from the store and returns how many it read.
  // False when no byte was left.
  template <class Fill>
  bool ReadLine(std::string& line, Fill&& fill) {
    bool any = false;
    for (;;) {
      if (m_pos == m_data.size() && !Refill(fill)) return any;
      const char* begin = m_data.data() + m_pos;
      const char* end = m_data.data() + m_data.size();
      const char* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
      const char* stop = lf ? lf + 1 : end;
      line.append(begin, stop);
      m_pos += static_cast<size_t>(stop - begin);
      any = true;
      if (lf) return true;
    }
  }

  // Moves up to n held bytes to out; the number moved.
  size_t Take(void* out, size_t n) {
    size_t k = std::min(n, Pending());
    if (k) std::memcpy(out, m_data.data() + m_pos, k);
    m_pos += k;
    return k;
  }

  // Bytes read from the store but not yet handed out, and where they start.
  size_t Pending() const { return m_data.size() - m_pos; }
  const char* PendingBytes() const { return m_data.data() + m_pos; }
  void Clear() {
    m_data.clear();
    m_pos = 0;
  }

 private:
  template <class Fill>
  bool Refill(Fill& fill) {
    m_data.resize(kBlock);
    size_t n = fill(m_data.data(), kBlock);
    m_data.resize(std::min(n, kBlock));
    m_pos = 0;
    return !m_data.empty();
  }

  std::vector<char> m_data;
  size_t m_pos = 0;
};
