#include "foundation/Random.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <new>

namespace {

// The classic 15-bit linear congruential generator: the same sequence everywhere, and the range
// courses were made with.
class LinearCongruential : public CRandomGenerator {
 public:
  void Seed(uint32_t seed) override { state_ = seed; }
  int Next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_ = 1;
};

LinearCongruential g_builtIn;
CRandomGenerator* g_generator = &g_builtIn;

// Values from the kernel's random source. Seeding does nothing: two copies started in the same
// second must not draw the same values.
class SystemRandom : public CRandomGenerator {
 public:
  void Seed(uint32_t) override {}
  int Next() override { return static_cast<int>(SystemRandomBits() & 0x7FFFu); }
};

SystemRandom g_system;
CRandomGenerator* g_codes = &g_system;

uint32_t ClockSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }
RandomSeedSource g_seedSource = &ClockSeconds;

}  // namespace

CRandomGenerator& RandomGenerator() { return *g_generator; }

void SetRandomGenerator(CRandomGenerator* generator) { g_generator = generator ? generator : &g_builtIn; }

uint32_t SystemRandomBits() {
  uint32_t value = 0;
  ssize_t got;
  do got = ::getrandom(&value, sizeof value, 0);
  while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof value)) return value;
  // A kernel without the call: the process and the clock's nanoseconds still differ between two
  // copies, which the clock's seconds alone do not.
  static std::atomic<uint32_t> drawn{0};
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return static_cast<uint32_t>(ticks ^ (ticks >> 32) ^ (static_cast<uint64_t>(::getpid()) * 2654435761u)) + ++drawn;
}

CRandomGenerator& UniqueCodeGenerator() { return *g_codes; }

void SetUniqueCodeGenerator(CRandomGenerator* generator) { g_codes = generator ? generator : &g_system; }

void SetRandomSeedSource(RandomSeedSource source) { g_seedSource = source ? source : &ClockSeconds; }

void SeedRandom() { g_generator->Seed(g_seedSource()); }

int RandomInt(int n) {
  const int value = g_generator->Next();
  if (n == -1) return value;
  if (n == 0) return 0;  // a modulo by zero would end the program
  return value % n;
}

std::vector<int> RandomPermutation(int n) {
  if (n < 0) return {};
  try {
    SeedRandom();
    std::vector<int> work(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) work[static_cast<size_t>(i)] = i;
    std::vector<int> result(static_cast<size_t>(n) + 1);
    for (int k = n; k >= 1; --k) {
      const int i = RandomInt(k + 1);
      result[static_cast<size_t>(k)] = work[static_cast<size_t>(i)];
      work.erase(work.begin() + i);
    }
    result[0] = work[0];
    return result;
  } catch (const std::bad_alloc&) {
    return {};
  }
}
