#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "testsupport/TestEnv.h"

int main(int argc, char** argv) {
  testenv::Prepare();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The web engine shares its GL contexts with the widgets; it must be told before the
  // application is made.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  testenv::StartWatchdog();
  return RUN_ALL_TESTS();
}
