/*
 * Checks the processor timer against exact numbers by giving it a clock whose time moves only when
 * the timer reads it or sleeps on it. A timer first measures that clock in its constructor, and
 * the tests then set how much time each cycle read costs, so the measurement runs with free reads
 * and the later counts can be worked out by hand. Separate tests cover the rounding arithmetic,
 * the byte copy with the flag off and on, and the identification of the processor the test runs
 * on. The last test redirects the stored settings to a temporary profile, because constructing a
 * timer writes the measured clock there.
 */
#include "foundation/Cpu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "foundation/Settings.h"
#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

namespace {

// Time that moves only when the timer looks at it: every performance-counter read advances one
// 100 ns tick, every cycle read `cycleReadStepNs`, every sleep its milliseconds.
class FakeClock : public CpuClockSource {
 public:
  // The rate is in tenths of a MHz so that fractions such as 199.6 MHz (1996) stay integers.
  // Cycles are nanoseconds * tenths / 10000: 1000 ns at 1000 tenths (100 MHz) give 100 cycles.
  explicit FakeClock(uint64_t tenthsOfMHz) : tenths_(tenthsOfMHz) {}
  uint64_t ReadCycles() override {
    ++cycleReads;
    timeNs += cycleReadStepNs;
    if (!counterWorks) return 0;
    return fixedCount ? fixedCount : timeNs * tenths_ / 10000;
  }
  bool PerformanceFrequency(int64_t& perSecond) override {
    perSecond = 10'000'000;
    return hasPerformanceCounter;
  }
  int64_t PerformanceCounter() override {
    timeNs += 100 * perfStepTicks;
    return static_cast<int64_t>(timeNs / 100);
  }
  void Sleep(uint32_t ms) override {
    ++sleeps;
    timeNs += uint64_t{ms} * 1'000'000;
  }
  uint64_t CyclesNow() const { return timeNs * tenths_ / 10000; }

  // Starts above zero because a cycle count of 0 means that the counter does not work.
  uint64_t timeNs = 1'000'000;
  uint64_t cycleReadStepNs = 0;
  int64_t perfStepTicks = 1;
  bool hasPerformanceCounter = true;
  bool counterWorks = true;
  // When not 0, replaces the computed count; a stopped counter (counterWorks false) still takes
  // precedence.
  uint64_t fixedCount = 0;
  int sleeps = 0;
  int cycleReads = 0;

 private:
  uint64_t tenths_;
};

}  // namespace

TEST(Cpu, SpeedArithmeticRoundsFromTheTenths) {
  struct Case {
    uint64_t cycles, microseconds;
    uint32_t raw, norm;
  };
  // Both roundings send an exact half down: 19955 / 100 is 1995.5 tenths, which becomes 1995, and
  // 199.5 then becomes 199. A time of zero yields 0 instead of a division by zero.
  const Case cases[] = {
      {19960, 100, 199, 200},  // 199.6
      {19950, 100, 199, 199},  // 199.5
      {19956, 100, 199, 200},  // 199.56: the hundredths lift the tenths
      {19955, 100, 199, 199},
      {1000, 10, 100, 100},
      {5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CpuSpeed s = SpeedFromTotals(c.cycles, c.microseconds);
    EXPECT_EQ(s.rawMHz, c.raw) << c.cycles;
    EXPECT_EQ(s.normMHz, c.norm) << c.cycles;
  }
  struct Quotient {
    uint64_t a, b, q;
  };
  // 5 / 2 and 7 / 2 leave exactly half and stay at 2 and 3, while 8 / 3 leaves 2 of 3 and goes up
  // to 3. A zero divisor gives 0.
  for (Quotient q : {Quotient{3, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 2}, {8, 3, 3}, {9, 0, 0}})
    EXPECT_EQ(RoundedQuotient(q.a, q.b), q.q) << q.a << "/" << q.b;
}

TEST(Cpu, ClockMeasuredAgainstTheCounterRoundsToTheNearestMHz) {
  struct Case {
    uint64_t tenths;
    uint32_t mhz;
  };
  for (Case c : {Case{1996, 200}, {1995, 199}, {1000, 100}}) {
    FakeClock clock(c.tenths);
    CpuSpeed s = MeasureSpeedWith(0, 6, kCpuFeatureTimeStamp, clock);
    EXPECT_EQ(s.normMHz, c.mhz) << c.tenths;
    // Three agreeing passes of 100 microseconds end the measurement.
    EXPECT_EQ(s.microseconds, 300u);
    // 300 microseconds at tenths / 10 cycles each: 1996 gives 59,880 cycles, and 59,880 / 300 is
    // 199.6, reported as 200.
    EXPECT_EQ(s.cycles, c.tenths * 30);
    CPU cpu(clock);
    EXPECT_EQ(cpu.GetClock(), static_cast<int32_t>(c.mhz));
  }
}

// A positive clocks argument wins over the time-stamp feature, 0 lets the processor type and
// features decide, and -1 yields nothing. An unlisted family still reports the 10 microseconds but
// no speed; where no method applies, both are 0.
TEST(Cpu, MeasurementMethodsByProcessor) {
  struct Case {
    const char* what;
    int clocks;
    uint32_t type, features;
    bool perfCounter;
    uint32_t mhz, microseconds;
  };
  // The loop is timed by two counter reads 100 ticks apart: 10 microseconds.
  const Case cases[] = {
      {"486 timing loop", 0, 4, 0, true, 47 * 4000 / 10, 10},
      {"manual loop figure", 100, 6, kCpuFeatureTimeStamp, true, 100 * 4000 / 10, 10},
      {"family beyond the table", 0, 15 | kCpuNonIntelMark, 0, true, 0, 10},
      {"286 has no method", 0, 2, 0, true, 0, 0},
      {"real-time clock method not provided", -1, 6, kCpuFeatureTimeStamp, true, 0, 0},
      {"no performance counter", 0, 6, kCpuFeatureTimeStamp, false, 0, 0},
  };
  for (const Case& c : cases) {
    FakeClock clock(1000);
    clock.perfStepTicks = 100;
    clock.hasPerformanceCounter = c.perfCounter;
    CpuSpeed s = MeasureSpeedWith(c.clocks, c.type, c.features, clock);
    EXPECT_EQ(s.normMHz, c.mhz) << c.what;
    EXPECT_EQ(s.microseconds, c.microseconds) << c.what;
  }
}

TEST(Cpu, StartStopPauseAndElapsed) {
  FakeClock clock(1000);  // 100 MHz
  CPU cpu(clock);
  // Set after construction, so that the clock measurement in the constructor is not stretched by
  // the cost of its own reads.
  clock.cycleReadStepNs = 1000;  // each read: 100 cycles later
  EXPECT_EQ(cpu.GetState(), CPU::Stopped);
  cpu.Start();
  EXPECT_EQ(cpu.GetState(), CPU::Running);
  EXPECT_EQ(cpu.Elapsed(), 100u);
  EXPECT_EQ(cpu.Elapsed(), 200u);
  EXPECT_EQ(cpu.Stop(), 300u);  // looking in while running counts nothing twice
  EXPECT_EQ(cpu.Elapsed(), 300u);  // stopped: no new read
  EXPECT_EQ(cpu.ElapsedMillions(), 0u);

  cpu.Start();
  cpu.Pause();
  EXPECT_EQ(cpu.GetState(), CPU::Paused);
  // 5 ms are 500,000 cycles at 100 MHz, so counting any paused time would show at once.
  clock.timeNs += 5'000'000;  // time passes while paused
  EXPECT_EQ(cpu.Elapsed(), 100u);
  EXPECT_EQ(cpu.Stop(), 100u);  // a paused timer has nothing more to add
  cpu.Start();
  cpu.Pause();  // 100
  clock.timeNs += 5'000'000;
  // Resuming reads the counter anew and keeps the 100 cycles banked by the pause; the next look
  // adds 100 and the stop another 100.
  cpu.Resume();
  EXPECT_EQ(cpu.Elapsed(), 200u);  // the paused time does not count
  EXPECT_EQ(cpu.Stop(), 300u);

  // Looks until 1000 cycles have passed; stopping reads once more.
  EXPECT_EQ(cpu.WaitCycles(1000), 1100u);
}

TEST(Cpu, WaitSecondsContracts) {
  FakeClock clock(1000);  // 100 MHz
  CPU cpu(clock);
  clock.cycleReadStepNs = 1000;

  EXPECT_EQ(cpu.WaitSeconds(1.0), 0u);  // stopped
  EXPECT_EQ(clock.sleeps, 0);

  cpu.Start();
  EXPECT_EQ(cpu.WaitSeconds(0.0), 0u);  // target already passed
  EXPECT_EQ(cpu.WaitSeconds(-2.0), 0u);
  EXPECT_EQ(clock.sleeps, 0);

  // One second: the first read is 2 reads after Start (200 cycles of the 100,000,000).
  cpu.Start();
  EXPECT_EQ(cpu.WaitSeconds(1.0), 100'000'000u - 100u);
  // After nine naps about 190 ms remain, so a tenth follows; it leaves slightly less than 100 ms,
  // which is spent reading the counter.
  EXPECT_EQ(clock.sleeps, 10);  // 90 ms naps until a tenth of a second is left
  EXPECT_GE(cpu.Elapsed(), 100'000'000u);

  cpu.Start();
  // 100 seconds at 100 MHz are 10,000,000,000 cycles, above the 32-bit limit of 4,294,967,295.
  EXPECT_EQ(cpu.WaitSeconds(100.0), 0xFFFFFFFEu);  // more cycles than 32 bits hold

  clock.counterWorks = false;
  cpu.Start();
  EXPECT_EQ(cpu.WaitSeconds(1.0), 1000u);
  int reads = clock.cycleReads;
  // A counter stuck at 0 would never reach the target, so the wait must end after a single look.
  EXPECT_EQ(cpu.WaitCycles(1'000'000), 0u);
  EXPECT_EQ(clock.cycleReads, reads + 3);  // start, one look, stop
}

TEST(Cpu, CountsAndDifferences) {
  FakeClock clock(1000);
  CPU a(clock), b(clock);
  clock.cycleReadStepNs = 1000;
  a.Start();
  b.Start();
  // Each start leaves its own reading as the count, and b started one read (100 cycles) after a.
  // The result is stopped although both operands are running.
  CPU d = b - a;
  EXPECT_EQ(d.GetCount(), 100u);
  EXPECT_EQ(d.GetState(), CPU::Stopped);
  EXPECT_THROW(a - b, CPU::CPU_exceptions);
  // The throw itself is established above; this checks the value it carries.
  try {
    (void)(a - b);
  } catch (CPU::CPU_exceptions e) {
    EXPECT_EQ(e, 1);
  }
  clock.fixedCount = uint64_t{1} << 63;
  a.Start();
  EXPECT_THROW(a.GetCount(), CPU::CPU_exceptions);
}

TEST(Cpu, EstimatedClockIsShown) {
  FakeClock clock(1996);
  CPU cpu(clock);
  double frequency = 0, deviation = 1e9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cpu.EstimateClockFrequency(frequency, deviation, 5, 100), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // The estimate is in hertz, unlike the MHz of GetClock, and may be off by a thousandth, here
  // 199,600 Hz.
  EXPECT_NEAR(frequency, 199.6e6, 199.6e6 * 0.001);
  EXPECT_EQ(cpu.GetFrequency(), frequency);
  EXPECT_EQ(cpu.GetDeviation(), deviation);
  EXPECT_NE(err.find("Estimated Processor Clock Frequency = "), std::string::npos) << err;

  clock.hasPerformanceCounter = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cpu.EstimateClockFrequency(frequency, deviation, 5, 100), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Cpu, MmxCopyMatchesPlainCopy) {
  const int saved = g_MMXFlag;
  // Three whole pages and a tail of 5 bytes, shorter than one 8-byte move; the lengths below also
  // straddle a page boundary.
  std::vector<unsigned char> source(3 * 4096 + 5);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 31 + 7);
  for (int flag : {0, 1}) {
    g_MMXFlag = flag;
    for (size_t n : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, source.size()}) {
      // One byte longer than the source, so that the guard byte after the copied range exists even
      // for the full length.
      std::vector<unsigned char> target(source.size() + 1, 0xEE);
      CopyMMX(target.data(), source.data(), n);
      EXPECT_TRUE(std::equal(source.begin(), source.begin() + n, target.begin())) << flag << " " << n;
      EXPECT_EQ(target[n], 0xEE) << flag << " " << n;
    }
  }
  // The flag is global, so later tests must find it as it was.
  g_MMXFlag = saved;
}

TEST(Cpu, IdentificationOfThisProcessor) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "no CPUID on this processor";
#endif
  EXPECT_EQ(HasCpuid(), 1);
  EXPECT_EQ(CPU::HasMMX(), 1);
  std::ifstream in("/proc/cpuinfo");
  std::string vendor;
  int family = -1;
  for (std::string line; std::getline(in, line) && (vendor.empty() || family < 0);) {
    if (line.rfind("vendor_id", 0) == 0) vendor = line.substr(line.find(':') + 2);
    if (line.rfind("cpu family", 0) == 0) family = std::atoi(line.c_str() + line.find(':') + 1);
  }
  ASSERT_GE(family, 0);
  // The family field of the signature has four bits, while the system file adds the extended
  // family to it: family 25 there is 15 in the field.
  uint32_t expected = static_cast<uint32_t>(std::min(family, 15)) | (vendor == "GenuineIntel" ? 0 : kCpuNonIntelMark);
  EXPECT_EQ(GetCpuType(), expected);
  // Relies on the GetCpuType call above having filled the identification record.
  EXPECT_EQ((GetCpuSignature() >> 8) & 0xF, g_CpuIdentification.family);
  EXPECT_NE(GetCpuFeatures() & kCpuFeatureTimeStamp, 0u);
  EXPECT_EQ(IsTimeStampUsable(), 1);
  uint64_t t1 = ReadTimeStamp();
  uint64_t t2 = ReadTimeStamp();
  EXPECT_GT(t2, t1);
  EXPECT_TRUE(std::regex_match(FormatCpuidLeaf(0),
                               std::regex("EAX=[0-9A-F]{8}, EBX=[0-9A-F]{8}, ECX=[0-9A-F]{8}, EDX=[0-9A-F]{8}")));
  uint32_t count = ProcessorCount();
  EXPECT_GE(count, 1u);
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  EXPECT_LE(count, std::max(1u, std::thread::hardware_concurrency()));
}

namespace {
class CpuSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::ProfileStore::Instance().Path();
    // The store must be switched before the settings load, so that they come from the new profile;
    // TearDown unloads them before switching back.
    platform::ProfileStore::Instance().Reopen(testenv::MakeTempDir("cpu") + "/profile.conf");
    LoadAppSettings();
  }
  void TearDown() override {
    UnloadAppSettings();
    platform::ProfileStore::Instance().Reopen(saved_);
  }
  std::string saved_;
};
}  // namespace

TEST_F(CpuSetting, ConstructionStoresTheMeasuredClock) {
  FakeClock clock(1996);
  CPU fake(clock);
  EXPECT_EQ(g_TechSupportCPUFrequency.GetValue(), 200);
  EXPECT_EQ(platform::GetProfileInt("TechSupport", "CPUFrequency", 0), 200);

  // The speed of the real machine is unknown here, so the stored value is compared with the
  // object's own; it replaces the 200 stored above.
  CPU real;
  EXPECT_GT(real.GetClock(), 0);
  EXPECT_EQ(platform::GetProfileInt("TechSupport", "CPUFrequency", 0), real.GetClock());
}
