#pragma once
// The action: the one thing that happens when a learner clicks a function button, a hotspot or a
// hypertext link, when a question hands out its feedback, or when the owner's one-second timer
// reaches the action's start tick. Every owner embeds one CAction, keeps it in its own data chunk
// (UpdateDataChunk) and hands it to the performer (Execute, Stop, OnTick, CheckFinished) when
// it fires. Most actions hand their work to the view as a posted command or a queued jump and
// end at once; the popup text, audio and video actions keep a player of their own and run until
// they end or are stopped. The players come from the makers of ActionPlayers.h.
//
// User-interface thread only: the running count below is process-wide and unguarded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "storage/Guid.h"

class CDataChunk;
class CFile;
class CMidiWnd;
class CModelView;
class CPageObject;
class CPmtFile;
class CPopupTextWindow;
class CVideoWnd;
class CWave;

// An owned heap block and its size; both 0 when empty. An action keeps its rich text in one.
class CMemoryBuffer {
 public:
  CMemoryBuffer() = default;
  CMemoryBuffer(const CMemoryBuffer& other) { *this = other; }
  CMemoryBuffer& operator=(const CMemoryBuffer& other);
  ~CMemoryBuffer() { Free(); }

  // Releases the own block, then copies size bytes (nothing for a null pointer or size 0).
  void SetData(const void* data, uint32_t size);
  void Free();
  const uint8_t* GetData() const { return m_pData.get(); }
  uint32_t GetSize() const { return m_nSize; }

 private:
  std::unique_ptr<uint8_t[]> m_pData;
  uint32_t m_nSize = 0;
};

// One row of the table of actions.
struct ActionTableEntry {
  int32_t id;
  const char* description;
  const char* category;
};
// The 27 actions an author chooses from, ended by a row with id -1.
extern const ActionTableEntry ActionTable[];

// Chunk variables of an action, in the owner's chunk (or a sub-chunk of it).
enum : int32_t {
  kActionVarFunction = 14000,
  kActionVarStart = 14001,
  kActionVarDuration = 14002,
  kActionVarReset = 14003,
  kActionVarMedia = 25,
  kActionVarTarget = 14012,
  kActionVarBookId = 14004,
  kActionVarScope = 14009,
  kActionVarNavObject = 14008,
  kActionVarLinkQuestion = 14010,
  kActionVarLinkAnswer = 14011,
  kActionVarExtra = 14020,
  kActionVarText = 1401,
};
// The four parts of the target page GUID and of the action's own GUID, first to fourth.
inline constexpr int32_t kActionTargetGuidVars[4] = {14005, 14006, 14013, 14014};
inline constexpr int32_t kActionGuidVars[4] = {14015, 14016, 14017, 14018};

// Action ids the performer knows by name.
enum : int32_t {
  kActionUndefined = -1,
  kActionNothing = -2,
  kActionJump = 0,
  kActionJumpAndReturn = 1,
  kActionPopupText = 2,
  kActionAudioDialog = 3,
  kActionAudio = 4,
  kActionVideo = 5,
  kActionExternal = 6,
  kActionImage = 8,
  kActionExtendedText = 10,
  kActionInternalDocument = 12,
  kActionSystemVideo = 13,
  kActionReturn = 14,
  kActionIndex = 15,
  kActionPrintPage = 16,
  kActionPrintBook = 17,
  kActionPrintCourse = 18,
  kActionOpenCourseFile = 20,
  kActionWeb = 21,
  kActionFirstPage = 256,
  kActionPreviousPage = 257,
  kActionNextPage = 258,
  kActionLastPage = 259,
  kActionTest = 260,
  kActionExit = 512,
  kActionContents = 513,
  kActionEnd = 514,
  kActionCloseBook = 515,
  kActionSelectAnswer = 516,
  kActionOpenCourse = 517,
  kActionBookmarks = 518,
};

// Timing capability bits (GetCapabilities).
enum : int32_t { kActionCanStart = 1, kActionHasDuration = 2, kActionCanReset = 4 };
// Media kinds (GetMediaKind).
enum : int32_t { kMediaNone = 0, kMediaImage = 1, kMediaAudio = 2, kMediaVideo = 3, kMediaDocument = 5 };

class CAction {
 public:
  // Id -2 (do nothing), no start, duration or reset tick, no jump target and a fresh GUID.
  CAction();
  // Stops a running action; its players go with it.
  ~CAction();
  CAction(const CAction&) = delete;
  // Copies the record (texts by value, the text buffer deeply). Players are never shared:
  // the target keeps its own and owners copy only idle actions. The running mark follows the
  // source through SetActive, so the running count stays right.
  CAction& operator=(const CAction& other);

  // 1 writes the action's variables into the chunk, 0 reads them back; no chunk, nothing.
  void UpdateDataChunk(BOOL save, CDataChunk* chunk);

  // The table's description of the id; an id the table does not list gives its first row's.
  const char* GetDescription() const;
  // The capability bits of the id, and-ed with mask (-1 for all).
  int32_t GetCapabilities(int32_t mask) const;
  BOOL HasDuration() const { return (GetCapabilities(-1) & kActionHasDuration) ? 1 : 0; }
  BOOL CanReset() const { return (GetCapabilities(-1) & kActionCanReset) ? 1 : 0; }
  int32_t GetMediaKind() const;
  BOOL IsTextAction() const;
  // The running mark and the process-wide running count move together, here only; an action
  // that holds no others runs without being counted.
  void SetActive(BOOL state);
  // 1 (the default): while the action runs it is counted, and the count holds every idle action
  // where it stands and keeps an answer's next action waiting. A hypertext link's action holds no
  // others: it runs until the learner ends it, and the page's timed actions go on meanwhile.
  // Read when the action starts.
  void SetHoldsOthers(BOOL holds) { m_bHoldsOthers = holds; }
  static int32_t GetActiveCount();
  void ResetTicks();
  // The title of the jump target; empty when the view, the book or the page is missing.
  std::string GetTargetPageTitle() const;

  // Performs the action: 1 when performed or started, 0 when it cannot be (reported with "Can't
  // Perform Action") or when the call stopped the running action (silently).
  BOOL Execute();
  // Ends a running action and its player: 1, or 0 without a view or for id -1.
  BOOL Stop();
  // One tick of the owner's timer: starts, stops and re-arms the action at its ticks.
  void OnTick();
  // A player told the owner that media ended: stops the action unless its video still plays or
  // still waits for its clip's copy out of the course.
  void CheckFinished();
  // The action editor (a mode, a flag and nine flags of the editor's pages); the player has
  // none, so it is always cancelled (2) and nothing changes.
  int Edit(int mode, int flag, int page1, int page2, int page3, int page4, int page5, int page6, int page7,
           int page8, int page9);
  // Hooks of the page HTML export, which the player never runs: idle.
  void ExportHtml(CFile* file, const std::string& name, const std::string& prefix, int flags);
  void ExportHtmlScript(CFile* file, const std::string& name, const std::string& prefix);
  // The link of an HTML anchor that starts the action's script; nothing for an action that
  // never starts by itself.
  void WriteHtmlHref(CFile* file, const std::string& name) const;

  // False once the action is destroyed. A modal viewer lets posted commands run, and one of
  // them may replace the page and with it the action's owner while Execute waits; callers keep
  // this to know whether they may still touch the action (or its owner) afterwards.
  std::shared_ptr<const bool> Alive() const { return m_alive; }

  BOOL IsRunning() const { return m_bRunning; }
  BOOL IsExecuted() const { return m_bExecuted; }
  BOOL IsVideoReady() const { return m_bVideoReady; }
  int32_t GetTickDepth() const { return m_nTickDepth; }
  int32_t GetTickCount() const { return m_nTickCount; }
  int32_t GetRunCount() const { return m_nRunCount; }
  // Owners that perform an action once per event set it back to 0 so that it may run again.
  void SetRunCount(int32_t count) { m_nRunCount = count; }
  CVideoWnd* GetVideoWnd() const { return m_pVideoWnd.get(); }
  CWave* GetWaveWnd() const { return m_pWaveWnd.get(); }
  CMidiWnd* GetMidiWnd() const { return m_pMidiWnd.get(); }
  CPopupTextWindow* GetPopupWnd() const { return m_pPopupWnd.get(); }

  CGuid m_guid;
  int32_t m_nActionId = kActionNothing;
  int32_t m_nStartTick = -1;
  int32_t m_nDuration = -1;
  int32_t m_nResetTick = -1;
  std::string m_strMedia;
  // The document, program or address of actions 6 and 21; the course file of action 20.
  std::string m_strTarget;
  // Stored and loaded; no action reads it.
  std::string m_strExtra;
  int32_t m_nBookId = -1;
  CGuid m_guidTarget;
  // The navigation object handed over with a jump; the test configuration of action 260.
  std::string m_strNavObject;
  // What Next and Previous may reach after a jump and return.
  int32_t m_nScope = 0;
  std::string m_strLinkQuestion;
  std::string m_strLinkAnswer;
  CMemoryBuffer m_text;

  // Set by the owner: the view, the owner itself (players become its children) and the course.
  CModelView* m_pView = nullptr;
  CPageObject* m_pParentWnd = nullptr;
  CPmtFile* m_pCourseFile = nullptr;

 private:
  // Each case of Execute; false when it counts as a failure.
  bool Perform();
  bool PlayAudio();
  bool PlayVideo();
  bool ShowPopup();
  bool OpenExternal();
  bool OpenInternalDocument();
  bool OpenCourseFile();
  bool EndTestThenPost(int32_t command);
  void DestroyPlayers();

  BOOL m_bVideoReady = 1;
  int32_t m_nTickDepth = 0;
  int32_t m_nTickCount = 0;
  int32_t m_nRunCount = 0;
  std::unique_ptr<CVideoWnd> m_pVideoWnd;
  std::unique_ptr<CWave> m_pWaveWnd;
  std::unique_ptr<CMidiWnd> m_pMidiWnd;
  std::unique_ptr<CPopupTextWindow> m_pPopupWnd;
  BOOL m_bRunning = 0;
  BOOL m_bExecuted = 0;
  BOOL m_bHoldsOthers = 1;
  // This run is in the running count.
  bool m_bCounted = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// While one lives, a dialog the learner reads at leisure is up over the page (the table of
// contents, the word index, the bookmarks, printing, the Score window): the counts of every
// action stand still, running ones included, as the counts of idle actions already stand still
// while another runs, so nothing timed turns the page or closes the course under the dialog. The
// counts go on from where they stood when the last hold goes.
class CActionHold {
 public:
  CActionHold();
  ~CActionHold();
  CActionHold(const CActionHold&) = delete;
  CActionHold& operator=(const CActionHold&) = delete;

  static bool IsHeld();
  // For what an action handed over before the dialog opened and that arrives while it is up (a
  // posted command): call runs when the last hold goes, in the order given; at once when nothing
  // holds.
  static void WhenReleased(std::function<void()> call);
};
