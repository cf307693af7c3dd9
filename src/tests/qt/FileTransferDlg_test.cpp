/*
 * Drives the file transfer dialog against FTP and HTTP servers on the loopback and checks what it
 * shows, how it ends and which bytes arrive. A test fills the dialog's public fields, makes its
 * window, starts a transfer and then runs the event loop, because the dialog takes in the worker's
 * completion only there. The end of a transfer is read from m_bTransfer falling to 0 or from the
 * engine pointer becoming null. The suite shares one set of servers, while local files lie in a
 * folder made anew for each test.
 */
#include "tests/qt/FileTransferDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "foundation/qt/LevelProgressCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "resources/Resource.h"
#include "tests/net/testing/LoopbackServer.h"
#include "tests/net/testing/TransferTesting.h"
#include "testsupport/TestEnv.h"

namespace {

using net::testing::CTestServers;
using net::testing::PatternBytes;
using testing_support::CapturedMessages;
using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds or a minute has passed.
template <class Condition>
bool PumpUntil(Condition condition) {
  // The condition is tested before the clock, so one that already holds returns true without
  // running an event, and one met in the last round still counts after the minute is over.
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents returns at once when nothing is pending; the pause keeps the wait from taking
    // a whole processor.
    QThread::msleep(5);
  }
  return true;
}

class FileTransferDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_servers = new CTestServers;
    // Kept instead of asserted here, so that SetUp can fail each test with a clear message before
    // its body runs.
    s_up = s_servers->Start();
  }
  static void TearDownTestSuite() { delete s_servers; }
  void SetUp() override {
    ASSERT_TRUE(s_up) << "the test servers did not start";
    m_local = testenv::MakeTempDir("dlg-local");
  }
  // Takes the scheme first, while the server's own FtpUrl takes the path first.
  static std::string FtpUrl(const std::string& scheme, const std::string& path) {
    return s_servers->FtpUrl(path, scheme);
  }
  static std::string Remote(const std::string& path) { return s_servers->Remote(path); }
  static std::string Text(CFileTransferDlg& dlg, int id) { return dlg.GetDlgItemText(id); }
  // Fills the dialog for an upload of bytes by user and makes its window.
  std::string PrepareUpload(CFileTransferDlg& dlg, const std::string& name, const std::string& bytes,
                            const std::string& user) {
    // The name serves both as the local file and as the path in the URL, so Remote(name) is where
    // the upload is expected. Only fields are set here: the caller makes the window afterwards
    // with EnsureInitialized, show or DoModal.
    const std::string local = m_local + "/" + name;
    // EXPECT, since the ASSERT macros return without a value and cannot stand in a function that
    // returns a string.
    EXPECT_TRUE(testenv::WriteFileBytes(local, bytes));
    dlg.m_strURL = FtpUrl("ftp://", name);
    dlg.m_strLocalFile = local;
    // The user name selects how the test server behaves: "learner" is served normally, "refuse" is
    // denied the rename, "stall" gets no progress and "slow" a throttled transfer.
    dlg.m_strUserName = user;
    dlg.m_strPassword = "pass-secret";
    return local;
  }

  static CTestServers* s_servers;
  static bool s_up;
  std::string m_local;
};
CTestServers* FileTransferDialog::s_servers = nullptr;
bool FileTransferDialog::s_up = false;

TEST_F(FileTransferDialog, StartsWithItsTemplateAndADarkRedBar) {
  CFileTransferDlg dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "Internet File Transfer");
  ASSERT_NE(dlg.ProgressBar(), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(res::IDC_FT_PROGRESS), dlg.ProgressBar());
  EXPECT_EQ(dlg.ProgressBar()->GetBarColor(), platform::MakeColorRef(128, 0, 0));
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kNoService);
  // A caption set before the window is made takes the place of the template's title.
  CFileTransferDlg named;
  named.m_strCaption = "Uploading Scores";
  named.EnsureInitialized();
  EXPECT_EQ(named.GetWindowText(), "Uploading Scores");
}

TEST_F(FileTransferDialog, DownloadWantsALowerCaseSchemeUploadDoesNot) {
  CapturedMessages boxes;
  CFileTransferDlg dlg;
  const std::string bytes = "scheme in capitals";
  PrepareUpload(dlg, "caps.txt", bytes, "learner");
  dlg.m_strURL = FtpUrl("FTP://", "caps.txt");
  dlg.EnsureInitialized();

  // The refusal comes before any worker exists, so the box is there when OnDownload returns and no
  // event loop is needed.
  dlg.OnDownload();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Undefined Service Type.");
  EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  EXPECT_EQ(dlg.FtpEngine(), nullptr);
  EXPECT_EQ(dlg.HttpEngine(), nullptr);

  // The same dialog and the same capital scheme are accepted for an upload, which also shows that
  // the refused download left nothing behind that blocks a new start.
  dlg.OnUpload();
  ASSERT_NE(dlg.FtpEngine(), nullptr);
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kFtp);
  EXPECT_EQ(dlg.m_bTransfer, 1);
  ASSERT_TRUE(PumpUntil([&] { return dlg.FtpEngine() == nullptr; }));
  EXPECT_EQ(dlg.m_bTransfer, 0);
  EXPECT_EQ(dlg.LastFailure(), "");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("caps.txt")), bytes);
  // Still the one box from the download: the upload raised none.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(FileTransferDialog, ProgressShowsGroupedCountsAndKeepsTheBarAtZeroWithoutATotal) {
  CFileTransferDlg dlg;
  dlg.EnsureInitialized();
  // ShowProgress is called directly, without a transfer. The percentage is cut, not rounded:
  // 299,999 of 300,000 is 99.99 and gives 99, so the bar reaches 100 only with the last byte. A
  // total of 0 or -1 leaves the bar at 0, though the count still shows the number as given.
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
  // OnUpload sets m_bTransfer to 1 before it returns; otherwise this wait would end at once and
  // the checks below would see an unfinished transfer.
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  EXPECT_EQ(Text(dlg, res::IDC_FT_COUNT), "300,000 of 300,000");
  EXPECT_EQ(dlg.ProgressBar()->GetPos(), 100);
  EXPECT_EQ(Text(dlg, res::IDC_FT_NOTE), "");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("whole.txt")), bytes);
}

TEST_F(FileTransferDialog, HttpDownloadRunsThroughTheDialog) {
  // Written straight into the servers' folder, from which the HTTP server hands it out.
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("page.bin"), PatternBytes(40000)));
  CFileTransferDlg dlg;
  dlg.m_strURL = s_servers->HttpUrl("page.bin");
  dlg.m_strLocalFile = m_local + "/page.bin";
  dlg.EnsureInitialized();
  dlg.OnDownload();
  EXPECT_EQ(dlg.GetService(), CFileTransferDlg::kHttp);
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  EXPECT_EQ(Text(dlg, res::IDC_FT_COUNT), "40,000 of 40,000");
  // The running URL is cleared once the transfer is over.
  EXPECT_EQ(Text(dlg, res::IDC_FT_RUNNING_URL), "");
  EXPECT_EQ(testenv::ReadFileBytes(m_local + "/page.bin"), PatternBytes(40000));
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
  // DoModal does not return until the dialog closes, so the moment of completion has to be caught
  // by a timer that runs inside its event loop.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Before the upload starts, m_bTransfer is 0 and the engine is null as well; the service being
    // kFtp tells the finished state from that one. The first test keeps the earliest time seen.
    if (completed == Clock::time_point{} && dlg.m_bTransfer == 0 && dlg.GetService() == CFileTransferDlg::kFtp &&
        dlg.FtpEngine() == nullptr)
      completed = Clock::now();
  });
  QObject::connect(&dlg, &QDialog::finished, [&] { closed = Clock::now(); });
  watch.start(5);
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ASSERT_NE(completed, Clock::time_point{});
  // The timer looks only every 5 ms and so notes the completion a little late, which makes the
  // measured gap shorter than the real half second; 480 ms leaves room for that.
  EXPECT_GE(closed - completed, std::chrono::milliseconds(480));
  EXPECT_EQ(testenv::ReadFileBytes(Remote("auto.txt")), bytes);
  // Compact: the manual part is hidden and the dialog is no wider than the frame with its margin.
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_FT_URL)->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_FT_COUNT)->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.GetDlgItem(res::IDCANCEL)->isVisibleTo(&dlg));
  // The URL field begins beyond the right edge, so the manual part is cut off as well as hidden.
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
  // The upload goes to a .tmp name first and is renamed at the end; the refused rename is
  // therefore the failure reported, after all the bytes were sent.
  EXPECT_EQ(boxes.boxes[0].text,
            "The file transfer did not complete.\nThe server refused to rename auto-refused.tmp to auto-refused.txt.");
  // The password shows nowhere.
  EXPECT_EQ(boxes.boxes[0].text.find("pass-secret"), std::string::npos);
  for (int id : {res::IDC_FT_COUNT, res::IDC_FT_TIME, res::IDC_FT_NOTE, res::IDC_FT_RUNNING_URL})
    EXPECT_EQ(Text(dlg, id).find("pass-secret"), std::string::npos);
}

TEST_F(FileTransferDialog, ManualFailureIsWrittenToTheNote) {
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "manual-refused.txt", "x", "refuse");
  dlg.EnsureInitialized();
  dlg.OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return dlg.m_bTransfer == 0; }));
  // The same reason as in the automatic mode's box, without its leading sentence.
  EXPECT_EQ(Text(dlg, res::IDC_FT_NOTE), "The server refused to rename manual-refused.tmp to manual-refused.txt.");
}

TEST_F(FileTransferDialog, CancelOnAStalledServerStopsTheWorkerAndCloses) {
  CFileTransferDlg dlg;
  PrepareUpload(dlg, "stalled.txt", PatternBytes(1000), "stall");
  // Shown, not just initialized, so that the later check for an invisible dialog means something.
  dlg.show();
  dlg.OnUpload();
  ASSERT_NE(dlg.FtpEngine(), nullptr);
  // Relies on the order of the state values: kOpening or later means the worker is already dealing
  // with the server, so the cancel meets it at work.
  ASSERT_TRUE(PumpUntil([&] { return dlg.FtpEngine()->GetState() >= net::CInternetTransfer::kOpening; }));
  const auto begin = Clock::now();
  dlg.reject();
  // The server never answers, so reject has to break the worker's wait instead of sitting it out.
  // The checks that follow run no events: the engine must be gone when reject returns.
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.FtpEngine(), nullptr);
  // The completion the worker left behind finds nothing to do.
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.m_bTransfer, 0);
}

TEST_F(FileTransferDialog, CancelWithoutATransferClosesAtOnce) {
  CFileTransferDlg dlg;
  dlg.show();
  dlg.reject();
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(FileTransferDialog, DestroyedWhileUploadingStopsTheWorkerFirst) {
  // Held by pointer so that the test chooses the moment of destruction, in the middle of the
  // upload.
  auto dlg = std::make_unique<CFileTransferDlg>();
  PrepareUpload(*dlg, "closing.txt", PatternBytes(3000000), "slow");
  dlg->show();
  dlg->OnUpload();
  ASSERT_TRUE(PumpUntil([&] { return dlg->FtpEngine()->GetBytesDone() > 0; }));
  dlg.reset();
  // No user of the shared session is left, so the worker had let go of it before the destructor
  // returned.
  EXPECT_EQ(net::SharedInternetSessionUsers(), 0);
  // Delivers whatever the worker posted before it stopped; nothing of it may reach the destroyed
  // dialog.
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
  // Automatic mode closes the dialog by itself; otherwise the call below would wait for a person.
  request.automatic = 1;
  EXPECT_EQ(net::RunFileTransferDialog(request), platform::kIdOk);
  EXPECT_EQ(testenv::ReadFileBytes(Remote("request.txt")), "through the request");
  // Takes the presenter out again, so that it does not stay installed for later tests.
  net::SetFileTransferPresenter(nullptr);
}

// The dialog mid-transfer, as the demo shows it: the manual dialog with its count and remaining
// time, and the compact automatic one, both uploading to the slowed server.
TEST_F(FileTransferDialog, ScreenshotsMidTransfer) {
  // Without the variable the pictures go to the test's scratch folder.
  const std::string folder = std::getenv("CORVANE_DEMO_DIR") ? std::getenv("CORVANE_DEMO_DIR") : m_local;
  for (int automatic : {0, 1}) {
    SCOPED_TRACE(automatic);
    CFileTransferDlg dlg;
    const std::string name = automatic ? "shot-auto.txt" : "shot-manual.txt";
    PrepareUpload(dlg, name, PatternBytes(3000000), "slow");
    dlg.m_bAutomatic = automatic;
    dlg.show();
    // The automatic dialog starts its upload by itself once shown, which is why the engine is
    // awaited below instead of expected at once.
    if (!automatic) dlg.OnUpload();
    ASSERT_TRUE(PumpUntil([&] { return dlg.FtpEngine() != nullptr; }));
    net::CInternetTransfer* engine = dlg.FtpEngine();
    // Past the first three seconds the remaining time is estimated.
    const auto begin = Clock::now();
    // Used as a plain delay that keeps the event loop running, since a sleep would freeze the
    // labels and the bar. The slowed upload of 3,000,000 bytes must outlast these 3.5 seconds.
    ASSERT_TRUE(PumpUntil([&] { return Clock::now() - begin > std::chrono::milliseconds(3500); }));
    ASSERT_EQ(engine->GetState(), net::CInternetTransfer::kTransferring);
    const std::string count = Text(dlg, res::IDC_FT_COUNT);
    // The bytes done differ from run to run, so only the total is compared.
    EXPECT_NE(count.find(" of 3,000,000"), std::string::npos) << count;
    EXPECT_GT(dlg.ProgressBar()->GetPos(), 0);
    EXPECT_LT(dlg.ProgressBar()->GetPos(), 100);
    EXPECT_NE(Text(dlg, res::IDC_FT_TIME), "?");
    const QImage shot = dlg.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const std::string file = folder + (automatic ? "/file-transfer-automatic.png" : "/file-transfer.png");
    EXPECT_TRUE(shot.save(QString::fromStdString(file)));
    // Stops the upload that is still running before the next round makes its own dialog.
    dlg.reject();
  }
}

}  // namespace
