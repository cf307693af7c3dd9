#pragma once
// The main view: the one window that shows the open course. It owns what belongs to the course
// while it is shown (the books, the current page, the return stack, the course settings, the
// test state), opens the course for showing, shows the first page, performs every page change
// and the one deferred jump, paints the page background and carries the command table of the
// program. The page objects are child windows of the view. Its controllers (the navigation
// dialogs, the course-level operations, the test road) work on its course model and reach back
// through CViewServices, which the view implements once.
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Surface.h"
#include "platform/CommandTarget.h"
#include "platform/qt/WindowBase.h"
#include "shell/CourseOps.h"
#include "shell/JumpControl.h"
#include "shell/ViewCommandTable.h"
#include "shell/ViewTests.h"
#include "scoring/TestBook.h"
#include "storage/CourseModel.h"
#include "storage/ModelView.h"
#include "storage/qt/MediaExtraction.h"
#include "storage/qt/NavigationCommands.h"
#include "storage/qt/PageWindows.h"
#include "storage/qt/ViewServices.h"

class CCorvaneDoc;
class CEditor;
class CMainFrame;
class QPainter;

class CIntSetting;

class CCorvaneView : public platform::WindowBase<QWidget>,
                     public platform::CommandTarget,
                     public CViewServices {
 public:
  enum { kFirstPageTimer = 1, kFirstPageDelay = 333 };

  explicit CCorvaneView(QWidget* parent = nullptr);
  ~CCorvaneView() override;

  void SetDocument(CCorvaneDoc* document) { m_pDocument = document; }
  void SetFrame(CMainFrame* frame) { m_pFrame = frame; }

  // ----- Opening and showing ------------------------------------------------------------------
  // Opens the document's course for showing: settings, books, the password, then timer 1.
  void OnInitialUpdate();
  // Drops everything of the open course and leaves the view empty.
  void ResetView();
  void GoToPage(int32_t index, int32_t save) override;
  // Whether page index of the book may show now: every page but those the course keeps for its
  // tests (CTestKeptPages): a certificate shows only at the end of a test the learner passed, a
  // test's questions only in a running test. GoToPage and the deferred jump refuse the rest.
  bool MayShowPage(const CNavObjBase& book, int32_t index);
  BOOL GoToPageByGuid(int32_t bookId, const CGuid& guid);
  void OnPageFirst();
  void OnPageLast();
  void OnPageNext() { MoveNext(0, 1, 1); }
  BOOL MoveNext(BOOL ask, BOOL allow, BOOL save);
  BOOL OnPagePrevious();
  // Page Down (forward) and Page Up: the page Next (Previous) would show, unless the course keeps
  // it for a test the learner is not taking; during a test only within the book on show. Nothing
  // where Next would return, end the test or ask about it.
  void OnPageKey(bool forward);
  void DeleteCurrentPage() override;
  void SetFrameSize(int32_t width, int32_t height, int32_t mode);
  void SetFrameCourseString(const std::string& text);
  // Whether Next and Previous are enabled now.
  bool IsNextEnabled() const;
  bool IsPreviousEnabled() const;
  // The jump-controller mode in force.
  int32_t GetJumpMode() const;

  // ----- Deferred jumps -----------------------------------------------------------------------
  BOOL QueueJump(int32_t kind, const CGuid& pageGuid, const std::string& name, int32_t bookId,
                 int32_t extra) override;
  void PostQueuedJump() override;
  void DoQueuedJump() override { PerformQueuedJump(); }
  BOOL PerformQueuedJump() override;
  const CQueuedJump& GetQueuedJump() const { return m_jump; }
  // Sends an event of that type to every child window in turn, topmost first.
  void SendMessageToKids(int eventType);
  // Palette notices that the frame passes on: the page realises its images' palettes.
  void OnPaletteChanged(uintptr_t changedWindow);
  BOOL OnQueryNewPalette();
  // Draws the page for printing: the page's background colour.
  void OnDraw(QPainter& painter);

  // ----- Services of the command table ---------------------------------------------------------
  CNavObjBase* FindBook(int32_t bookId) const override;
  CNavObjArray* GetBookList() override { return &Books(); }
  CNavObjBase* GetCurrentPageBook() const override;
  void MarkModified(BOOL modified) override;
  BOOL CheckCourseSpace(int64_t bytes);
  std::string AppendNewPage();
  // Reads a template file into a page entry of the course without showing the import dialog (so
  // no trace lines are written); TRUE on success. The authoring side's entry point: no command
  // of the player calls it.
  BOOL ImportTemplateFile(const std::string& fileName, const std::string& pageEntryName);
  QWidget* GetParentWindow() override { return this; }
  // The text box that the Text-menu commands act on; null when none.
  CEditor* GetSelectedEditor() const { return m_pSelectedEditor; }
  void SetSelectedEditor(CEditor* box);
  int ForwardEditorCommand(int operation);
  void ForwardEditorUpdate(int operation, platform::CommandState& state);
  void SelectAnswer(const std::string& questionName, const std::string& answer) override;
  void OnChildActivate(QWidget* focus);

  // ----- Tests in the view and the media of the course ------------------------------------------
  BOOL QueryEndTest() override;
  int EndTest(BOOL abandon) override;
  void EndTestThen(std::function<void()> then) override;
  // The desktop ends the session under a running test: what the learner answered is recorded.
  void RecordTestAtSessionEnd() { m_tests.RecordAtSessionEnd(); }
  int StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login);
  BOOL IsTestRunning() const override;
  BOOL ExtractMediaToCache(const std::string& name, std::string& path) override;
  // A page's clips are copied a slice at a time from the event loop (see CMediaExtractor).
  void RequestMediaFile(const std::string& name, std::weak_ptr<const void> owner, MediaReady ready) override;
  CMediaExtractor& MediaExtractor() { return m_extractor; }
  // The action "Open a specific course": when the file exists and a running test may end (it
  // ends scored, so closing asks nothing more), File Close, then File Open of that course. FALSE
  // when nothing was done.
  BOOL OpenSpecificCourse(const std::string& path);

  // ----- The controllers the command table binds to ---------------------------------------------
  CNavigationCommands& Navigation() { return m_navigation; }
  CCourseOps& CourseOps() { return m_courseOps; }
  CViewTests& Tests() { return m_tests; }

  // ----- Handlers of the view's own commands (bound from the command table) ---------------------
  // Commands the player keeps idle: no work at all.
  void OnIdle() {}
  void OnEditBookSettings();
  void OnToolTipManager();
  void OnReaderMode();
  void OnDeleteImage();
  void OnInsertAudio();
  void OnSavePage();
  void OnUndoAll();
  void OnClearPage();
  void OnNewPage();
  void OnPageStacking();
  void OnPageTemplate();
  void OnSlowMotion();
  // Flips a 0/1 profile setting and repaints (the grid follows its settings).
  void ToggleSetting(CIntSetting* setting);
  void RunInsert(int id);
  void RunTextCommand(int id);
  void OnTextDeleteWindow();
  void OnTextInsertHypertext();
  void OnToolsGridSize();

  // ----- What the model asks of its view -------------------------------------------------------
  CCorvaneDoc* GetDocument() override { return m_pDocument; }
  CCourseSettings* GetCourseSettings() override { return &m_model.GetSettings(); }
  bool HasWindow() const override { return true; }
  CRect GetClientRect() const override;
  void InvalidateView(bool erase) override;
  CPageWindowFactory* GetWindowFactory() override { return &m_windows; }
  void PaintPageBackground(const BackgroundPaint& paint, CTransition& transition) override;
  bool IsSlowMotion() const override { return s_bSlowMotion; }
  BOOL CheckFreeSpace(int64_t bytes) override { return CheckCourseSpace(bytes); }
  void SizeMainFrame(int32_t width, int32_t height, int32_t choice) override { SetFrameSize(width, height, choice); }
  void SetFrameText(const std::string& text) override { SetFrameCourseString(text); }
  DisplayInfo GetDisplayInfo() const override;
  // The course goes: the pending jump, the selected text box and the test state go with it.
  void OnCourseReset() override;
  // What the action performer asks of the view.
  void PostViewCommand(int32_t id) override;
  void PostFrameCommand(int32_t id) override;
  void SetPendingCourse(const std::string& path) override;
  std::string GetCoursePath() const override;
  // The authoring insertions' media chooser and slide-show composer.
  BOOL ChooseMediaFile(int32_t kind, std::string& name) override;
  void RunSlideShowDialog() override;

  // ----- State --------------------------------------------------------------------------------
  CCourseModel& Model() { return m_model; }
  CNavObjArray& Books() { return m_model.GetBooks(); }
  CPageStack& PageStack() { return m_model.GetPageStack(); }
  CPage* GetCurrentPage() const { return m_model.GetCurrentPage(); }
  CNavObjBase* GetCurrentBook() const { return m_model.GetBooks().GetCurrentBook(); }
  int GetFirstPageTimer() const { return m_nFirstPageTimer; }
  // The background colour the view fills with (0x00BBGGRR).
  uint32_t BackgroundColour() const;
  // The rectangle the background fill covers: the client area, at most 1,280 x 1,024.
  static CRect FillRect(const CRect& client);
  // The picture the right-hand Alt key leaves: "TEST.BMP" in the private temporary folder.
  static std::string CapturePath();

  static bool s_bSlowMotion;

 protected:
  void OnTimer(int id) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void RegisterCommands();
  // Next (forward) and Previous: the step the jump mode decides, taken in that direction; save
  // applies to a page of the same book in mode 0 and to a book advance; byKey takes only the
  // steps the page keys may (DecideKeyMove).
  BOOL MovePage(bool forward, BOOL save, bool byKey);
  // The course's first page, at once; the first-page timer stops.
  void ShowFirstPage();
  void StopFirstPageTimer();
  // The first page from entry from on (forward) or back that may show, passing over empty entries,
  // hidden ones when skipHidden, and those MayShowPage refuses (passedChapterStart, if given, is set
  // when one of those starts a chapter); -1 when none.
  int32_t PageToShow(CNavObjBase& book, int32_t from, bool forward, bool skipHidden, bool* passedChapterStart);
  // The page First shows: entry 0, or the first page after it that may show when it may not.
  int32_t FirstPageToShow(CNavObjBase& book);
  UpdateFacts CurrentFacts() const;
  void CaptureWindowOnAltRelease();

  // The model keeps no const accessors; reading it changes nothing.
  mutable CCourseModel m_model;
  CQtPageWindowFactory m_windows;
  CCorvaneDoc* m_pDocument = nullptr;
  CMainFrame* m_pFrame = nullptr;
  CEditor* m_pSelectedEditor = nullptr;
  int32_t m_nDefaultMode = 0;
  int m_nFirstPageTimer = 0;
  CQueuedJump m_jump;
  // The pages the open course keeps for its tests, read once it shows a page.
  std::optional<CTestKeptPages> m_keptPages;
  int32_t m_bClipboardFilled[3] = {0, 0, 0};  // image, function button, question; nothing fills them
  CViewTests m_tests{m_model, *this};
  CCourseOps m_courseOps{m_model, *this};
  CNavigationCommands m_navigation{m_model, *this};
  // After the model: its copies go before the course and its cache do.
  CMediaExtractor m_extractor{this};
  bool m_bInPaint = false;
  // Whether this view installed the score writer (and so takes it away again).
  bool m_bOwnsScoreWriter = false;
  // The page colour as the page's transition last brought it onto the view.
  corvane::Surface m_background;
};
