#include "storage/Guid.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/Ascii.h"

namespace {

constexpr int kLocalOnly = 1739;

bool FromKernel(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::getrandom(out + done, n - done, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  if (done == n) return true;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  done = 0;
  while (done < n) {
    ssize_t r = ::read(fd, out + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  ::close(fd);
  return done == n;
}

// The kernel's randomness taken a page at a time: every new page object and action takes a GUID,
// and one system call each made a page load spend a tenth of its time in the kernel. The pool
// lives in a page that a fork hands to the child wiped (so the count reads 0 there and the child
// never repeats its parent's values); where that cannot be had, each value comes from the kernel.
struct RandomPool {
  uint32_t left;
  uint8_t bytes[4096 - sizeof(uint32_t)];
};

RandomPool* MakePool() {
  void* page = ::mmap(nullptr, sizeof(RandomPool), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  if (::madvise(page, sizeof(RandomPool), MADV_WIPEONFORK) != 0) {
    ::munmap(page, sizeof(RandomPool));
    return nullptr;
  }
  return static_cast<RandomPool*>(page);
}

bool FromPool(uint8_t* out, size_t n) {
  static std::mutex mutex;
  static RandomPool* const pool = MakePool();
  if (!pool || n > sizeof(pool->bytes)) return FromKernel(out, n);
  std::lock_guard<std::mutex> lock(mutex);
  if (pool->left < n || pool->left > sizeof(pool->bytes)) {
    if (!FromKernel(pool->bytes, sizeof(pool->bytes))) {
      pool->left = 0;
      return false;
    }
    pool->left = sizeof(pool->bytes);
  }
  pool->left -= static_cast<uint32_t>(n);
  uint8_t* from = pool->bytes + pool->left;
  std::memcpy(out, from, n);
  std::memset(from, 0, n);  // handed out once
  return true;
}

// A random (version 4) value. Without the kernel's randomness the value is only good enough to
// be unique on this machine, which is what the local-only status says.
int DefaultGenerator(uint8_t out[16]) {
  int status = 0;
  if (!FromPool(out, 16)) {
    std::random_device rd;
    for (int i = 0; i < 16; i += 4) {
      uint32_t v = rd();
      std::memcpy(out + i, &v, 4);
    }
    status = kLocalOnly;
  }
  out[7] = static_cast<uint8_t>((out[7] & 0x0F) | 0x40);  // version in the high nibble of Data3
  out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);  // variant
  return status;
}

std::atomic<CGuid::Generator> g_generator{&DefaultGenerator};

}  // namespace

void CGuid::SetGenerator(Generator generator) { g_generator = generator ? generator : &DefaultGenerator; }

CGuid::CGuid(int create) {
  if (create == 1) Create();
}

void CGuid::Create() {
  uint8_t b[16];
  int status = g_generator.load()(b);
  m_guid.Data1 = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  m_guid.Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
  m_guid.Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
  std::memcpy(m_guid.Data4, b + 8, 8);
  if (status == kLocalOnly) std::memset(m_guid.Data4, 0, 8);
}

bool CGuid::operator==(const CGuid& other) const {
  const GuidValue& a = m_guid;
  const GuidValue& b = other.m_guid;
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, 8) == 0;
}

void CGuid::SetFromInts(int32_t first, int32_t second, int32_t third, int32_t fourth) {
  m_guid.Data1 = static_cast<uint32_t>(first);
  m_guid.Data2 = static_cast<uint16_t>(static_cast<uint32_t>(second) & 0xFFFF);
  m_guid.Data3 = static_cast<uint16_t>(static_cast<uint32_t>(second) >> 16);
  for (int i = 0; i < 4; ++i) {
    m_guid.Data4[i] = static_cast<uint8_t>(static_cast<uint32_t>(third) >> (8 * i));
    m_guid.Data4[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(fourth) >> (8 * i));
  }
}

void CGuid::GetAsInts(int32_t& first, int32_t& second, int32_t& third, int32_t& fourth) const {
  uint32_t t = 0, f = 0;
  for (int i = 0; i < 4; ++i) {
    t |= static_cast<uint32_t>(m_guid.Data4[i]) << (8 * i);
    f |= static_cast<uint32_t>(m_guid.Data4[4 + i]) << (8 * i);
  }
  first = static_cast<int32_t>(m_guid.Data1);
  second = static_cast<int32_t>(static_cast<uint32_t>(m_guid.Data2) | static_cast<uint32_t>(m_guid.Data3) << 16);
  third = static_cast<int32_t>(t);
  fourth = static_cast<int32_t>(f);
}

std::string CGuid::ToString(int braces, int blanks, int underscores) const {
  const GuidValue& g = m_guid;
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  std::string s(text);
  if (underscores == 1)
    for (char& c : s)
      if (c == '-') c = '_';
  if (braces == 1) s = "{" + s + "}";
  if (blanks == 1) s = " " + s + " ";
  return s;
}

void CGuid::FromString(const std::string& text) {
  if (text.size() != 36) return;
  uint8_t b[16];
  size_t k = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return;
      ++i;
      continue;
    }
    int hi = ascii::HexValue(text[i]), lo = ascii::HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return;
    b[k++] = static_cast<uint8_t>(hi << 4 | lo);
    i += 2;
  }
  // The text shows Data1 to Data3 as numbers, most significant digit first.
  m_guid.Data1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                 static_cast<uint32_t>(b[2]) << 8 | b[3];
  m_guid.Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  m_guid.Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  std::memcpy(m_guid.Data4, b + 8, 8);
}

std::string CGuid::GetNodeText() const {
  const uint8_t* d = m_guid.Data4;
  char text[24];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", d[2], d[3], d[4], d[5], d[6], d[7]);
  return text;
}
