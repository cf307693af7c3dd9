// The gate that holds the multimedia library's stream reports while a file is set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/qt/StreamGate.h"
#include "media/qt/VideoBackend.h"

namespace {

using namespace std::chrono_literals;

TEST(StreamReportGate, AReportFromAnotherThreadWaitsUntilTheGateOpens) {
  media::StreamReportGate gate;
  gate.Close();
  gate.Close();  // nested: open after as many opens
  std::atomic<int> passed{0};
  std::thread reporter([&] { passed = gate.Pass(10000ms) ? 1 : 2; });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(passed, 0) << "passed while the gate was closed";
  gate.Open();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(passed, 0) << "passed while the gate was still closed once";
  gate.Open();
  reporter.join();
  EXPECT_EQ(passed, 1);
}

TEST(StreamReportGate, TheClosingThreadAndAnOpenGatePassAtOnceAndAHoldEnds) {
  media::StreamReportGate gate;
  EXPECT_TRUE(gate.Pass(0ms)) << "an open gate";
  gate.Close();
  EXPECT_TRUE(gate.Pass(0ms)) << "the thread that closed it: a report made while setting the file";
  bool elsewhere = true;
  std::thread([&] { elsewhere = gate.Pass(50ms); }).join();
  EXPECT_FALSE(elsewhere) << "a report held past its limit goes on, told so";
  gate.Open();
  gate.Open();  // an extra open changes nothing
  std::thread([&] { elsewhere = gate.Pass(0ms); }).join();
  EXPECT_TRUE(elsewhere);
}

// The gate hangs on the library's own report of new streams: made with the first player, it is
// found (a library without that element type or signal would leave the program unguarded).
TEST(StreamReportGate, IsInstalledOnTheLibrarysStreamReports) {
  const std::unique_ptr<media::CVideoBackend> backend = std::make_unique<media::CQtVideoBackend>();
  EXPECT_TRUE(media::InstallMediaStreamReportGate());
}

}  // namespace
