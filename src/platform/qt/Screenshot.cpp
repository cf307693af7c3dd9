#include "platform/qt/Screenshot.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/MessageBox.h"

namespace platform {
namespace {

constexpr int kDefaultDelayMs = 1500;

int DelayFromEnvironment() {
  const char* v = std::getenv("CORVANE_SCREENSHOT_MS");
  if (!v || !*v) return kDefaultDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 3600 * 1000) return kDefaultDelayMs;
  return static_cast<int>(ms);
}

}  // namespace

bool SaveWindowImage(QWidget* window, const QString& file) {
  if (!window) return false;
  return window->grab().save(file, "PNG");
}

bool ScheduleScreenshot(QWidget* mainWindow) {
  const char* file = std::getenv("CORVANE_SCREENSHOT");
  if (!file || !*file || !mainWindow) return false;
  const QString path = QString::fromLocal8Bit(file);
  QPointer<QWidget> window(mainWindow);
  QTimer::singleShot(DelayFromEnvironment(), qApp, [window, path] {
    const std::string name = path.toStdString();
    if (window && SaveWindowImage(window, path))
      autoanswer::Log("screenshot: " + name);
    else
      autoanswer::Log("screenshot: cannot write " + name);
    QCoreApplication::quit();
  });
  return true;
}

}  // namespace platform
