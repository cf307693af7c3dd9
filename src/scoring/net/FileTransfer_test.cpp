#include "scoring/net/FileTransfer.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "scoring/net/testing/HostForms.h"
#include "testsupport/TestEnv.h"

namespace net {
namespace {

TEST(FileTransferRequest, GoesToTheInstalledPresenter) {
  CFileTransferRequest seen;
  SetFileTransferPresenter([&seen](const CFileTransferRequest& request) {
    seen = request;
    return platform::kIdOk;
  });
  CFileTransferRequest request;
  request.url = "ftp://127.0.0.1/scores/run.txt";
  request.localFile = "/tmp/run.txt";
  request.automatic = 1;
  EXPECT_EQ(RunFileTransferDialog(request), platform::kIdOk);
  EXPECT_EQ(seen.url, request.url);
  EXPECT_EQ(seen.localFile, request.localFile);
  EXPECT_EQ(seen.automatic, 1);
  SetFileTransferPresenter(nullptr);
}

TEST(FileTransferRequest, WithoutAPresenterIsAnsweredLikeABox) {
  testing_support::ScopedAnswers answers("cancel");
  CFileTransferRequest request;
  request.url = "ftp://127.0.0.1/run.txt";
  EXPECT_EQ(RunFileTransferDialog(request), platform::kIdCancel);
}

// Without a window the request is a box answered from the list, logged on standard error: the
// login written into the address shows there for no host form.
TEST(FileTransferRequest, WithoutAPresenterLogsNoLoginWhateverTheHostIs) {
  for (const std::string& login : testing_hosts::Logins()) {
    for (const testing_hosts::HostForm& form : testing_hosts::HostForms()) {
      SCOPED_TRACE(login + " " + form.what);
      testing_support::ScopedAnswers answers("cancel");
      CFileTransferRequest request;
      request.url = "ftp://" + login + "@" + form.host + "/in/run.txt";
      request.download = 0;
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(RunFileTransferDialog(request), platform::kIdCancel);
      const std::string logged = ::testing::internal::GetCapturedStderr();
      // Standard error takes the program's Windows-1252 text in UTF-8.
      // A login with a "/" or "#" leaves the address unread: its file name shows, no host.
      const std::string shown = testing_hosts::LoginEndsTheHostPart(login) ? "ftp://.../run.txt"
                                                                          : "ftp://" + form.host + "/in/run.txt";
      EXPECT_NE(logged.find(testenv::IconvCp1252ToUtf8("Upload " + shown + " |")), std::string::npos) << logged;
      EXPECT_EQ(logged.find("cret9"), std::string::npos) << logged;
      EXPECT_EQ(logged.find("learner"), std::string::npos) << logged;
    }
  }
}

}  // namespace
}  // namespace net
