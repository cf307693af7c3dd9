#include "shell/SessionEnd.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <map>

namespace {

// Runs events until the count reaches want, within a generous budget.
bool WaitForCount(const int& count, int want) {
  QDeadlineTimer budget(20000);
  while (count < want && !budget.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return count >= want;
}

// Every end signal reaches the end call, each time one comes: a SIGTERM after a SIGHUP, SIGINT
// and SIGQUIT as the others, and the same signal twice. Under the default disposition the test
// program itself would die at the first signal not handled.
TEST(SessionEnd, EveryEndSignalEndsTheSessionEachTime) {
  const int signals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  std::map<int, struct sigaction> before;
  for (const int signal : signals) ::sigaction(signal, nullptr, &before[signal]);
  int ends = 0;
  {
    QObject owner;
    InstallSessionEndSignals(&owner, [&ends] { ++ends; });
    int want = 0;
    for (const int signal : signals) {
      ++want;
      ASSERT_EQ(::raise(signal), 0);
      ASSERT_TRUE(WaitForCount(ends, want)) << "signal " << signal << " after " << want - 1 << " others";
    }
    EXPECT_EQ(ends, static_cast<int>(std::size(signals)));
  }
  for (const auto& [signal, action] : before) ::sigaction(signal, &action, nullptr);
}

}  // namespace
