#pragma once
// For the tests of the window layer: runs the event loop until a condition holds. The limit only
// keeps a broken test from hanging; no test measures time with it.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace testing_support {

inline bool RunUntil(const std::function<bool()>& done, int limitMs = 20000) {
  if (!done()) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return done();
}

}  // namespace testing_support
