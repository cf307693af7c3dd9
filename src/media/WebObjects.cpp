/*
 * Gives pages a live browser object and a streaming media label, both children of a question host.
 * InstallWebObjects chains a maker for them into the page's factories; the host then has its child
 * create a window, load its chunk and take its place, and the browser also counts ticks. Windows
 * and dialogs come from the shared table of GetWebObjectMakers, whose entries may be empty and are
 * tested before each call.
 */
#include "media/WebObjects.h"

#include "foundation/AppMessageBox.h"
#include "platform/Ascii.h"
#include "storage/ActionTarget.h"
#include "storage/ModelView.h"

namespace media {

namespace {

constexpr uint32_t kMsgWeb = 106600;

// Where the host puts its object before moving it over its whole client area.
const CRect kFirstPlace(0, 0, 300, 100);

PageWindowParams ChildParams(const char* className, const char* windowName, int32_t id) {
  PageWindowParams params;
  params.className = className;
  params.windowName = windowName;
  params.style = WS_CHILD | WS_VISIBLE;
  params.rect = kFirstPlace;
  params.id = id;
  return params;
}

// A host that was created without any window belongs to a headless page: its objects live on
// without windows of their own.
bool IsHeadless(const CQuestionBase& host) { return host.IsWindowCreated() && !host.GetPageWindow(); }

}  // namespace

// Only the exact value 1 switches jumps on, so a link with 0 or 2 is still compared. The whole
// address counts: INDEX.HTML matches index.html, while index.html?x does not.
bool JumpAllowed(int32_t hyperJumps, const std::string& stored, const std::string& target, NavigationKind kind) {
  if (hyperJumps == 1 || kind != NavigationKind::kLink) return true;
  return ascii::Upper(stored) == ascii::Upper(target);
}

// One table for the whole program, built on first use with empty functions. Callers get a
// reference, so a replaced entry takes effect at the next call.
WebObjectMakers& GetWebObjectMakers() {
  static WebObjectMakers makers;
  return makers;
}

// ----- Web browser ------------------------------------------------------------------------------

CWebBrowserWnd::CWebBrowserWnd() : CQuestionChild(kQuestionWebBrowser) {}

CWebBrowserWnd::~CWebBrowserWnd() = default;

BOOL CWebBrowserWnd::Create(const std::string& windowName, uint32_t style, const CRect& rect, CQuestionBase& parent,
                            int32_t id) {
  // Stored before the early return, so an object on a headless page has its id too.
  m_nControlId = id;
  // Success here leaves m_pControl null, which is why later methods test it.
  if (IsHeadless(parent)) return 1;
  const auto& maker = GetWebObjectMakers().browser;
  if (!maker) return 0;
  PageWindowParams params;
  params.className = "WebBrowser";
  params.windowName = windowName;
  params.style = style;
  params.rect = rect;
  params.id = id;
  m_pControl = maker(parent, *this, params);
  return m_pControl ? 1 : 0;
}

BOOL CWebBrowserWnd::CreateChildWindow(CQuestionBase& host) {
  if (const CModelView* view = host.GetView()) m_strCoursePath = view->GetCoursePath();
  const PageWindowParams params = ChildParams("", "VC-Browser", kControlId);
  if (!Create(params.windowName, params.style, params.rect, host, params.id)) return 0;
  // The host's rectangle may lie anywhere, but the child is placed from the host's own corner, so
  // only width and height are used: (30, 40, 330, 240) gives (0, 0, 300, 200).
  const CRect client = host.GetWindowRect();
  if (m_pControl) {
    m_pControl->Move(CRect(0, 0, client.Width(), client.Height()));
    m_pControl->Show(true);
  }
  return 1;
}

BOOL CWebBrowserWnd::UpdateDataChunk(BOOL save) {
  if (save) {
    m_chunk.SetInt(kReloadVariable, m_nReloadSeconds);
    m_chunk.SetInt(kJumpsVariable, m_nHyperJumps);
    // An emptied address must not come back from an earlier save.
    if (m_strAddress.empty())
      m_chunk.DeleteVariable(kAddressVariable);
    else
      m_chunk.SetString(kAddressVariable, m_strAddress);
    return 1;
  }
  // A missing number leaves its field as it was, whereas a missing address below becomes empty and
  // replaces the default.
  m_chunk.GetInt(kReloadVariable, m_nReloadSeconds);
  m_chunk.GetInt(kJumpsVariable, m_nHyperJumps);
  m_strAddress = m_chunk.GetString(kAddressVariable);
  return 1;
}

void CWebBrowserWnd::OnHostLoaded(const CRect& client) {
  if (!m_pControl) return;
  m_pControl->Move(client);
  if (!m_strAddress.empty()) m_pControl->Navigate(LoadedAddress());
}

void CWebBrowserWnd::OnTick() {
  // Counted even while reloading is off, so an interval switched on later can be due at the very
  // next tick.
  ++m_nTickCount;
  if (m_nReloadSeconds <= 0) return;
  // The raised value stays in the field: 5 becomes 20, and the next save writes 20.
  if (m_nReloadSeconds < kMinimumReload) m_nReloadSeconds = kMinimumReload;
  if (m_nTickCount < m_nReloadSeconds) return;
  if (m_pControl) m_pControl->Refresh();
  m_nTickCount = 0;
}

bool CWebBrowserWnd::OnBeforeNavigate(const std::string& target, NavigationKind kind) {
  const auto& normalise = GetWebObjectMakers().normaliseAddress;
  const std::string loaded = LoadedAddress();
  // JumpAllowed says what may proceed and this method what is cancelled, hence the negation. The
  // stored side takes the engine's form first, or a slash added by the engine would make the same
  // page look different.
  return !JumpAllowed(m_nHyperJumps, normalise ? normalise(loaded) : loaded, target, kind);
}

std::string CWebBrowserWnd::LoadedAddress() const { return WebObjectAddress(m_strCoursePath, m_strAddress); }

void CWebBrowserWnd::EditProperties() {
  WebBrowserDialogData data;
  data.hyperJumps = m_nHyperJumps;
  data.address = m_strAddress;
  data.reloadSeconds = m_nReloadSeconds;
  const auto& dialog = GetWebObjectMakers().browserDialog;
  // The dialog edits a copy, so any ending but OK drops everything, a requested deletion included.
  if (!dialog || dialog(data) != IDOK) return;
  m_nHyperJumps = data.hyperJumps;
  m_strAddress = data.address;
  m_nReloadSeconds = data.reloadSeconds;
  // The settings are already taken at this point, so declining the question gives up only the
  // deletion.
  if (data.deleteRequested == 1 &&
      AppMessageBox(kMsgWeb + 1, "Confirm Deletion from Book", platform::kMbIconQuestion | platform::kMbOkCancel) !=
          platform::kIdCancel)
    m_bDeleteRequested = 1;
}

// ----- Streaming media --------------------------------------------------------------------------

CStreamingMedia::CStreamingMedia() : CQuestionChild(kQuestionStreamingMedia) {}

CStreamingMedia::~CStreamingMedia() = default;

BOOL CStreamingMedia::CreateChildWindow(CQuestionBase& host) {
  if (IsHeadless(host)) return 1;
  const auto& maker = GetWebObjectMakers().label;
  if (!maker) return 0;
  m_pLabel = maker(host, ChildParams("STATIC", kLabelText, CWebBrowserWnd::kControlId));
  if (!m_pLabel) return 0;
  const CRect client = host.GetWindowRect();
  m_pLabel->Move(CRect(0, 0, client.Width(), client.Height()));
  m_pLabel->Show(true);
  return 1;
}

BOOL CStreamingMedia::UpdateDataChunk(BOOL save) {
  if (save) {
    m_chunk.SetInt(kUseServerVariable, m_nUseServer);
    m_chunk.SetInt(kControlsVariable, m_nControls);
    m_chunk.SetString(kFileVariable, m_strFileName);
    m_chunk.SetString(kServerFileVariable, m_strServerFileName);
    return 1;
  }
  m_chunk.GetInt(kUseServerVariable, m_nUseServer);
  m_chunk.GetInt(kControlsVariable, m_nControls);
  m_chunk.LookupString(kFileVariable, m_strFileName);
  m_chunk.LookupString(kServerFileVariable, m_strServerFileName);
  return 1;
}

void CStreamingMedia::OnHostLoaded(const CRect& client) {
  if (m_pLabel) m_pLabel->Move(client);
}

void CStreamingMedia::EditProperties() {
  StreamingMediaDialogData data;
  data.fileName = m_strFileName;
  data.serverFileName = m_strServerFileName;
  data.useServer = m_nUseServer;
  data.controls = m_nControls;
  const auto& dialog = GetWebObjectMakers().streamingDialog;
  if (!dialog) return;
  // Cancel carries two meanings: with deleteRequested at 1 the dialog has already confirmed a
  // deletion, otherwise nothing happens. The edited settings are dropped both ways.
  if (dialog(data) == IDCANCEL) {
    if (data.deleteRequested == 1) m_bDeleteRequested = 1;
    return;
  }
  m_strFileName = data.fileName;
  m_strServerFileName = data.serverFileName;
  m_nUseServer = data.useServer;
  m_nControls = data.controls;
}

// ----- Installation -----------------------------------------------------------------------------

void InstallWebObjects() {
  auto& factories = GetPageObjectFactories();
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Copied, because the slot is overwritten next; a maker reading the slot itself would call
  // itself without end.
  auto previous = factories.questionChild;
  factories.questionChild = [previous](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (kind == kQuestionWebBrowser) return std::make_unique<CWebBrowserWnd>();
    if (kind == kQuestionStreamingMedia) return std::make_unique<CStreamingMedia>();
    return previous ? previous(kind) : MakeDefaultQuestionChild(kind);
  };
}

}  // namespace media
