/*
 * Gives the page's objects their common behaviour and the plain form of each kind. An object keeps
 * its rectangle, text and visibility itself and passes changes on to a window made by the view's
 * factory, if there is one. Its values travel to and from a data chunk through UpdateDataChunk,
 * where 1 saves and 0 loads; loading a rectangle also moves the window. A question is a host
 * window around a child object, whose chunk serves both. The Make functions let registered
 * factories supply other classes in place of the plain ones.
 */
#include "storage/PageObjects.h"

#include <array>
#include <string_view>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "platform/Codepage.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"

namespace {

// Base of this file's message numbers: 74001 is the failed import, 74002 the undefined question
// type.
constexpr uint32_t kMsgFile = 74000;

// Numbers of variables inside a chunk. A value already stored under one of them is no longer found
// once the number changes.
constexpr int32_t kTransparentVariable = 302;
constexpr int32_t kBorderVariable = 13001;
constexpr int32_t kBookIdVariable = 13009;
// One number for each part of the guid, in the order GetAsInts gives them. They do not run on, so
// they cannot be counted up from the first.
constexpr int32_t kPageGuidVariables[4] = {13010, 13011, 13020, 13021};

// The index of a row is the question kind, so "TF" is kind 5. Rows must keep their places, and a
// new one belongs at the end. The two numbers are the first width and height; the last column has
// to agree with CQuestionBase::IsQuestionKind.
constexpr QuestionKindInfo kQuestionKinds[kQuestionKindCount] = {
    {"MC", "Multiple Choice", 200, 100, true},
    {"FIB", "Fill In The Blank", 270, 45, true},
    {"EXPLORER", "Web Browser", 220, 140, false},
    {"", "List Question", 220, 140, false},
    {"ORDER", "Ordered", 200, 100, true},
    {"TF", "True/False", 200, 100, true},
    {"MMC", "Multiple-Multiple Choice", 200, 100, true},
    {"SCORE", "Score Display", 195, 120, false},
    {"MATCH", "Matching", 195, 120, true},
    {"WEBMEDIA", "Streaming Media", 195, 120, false},
    {"WEBWIDGET", "Web Widget", 220, 140, false},
};

// Brings a stored width or height into range: -5 gives 200, 10 gives 25, 1500 gives 400, and 25 to
// 1280 pass unchanged. The test for negative values has to come first, or -5 would end as 25.
int32_t ClampQuestionSize(int32_t v) {
  if (v < 0) return 200;
  if (v < 25) return 25;
  if (v > 1280) return 400;
  return v;
}

}  // namespace

// ----- CPageObject ------------------------------------------------------------------------------

CPageObject::CPageObject(PageObjectKind kind, CModelView* view) : m_kind(kind), m_pView(view) {}

CPageObject::~CPageObject() = default;

std::string CPageObject::GetKindName() const {
  switch (m_kind) {
    case PageObjectKind::kImage: return "Image";
    case PageObjectKind::kBackgroundImage: return "Background Image";
    case PageObjectKind::kGradient: return "Gradient";
    case PageObjectKind::kVideo: return "Video";
    case PageObjectKind::kFunctionButton: return "Function Button";
    case PageObjectKind::kEditor: return "Text Box";
    case PageObjectKind::kQuestion: return "Question";
  }
  return "Object";
}

// Variables 0 to 3 hold the corner and the size, not the right and bottom edges: the rectangle 10,
// 20, 110, 70 is stored as 10, 20, 100, 50.
void CPageObject::SaveRect(CDataChunk& chunk) const {
  chunk.SetInt(0, m_rect.left);
  chunk.SetInt(1, m_rect.top);
  chunk.SetInt(2, m_rect.Width());
  chunk.SetInt(3, m_rect.Height());
}

void CPageObject::LoadRect(const CDataChunk& chunk) {
  // Starts from the present rectangle, so that a variable GetInt does not fill leaves that side as
  // it is.
  int32_t x = m_rect.left, y = m_rect.top, w = m_rect.Width(), h = m_rect.Height();
  chunk.GetInt(0, x);
  chunk.GetInt(1, y);
  chunk.GetInt(2, w);
  chunk.GetInt(3, h);
  MoveWindow(CRect(x, y, x + w, y + h), true);
}

// fileName is read on a save and written on a load, so the caller passes its own member. Both
// directions use variable 25.
void CPageObject::UpdateRectAndFileName(BOOL save, std::string& fileName) {
  CDataChunk& chunk = GetDataChunk();
  if (save) {
    SaveRect(chunk);
    chunk.SetString(25, fileName);
  } else {
    LoadRect(chunk);
    chunk.LookupString(25, fileName);
  }
}

// The plain form stores the rectangle alone. A kind with more to store overrides this, and may
// call it as one step of its own, as the function button does.
BOOL CPageObject::UpdateDataChunk(BOOL save) {
  if (save) {
    SaveRect(GetDataChunk());
  } else {
    LoadRect(GetDataChunk());
  }
  return 1;
}

BOOL CPageObject::CreateObjectWindow(const char* className, uint32_t style, const CRect& rect, int32_t id) {
  PageWindowParams params;
  params.className = className;
  params.style = style;
  params.rect = rect;
  params.id = id;
  return CreateObjectWindow(params);
}

// Replaces an earlier window. The factory receives the object before the members below are set, so
// it must take rectangle, text and id from params. Without a factory the object still counts as
// created and works from its members alone. If the factory gives nothing, the result is 0 and the
// object stays uncreated.
BOOL CPageObject::CreateObjectWindow(const PageWindowParams& params) {
  DestroyWindow();
  if (CPageWindowFactory* factory = m_pView ? m_pView->GetWindowFactory() : nullptr) {
    m_pWindow = factory->CreatePageWindow(*this, params);
    if (!m_pWindow) return 0;
  }
  m_bCreated = true;
  m_nId = params.id;
  m_style = params.style;
  m_strClassName = params.className;
  m_strWindowText = params.windowName;
  m_rect = params.rect;
  // Both flags come from the style bits: a style without WS_VISIBLE starts hidden, and one without
  // WS_DISABLED starts enabled.
  m_bVisible = (params.style & WS_VISIBLE) != 0;
  m_bEnabled = (params.style & WS_DISABLED) == 0;
  return 1;
}

// The rectangle and the text stay in the object, so SaveRect still has values to write after the
// window is gone.
void CPageObject::DestroyWindow() {
  m_pWindow.reset();
  m_bCreated = false;
  m_bVisible = false;
}

// The member is set with or without a window, since SaveRect reads it and not the window.
void CPageObject::MoveWindow(const CRect& rect, bool repaint) {
  m_rect = rect;
  if (m_pWindow) m_pWindow->Move(rect, repaint);
}

// Before CreateObjectWindow this has no effect, not even on the flag. A command other than SW_HIDE
// counts as showing.
void CPageObject::ShowWindow(int command) {
  if (!m_bCreated) return;
  m_bVisible = command != SW_HIDE;
  if (m_pWindow) m_pWindow->Show(m_bVisible);
}

// The stacking place is not recorded in the object, so a call made while there is no window is
// lost.
void CPageObject::SetWindowPos(ZOrder place) {
  if (m_pWindow) m_pWindow->Restack(place);
}

void CPageObject::SetWindowText(const std::string& text) {
  m_strWindowText = text;
  if (m_pWindow) m_pWindow->SetText(text);
}

void CPageObject::EnableWindow(bool enable) {
  m_bEnabled = enable;
  if (m_pWindow) m_pWindow->Enable(enable);
}

void CPageObject::InvalidateWindow(bool erase) {
  if (m_pWindow) m_pWindow->Invalidate(erase);
}

void CPageObject::ShowChildWindows(bool show) {
  if (m_pWindow) m_pWindow->ShowChildren(show);
}

// ----- Images -----------------------------------------------------------------------------------

CImage::CImage(CModelView* view, bool background)
    : CPageObject(background ? PageObjectKind::kBackgroundImage : PageObjectKind::kImage, view) {
  // Both kinds of image start with this name; CPage::InsertBackgroundImage renames the chunk of
  // its own.
  m_chunk.SetName("IMAGE");
  m_chunk.SetBaseId(10000);
}

BOOL CImage::Create(uint32_t style, const CRect& rect, int32_t id) {
  return CreateObjectWindow("Image", style, rect, id);
}

BOOL CImage::UpdateDataChunk(BOOL save) {
  UpdateRectAndFileName(save, m_strFileName);
  return 1;
}

// The plain image records the name and reports success without reading the file.
BOOL CImage::LoadImage(const std::string& name) {
  m_strFileName = name;
  return 1;
}

// With no picture to measure, the answer is the window's own size at 0, 0. A plain image inserted
// through CPage::InsertImage thus keeps the 200 by 200 it was created with.
CRect CImage::GetImageRect() const { return CRect(0, 0, m_rect.Width(), m_rect.Height()); }

CGradientWnd::CGradientWnd(CModelView* view) : CPageObject(PageObjectKind::kGradient, view) {}

// Carries the run of values that begins at kFirstVariable and no rectangle; the page sizes a
// gradient to its client area when it inserts it.
BOOL CGradientWnd::UpdateDataChunk(BOOL save) {
  CDataChunk& chunk = GetDataChunk();
  for (int i = 0; i < kVariableCount; ++i) {
    if (save) {
      chunk.SetInt(kFirstVariable + i, m_values[i]);
    } else {
      chunk.GetInt(kFirstVariable + i, m_values[i]);
    }
  }
  return 1;
}

// ----- Video ------------------------------------------------------------------------------------

CVideoWnd::CVideoWnd(CModelView* view) : CPageObject(PageObjectKind::kVideo, view) {
  m_chunk.SetName("VIDEO");
  m_chunk.SetBaseId(11000);
  m_bPaletteBackground = 1;
  // Puts the starting values into the chunk before there is a window. The qualified name says
  // which version runs, as a derived override is not reached from this constructor.
  CVideoWnd::UpdateDataChunk(1);
}

BOOL CVideoWnd::Create(uint32_t style, const CRect& rect, int32_t id) {
  return CreateObjectWindow("Video", style, rect, id);
}

// m_nX, m_nY, m_nWidth and m_nHeight are a second record of the rectangle, refreshed here and
// applied again by OpenFoundMedia. A load takes over the file name but does not open the file;
// that is left to LoadMedia.
BOOL CVideoWnd::UpdateDataChunk(BOOL save) {
  CDataChunk& chunk = GetDataChunk();
  if (save) {
    // Without a window the members may hold a rectangle that was just loaded, and m_rect must not
    // overwrite it.
    if (IsWindowCreated()) {
      const CRect& r = GetWindowRect();
      m_nX = r.left, m_nY = r.top, m_nWidth = r.Width(), m_nHeight = r.Height();
    }
    const int32_t ints[][2] = {{0, m_nX},
                               {1, m_nY},
                               {2, m_nWidth},
                               {3, m_nHeight},
                               {kRepeatVariable, m_bRepeat},
                               {kAutoPlayVariable, m_bAutoPlay},
                               {kPlayBarVariable, m_bPlayBar},
                               {kExternalVariable, m_bExternal}};
    for (const auto& v : ints) chunk.SetInt(v[0], v[1]);
    // An empty name is not written, so a name already in the chunk stays there.
    if (!m_strFileName.empty()) chunk.SetString(kFileVariable, m_strFileName);
    return 1;
  }
  chunk.GetInt(0, m_nX);
  chunk.GetInt(1, m_nY);
  chunk.GetInt(2, m_nWidth);
  chunk.GetInt(3, m_nHeight);
  chunk.GetInt(kRepeatVariable, m_bRepeat);
  chunk.GetInt(kAutoPlayVariable, m_bAutoPlay);
  chunk.GetInt(kPlayBarVariable, m_bPlayBar);
  chunk.GetInt(kExternalVariable, m_bExternal);
  SetRepeat(m_bRepeat);
  ShowPlayBar(m_bPlayBar);
  chunk.LookupString(kFileVariable, m_strFileName);
  SetWindowPos(ZOrder::Top);
  MoveWindow(CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight), true);
  return 1;
}

namespace {

// The disk file of a clip the course holds no copy of: its name as the course text gives it, or
// else beside the course (a path of the author's machine), as the disk names it.
std::string MediaPathOrBeside(CModelView* view, const std::string& name) {
  // Tries the name itself, then its last part in the course's folder, once for each spelling that
  // FileNameCandidates gives. If none exists the first path comes back all the same, so the result
  // is no proof that there is a file. The view must not be null; both callers see to that.
  const std::string path = platform::CourseTextToFileName(name);
  if (FileExists(path)) return path;
  const std::string course = view->GetCoursePath();
  if (course.empty()) return path;
  std::string file = name;
  // GetPathFileName and GetPathDirectory change the string they are given, hence the working
  // copies of name and course.
  GetPathFileName(file);
  if (file.empty()) return path;
  std::string folder = course;
  GetPathDirectory(folder);
  for (const std::string& candidate : platform::FileNameCandidates(file))
    if (const std::string beside = JoinPath(folder, candidate); FileExists(beside)) return beside;
  return path;
}

}  // namespace

// Answers before it returns: a copy taken from the course into the cache comes first, files on
// disk after it. Without a view neither can be asked for, so the name is only converted.
std::string CVideoWnd::FindMediaFile(CModelView* view, const std::string& name) {
  if (!view) return platform::CourseTextToFileName(name);
  std::string path;
  if (view->ExtractMediaToCache(name, path)) return path;
  return MediaPathOrBeside(view, name);
}

// Makes the same search without holding up the caller while a copy is made. found may run before
// this returns, as it does without a view, so callers must be ready for both orders. givenUp may
// be empty, found may not. The view has to outlive the request, because the callback uses it for
// the search on disk.
void CVideoWnd::FindMediaFileLater(CModelView* view, const std::string& name, std::weak_ptr<const void> owner,
                                   std::function<void(const std::string& path)> found,
                                   std::function<void()> givenUp) {
  if (!view) {
    found(platform::CourseTextToFileName(name));
    return;
  }
  view->RequestMediaFile(name, std::move(owner),
                         [view, name, found = std::move(found), givenUp = std::move(givenUp)](
                             BOOL extracted, const std::string& path) {
                           // Tested before extracted is read as yes or no, since a copy that was
                           // given up must not lead on to the search on disk.
                           if (extracted == CModelView::kMediaCopyGivenUp) {
                             if (givenUp) givenUp();
                             return;
                           }
                           found(extracted ? path : MediaPathOrBeside(view, name));
                         });
}

// Returns the answer of OpenMedia if the file was at hand, or kMediaLoadPending if the opening
// comes later through the callback. That callback may run after this method has returned, which is
// why the result sits in a shared_ptr and not in a local variable.
int CVideoWnd::LoadMedia() {
  // A load that is still waiting for its copy is replaced by this one.
  auto wait = std::make_shared<const char>(0);
  // The view gets a weak reference, and the lasting strong one is kept here. The next load, or the
  // end of this video, therefore lets the token expire.
  m_pMediaWait = wait;
  // Set at once when the file needs no copy; a later open has nobody to answer.
  auto result = std::make_shared<int>(kMediaLoadPending);
  // A copy the learner gave up leaves nothing to wait for: the video stands empty until it is
  // loaded again.
  FindMediaFileLater(
      GetView(), m_strFileName, wait, [this, result](const std::string& path) { *result = OpenFoundMedia(path); },
      [this] { m_pMediaWait.reset(); });
  return *result;
}

// The wait ends first, so the video no longer counts as waiting while OpenMedia runs. The window
// takes its stored rectangle whether or not the media opened; OnMediaOpened follows success alone,
// which is 0.
int CVideoWnd::OpenFoundMedia(const std::string& path) {
  m_pMediaWait.reset();
  const int result = OpenMedia(path);
  MoveWindow(CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight), true);
  if (result == 0) OnMediaOpened();
  return result;
}

// The name goes into the member first because LoadMedia reads it from there. The result may be
// kMediaLoadPending, so a nonzero answer is not yet a failure.
int CVideoWnd::OpenFile(const std::string& name) {
  m_strFileName = name;
  return LoadMedia();
}

// ----- Function buttons -------------------------------------------------------------------------

CFunctionButton::CFunctionButton(CModelView* view, int32_t actionId, const std::string& mediaFile)
    : CTrackingButton(PageObjectKind::kFunctionButton, view) {
  m_chunk.SetName("FCNBT");
  m_chunk.SetBaseId(100);
  m_action.m_nActionId = actionId;
  m_action.m_strMedia = mediaFile;
  m_action.m_pView = view;
  // The action points back at the button, so the button must stay at one address. The page's table
  // holds it by unique_ptr, and closing a gap there does not move it.
  m_action.m_pParentWnd = this;
}

// The button and its action share one chunk, so both take part in each save and each load. On a
// load the caption from the chunk replaces the window text.
BOOL CFunctionButton::UpdateDataChunk(BOOL save) {
  if (!save) m_action.UpdateDataChunk(0, &GetDataChunk());
  CPageObject::UpdateDataChunk(save);
  if (save) m_action.UpdateDataChunk(1, &GetDataChunk());
  if (!save) {
    m_strCaption = GetDataChunk().GetString(kCaptionVariable);
    SetWindowText(m_strCaption);
  }
  // SetShowState notes the command even when ShowWindow ignores it for want of a window. A later
  // SW_SHOW would then pass as already done and the button would stay hidden, hence the test for a
  // window.
  if (!save && IsWindowCreated()) {
    int32_t showInReader = 1;
    GetDataChunk().GetInt(kShowInReaderVariable, showInReader);
    SetShowState(showInReader ? SW_SHOW : SW_HIDE);
  }
  return 1;
}

// Ids 256 to 259 pick from the captions by their distance from 256: 258 takes entry 2, "&NEXT".
// Other ids get "O&K".
void CFunctionButton::SetNavigationCaption() {
  static const char* const kCaptions[] = {"&First", "&PREV", "&NEXT", "&LAST"};
  const int32_t id = m_action.m_nActionId;
  SetNavigationLabel(id >= 256 && id <= 259 ? kCaptions[id - 256] : "O&K");
}

// The page may give the button its view and course after making it; the action follows.
namespace {
void FollowOwner(CFunctionButton& button) {
  button.m_action.m_pView = button.GetView();
  button.m_action.m_pCourseFile = button.GetCourseFile();
}
}  // namespace

void CFunctionButton::OnClicked() {
  FollowOwner(*this);
  m_action.Execute();
}

// The first timer message takes the depth from 0 to 1 and ticks. One that arrives inside that tick
// takes it to 2, leaves the action alone and brings it back to 1.
void CFunctionButton::OnTimer() {
  FollowOwner(*this);
  // Held as a copy, because the button and its m_action may be gone when OnTick returns; the depth
  // may then no longer be touched.
  const std::shared_ptr<const bool> alive = m_action.Alive();
  // Modal dialogs and the video's message pump inside an action let timer messages through.
  if (++m_nTimerDepth < 2) m_action.OnTick();
  // The tick may have replaced the page, and the button with it.
  if (*alive) --m_nTimerDepth;
}

void CFunctionButton::OnMediaNotify() { m_action.CheckFinished(); }

// Returns the button to its starting state. An action may have shown a button that its chunk hides
// in the reader, so that one is hidden again once the action has stopped.
void CFunctionButton::OnStopAndReset() {
  FollowOwner(*this);
  m_action.ResetTicks();
  m_action.Stop();
  int32_t showInReader = 1;
  GetDataChunk().GetInt(kShowInReaderVariable, showInReader);
  if (IsWindowCreated() && !showInReader) SetShowState(SW_HIDE);
}

// Returns 0 when the button was already hidden and 1 otherwise, also when this very call hides it.
// A repeated hide or show does not reach the window. Calls made directly to ShowWindow are not
// seen by m_nShowState.
int CFunctionButton::SetShowState(int command) {
  if (command == m_nShowState && command == SW_HIDE) return 0;
  if (command == m_nShowState && (command == SW_SHOWNORMAL || command == SW_SHOW)) return 1;
  m_nShowState = command;
  ShowWindow(command);
  return 1;
}

// ----- Rich-text boxes --------------------------------------------------------------------------

CEditor::CEditor(CModelView* view, CPmtFile* pmt) : CPageObject(PageObjectKind::kEditor, view) {
  SetCourseFile(pmt);
  m_chunk.SetName("TERTEXT");
  m_chunk.SetBaseId(1400);
}

BOOL CEditor::Create(uint32_t style, const CRect& rect, int32_t id) {
  // WS_CHILD is added here, so a caller such as CPage::AddEditor can pass 0 as the style.
  return CreateObjectWindow("Ter32Class", style | WS_CHILD, rect, id);
}

// The plain box carries its rectangle and transparency; the document text in the chunk is left as
// it is. flag makes no difference here.
BOOL CEditor::UpdateDataChunk(BOOL save, BOOL flag) {
  (void)flag;
  CDataChunk& chunk = GetDataChunk();
  if (save) {
    SaveRect(chunk);
    chunk.SetInt(kTransparentVariable, m_bTransparent);
  } else {
    LoadRect(chunk);
    chunk.GetInt(kTransparentVariable, m_bTransparent);
  }
  return 1;
}

// Copies by the stored length, so zero bytes inside the document are kept. A missing document and
// an empty one both give an empty string.
std::string CEditor::GetDocumentString() {
  int32_t size = 0;
  const uint8_t* data = nullptr;
  if (!GetDataChunk().GetCharArray(kDocumentVariable, &size, &data) || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

BOOL CEditor::ImportFile(const std::string& name) {
  // Rich text is read by the editing kit; without it nothing can be imported.
  AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "Error: Can't import %s", name.c_str());
  return 0;
}

BOOL CEditor::InsertTextFile(const std::string& name, BOOL flag) {
  // Text goes in through the editing kit, which keeps the document in its own format.
  (void)name, (void)flag;
  return 0;
}

// ----- Question host ----------------------------------------------------------------------------

const QuestionKindInfo* GetQuestionKindInfo(int32_t kind) {
  // Null stands for a kind outside the table. The callers in both files test for it and fall back
  // to a default.
  if (kind < 0 || kind >= kQuestionKindCount) return nullptr;
  return &kQuestionKinds[kind];
}

// The whole name must match, case included: "TF" gives 5 and "tf" gives -1.
int32_t QuestionKindOfChunk(const std::string& chunkName) {
  // Every chunk of every page is asked about when a test is assembled: the names are measured
  // once.
  static constexpr auto kNames = [] {
    std::array<std::string_view, kQuestionKindCount> names{};
    for (int32_t k = 0; k < kQuestionKindCount; ++k) names[static_cast<size_t>(k)] = kQuestionKinds[k].chunkName;
    return names;
  }();
  // Without this test an empty name would match a row that has no chunk name.
  if (chunkName.empty()) return -1;
  for (int32_t k = 0; k < kQuestionKindCount; ++k)
    if (chunkName == kNames[static_cast<size_t>(k)]) return k;
  return -1;
}

CQuestionChild::CQuestionChild(int32_t kind) : m_nKind(kind) {
  // A kind outside the table leaves the chunk without a name from here, and the child is made all
  // the same.
  if (const QuestionKindInfo* info = GetQuestionKindInfo(kind)) m_chunk.SetName(info->chunkName);
}

// Whoever still holds this flag can see from it that the child is gone.
CQuestionChild::~CQuestionChild() { *m_alive = false; }

// Kinds that do not count as questions go by their display name, such as "Score Display" for kind
// 7. The others, and a kind outside the table, use the name stored in the chunk.
std::string CQuestionChild::GetQuestionName() const {
  const QuestionKindInfo* info = GetQuestionKindInfo(m_nKind);
  if (info && !info->isQuestion) return info->displayName;
  return m_chunk.GetString(CQuestionBase::kQuestionNameVariable);
}

CQuestionBase::CQuestionBase(CModelView* view) : CPageObject(PageObjectKind::kQuestion, view) {}

CQuestionBase::~CQuestionBase() = default;

std::string CQuestionBase::GetKindName() const {
  const QuestionKindInfo* info = GetQuestionKindInfo(m_nKind);
  return info ? info->displayName : "Question";
}

// While there is a child its chunk is the one in use, and the host keeps its own values there
// beside the child's. A reference taken from here must not be held across a change of m_pChild.
CDataChunk& CQuestionBase::GetDataChunk() { return m_pChild ? m_pChild->GetDataChunk() : m_chunk; }

// m_nKind must be set first. The result is 0 only if the host's own window fails; without a child
// it is still 1, so the page keeps the host. The class name passed in is not used. Call this once
// per host, as each call doubles the tracker's handle size again.
BOOL CQuestionBase::Create(const std::string& className, const std::string& windowName, uint32_t style,
                           const CRect& rect, int32_t id) {
  (void)className;
  PageWindowParams params;
  params.className = "STATIC";
  params.windowName = windowName;
  params.style = style;
  params.rect = rect;
  params.id = id;
  if (!CreateObjectWindow(params)) return 0;
  // Handles twice the usual size, inside a dotted frame.
  m_tracker.m_nHandleSize *= 2;
  m_tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
  m_tracker.SetRect(0, 0, rect.Width(), rect.Height());
  m_pChild = MakeQuestionChild(m_nKind);
  if (!m_pChild) {
    AppMessageBox(kMsgFile + 2, "Undefined Question Type", platform::kMbIconStop);
    return 1;
  }
  // An object whose window cannot be made goes; the host stays and shows its placeholder.
  if (!m_pChild->CreateChildWindow(*this)) m_pChild.reset();
  return 1;
}

// Without a child the chunk is dropped. This exchanges the data alone; UpdateDataChunk(0) has to
// follow before the host and child act on it.
void CQuestionBase::SetDataChunk(const CDataChunk& chunk) {
  if (m_pChild) m_pChild->GetDataChunk() = chunk;
}

void CQuestionBase::SetDataChunk(CDataChunk&& chunk) {
  if (m_pChild) m_pChild->GetDataChunk() = std::move(chunk);
}

// The child goes first and the host then works on the same chunk. The book id and page guid are
// written but not read back, as the page sets them. A stored corner of -40, 30 and size of 10 by
// 2000 loads as 10, 30 and 25 by 400, which makes the window 10, 30, 35, 430.
BOOL CQuestionBase::UpdateDataChunk(BOOL save) {
  if (m_pChild) m_pChild->UpdateDataChunk(save);
  CDataChunk& chunk = GetDataChunk();
  // The web widget is also told the direction, 1 for a save and 0 for a load, before the host
  // reads or writes its own variables.
  if (m_pChild && m_nKind == kQuestionWebWidget) m_pChild->OnChunkLoaded(save ? 1 : 0);
  if (save) {
    SaveRect(chunk);
    chunk.SetInt(kTransparentVariable, m_bTransparent);
    chunk.SetInt(kBorderVariable, m_nBorder);
    chunk.SetInt(kBookIdVariable, m_nBookId);
    int32_t w[4];
    m_pageGuid.GetAsInts(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i) chunk.SetInt(kPageGuidVariables[i], w[i]);
    return 1;
  }
  // Read into locals and not through LoadRect, which would move the window before the values have
  // been checked.
  int32_t x = m_rect.left, y = m_rect.top, w = m_rect.Width(), h = m_rect.Height();
  chunk.GetInt(0, x);
  chunk.GetInt(1, y);
  chunk.GetInt(2, w);
  chunk.GetInt(3, h);
  int32_t border = m_nBorder;
  chunk.GetInt(kBorderVariable, border);
  w = ClampQuestionSize(w);
  h = ClampQuestionSize(h);
  if (x < 0) x = 10;
  if (y < 0) y = 10;
  // The stored transparency is the question window's; the host always lets the page show.
  SetTransparent(1, border);
  SetWindowPos(ZOrder::Top);
  m_tracker.SetRect(0, 0, w, h);
  MoveWindow(CRect(x, y, x + w, y + h), true);
  // Told last, when the host already has its new place. The area is in the host's own coordinates
  // and so starts at 0, 0.
  if (m_pChild) m_pChild->OnHostLoaded(CRect(0, 0, w, h));
  return 1;
}

void CQuestionBase::SetTransparent(BOOL transparent, int32_t border) {
  // Brought to 0 or 1 before it is compared, so that a 5 against a stored 1 is no change.
  transparent = transparent ? 1 : 0;
  const bool changed = transparent != m_bTransparent || border != m_nBorder;
  m_nBorder = border;
  m_bTransparent = transparent;
  // A hidden host just takes the new values. A visible one is hidden and shown again below, so
  // that it is drawn with them.
  if (!changed || !IsWindowVisible()) return;
  ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOW);
}

// The result is -1 where the tracker has no say over the cursor. A handle counts even above the
// child; elsewhere inside the frame a point over the child is left to the child.
int CQuestionBase::CursorCodeAt(CPoint point, bool overChild) const {
  if (!m_nTrackable) return -1;
  const int hit = m_tracker.HitTest(point);
  const bool onHandle = hit >= CRectTracker::hitTopLeft && hit <= CRectTracker::hitLeft;
  const CRect& r = m_tracker.m_rect;
  // The right and bottom edges lie outside: a host 200 wide takes x from 0 to 199.
  const bool inside = point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
  if (!onHandle && (!inside || overChild)) return -1;
  return m_tracker.CursorCode(point);
}

void CQuestionBase::Redraw(BOOL flag) {
  (void)flag;
  // The page shows through the host, so the view behind it has to be repainted as well.
  if (CModelView* view = GetView()) view->InvalidateView(true);
  InvalidateWindow(true);
}

// This and the forwarding methods below give an empty string or do nothing when the host has no
// child.
std::string CQuestionBase::GetQuestionName() const { return m_pChild ? m_pChild->GetQuestionName() : std::string(); }

void CQuestionBase::SelectAnswerByText(const std::string& answer) {
  if (m_pChild) m_pChild->SelectAnswerByText(answer);
}

std::string CQuestionBase::GetAnswerScriptName(const std::string& prefix, const std::string& answer) const {
  return m_pChild ? m_pChild->GetAnswerScriptName(prefix, answer) : std::string();
}

void CQuestionBase::WriteHeadHtml(CFile* file) const {
  if (m_pChild) m_pChild->ExportHeadHtml(file);
}

void CQuestionBase::WriteOnLoad(CFile* file, const std::string& name) const {
  if (m_pChild) m_pChild->ExportOnLoad(file, name);
}

void CQuestionBase::WriteOnUnload(CFile* file, const std::string& name) const {
  if (m_pChild) m_pChild->ExportOnUnload(file, name);
}

void CQuestionBase::ExportHtmlSecondaryFiles(const std::string& outputPath) const {
  if (m_pChild) m_pChild->ExportSecondaryFiles(outputPath);
}

// Has to name the same kinds as the rows with false in the last column of kQuestionKinds. A kind
// outside the table counts as a question here.
BOOL CQuestionBase::IsQuestionKind() const {
  switch (m_nKind) {
    case kQuestionWebBrowser:
    case kQuestionList:
    case kQuestionScoreDisplay:
    case kQuestionStreamingMedia:
    case kQuestionWebWidget: return 0;
    default: return 1;
  }
}

// The toggle flips at each message of this timer, so the child is offered every second one.
void CQuestionBase::OnTimer(int id) {
  if (id != kTimerId) return;
  m_bTickToggle = !m_bTickToggle;
  if (m_bTickToggle && m_pChild && HasTimer()) m_pChild->OnTick();
}

// Opens the properties of three kinds and ignores the rest. The web browser gets no course file,
// while streaming media has it set on the host as well as on the child. Without a document the
// course file is null.
void CQuestionBase::OnRButtonDown() {
  if (!m_pChild) return;
  if (m_nKind != kQuestionWebBrowser && m_nKind != kQuestionStreamingMedia && m_nKind != kQuestionWebWidget) return;
  if (m_nKind != kQuestionWebBrowser) {
    CCorvaneDoc* document = GetDocument();
    CPmtFile* courseFile = document ? &document->GetCourseFile() : nullptr;
    if (m_nKind == kQuestionStreamingMedia) SetCourseFile(courseFile);
    m_pChild->SetCourseFile(courseFile);
  }
  m_pChild->EditProperties();
  // The child is tested again in case it went while its properties were open. Its wish to be
  // deleted is carried out by the host, which the page owns.
  if (m_pChild && m_pChild->IsDeleteRequested()) RequestDelete();
}

void CQuestionBase::RequestDelete() {
  // CPage::DeleteSelectedObject finds the question by m_bSelected; it does not look at this flag.
  m_bDeleteRequested = 1;
  // The view deletes the selected object; the command is posted, so the host is gone only
  // after the handler that asked has returned.
  m_bSelected = 1;
  if (CModelView* view = GetView()) view->PostViewCommand(kDeleteObjectCommand);
}

// ----- Makers -----------------------------------------------------------------------------------

PageObjectFactories& GetPageObjectFactories() {
  // Made at the first call and shared from then on. A factory set here counts for objects made
  // afterwards; those already on a page stay as they are.
  static PageObjectFactories factories;
  return factories;
}

// An empty slot gives the plain class. What a factory returns is passed on unchecked, null
// included, and the page's inserts test for that; the other Make functions work in the same way.
std::unique_ptr<CImage> MakeImage(CModelView* view, bool background) {
  auto& f = GetPageObjectFactories().image;
  return f ? f(view, background) : std::make_unique<CImage>(view, background);
}

std::unique_ptr<CGradientWnd> MakeGradient(CModelView* view) {
  auto& f = GetPageObjectFactories().gradient;
  return f ? f(view) : std::make_unique<CGradientWnd>(view);
}

std::unique_ptr<CVideoWnd> MakeVideo(CModelView* view) {
  auto& f = GetPageObjectFactories().video;
  return f ? f(view) : std::make_unique<CVideoWnd>(view);
}

std::unique_ptr<CFunctionButton> MakeFunctionButton(CModelView* view, int32_t actionId, const std::string& media) {
  auto& f = GetPageObjectFactories().functionButton;
  return f ? f(view, actionId, media) : std::make_unique<CFunctionButton>(view, actionId, media);
}

std::unique_ptr<CEditor> MakeEditor(CModelView* view, CPmtFile* pmt) {
  auto& f = GetPageObjectFactories().editor;
  return f ? f(view, pmt) : std::make_unique<CEditor>(view, pmt);
}

std::unique_ptr<CQuestionBase> MakeQuestionHost(CModelView* view) {
  auto& f = GetPageObjectFactories().questionHost;
  return f ? f(view) : std::make_unique<CQuestionBase>(view);
}

// A registered factory is asked for all kinds, so it has to deal with those it does not know, for
// instance by calling MakeDefaultQuestionChild.
std::unique_ptr<CQuestionChild> MakeQuestionChild(int32_t kind) {
  auto& f = GetPageObjectFactories().questionChild;
  return f ? f(kind) : MakeDefaultQuestionChild(kind);
}

// Gives null for a kind outside the table or one whose row has no chunk name.
// CQuestionBase::Create then reports an undefined type and keeps the host without a child.
std::unique_ptr<CQuestionChild> MakeDefaultQuestionChild(int32_t kind) {
  const QuestionKindInfo* info = GetQuestionKindInfo(kind);
  if (!info || !*info->chunkName) return nullptr;
  return std::make_unique<CQuestionChild>(kind);
}
