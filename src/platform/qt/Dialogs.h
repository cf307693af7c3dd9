#pragma once
// Modal dialogs and dialog units.
//
// RunModal is the one way the system runs a modal dialog. It returns how the dialog ended:
// kIdOk when it was accepted, kIdCancel when it was rejected, or the number the dialog passed to
// done() (kIdYes, kIdNo, ... from platform/MessageBox.h).
//
// With CORVANE_AUTO_ANSWER set nothing is shown. The dialog is brought to life off screen and
// answered from the list: "ok", "cancel", "yes", "no", "abort", "retry", "ignore" press that
// button (or end the dialog with that number when it has no such button), "text=..." fills the
// dialog's first edit field and presses OK, "press=<label>" clicks the push button of that label
// ("press=Delete"), "wait" lets a dialog that ends by itself (an automatic send or upload) run off
// screen to its end (two minutes at most, then the next answer). Once the list runs out, or with "default", the
// dialog's default push button answers, else the dialog is accepted. Each answer is written to
// standard error as "dialog: <title> -> <answer>"; the text of a password field is not. When an
// answer leaves the dialog open (its own check refused it) the next answer is used; when nothing
// closes it, it is cancelled.
#include <QCursor>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <vector>

#include "platform/DialogUnits.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace platform {

// Shown to a person, the dialog is centred on its owner and whole on the screen's free area, and
// stays whole there when it grows while it shows (a lower part unfolded).
int RunModal(QDialog& dialog);

// Runs a dialog that ends by itself (an automatic upload or send) modally, placed as RunModal
// places its dialogs; under CORVANE_AUTO_ANSWER off screen, where nobody answers it and it runs
// to its end. Returns how the dialog ended, as RunModal does.
int RunSelfEndingModal(QDialog& dialog);

// Runs a popup menu (a page object's context menu) at a point of the screen and returns the item
// chosen, or none. While it is up it holds what every box holds: a page's timed actions stand
// still under it, so that none turns the page, and takes the menu's owner with it, while the
// learner chooses.
QAction* RunMenu(QMenu& menu, const QPoint& at);

// The window a dialog or message box without an owner of its own belongs to: the modal window
// showing on top (a box over the Login window belongs to the Login window), else the main window,
// else the active window. Under a window manager a dialog is placed over its owner and kept
// stacked above it; without this a box could raise the main window over the dialog it answers.
QWidget* DialogOwner();

// Lifts the program's override cursors (the busy cursor of a long step) for its own life and puts
// them back afterwards, so that a box or dialog that waits for a person shows the ordinary
// pointer. RunModal and the message boxes hold one while they wait.
class ModalCursorPause {
 public:
  ModalCursorPause();
  ~ModalCursorPause();
  ModalCursorPause(const ModalCursorPause&) = delete;
  ModalCursorPause& operator=(const ModalCursorPause&) = delete;

 private:
  std::vector<QCursor> m_lifted;  // top of the stack first
};

// Dialog base units of a font, measured as the system measures them.
DialogBaseUnits BaseUnitsOf(const QFont& font);
// A rectangle of a dialog layout (x, y, width, height in dialog units) in pixels for font.
QRect DialogRectToPixels(const QFont& font, const QRect& units);

// A file filter of the system's form ("Name (*.ext)|*.ext|...") as a file dialog's name filters.
QStringList FileFilterList(const char* filter);

}  // namespace platform
