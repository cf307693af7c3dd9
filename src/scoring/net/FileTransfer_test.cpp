#include "scoring/net/FileTransfer.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"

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

}  // namespace
}  // namespace net
