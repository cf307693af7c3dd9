#pragma once
// What the view's benchmarks share: one application for the whole run, offscreen unless the
// environment names a platform.
#include <QApplication>
#include <memory>
#include <string>

namespace benchsupport {

inline void EnsureApplication(const char* program) {
  static std::unique_ptr<QApplication> app;
  if (app) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static std::string name = program;
  static char* argv[] = {name.data(), nullptr};
  app = std::make_unique<QApplication>(argc, argv);
}

}  // namespace benchsupport
