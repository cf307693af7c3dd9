#pragma once
// The file transfer dialog as the rest of the system asks for it: the score writer fills a
// request (automatic upload of the tracking file) and runs it. The dialog itself is a window
// (scoring/qt/FileTransferDlg.h) that installs itself as the presenter; without one the request is
// answered like a message box without a person and logged.
#include <functional>
#include <string>

namespace net {

struct CFileTransferRequest {
  std::string url;
  std::string localFile;
  std::string userName;
  std::string password;  // never logged
  std::string proxy;
  std::string caption;  // replaces the dialog's caption when not empty
  int automatic = 0;    // compact, starts at once, closes after the transfer
  int download = 0;     // 1 download, 0 upload
};

// How the dialog ended: OK (1) after a completed transfer in automatic use, Cancel (2) after a
// failed or cancelled one; in manual use the button that closed it.
int RunFileTransferDialog(const CFileTransferRequest& request);

using FileTransferPresenter = std::function<int(const CFileTransferRequest&)>;
void SetFileTransferPresenter(FileTransferPresenter presenter);

}  // namespace net
