// The course player's entry point. For now it shows the empty main frame.
#include <QApplication>
#include <QMainWindow>

#include "foundation/qt/ConfirmBoxDlg.h"
#include "foundation/qt/FontChooser.h"
#include "platform/ProfileStore.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "platform/qt/Screenshot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(platform::kApplicationName);
  platform::qt::InstallMessageBoxPresenter();
  InstallConfirmBoxPresenter();
  InstallFontChooser();

  QMainWindow frame;
  frame.setWindowTitle(platform::kApplicationName);
  frame.resize(800, 600);
  frame.show();
  platform::ScheduleScreenshot(&frame);
  return app.exec();
}
