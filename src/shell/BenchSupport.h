#pragma once
// What the view's benchmarks share: one application for the whole run, offscreen unless the
// environment names a platform.
#include <QApplication>
#include <string>

namespace benchsupport {

inline void EnsureApplication(const char* program) {
  static QApplication* app = nullptr;
  if (app) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static std::string name = program;
  static char* argv[] = {name.data(), nullptr};
  // The application lives until the process ends: destroyed among the static objects at exit,
  // after Qt's own, it crashes the run that has just reported.
  app = new QApplication(argc, argv);
}

}  // namespace benchsupport
