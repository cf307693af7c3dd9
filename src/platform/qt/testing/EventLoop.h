#pragma once
// For the tests of the window layer: runs the event loop until a condition holds (the limit only
// keeps a broken test from hanging), and measures how long work held the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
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

// The longest time in ms that the event loop was held, between the ticks of a 5 ms timer, while
// `work` ran from the loop and then until `done` (or `limitMs`).
inline qint64 LongestHold(const std::function<void()>& work, const std::function<bool()>& done,
                          int limitMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  auto mark = [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  };
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, mark);
  tick.start();
  QTimer::singleShot(0, [&] {
    last = clock.elapsed();
    work();
    mark();
  });
  RunUntil([&] { return clock.elapsed() > 50 && done(); }, limitMs);
  mark();
  return longest;
}

}  // namespace testing_support
