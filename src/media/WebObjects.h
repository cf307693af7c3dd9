#pragma once
// The web objects of a page, carried by the question host: the web browser (kind 2, chunk
// "EXPLORER"), which shows a live web page, reloads it on a schedule and can keep the learner on
// its address, and the streaming media object (kind 9, chunk "WEBMEDIA"), which only shows a
// label in the player and keeps the stream's settings for the course's web pages.
//
// What is shown comes from makers the window side installs: a browser engine for the web
// browser, a label for the streaming media object, and the two property dialogs. Without a
// browser engine a windowed web browser cannot be made (Create returns 0) and the host keeps its
// placeholder; a host without any window (a headless page) keeps its objects with their data.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "storage/PageObjects.h"

namespace media {

// What makes a navigation: the rule that keeps the learner on the stored address judges only
// the first kind.
enum class NavigationKind {
  kLink,      // the page's own main frame goes elsewhere (a link, a script)
  kRedirect,  // the server sends a navigation already let through on to another address
  kSubFrame,  // a frame inside the page
  kReload,    // the object's reload
  kHost,      // the host's navigation to the stored address
};

// Whether a navigation to `target` may proceed. Both addresses come normalised by the engine;
// they are compared without regard to letter case. With hypertext jumps on (1) everything
// proceeds.
bool JumpAllowed(int32_t hyperJumps, const std::string& stored, const std::string& target, NavigationKind kind);

// The browser engine's window inside the host.
class CBrowserControl {
 public:
  virtual ~CBrowserControl() = default;
  virtual void Navigate(const std::string& address) = 0;
  virtual void Refresh() = 0;
  virtual void Move(const CRect& rect) = 0;
  virtual void Show(bool show) = 0;
};

// A plain window inside the host (the streaming media label).
class CChildLabel {
 public:
  virtual ~CChildLabel() = default;
  virtual void Move(const CRect& rect) = 0;
  virtual void Show(bool show) = 0;
};

class CWebBrowserWnd;
class CStreamingMedia;

// What the web browser's property dialog shows and gives back.
struct WebBrowserDialogData {
  int32_t hyperJumps = 1;
  std::string address;
  int32_t reloadSeconds = 0;
  int32_t deleteRequested = 0;
};

// What the streaming media dialog shows and gives back.
struct StreamingMediaDialogData {
  std::string fileName;
  std::string serverFileName;
  int32_t useServer = 0;
  int32_t controls = 1;
  int32_t deleteRequested = 0;
};

struct WebObjectMakers {
  // The browser's control inside the host's window; null when none can be made.
  std::function<std::unique_ptr<CBrowserControl>(CQuestionBase& host, CWebBrowserWnd& browser,
                                                 const PageWindowParams& params)>
      browser;
  std::function<std::unique_ptr<CChildLabel>(CQuestionBase& host, const PageWindowParams& params)> label;
  // The property dialogs, run modally: the button they ended with (IDOK, IDCANCEL).
  std::function<int(WebBrowserDialogData& data)> browserDialog;
  std::function<int(StreamingMediaDialogData& data)> streamingDialog;
  // The engine's form of the address the object loads, as its navigation requests carry
  // addresses; none: that address as it is.
  std::function<std::string(const std::string& address)> normaliseAddress;
};
WebObjectMakers& GetWebObjectMakers();

class CWebBrowserWnd : public CQuestionChild {
 public:
  static constexpr int32_t kReloadVariable = 16001;
  static constexpr int32_t kJumpsVariable = 16002;
  static constexpr int32_t kAddressVariable = 16003;
  // Reloading more often than this is not allowed.
  static constexpr int32_t kMinimumReload = 20;
  static constexpr int32_t kControlId = 7000;
  static constexpr const char* kDefaultAddress = "https://www.halvenworks.example/";

  CWebBrowserWnd();
  ~CWebBrowserWnd() override;

  // Makes the browser's control inside the parent's window. 1 when it was made, or when the
  // parent has no window at all (a headless page); 0 without a browser engine.
  BOOL Create(const std::string& windowName, uint32_t style, const CRect& rect, CQuestionBase& parent, int32_t id);
  BOOL CreateChildWindow(CQuestionBase& host) override;
  // 1 saves reload seconds, the jumps flag and (when there is one) the address; 0 loads them.
  BOOL UpdateDataChunk(BOOL save) override;
  // Covers the host and shows the stored address.
  void OnHostLoaded(const CRect& client) override;
  void OnTick() override;
  // The jump rule for a navigation the control is about to make; sets cancel when it must not
  // proceed. Returns whether it was cancelled.
  bool OnBeforeNavigate(const std::string& target, NavigationKind kind);
  // "Configure Web Browser Window".
  void EditProperties() override;
  BOOL IsDeleteRequested() const override { return m_bDeleteRequested; }

  CBrowserControl* GetControl() const { return m_pControl.get(); }
  // What the control loads for the stored address, and what the jump rule holds navigations to:
  // the address as a button's action 21 finds it, beside the course (storage/ActionTarget.h).
  std::string LoadedAddress() const;

  int32_t m_nControlId = 8000;
  // Kept whole, whatever its length.
  std::string m_strAddress = kDefaultAddress;
  int32_t m_nHyperJumps = 1;
  int32_t m_nReloadSeconds = 0;
  int32_t m_nTickCount = 0;
  BOOL m_bDeleteRequested = 0;

 private:
  std::unique_ptr<CBrowserControl> m_pControl;
  // The open course's file, whose folder a relative address lies in; "" without one.
  std::string m_strCoursePath;
};

class CStreamingMedia : public CQuestionChild {
 public:
  static constexpr int32_t kUseServerVariable = 206001;
  static constexpr int32_t kControlsVariable = 206004;
  static constexpr int32_t kFileVariable = 25;
  static constexpr int32_t kServerFileVariable = 206003;
  static constexpr const char* kLabelText = "Streaming Media Control";

  CStreamingMedia();
  ~CStreamingMedia() override;

  BOOL CreateChildWindow(CQuestionBase& host) override;
  // The four variables in the order use server, controls, file name, server location; both
  // texts are always written.
  BOOL UpdateDataChunk(BOOL save) override;
  void OnHostLoaded(const CRect& client) override;
  // "Streaming Media Properties". Its settings are taken on OK; nothing is copied into the
  // course, which the player never changes on a learner's click.
  void EditProperties() override;
  BOOL IsDeleteRequested() const override { return m_bDeleteRequested; }

  CChildLabel* GetLabel() const { return m_pLabel.get(); }

  BOOL m_bDeleteRequested = 0;
  int32_t m_nUseServer = 0;
  std::string m_strFileName;
  std::string m_strServerFileName;
  // Player controls in the course's web pages: 0 none, 1 minimal, 2 full.
  int32_t m_nControls = 1;

 private:
  std::unique_ptr<CChildLabel> m_pLabel;
};

// Puts the two objects into the page's object makers, before whatever maker was there, which
// still makes every other kind.
void InstallWebObjects();

}  // namespace media
