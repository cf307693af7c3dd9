#include "scoring/qt/FileTransferDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "foundation/qt/LevelProgressCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "resources/Resource.h"
#include "scoring/ScoreWriter.h"
#include "scoring/net/testing/HostForms.h"
#include "scoring/net/testing/LoopbackServer.h"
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
  EXPECT_EQ(boxes.boxes[0].text,
            "The file transfer did not complete.\nThe server refused to rename auto-refused.tmp to auto-refused.txt.");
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
      if (ascii) {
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
  EXPECT_EQ(Text(dlg, res::IDC_FT_NOTE), "The server refused to rename manual-refused.tmp to manual-refused.txt.");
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

}  // namespace
