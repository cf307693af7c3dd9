/*
 * Hands a transfer request to the installed presenter, or without one answers it as an OK/Cancel
 * box whose text passes through UrlForDisplay.
 */
#include "scoring/net/FileTransfer.h"

#include <mutex>

#include "platform/MessageBox.h"
#include "scoring/net/InternetSession.h"

namespace net {
namespace {

std::mutex g_presenterMutex;
FileTransferPresenter g_presenter;

}  // namespace

void SetFileTransferPresenter(FileTransferPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_presenterMutex);
  g_presenter = std::move(presenter);
}

int RunFileTransferDialog(const CFileTransferRequest& request) {
  FileTransferPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    // Copied so that the presenter runs with the mutex released: one that calls
    // SetFileTransferPresenter would otherwise deadlock.
    presenter = g_presenter;
  }
  if (presenter) return presenter(request);
  platform::MessageBoxRequest box;
  box.caption = "Internet File Transfer";
  box.text = (request.download ? "Download " : "Upload ") + UrlForDisplay(request.url);
  box.type = platform::kMbOkCancel;
  return platform::AnswerHeadless(box);
}

}  // namespace net
