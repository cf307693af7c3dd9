#pragma once
// The processor timer: counts processor cycles between Start and Stop and waits for a number of
// seconds, after measuring the processor clock once per object. On x86 processors the cycles are
// the time-stamp counter (read after CPUID, which serialises); elsewhere the steady clock stands
// in for it in nanoseconds, so the measured clock is 1000 MHz and every calculation still holds.
// The performance counter is the steady clock in 100-nanosecond ticks. Beside the class stand
// the processor identification routines and the MMX helpers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/AppMessageBox.h"

// Where a CPU object gets its time from; tests substitute their own.
class CpuClockSource {
 public:
  virtual ~CpuClockSource() = default;
  // The cycle counter; 0 when the processor has none that works.
  virtual uint64_t ReadCycles() = 0;
  // Ticks per second of the performance counter; false when there is none.
  virtual bool PerformanceFrequency(int64_t& ticksPerSecond) = 0;
  virtual int64_t PerformanceCounter() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
CpuClockSource& SystemClockSource();

// The result of a clock measurement; all 0 when no method applies.
struct CpuSpeed {
  uint32_t cycles = 0;        // cycles counted
  uint32_t microseconds = 0;  // time they took
  uint32_t rawMHz = 0;
  uint32_t normMHz = 0;       // rounded to the nearest MHz (from the tenths)
};

class CPU {
 public:
  enum CPU_exceptions { NegativeDifference = 1 };
  enum State : uint32_t { Stopped = 0, Paused = 1, Running = 2 };

  // Measures the processor clock and stores it in the setting TechSupport/CPUFrequency.
  explicit CPU(CpuClockSource& source = SystemClockSource());
  // A stopped copy of the counts (no new measurement).
  CPU(const CPU& other);
  CPU& operator=(const CPU&) = delete;
  virtual ~CPU();

  void Start();
  uint64_t Stop();
  void Pause();
  void Resume();
  uint64_t Elapsed();
  uint64_t ElapsedMillions();
  void ShowElapsed(BOOL millions);
  uint64_t WaitCycles(uint64_t cycles);
  // Waits until `seconds` of cycles have passed since Start; gives up the processor while more
  // than a tenth of a second remains. Returns the cycles that were still to go (0 when stopped
  // or already past, 1000 when the counter does not work, 0xFFFFFFFE when they do not fit).
  uint32_t WaitSeconds(double seconds);
  // The counter value of the last read; throws NegativeDifference when its top bit is set.
  uint64_t GetCount() const;
  // A copy whose count is this count minus the other's; throws when the other's is larger.
  CPU operator-(const CPU& other) const;
  // Estimates the clock against the performance counter (About window): 0 when done, 1 when
  // there is no performance counter. Shows the estimate.
  int EstimateClockFrequency(double& frequency, double& deviation, uint32_t intervalMs, uint32_t rounds);

  int32_t GetClock() const { return m_clock; }
  uint32_t GetState() const { return m_state; }
  double GetFrequency() const { return m_frequency; }
  double GetDeviation() const { return m_deviation; }

  static BOOL HasMMX();

 private:
  void ReadCounter();

  CpuClockSource* m_source;
  int32_t m_clock = 0;
  uint32_t m_state = Stopped;
  uint64_t m_start = 0;
  uint64_t m_elapsed = 0;
  uint64_t m_banked = 0;  // cycles of the segments before the last resume
  uint64_t m_last = 0;
  double m_deviation = 0;
  double m_frequency = 0;
};

// Set once at start-up from CPU::HasMMX.
extern int g_MMXFlag;

// What the identification routine found (filled by GetCpuType).
struct CpuIdentification {
  bool nonIntel = false;
  uint32_t family = 0;
  uint32_t model = 0;
  uint32_t stepping = 0;
  uint32_t features = 0;  // CPUID leaf 1 EDX masked with 0x0387FBFF
  bool mmx = false;
  uint32_t cacheDescriptors[4] = {};
};
extern CpuIdentification g_CpuIdentification;

constexpr uint32_t kCpuNonIntelMark = 0x8000;
constexpr uint32_t kCpuFeatureTimeStamp = 0x10;
constexpr uint32_t kCpuFeatureMMX = 0x800000;

CpuSpeed MeasureSpeed(int clocks);
// The same for a given processor type and feature bits, timed by `source`.
CpuSpeed MeasureSpeedWith(int clocks, uint32_t cpuType, uint32_t features, CpuClockSource& source);
// The measurement's arithmetic over totals.
CpuSpeed SpeedFromTotals(uint64_t cycles, uint64_t microseconds);
// a / b rounded to the nearest; a remainder of exactly half rounds down.
uint64_t RoundedQuotient(uint64_t a, uint64_t b);

uint32_t GetCpuType();  // family, plus kCpuNonIntelMark for other vendors
uint32_t GetCpuFeatures();
uint32_t GetCpuSignature();
BOOL HasCpuid();
uint64_t ReadTimeStamp();
BOOL IsTimeStampUsable();
uint32_t ProcessorCount();
uint32_t GetRegistryMHz();
std::string FormatCpuidLeaf(uint32_t leaf);
// Copies `count` bytes; page by page through 8-byte moves when the MMX flag is set.
void CopyMMX(void* target, const void* source, size_t count);
