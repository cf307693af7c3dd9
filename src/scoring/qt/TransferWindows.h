#pragma once
// The windows that send a learner's record (the mail, the automatic upload) or ask a question
// about sending it (the mail server): when the desktop ends the session, each is left to run out
// within a bound of its own rather than closed at once, as every other window is.
class QWidget;

void MarkTransferWindow(QWidget& window);
bool IsTransferWindow(const QWidget& window);
