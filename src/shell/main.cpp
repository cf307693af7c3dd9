// The course player's entry point: the application object runs start-up and the message loop.
#include <QApplication>
#include <string>
#include <vector>

#include "foundation/qt/ConfirmBoxDlg.h"
#include "foundation/qt/FontChooser.h"
#include "platform/ProfileStore.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "platform/qt/Screenshot.h"
#include "shell/CorvaneApp.h"
#include "shell/DeveloperDlgs.h"
#include "shell/MainFrame.h"
#include "scoring/qt/EndOfTestDlgs.h"
#include "scoring/qt/LoginWnd.h"

int main(int argc, char** argv) {
  // The web browser objects' engine shares its GL contexts with the widgets; it must be told
  // before the application is made.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(platform::kApplicationName);
  platform::qt::InstallMessageBoxPresenter();
  InstallConfirmBoxPresenter();
  InstallFontChooser();
  InstallHexDumpDialog(nullptr);
  InstallChunkListDialog(nullptr);
  scoring::InstallLoginDialog(nullptr);
  InstallEndOfTestDialogs();

  std::vector<std::string> args(argv + 1, argv + argc);
  CCorvaneApp app;
  if (!app.InitInstance(args)) return 1;
  platform::ScheduleScreenshot(app.MainFrame());
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
