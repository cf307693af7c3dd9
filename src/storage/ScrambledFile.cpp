/*
 * Reads and writes files whose bytes are chained by XOR, each stored byte being the key of the one
 * after it. Open decides from the flags and the signature whether bytes pass through the key or go
 * straight to disk. Line reading fetches ahead into a buffer of plain bytes, so the disk position
 * and the key can be ahead of the caller; Read empties that buffer first, while Write and Seek
 * give it back before they act. The in-place functions copy through a temporary file that takes
 * the original's name once the copy is complete.
 */
#include "storage/ScrambledFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr size_t kSignatureRead = 80;
constexpr size_t kPiece = 1024;
constexpr uint8_t kMarker = 0x1A;
}  // namespace

// Any earlier file and its read-ahead are dropped first, so one object can be opened repeatedly.
BOOL CScrambledFile::Open(const std::string& path, unsigned flags, CFileException* error, uint8_t seed,
                          const char* signature) {
  Close();
  m_key = 0;
  m_bScrambledRead = m_bScrambledWrite = 0;
  const std::string sig = signature ? signature : "";

  if (flags & modeCreate) {
    if (!CFile::Open(path, modeCreate | modeReadWrite | (flags & (modeCreateNew | modeCreateShared)), error)) return 0;
    if (signature) {
      // The header goes out through the base class and stays readable; the key starts at the seed
      // with the first byte after it.
      std::string header = sig;
      header += static_cast<char>(kMarker);
      header += static_cast<char>(seed);
      CFile::Write(header.data(), header.size());
      m_key = seed;
      m_bScrambledWrite = 1;
    }
    return 1;
  }

  CFileException failure;
  if (!CFile::Open(path, modeReadWrite, &failure)) {
    // Files that may only be read (installed templates, read-only media) are still readable.
    bool refused = failure.m_lOsError == EACCES || failure.m_lOsError == EROFS || failure.m_lOsError == EPERM;
    bool wantsWrite = (flags & 3u) == modeWrite || (flags & 3u) == modeReadWrite;
    if (!refused || wantsWrite || !CFile::Open(path, modeRead, &failure)) {
      if (error) *error = failure;
      return 0;
    }
  }
  if (signature) {
    // The buffer holds at least the whole signature, and a file shorter than the signature fails
    // the length test before anything is compared.
    std::vector<char> head(std::max(kSignatureRead, sig.size()));
    size_t n = CFile::Read(head.data(), head.size());
    if (n >= sig.size() && std::memcmp(head.data(), sig.data(), sig.size()) == 0) {
      m_bScrambledRead = 1;
      // The check read past the signature, so the position goes back to its end to pick up the two
      // header bytes. The seed stored in the file becomes the key; the seed argument plays no part
      // in reading.
      CFile::Seek(static_cast<int64_t>(sig.size()), begin);
      uint8_t marker = 0, key = 0;
      CFile::Read(&marker, 1);
      CFile::Read(&key, 1);
      m_key = key;
    } else {
      CFile::Seek(0, begin);
    }
  }
  return 1;
}

size_t CScrambledFile::ReadAndUnscramble(void* buffer, size_t count) {
  size_t n = CFile::Read(buffer, count);
  if (m_bScrambledRead) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < n; ++i) {
      // The buffer is decoded in place, so the stored byte is saved before it is overwritten: it
      // is the key for the next byte, also across calls.
      uint8_t stored = p[i];
      p[i] = static_cast<uint8_t>(stored ^ m_key);
      m_key = stored;
      m_lastStored = stored;
    }
  }
  return n;
}

size_t CScrambledFile::Read(void* buffer, size_t count) {
  // Bytes left over from ReadLine are already plain and come first; only the rest is fetched from
  // disk.
  size_t held = m_lines.Take(buffer, count);
  if (held == count) return held;
  return held + ReadAndUnscramble(static_cast<char*>(buffer) + held, count - held);
}

void CScrambledFile::DropReadAhead() {
  const size_t pending = m_lines.Pending();
  if (pending == 0) return;
  if (m_bScrambledRead) {
    // Each stored byte is the key of the next, so the key of a held byte is its plain byte XOR
    // its stored byte: walk back from the last one read.
    const auto* plain = reinterpret_cast<const uint8_t*>(m_lines.PendingBytes());
    uint8_t stored = m_key;
    // With seed 0x10, "ABC" is stored as 51 13 50. If all three are pending, the key is 0x50 and
    // the walk gives 0x43^0x50 = 0x13, 0x42^0x13 = 0x51 and 0x41^0x51 = 0x10, the seed again.
    for (size_t i = pending; i-- > 0;) stored = static_cast<uint8_t>(plain[i] ^ stored);
    m_key = stored;
  }
  m_lines.Clear();
  CFile::Seek(-static_cast<int64_t>(pending), current);
}

size_t CScrambledFile::Write(const void* buffer, size_t count) {
  // A write after ReadLine lands behind the line, not behind what was read ahead.
  DropReadAhead();
  if (!m_bScrambledWrite) return CFile::Write(buffer, count);
  // The caller's buffer is const, so the bytes are scrambled in a copy. If there is no memory for
  // it, 0 is returned with the key unchanged.
  std::vector<uint8_t> copy;
  try {
    copy.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (uint8_t& b : copy) {
    b = static_cast<uint8_t>(b ^ m_key);
    m_key = b;
  }
  return CFile::Write(copy.data(), copy.size());
}

int64_t CScrambledFile::Seek(int64_t offset, int origin) {
  // This comes first because an offset from the current position must count from the byte the
  // caller has reached, not from the end of the read-ahead.
  DropReadAhead();
  return CFile::Seek(offset, origin);
}

uint64_t CScrambledFile::GetPosition() const {
  uint64_t pos = CFile::GetPosition();
  size_t pending = m_lines.Pending();
  return pos >= pending ? pos - pending : 0;
}

void CScrambledFile::Close() {
  m_lines.Clear();
  CFile::Close();
}

BOOL CScrambledFile::ReadLine(std::string& line) {
  line.clear();
  // The buffer is filled past Read, which would take bytes from this same buffer.
  return m_lines.ReadLine(line, [this](void* b, size_t n) { return ReadAndUnscramble(b, n); }) ? 1 : 0;
}

std::string ScrambleTempName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot counts as an extension only inside the name and not as its first character: "a.b/noext"
  // becomes "a.b/noext.TMP" and ".cfg" becomes ".cfg.TMP".
  std::string temp = (dot != std::string::npos && dot > nameStart ? path.substr(0, dot) : path) + ".TMP";
  // A file that is itself named *.TMP must not be its own temporary file.
  if (temp == path) temp += ".TMP";
  return temp;
}

namespace {
// Copies from one open file into another in pieces; false on a short write.
template <class In, class Out>
bool CopyPieces(In& in, Out& out) {
  char piece[kPiece];
  for (size_t n; (n = in.Read(piece, sizeof piece)) > 0;)
    if (out.Write(piece, n) != n) return false;
  return true;
}

// Moves the finished copy over the original. After a failed copy or rename the temporary file is
// deleted and the original keeps its content.
BOOL Replace(const std::string& temp, const std::string& path, bool copied) {
  if (!copied || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  return 1;
}
}  // namespace

BOOL ScrambleFileInPlace(const std::string& path, uint8_t seed, const char* signature) {
  CFile in;
  if (!in.Open(path, CFile::modeRead)) return 0;
  std::string temp = ScrambleTempName(path);
  CScrambledFile out;
  if (!out.Open(temp, CFile::modeCreate, nullptr, seed, signature)) return 0;
  bool copied = CopyPieces(in, out);
  // Both files are closed before the rename, so the copy is complete when it takes over the name.
  in.Close();
  out.Close();
  return Replace(temp, path, copied);
}

BOOL UnscrambleFileInPlace(const std::string& path, uint8_t seed, const char* signature) {
  CScrambledFile in;
  if (!in.Open(path, CFile::modeRead, nullptr, seed, signature)) return 0;
  std::string temp = ScrambleTempName(path);
  CFile out;
  if (!out.Open(temp, CFile::modeCreate | CFile::modeWrite)) return 0;
  bool copied = CopyPieces(in, out);
  in.Close();
  out.Close();
  return Replace(temp, path, copied);
}
