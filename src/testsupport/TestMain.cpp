#include <gtest/gtest.h>

#include "testsupport/TestEnv.h"

int main(int argc, char** argv) {
  testenv::Prepare();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
