#include "shell/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "storage/CourseCache.h"
#include "storage/Transition.h"

namespace {

// A logout or shutdown (SIGTERM, SIGHUP) and Ctrl+C or Ctrl+Backslash in the starting shell (SIGINT,
// SIGQUIT) all end the player the same way.
constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal handler only writes a byte, which the event loop reads, and ends a transition at once:
// one that plays holds the event loop until it is over.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
  EndTransitionsAtOnce();
  errno = saved;
}

int Unanswered(const platform::MessageBoxRequest& request) {
  platform::autoanswer::Log("message: " + request.caption + " | " + platform::autoanswer::Escape(request.text) +
                            " | " + platform::ButtonList(request.type) + " -> (unanswered, the session ends)");
  return 0;
}

void CloseCaches() {
  AnswerNoMoreBoxes();
  // The display may be gone: a wait for another copy's lock sleeps instead of running events.
  CMultimediaCache::SetLockWaiter(nullptr);
  CloseEveryCourseCache();
}

}  // namespace

void InstallSessionEndSignals(QObject* owner, std::function<void()> end) {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [end = std::move(end)] {
    char bytes[16];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    end();
  });
  // The handlers stay: a signal that comes after the first (a shutdown's SIGTERM after a
  // logout's SIGHUP) asks again for the end instead of being lost or killing the player mid-way.
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSessionEndSignals) ::sigaction(signal, &action, nullptr);
}

void AnswerNoMoreBoxes() { platform::SetMessageBoxPresenter(Unanswered); }

void CloseCachesAtExit() { std::atexit(CloseCaches); }
