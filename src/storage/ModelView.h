#pragma once
// The main view as the course model reaches it. The view owns the books, the current page, the
// return stack and the course settings; the page, the page objects, the return stack, the
// course settings and the document call back into it through this interface, which the shell's
// view implements. Every operation has a neutral answer, so a test or a tool can load a course
// and walk its pages with a bare CModelView: no window, no jumps, no media.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"

class CCorvaneDoc;
class CCourseSettings;
class CGuid;
class CNavObjArray;
class CNavObjBase;
class CPage;
class CPageObject;
class CPageWindowFactory;
class CTransition;

// What a page asks the view to paint as its background, first match wins (see
// CPage::PaintBackground).
struct BackgroundPaint {
  enum Kind { kImage, kGradient, kSolid, kBlack } kind = kBlack;
  const CPageObject* object = nullptr;  // the background image or the gradient window
  uint32_t colour = 0;                  // 0x00BBGGRR, for kSolid
  // Painting before the page's objects exist (on palette displays only).
  bool beforeLoad = false;
};

// The display as the course settings check it.
struct DisplayInfo {
  uint32_t width = 1024;
  uint32_t height = 768;
  int32_t bitsPerPixel = 32;
  int32_t pixelsPerInch = 96;
};

class CModelView {
 public:
  virtual ~CModelView() = default;

  virtual CCorvaneDoc* GetDocument() { return nullptr; }
  virtual CCourseSettings* GetCourseSettings() { return nullptr; }

  // The view's window. Without one nothing is locked, invalidated or painted.
  virtual bool HasWindow() const { return false; }
  virtual CRect GetClientRect() const { return CRect(0, 0, 640, 480); }
  // Holds the view's redrawing while a page's objects go. A page ends any lock when it has
  // loaded, so unlocking must also be harmless when nothing is locked.
  virtual void LockWindowUpdate() {}
  virtual void UnlockWindowUpdate() {}
  virtual void InvalidateView(bool erase) { (void)erase; }
  // Where page objects get their windows; null: headless.
  virtual CPageWindowFactory* GetWindowFactory() { return nullptr; }
  // Paints a page background through the page's transition.
  virtual void PaintPageBackground(const BackgroundPaint& paint, CTransition& transition) {
    (void)paint, (void)transition;
  }
  // Sends a palette message (WM_QUERYNEWPALETTE, WM_PALETTECHANGED) to every child window.
  virtual void SendPaletteChangedToChildren(uintptr_t changedWindow) { (void)changedWindow; }
  // The debugging switch that slows page loading down.
  virtual bool IsSlowMotion() const { return false; }

  // Deferred jumps. QueueJump refuses (0) while a jump is pending.
  virtual BOOL QueueJump(int32_t kind, const CGuid& pageGuid, const std::string& name, int32_t bookId,
                         int32_t extra) {
    (void)kind, (void)pageGuid, (void)name, (void)bookId, (void)extra;
    return 0;
  }
  virtual void PostQueuedJump() {}
  virtual void DoQueuedJump() {}

  // The open course's books in their order; null without a course model.
  virtual CNavObjArray* GetBookList() { return nullptr; }
  // The book of that id among the open course's books; null when there is none.
  virtual CNavObjBase* FindBook(int32_t bookId) const {
    (void)bookId;
    return nullptr;
  }
  // The book of the page being shown (or loaded): the test book while a test runs, whichever
  // book the page's entry came from. Null when there is none.
  virtual CNavObjBase* GetCurrentPageBook() const { return nullptr; }

  // Media and the course file.
  virtual BOOL ExtractMediaToCache(const std::string& name, std::string& path) {
    (void)name, (void)path;
    return 0;
  }
  // Asks for the disk file of a course's media without waiting for its copy out of the course:
  // `ready` gets 1 and the cache path once the file is there, or 0 when it cannot be had. It is
  // called at once when nothing has to be copied; otherwise later, from the event loop, never
  // inside this call's caller. `owner` stands for whatever waits: once it is gone, `ready` is not
  // called, and a copy nobody waits for any more is given up. When the learner gives the copy up
  // (Cancel on the copy dialog), `ready` gets kMediaCopyGivenUp and the name: nothing was copied,
  // and asking again copies again. This neutral answer copies at once.
  static constexpr BOOL kMediaCopyGivenUp = -1;
  using MediaReady = std::function<void(BOOL extracted, const std::string& path)>;
  virtual void RequestMediaFile(const std::string& name, std::weak_ptr<const void> owner, MediaReady ready) {
    std::string path;
    const BOOL extracted = ExtractMediaToCache(name, path);
    if (!owner.expired()) ready(extracted, path);
  }
  // Whether the course file may grow by that many bytes.
  virtual BOOL CheckFreeSpace(int64_t bytes) {
    (void)bytes;
    return 1;
  }
  // Copies files into the course file through the copy dialog; its result (1 when copied).
  virtual int CopyIntoCourse(const std::string& source, const std::string& destination) {
    (void)source, (void)destination;
    return 0;
  }
  // The save command of the view (stores nothing in this system).
  virtual void SaveCourse() {}
  virtual void SaveCurrentPage() {}

  // The frame: sized for a course (choice 5 keeps it sizable), and the display it runs on.
  virtual void SizeMainFrame(int32_t width, int32_t height, int32_t choice) { (void)width, (void)height, (void)choice; }
  virtual void SetFrameText(const std::string& text) { (void)text; }
  virtual DisplayInfo GetDisplayInfo() const { return DisplayInfo{}; }

  // Tests: whether one runs, whether a running test may be ended (1), and ending it (abandon 0:
  // scored as usual, 1: left without scoring). Ending answers 1 when no test runs.
  virtual BOOL IsTestRunning() const { return 0; }
  virtual BOOL QueryEndTest() { return 1; }
  virtual int EndTest(BOOL abandon) {
    (void)abandon;
    return 1;
  }
  // Ends the running test as EndTest(0) does, then calls then (at once here). Ending a test takes
  // its page down, and the action asking may belong to that page: a view with an event loop does
  // both after the asking handler has returned, so then carries copies and never the action.
  virtual void EndTestThen(std::function<void()> then) {
    EndTest(0);
    if (then) then();
  }
  // Selects that answer of that question on the page shown.
  virtual void SelectAnswer(const std::string& question, const std::string& answer) { (void)question, (void)answer; }

  // Commands of the action performer, posted to the view or to the main window (open, close and
  // exit). They run after the current message, never inside the caller, and one whose update
  // handler disables it is dropped. Without a window nothing is posted.
  virtual void PostViewCommand(int32_t id) { (void)id; }
  virtual void PostFrameCommand(int32_t id) { (void)id; }
  // The course the next File Open opens instead of asking.
  virtual void SetPendingCourse(const std::string& path) { (void)path; }
  // The path of the open course file; empty when none is open.
  virtual std::string GetCoursePath() const { return {}; }

  // A course is being replaced: the view drops what belonged to the previous one and is its own
  // (a pending jump, the selected text box, the test state).
  virtual void OnCourseReset() {}

  // The authoring side's interactive choices; the neutral answers cancel.
  virtual BOOL ChooseMediaFile(int32_t kind, std::string& name) {
    (void)kind, (void)name;
    return 0;
  }
  virtual BOOL PlaceObject(int32_t width, int32_t height, CPoint& at) {
    (void)width, (void)height, (void)at;
    return 0;
  }
  virtual void RunSlideShowDialog() {}
};
