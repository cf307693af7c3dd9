/*
 * Runs the linked GoogleTest tests under a scratch folder and a hang watchdog.
 */
#include <gtest/gtest.h>

#include "testsupport/TestEnv.h"

int main(int argc, char** argv) {
  testenv::Prepare();
  ::testing::InitGoogleTest(&argc, argv);
  testenv::StartWatchdog();
  return RUN_ALL_TESTS();
}
