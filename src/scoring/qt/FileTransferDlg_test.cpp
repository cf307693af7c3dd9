#include "scoring/qt/FileTransferDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "foundation/Random.h"
#include "foundation/qt/LevelProgressCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"
#include "resources/Resource.h"
#include "foundation/Settings.h"
#include "scoring/ScoreWriter.h"
#include "scoring/testing/UnsendableScoreOutputs.h"
#include "scoring/net/testing/HostForms.h"
#include "scoring/net/testing/LoopbackServer.h"
#include "scoring/net/testing/SmtpTestServers.h"
#include "scoring/net/testing/TransferTesting.h"
#include "testsupport/TestEnv.h"

namespace {

using net::testing::PatternBytes;
using testing_support::CapturedMessages;
using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds or a minute has passed.
template <class Condition>
bool PumpUntil(Condition condition) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

class FileTransferDialog : public net::testing::CServerSuite {
 protected:
  static std::string FtpUrl(const std::string& scheme, const std::string& path) {
    return Servers().FtpUrl(path, scheme);
  }
  static std::string Text(CFileTransferDlg& dlg, int id) { return dlg.GetDlgItemText(id); }
  // Fills the dialog for an upload of bytes by user and makes its window.
  std::string PrepareUpload(CFileTransferDlg& dlg, const std::string& name, const std::string& bytes,
                            const std::string& user) {
    const std::string local = m_local + "/" + name;
    EXPECT_TRUE(testenv::WriteFileBytes(local, bytes));
    dlg.m_strURL = FtpUrl("ftp://", name);
    dlg.m_strLocalFile = local;
    dlg.m_strUserName = user;
    dlg.m_strPassword = "secret";
    return local;
  }
};

TEST_F(FileTransferDialog, StartsWithItsTemplateAndADarkRedBar) {
  CFileTransferDlg dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "Internet File Transfer");
  ASSERT_NE(dlg.ProgressBar(), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(res::IDC_FT_PROGRESS), dlg.ProgressBar());
  EXPECT_EQ(dlg.ProgressBar()->GetBarColor(), platform::MakeColorRef(128, 0, 0));
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kNoService);
  CFileTransferDlg named;
  named.m_strCaption = "Uploading Scores";
  named.EnsureInitialized();
  EXPECT_EQ(named.GetWindowText(), "Uploading Scores");
}

// The manual transfer's fields are the other reader of a login: a user name and password typed
// with accents log in to a server that keeps them in UTF-8, and the password field shows dots,
// not the password.
TEST_F(FileTransferDialog, AnAccentedLoginTypedInTheFieldsLogsInAndThePasswordIsHidden) {
  CapturedMessages boxes;
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "typed-login.txt", "typed with accents", "");
  dlg.EnsureInitialized();
  auto* user = qobject_cast<QLineEdit*>(dlg.GetDlgItem(res::IDC_FT_USER_NAME));
  auto* password = qobject_cast<QLineEdit*>(dlg.GetDlgItem(res::IDC_FT_PASSWORD));
  ASSERT_NE(user, nullptr);
  ASSERT_NE(password, nullptr);
  user->setText(QString::fromUtf8("J\u00fcrgen"));
  password->setText(QString::fromUtf8("Gr\u00fc\u00dfe"));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->displayText().indexOf(QString::fromUtf8("Gr")), -1) << password->displayText().toStdString();

  dlg.OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return dlg.FtpEngine() == nullptr; }));
  EXPECT_EQ(dlg.LastFailure(), "");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("typed-login.txt")), "typed with accents");
  EXPECT_NE(testenv::ReadFileBytes(Servers().log).find("J\xC3\xBC" "rgen RNTO typed-login.txt"), std::string::npos);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

TEST_F(FileTransferDialog, DownloadWantsALowerCaseSchemeUploadDoesNot) {
  CapturedMessages boxes;
  CFileTransferDlg dlg;
  const std::string bytes = "scheme in capitals";
  PrepareUpload(dlg, "caps.txt", bytes, "learner");
  dlg.m_strURL = FtpUrl("FTP://", "caps.txt");
  dlg.EnsureInitialized();

  dlg.OnDownload();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Undefined Service Type.");
  EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  EXPECT_EQ(dlg.FtpEngine(), nullptr);
  EXPECT_EQ(dlg.HttpEngine(), nullptr);

  dlg.OnUpload();
  ASSERT_NE(dlg.FtpEngine(), nullptr);
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kFtp);
  EXPECT_EQ(dlg.m_bTransfer, 1);
  ASSERT_TRUE(PumpUntil([&] { return dlg.FtpEngine() == nullptr; }));
  EXPECT_EQ(dlg.m_bTransfer, 0);
  EXPECT_EQ(dlg.LastFailure(), "");
  EXPECT_TRUE(testenv::ReadFileBytes(Remote("caps.txt")) == bytes) << "content differs";
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(FileTransferDialog, ProgressShowsGroupedCountsAndKeepsTheBarAtZeroWithoutATotal) {
  CFileTransferDlg dlg;
  dlg.EnsureInitialized();
  const struct {
    int64_t done, total;
    const char* count;
    int position;
  } cases[] = {
      {0, 0, "0 of 0", 0},
      {5000, 0, "5,000 of 0", 0},
      {150000, 300000, "150,000 of 300,000", 50},
      {299999, 300000, "299,999 of 300,000", 99},
      {300000, 300000, "300,000 of 300,000", 100},
      {1234567, -1, "1,234,567 of -1", 0},
  };
  for (const auto& c : cases) {
    dlg.ShowProgress(c.done, c.total);
    EXPECT_EQ(Text(dlg, res::IDC_FT_COUNT), c.count);
    EXPECT_EQ(dlg.ProgressBar()->GetPos(), c.position) << c.count;
  }
}

TEST_F(FileTransferDialog, CompletedUploadShowsTheWholeCount) {
  CFileTransferDlg dlg;
  const std::string bytes = PatternBytes(300000);
  PrepareUpload(dlg, "whole.txt", bytes, "learner");
  dlg.EnsureInitialized();
  dlg.OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  EXPECT_EQ(Text(dlg, res::IDC_FT_COUNT), "300,000 of 300,000");
  EXPECT_EQ(dlg.ProgressBar()->GetPos(), 100);
  EXPECT_EQ(Text(dlg, res::IDC_FT_NOTE), "");
  EXPECT_TRUE(testenv::ReadFileBytes(Remote("whole.txt")) == bytes) << "content differs";
}

TEST_F(FileTransferDialog, HttpDownloadRunsThroughTheDialog) {
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("page.bin"), PatternBytes(40000)));
  CFileTransferDlg dlg;
  dlg.m_strURL = Servers().HttpUrl("page.bin");
  dlg.m_strLocalFile = m_local + "/page.bin";
  dlg.EnsureInitialized();
  dlg.OnDownload();
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kHttp);
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  EXPECT_EQ(Text(dlg, res::IDC_FT_COUNT), "40,000 of 40,000");
  EXPECT_EQ(Text(dlg, res::IDC_FT_RUNNING_URL), "");
  EXPECT_TRUE(testenv::ReadFileBytes(m_local + "/page.bin") == PatternBytes(40000)) << "content differs";
}

TEST_F(FileTransferDialog, AutomaticModeClosesHalfASecondAfterTheCompletion) {
  CFileTransferDlg dlg;
  const std::string bytes = PatternBytes(20000);
  PrepareUpload(dlg, "auto.txt", bytes, "learner");
  dlg.m_bAutomatic = 1;
  dlg.m_bTransfer = 0;
  // Notes when the completion has been taken in (the engine is gone) and when the dialog ends.
  Clock::time_point completed{};
  Clock::time_point closed{};
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (completed == Clock::time_point{} && dlg.m_bTransfer == 0 && dlg.GetService() == CFileTransferDlg::kFtp &&
        dlg.FtpEngine() == nullptr)
      completed = Clock::now();
  });
  QObject::connect(&dlg, &QDialog::finished, [&] { closed = Clock::now(); });
  watch.start(5);
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ASSERT_NE(completed, Clock::time_point{});
  // The completion is seen by polling, a little after it came; the close waits 500 ms after it.
  EXPECT_GE(closed - completed, std::chrono::milliseconds(400));
  EXPECT_TRUE(testenv::ReadFileBytes(Remote("auto.txt")) == bytes) << "content differs";
  // Compact: the manual side is hidden and the dialog is no wider than the frame with its margin.
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_FT_URL)->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_FT_COUNT)->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.GetDlgItem(res::IDCANCEL)->isVisibleTo(&dlg));
  EXPECT_LT(dlg.width(), dlg.GetDlgItem(res::IDC_FT_URL)->x());
  EXPECT_LE(dlg.GetDlgItem(res::IDCANCEL)->geometry().bottom(), dlg.height());
}

TEST_F(FileTransferDialog, AutomaticModeSaysWhenTheUploadFailedAndEndsWithCancel) {
  CapturedMessages boxes;
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "auto-refused.txt", "x", "refuse");
  dlg.m_bAutomatic = 1;
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(net::testing::WithoutTemporaryCodes(boxes.boxes[0].text),
            "The file transfer did not complete.\nThe server refused to rename auto-refused.*.tmp to auto-refused.txt.");
  // The password shows nowhere.
  EXPECT_EQ(boxes.boxes[0].text.find("secret"), std::string::npos);
  for (int id : {res::IDC_FT_COUNT, res::IDC_FT_TIME, res::IDC_FT_NOTE, res::IDC_FT_RUNNING_URL})
    EXPECT_EQ(Text(dlg, id).find("secret"), std::string::npos);
}

// A transfer that cannot even start (an address it cannot read, a service it does not know):
// the automatic dialog says so once and ends by itself, as nobody may be there to press Cancel.
TEST_F(FileTransferDialog, AutomaticTransferThatCannotStartEndsWithItsOneMessage) {
  const struct {
    const char* what;
    int download;
    std::string url;
    const char* message;
  } cases[] = {
      {"upload, a password with # in the address", 0,
       "ftp://learner:Se#cret9@" + FtpUrl("ftp://", "never.txt").substr(6), "FTP File Request Failed."},
      {"upload, not an address", 0, "no address at all", "FTP File Request Failed."},
      {"download, an unknown service", 1, "gopher://127.0.0.1/never.txt", "Undefined Service Type."},
      // Secure protocols are not spoken: the box says that only ftp:// is sent.
      {"upload, ftps", 0, "ftps://" + FtpUrl("ftp://", "never.txt").substr(6),
       "FTP File Request Failed.\nOnly ftp:// addresses are sent; ftps:// is not."},
      {"upload, sftp", 0, "sftp://learner@" + FtpUrl("ftp://", "never.txt").substr(6),
       "FTP File Request Failed.\nOnly ftp:// addresses are sent; sftp:// is not."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedMessages boxes;
    CFileTransferDlg dlg;
    PrepareUpload(dlg, "never.txt", "x", "learner");
    dlg.m_strURL = c.url;
    dlg.m_bAutomatic = 1;
    dlg.m_bTransfer = c.download;
    // A dialog that waits for a Cancel nobody presses is ended here, and the case fails.
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      stuck = true;
      dlg.reject();
    });
    guard.start(20000);
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_FALSE(stuck) << "the dialog waited for Cancel";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_FALSE(std::filesystem::exists(Remote("never.txt")));
  }
}

// The box of the running download's address shows the host and path only, whatever form the
// host takes; the service is one no engine runs, so the start fails at once without a lookup.
TEST_F(FileTransferDialog, TheRunningAddressShowsNoLoginWhateverTheHostIs) {
  for (const std::string& login : net::testing_hosts::Logins()) {
    for (const net::testing_hosts::HostForm& form : net::testing_hosts::HostForms()) {
      SCOPED_TRACE(login + " " + form.what);
      CapturedMessages boxes;
      CFileTransferDlg dlg;
      PrepareUpload(dlg, "never.txt", "x", "learner");
      dlg.m_strURL = "gopher://" + login + "@" + form.host + "/never.txt";
      dlg.m_bAutomatic = 1;
      dlg.m_bTransfer = 1;
      bool stuck = false;
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        dlg.reject();
      });
      guard.start(20000);
      EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
      EXPECT_FALSE(stuck);
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, "Undefined Service Type.");
      const std::string shown = Text(dlg, res::IDC_FT_RUNNING_URL);
      EXPECT_EQ(shown.find("cret9"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("learner"), std::string::npos) << shown;
      // A name in another script crosses the Windows-1252 box as far as that code page holds it.
      const bool ascii = std::all_of(form.host.begin(), form.host.end(), [](char c) { return (c & 0x80) == 0; });
      if (net::testing_hosts::LoginEndsTheHostPart(login)) {
        EXPECT_EQ(shown, "gopher://.../never.txt");
      } else if (ascii) {
        EXPECT_EQ(shown, "gopher://" + form.host + "/never.txt");
      }
    }
  }
}

TEST_F(FileTransferDialog, AutomaticModeCancelledEndsWithCancel) {
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "auto-stalled.txt", PatternBytes(1000), "stall");
  dlg.m_bAutomatic = 1;
  // The user presses Cancel once the upload waits for the server.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (dlg.FtpEngine() && dlg.FtpEngine()->GetState() >= net::CInternetTransfer::kOpening) dlg.reject();
  });
  watch.start(10);
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  EXPECT_EQ(dlg.FtpEngine(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Remote("auto-stalled.txt")));
}

TEST_F(FileTransferDialog, ManualFailureIsWrittenToTheNote) {
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "manual-refused.txt", "x", "refuse");
  dlg.EnsureInitialized();
  dlg.OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  EXPECT_EQ(net::testing::WithoutTemporaryCodes(Text(dlg, res::IDC_FT_NOTE)),
            "The server refused to rename manual-refused.*.tmp to manual-refused.txt.");
}

// Cancel (Escape) and the close box both stop the worker and wait for it before they close.
TEST_F(FileTransferDialog, CancelOrCloseOnAStalledServerStopsTheWorkerAndCloses) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    CFileTransferDlg dlg;
    PrepareUpload(dlg, closeBox ? "stalled-close.txt" : "stalled.txt", PatternBytes(1000), "stall");
    dlg.show();
    dlg.OnUpload();
    ASSERT_NE(dlg.FtpEngine(), nullptr);
    // A transfer that ended early leaves no engine; the assertion below then says so.
    PumpUntil([&] { return !dlg.FtpEngine() || dlg.FtpEngine()->GetState() >= net::CInternetTransfer::kOpening; });
    ASSERT_NE(dlg.FtpEngine(), nullptr) << dlg.LastFailure();
    // Pressing a transfer button meanwhile neither replaces nor restarts the running engine.
    net::CInternetTransfer* running = dlg.FtpEngine();
    dlg.OnDownload();
    dlg.OnUpload();
    EXPECT_EQ(dlg.FtpEngine(), running);
    EXPECT_TRUE(running->IsRunning());
    const auto begin = Clock::now();
    if (closeBox)
      dlg.close();
    else
      dlg.reject();
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(dlg.result(), platform::kIdCancel);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.FtpEngine(), nullptr);
    // The completion the worker left behind finds nothing to do.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_bTransfer, 0);
  }
}

TEST_F(FileTransferDialog, CancelWithoutATransferClosesAtOnce) {
  CFileTransferDlg dlg;
  dlg.show();
  dlg.reject();
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(FileTransferDialog, DestroyedWhileUploadingStopsTheWorkerFirst) {
  auto dlg = std::make_unique<CFileTransferDlg>();
  PrepareUpload(*dlg, "closing.txt", PatternBytes(3000000), "slow");
  dlg->show();
  dlg->OnUpload();
  PumpUntil([&] { return !dlg->FtpEngine() || dlg->FtpEngine()->GetBytesDone() > 0; });
  ASSERT_NE(dlg->FtpEngine(), nullptr) << dlg->LastFailure();
  dlg.reset();
  EXPECT_EQ(net::SharedInternetSessionUsers(), 0);
  QCoreApplication::processEvents();
}

TEST_F(FileTransferDialog, InstalledAsThePresenterOfTheTransferRequest) {
  InstallFileTransferDialog();
  const std::string local = m_local + "/request.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "through the request"));
  net::CFileTransferRequest request;
  request.url = FtpUrl("ftp://", "request.txt");
  request.localFile = local;
  request.userName = "learner";
  request.password = "secret";
  request.automatic = 1;
  EXPECT_EQ(net::RunFileTransferDialog(request), platform::kIdOk);
  EXPECT_EQ(testenv::ReadFileBytes(Remote("request.txt")), "through the request");
  net::SetFileTransferPresenter(nullptr);
}

// Blanks an author typed before or after the course's FTP address: the tracking file's upload
// address leaves them out, and the file arrives.
TEST_F(FileTransferDialog, AnFtpAddressWithBlanksAroundItUploads) {
  InstallFileTransferDialog();
  const std::string folder = FtpUrl("ftp://", "");
  const std::string addresses[] = {" " + folder, folder + " ", "\t " + folder + "  ", "  " + folder.substr(0, folder.size() - 1) + " "};
  int run = 0;
  for (const std::string& address : addresses) {
    SCOPED_TRACE("'" + address + "'");
    const std::string name = "blanks" + std::to_string(run++) + ".txt";
    const std::string local = m_local + "/" + name;
    ASSERT_TRUE(testenv::WriteFileBytes(local, "around the address"));
    net::CFileTransferRequest request;
    request.url = UploadUrl(address, local);
    request.localFile = local;
    request.userName = "learner";
    request.password = "secret";
    request.automatic = 1;
    CapturedMessages boxes;
    EXPECT_EQ(net::RunFileTransferDialog(request), platform::kIdOk);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(testenv::ReadFileBytes(Remote(name)), "around the address");
  }
  net::SetFileTransferPresenter(nullptr);
}

// The rows the course builder refuses (CourseDescription_test), handed to the player's score
// writer as a course's settings give them, with the real transfer dialog, a pyftpdlib server and
// an aiosmtpd sink: for each refused row the player sends nothing at all, and tells the learner
// why; the rows the builder takes arrive.
TEST_F(FileTransferDialog, ScoreOutputsTheBuilderRefusesAreOnesThePlayerCannotSend) {
  smtptest::FreshProfile profile;
  smtptest::SinkServer sink;
  if (sink.port() == 0) CORVANE_SKIP_UNLESS_CI("aiosmtpd did not start");
  smtptest::PointClientAt(sink.port());
  g_ScoringSMTPServer = "127.0.0.1";
  InstallFileTransferDialog();
  std::filesystem::create_directories(Remote("scores"));
  std::filesystem::create_directories(Remote("C#/scores"));
  // Everything below the server's root, to see that nothing new arrives anywhere.
  const auto filesOnTheServer = [] {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Remote("")))
      if (entry.is_regular_file()) files.insert(entry.path().string());
    return files;
  };
  for (const scoreoutputtest::OutputsRow& row : scoreoutputtest::OutputsRows()) {
    SCOPED_TRACE(row.what);
    CTrackingOptions options;
    options.Track = 1;
    options.ScoreDefaultDir = testenv::MakeTempDir("unsendable-scores");
    options.SendFTP = row.sendFtp;
    options.FtpAddress = scoreoutputtest::AddressAt(row, Servers().ftp.Port());
    options.FtpUser = "learner";
    options.FtpPassword = "secret";
    options.SendEmail = row.sendEmail;
    options.EmailRecipient = row.recipient;
    const std::set<std::string> filesBefore = filesOnTheServer();
    const std::string commandsBefore = testenv::ReadFileBytes(Servers().log);
    const size_t mailsBefore = sink.Count();
    CScoreRecord record;
    record.StartTest();
    CapturedMessages boxes;
    const BOOL sent = WriteScoreOutputs(record, options);
    const std::string name = std::filesystem::path(record.m_strTrackingPath).filename().string();
    ASSERT_FALSE(name.empty());
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& box : boxes.boxes) texts.push_back(box.text);
    if (row.line == 0) {
      EXPECT_TRUE(sent);
      EXPECT_TRUE(texts.empty()) << texts.front();
      if (row.sendFtp) {
        EXPECT_EQ(testenv::ReadFileBytes(Remote("scores/" + name)), testenv::ReadFileBytes(record.m_strTrackingPath));
      }
      if (row.sendEmail) {
        EXPECT_TRUE(sink.WaitForMessages(mailsBefore + 1, 60000));
      }
      continue;
    }
    EXPECT_FALSE(sent);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), row.sendFtp ? "FTP File Request Failed." : "Score E-Mail recipient is blank.");
    // No command reached the server (not even a login), no file arrived, no mail left.
    EXPECT_EQ(testenv::ReadFileBytes(Servers().log), commandsBefore);
    EXPECT_EQ(filesOnTheServer(), filesBefore);
    EXPECT_EQ(sink.Count(), mailsBefore);
  }
  net::SetFileTransferPresenter(nullptr);
  g_ScoringSMTPServer = "";
}

// ----- Learners whose tracking files meet on one server ------------------------------------------

// A class whose players share one FTP folder: each learner's score goes through the writer and
// the real dialog to the test's server. Every learner starts as the player does (the generator
// seeded from the clock's second) in the same second, and ends in the same minute.
class LearnersOnOneServer : public net::testing::CServerSuite {
 protected:
  static uint32_t OneSecond() { return 957362820; }
  void SetUp() override {
    CServerSuite::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    CScoreRecord::SetClock([] { return int64_t{957362820 + 125}; });
    InstallFileTransferDialog();
    platform::WriteProfileString("TechSupport", "ILFPrefix", "");
    m_folder = "class-" + std::to_string(++s_runs);
    std::filesystem::create_directories(Remote(m_folder));
  }
  void TearDown() override {
    net::SetFileTransferPresenter(nullptr);
    CScoreRecord::SetClock(nullptr);
    SetRandomSeedSource(nullptr);
    SetUniqueCodeGenerator(nullptr);
    ::unsetenv("TZ");
    ::tzset();
  }
  // One learner's end of the test: its own score folder, its name as the first login value.
  BOOL Finish(const std::string& learner) {
    SetRandomSeedSource(&OneSecond);
    SeedRandom();
    CTrackingOptions options;
    options.Track = 1;
    options.ScoreDefaultDir = testenv::MakeTempDir("scores-" + learner);
    m_lastScores = options.ScoreDefaultDir;
    options.SendFTP = 1;
    options.FtpAddress = Servers().FtpUrl(m_folder);
    options.FtpUser = "learner";
    options.FtpPassword = "secret";
    CScoreRecord record;
    record.m_loginValues = {learner};
    record.StartTest();
    return WriteScoreOutputs(record, options);
  }
  // The learner named in each file of the class folder, by file name.
  std::map<std::string, std::string> FilesOnTheServer() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(Remote(m_folder))) {
      const std::string text = testenv::ReadFileBytes(entry.path().string());
      found[entry.path().filename().string()] = text.substr(1, text.find('"', 1) - 1);
    }
    return found;
  }

  std::string m_folder;
  std::string m_lastScores;
  static inline int s_runs = 0;
};

TEST_F(LearnersOnOneServer, TwoLearnersStartedInOneSecondBothReachTheServer) {
  CapturedMessages boxes;
  EXPECT_TRUE(Finish("Anna"));
  EXPECT_TRUE(Finish("Ben"));
  std::multiset<std::string> learners;
  for (const auto& [name, learner] : FilesOnTheServer()) learners.insert(learner);
  EXPECT_EQ(learners, (std::multiset<std::string>{"Anna", "Ben"}));
}

// Two names that meet all the same (the code has 32,768 values a minute): the second upload takes
// a new code, as the local writer does in its folder, and says the name it took.
TEST_F(LearnersOnOneServer, ASecondLearnerWhoseNameIsTakenGetsANewOneAndIsTold) {
  class Codes : public CRandomGenerator {
   public:
    void Seed(uint32_t) override {}
    int Next() override { return m_values.at(m_next++); }

   private:
    std::vector<int> m_values = {12345, 12345, 77};
    size_t m_next = 0;
  } codes;
  SetUniqueCodeGenerator(&codes);
  CapturedMessages boxes;
  EXPECT_TRUE(Finish("Anna"));
  EXPECT_TRUE(Finish("Ben"));
  const std::map<std::string, std::string> expected = {{"200005031409D1S.TXT", "Anna"}, {"20000503140902E.TXT", "Ben"}};
  EXPECT_EQ(FilesOnTheServer(), expected);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "The tracking file was uploaded as 20000503140902E.TXT: a file named 200005031409D1S.TXT was already on the "
            "server.");
}

// A name prefix with a letter outside ASCII or a mark an address reads otherwise: the server's
// file is named with the very bytes of the learner's local file, as the folder listings show them,
// and nobody is told of a file already there.
TEST_F(LearnersOnOneServer, APrefixOutsideAsciiNamesTheServersFileAsTheLocalOne) {
  for (const char* prefix : {"\xC3\x9C", "#%", "?@\\"}) {
    SCOPED_TRACE(prefix);
    platform::WriteProfileString("TechSupport", "ILFPrefix", prefix);
    m_folder = "prefix-" + std::to_string(++s_runs);
    std::filesystem::create_directories(Remote(m_folder));
    CapturedMessages boxes;
    EXPECT_TRUE(Finish("Anna"));
    std::set<std::string> local;
    for (const auto& entry : std::filesystem::directory_iterator(m_lastScores)) local.insert(entry.path().filename().string());
    std::set<std::string> remote;
    for (const auto& [name, learner] : FilesOnTheServer()) remote.insert(name);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(remote, local);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  }
  platform::WriteProfileString("TechSupport", "ILFPrefix", "");
}

// The dialog mid-transfer, as the demo shows it: the manual dialog with its count and remaining
// time, and the compact automatic one, both uploading to the slowed server at the same time.
TEST_F(FileTransferDialog, ScreenshotsMidTransfer) {
  const char* demo = std::getenv("CORVANE_DEMO_DIR");
  const std::string folder = demo ? demo : m_local;
  CFileTransferDlg manual;
  CFileTransferDlg automatic;
  PrepareUpload(manual, "shot-manual.txt", PatternBytes(1000000), "slow");
  PrepareUpload(automatic, "shot-auto.txt", PatternBytes(1000000), "slow");
  automatic.m_bAutomatic = 1;
  manual.show();
  automatic.show();
  manual.OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return automatic.FtpEngine() != nullptr; }));
  // Past the first three seconds the remaining time is estimated.
  const auto begin = Clock::now();
  ASSERT_TRUE(PumpUntil([&] { return Clock::now() - begin > std::chrono::milliseconds(3500); }));
  const struct {
    CFileTransferDlg* dlg;
    const char* file;
  } shots[] = {{&manual, "/file-transfer.png"}, {&automatic, "/file-transfer-automatic.png"}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    CFileTransferDlg& dlg = *shot.dlg;
    ASSERT_NE(dlg.FtpEngine(), nullptr);
    ASSERT_EQ(dlg.FtpEngine()->GetState(), net::CInternetTransfer::kTransferring);
    const std::string count = Text(dlg, res::IDC_FT_COUNT);
    EXPECT_NE(count.find(" of 1,000,000"), std::string::npos) << count;
    EXPECT_GT(dlg.ProgressBar()->GetPos(), 0);
    EXPECT_LT(dlg.ProgressBar()->GetPos(), 100);
    EXPECT_NE(Text(dlg, res::IDC_FT_TIME), "?");
    const QImage image = dlg.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString(folder + shot.file)));
  }
  manual.reject();
  automatic.reject();
}

// ----- Addresses that name one host and hold another ---------------------------------------------

// The score upload of one address, through the writer and the real dialog, inside a network and
// mount namespace of the test's own (the test runs itself again under unshare): the names the
// wrong reading of an address would pick ("dept", "user", "north") are answered by a name server
// stand-in that logs every question, with 127.0.0.2, where an FTP server listens on port 21 and
// logs every command. The right server listens on 127.0.0.1.
constexpr const char* kPrivateNetworkDir = "CORVANE_PRIVATE_NETWORK_DIR";

TEST(FileTransferNamedHost, NoAddressSendsToAHostOrFileItDoesNotName) {
  const char* inner = std::getenv(kPrivateNetworkDir);
  if (!inner) {
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/unshare") || !std::filesystem::exists("/usr/sbin/ip"))
      CORVANE_SKIP_UNLESS_CI("a private network namespace needs root, unshare and ip");
    const std::string dir = testenv::MakeTempDir("private-network");
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/hosts", "127.0.0.1 localhost\n::1 localhost\n"));
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/resolv.conf", "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n"));
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = dir + "/output.txt";
    const int status = testenv::RunProgram(
        "/usr/bin/unshare",
        {"-mn", "/bin/sh", "-c",
         "ip link set lo up && mount --bind \"$1\"/hosts /etc/hosts && mount --bind \"$1\"/resolv.conf /etc/resolv.conf && "
         "shift && exec \"$@\"",
         "sh", dir, self, std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        log, {std::string(kPrivateNetworkDir) + "=" + dir, "http_proxy=", "ftp_proxy=", "all_proxy=", "HTTP_PROXY=",
              "FTP_PROXY=", "ALL_PROXY="});
    const std::string output = testenv::ReadFileBytes(log);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // Standard output and error of the whole run: no password of any address.
    EXPECT_EQ(output.find("S3cret"), std::string::npos) << output;
    return;
  }

  const std::string dir = inner;
  net::testing::CLoopbackServer names;
  ASSERT_TRUE(names.Start("dns_server.py", {dir + "/queries.log", "127.0.0.2"}, dir + "/dns.stderr"));
  const std::string wrongRoot = testenv::MakeTempDir("wrong-root");
  const std::string rightRoot = testenv::MakeTempDir("right-root");
  net::testing::CLoopbackServer wrong;
  net::testing::CLoopbackServer right;
  ASSERT_TRUE(wrong.Start("ftp_server.py", {wrongRoot, dir + "/wrong.log", "127.0.0.2", "21"}, dir + "/wrong.stderr"));
  ASSERT_TRUE(right.Start("ftp_server.py", {rightRoot, dir + "/right.log", "127.0.0.1"}, dir + "/right.stderr"));
  const std::string at = "127.0.0.1:" + std::to_string(right.Port());
  const std::string monitorPath = dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  InstallFileTransferDialog();

  const struct {
    std::string address;
    // Where the file arrives below the right server's root, empty when the address is refused;
    // what the failure box shows of a refused address, with NAME for the file's name.
    std::string arrives;
    std::string shown;
  } cases[] = {
      // The host a reader that takes the first "/" for the host's end would pick, and its login.
      {"ftp://dept/learner:S3cretSlash@" + at + "/up", "", "ftp://.../NAME"},
      {"ftp://dept\\learner:S3cretBack@" + at + "/up", "", "ftp://.../NAME"},
      {"ftp://dept:21/learner:S3cretPort@" + at + "/up", "", "ftp://.../NAME"},
      {"http://dept/learner:S3cretHttp@" + at + "/up", "", "http://.../NAME"},
      {"ftp://user?x:S3cretQ@" + at + "/up", "", "ftp://.../NAME"},
      {"ftp://learner#2:S3cretHash@" + at + "/up", "", "ftp://.../NAME"},
      {"ftp://learner:secret@" + at + "/team@north/inbox", "", "ftp://.../NAME"},
      {"ftp://" + at + "/team@north/inbox", "", "ftp://.../NAME"},
      // A "#": the file would go where the address does not say.
      {"ftp://" + at + "/C#/scores", "", "ftp://" + at + "/C#/scores/NAME"},
      {"ftp://" + at + "/#1/scores", "", "ftp://" + at + "/#1/scores/NAME"},
      // The same folders escaped: the file arrives in them.
      {"ftp://learner:secret@" + at + "/team%40north/inbox", "team@north/inbox", ""},
      {"ftp://" + at + "/C%23/scores/", "C#/scores", ""},
  };
  std::filesystem::create_directories(rightRoot + "/team@north/inbox");
  std::filesystem::create_directories(rightRoot + "/C#/scores");
  std::filesystem::create_directories(rightRoot + "/up");
  std::filesystem::create_directories(wrongRoot + "/up");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    CTrackingOptions options;
    options.Track = 1;
    options.ScoreDefaultDir = testenv::MakeTempDir("named-host-scores");
    options.SendFTP = 1;
    options.FtpAddress = c.address;
    CScoreRecord record;
    record.StartTest();
    CapturedMessages boxes;
    const BOOL written = WriteScoreOutputs(record, options);
    const std::string name = std::filesystem::path(record.m_strTrackingPath).filename().string();
    ASSERT_FALSE(name.empty());
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& box : boxes.boxes) texts.push_back(box.text);
    if (c.arrives.empty()) {
      EXPECT_FALSE(written);
      std::string shown = c.shown;
      shown.replace(shown.find("NAME"), 4, name);
      // An address of another protocol is told as such.
      const std::string why = c.address.starts_with("http://") ? "\nOnly ftp:// addresses are sent; http:// is not." : "";
      EXPECT_EQ(texts, (std::vector<std::string>{"FTP File Request Failed." + why,
                                                 "The tracking file could not be uploaded to " + shown + "."}));
    } else {
      EXPECT_TRUE(written);
      EXPECT_TRUE(texts.empty()) << texts.front();
      EXPECT_EQ(testenv::ReadFileBytes(rightRoot + "/" + c.arrives + "/" + name),
                testenv::ReadFileBytes(record.m_strTrackingPath));
    }
    for (const std::string& text : texts) {
      EXPECT_EQ(text.find("S3cret"), std::string::npos) << text;
      EXPECT_EQ(text.find("north/"), std::string::npos) << text;
    }
    while (const std::optional<std::string> traced = monitor.ReceiveText())
      EXPECT_EQ(traced->find("S3cret"), std::string::npos) << *traced;
  }
  // Nothing reached the host of the wrong reading, and no name was looked up.
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/wrong.log"), "");
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/queries.log"), "");
  // The right server saw only the two uploads it was meant for: five commands with a name each
  // (the temporary name looked up and written, the target looked up, the rename).
  std::vector<std::string> named;
  std::istringstream commands(testenv::ReadFileBytes(dir + "/right.log"));
  for (std::string line; std::getline(commands, line);)
    for (const char* verb : {" SIZE ", " STOR ", " DELE ", " RNFR ", " RNTO "})
      if (line.find(verb) != std::string::npos) named.push_back(line.substr(line.find(verb) + 1));
  EXPECT_EQ(named.size(), 10u);
  for (const std::string& line : named)
    EXPECT_TRUE(line.find("team@north/inbox/") != std::string::npos || line.find("C#/scores/") != std::string::npos) << line;
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(rightRoot))
    if (entry.is_regular_file()) stray.push_back(entry.path().string().substr(rightRoot.size() + 1));
  EXPECT_EQ(stray.size(), 2u);
  for (const std::string& file : stray)
    EXPECT_TRUE(file.starts_with("team@north/inbox/") || file.starts_with("C#/scores/")) << file;
  net::SetFileTransferPresenter(nullptr);

  // The harness itself: an address that does name the wrong host reaches it, and its name is
  // looked up.
  CTrackingOptions control;
  control.Track = 1;
  control.ScoreDefaultDir = testenv::MakeTempDir("named-host-control");
  control.SendFTP = 1;
  control.FtpAddress = "ftp://learner:secret@dept/up";
  CScoreRecord record;
  record.StartTest();
  InstallFileTransferDialog();
  EXPECT_TRUE(WriteScoreOutputs(record, control));
  net::SetFileTransferPresenter(nullptr);
  EXPECT_NE(testenv::ReadFileBytes(dir + "/queries.log").find("dept"), std::string::npos);
  EXPECT_NE(testenv::ReadFileBytes(dir + "/wrong.log").find("STOR up/"), std::string::npos);
}

}  // namespace
