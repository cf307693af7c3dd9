#pragma once
// The windows of the web objects: the question host's window for the web browser and the
// streaming media object (its grey placeholder, its clock and its right click), the streaming
// media label, and the two property dialogs, "Configure Web Browser Window" (template 230) and
// "Streaming Media Properties" (template 339). The browser engine itself comes separately
// (media/qt/web), so that only the programs that show web pages carry it.
#include <QPointer>
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"
#include "media/WebObjects.h"
#include "platform/qt/WindowBase.h"
#include "storage/qt/PageWindows.h"

namespace media {

class CWebBrowserDlg : public CAppDialog {
 public:
  // At most this many characters of the address are typed.
  static constexpr int kMaxAddress = 256;
  static constexpr int32_t kMinimumReload = -1;
  static constexpr int32_t kMaximumReload = 86400;

  explicit CWebBrowserDlg(QWidget* parent);

  int32_t m_nHyperJumps = 1;
  std::string m_strAddress;
  int32_t m_nReloadSeconds = 0;
  int32_t m_bDeleteRequested = 0;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};

class CStreamingMediaDlg : public CTemplateDialog {
 public:
  static constexpr int kMaxName = 256;

  explicit CStreamingMediaDlg(QWidget* parent);

  std::string m_strFileName;
  std::string m_strServerFileName;
  int32_t m_nUseServer = 0;
  int32_t m_nControls = 1;
  int32_t m_bDeleteRequested = 0;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;

 private:
  // The file name box is for a local file, the server box for a server location: only the one
  // that counts can be edited.
  void ApplyServerRule();
  void OnBrowse();
  void OnDelete();
};

// The host's window for the web browser and the streaming media object.
class CWebHostWindow : public platform::WindowBase<QWidget> {
 public:
  // The host owns the window (through its page window), so it outlives every event here.
  CWebHostWindow(QWidget* parent, CQuestionBase& host);

  // The lines the host draws on grey where the object shows nothing itself; empty when it draws
  // nothing.
  std::vector<std::string> PlaceholderLines() const;
  // A right click that reached the object's own window (the browser's) is the host's, once the
  // window that took it has finished with it.
  void PostRightClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void OnTimer(int id) override;

 private:
  CQuestionBase& m_host;
};

// The host's window, when the host is given by its page window.
QWidget* HostWidget(const CQuestionBase& host);

// Installs the host windows of the web kinds, the streaming media label and the property
// dialogs; the web objects themselves go into the page's makers too.
void InstallWebObjectWindows(CQtPageWindowFactory& factory);

}  // namespace media
