#pragma once
// The desktop ending the player without asking it: a logout or a shutdown sends SIGTERM or
// SIGHUP, and a display server that goes away takes the player's windows with it. Either way the
// course closes as it does on File > Exit, so the clips copied beside the course go with it.
#include <functional>

class QObject;

// Catches SIGTERM, SIGHUP, SIGINT and SIGQUIT from now on. The program's first step: one that
// comes while the interface is still being made would otherwise kill it half-started.
void CatchSessionEndSignals();

// Whether one of them has come since they were caught.
bool SessionEndAsked();

// Calls `end` from the event loop of the interface thread when SIGTERM, SIGHUP, SIGINT or SIGQUIT
// arrives, each time one does (signals that come together may be taken as one); one caught before
// is answered once the event loop runs.
void InstallSessionEndSignals(QObject* owner, std::function<void()> end);

// Each window that sends the learner's record or asks about sending it
// (scoring/qt/TransferWindows.h), whether showing now or shown from now on, is given `ms` from now
// or from its showing to end by itself, and is then closed unanswered.
void BoundTransferWindows(int ms);

// Closes every open dialog unanswered; or every one but those windows, which run out their time.
void RejectOpenDialogs();
void RejectOpenDialogsButTransfers();

// From now on every message box is answered at once with no button (0), as one that could not be
// shown; its text still goes to standard error. Nobody is there to answer it.
void AnswerNoMoreBoxes();

// Closes every media cache still open when the program ends through exit() without taking its
// windows down, as Qt ends it when the connection to the display breaks.
void CloseCachesAtExit();
