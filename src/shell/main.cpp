// The course player's entry point: the application object runs start-up and the message loop.
#include <QApplication>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qt/ConfirmBoxDlg.h"
#include "foundation/qt/FontChooser.h"
#include "platform/ProfileStore.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "platform/qt/Screenshot.h"
#include "shell/CorvaneApp.h"
#include "shell/DeveloperDlgs.h"
#include "shell/MainFrame.h"
#include "storage/ExeHeader.h"
#include "shell/SessionEnd.h"
#include "storage/CourseCache.h"
#include "storage/HandedAway.h"
#include "scoring/qt/EndOfTestDlgs.h"
#include "scoring/qt/LoginWnd.h"

// Marks this executable as the course player, so that the course builder packages a course
// behind a copy of it and of nothing else.
__attribute__((used, section(".corvane_player"))) const char kCorvanePlayerMark[] = "Corvane course player";
static_assert(std::string_view(kPlayerSectionName) == ".corvane_player");

namespace {

QtMessageHandler g_previousHandler = nullptr;

// While the application connects to the screen, a failure to find any is Qt's fatal message,
// which would abort with a core dump: the learner is told what is missing instead, and the
// program ends as a plain failure.
void NoDesktopHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (g_previousHandler) g_previousHandler(type, context, text);
    return;
  }
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr,
               "The course player needs a desktop session: no screen could be opened (DISPLAY is %s%s%s).\n"
               "Start it from a desktop, or see a course without one as a picture:\n"
               "  QT_QPA_PLATFORM=offscreen CORVANE_SCREENSHOT=course.png corvane COURSE.vcc\n",
               display ? "\"" : "", display ? display : "not set", display ? "\"" : "");
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // A logout or shutdown can come while the program is still being made: it is taken from the
  // first moment, so that the player ends as asked, with nothing started and nothing left.
  CatchSessionEndSignals();
  // Under a limit on the size of the files it writes (`ulimit -f`), a write past it ends the
  // program by default; ignored, the write fails instead (EFBIG) and each writer says so.
  std::signal(SIGXFSZ, SIG_IGN);
  // The web browser objects' engine shares its GL contexts with the widgets; it must be told
  // before the application is made.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  g_previousHandler = qInstallMessageHandler(NoDesktopHandler);
  QApplication qtApp(argc, argv);
  qInstallMessageHandler(g_previousHandler);
  QApplication::setApplicationName(platform::kApplicationName);
  platform::qt::InstallMessageBoxPresenter();
  platform::InstallTopLevelTitleFinder();
  InstallConfirmBoxPresenter();
  InstallFontChooser();
  InstallHexDumpDialog(nullptr);
  InstallChunkListDialog(nullptr);
  scoring::InstallLoginDialog(nullptr);
  InstallEndOfTestDialogs();

  std::vector<std::string> args(argv + 1, argv + argc);
  CCorvaneApp app;
  InstallSessionEndSignals(&qtApp, [&app] { app.EndSession(); });
  // Ended while the interface was being made: no course was opened, nothing was written.
  if (SessionEndAsked()) return 0;
  CloseCachesAtExit();
  ClearEndedFallbackCaches();
  ClearOldHandedAway(kHandedAwayKeepDays, static_cast<int64_t>(std::time(nullptr)));
  const bool started = app.InitInstance(args);
  // Ended while start-up waited for an answer (the course's password): nothing is left to run.
  if (app.SessionEnded()) {
    app.ExitInstance();
    return 0;
  }
  if (!started) return 1;
  platform::ScheduleScreenshot(app.MainFrame());
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
