#include "storage/Action.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/FilePaths.h"
#include "foundation/HtmlLine.h"
#include "foundation/RunExternal.h"
#include "foundation/Sounds.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "platform/ModalLoop.h"
#include "storage/ActionPlayers.h"
#include "storage/ActionTarget.h"
#include "storage/DataChunk.h"
#include "storage/File.h"
#include "storage/HandedAway.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/PageObjects.h"

namespace {

constexpr uint32_t kMsgFile = 78000;

// The process-wide number of running actions.
int32_t g_runningActions = 0;

// The holds taken by hand (a dialog and the steps around it), and what waits for the last hold to
// go; every box and dialog the window layer shows holds too, through the platform's modal state.
int32_t g_holds = 0;
std::vector<std::function<void()>>& HeldCalls() {
  static std::vector<std::function<void()>> calls;
  return calls;
}

void RunHeldCalls() {
  if (CActionHold::IsHeld()) return;
  std::vector<std::function<void()>> calls;
  calls.swap(HeldCalls());
  for (auto& call : calls) call();
}

// RunExternal's show modes: 1 maximised, 2 minimised, anything else normal.
constexpr int kShowNormal = 0;

// Commands the performer posts.
enum : int32_t {
  kCmdContents = 32899,
  kCmdFirstPage = 32906,
  kCmdNextPage = 32907,
  kCmdPreviousPage = 32908,
  kCmdLastPage = 32909,
  kCmdIndex = 32938,
  kCmdBookmarks = 33048,
  kCmdPrintPage = 34041,
  kCmdPrintBook = 34042,
  kCmdPrintCourse = 34043,
  kCmdFileOpen = 57601,
  kCmdFileClose = 57602,
  kCmdAppExit = 57665,
};

// Jump kinds of the view's queue.
enum : int32_t { kJumpTo = 0, kJumpAndReturn = 1, kJumpBack = 14, kJumpToTest = 260 };
// A test jump limits Next and Previous to the test.
constexpr int32_t kTestScope = 4;

// The popup text window: 250 by 150 pixels at (155, 130) of the view.
const CRect kPopupRect(155, 130, 405, 280);
// The hidden window that carries an audio player.
const CRect kAudioRect(10, 10, 10, 10);
// The video window before it takes the video's own size.
const CRect kVideoRect(10, 10, 300, 300);
// Child, clip-siblings and a sizing border.
constexpr uint32_t kVideoStyle = 0x44040000u;

}  // namespace

// ----- CMemoryBuffer ----------------------------------------------------------------------------

CMemoryBuffer& CMemoryBuffer::operator=(const CMemoryBuffer& other) {
  if (this != &other) SetData(other.GetData(), other.GetSize());
  return *this;
}

void CMemoryBuffer::SetData(const void* data, uint32_t size) {
  Free();
  if (!data || size == 0) return;
  m_pData = std::make_unique<uint8_t[]>(size);
  std::memcpy(m_pData.get(), data, size);
  m_nSize = size;
}

void CMemoryBuffer::Free() {
  m_pData.reset();
  m_nSize = 0;
}

// ----- The table of actions ---------------------------------------------------------------------

const ActionTableEntry ActionTable[] = {
    {256, "Go to first page.", "Navigation"},
    {257, "Go to previous page.", "Navigation"},
    {258, "Go to next page.", "Navigation"},
    {259, "Go to last page.", "Navigation"},
    {0, "Jump to a page", "Navigation"},
    {1, "Jump to a page and return", "Navigation"},
    {4, "Play audio file", "Media"},
    {3, "Play audio with controls", "Media"},
    {8, "Display an image", "Media"},
    {5, "Play a video", "Media"},
    {13, "Play video from the system's video player", "Media"},
    {15, "Display index dialog", "Course Functions"},
    {517, "Open a course", "Course Functions"},
    {20, "Open a specific course", "Course Functions"},
    {515, "Close current book", "Course Functions"},
    {512, "Exit Halvenworks", "Course Functions"},
    {513, "Open table of contents", "Course Functions"},
    {518, "Open bookmark dialog", "Course Functions"},
    {16, "Print current page", "Course Functions"},
    {2, "Display a popup text window", "Text"},
    {10, "Display an extended text window", "Text"},
    {516, "Link to an answer", "Testing"},
    {260, "Jump to a test and return", "Testing"},
    {-2, "Do nothing", "General"},
    {6, "Open external document/application", "General"},
    {12, "Open internal document using another program", "General"},
    {21, "Jump to web site or send email", "Web"},
    {-1, nullptr, nullptr},
};

ActionPlayers& GetActionPlayers() {
  static ActionPlayers players;
  return players;
}

// ----- The record -------------------------------------------------------------------------------

CAction::CAction() : m_guid(1) {}

CAction::~CAction() {
  *m_alive = false;
  Stop();
  DestroyPlayers();
  // An action whose owner lost its view cannot stop; it must not stay counted.
  SetActive(0);
}

CAction& CAction::operator=(const CAction& other) {
  if (this == &other) return *this;
  m_guid = other.m_guid;
  m_nActionId = other.m_nActionId;
  m_nStartTick = other.m_nStartTick;
  m_nDuration = other.m_nDuration;
  m_nResetTick = other.m_nResetTick;
  m_strMedia = other.m_strMedia;
  m_strTarget = other.m_strTarget;
  m_strExtra = other.m_strExtra;
  m_nBookId = other.m_nBookId;
  m_guidTarget = other.m_guidTarget;
  m_strNavObject = other.m_strNavObject;
  m_nScope = other.m_nScope;
  m_strLinkQuestion = other.m_strLinkQuestion;
  m_strLinkAnswer = other.m_strLinkAnswer;
  m_text = other.m_text;
  m_pView = other.m_pView;
  m_pParentWnd = other.m_pParentWnd;
  m_pCourseFile = other.m_pCourseFile;
  m_bVideoReady = other.m_bVideoReady;
  m_nTickDepth = other.m_nTickDepth;
  m_nTickCount = other.m_nTickCount;
  m_nRunCount = other.m_nRunCount;
  m_bExecuted = other.m_bExecuted;
  SetActive(other.m_bRunning);
  return *this;
}

void CAction::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  int32_t parts[4];
  if (save) {
    chunk->SetInt(kActionVarFunction, m_nActionId);
    chunk->SetInt(kActionVarStart, m_nStartTick);
    chunk->SetInt(kActionVarDuration, m_nDuration);
    chunk->SetInt(kActionVarReset, m_nResetTick);
    chunk->SetString(kActionVarMedia, m_strMedia);
    chunk->SetString(kActionVarTarget, m_strTarget);
    chunk->SetInt(kActionVarBookId, m_nBookId);
    chunk->SetInt(kActionVarScope, m_nScope);
    chunk->SetString(kActionVarNavObject, m_strNavObject);
    chunk->SetString(kActionVarLinkQuestion, m_strLinkQuestion);
    chunk->SetString(kActionVarLinkAnswer, m_strLinkAnswer);
    chunk->SetString(kActionVarExtra, m_strExtra);
    m_guidTarget.GetAsInts(parts[0], parts[1], parts[2], parts[3]);
    for (int i = 0; i < 4; ++i) chunk->SetInt(kActionTargetGuidVars[i], parts[i]);
    m_guid.GetAsInts(parts[0], parts[1], parts[2], parts[3]);
    for (int i = 0; i < 4; ++i) chunk->SetInt(kActionGuidVars[i], parts[i]);
    // An empty document leaves a stored one alone.
    if (m_text.GetData() && m_text.GetSize())
      chunk->SetCharArray(kActionVarText, static_cast<int32_t>(m_text.GetSize()), m_text.GetData());
    return;
  }
  for (auto [id, field] : {std::pair{kActionVarFunction, &m_nActionId}, std::pair{kActionVarStart, &m_nStartTick},
                           std::pair{kActionVarDuration, &m_nDuration}, std::pair{kActionVarReset, &m_nResetTick},
                           std::pair{kActionVarBookId, &m_nBookId}, std::pair{kActionVarScope, &m_nScope}})
    chunk->GetInt(id, *field);
  m_strMedia = chunk->GetString(kActionVarMedia);
  m_strTarget = chunk->GetString(kActionVarTarget);
  m_strNavObject = chunk->GetString(kActionVarNavObject);
  m_guidTarget.GetAsInts(parts[0], parts[1], parts[2], parts[3]);
  for (int i = 0; i < 4; ++i) chunk->GetInt(kActionTargetGuidVars[i], parts[i]);
  m_guidTarget.SetFromInts(parts[0], parts[1], parts[2], parts[3]);
  m_guid.GetAsInts(parts[0], parts[1], parts[2], parts[3]);
  for (int i = 0; i < 4; ++i) chunk->GetInt(kActionGuidVars[i], parts[i]);
  m_guid.SetFromInts(parts[0], parts[1], parts[2], parts[3]);
  // Every action read from a course has an identity: a hypertext link finds its action by it.
  if (m_guid == CGuid()) m_guid.Create();
  m_strLinkQuestion = chunk->GetString(kActionVarLinkQuestion);
  m_strLinkAnswer = chunk->GetString(kActionVarLinkAnswer);
  m_strExtra = chunk->GetString(kActionVarExtra);
  int32_t size = 0;
  const uint8_t* data = nullptr;
  if (chunk->GetCharArray(kActionVarText, &size, &data) && data && size >= 0)
    m_text.SetData(data, static_cast<uint32_t>(size));
}

const char* CAction::GetDescription() const {
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row)
    if (row->id == m_nActionId) return row->description;
  return ActionTable[0].description;
}

int32_t CAction::GetCapabilities(int32_t mask) const {
  int32_t caps = 0;
  switch (m_nActionId) {
    case 2: case 4: case 5:
      caps = kActionCanStart | kActionHasDuration | kActionCanReset;
      break;
    case 0: case 1: case 3: case 6: case 8: case 10: case 12: case 16: case 20: case 21: case 22: case 23:
    case 256: case 257: case 258: case 259: case 512: case 514: case 515:
      caps = kActionCanStart;
      break;
    default: break;
  }
  return caps & mask;
}

int32_t CAction::GetMediaKind() const {
  switch (m_nActionId) {
    case kActionImage: return kMediaImage;
    case kActionAudioDialog: case kActionAudio: return kMediaAudio;
    case kActionVideo: case kActionSystemVideo: return kMediaVideo;
    case kActionInternalDocument: return kMediaDocument;
    default: return kMediaNone;
  }
}

BOOL CAction::IsTextAction() const {
  return m_nActionId == kActionPopupText || m_nActionId == kActionExtendedText ? 1 : 0;
}

void CAction::SetActive(BOOL state) {
  if (state == 1) {
    if (m_bRunning) return;
    m_bRunning = 1;
    m_bCounted = m_bHoldsOthers != 0;
    if (m_bCounted) ++g_runningActions;
    return;
  }
  if (!m_bRunning) return;
  m_bRunning = 0;
  if (m_bCounted && g_runningActions > 0) --g_runningActions;
  m_bCounted = false;
}

int32_t CAction::GetActiveCount() { return g_runningActions; }

void CAction::ResetTicks() {
  m_nTickDepth = 0;
  m_nTickCount = 0;
}

std::string CAction::GetTargetPageTitle() const {
  CNavObjBase* book = m_pView ? m_pView->FindBook(m_nBookId) : nullptr;
  if (!book) return {};
  const int32_t index = book->FindPage(m_nBookId, m_guidTarget);
  return index < 0 ? std::string() : book->GetPageTitle(index);
}

// ----- Performing -------------------------------------------------------------------------------

namespace {

// A player whose maker nobody installed: the action cannot be performed.
bool MissingPlayer(const char* player, int32_t actionId) {
  Trace("CAction: no %s player is installed; action %d is not performed", player, actionId);
  return false;
}

}  // namespace

BOOL CAction::Execute() {
  m_bExecuted = 1;
  if (m_bRunning) {
    // A second click on a running action ends it; that is no failure worth a message.
    Stop();
    return 0;
  }
  SetActive(1);
  ++m_nRunCount;
  bool performed = false;
  if (m_pView && m_pParentWnd) {
    const std::shared_ptr<const bool> alive = Alive();
    performed = Perform();
    if (!*alive) return performed ? 1 : 0;
    // Only the popup text, audio and video keep running; they end themselves when they fail.
    if (m_nActionId != kActionPopupText && m_nActionId != kActionAudio && m_nActionId != kActionVideo) SetActive(0);
  } else {
    SetActive(0);
  }
  if (performed) return 1;
  AppMessageBox(kMsgFile + 1, "Can't Perform Action", platform::kMbIconStop);
  return 0;
}

bool CAction::Perform() {
  CModelView& view = *m_pView;
  ActionPlayers& players = GetActionPlayers();
  switch (m_nActionId) {
    case kActionJump:
      view.QueueJump(kJumpTo, m_guidTarget, m_strNavObject, m_nBookId, 0);
      view.PostQueuedJump();
      return true;
    case kActionJumpAndReturn:
      view.QueueJump(kJumpAndReturn, m_guidTarget, m_strNavObject, m_nBookId, m_nScope);
      view.PostQueuedJump();
      return true;
    case kActionReturn:
      view.QueueJump(kJumpBack, m_guidTarget, std::string(), -1, 0);
      view.PostQueuedJump();
      return true;
    case kActionTest:
      if (view.IsTestRunning()) {
        AppMessageBox(kMsgFile + 2, "Can't start a test from within a test.", platform::kMbIconStop);
        return true;
      }
      view.QueueJump(kJumpToTest, m_guidTarget, m_strNavObject, -1, kTestScope);
      view.PostQueuedJump();
      return true;
    case kActionPopupText:
      return ShowPopup();
    case kActionAudioDialog:
      if (!HasWaveOutDevice()) return true;
      if (!players.audioPlayback) return MissingPlayer("Audio Playback", m_nActionId);
      players.audioPlayback(m_pParentWnd, m_strMedia, m_pCourseFile);
      return true;
    case kActionAudio:
      if (!HasWaveOutDevice()) {
        SetActive(0);
        return true;
      }
      return PlayAudio();
    case kActionVideo:
      return PlayVideo();
    case kActionExternal:
    case kActionWeb:
      return OpenExternal();
    case kActionImage:
      if (!players.imageViewer) return MissingPlayer("Image Viewer", m_nActionId);
      players.imageViewer(m_strMedia, m_pCourseFile);
      return true;
    case kActionExtendedText:
      if (!players.extendedText) return MissingPlayer("Extended Text", m_nActionId);
      players.extendedText(m_text);
      return true;
    case kActionInternalDocument:
    case kActionSystemVideo:
      return OpenInternalDocument();
    case kActionIndex: view.PostViewCommand(kCmdIndex); return true;
    case kActionPrintPage: view.PostViewCommand(kCmdPrintPage); return true;
    case kActionPrintBook: view.PostViewCommand(kCmdPrintBook); return true;
    case kActionPrintCourse: view.PostViewCommand(kCmdPrintCourse); return true;
    case kActionOpenCourseFile: return OpenCourseFile();
    case kActionFirstPage: view.PostViewCommand(kCmdFirstPage); return true;
    case kActionPreviousPage: view.PostViewCommand(kCmdPreviousPage); return true;
    case kActionNextPage: view.PostViewCommand(kCmdNextPage); return true;
    case kActionLastPage: view.PostViewCommand(kCmdLastPage); return true;
    case kActionExit: return EndTestThenPost(kCmdAppExit);
    case kActionContents: view.PostViewCommand(kCmdContents); return true;
    case kActionCloseBook: return EndTestThenPost(kCmdFileClose);
    case kActionSelectAnswer: view.SelectAnswer(m_strLinkQuestion, m_strLinkAnswer); return true;
    case kActionOpenCourse: return EndTestThenPost(kCmdFileOpen);
    case kActionBookmarks: view.PostViewCommand(kCmdBookmarks); return true;
    case kActionUndefined:
      AppMessageBox(kMsgFile + 3, "Undefined Action", platform::kMbIconStop);
      return false;
    default:
      // 514, -2 and the ids without a case end at once.
      return true;
  }
}

bool CAction::EndTestThenPost(int32_t command) {
  // Ending the test deletes the page that owns this action: from here on only copies are used.
  CModelView* view = m_pView;
  const std::shared_ptr<const bool> alive = Alive();
  if (view->QueryEndTest() != 1 || !*alive) return true;
  view->EndTestThen([view, command] { view->PostFrameCommand(command); });
  return true;
}

bool CAction::ShowPopup() {
  auto& make = GetActionPlayers().popup;
  if (!make) {
    SetActive(0);
    return MissingPlayer("popup text", m_nActionId);
  }
  std::unique_ptr<CPopupTextWindow> popup = make();
  if (!popup || !popup->Create(m_pView, kPopupRect, NextChildId(), m_text)) {
    SetActive(0);
    return false;
  }
  // The note may cover what opened it; a click on it then stands for the second click there.
  popup->onClicked = [this, alive = Alive(), wnd = popup.get()] {
    if (*alive && m_bRunning && m_pPopupWnd.get() == wnd) Execute();
  };
  m_pPopupWnd = std::move(popup);
  return true;
}

bool CAction::PlayAudio() {
  ActionPlayers& players = GetActionPlayers();
  if (ascii::Upper(GetPathExtension(m_strMedia)) == ".MID") {
    if (m_pMidiWnd) return true;
    // Music that is not inside the course plays from the name it was stored under.
    std::string path;
    if (!m_pView->ExtractMediaToCache(m_strMedia, path)) path = platform::CourseTextToFileName(m_strMedia);
    if (!players.midi) {
      SetActive(0);
      return MissingPlayer("MIDI", m_nActionId);
    }
    std::unique_ptr<CMidiWnd> midi = players.midi();
    if (!midi) {
      SetActive(0);
      return false;
    }
    if (!midi->Create(m_pParentWnd, kAudioRect, NextChildId())) {
      SetActive(0);
      return true;
    }
    midi->PlayFile(path);
    midi->Play();
    m_pMidiWnd = std::move(midi);
    return true;
  }
  if (m_pWaveWnd) return true;
  if (!players.wave) {
    SetActive(0);
    return MissingPlayer("wave", m_nActionId);
  }
  std::unique_ptr<CWave> wave = players.wave(m_pCourseFile);
  if (!wave) {
    SetActive(0);
    return false;
  }
  // A file the player cannot open is reported by the player itself.
  if (!wave->Create(m_pParentWnd, kAudioRect, NextChildId()) || wave->OpenFile(m_strMedia) != 0) {
    SetActive(0);
    return true;
  }
  wave->Play();
  // A format no device plays opens none (the player has said so): the action ends here, and its
  // player goes with it rather than living on to the next tick, where a player opened meanwhile
  // (Audio Playback) would find it and call the device busy.
  if (!wave->IsOpen()) {
    SetActive(0);
    return true;
  }
  m_pWaveWnd = std::move(wave);
  return true;
}

bool CAction::PlayVideo() {
  m_bVideoReady = 0;
  std::unique_ptr<CVideoWnd> video = MakeVideo(m_pView);
  bool created = false;
  if (video) {
    video->m_bPaletteBackground = 1;
    video->m_bPlayBar = 0;
    video->m_pNotifyWindow = m_pParentWnd;
    video->SetView(m_pView);
    video->SetCourseFile(m_pCourseFile);
    created = video->Create(kVideoStyle, kVideoRect, NextChildId());
  }
  if (created) {
    // Centred in the view at the clip's own size; a clip whose container tells its size only with
    // the first picture is centred again when it arrives.
    CVideoWnd* shown = video.get();
    CModelView* view = m_pView;
    const auto centre = [shown, view] {
      const CRect source = shown->GetSourceRect();
      const CRect client = view->GetClientRect();
      const int32_t left = client.left + (client.Width() - source.right) / 2;
      const int32_t top = client.top + (client.Height() - source.bottom) / 2;
      shown->MoveWindow(CRect(left, top, left + source.right, top + source.bottom));
    };
    video->m_onSourceKnown = centre;
    video->OpenFile(m_strMedia);
    centre();
    video->SetWindowPos(ZOrder::Top);
    video->ShowWindow(SW_SHOW);
    video->Play();
    m_pVideoWnd = std::move(video);
  } else {
    AppMessageBox(kMsgFile + 4, "Can't create or open video window.", platform::kMbIconStop);
    SetActive(0);
  }
  m_bVideoReady = 1;
  return true;
}

bool CAction::OpenExternal() {
  const std::string course = m_pView->GetCoursePath();
  const ActionTargetFound found = FindActionTarget(course, m_strTarget, ActionTargetUse::kDocument);
  switch (found.kind) {
    case ActionTargetFound::kAddress: RunExternal(found.path.c_str(), kShowNormal); break;
    case ActionTargetFound::kFile: {
      // The opener may hand the file to a program already running in another folder.
      std::error_code ec;
      const std::filesystem::path whole = std::filesystem::absolute(found.path, ec).lexically_normal();
      OpenDocument(ec ? found.path.c_str() : whole.c_str(), kShowNormal);
      break;
    }
    case ActionTargetFound::kMissing:
      // The runner says what it could not find; without a course there is nowhere else to look.
      if (!course.empty()) RunExternal(found.path.c_str(), kShowNormal);
      break;
  }
  return true;
}

bool CAction::OpenInternalDocument() {
  std::string path;
  if (!m_pView->ExtractMediaToCache(m_strMedia, path)) return false;
  // The cache goes with the course, while the desktop's program may open the file only later,
  // and save it long after: it gets a copy of its own (the cached one when none can be made).
  std::string handed;
  OpenDocument(HandAwayCopy(path, &handed) ? handed.c_str() : path.c_str(), kShowNormal);
  return true;
}

bool CAction::OpenCourseFile() {
  // Found before anything closes: a target that is no course file leaves the open course as it is.
  const ActionTargetFound found =
      FindActionTarget(m_pView->GetCoursePath(), m_strTarget, ActionTargetUse::kCourseFile);
  if (found.kind != ActionTargetFound::kFile) {
    // Said once, as opening a missing course says it; the open course stays.
    AppMessageBox(kMsgFile + 5, "File Not Found.", platform::kMbIconStop);
    return true;
  }
  // Ending the test deletes the page that owns this action: from here on only copies are used.
  CModelView* view = m_pView;
  const std::shared_ptr<const bool> alive = Alive();
  if (view->QueryEndTest() != 1 || !*alive) return true;
  view->EndTestThen([view, path = found.path] {
    view->PostFrameCommand(kCmdFileClose);
    view->SetPendingCourse(path);
    view->PostFrameCommand(kCmdFileOpen);
  });
  return true;
}

void CAction::DestroyPlayers() {
  m_pPopupWnd.reset();
  m_pWaveWnd.reset();
  m_pMidiWnd.reset();
  if (m_pVideoWnd) m_pVideoWnd->Stop();
  m_pVideoWnd.reset();
}

BOOL CAction::Stop() {
  if (!m_bRunning) return 1;
  if (!m_pView) return 0;
  switch (m_nActionId) {
    case kActionPopupText:
      m_pPopupWnd.reset();
      break;
    case kActionAudio:
      m_pWaveWnd.reset();
      m_pMidiWnd.reset();
      break;
    case kActionVideo:
      if (m_pVideoWnd) m_pVideoWnd->Stop();
      m_pVideoWnd.reset();
      m_bVideoReady = 1;
      break;
    default: break;
  }
  SetActive(0);
  return m_nActionId == kActionUndefined ? 0 : 1;
}

namespace {

// The tick a timed action ends at; one past the largest count is never reached.
int64_t EndTick(int32_t start, int32_t duration) { return int64_t{start} + duration; }

}  // namespace

void CAction::OnTick() {
  const std::shared_ptr<const bool> alive = Alive();
  ++m_nTickDepth;
  // A tick inside another (a modal dialog of the action lets timers through) does nothing; while
  // any counted action runs the counts of all the others stand still, and while a dialog or a box
  // holds them, all.
  const bool counted = m_nTickDepth == 1 && !CActionHold::IsHeld() && (g_runningActions <= 0 || m_bRunning);
  const int32_t caps = GetCapabilities(-1);
  if (counted && (caps & kActionCanStart)) {
    const bool duration = (caps & kActionHasDuration) != 0;
    const bool reset = (caps & kActionCanReset) != 0;
    if (m_nActionId == kActionAudio || m_nActionId == kActionVideo) {
      if (m_bRunning) {
        if (m_pWaveWnd && !m_pWaveWnd->IsOpen()) Stop();
        if (m_pMidiWnd && !m_pMidiWnd->IsOpen()) Stop();
      }
      if (m_nStartTick >= 0 && m_nTickCount == m_nStartTick) {
        auto& sequencerOpen = GetActionPlayers().midiSequencerOpen;
        // Music still playing (another page's, say) holds the start back a tick at a time.
        if ((sequencerOpen && sequencerOpen()) || m_bRunning)
          --m_nTickCount;
        else if (!m_bExecuted)
          Execute();
        if (!*alive) return;
      }
      if (m_bRunning && duration && m_nDuration >= 0 && m_nTickCount == EndTick(m_nStartTick, m_nDuration)) Stop();
    } else {
      if (m_nStartTick >= 0 && m_nTickCount == m_nStartTick && !m_bExecuted) {
        Execute();
        if (!*alive) return;
      }
      if (m_bRunning && duration && m_nDuration >= 0 &&
          m_nTickCount >= EndTick(std::max(m_nStartTick, 0), m_nDuration)) {
        Stop();
        m_nTickCount = -1;
      }
    }
    if (m_nResetTick >= 0 && reset && m_nTickCount == m_nResetTick) {
      m_nTickCount = -1;
      Stop();
      m_bExecuted = 0;
    }
    // The largest count is 68 years of ticks: there it stands.
    if (m_nTickCount < std::numeric_limits<int32_t>::max()) ++m_nTickCount;
  }
  --m_nTickDepth;
}

void CAction::CheckFinished() {
  // A clip still being copied out of the course has not started yet: its window stands still
  // because nothing is open in it, not because it played to its end.
  if (m_pVideoWnd && m_pVideoWnd->IsMediaPending()) return;
  if (m_bVideoReady == 1 && (!m_pVideoWnd || m_pVideoWnd->IsPlaying() != 1)) Stop();
}

int CAction::Edit(int mode, int flag, int page1, int page2, int page3, int page4, int page5, int page6, int page7,
                  int page8, int page9) {
  (void)mode, (void)flag, (void)page1, (void)page2, (void)page3, (void)page4, (void)page5, (void)page6,
      (void)page7, (void)page8, (void)page9;
  return IDCANCEL;
}

// The player never exports pages; the hooks stay idle.
void CAction::ExportHtml(CFile* file, const std::string& name, const std::string& prefix, int flags) {
  (void)file, (void)name, (void)prefix, (void)flags;
}

void CAction::ExportHtmlScript(CFile* file, const std::string& name, const std::string& prefix) {
  (void)file, (void)name, (void)prefix;
}

void CAction::WriteHtmlHref(CFile* file, const std::string& name) const {
  CHtmlLine line;
  if (m_nStartTick == 0 && m_nDuration == -1 && m_nResetTick == -1)
    line.Format("              Javascript:%s();", name.c_str());
  else if (m_nStartTick >= 0)
    line.Format("              Javascript:%sInit();", name.c_str());
  else
    return;
  line.WriteLine(file);
}

CActionHold::CActionHold() { ++g_holds; }

CActionHold::~CActionHold() {
  if (--g_holds > 0) return;
  g_holds = 0;
  RunHeldCalls();
}

// Every box and dialog the window layer shows holds as a hold taken by hand does: each goes through
// the platform's one modal road, so none, whenever it was added, needs a hold of its own. A hold is
// taken by hand only where the steps around a dialog must be held too.
bool CActionHold::IsHeld() { return g_holds > 0 || platform::IsModalUp(); }

void CActionHold::WhenReleased(std::function<void()> call) {
  if (!call) return;
  if (!IsHeld()) {
    call();
    return;
  }
  // The last box to go lets the calls go too, when no hold by hand is left.
  platform::SetModalEndedHandler(&RunHeldCalls);
  HeldCalls().push_back(std::move(call));
}
