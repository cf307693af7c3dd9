// The course player's entry point. For now it shows the empty main frame.
#include <QApplication>
#include <QMainWindow>

#include "platform/ProfileStore.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(platform::kApplicationName);
  QMainWindow frame;
  frame.setWindowTitle(platform::kApplicationName);
  frame.resize(800, 600);
  frame.show();
  return app.exec();
}
