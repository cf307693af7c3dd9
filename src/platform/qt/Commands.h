#pragma once
// How commands reach a window of the system: sent (at once), posted (after the current handler
// returns), from keys (accelerators), controls and menu actions. The window is a QObject that
// is also a CommandTarget (platform/CommandTarget.h); its Route() decides where the command goes
// and its update handlers decide whether it runs: a disabled command is dropped whatever way it
// came. A window that is gone or disposed by the time a posted command or call arrives gets
// nothing. Posted commands are also delivered inside modal loops (a message box opened by the
// current handler), as timers are. User-interface thread only.
#include <QKeyCombination>
#include <functional>

#include "platform/CommandTarget.h"

class QAbstractButton;
class QAction;
class QObject;
class QWidget;

namespace platform {

CommandResult SendCommand(QObject* window, int id);
void PostCommand(QObject* window, int id);
// Any call for a window after the current handler returns, in the order posted, commands included.
void PostToWindow(QObject* window, std::function<void()> call);

// A key of window's accelerator table: pressed anywhere inside window's top-level window, with
// the focus in window or one of its children, it sends the command to window and is used up, also
// when the command is disabled. Tables of inner windows come first. A key added with focusFirst
// is offered to the focused widget first (a ShortcutOverride event, as Qt's own shortcuts do):
// when that widget accepts it, the key goes to the widget instead.
void AddAccelerator(QWidget* window, QKeyCombination key, int id, bool focusFirst = false);
// Clicking the control sends the command to window.
void ConnectCommand(QAbstractButton* control, QObject* window, int id);
// Triggering the action sends the command to window.
void ConnectCommand(QAction* action, QObject* window, int id);
// Gives the actions of a menu or bar connected with ConnectCommand the state their update handlers
// say; a command that nothing handles is shown disabled. Call it from QMenu::aboutToShow.
void UpdateCommandActions(QWidget* menu);

}  // namespace platform
