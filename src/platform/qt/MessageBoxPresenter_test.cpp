/*
 * Checks the message box presenter at two levels: boxes that are built but never shown, and boxes
 * that ShowMessageBox runs in a real modal loop. For the second kind, NoAutoAnswer clears the
 * automatic answer so that a box really opens, and a Clicker polls for it and presses a button.
 * The Clicker must exist before ShowMessageBox is called, because that call does not return until
 * the box is closed.
 */
#include "platform/qt/MessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace platform;
using namespace platform::qt;

namespace {

// Takes CORVANE_AUTO_ANSWER out of the environment for one test and puts it back afterwards. The
// destructor also removes the presenter, which is shared state that would otherwise stay installed
// for later tests.
class NoAutoAnswer {
 public:
  NoAutoAnswer() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }
  ~NoAutoAnswer() {
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    autoanswer::Reset();
    SetMessageBoxPresenter(nullptr);
  }

 private:
  // Empty when the variable was not set, so the destructor can tell unset from set to an empty
  // string.
  std::optional<std::string> saved_;
};

// Clicks the given button of the next message box that opens, from inside its modal loop.
class Clicker {
 public:
  explicit Clicker(QMessageBox::StandardButton button) {
    QObject::connect(&timer_, &QTimer::timeout, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // No box is open yet; the timer repeats, so the next tick looks again 5 ms later.
      if (box == nullptr) return;
      // Title, text and cursor are copied before the click, since the box is destroyed before
      // ShowMessageBox returns.
      seenTitle = box->windowTitle();
      busyWhileShown = QApplication::overrideCursor() != nullptr;
      seenText = box->text();
      // Stopped first, so that one Clicker presses one button and leaves later boxes alone.
      timer_.stop();
      box->button(button)->click();
    });
    timer_.start(5);
  }
  QString seenTitle, seenText;
  bool busyWhileShown = false;

 private:
  QTimer timer_;
};

}  // namespace

TEST(MessageBoxPresenter, BoxCarriesButtonsIconAndDefaults) {
  using SB = QMessageBox::StandardButton;
  struct Case {
    uint32_t type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    SB defaultButton;
    SB escapeButton;  // NoButton: none set
  };
  // The expected escape button follows from the button set: Ok alone is its own escape, sets with
  // Cancel use Cancel, and Yes/No and Abort/Retry/Ignore have none. Likewise kMbDefButton2 on
  // Yes/No makes No the default.
  const Case cases[] = {
      {kMbOk | kMbIconStop, SB::Ok, QMessageBox::Critical, SB::Ok, SB::Ok},
      {kMbOkCancel | kMbIconQuestion | kMbDefButton2, SB::Ok | SB::Cancel, QMessageBox::Question, SB::Cancel, SB::Cancel},
      {kMbYesNoCancel | kMbIconExclamation, SB::Yes | SB::No | SB::Cancel, QMessageBox::Warning, SB::Yes, SB::Cancel},
      {kMbYesNo | kMbIconInformation | kMbDefButton2, SB::Yes | SB::No, QMessageBox::Information, SB::No, SB::NoButton},
      {kMbRetryCancel, SB::Retry | SB::Cancel, QMessageBox::NoIcon, SB::Retry, SB::Cancel},
      {kMbAbortRetryIgnore | kMbDefButton3, SB::Abort | SB::Retry | SB::Ignore, QMessageBox::NoIcon, SB::Ignore,
       SB::NoButton},
  };
  for (const Case& c : cases) {
    auto box = BuildMessageBox({"Halvenworks", "Text", c.type, 0}, nullptr);
    EXPECT_EQ(box->standardButtons(), c.buttons) << c.type;
    EXPECT_EQ(box->icon(), c.icon) << c.type;
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << c.type;
    EXPECT_EQ(box->standardButton(box->escapeButton()), c.escapeButton) << c.type;
  }
}

TEST(MessageBoxPresenter, TextsAreSingleByteAndPlain) {
  // Bytes 0x80, 0x93 and 0x94 are the euro sign and the curly quotes in Windows-1252. The tags
  // must come back as literal text.
  auto box = BuildMessageBox({"Halvenworks", "Price: \x80 5 \x93<b>x</b>\x94", kMbOk, 0}, nullptr);
  EXPECT_EQ(box->windowTitle(), "Halvenworks");
  EXPECT_EQ(box->text(), QString::fromUtf8("Price: \u20AC 5 \u201C<b>x</b>\u201D"));
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(MessageBoxResult(*box), 0);  // nothing clicked yet
}

TEST(MessageBoxPresenter, TheBusyCursorIsLiftedWhileABoxWaits) {
  NoAutoAnswer env;
  qt::InstallMessageBoxPresenter();
  // Stands for a long step in progress: the wait cursor must be gone while the box is up and back
  // once it closes.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Clicker clicker(QMessageBox::Ok);
  EXPECT_EQ(ShowMessageBox({"Caption", "Done.", kMbOk, 0}), kIdOk);
  EXPECT_FALSE(clicker.busyWhileShown);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);  // back for the rest of the step
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
}

TEST(MessageBoxPresenter, ShowMessageBoxReturnsTheClickedButton) {
  NoAutoAnswer env;
  qt::InstallMessageBoxPresenter();
  struct Case { uint32_t type; QMessageBox::StandardButton click; int id; };
  const Case cases[] = {
      {kMbYesNo, QMessageBox::No, kIdNo},
      {kMbOkCancel, QMessageBox::Cancel, kIdCancel},
      {kMbAbortRetryIgnore, QMessageBox::Retry, kIdRetry},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh Clicker, because its timer stops after one click.
    Clicker clicker(c.click);
    EXPECT_EQ(ShowMessageBox({"Caption", "Question?", c.type | kMbIconQuestion, 0}), c.id);
    EXPECT_EQ(clicker.seenTitle, "Caption");
    EXPECT_EQ(clicker.seenText, "Question?");
  }
}

TEST(MessageBoxPresenter, WorkerThreadBoxIsShownByTheGuiThread) {
  NoAutoAnswer env;
  qt::InstallMessageBoxPresenter();
  Clicker clicker(QMessageBox::Retry);
  QEventLoop loop;
  int result = -1;
  // The worker blocks in ShowMessageBox until the GUI thread has run the box inside loop.exec(),
  // where the Clicker's timer also fires.
  std::thread worker([&] {
    result = ShowMessageBox({"Copy File", "Can't copy.", kMbRetryCancel | kMbIconStop, 0});
    // Queued, so quit runs on the loop's own thread and is handled inside exec(), after result has
    // been written.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  EXPECT_EQ(result, kIdRetry);
  EXPECT_EQ(clicker.seenTitle, "Copy File");
}
