// The dialogue of the send-mail dialogs against the scripted server, and the full dialog's
// worker: its pause handshake and its end, also while it waits.
#include "scoring/net/MailDialogue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProfileStore.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace {

class RecordingSink : public MailDialogueSink {
 public:
  void AppendStatus(const std::string& line) override { lines.push_back(line); }
  void ShowReply(const std::string& reply) override { lines.push_back("reply " + reply); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  bool StopRequested() override { return stopAfterLines > 0 && static_cast<int>(lines.size()) >= stopAfterLines; }
  std::vector<std::string> lines;
  std::vector<int> progress;
  int stopAfterLines = 0;
};

class MailDialogue : public smtptest::ScriptServerSuite<MailDialogue> {};

TEST_F(MailDialogue, ASendListsEachStepWithItsReplyAndMovesTheBar) {
  server->Next();
  MailFields fields{"tutor@example.org", "learner@example.org", "127.0.0.1", "Score", "Passed", scratch / "none.trk"};
  CSMTPSocket client;
  RecordingSink sink;
  EXPECT_EQ(RunMailDialogue(client, fields, sink), 250);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Connection made 127.0.0.1 OK.", "reply 220 script ready\r\n",
                                                  "Echo > helo 127.0.0.1", "reply 250 hello\r\n",
                                                  "Echo > Mail From:learner@example.org", "reply 250 sender ok\r\n",
                                                  "Echo > tutor@example.org", "reply 250 recipient ok\r\n", "Echo > data",
                                                  "reply 354 go ahead\r\n", "Echo > header", "reply 354 go ahead\r\n",
                                                  "Echo > body", "reply 354 go ahead\r\n", "reply 250 queued\r\n"}));
  // 47 bytes in all: sender 19, recipient 17, subject 5, message 6.
  EXPECT_EQ(sink.progress, (std::vector<int>{40, 76, 87, 100, 100, 0}));
  EXPECT_NE(server->Wire().find("quit\r\n"), std::string::npos);
}

TEST_F(MailDialogue, WithoutASenderTheRecipientComesNextAndARefusalEndsIt) {
  server->Next({{"rcpt", {{"503 5.5.1 Error: need MAIL command\r\n"}}}});
  MailFields fields{"tutor@example.org", "", "127.0.0.1", "Score", "Passed", ""};
  CSMTPSocket client;
  RecordingSink sink;
  EXPECT_EQ(RunMailDialogue(client, fields, sink), 503);
  EXPECT_EQ(server->Wire(), "helo 127.0.0.1\r\nrcpt to:<tutor@example.org>\r\n");
  ASSERT_EQ(sink.lines.size(), 6u);
  EXPECT_EQ(sink.lines[4], "Echo > tutor@example.org");
  EXPECT_TRUE(sink.progress.empty());
}

TEST_F(MailDialogue, ALargeAttachmentFillsTheBarWithoutPassingIt) {
  server->Next();
  MailFields fields{"tutor@example.org", "", "127.0.0.1", "", "", scratch / "scores.trk"};
  smtptest::WriteFileText(fields.attachment, std::string(3000, 'S'));
  EXPECT_EQ(ComputeTotalBytes(fields), 3017);
  CSMTPSocket client;
  RecordingSink sink;
  EXPECT_EQ(RunMailDialogue(client, fields, sink), 250);
  // Recipient, subject and message, then five blocks of 750 each: the fourth passes the total.
  EXPECT_EQ(sink.progress, (std::vector<int>{0, 0, 0, 25, 50, 75, 100, 100, 100, 0}));
}

TEST_F(MailDialogue, AStopRequestEndsTheDialogueWith1027) {
  server->Next();
  MailFields fields{"tutor@example.org", "", "127.0.0.1", "", "", ""};
  CSMTPSocket client;
  RecordingSink sink;
  sink.stopAfterLines = 2;  // after the greeting
  EXPECT_EQ(RunMailDialogue(client, fields, sink), CSMTPSocket::kInterrupted);
  EXPECT_EQ(server->Wire(), "helo 127.0.0.1\r\n");
  EXPECT_EQ(CSMTPSocket::GetErrorText(CSMTPSocket::kInterrupted), "E-mail interrupted by user");
}

// A server setting typed with a login, a port or brackets: nothing reaches the server, and neither
// the dialogue's lines nor the failure show more of the setting than its host, with why it
// cannot be reached.
TEST_F(MailDialogue, TheServerSettingShowsOnlyItsHostAndWhyItCannotBeReached) {
  const std::string port = std::to_string(server->port());
  const struct {
    std::string setting;
    std::string failure;
  } cases[] = {
      {"learner:S3cret@127.0.0.1",
       "The mail server 127.0.0.1 cannot be reached: the setting holds a login before the server's name, and mail is sent "
       "without one."},
      {"127.0.0.1:587",
       "The mail server 127.0.0.1 cannot be reached: a port cannot be written after the server's name; mail goes to port " +
           port + "."},
      {"[::1]", "The mail server ::1 cannot be reached: an IPv6 address is written without brackets."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    server->Next();
    MailFields fields{"tutor@example.org", "learner@example.org", c.setting, "Score", "Passed", ""};
    CSMTPSocket client;
    struct : RecordingSink {
      void SetActivity(const std::string& text) override { lines.push_back("activity " + text); }
    } sink;
    EXPECT_EQ(RunMailDialogue(client, fields, sink), CSMTPSocket::kInternalError);
    EXPECT_EQ(client.DescribeFailure(CSMTPSocket::kInternalError), c.failure);
    EXPECT_EQ(server->Wire(), "");
    for (const std::string& line : sink.lines) {
      EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
      EXPECT_EQ(line.find(c.setting), std::string::npos) << line;
    }
  }
  // Blanks around a host are no part of it: the message goes out.
  server->Next();
  MailFields fields{"tutor@example.org", "learner@example.org", "  127.0.0.1 ", "Score", "Passed", ""};
  CSMTPSocket client;
  RecordingSink sink;
  EXPECT_EQ(RunMailDialogue(client, fields, sink), 250);
  EXPECT_EQ(sink.lines.front(), "Connection made 127.0.0.1 OK.");
}

// A recipient and sender written with a name or blanks: the address inside the brackets goes on
// the wire, the header names the person.
TEST_F(MailDialogue, TheAddressInsideTheBracketsGoesOnTheWire) {
  server->Next();
  MailFields fields{" Coach <tutor@example.org> ", "  learner@example.org  ", "127.0.0.1", "Score", "Passed", ""};
  CSMTPSocket client;
  RecordingSink sink;
  EXPECT_EQ(RunMailDialogue(client, fields, sink), 250);
  const std::string wire = server->Wire();
  EXPECT_EQ(wire.rfind("helo 127.0.0.1\r\nmail from:<learner@example.org>\r\nrcpt to:<tutor@example.org>\r\ndata\r\n", 0), 0u)
      << wire;
  EXPECT_NE(wire.find("\r\nFrom: learner@example.org\r\nTo: Coach <tutor@example.org>\r\n"), std::string::npos) << wire;
  EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "Echo > tutor@example.org"), sink.lines.end());
}

TEST(MailFieldsCheck, NamesTheFieldThatHoldsALineBreak) {
  struct Case {
    MailFields fields;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"tutor@example.org", "learner@example.org", "mail.example.org", "Score", "Line\nbreaks are fine here", ""}, ""},
      {{"tutor@example.org\r\nrcpt to:<x@example.org>", "", "", "", "", ""},
       "The recipient holds a line break or a NUL character; nothing was sent."},
      {{"", "learner@example.org\n", "", "", "", ""}, "The sender holds a line break or a NUL character; nothing was sent."},
      {{"", "", "", std::string("Sc\0re", 5), "", ""}, "The subject holds a line break or a NUL character; nothing was sent."},
      {{"", "", "", "", "", "/tmp/score\rs.trk"}, "The attachment holds a line break or a NUL character; nothing was sent."},
      // One mailbox each, named in words that repeat nothing of the text.
      {{"Coach <tutor@example.org>", " learner@example.org ", "127.0.0.1", "", "", ""}, ""},
      {{"Coach", "", "127.0.0.1", "", "", ""}, "The recipient holds no mail address or more than one; nothing was sent."},
      {{"  ", "", "127.0.0.1", "", "", ""}, "The recipient holds no mail address or more than one; nothing was sent."},
      {{"a@example.org, b@example.org", "", "127.0.0.1", "", "", ""},
       "The recipient holds no mail address or more than one; nothing was sent."},
      {{"learner:S3cret@example.org", "", "127.0.0.1", "", "", ""},
       "The recipient holds no mail address or more than one; nothing was sent."},
      {{"tutor@example.org", "Learner", "127.0.0.1", "", "", ""},
       "The sender holds no mail address or more than one; nothing was sent."},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMailFields(c.fields), c.message);
}

TEST(MailFieldsCheck, AnAttachmentThatCannotBeOpenedCountsNothing) {
  MailFields fields{"ab", "cd", "", "efg", "h", "/nonexistent/scores.trk"};
  EXPECT_EQ(ComputeTotalBytes(fields), 8);
}

// A dialogue that runs until the interface side asks the worker to pause.
struct WorkerProbe {
  std::mutex mutex;
  std::condition_variable changed;
  int runs = 0;
  int interrupted = 0;
  int errorChecks = 0;
  bool running = false;

  template <class Pred>
  bool WaitUntil(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), pred);
  }
  void Note(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    changed.notify_all();
  }
};

TEST(MailWorker, ARunIsStoppedByThePauseHandshakeAndTheFailureReportedAtThePausePoint) {
  WorkerProbe probe;
  CMailWorker* self = nullptr;
  CMailWorker worker(
      [&] {
        probe.Note([&] { ++probe.runs, probe.running = true; });
        while (!self->PauseRequested()) std::this_thread::yield();
        probe.Note([&] { ++probe.interrupted, probe.running = false; });
      },
      [&] { probe.Note([&] { ++probe.errorChecks; }); });
  self = &worker;
  worker.StartWork();
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.running; }));
  worker.RequestPause();
  EXPECT_EQ(probe.interrupted, 1);
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.errorChecks == 1; }));
  // An idle worker wakes for a handshake without running the dialogue, and reports again.
  worker.RequestPause();
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.errorChecks == 2; }));
  EXPECT_EQ(probe.runs, 1);
  // Work after a handshake runs the dialogue once more.
  worker.StartWork();
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.running; }));
  worker.RequestPause();
  EXPECT_EQ(probe.runs, 2);
  EXPECT_FALSE(worker.HasEnded());
}

// Builds a worker, brings it into the state, destroys it; the error checks it made.
int DestroyWorkerWhen(const std::string& state) {
  WorkerProbe probe;
  std::atomic<CMailWorker*> self{nullptr};
  {
    CMailWorker worker(
        [&] {
          probe.Note([&] { ++probe.runs, probe.running = true; });
          if (state == "done") {
            self.load()->SetExit();
            return;
          }
          while (!self.load()->PauseRequested()) std::this_thread::yield();
        },
        [&] { probe.Note([&] { ++probe.errorChecks; }); });
    self = &worker;
    if (state != "idle") {
      worker.StartWork();
      EXPECT_TRUE(probe.WaitUntil([&] { return probe.runs == 1; })) << state;
    }
  }
  return probe.errorChecks;
}

// A worker destroyed just as it wakes for work: its end must not wait for work that its own wake
// took away. The moment lies between two statements of the worker's loop, so the case is tried
// many times over, in a child that the parent ends if a worker never ends.
TEST(MailWorker, DestroyedAsItWakesForWorkItEndsAllTheSame) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 3000; ++i) {
      CMailWorker worker([] {}, [] {});
      worker.StartWork();
    }
    _exit(0);
  }
  // The loop takes well under a second on an idle machine; a worker that never ends holds the child for good.
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < 1200 && !ended; ++waited) {
    const pid_t got = waitpid(child, &status, WNOHANG);
    if (got == child) ended = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "a worker destroyed as it woke for work never ended";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(MailWorker, EndsWhenDestroyedWhetherIdleBusyOrDoneAlready) {
  // A worker released for its end reports nothing, wherever it was.
  EXPECT_EQ(DestroyWorkerWhen("idle"), 0);
  EXPECT_EQ(DestroyWorkerWhen("busy"), 0);
  // After a successful send it only waits for its last wake.
  EXPECT_EQ(DestroyWorkerWhen("done"), 0);
}

}  // namespace
