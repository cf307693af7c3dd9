#pragma once
// The objects of a page: images (the background image among them), the gradient background
// window, videos, function buttons, rich-text boxes and the question host with its kinds. Each
// is an object of the model that owns its data chunk and keeps its window's state (id,
// rectangle, visibility, text); its window, when the view has a window factory, is made through
// it (PageWindow.h).
//
// The classes below carry the operations the page calls on its objects. Their bodies keep the
// object's chunk and rectangle and do nothing more: the subsystems that show pictures, play
// media, edit rich text and ask questions derive from them and install their own makers in
// GetPageObjectFactories(), so the page creates their objects without knowing them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/GridTracker.h"
#include "foundation/Rect.h"
#include "storage/Action.h"
#include "storage/DataChunk.h"
#include "storage/Guid.h"
#include "storage/PageWindow.h"
#include "storage/Transition.h"

class CCorvaneDoc;
class CModelView;
class CPmtFile;
class CQuestionBase;

// Window messages that the page hands its objects.
enum : uint32_t {
  WM_QUERYNEWPALETTE = 0x030F,
  WM_PALETTECHANGED = 0x0311,
};

// Dialog results.
enum : int { IDOK = 1, IDCANCEL = 2 };

enum class PageObjectKind { kImage, kBackgroundImage, kGradient, kVideo, kFunctionButton, kEditor, kQuestion };

class CPageObject {
 public:
  CPageObject(PageObjectKind kind, CModelView* view);
  virtual ~CPageObject();
  CPageObject(const CPageObject&) = delete;
  CPageObject& operator=(const CPageObject&) = delete;

  PageObjectKind GetKind() const { return m_kind; }
  // The name a placeholder window shows ("Image", "Text Box", "Multiple Choice", ...).
  virtual std::string GetKindName() const;

  CModelView* GetView() const { return m_pView; }
  void SetView(CModelView* view) { m_pView = view; }
  CCorvaneDoc* GetDocument() const { return m_pDocument; }
  void SetDocument(CCorvaneDoc* document) { m_pDocument = document; }
  CPmtFile* GetCourseFile() const { return m_pPmtFile; }
  void SetCourseFile(CPmtFile* pmt) { m_pPmtFile = pmt; }

  // The chunk the object keeps its variables in.
  virtual CDataChunk& GetDataChunk() { return m_chunk; }
  // 1 writes the object into its chunk, 0 reads it back and applies it. Here: the window
  // rectangle in variables 0 to 3 (x, y, width, height); a missing variable keeps its value.
  virtual BOOL UpdateDataChunk(BOOL save);

  // The window. Creation takes the view's window factory; without one the object is headless
  // and creation succeeds. 0 when the factory cannot make the window.
  BOOL CreateObjectWindow(const PageWindowParams& params);
  // The same for a window of that class with no initial text.
  BOOL CreateObjectWindow(const char* className, uint32_t style, const CRect& rect, int32_t id);
  void DestroyWindow();
  bool IsWindowCreated() const { return m_bCreated; }
  CPageWindow* GetPageWindow() const { return m_pWindow.get(); }
  int32_t GetDlgCtrlID() const { return m_nId; }
  const std::string& GetClassName() const { return m_strClassName; }
  uint32_t GetStyle() const { return m_style; }
  const CRect& GetWindowRect() const { return m_rect; }
  void MoveWindow(const CRect& rect, bool repaint = true);
  virtual void ShowWindow(int command);
  bool IsWindowVisible() const { return m_bVisible; }
  void SetWindowPos(ZOrder place);
  void SetWindowText(const std::string& text);
  const std::string& GetWindowText() const { return m_strWindowText; }
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const { return m_bEnabled; }
  void InvalidateWindow(bool erase = true);
  // Hides or shows the windows the object made inside its own.
  void ShowChildWindows(bool show);

  // A window message of the page's palette handling (WM_QUERYNEWPALETTE, WM_PALETTECHANGED).
  virtual void OnPaletteMessage(uint32_t message, uintptr_t changedWindow) { (void)message, (void)changedWindow; }
  // A media player this object was named the notify window of has stopped. Only objects that
  // own an action have anything to check; the others let it pass.
  virtual void OnMediaNotify() {}

  BOOL m_bSelected = 0;
  // 1: realize the palette in the background, 0: in the foreground.
  BOOL m_bPaletteBackground = 0;

 protected:
  // Variables 0 to 3 to and from the stored rectangle.
  void SaveRect(CDataChunk& chunk) const;
  void LoadRect(const CDataChunk& chunk);
  // The rectangle and a file name in variable 25, as the picture and clip objects keep them.
  void UpdateRectAndFileName(BOOL save, std::string& fileName);

  CDataChunk m_chunk;
  CRect m_rect;

 private:
  PageObjectKind m_kind;
  CModelView* m_pView;
  CCorvaneDoc* m_pDocument = nullptr;
  CPmtFile* m_pPmtFile = nullptr;
  std::unique_ptr<CPageWindow> m_pWindow;
  bool m_bCreated = false;
  bool m_bVisible = false;
  bool m_bEnabled = true;
  int32_t m_nId = 0;
  uint32_t m_style = 0;
  std::string m_strClassName;
  std::string m_strWindowText;
};

// ----- Images -----------------------------------------------------------------------------------

class CImage : public CPageObject {
 public:
  // An image page object (chunk "IMAGE"), or the page's background image.
  explicit CImage(CModelView* view, bool background = false);

  virtual BOOL Create(uint32_t style, const CRect& rect, int32_t id);
  // Rectangle 0-3 and the file name 25.
  BOOL UpdateDataChunk(BOOL save) override;
  // Loads the picture named by the file name.
  virtual void ReloadImage() {}
  // Loads a picture file by name.
  virtual BOOL LoadImage(const std::string& name);
  // Stops the timers and releases the picture.
  virtual void CloseImage() {}
  // Lets the user choose another picture (never offered in the player).
  virtual void OnSelect() {}
  // The picture's rectangle; without a picture, the window's size.
  virtual CRect GetImageRect() const;
  virtual void GetImagePalette(BOOL flag) { (void)flag; }
  virtual void SelectImagePalette(int mode, BOOL flag) { (void)mode, (void)flag; }

  std::string m_strFileName;
};

class CGradientWnd : public CPageObject {
 public:
  static constexpr int kFirstVariable = 17001;
  static constexpr int kVariableCount = 6;

  explicit CGradientWnd(CModelView* view);

  // The variables 17001 to 17006.
  BOOL UpdateDataChunk(BOOL save) override;
  // The Background Color dialog; its result (never opened in the player: Cancel).
  virtual int EditProperties() { return IDCANCEL; }
  virtual void CreateGradientPalette(BOOL flag) { (void)flag; }
  virtual void SelectGradientPalette(int mode) { (void)mode; }

  CTransition m_transition;
  // Set by the properties dialog: remove the gradient window.
  BOOL m_bRemove = 0;
  int32_t m_values[kVariableCount] = {};
};

// ----- Video ------------------------------------------------------------------------------------

class CVideoWnd : public CPageObject {
 public:
  // The chunk's own variables, after the rectangle (0-3) and before the file name (25).
  static constexpr int32_t kRepeatVariable = 11010;
  static constexpr int32_t kAutoPlayVariable = 11008;
  static constexpr int32_t kPlayBarVariable = 11003;
  static constexpr int32_t kExternalVariable = 11011;
  static constexpr int32_t kFileVariable = 25;

  // Saves the defaults into the chunk, so that a fresh object's chunk holds them.
  explicit CVideoWnd(CModelView* view);

  virtual BOOL Create(uint32_t style, const CRect& rect, int32_t id);
  // 1 writes the place (read from the window when there is one), the flags and the file name
  // (only when there is one); 0 reads them back in the same order and applies them.
  BOOL UpdateDataChunk(BOOL save) override;
  // What LoadMedia answers while the file is still being copied out of the course.
  static constexpr int kMediaLoadPending = -2;
  // Finds the media file (the course's multimedia cache, the stored name, then the same name
  // beside the course) without waiting for a copy out of the course; once it is known, opens it,
  // moves the window to its stored place and, when the open worked and auto-play is set, plays
  // it. The open result when that happened at once (0 when it opened), else kMediaLoadPending.
  virtual int LoadMedia();
  // Stores the name, then LoadMedia.
  virtual int OpenFile(const std::string& name);
  // Whether LoadMedia still waits for the file's copy out of the course: nothing is open yet, so
  // a video that does not play has not ended either.
  BOOL IsMediaPending() const { return m_pMediaWait ? 1 : 0; }
  // Where LoadMedia finds a stored name, waiting for the copy.
  static std::string FindMediaFile(CModelView* view, const std::string& name);
  // The same without waiting: `found` gets the path once the copy is done (at once when none is
  // needed), and never once `owner` is gone. When the learner gives the copy up, `givenUp` is
  // called instead (none: nobody is told).
  static void FindMediaFileLater(CModelView* view, const std::string& name, std::weak_ptr<const void> owner,
                                 std::function<void(const std::string& path)> found,
                                 std::function<void()> givenUp = nullptr);

  // The media player's side. Without a player nothing opens (non-zero), nothing plays and the
  // media's size cannot be told: (0, 0, 320, 240).
  virtual int OpenMedia(const std::string& path) { (void)path; return -1; }
  virtual CRect GetSourceRect() const { return CRect(0, 0, 320, 240); }
  virtual void Realize() {}
  // Without a player, the flags are only kept for the chunk.
  virtual void SetRepeat(BOOL repeat) { m_bRepeat = repeat; }
  virtual void ShowPlayBar(BOOL show) { m_bPlayBar = show; }
  // Playback. Until a video player derives from this class nothing plays, so there is nothing
  // to start or stop and the video never reports that it is playing.
  virtual void Play() {}
  virtual void Stop() {}
  virtual BOOL IsPlaying() const { return 0; }
  // What happens once LoadMedia has opened the file: an auto-play video plays.
  virtual void OnMediaOpened() {
    if (m_bAutoPlay == 1) Play();
  }

  // The stored place (x, y, width and height, not right and bottom).
  int32_t m_nX = 20;
  int32_t m_nY = 20;
  int32_t m_nWidth = 320;
  int32_t m_nHeight = 250;
  std::string m_strFileName;
  // The caption and sizing frame were taken away by the request to stop and reset.
  BOOL m_bFrameRemoved = 0;
  BOOL m_bDeleteRequested = 0;
  BOOL m_bRepeat = 0;
  BOOL m_bAutoPlay = 0;
  // Whether the play bar shows under the picture.
  BOOL m_bPlayBar = 1;
  // The file stays outside the course; kept in the chunk, not acted on by the player.
  BOOL m_bExternal = 0;
  // The object told (OnMediaNotify) whenever playback has stopped; none: nobody.
  CPageObject* m_pNotifyWindow = nullptr;
  // Called when the player learns the media's picture size after the open (some containers tell
  // it only with the first picture), so that whoever placed the window by it can place it again.
  std::function<void()> m_onSourceKnown;

 private:
  // Opens what LoadMedia found, places the window and starts an auto-play.
  int OpenFoundMedia(const std::string& path);
  // What a copy of the file out of the course waits for: a new load or the object's end drops
  // it, and the copy's report then goes nowhere. None once the copy is done or given up.
  std::shared_ptr<const char> m_pMediaWait;
};

// ----- Function buttons -------------------------------------------------------------------------

class CTrackingButton : public CPageObject {
 public:
  using CPageObject::CPageObject;
  // The latched state.
  virtual void SetChecked(int state) { m_nChecked = state; }
  // Takes the navigation label of the button's action and does nothing with it: the caption the
  // learner sees stays the stored one.
  virtual void SetNavigationLabel(const std::string& label) { (void)label; }

 private:
  int m_nChecked = 0;
};

class CFunctionButton : public CTrackingButton {
 public:
  CFunctionButton(CModelView* view, int32_t actionId, const std::string& mediaFile);

  // Whether the button shows in the player (1, the default) or stays hidden.
  static constexpr int32_t kShowInReaderVariable = 113;
  // The caption (the window text).
  static constexpr int32_t kCaptionVariable = 116;

  virtual void OnCreated() {}
  // The rectangle 0-3; loading also shows or hides the button as variable 113 asks.
  BOOL UpdateDataChunk(BOOL save) override;
  // The action editor (never opened in the player: Cancel).
  virtual int EditAction() { return IDCANCEL; }
  virtual void ApplyFaceStyle() {}
  // Hands "&First", "&PREV", "&NEXT", "&LAST" (the navigation actions 256 to 259) or "O&K" to
  // SetNavigationLabel; the caption stays as it is.
  virtual void SetNavigationCaption();
  // Shows or hides the button and remembers the state; a repeated command does nothing.
  virtual int SetShowState(int command);
  int GetShowState() const { return m_nShowState; }

  // What the button's window passes on: a click performs the action, every tick of timer 1
  // (kTimerId, each kTimerPeriod ms) ticks it unless a tick of this button is still running, and
  // a media notice lets the action see that its video ended.
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriod = 1000;
  void OnClicked();
  void OnTimer();
  void OnMediaNotify() override;
  // The request to stop and reset: the action is stopped and counts from 0 again, and a button
  // hidden in the player hides again.
  void OnStopAndReset();

  std::string m_strCaption;
  CAction m_action;

 private:
  int m_nShowState = SW_HIDE;
  int32_t m_nTimerDepth = 0;
};

// ----- Rich-text boxes --------------------------------------------------------------------------

class CEditor : public CPageObject {
 public:
  // The marker that ends the plain text of a stored document.
  static constexpr char kPlainTextEnd[] = "~`!@#$%^&";
  static constexpr int32_t kDocumentVariable = 1401;
  static constexpr int32_t kTransparentVariable = 15005;

  CEditor(CModelView* view, CPmtFile* pmt);

  virtual BOOL Create(uint32_t style, const CRect& rect, int32_t id);
  // Rectangle 0-3 and the transparent flag 15005.
  virtual BOOL UpdateDataChunk(BOOL save, BOOL flag);
  BOOL UpdateDataChunk(BOOL save) override { return UpdateDataChunk(save, 0); }
  // Shows or hides the box.
  virtual void ShowEditor(int command) { ShowWindow(command); }
  // The whole stored document (variable 1401) as text.
  virtual std::string GetDocumentString();
  virtual void MarkIndexWord(const std::string& word, uint32_t colour, int32_t value) {
    (void)word, (void)colour, (void)value;
  }
  virtual BOOL SpellCheck() { return 0; }
  // Imports an RTF or text file; "Error: Can't import %s" when it cannot.
  virtual BOOL ImportFile(const std::string& name);
  virtual BOOL InsertTextFile(const std::string& name, BOOL flag);

  // The view's text commands reach the box by operation number (0 to 71). The editing kit
  // performs them; until a box has the kit nothing is performed and every command is disabled.
  // Operation 43 never does anything and is always disabled.
  static constexpr int32_t kIdleOperation = 43;
  struct CommandState {
    bool enabled = false;
    bool checked = false;
  };
  // The command's integer result.
  virtual int32_t ExecuteCommand(int32_t operation) {
    (void)operation;
    return 0;
  }
  virtual CommandState UpdateCommandUI(int32_t operation) const {
    (void)operation;
    return {};
  }
  // Turns the selection into a hyperlink once the action editor is confirmed; that editor always
  // cancels in the player, so nothing is made.
  virtual void CreateHyperlink() {}

  BOOL m_bTransparent = 0;
  // The caption the page gives the box ("1", "2 - Selected").
  std::string m_strName;
};

// ----- Question host ----------------------------------------------------------------------------

// The kinds of the question host and what each stores its data under.
enum : int32_t {
  kQuestionMultipleChoice = 0,
  kQuestionFillInBlank = 1,
  kQuestionWebBrowser = 2,
  kQuestionList = 3,
  kQuestionOrdered = 4,
  kQuestionTrueFalse = 5,
  kQuestionMultipleMultiple = 6,
  kQuestionScoreDisplay = 7,
  kQuestionMatching = 8,
  kQuestionStreamingMedia = 9,
  kQuestionWebWidget = 10,
  kQuestionKindCount = 11,
};

struct QuestionKindInfo {
  const char* chunkName;  // "" for the list question, which has no object
  const char* displayName;
  int32_t width;
  int32_t height;
  bool isQuestion;  // scored questions (MC, FIB, ORDER, TF, MMC, MATCH)
};
// The kind's row, or null for a kind outside 0 to 10.
const QuestionKindInfo* GetQuestionKindInfo(int32_t kind);
// The kind that stores its data under the chunk name, -1 for none.
int32_t QuestionKindOfChunk(const std::string& chunkName);

// The object of one kind inside the host: it owns the kind's chunk.
class CQuestionChild {
 public:
  explicit CQuestionChild(int32_t kind);
  virtual ~CQuestionChild();
  int32_t GetKind() const { return m_nKind; }
  // Cleared when the object goes. A message box, a modal loop or an action lets timers and
  // posted commands run, and one of them may replace the page and the question with it: code
  // that waited on one checks this before it touches the question again.
  std::shared_ptr<const bool> Alive() const { return m_alive; }
  CDataChunk& GetDataChunk() { return m_chunk; }
  const CDataChunk& GetDataChunk() const { return m_chunk; }
  // Whether the question is marked hidden.
  virtual BOOL IsHidden() const { return 0; }
  // The question's name (variable 13008); the kind's name for objects that are no questions.
  virtual std::string GetQuestionName() const;
  virtual void SelectAnswerByText(const std::string& answer) { (void)answer; }
  // The answers of the multiple-choice family; the other kinds have none.
  virtual int32_t GetAnswerCount() const { return 0; }
  virtual std::string GetAnswerText(int32_t index, BOOL bare) const {
    (void)index, (void)bare;
    return {};
  }
  virtual std::string GetAnswerScriptName(const std::string& prefix, const std::string& answer) const {
    (void)prefix, (void)answer;
    return {};
  }
  // The course file that the right click's editor works on, given just before it opens. Only
  // the kinds whose editors read or write the course file keep it.
  virtual void SetCourseFile(CPmtFile* courseFile) { (void)courseFile; }
  // After the host moved the chunk: mode 1 saved, any other loaded. Only windows that show the
  // chunk's values have anything to refresh.
  virtual void OnChunkLoaded(int32_t mode) { (void)mode; }

  // The window of the object inside the host's; 0 when it cannot be made. Kinds whose window
  // comes with their own subsystem make nothing here and succeed.
  virtual BOOL CreateChildWindow(CQuestionBase& host) {
    (void)host;
    return 1;
  }
  // 1 writes the object's own variables into its chunk, 0 reads them back. Kinds that keep
  // nothing of their own beside the host's variables have nothing to move.
  virtual BOOL UpdateDataChunk(BOOL save) {
    (void)save;
    return 1;
  }
  // After the host has loaded the chunk and placed itself: the child's window covers `client`
  // (the host's client area). Kinds without a window of their own stay as they are.
  virtual void OnHostLoaded(const CRect& client) { (void)client; }
  // Once a second while the host lives. Only the kinds that count time take it.
  virtual void OnTick() {}
  // A media player that the host was named the notify object of has stopped. Only the kinds
  // that run an answer's actions wait for their clips.
  virtual void OnMediaNotify() {}
  // The right click's property editor; the kinds without one ignore the click.
  virtual void EditProperties() {}
  // Whether the learner confirmed deleting the object in its property editor.
  virtual BOOL IsDeleteRequested() const { return 0; }

  // The page export's parts that a kind adds to the page's HEAD, onLoad and onUnLoad texts, and
  // the files it needs beside the page. Kinds that publish none of them write nothing.
  virtual void ExportHeadHtml(CFile* file) const { (void)file; }
  virtual void ExportOnLoad(CFile* file, const std::string& name) const { (void)file, (void)name; }
  virtual void ExportOnUnload(CFile* file, const std::string& name) const { (void)file, (void)name; }
  virtual void ExportSecondaryFiles(const std::string& outputPath) const { (void)outputPath; }

 protected:
  CDataChunk m_chunk;

 private:
  int32_t m_nKind;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class CQuestionBase : public CPageObject {
 public:
  static constexpr int32_t kQuestionNameVariable = 13008;

  explicit CQuestionBase(CModelView* view);
  ~CQuestionBase() override;

  std::string GetKindName() const override;
  // The child's chunk once there is a child, else the host's own.
  CDataChunk& GetDataChunk() override;

  // Creates the host window, then the child of the kind. Any kind without an object (3
  // included) shows "Undefined Question Type" and leaves the host without a child. The window
  // creation's result.
  virtual BOOL Create(const std::string& className, const std::string& windowName, uint32_t style, const CRect& rect,
                      int32_t id);
  // Copies a loaded chunk into the child's chunk.
  void SetDataChunk(const CDataChunk& chunk);
  void SetDataChunk(CDataChunk&& chunk);
  // The host's rectangle and the child's data; reading clamps the size (negative: 200, below
  // 25: 25, above 1280: 400) and a negative position (10).
  BOOL UpdateDataChunk(BOOL save) override;
  BOOL IsHidden() const { return m_pChild ? m_pChild->IsHidden() : 0; }
  void Redraw(BOOL flag);
  std::string GetQuestionName() const;
  void SelectAnswerByText(const std::string& answer);
  std::string GetAnswerScriptName(const std::string& prefix, const std::string& answer) const;
  // The page export, handed on to the child of the kind that publishes the part.
  void WriteHeadHtml(CFile* file) const;
  void WriteOnLoad(CFile* file, const std::string& name) const;
  void WriteOnUnload(CFile* file, const std::string& name) const;
  void ExportHtmlSecondaryFiles(const std::string& outputPath) const;
  // 1 for the kinds that are scored questions (and for any kind this program does not know), 0
  // for the web, score display, list and widget kinds.
  BOOL IsQuestionKind() const;
  CQuestionChild* GetChild() const { return m_pChild.get(); }
  int32_t GetAnswerCount() const { return m_pChild ? m_pChild->GetAnswerCount() : 0; }
  // The answer's identity text (bare 1), else its text, a tab and the identity text.
  std::string GetAnswerText(int32_t index, BOOL bare) const {
    return m_pChild ? m_pChild->GetAnswerText(index, bare) : std::string();
  }
  // Keeps the frame (0 none, 1 sunken line, 2 raised) and the transparent style; a change of
  // either hides and shows the window so that it repaints.
  void SetTransparent(BOOL transparent, int32_t border);
  BOOL IsTransparent() const { return m_bTransparent; }
  int32_t GetBorder() const { return m_nBorder; }

  // The cursor the host asks for at point (client coordinates): a tracker code (0-7 the sizing
  // cursors of the handles, 8 the move cursor) when the host is trackable and the point is on a
  // handle, or on the host where no child window lies (overChild false); -1 leaves the cursor to
  // the window under the mouse. The learner sees the cursors but cannot move or size the host.
  int CursorCodeAt(CPoint point, bool overChild) const;
  const CGridTracker& Tracker() const { return m_tracker; }

  // The host's timer: kTimerId runs every kTimerPeriod ms while a web browser is hosted. Every
  // message flips the toggle; the first and every second one after it tick the child, so it
  // counts seconds.
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriod = 500;
  bool HasTimer() const { return m_nKind == kQuestionWebBrowser; }
  void OnTimer(int id);
  // The actions of a question's answers name the host as the object their players notify; the
  // notice goes on to the question.
  void OnMediaNotify() override {
    if (m_pChild) m_pChild->OnMediaNotify();
  }
  // The learner's right click: the web browser, streaming media and web widget objects open their
  // property editors, and an object marked deleted there is taken off the page through the view.
  void OnRButtonDown();
  // Marks the host and asks the view (command kDeleteObjectCommand, posted) to delete the
  // selected object.
  static constexpr int32_t kDeleteObjectCommand = 32800;
  void RequestDelete();

  BOOL m_bTickToggle = 0;
  BOOL m_bDeleteRequested = 0;

  int32_t m_nKind = kQuestionMultipleChoice;
  // The three host fields the page sets after the kind.
  int32_t m_nTrackable = 1;
  int32_t m_nHostField2 = 0;
  int32_t m_nHostField3 = 128;
  int32_t m_nBookId = -1;
  CGuid m_pageGuid;

 private:
  std::unique_ptr<CQuestionChild> m_pChild;
  // Covers the host's client area; only its cursor codes are used.
  CGridTracker m_tracker;
  BOOL m_bTransparent = 1;
  int32_t m_nBorder = 0;
};

// ----- Makers -----------------------------------------------------------------------------------

// The makers the page takes its objects from. An empty member makes the class above; a
// subsystem that brings its own object sets its member. A maker may return null when its object
// cannot be made.
struct PageObjectFactories {
  std::function<std::unique_ptr<CImage>(CModelView* view, bool background)> image;
  std::function<std::unique_ptr<CGradientWnd>(CModelView* view)> gradient;
  std::function<std::unique_ptr<CVideoWnd>(CModelView* view)> video;
  std::function<std::unique_ptr<CFunctionButton>(CModelView* view, int32_t actionId, const std::string& media)>
      functionButton;
  std::function<std::unique_ptr<CEditor>(CModelView* view, CPmtFile* pmt)> editor;
  std::function<std::unique_ptr<CQuestionBase>(CModelView* view)> questionHost;
  // The child of a host; null for a kind without an object.
  std::function<std::unique_ptr<CQuestionChild>(int32_t kind)> questionChild;
};
PageObjectFactories& GetPageObjectFactories();

std::unique_ptr<CImage> MakeImage(CModelView* view, bool background);
std::unique_ptr<CGradientWnd> MakeGradient(CModelView* view);
std::unique_ptr<CVideoWnd> MakeVideo(CModelView* view);
std::unique_ptr<CFunctionButton> MakeFunctionButton(CModelView* view, int32_t actionId, const std::string& media);
std::unique_ptr<CEditor> MakeEditor(CModelView* view, CPmtFile* pmt);
std::unique_ptr<CQuestionBase> MakeQuestionHost(CModelView* view);
std::unique_ptr<CQuestionChild> MakeQuestionChild(int32_t kind);
// The plain child that only keeps the kind's chunk; null for a kind without an object.
std::unique_ptr<CQuestionChild> MakeDefaultQuestionChild(int32_t kind);
