#pragma once
// The desktop ending the player without asking it: a logout or a shutdown sends SIGTERM or
// SIGHUP, and a display server that goes away takes the player's windows with it. Either way the
// course closes as it does on File > Exit, so the clips copied beside the course go with it.
#include <functional>

class QObject;

// Calls `end` from the event loop of the interface thread when SIGTERM, SIGHUP, SIGINT or SIGQUIT
// arrives, each time one does (signals that come together may be taken as one).
void InstallSessionEndSignals(QObject* owner, std::function<void()> end);

// From now on every message box is answered at once with no button (0), as one that could not be
// shown; its text still goes to standard error. Nobody is there to answer it.
void AnswerNoMoreBoxes();

// Closes every media cache still open when the program ends through exit() without taking its
// windows down, as Qt ends it when the connection to the display breaks.
void CloseCachesAtExit();
