#pragma once
// The Qt side of platform::ShowMessageBox: a QMessageBox with the box's caption, text, icon and
// buttons, answering with the id of the button that closed it.
#include <functional>
#include <memory>
#include <string>

#include "platform/MessageBox.h"

class QMessageBox;
class QWidget;

namespace platform::qt {

// Makes ShowMessageBox show its boxes with Qt; the application calls it once at start, after
// the QApplication exists.
void InstallMessageBoxPresenter();

// The box for a request, not yet shown (owner may be null).
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest& request, QWidget* owner);
// The id (kIdOk ...) of the button that closed a box built above; 0 when none did.
int MessageBoxResult(const QMessageBox& box);
// Shows the box modally over the main window (else the active one) and returns its result; safe
// to call from any thread (a worker's box is shown by the GUI thread while the worker waits, or
// takes its default while the GUI thread waits for a worker, see platform/WorkerWait.h). 0 when
// there is no QApplication.
int PresentMessageBox(const MessageBoxRequest& request);

// Called on a worker thread: runs show on the GUI thread and returns its answer, or fallback at
// once while the GUI thread waits for a worker (platform::AskInterfaceThread).
int AskFromWorker(std::function<int()> show, int fallback, const std::string& what);

}  // namespace platform::qt
