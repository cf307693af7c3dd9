/*
 * Maps a message box request onto a QMessageBox and the clicked button back to an id, with one
 * table serving both directions. PresentMessageBox is the way in: on the GUI thread it builds the
 * box, runs its modal loop and reads the result, while on another thread it hands a call to itself
 * to AskFromWorker. That posts the call to the application object's event loop, so a worker's box
 * appears only once that loop runs.
 */
#include "platform/qt/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "platform/qt/Dialogs.h"
#include "platform/WorkerWait.h"
#include "platform/qt/Convert.h"
#include "platform/qt/ModalWait.h"
#include "platform/qt/WindowData.h"

namespace platform::qt {
namespace {

struct ButtonMap {
  int id;
  QMessageBox::StandardButton button;
};
constexpr ButtonMap kButtons[] = {
    {kIdOk, QMessageBox::Ok},         {kIdCancel, QMessageBox::Cancel}, {kIdAbort, QMessageBox::Abort},
    {kIdRetry, QMessageBox::Retry},   {kIdIgnore, QMessageBox::Ignore}, {kIdYes, QMessageBox::Yes},
    {kIdNo, QMessageBox::No},
};

QMessageBox::StandardButton StandardOf(int id) {
  for (const ButtonMap& b : kButtons)
    if (b.id == id) return b.button;
  // An id outside the table adds no bit when BuildMessageBox ORs the buttons together.
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & kMbIconMask) {
    case kMbIconStop: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconExclamation: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest& request, QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowTitle(ToQString(request.caption));
  // Course texts are shown as they are, never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(request.text));
  box->setIcon(IconOf(request.type));
  QMessageBox::StandardButtons buttons;
  for (int id : ButtonsOf(request.type)) buttons |= StandardOf(id);
  box->setStandardButtons(buttons);
  // The default and escape buttons are looked up among those the box already has, so
  // setStandardButtons must come first.
  box->setDefaultButton(StandardOf(DefaultButtonOf(request.type)));
  std::vector<int> ids = ButtonsOf(request.type);
  // A lone button also answers Escape, and otherwise Cancel does if present. A Yes/No box matches
  // neither branch, so no escape button is set here.
  if (ids.size() == 1) box->setEscapeButton(StandardOf(ids.front()));
  else if (buttons & QMessageBox::Cancel) box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

int MessageBoxResult(const QMessageBox& box) {
  // Before any click clickedButton() is null, which maps to NoButton; no table row holds that, so
  // the loop falls through to 0.
  QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const ButtonMap& b : kButtons)
    if (b.button == clicked) return b.id;
  return 0;
}

int PresentMessageBox(const MessageBoxRequest& request) {
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return 0;
  if (QThread::currentThread() != app->thread()) {
    // The request is captured by value, so the queued call owns its copy. On the GUI thread the
    // second call passes the thread check and shows the box.
    return AskFromWorker([request] { return PresentMessageBox(request); }, DefaultButtonOf(request.type),
                         "message: " + request.caption + " | " + autoanswer::Escape(request.text));
  }
  QWidget* owner = DialogOwner();
  std::unique_ptr<QMessageBox> box = BuildMessageBox(request, owner);
  ModalWait wait;
  box->exec();
  return MessageBoxResult(*box);
}

int AskFromWorker(std::function<int()> show, int fallback, const std::string& what) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return fallback;
  return AskInterfaceThread(
      [app](std::function<void()> call) { QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection); },
      std::move(show), fallback, what);
}

void InstallMessageBoxPresenter() { SetMessageBoxPresenter(&PresentMessageBox); }

}  // namespace platform::qt
