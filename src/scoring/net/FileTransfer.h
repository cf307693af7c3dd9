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
  // An upload never replaces a file on the server: when the target's name is taken there, the
  // file takes a name from otherName (a file name in the same folder, asked once for each name
  // tried); without one such an upload fails.
  std::function<std::string()> otherName;
  // Told the path from the login folder that a finished FTP upload took on the server.
  std::function<void(const std::string& path)> stored;
};

// How the dialog ended: OK (1) after a completed transfer in automatic use, Cancel (2) after a
// failed or cancelled one; in manual use the button that closed it.
int RunFileTransferDialog(const CFileTransferRequest& request);

using FileTransferPresenter = std::function<int(const CFileTransferRequest&)>;
void SetFileTransferPresenter(FileTransferPresenter presenter);

}  // namespace net
