/*
 * Identifies the processor, measures its clock rate and counts cycles for the CPU stopwatch class.
 * Time and cycles for measuring come through a CpuClockSource, so the same code can run on the
 * system clock or on another source. MeasureSpeedWith picks between sampling the cycle counter
 * against the performance counter and timing a loop of known cost. A CPU object measures the rate
 * once when it is constructed from a source, and its later waits convert seconds to cycles with
 * that figure. GetCpuType also refreshes the shared g_CpuIdentification, so constructing such an
 * object does too.
 */
#include "foundation/Cpu.h"

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/Settings.h"
#include "platform/ThreadPriority.h"

#if defined(__x86_64__) || defined(__i386__)
#define CORVANE_X86 1
#include <cpuid.h>
#include <mmintrin.h>
#include <x86intrin.h>
#endif

// While this is 0, CopyMMX does a plain memcpy for every size.
int g_MMXFlag = 0;
// Replaced as a whole by each call of GetCpuType, without a lock.
CpuIdentification g_CpuIdentification;

namespace {

// Message numbers of this file's call sites.
constexpr uint32_t kMsgShowElapsed = 210401;
constexpr uint32_t kMsgEstimate = 210402;

// Cycles of one pass of the timing loop by processor family (to be multiplied by 4000).
constexpr uint32_t kLoopCycles[] = {0, 0, 0, 115, 47, 43, 38, 38};
constexpr uint32_t kLoopPasses = 4000;
constexpr int64_t kPerformanceFrequency = 10'000'000;  // 100 ns ticks

struct CpuidRegs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Returns four zero registers on other processors, so feature tests on the result fail there.
CpuidRegs Cpuid(uint32_t leaf) {
  CpuidRegs r;
#ifdef CORVANE_X86
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)leaf;
#endif
  return r;
}

class SystemClock final : public CpuClockSource {
 public:
  uint64_t ReadCycles() override {
#ifdef CORVANE_X86
    Cpuid(0);  // serialises, so the counter is read after everything before it
    return __rdtsc();
#else
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
  }
  bool PerformanceFrequency(int64_t& ticksPerSecond) override {
    ticksPerSecond = kPerformanceFrequency;
    return true;
  }
  int64_t PerformanceCounter() override {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // 1,000,000,000 / 10,000,000 = 100, so the nanoseconds are divided by 100 to give ticks of the
    // stated frequency.
    return ns.count() / (1'000'000'000 / kPerformanceFrequency);
  }
  void Sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

uint32_t LoopCyclesFor(uint32_t cpuType) {
  // Families beyond the table (and the vendor mark) have no loop figure.
  uint32_t family = cpuType & ~kCpuNonIntelMark;
  // Family 5 gives 43, or 43 * 4000 = 172000 cycles for the whole loop; family 15 lies outside the
  // table and gives 0.
  return family < std::size(kLoopCycles) ? kLoopCycles[family] : 0;
}

uint64_t Microseconds(int64_t ticks, int64_t frequency) {
  // A frequency below 10 would make the divisor below zero. At 10,000,000 ticks a second, 10000
  // ticks give 10000 * 100000 / 1000000 = 1000 microseconds.
  if (ticks <= 0 || frequency < 10) return 0;
  return static_cast<uint64_t>(ticks) * 100000 / static_cast<uint64_t>(frequency / 10);
}

// Samples both counters in passes until the last three rates agree, with at least 3 passes and at
// most 20. The result comes from the totals of all passes, not just the three that agreed.
CpuSpeed TimeStampMethod(CpuClockSource& source) {
  int64_t frequency = 0;
  if (!source.PerformanceFrequency(frequency)) return {};
  uint64_t totalCycles = 0, totalMicroseconds = 0;
  uint64_t mhz[3] = {};
  for (int pass = 1;; ++pass) {
    uint64_t stamp0 = 0, stamp1 = 0;
    int64_t t0, t1, t2;
    {
      platform::ScopedThreadPriority timeCritical(platform::kThreadPriorityTimeCritical);
      t0 = source.PerformanceCounter();
      // Both loops read the performance counter first and the cycles second, so the delay between
      // the two reads falls on both ends of the interval and largely cancels out. With 10 MHz
      // ticks the first loop lasts 5 microseconds and the second 100.
      do {
        t1 = source.PerformanceCounter();
        stamp0 = source.ReadCycles();
      } while (t1 - t0 < 50);
      do {
        t2 = source.PerformanceCounter();
        stamp1 = source.ReadCycles();
      } while (t2 - t1 < 1000);
    }
    // A cycle counter that went backwards counts as 0 instead of wrapping to a huge number.
    uint64_t cycles = stamp1 >= stamp0 ? stamp1 - stamp0 : 0;
    uint64_t microseconds = Microseconds(t2 - t1, frequency);
    totalCycles += cycles;
    totalMicroseconds += microseconds;
    mhz[0] = mhz[1];
    mhz[1] = mhz[2];
    mhz[2] = microseconds ? RoundedQuotient(cycles, microseconds) : 0;
    if (pass >= 20) break;
    if (pass >= 3) {
      int64_t sum = static_cast<int64_t>(mhz[0] + mhz[1] + mhz[2]);
      bool settled = true;
      for (uint64_t f : mhz)
        if (std::llabs(3 * static_cast<int64_t>(f) - sum) > 3) settled = false;
      if (settled) break;
    }
  }
  return SpeedFromTotals(totalCycles, totalMicroseconds);
}

// Divides the known cost of the loop by its shortest time in ten runs, because interruptions can
// only lengthen a run. With 172000 cycles in 86 microseconds the result is 2000 MHz.
CpuSpeed TimingLoopMethod(uint64_t loopCycles, CpuClockSource& source) {
  int64_t frequency = 0;
  if (!source.PerformanceFrequency(frequency)) return {};
  int64_t best = -1;
  for (int i = 0; i < 10; ++i) {
    int64_t start = source.PerformanceCounter();
    // volatile keeps the compiler from removing a loop that has no other effect.
    volatile uint32_t sink = 0;
    for (uint32_t n = 0; n < kLoopPasses; ++n) sink = n;
    (void)sink;
    int64_t ticks = source.PerformanceCounter() - start;
    if (best < 0 || ticks < best) best = ticks;
  }
  uint64_t microseconds = Microseconds(best, frequency);
  if (microseconds == 0) return {};
  CpuSpeed s;
  s.cycles = static_cast<uint32_t>(loopCycles);
  s.microseconds = static_cast<uint32_t>(microseconds);
  s.rawMHz = s.normMHz = static_cast<uint32_t>(RoundedQuotient(loopCycles, microseconds));
  return s;
}

}  // namespace

CpuClockSource& SystemClockSource() {
  static SystemClock* clock = new SystemClock;  // never destroyed: static objects may time until the end
  return *clock;
}

// ---- measuring ------------------------------------------------------------------------------

uint64_t RoundedQuotient(uint64_t a, uint64_t b) {
  if (b == 0) return 0;
  // The remainder must exceed half the divisor, so an exact half rounds down: 7 / 2 gives 3, while
  // 8 / 3 gives 3 as well because 2 > 1.
  return a / b + (a % b > b / 2 ? 1 : 0);
}

// Rounds in two steps, hundredths into tenths and tenths into whole MHz, each going up from the
// digit 6. For 299556 cycles in 100 microseconds raw is 2995; the hundredths digit 6 lifts the
// tenths from 29955 to 29956, whose last digit 6 makes normMHz 2996. With 299555 both steps stay
// down and normMHz is 2995.
CpuSpeed SpeedFromTotals(uint64_t cycles, uint64_t microseconds) {
  if (microseconds == 0) return {};
  CpuSpeed s;
  s.cycles = static_cast<uint32_t>(cycles);
  s.microseconds = static_cast<uint32_t>(microseconds);
  uint64_t raw = cycles / microseconds;
  uint64_t tenths = cycles * 10 / microseconds;
  if (cycles * 100 / microseconds - tenths * 10 >= 6) ++tenths;
  s.rawMHz = static_cast<uint32_t>(raw);
  s.normMHz = static_cast<uint32_t>(tenths - raw * 10 >= 6 ? raw + 1 : raw);
  return s;
}

// clocks chooses the method: 1 to 150 is the caller's own cycle count for one loop pass and forces
// the timing loop, while 0 samples the time-stamp counter if there is one and otherwise uses the
// table. An empty CpuSpeed means that there was no measurement.
CpuSpeed MeasureSpeedWith(int clocks, uint32_t cpuType, uint32_t features, CpuClockSource& source) {
  uint64_t loopCycles = 0;
  bool manual = false;
  if (clocks <= 0) {
    loopCycles = uint64_t{LoopCyclesFor(cpuType)} * kLoopPasses;
  } else if (clocks <= 150) {
    loopCycles = uint64_t(clocks) * kLoopPasses;
    manual = true;
  }
  if ((features & kCpuFeatureTimeStamp) && !manual) {
    // Other values would time the counter against the real-time clock, which nothing asks for.
    return clocks == 0 ? TimeStampMethod(source) : CpuSpeed{};
  }
  // Families below 3 have no loop figure, and an unidentified processor, type 0, ends here too.
  if ((cpuType & ~kCpuNonIntelMark) < 3) return {};
  return TimingLoopMethod(loopCycles, source);
}

CpuSpeed MeasureSpeed(int clocks) {
  return MeasureSpeedWith(clocks, GetCpuType(), GetCpuFeatures(), SystemClockSource());
}

// ---- identification -------------------------------------------------------------------------

BOOL HasCpuid() {
#ifdef CORVANE_X86
  return 1;  // every processor this program runs on has it
#else
  return 0;
#endif
}

uint32_t GetCpuType() {
  CpuIdentification id;
  if (!HasCpuid()) {
    g_CpuIdentification = id;
    return 0;
  }
  CpuidRegs leaf0 = Cpuid(0);
  char vendor[12];
  // The vendor text lies in EBX, EDX, ECX, in that order, not in register order.
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  id.nonIntel = std::memcmp(vendor, "GenuineIntel", 12) != 0;
  // EAX of leaf 0 is the highest basic leaf, so leaves 1 and 2 are read only when they exist;
  // otherwise their fields keep their defaults.
  if (leaf0.eax > 0) {
    CpuidRegs leaf1 = Cpuid(1);
    // For a signature of 0x000306A9 this gives family 6, model 10 and stepping 9. The four-bit
    // mask keeps the family at 15 or below.
    id.family = (leaf1.eax >> 8) & 0xF;
    id.model = (leaf1.eax >> 4) & 0xF;
    id.stepping = leaf1.eax & 0xF;
    id.features = leaf1.edx & 0x0387FBFF;
    id.mmx = (leaf1.edx & kCpuFeatureMMX) != 0;
  }
  if (leaf0.eax > 1) {
    CpuidRegs leaf2 = Cpuid(2);
    id.cacheDescriptors[0] = leaf2.eax;
    id.cacheDescriptors[1] = leaf2.ebx;
    id.cacheDescriptors[2] = leaf2.ecx;
    id.cacheDescriptors[3] = leaf2.edx;
  }
  g_CpuIdentification = id;
  // Callers that compare the family must mask the vendor mark off first, as MeasureSpeedWith does.
  return id.family | (id.nonIntel ? kCpuNonIntelMark : 0);
}

uint32_t GetCpuFeatures() {
  // Without CPUID the steady clock stands in for the time-stamp counter.
  return HasCpuid() ? Cpuid(1).edx : kCpuFeatureTimeStamp;
}

uint32_t GetCpuSignature() { return HasCpuid() ? (Cpuid(1).eax & 0xFFFF) : (GetCpuType() << 8); }

uint64_t ReadTimeStamp() {
  return (GetCpuFeatures() & kCpuFeatureTimeStamp) ? SystemClockSource().ReadCycles() : 0;
}

BOOL IsTimeStampUsable() {
  // Tested on the first call and kept for the life of the program; two reads with a CPUID between
  // them must show the counter advancing.
  static const BOOL usable = [] {
    if ((GetCpuType() & ~kCpuNonIntelMark) < 5 || !(GetCpuFeatures() & kCpuFeatureTimeStamp)) return 0;
    uint64_t a = SystemClockSource().ReadCycles();
    Cpuid(0);
    uint64_t b = SystemClockSource().ReadCycles();
    return b > a ? 1 : 0;
  }();
  return usable;
}

uint32_t ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the processors the calling thread may run on, which can be fewer than the machine has;
  // a failed call counts as one.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<uint32_t>(CPU_COUNT(&set));
}

uint32_t GetRegistryMHz() {
  // The system's own figure for the first processor, else a measurement.
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    double mhz = std::atof(line.c_str() + colon + 1);
    // The fraction is dropped, so 2394.45 gives 2394. A missing or implausible figure falls
    // through to the measurement, which takes noticeably longer.
    if (mhz > 0 && mhz < 1e6) return static_cast<uint32_t>(mhz);
    break;
  }
  return MeasureSpeed(0).normMHz;
}

std::string FormatCpuidLeaf(uint32_t leaf) {
  CpuidRegs r = Cpuid(leaf);
  // The text is 54 characters long, four groups of 12 and three separators of 2, so it fits with
  // its terminating zero.
  char text[64];
  std::snprintf(text, sizeof text, "EAX=%08X, EBX=%08X, ECX=%08X, EDX=%08X", r.eax, r.ebx, r.ecx, r.edx);
  return text;
}

BOOL CPU::HasMMX() {
#ifdef CORVANE_X86
  if (!(Cpuid(1).edx & kCpuFeatureMMX)) return 0;
  _mm_empty();
  return 1;
#else
  return 0;
#endif
}

// Copies whole 4096-byte pages in 8-byte moves and leaves the rest to memcpy: 10000 bytes are 2
// pages and a tail of 1808. The two regions must not overlap.
void CopyMMX(void* target, const void* source, size_t count) {
  if (!g_MMXFlag || count < 4096) {
    // The test for zero keeps null pointers out of memcpy, which does not allow them even for no
    // bytes.
    if (count) std::memcpy(target, source, count);
    return;
  }
  auto* out = static_cast<unsigned char*>(target);
  auto* in = static_cast<const unsigned char*>(source);
  constexpr size_t kPage = 4096;
  for (size_t pages = count / kPage; pages > 0; --pages) {
    // Touch the source page first so the moves below find it in the cache.
    for (size_t i = 0; i < kPage; i += 32) {
      volatile unsigned char touch = in[i];
      (void)touch;
    }
    for (size_t i = 0; i < kPage; i += 8) {
      uint64_t v;
      std::memcpy(&v, in + i, 8);
      std::memcpy(out + i, &v, 8);
    }
    in += kPage;
    out += kPage;
  }
#ifdef CORVANE_X86
  _mm_empty();
#endif
  if (count % kPage) std::memcpy(out, in, count % kPage);
}

// ---- CPU ------------------------------------------------------------------------------------

CPU::CPU(CpuClockSource& source) : m_source(&source) {
  m_state = Stopped;
  m_last = 0;
  // This measurement makes construction slow, and the global on the next line keeps the figure of
  // the object constructed last. The source is held by pointer and must outlive the object.
  m_clock = static_cast<int32_t>(MeasureSpeedWith(0, GetCpuType(), GetCpuFeatures(), source).normMHz);
  g_TechSupportCPUFrequency = m_clock;
}

// A copy takes over the clock figure without measuring again. It starts out stopped with the
// cycles last seen by the original as its banked amount, so a Resume on the copy counts on from
// there.
CPU::CPU(const CPU& other)
    : m_source(other.m_source),
      m_clock(other.m_clock),
      m_state(Stopped),
      m_start(other.m_start),
      m_elapsed(other.m_elapsed),
      m_banked(other.m_elapsed),
      m_last(other.m_last),
      m_deviation(other.m_deviation),
      m_frequency(other.m_frequency) {}

CPU::~CPU() = default;

void CPU::ReadCounter() { m_last = m_source->ReadCycles(); }

void CPU::Start() {
  ReadCounter();
  m_start = m_last;
  m_elapsed = 0;
  m_banked = 0;
  m_state = Running;
}

// The cycles of a run are those of the segments before the last pause (banked) plus those since
// the last start or resume, counted once however often Elapsed looked in between.
uint64_t CPU::Stop() {
  // Start at 100, Pause at 400, Resume at 1000 and Stop at 1200 give 300 banked plus 200, so 500.
  // A second Stop returns the same figure.
  if (m_state == Running) {
    ReadCounter();
    m_banked += m_last - m_start;
  }
  m_elapsed = m_banked;
  m_state = Stopped;
  return m_elapsed;
}

void CPU::Pause() {
  if (m_state != Running) return;
  ReadCounter();
  m_banked += m_last - m_start;
  m_elapsed = m_banked;
  m_state = Paused;
}

// Leaves the banked cycles alone, so the new segment adds to them; Start is the call that clears
// them.
void CPU::Resume() {
  ReadCounter();
  m_start = m_last;
  m_state = Running;
}

uint64_t CPU::Elapsed() {
  if (m_state == Running) {
    ReadCounter();
    // Computed from the banked cycles each time and not added to m_elapsed, or repeated looks
    // would count the same segment twice.
    m_elapsed = m_banked + (m_last - m_start);
  }
  return m_elapsed;
}

uint64_t CPU::ElapsedMillions() { return Elapsed() / 1000000; }

void CPU::ShowElapsed(BOOL millions) {
  unsigned long long value = millions ? ElapsedMillions() : Elapsed();
  AppMessageBoxF(kMsgShowElapsed, platform::kMbIconInformation, "%llu Million Cycles", value);
}

// Restarts the stopwatch, so cycles counted before the call are lost.
uint64_t CPU::WaitCycles(uint64_t cycles) {
  Start();
  uint64_t e;
  do {
    // A reading of 0 ends the loop, so a counter that stands still cannot hang the caller.
    e = Elapsed();
  } while (e != 0 && e < cycles);
  return Stop();
}

// Waits until the running stopwatch reaches the given time since its start, not since this call.
// Returns the cycles that were still missing on entry, 0 if the time had already passed or the
// stopwatch is not running.
uint32_t CPU::WaitSeconds(double seconds) {
  if (m_state != Running) return 0;
  double hz = static_cast<double>(m_clock) * 1000000.0;
  double wanted = hz * seconds;
  // The upper bound stays below 2^64, about 1.845e19, because converting a larger double is
  // undefined; negative times become 0.
  uint64_t target = wanted > 0 ? (wanted >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(wanted)) : 0;
  double tenth = hz / 10;
  uint64_t e = Elapsed();
  if (e == 0) return 1000;  // the counter does not work
  for (uint64_t now = e; now < target; now = Elapsed()) {
    // Sleeps while more than a tenth of a second remains and spins for the rest. At 2000 MHz the
    // limit is 200,000,000 cycles, or 100 ms, which leaves 10 ms of slack for a sleep of 90.
    if (static_cast<double>(target - now) > tenth) m_source->Sleep(90);
  }
  if (target <= e) return 0;
  uint64_t left = target - e;
  return left > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(left);
}

uint64_t CPU::GetCount() const {
  // A set top bit is taken as a negative difference and thrown.
  if (m_last >> 63) throw NegativeDifference;
  return m_last;
}

CPU CPU::operator-(const CPU& other) const {
  // Compared before subtracting because the unsigned result would wrap. The difference is held in
  // m_last, where GetCount reads it; the other fields come from the left operand.
  if (other.m_last > m_last) throw NegativeDifference;
  CPU d(*this);
  d.m_last = m_last - other.m_last;
  return d;
}

// deviation is both input and output: the mean deviation to reach, then the one reached. Returns 1
// with both results untouched when the source has no performance frequency.
int CPU::EstimateClockFrequency(double& frequency, double& deviation, uint32_t intervalMs, uint32_t rounds) {
  CPU first(*m_source), second(*m_source);
  int64_t counterFrequency = 0;
  if (!m_source->PerformanceFrequency(counterFrequency)) return 1;
  auto measure = [&]() {
    int64_t target = m_source->PerformanceCounter() + counterFrequency * intervalMs / 1000;
    first.ReadCounter();
    while (m_source->PerformanceCounter() < target) {
    }
    second.ReadCounter();
    uint64_t cycles = (second - first).GetCount();
    // Scales to cycles per second: 300,000,000 cycles in 100 ms give 3e9.
    return static_cast<double>(cycles) * 1000.0 / intervalMs;
  };
  double average = measure();
  double sum = 0, mean = 0;
  uint32_t n = 0;
  do {
    double f = measure();
    // Each round halves the weight of the earlier ones, so late measurements count most: 3000
    // after an average of 2990 gives 2995 and adds 5 to the sum. The loop runs at least once, even
    // with rounds at 0.
    average = (f + average) / 2;
    sum += std::fabs(f - average);
    ++n;
    mean = sum / n;
  } while (mean > deviation && n < rounds);
  m_frequency = frequency = average;
  m_deviation = deviation = mean;
  AppMessageBoxF(kMsgEstimate, platform::kMbIconInformation,
                 "Estimated Processor Clock Frequency = %gHz, dev.= \xB1 %gHz.\n", average, mean);
  return 0;
}
