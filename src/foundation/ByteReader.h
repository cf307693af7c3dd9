#pragma once
// Checked little-endian reading and writing of stored records. Every reader of a file format
// goes through ByteReader: it knows how many bytes remain, and a read past the end fails (the
// reader turns bad and yields zeros) instead of touching memory outside the span. The reader
// keeps where and why it first went bad, so a format reader can say where a file is damaged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvane {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

  size_t size() const { return size_; }
  size_t offset() const { return pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  // The offset of the first failure (0 while the reader is good) and what went wrong there, as
  // "needs 4 bytes at offset 120, 2 remain" (empty while the reader is good). Later failures
  // leave both as they are: the first one is where the damage starts.
  size_t failOffset() const { return failOffset_; }
  std::string failReason() const {
    switch (failKind_) {
      case FailKind::None:
        return {};
      case FailKind::Short:
        return "needs " + std::to_string(failNeed_) + " bytes at offset " + std::to_string(failOffset_) + ", " +
               std::to_string(failRemain_) + " remain";
      case FailKind::Seek:
        return "seek to offset " + std::to_string(failNeed_) + " past the end at " + std::to_string(failRemain_);
      case FailKind::Invalid:
        return std::string(failText_) + " at offset " + std::to_string(failOffset_);
    }
    return {};
  }
  // Turns the reader bad for a value that was read but cannot be right (a count larger than the
  // file, an unknown tag); reason is a fixed text such as "record count too large". Returns false.
  bool invalid(const char* reason) {
    if (ok_) record(FailKind::Invalid, 0, 0, reason);
    ok_ = false;
    return false;
  }

  // Moves to an absolute offset; fails (and turns bad) past the end.
  bool seek(size_t offset) {
    if (!ok_) return false;
    if (offset > size_) {
      record(FailKind::Seek, offset, size_, nullptr);
      ok_ = false;
      return false;
    }
    pos_ = offset;
    return true;
  }
  bool skip(size_t n) {
    if (!has(n)) return fail(n);
    pos_ += n;
    return true;
  }
  bool has(size_t n) const { return ok_ && n <= size_ - pos_; }

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16le() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32le() { return static_cast<uint32_t>(take(4)); }
  uint64_t u64le() { return take(8); }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16le() { return static_cast<int16_t>(u16le()); }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }
  int64_t i64le() { return static_cast<int64_t>(u64le()); }
  double f64le() {
    uint64_t bits = u64le();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  // n raw bytes; empty (and bad) when fewer remain.
  std::string_view bytes(size_t n) {
    if (!has(n)) {
      fail(n);
      return {};
    }
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return v;
  }
  bool copy(void* out, size_t n) {
    std::string_view v = bytes(n);
    if (!ok_) return false;
    if (n) std::memcpy(out, v.data(), n);
    return true;
  }
  // A fixed field of n bytes holding a zero-terminated text: the text up to the first zero.
  std::string fixedString(size_t n) {
    std::string_view v = bytes(n);
    size_t z = v.find('\0');
    return std::string(z == std::string_view::npos ? v : v.substr(0, z));
  }
  // The view of the whole span and of what remains.
  std::string_view all() const { return {reinterpret_cast<const char*>(data_), size_}; }
  const uint8_t* current() const { return data_ + pos_; }

 private:
  enum class FailKind : uint8_t { None, Short, Seek, Invalid };

  // A read of n bytes that the span cannot give.
  bool fail(size_t n) {
    if (ok_) record(FailKind::Short, n, size_ - pos_, nullptr);
    ok_ = false;
    return false;
  }
  // Only the numbers are kept; the text is made when someone asks, so a reader that fails often
  // while probing costs nothing extra.
  void record(FailKind kind, size_t need, size_t remain, const char* text) {
    failKind_ = kind;
    failOffset_ = pos_;
    failNeed_ = need;
    failRemain_ = remain;
    failText_ = text;
  }
  uint64_t take(size_t n) {
    if (!has(n)) {
      fail(n);
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
  FailKind failKind_ = FailKind::None;
  size_t failOffset_ = 0;
  size_t failNeed_ = 0;
  size_t failRemain_ = 0;
  const char* failText_ = nullptr;
};

// Appends little-endian fields to a byte string.
class ByteWriter {
 public:
  std::string& str() { return out_; }
  const std::string& str() const { return out_; }
  size_t size() const { return out_.size(); }
  void u8(uint8_t v) { out_ += static_cast<char>(v); }
  void u16le(uint16_t v) { put(v, 2); }
  void u32le(uint32_t v) { put(v, 4); }
  void u64le(uint64_t v) { put(v, 8); }
  void i16le(int16_t v) { put(static_cast<uint16_t>(v), 2); }
  void i32le(int32_t v) { put(static_cast<uint32_t>(v), 4); }
  void f64le(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put(bits, 8);
  }
  void bytes(std::string_view b) { out_.append(b.data(), b.size()); }
  void zeros(size_t n) { out_.append(n, '\0'); }
  // A fixed field of n bytes: the text (cut to n - 1 bytes), a zero, then pad bytes.
  void fixedString(std::string_view s, size_t n, char pad = '\0') {
    if (n == 0) return;
    size_t len = s.size() < n - 1 ? s.size() : n - 1;
    out_.append(s.data(), len);
    out_ += '\0';
    out_.append(n - len - 1, pad);
  }
  // Overwrites a 32-bit field already written at offset.
  void patchU32le(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[offset + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  }

 private:
  void put(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  std::string out_;
};

// Where a reader went bad, for traces and for messages in the program's own words (never inside
// a message whose text is fixed): "offset 54 (needs 4 bytes at offset 54, 2 remain)". base is where the reader's span
// starts in the file, so the first number is always a file offset; the reason in brackets
// counts from the span's start.
inline std::string DamageWhere(const ByteReader& r, size_t base = 0) {
  return "offset " + std::to_string(base + r.failOffset()) + " (" + r.failReason() + ")";
}

// Adds sizes and offsets read from files without wrapping: false on overflow.
inline bool CheckedAdd(size_t a, size_t b, size_t& out) {
  if (a > SIZE_MAX - b) return false;
  out = a + b;
  return true;
}
inline bool CheckedMul(size_t a, size_t b, size_t& out) {
  if (a != 0 && b > SIZE_MAX / a) return false;
  out = a * b;
  return true;
}

}  // namespace corvane
