#pragma once
// For the tests of what happens while a dialog is up: a stand-in for a dialog (a presenter that
// answers by itself) runs its answer inside a modal loop of the window layer, where the dialog it
// stands for waits for a person.
#include <QDialog>
#include <QTimer>
#include <functional>

#include "platform/qt/Dialogs.h"

namespace testing_support {

// Runs body from inside the modal loop of a dialog of the window layer; the dialog then closes.
inline void RunInsideModalLoop(const std::function<void()>& body) {
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [&] {
    body();
    dialog.accept();
  });
  // Ended by the timer above, with or without a person to answer it.
  platform::RunSelfEndingModal(dialog);
}

}  // namespace testing_support
