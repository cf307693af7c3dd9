// The send-mail dialogs against servers on 127.0.0.1: the compact dialog keeps painting while it
// sends, ends by itself and hands a failure back with its text shown; the full dialog's Abort
// Send and its end while the worker waits.
#include "scoring/qt/SendMailDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "resources/Resource.h"
#include "scoring/net/testing/SmtpTestServers.h"
#include "scoring/qt/MailInstall.h"

namespace {

// Handles events until the condition holds (at most 20 seconds).
bool PumpUntil(const std::function<bool()>& done) {
  // The limit matters only for a test that would fail anyway. The condition is checked first, so
  // one that already holds returns true without handling an event.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // With nothing pending this returns at once, so the short sleep after it keeps the loop from
    // spinning and leaves time to the worker and server threads.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Reads the list from its first row to its last and gives an empty vector when the control is
// missing, so a test can poll the number of lines while a send runs.
std::vector<std::string> StatusLines(CTemplateDialog& dlg) {
  std::vector<std::string> lines;
  if (auto* list = dlg.Item<QListWidget>(res::IDC_MAIL_STATUS))
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

// The case tables below use server in lambdas that capture nothing, so it has to stay a static
// member of the suite.
class SendMailDialogs : public smtptest::ScriptServerSuite<SendMailDialogs> {
 protected:
  // The lengths of these texts decide the bar values that the painting test waits for: 17 bytes of
  // sender out of 84 give 20, and with the 17 of the recipient 34 out of 84 give 40. Changing a
  // text here can move those steps.
  static void Fill(CSendMailProgressDlg& dlg) {
    dlg.m_strRecipient = "tutor@example.org";
    dlg.m_strSender = "tutor@example.org";
    dlg.m_strServer = "127.0.0.1";
    dlg.m_strSubject = "Vexanta Corvane Score Report";
    dlg.m_strMessage = "Score: 3 of 4\nPassed\n";
  }
};

TEST_F(SendMailDialogs, TheCompactDialogKeepsPaintingWhileItSendsAndClosesItself) {
  // A slow server: every reply segment comes after 150 ms.
  server->Next({}, 0.15);
  CSendMailProgressDlg dlg(nullptr);
  Fill(dlg);
  std::set<int> seen;
  bool shot = false;
  QTimer sampler;
  // The timer fires only while this thread handles events, so a sample taken during DoModal shows
  // that the send does not hold up the interface thread.
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    auto* bar = dlg.Item<QProgressBar>(res::IDC_MAIL_PROGRESS);
    seen.insert(bar->value());
    // 84 bytes in all: the sender takes the bar to 20, the recipient to 40, the subject to 73.
    if (!shot && bar->value() >= 40 && bar->value() < 100) {
      shot = true;
      const QImage picture = dlg.grab().toImage();
      EXPECT_FALSE(picture.isNull());
      // The picture is written only when the environment names a directory for it; an ordinary run
      // leaves no file behind.
      if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(demo) + "/send-mail-progress.png")));
      }
    }
  });
  // Sampling every 20 ms against 150 ms between reply segments gives about seven looks at each
  // step of the bar, so an intermediate value is hard to miss.
  sampler.start(20);
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  sampler.stop();
  EXPECT_EQ(dlg.GetResultCode(), 250);
  EXPECT_FALSE(dlg.GetErrorFlag());
  // The bar moved while the interface thread handled its timer: some value between the ends was
  // painted.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 100; }));
  EXPECT_TRUE(shot);
  // The dialog is a local object and its controls outlive DoModal, so the status lines can still
  // be read after it has closed.
  const std::vector<std::string> lines = StatusLines(dlg);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Connection made 127.0.0.1 OK.");
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_MAIL_STATUS)->isVisible());
  EXPECT_NE(server->Wire().find("quit\r\n"), std::string::npos);
}

// The compact dialog says nothing itself: what failed goes back to its caller in words, and the
// caller shows it once.
TEST_F(SendMailDialogs, TheCompactDialogReturnsWhatFailed) {
  // The arrange step runs before the dialog is built, because the port, the timeout and the
  // server's script have to be in place when the send starts.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a refused connection",
       [] { platform::WriteProfileInt("TechSupport", "SmtpPort", smtptest::FreePort()); },
       "The mail server 127.0.0.1 could not be reached."},
      {"a stalled server",
       [] {
         // The short timeout makes the stalled step fail after 300 ms, so the case does not sit
         // through the default wait for a reply.
         platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", 300);
         server->Next({}, 0, "helo");
       },
       "The mail server 127.0.0.1 did not answer in time."},
      {"a refused recipient", [] { server->Next({{"rcpt", {{"550 No such user here\r\n"}}}}); },
       "The mail server 127.0.0.1 refused the message: 550 No such user here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand for each case, on top of the call gtest makes for the test. The first case
    // points the port at nobody and the second shortens the timeout, and neither setting may reach
    // the case after it.
    SetUp();
    c.arrange();
    testing_support::CapturedMessages boxes;
    CSendMailProgressDlg dlg(nullptr);
    Fill(dlg);
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_TRUE(dlg.GetErrorFlag());
    EXPECT_EQ(dlg.GetErrorText(), c.text);
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

// A server that takes the connection and never answers: the learner reads what the dialog waits
// for and ends the wait with Cancel, long before any timeout.
TEST_F(SendMailDialogs, TheCompactDialogSaysWhatItWaitsForAndCancels) {
  server->Next({}, 0, "greeting");
  CSendMailProgressDlg dlg(nullptr);
  Fill(dlg);
  std::string label;
  bool cancelVisible = false;
  // Looks at the dialog while it runs; once the line says something, Cancel is pressed.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* text = dlg.Item<QLabel>(res::IDC_MAIL_ACTIVITY);
    auto* cancel = dlg.Item<QPushButton>(platform::kIdCancel);
    // The watcher fires every 20 ms but must press Cancel once. It returns while the line is still
    // empty, and after the first text has been stored the filled label makes every later tick
    // return here.
    if (text == nullptr || cancel == nullptr || text->text().isEmpty() || !label.empty()) return;
    label = text->text().toStdString();
    // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
    // depend on the dialog itself being on screen.
    cancelVisible = cancel->isVisibleTo(&dlg) && cancel->isEnabled();
    cancel->click();
  });
  watcher.start(20);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  watcher.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(label, "Connecting to the mail server 127.0.0.1...");
  EXPECT_TRUE(cancelVisible);
  EXPECT_EQ(dlg.GetResultCode(), CSMTPSocket::kInterrupted);
  EXPECT_EQ(dlg.GetErrorText(), "E-mail interrupted by user");
  // Without settings of its own, a learner waits at most this long for an unanswering server.
  smtptest::FreshProfile profile;
  // Built after the fresh profile is in place, so the three limits are the defaults and not values
  // this suite has written.
  const CSMTPSocket fresh;
  EXPECT_EQ(fresh.GetConnectTimeoutMs(), 15000);
  EXPECT_EQ(fresh.GetReplyTimeoutMs(), 60000);
  EXPECT_EQ(fresh.GetDataEndTimeoutMs(), 120000);
}

TEST_F(SendMailDialogs, ALineBreakInAFieldIsRefusedBeforeAnythingIsSent) {
  // The server is ready for a connection, so the empty wire checked at the end shows that the send
  // was refused and not that nobody was listening.
  server->Next();
  testing_support::CapturedMessages boxes;
  CSendMailProgressDlg dlg(nullptr);
  Fill(dlg);
  // The CR LF would end the subject's header line, and a mail server would take the rest as a
  // header of its own, here one that adds a recipient.
  dlg.m_strSubject = "Score\r\nBcc: someone@example.org";
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(dlg.GetErrorText(), "The subject holds a line break or a NUL character; nothing was sent.");
  EXPECT_EQ(server->Wire(), "");
}

TEST_F(SendMailDialogs, TheScoreWritersRoadRunsTheCompactDialog) {
  // RunSendMail reaches the dialog through the presenter installed here. The test takes it out
  // again at its end, since it would otherwise stay set for the tests that run later in the
  // process.
  InstallMailDialogs();
  server->Next();
  MailFields fields{"tutor@example.org", "tutor@example.org", "127.0.0.1", "Vexanta Corvane Score Report", "Score", ""};
  // Starts with a text so that the check for an empty string proves that a successful send clears
  // it.
  std::string error = "unchanged";
  EXPECT_EQ(RunSendMail(fields, error), platform::kIdOk);
  EXPECT_EQ(error, "");
  // The same fields are sent again, now to a port where nothing listens, so the difference in the
  // outcome comes from the connection alone.
  platform::WriteProfileInt("TechSupport", "SmtpPort", smtptest::FreePort());
  testing_support::CapturedMessages boxes;
  EXPECT_EQ(RunSendMail(fields, error), platform::kIdCancel);
  EXPECT_EQ(error, "The mail server 127.0.0.1 could not be reached.");
  EXPECT_TRUE(boxes.boxes.empty()) << "the score writer shows the one message";
  SetSendMailPresenter(nullptr);
}

// The full dialog, filled in as a person would.
void FillForm(CSendMailDlg& dlg) {
  // Writes into the controls and not into the dialog's members, so it has to come after
  // EnsureInitialized; Send Now takes what stands in the form.
  dlg.SetDlgItemText(res::IDC_MAIL_TO, "tutor@example.org");
  dlg.SetDlgItemText(res::IDC_MAIL_FROM, "learner@example.org");
  dlg.SetDlgItemText(res::IDC_MAIL_SERVER, "127.0.0.1");
}

// A disabled button ignores click(), so the check for enabled turns a press without effect into a
// failure. An ASSERT in this helper leaves only the helper; the calling test goes on.
void Click(CSendMailDlg& dlg, int id) {
  auto* button = dlg.Item<QPushButton>(id);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

TEST_F(SendMailDialogs, AbortSendOnASlowServerSaysTheSendWasInterrupted) {
  server->Next({}, 0.3);
  testing_support::CapturedMessages boxes;
  CSendMailDlg dlg(nullptr, 0);
  // Sets the dialog up without a modal loop, so the test keeps control and handles events itself
  // through PumpUntil.
  dlg.EnsureInitialized();
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_MAIL_ABORT_SEND)->isEnabled());
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_MAIL_SUBJECT), "Test E-mail from program");
  FillForm(dlg);
  Click(dlg, res::IDC_MAIL_SEND_NOW);
  EXPECT_FALSE(dlg.GetDlgItem(platform::kIdOk)->isEnabled()) << "busy: Close waits";
  // Two status lines mean that the dialogue is under way. With 0.3 seconds before each reply
  // segment there is still time to abort before the data step.
  ASSERT_TRUE(PumpUntil([&] { return StatusLines(dlg).size() >= 2; }));
  Click(dlg, res::IDC_MAIL_ABORT_SEND);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
  EXPECT_EQ(boxes.boxes[0].text, "E-mail interrupted by user");
  EXPECT_TRUE(dlg.GetDlgItem(platform::kIdOk)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_MAIL_SEND_NOW)->isEnabled());
  EXPECT_EQ(dlg.Item<QProgressBar>(res::IDC_MAIL_PROGRESS)->value(), 0);
  EXPECT_EQ(server->Wire().find("data\r\n"), std::string::npos) << "stopped before the data";
}

TEST_F(SendMailDialogs, AFailureIsShownAtTheNextPausePoint) {
  platform::WriteProfileInt("TechSupport", "SmtpPort", smtptest::FreePort());
  testing_support::CapturedMessages boxes;
  CSendMailDlg dlg(nullptr, 0);
  dlg.EnsureInitialized();
  FillForm(dlg);
  Click(dlg, res::IDC_MAIL_SEND_NOW);
  // The run counter tells that the dialogue has ended, which the screen does not show yet because
  // the failure is still held back.
  ASSERT_TRUE(PumpUntil([&] { return dlg.Worker().CompletedRuns() == 1; }));
  // Handles anything the worker posted by then, so a box shown too early would be caught by the
  // next check.
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.boxes.empty()) << "the failure waits for the worker's next pause point";
  // Abort Send brings it there.
  Click(dlg, res::IDC_MAIL_ABORT_SEND);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
  EXPECT_EQ(boxes.boxes[0].text, "The mail server 127.0.0.1 could not be reached.");
}

TEST_F(SendMailDialogs, ClosingEndsTheWorkerWhereverItWaits) {
  struct Case {
    const char* name;
    std::function<void(CSendMailDlg&)> before;
  };
  const std::vector<Case> cases = {
      {"waiting for work", [](CSendMailDlg&) {}},
      {"after a failure, waiting to report it",
       [](CSendMailDlg& dlg) {
         platform::WriteProfileInt("TechSupport", "SmtpPort", smtptest::FreePort());
         Click(dlg, res::IDC_MAIL_SEND_NOW);
       }},
      {"in the middle of a stalled step",
       [](CSendMailDlg& dlg) {
         // A reply timeout of ten minutes rules out that the stalled step ends by itself; only the
         // end of the dialog can stop it.
         platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", 600000);
         server->Next({}, 0, "rcpt");
         Click(dlg, res::IDC_MAIL_SEND_NOW);
         ASSERT_TRUE(PumpUntil([&] { return StatusLines(dlg).size() >= 4; }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testing_support::CapturedMessages boxes;
    // Held by pointer so that the test can destroy the dialog at a chosen moment and still look at
    // the captured boxes afterwards.
    auto dlg = std::make_unique<CSendMailDlg>(nullptr, 0);
    dlg->EnsureInitialized();
    FillForm(*dlg);
    c.before(*dlg);
    CMailWorker& worker = dlg->Worker();
    // The worker belongs to the dialog, so this reference must not be used after the reset that
    // follows. The check shows that the thread is still alive when the destructor has to end it.
    EXPECT_FALSE(worker.HasEnded());
    dlg.reset();
    // Nothing is reported by a dialog that is going away.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST_F(SendMailDialogs, TheAutomaticFullDialogSendsAndClosesItself) {
  server->Next();
  CSendMailDlg dlg(nullptr, 1);
  // The members are set before EnsureInitialized, because an automatic dialog starts sending from
  // them while it initializes.
  dlg.m_strRecipient = "tutor@example.org";
  dlg.m_strServer = "127.0.0.1";
  bool finished = false;
  // Connected before the send can start, so the signal cannot be missed however quickly the
  // dialogue ends.
  QObject::connect(&dlg, &QDialog::finished, [&finished](int) { finished = true; });
  dlg.EnsureInitialized();
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_MAIL_TO)->isEnabled()) << "locked while it sends";
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_MAIL_ABORT_SEND)->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_MAIL_TO)->isEnabled());
  EXPECT_NE(server->Wire().find("rcpt to:<tutor@example.org>\r\n"), std::string::npos);
  EXPECT_EQ(server->Wire().find("mail from:"), std::string::npos) << "no sender, no mail from";
}

}  // namespace
