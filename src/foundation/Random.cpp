#include "foundation/Random.h"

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

uint32_t ClockSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }
RandomSeedSource g_seedSource = &ClockSeconds;

}  // namespace

CRandomGenerator& RandomGenerator() { return *g_generator; }

void SetRandomGenerator(CRandomGenerator* generator) { g_generator = generator ? generator : &g_builtIn; }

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
