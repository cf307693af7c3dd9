#include "platform/qt/Screenshot.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"

namespace platform {
namespace {

constexpr int kDefaultDelayMs = 1500;
constexpr int kWaitStepMs = 100;

std::vector<std::function<bool()>>& Waiters() {
  static std::vector<std::function<bool()>> waiters;
  return waiters;
}

bool EveryWaiterReady() {
  for (const auto& ready : Waiters())
    if (!ready()) return false;
  return true;
}

// Takes the picture once every waiter is ready or the longest wait has passed.
void TakeWhenReady(QPointer<QWidget> window, const QString& path, int waitedMs) {
  if (!EveryWaiterReady() && waitedMs < kMaxScreenshotWaitMs) {
    QTimer::singleShot(kWaitStepMs, qApp, [window, path, waitedMs] { TakeWhenReady(window, path, waitedMs + kWaitStepMs); });
    return;
  }
  // The log line takes the program's own Windows-1252 text.
  const std::string name = ToCp1252(path);
  if (window && SaveWindowImage(window, path))
    autoanswer::Log("screenshot: " + name);
  else
    autoanswer::Log("screenshot: cannot write " + name);
  QCoreApplication::quit();
}

int DelayFromEnvironment() {
  const char* v = std::getenv("CORVANE_SCREENSHOT_MS");
  if (!v || !*v) return kDefaultDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 3600 * 1000) return kDefaultDelayMs;
  return static_cast<int>(ms);
}

// The menu of the window's menu bar whose title, without its '&' marks, is title; null when none.
QMenu* MenuTitled(QWidget* window, const QString& title, QPoint& at) {
  auto* main = qobject_cast<QMainWindow*>(window);
  if (!main || title.isEmpty() || !main->menuBar() || main->menuBar()->isHidden()) return nullptr;
  QMenuBar* bar = main->menuBar();
  for (QAction* action : bar->actions()) {
    if (!action->menu() || QString(action->text()).remove('&') != title) continue;
    at = bar->mapTo(window, bar->actionGeometry(action).bottomLeft());
    return action->menu();
  }
  return nullptr;
}

}  // namespace

bool SaveWindowImage(QWidget* window, const QString& file) {
  if (!window) return false;
  QPixmap picture = window->grab();
  // A popup menu is a window of its own: it is drawn over the picture where it would open.
  QPoint at;
  if (QMenu* menu = MenuTitled(window, QString::fromLocal8Bit(std::getenv("CORVANE_SCREENSHOT_MENU")), at)) {
    Q_EMIT menu->aboutToShow();  // its items take the state their commands give them
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap popup = menu->grab();
    QPixmap whole(picture.size().expandedTo(QSize(at.x() + popup.width(), at.y() + popup.height())));
    whole.fill(Qt::black);
    QPainter painter(&whole);
    painter.drawPixmap(0, 0, picture);
    painter.drawPixmap(at, popup);
    painter.end();
    picture = whole;
  }
  return picture.save(file, "PNG");
}

bool ScheduleScreenshot(QWidget* mainWindow) {
  const char* file = std::getenv("CORVANE_SCREENSHOT");
  if (!file || !*file || !mainWindow) return false;
  const QString path = QString::fromLocal8Bit(file);
  QPointer<QWidget> window(mainWindow);
  QTimer::singleShot(DelayFromEnvironment(), qApp, [window, path] { TakeWhenReady(window, path, 0); });
  return true;
}

void AddScreenshotWaiter(std::function<bool()> ready) { Waiters().push_back(std::move(ready)); }

}  // namespace platform
