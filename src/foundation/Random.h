#pragma once
// The system's random numbers. Every random choice goes through one generator that tests can
// seed or replace, so a shuffle is reproducible and the same on every C library.
#include <cstdint>
#include <memory>
#include <vector>

// Largest value the generator gives; its values run from 0 to this.
inline constexpr int kRandomMax = 0x7FFF;

class CRandomGenerator {
 public:
  virtual ~CRandomGenerator() = default;
  virtual void Seed(uint32_t seed) = 0;
  // The next value, 0 to kRandomMax.
  virtual int Next() = 0;
};

// The generator in use: the built-in linear congruential generator unless replaced.
CRandomGenerator& RandomGenerator();
// Replaces the generator (not owned); nullptr restores the built-in one.
void SetRandomGenerator(CRandomGenerator* generator);
// Where SeedRandom takes its seed: the current time in seconds unless replaced (nullptr
// restores the clock).
using RandomSeedSource = uint32_t (*)();
void SetRandomSeedSource(RandomSeedSource source);

// 32 bits from the system's random source (different in every process and on every machine).
uint32_t SystemRandomBits();

// The generator of names that copies of the program make side by side (the tracking file's code):
// its values come from the system's random source, so they differ between processes and machines
// whatever the clock says, and no seed makes them repeat. Tests may replace it (not owned);
// nullptr restores the system's.
CRandomGenerator& UniqueCodeGenerator();
void SetUniqueCodeGenerator(CRandomGenerator* generator);

// Seeds the generator with the current time in seconds.
void SeedRandom();
// The next value modulo n; the value itself for n = -1; 0 for n = 0.
int RandomInt(int n);
// 0 to n in random order (n + 1 entries). The generator is seeded first (SeedRandom), so two
// calls within the same second give the same order. Empty for a negative n or when memory
// runs out.
std::vector<int> RandomPermutation(int n);
