#include "shell/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/MessageBox.h"
#include "scoring/qt/TransferWindows.h"
#include "storage/CourseCache.h"
#include "storage/Transition.h"

namespace {

// A logout or shutdown (SIGTERM, SIGHUP) and Ctrl+C or Ctrl+Backslash in the starting shell (SIGINT,
// SIGQUIT) all end the player the same way.
constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal handler only writes a byte, which the event loop reads, and ends a transition at once:
// one that plays holds the event loop until it is over.
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_asked = 0;

void OnEndSignal(int) {
  const int saved = errno;
  g_asked = 1;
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

// A transfer window given its time: closed unanswered when the time is up, unless it went first.
void Bound(QDialog& dialog, int ms) {
  QTimer::singleShot(ms, &dialog, [&dialog] {
    if (dialog.isVisible()) dialog.reject();
  });
}

// The dialogs showing, taken before any is closed: a closed one may take others with it.
std::vector<QPointer<QDialog>> OpenDialogs() {
  std::vector<QPointer<QDialog>> open;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) open.emplace_back(dialog);
  return open;
}

// Bounds each transfer window as it shows.
class CTransferBound : public QObject {
 public:
  CTransferBound(int ms, QObject* parent) : QObject(parent), m_ms(ms) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow() && IsTransferWindow(*dialog))
        Bound(*dialog, m_ms);
    return false;
  }

 private:
  int m_ms;
};

}  // namespace

void CatchSessionEndSignals() {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signalPipe[0] = g_signalPipe[1] = -1;
    return;
  }
  // The handlers stay: a signal that comes after the first (a shutdown's SIGTERM after a
  // logout's SIGHUP) is taken instead of killing the player mid-way; the end itself runs once.
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSessionEndSignals) ::sigaction(signal, &action, nullptr);
}

bool SessionEndAsked() { return g_asked != 0; }

void InstallSessionEndSignals(QObject* owner, std::function<void()> end) {
  CatchSessionEndSignals();
  if (g_signalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [end = std::move(end)] {
    char bytes[16];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    end();
  });
}

void BoundTransferWindows(int ms) {
  qApp->installEventFilter(new CTransferBound(ms, qApp));
  for (const QPointer<QDialog>& dialog : OpenDialogs())
    if (dialog && IsTransferWindow(*dialog)) Bound(*dialog, ms);
}

void RejectOpenDialogs() {
  for (const QPointer<QDialog>& dialog : OpenDialogs())
    if (dialog && dialog->isVisible()) dialog->reject();
}

void RejectOpenDialogsButTransfers() {
  for (const QPointer<QDialog>& dialog : OpenDialogs())
    if (dialog && dialog->isVisible() && !IsTransferWindow(*dialog)) dialog->reject();
}

void AnswerNoMoreBoxes() { platform::SetMessageBoxPresenter(Unanswered); }

void CloseCachesAtExit() { std::atexit(CloseCaches); }
