#include "shell/CorvaneView.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QPointer>
#include <QScreen>

#include "foundation/AppMessageBox.h"
#include "foundation/RunExternal.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "platform/PrivateTemp.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/Color.h"
#include "platform/qt/Convert.h"
#include "richtext/qt/TextViewers.h"
#include "foundation/FilePaths.h"
#include "shell/CorvaneApp.h"
#include "shell/FunctionTrace.h"
#include "shell/MainFrame.h"
#include "shell/PasswordDlg.h"
#include "shell/ShellIds.h"
#include "shell/ThreadPriority.h"
#include "shell/ViewIds.h"
#include "scoring/TestBook.h"
#include "images/DibUtilities.h"
#include "images/Image.h"
#include "images/qt/BackgroundColorDlg.h"
#include "images/qt/DibTransfer.h"
#include "images/qt/ImageViewerDlg.h"
#include "media/qt/AudioFileDialog.h"
#include "media/qt/SlideShowDlg.h"
#include "media/qt/VideoWindows.h"
#include "media/qt/WebWindows.h"
#include "questions/qt/ChoiceQuestionWindow.h"
#include "questions/qt/FibQuestionWindow.h"
#include "questions/qt/MatchQuestionWindow.h"
#include "media/qt/web/WebEngine.h"
#include "images/qt/ImageWindows.h"
#include "media/qt/AudioInstall.h"
#include "media/TransitionEffects.h"
#include "scoring/ScoreWriter.h"
#include "scoring/qt/MailInstall.h"
#include "publishing/qt/WebWidgetWindow.h"
#include "richtext/qt/FunctionButton.h"
#include "storage/Action.h"
#include "storage/CorvaneDoc.h"
#include "storage/qt/MediaExtraction.h"
#include "scoring/qt/FileTransferDlg.h"

bool CCorvaneView::s_bSlowMotion = false;

namespace {

constexpr int32_t kMaxFillWidth = 1280;
constexpr int32_t kMaxFillHeight = 1024;
constexpr int32_t kFreeSizeMode = 5;

// What an action hands the view as a posted command. One that arrives while a dialog holds the
// page's timed actions (posted just before the dialog opened) waits for the dialog to close, as
// the timed actions do, instead of turning the page or closing the course under it.
void PostActionCommand(QObject* window, int id) {
  QPointer<QObject> guard(window);
  platform::PostToWindow(window, [guard, id] {
    if (CActionHold::IsHeld()) {
      CActionHold::WhenReleased([guard, id] {
        if (guard) PostActionCommand(guard, id);
      });
      return;
    }
    platform::SendCommand(guard, id);
  });
}

// Holds the wait cursor for a scope (nothing without a screen to show it on).
class WaitCursor {
 public:
  WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      m_set = true;
    }
  }
  ~WaitCursor() {
    if (m_set) QApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_set = false;
};

}  // namespace

CCorvaneView::CCorvaneView(QWidget* parent) : WindowBase<QWidget>(parent), m_model(this), m_windows(this) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Files dropped on the page are never taken in the player.
  setAcceptDrops(false);
  RegisterCommands();
  images::InstallImageObjects();
  images::InstallImageWindows(m_windows);
  richtext::InstallRichTextWindows(m_windows);
  images::InstallImageViewer();
  images::InstallBackgroundColorDialog();
  richtext::InstallFunctionButtons(m_windows);
  media::InstallVideoWindows(m_windows);
  media::InstallWebObjectWindows(m_windows);
  questions::InstallChoiceQuestionWindows(m_windows);
  questions::InstallBlankAndScoreWindows(m_windows);
  // The score display reads the running test's score through whichever view shows it.
  SetTestBookQuery([](const CModelView& view) -> CNavObjBase* {
    const auto* corvaneView = dynamic_cast<const CCorvaneView*>(&view);
    return corvaneView ? corvaneView->m_tests.GetTestBook() : nullptr;
  });
  questions::InstallMatchQuestionWindows(m_windows);
  media::InstallBrowserEngine();
  publishing::InstallWebWidgetWindows(m_windows);
  media::InstallAudio();
  InstallFileTransferDialog();
  media::InstallTransitionEffects();
  InstallMailDialogs();
  // The score of a test goes out as the open course's tracking settings say at its end (the end
  // hands them over), unless whoever made this view already decided where scores go.
  if (!CScoreRecord::HasScoreWriter()) {
    InstallScoreWriter();
    m_bOwnsScoreWriter = true;
  }
  // A text box that gets the focus becomes the selected one, as a child window activated.
  if (qApp)
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && isAncestorOf(now)) OnChildActivate(now);
    });
}

CCorvaneView::~CCorvaneView() {
  if (m_bOwnsScoreWriter) CScoreRecord::SetScoreWriter(nullptr);
  KillTimer(kFirstPageTimer);
  m_extractor.CancelAll();
  m_model.DeleteCurrentPage();
  m_model.CloseCourse();
}

// ----- Opening -----------------------------------------------------------------------------------

void CCorvaneView::OnInitialUpdate() {
  CFunctionTrace trace("CCorvaneView::OnInitialUpdate");
  WaitCursor wait;
  DeleteCurrentPage();
  m_keptPages.reset();
  if (!m_pDocument || !m_pDocument->GetCourseFile().IsOpen()) return;
  show();
  Trace("Loading course settings");
  {
    CThreadPriorityGuard lower;
    Trace("Open Course");
    m_model.OpenCourse(m_pDocument);
  }
  Trace("First Book Test");
  Trace("Writer Password");
  const CCourseSettings& settings = m_model.GetSettings();
  if (settings.m_bPasswordRequired == 1 &&
      !AskCoursePassword(this, this, static_cast<uint32_t>(settings.m_nPasswordCheck))) {
    hide();
    return;
  }
  Trace("Go to first page.");
  m_nFirstPageTimer = SetTimer(kFirstPageTimer, kFirstPageDelay);
}

void CCorvaneView::ResetView() {
  KillTimer(kFirstPageTimer);
  m_nFirstPageTimer = 0;
  m_pSelectedEditor = nullptr;
  m_extractor.CancelAll();
  m_model.CloseCourse();
  show();
  update();
}

void CCorvaneView::OnCourseReset() {
  m_extractor.CancelAll();
  m_jump.Clear();
  m_pSelectedEditor = nullptr;
  m_tests.Reset();
  m_keptPages.reset();
}

void CCorvaneView::OnTimer(int id) {
  if (m_nFirstPageTimer != 0 && id == m_nFirstPageTimer) ShowFirstPage();
}

void CCorvaneView::StopFirstPageTimer() {
  if (m_nFirstPageTimer == 0) return;
  KillTimer(m_nFirstPageTimer);
  m_nFirstPageTimer = 0;
}

void CCorvaneView::ShowFirstPage() {
  StopFirstPageTimer();
  // A first book without a page (a placeholder), or with none a learner may see outside a test,
  // would leave the learner an empty window with no way on: the course starts in the first book
  // that has a page to show.
  auto showsAPage = [this](CNavObjBase& b) { return b.IsValidPage(0) && FirstPageToShow(b) != -1; };
  CNavObjBase* book = GetCurrentBook();
  for (int32_t i = 0; book && !showsAPage(*book) && i < Books().GetSize(); ++i)
    if (CNavObjBase* other = Books().GetAt(i); other && showsAPage(*other)) {
      Books().SetCurrentBook(other);
      break;
    }
  OnPageFirst();
}

// ----- Showing pages -----------------------------------------------------------------------------

void CCorvaneView::DeleteCurrentPage() {
  m_pSelectedEditor = nullptr;
  m_model.DeleteCurrentPage();
}

bool CCorvaneView::MayShowPage(const CNavObjBase& book, int32_t index) {
  if (!m_keptPages) m_keptPages.emplace(m_pDocument ? &m_pDocument->GetCourseFile() : nullptr);
  // A certificate is the reward of a pass: only the end of a test the learner passed shows it. The
  // test is scored by then, and its questions stay behind it.
  if (m_tests.IsCertificateShown()) return !m_keptPages->IsQuestionOfATest(Books(), book, index);
  if (m_keptPages->IsCertificate(book, index)) return false;
  // A test's questions stay behind its login; the lesson pages around them are the learner's.
  return IsTestRunning() || !m_keptPages->IsQuestionOfATest(Books(), book, index);
}

int32_t CCorvaneView::PageToShow(CNavObjBase& book, int32_t from, bool forward, bool skipHidden,
                                 bool* passedChapterStart) {
  for (int32_t i = from; i >= 0 && i < book.GetPageCount(); i += forward ? 1 : -1) {
    if (!book.IsValidPage(i) || (skipHidden && book.IsPageHidden(i))) continue;
    if (MayShowPage(book, i)) return i;
    if (passedChapterStart && book.IsChapterStart(i)) *passedChapterStart = true;
  }
  return -1;
}

int32_t CCorvaneView::FirstPageToShow(CNavObjBase& book) {
  if (!book.IsValidPage(0) || MayShowPage(book, 0)) return 0;
  return PageToShow(book, 1, true, true, nullptr);
}

void CCorvaneView::GoToPage(int32_t index, int32_t save) {
  // A page shown by any road ends the wait for the first page: its timer, late behind a long
  // transition or a busy machine, would otherwise take the learner back to it.
  StopFirstPageTimer();
  if (CPage* page = GetCurrentPage()) {
    (void)save;  // the page writer stores nothing
    page->SavePage();
  }
  m_pSelectedEditor = nullptr;
  CNavObjBase* book = GetCurrentBook();
  if (book && !MayShowPage(*book, index)) {
    // Nothing changes: the learner stays on the page shown, in its own book.
    CPage* shown = GetCurrentPage();
    if (shown && shown->GetBook() && Books().Find(shown->GetBook()) >= 0) Books().SetCurrentBook(shown->GetBook());
    return;
  }
  if (book) book->Save();
  // The model drops the old page, shows the entry and gives page and document their title; an
  // entry that is not filled shows nothing (the old page is gone all the same).
  m_model.ShowPage(book, index);
  if (CPage* page = GetCurrentPage()) m_pSelectedEditor = page->GetFirstEditor();
  update();
}

BOOL CCorvaneView::GoToPageByGuid(int32_t bookId, const CGuid& guid) {
  CNavObjBase* book = GetCurrentBook();
  if (!book) return 0;
  const int32_t index = book->FindPage(bookId, guid);
  if (index == -1) return 0;
  GoToPage(index, 1);
  return 1;
}

void CCorvaneView::OnPageFirst() {
  CNavObjBase* book = GetCurrentBook();
  const int32_t first = book ? FirstPageToShow(*book) : 0;
  if (first != -1) GoToPage(first, 1);
}

void CCorvaneView::OnPageLast() {
  CNavObjBase* book = GetCurrentBook();
  if (!book) return;
  const int32_t last = book->GetLastPage();
  if (last == -1) return;
  const int32_t shown = PageToShow(*book, last, false, false, nullptr);
  if (shown != -1) GoToPage(shown, 1);
}

int32_t CCorvaneView::GetJumpMode() const { return m_model.GetPageStack().GetTopFlag(m_nDefaultMode); }

BOOL CCorvaneView::MoveNext(BOOL ask, BOOL allow, BOOL save) {
  (void)ask, (void)allow;  // book advance is never confirmed
  return MovePage(true, save, false);
}

BOOL CCorvaneView::OnPagePrevious() { return MovePage(false, 1, false); }

BOOL CCorvaneView::MovePage(bool forward, BOOL save, bool byKey) {
  CNavObjBase* book = GetCurrentBook();
  if (!book) return 1;
  // Before the first page has shown there is no page to turn from: a turn shows the first page.
  if (m_nFirstPageTimer != 0) {
    ShowFirstPage();
    return 1;
  }
  const int32_t mode = GetJumpMode();
  // A page that may not show now (a certificate outside a pass, a test's question outside the
  // test) is passed over as a hidden page is, so the pages beyond it stay within reach; passing a
  // chapter's start that way leaves the chapter.
  const int32_t current = book->GetCurrentPage();
  bool chapterStart = false;
  const int32_t target = forward ? PageToShow(*book, std::max(current + 1, 0), true, true, &chapterStart)
                                 : PageToShow(*book, std::min(current, book->GetPageCount()) - 1, false, true,
                                              &chapterStart);
  if (target != -1 && book->IsChapterStart(target)) chapterStart = true;
  MoveStep step = DecideMove(mode, target != -1, chapterStart);
  // Forward lands on the first page of the following book that has one to show, backward on the
  // last of the previous such book.
  CNavObjBase* other = nullptr;
  int32_t otherPage = -1;
  if (step == MoveStep::kAdvanceBook) {
    const int32_t at = Books().Find(book);
    for (int32_t i = at + (forward ? 1 : -1); at >= 0 && i >= 0 && i < Books().GetSize() && !other;
         i += forward ? 1 : -1) {
      CNavObjBase* next = Books().GetAt(i);
      if (!next) break;
      otherPage = forward ? PageToShow(*next, 0, true, true, nullptr)
                          : PageToShow(*next, next->GetPageCount() - 1, false, false, nullptr);
      if (otherPage != -1) other = next;
    }
  }
  if (byKey) step = DecideKeyMove(step, IsTestRunning() != 0);
  switch (step) {
    case MoveStep::kShowPage: GoToPage(target, mode == 0 ? save : 1); return 1;
    case MoveStep::kAdvanceBook:
      if (!other) return 0;
      Books().SetCurrentBook(other);
      GoToPage(otherPage, save);
      return 1;
    case MoveStep::kReturn: PageStack().DoReturn(this, 1); return 0;
    case MoveStep::kAskEndTest:
      if (QueryEndTest() == 1) EndTest(0);
      return 0;
    case MoveStep::kEndTest: EndTest(0); return 0;
    case MoveStep::kNothing: return 0;
  }
  return 0;
}

void CCorvaneView::OnPageKey(bool forward) { MovePage(forward, 1, true); }

bool CCorvaneView::IsNextEnabled() const {
  CNavObjBase* book = GetCurrentBook();
  if (!book) return false;
  return MoveEnabled(true, m_model.GetPageStack().IsEmpty() != 0, GetJumpMode(), book->GetNextPage(1) != -1,
                     m_model.GetBooks().GetNextBook(1) != nullptr);
}

bool CCorvaneView::IsPreviousEnabled() const {
  CNavObjBase* book = GetCurrentBook();
  if (!book) return false;
  return MoveEnabled(true, m_model.GetPageStack().IsEmpty() != 0, GetJumpMode(), book->GetPrevPage(1) != -1,
                     m_model.GetBooks().GetPrevBook(1) != nullptr);
}

void CCorvaneView::SetFrameSize(int32_t width, int32_t height, int32_t mode) {
  if (m_pFrame) {
    m_pFrame->SetFixedSize(width, height, mode != kFreeSizeMode ? 1 : 0);
    if (mode != kFreeSizeMode) {
      // On the whole screen the frame keeps the screen's size; placing it decides whether it stays.
      if (!m_pFrame->IsWholeScreen()) m_pFrame->resize(m_pFrame->FrameSizeFor(width, height));
      m_pFrame->PlaceAtScreenTopLeft();
    }
  }
  if (GetCurrentPage()) m_model.GetSettings().SetScreenSize(width, height, mode);
}

void CCorvaneView::SetFrameCourseString(const std::string& text) {
  if (m_pFrame) m_pFrame->SetCourseString(text);
}

// ----- Deferred jumps ----------------------------------------------------------------------------

BOOL CCorvaneView::QueueJump(int32_t kind, const CGuid& pageGuid, const std::string& name, int32_t bookId,
                             int32_t extra) {
  return m_jump.Queue(kind, pageGuid, name, bookId, extra);
}

void CCorvaneView::PostQueuedJump() { PostActionCommand(this, kIdQueuedJump); }

BOOL CCorvaneView::PerformQueuedJump() {
  CQueuedJump jump;
  if (!m_jump.Take(jump)) return 1;
  if (jump.m_nKind == kJumpReturnNow) {
    PageStack().DoReturn(this, 1);
    return 1;
  }
  CNavObjBase* target = nullptr;
  int32_t index = -1;
  if (jump.m_nKind == kJumpTestAndReturn) {
    index = m_tests.PrepareTestJump(jump.m_strName, target);
  } else if ((target = Books().FindBookById(jump.m_nBookId)) != nullptr) {
    index = target->FindPage(jump.m_nBookId, jump.m_guid);
  }
  if (index == -1 || !target || !MayShowPage(*target, index)) return 0;
  CNavObjBase* current = GetCurrentBook();
  if (current) current->Save();
  switch (jump.m_nKind) {
    case kJumpShowPage:
      Books().SetCurrentBook(target);
      GoToPage(index, 1);
      break;
    case kJumpAndReturn:
    case kJumpTestAndReturn:
      if (current)
        PageStack().Push(current->GetTitle(), current->GetBookId(), current->GetPageGuid(current->GetCurrentPage()),
                         jump.m_nExtra);
      Books().SetCurrentBook(target);
      GoToPage(index, 1);
      break;
    default: break;
  }
  return 1;
}

bool CCorvaneView::OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) {
  CFunctionTrace trace("CCorvaneView::OnCopyData()");
  (void)sender, (void)data;
  if (kind == 1)
    if (CPage* page = GetCurrentPage()) page->BringObjectsToTop();
  return false;
}

void CCorvaneView::SendMessageToKids(int eventType) {
  CFunctionTrace trace("CCorvaneView::SendMessageToKids()");
  for (QWidget* child : platform::ChildWindows(this)) {
    QEvent event(static_cast<QEvent::Type>(eventType));
    QCoreApplication::sendEvent(child, &event);
  }
}

void CCorvaneView::OnPaletteChanged(uintptr_t changedWindow) {
  CFunctionTrace trace("CCorvaneView::OnPaletteChanged()");
  if (CPage* page = GetCurrentPage()) page->OnPaletteChanged(changedWindow);
}

BOOL CCorvaneView::OnQueryNewPalette() {
  CFunctionTrace trace("CCorvaneView::OnQueryNewPalette()");
  if (CPage* page = GetCurrentPage()) page->OnQueryNewPalette();
  return 0;
}

void CCorvaneView::OnDraw(QPainter& painter) {
  if (CPage* page = GetCurrentPage())
    page->DrawBackground([&painter](const CRect& rect, uint32_t colour) {
      painter.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                       platform::ToQColor(colour));
    });
}

// ----- Tests and media ---------------------------------------------------------------------------

BOOL CCorvaneView::QueryEndTest() { return m_tests.QueryEndTest(); }

int CCorvaneView::EndTest(BOOL abandon) { return m_tests.EndTest(abandon); }

// The page's timed actions stand still until the test has ended, so none acts on the page that
// is about to go.
void CCorvaneView::EndTestThen(std::function<void()> then) {
  auto hold = std::make_shared<CActionHold>();
  platform::PostToWindow(this, [guard = QPointer<CCorvaneView>(this), hold, then = std::move(then)]() mutable {
    if (!guard) return;
    guard->EndTest(0);
    hold.reset();
    if (then) then();
  });
}

int CCorvaneView::StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login) {
  return m_tests.StartTest(title, learner, login);
}

BOOL CCorvaneView::IsTestRunning() const { return m_tests.IsTestRunning(); }

// A packaged copy opens the course inside its own image, so the document's path is the program's
// own then, and the cache is named after it.
BOOL CCorvaneView::ExtractMediaToCache(const std::string& name, std::string& path) {
  if (!m_pDocument) return 0;
  return ::ExtractMediaToCache(m_model.GetMediaCache(), &m_pDocument->GetCourseFile(), m_pDocument->GetPathName(),
                               name, path, this);
}

void CCorvaneView::RequestMediaFile(const std::string& name, std::weak_ptr<const void> owner, MediaReady ready) {
  if (!m_pDocument) {
    if (!owner.expired()) ready(0, name);
    return;
  }
  m_extractor.Request(m_model.GetMediaCache(), &m_pDocument->GetCourseFile(), m_pDocument->GetPathName(), name,
                      std::move(owner), std::move(ready));
}

BOOL CCorvaneView::OpenSpecificCourse(const std::string& path) {
  if (!FileExists(path) || QueryEndTest() != 1) return 0;
  EndTest(0);
  platform::SendCommand(this, kIdFileClose);
  CCorvaneApp::g_strPendingOpen = path;
  platform::SendCommand(this, kIdFileOpen);
  return 1;
}

void CCorvaneView::PostViewCommand(int32_t id) { PostActionCommand(this, id); }

// Open, Close and Exit belong to the main window; a view outside a frame (tests) routes them itself.
void CCorvaneView::PostFrameCommand(int32_t id) {
  if (m_pFrame)
    PostActionCommand(m_pFrame, id);
  else
    PostActionCommand(this, id);
}

void CCorvaneView::SetPendingCourse(const std::string& path) { CCorvaneApp::g_strPendingOpen = path; }

std::string CCorvaneView::GetCoursePath() const { return m_pDocument ? m_pDocument->GetPathName() : std::string(); }

BOOL CCorvaneView::ChooseMediaFile(int32_t kind, std::string& name) {
  // Explorer style with the panel, help, no read-only box, a prompt before overwriting.
  constexpr uint32_t kChooserFlags = 0x80056;
  media::CAudioFileDialog chooser(kind, 1, "", name, kChooserFlags, this);
  if (chooser.DoModal() != platform::kIdOk) return 0;
  name = chooser.GetPathName();
  return 1;
}

void CCorvaneView::RunSlideShowDialog() {
  media::CSlideShowDlg composer(this);
  composer.DoModal();
}

// ----- Services ----------------------------------------------------------------------------------

CNavObjBase* CCorvaneView::FindBook(int32_t bookId) const { return m_model.GetBooks().FindBookById(bookId); }

CNavObjBase* CCorvaneView::GetCurrentPageBook() const {
  CPage* page = m_model.GetCurrentPage();
  return page ? page->GetBook() : nullptr;
}

void CCorvaneView::MarkModified(BOOL modified) {
  if (m_pDocument) m_pDocument->SetModifiedFlag(modified);
}

BOOL CCorvaneView::CheckCourseSpace(int64_t bytes) { return m_pDocument ? m_pDocument->CheckFreeSpace(bytes) : 1; }

std::string CCorvaneView::AppendNewPage() {
  DeleteCurrentPage();
  CNavObjBase* book = GetCurrentBook();
  if (!book) return {};
  const int32_t index = book->AddNewPage("Page Name", "Chapter Name", 0, 0);
  if (index < 0) return {};
  book->SetCurrentPage(index);
  return book->GetPageFileName(index);
}

void CCorvaneView::SetSelectedEditor(CEditor* box) { m_pSelectedEditor = box; }

void CCorvaneView::OnChildActivate(QWidget* focus) {
  CPage* page = GetCurrentPage();
  if (!page || !focus) return;
  for (int32_t i = 0; i < CPage::kMaxEditors; ++i) {
    CEditor* box = page->GetEditor(i);
    if (!box) continue;
    auto* window = dynamic_cast<CQtPageWindow*>(box->GetPageWindow());
    if (window && window->Widget() && (window->Widget() == focus || window->Widget()->isAncestorOf(focus))) {
      m_pSelectedEditor = box;
      page->RenumberEditors(box);
      return;
    }
  }
}

// ----- Window ------------------------------------------------------------------------------------

CRect CCorvaneView::GetClientRect() const { return CRect(0, 0, width(), height()); }

void CCorvaneView::InvalidateView(bool erase) {
  (void)erase;
  update();
}

void CCorvaneView::PaintPageBackground(const BackgroundPaint& paint, CTransition& transition) {
  // A background image or gradient window paints itself; the page colour (black before a page
  // without one) reaches the view through the page's transition.
  if (paint.kind == BackgroundPaint::kSolid || paint.kind == BackgroundPaint::kBlack) {
    const CRect fill = FillRect(GetClientRect());
    const uint32_t colour = paint.kind == BackgroundPaint::kSolid ? platform::ColorRefToArgb(paint.colour) : 0xFF000000u;
    const corvane::Surface page(fill.Width(), fill.Height(), 0xFF000000u | colour);
    transition.DoTransition(m_background, page, CRect(0, 0, fill.Width(), fill.Height()), 0);
  }
  update();
}

DisplayInfo CCorvaneView::GetDisplayInfo() const {
  DisplayInfo info;
  const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!display) return info;
  info.width = static_cast<uint32_t>(display->geometry().width());
  info.height = static_cast<uint32_t>(display->geometry().height());
  info.bitsPerPixel = display->depth();
  info.pixelsPerInch = static_cast<int32_t>(display->logicalDotsPerInch() + 0.5);
  return info;
}

uint32_t CCorvaneView::BackgroundColour() const {
  CPage* page = GetCurrentPage();
  if (page && page->GetSolidBackground()) return page->GetBackgroundColour();
  return static_cast<uint32_t>(m_model.GetSettings().m_nBackgroundColour);
}

CRect CCorvaneView::FillRect(const CRect& client) {
  return CRect(client.left, client.top, std::min(client.right, kMaxFillWidth), std::min(client.bottom, kMaxFillHeight));
}

void CCorvaneView::paintEvent(QPaintEvent* event) {
  (void)event;
  if (m_bInPaint) {
    Trace("CCorvaneView::OnPaint() RE-ENTRANCY PROBLEM");
    QApplication::beep();
    return;
  }
  m_bInPaint = true;
  CPage* page = GetCurrentPage();
  // A background image or gradient window covers the view and paints itself.
  if (!page || !page->HasBackgroundWindow()) {
    const CRect fill = FillRect(GetClientRect());
    const uint32_t colour = 0xFF000000u | platform::ColorRefToArgb(BackgroundColour());
    if (m_background.width != fill.Width() || m_background.height != fill.Height()) m_background.Resize(fill.Width(), fill.Height(), colour);
    // The surface holds what the last page transition brought; a changed colour is filled anew.
    if (!m_background.Empty() && m_background.argb.front() != colour) corvane::FillRect(m_background, CRect(0, 0, fill.Width(), fill.Height()), colour);
    QPainter painter(this);
    images::PaintSurface(painter, fill.left, fill.top, m_background);
    // A window wider or taller than the largest page (the whole screen) shows the page colour
    // round the page too.
    const QRegion outside = QRegion(rect()) - QRegion(fill.left, fill.top, fill.Width(), fill.Height());
    for (const QRect& part : outside) painter.fillRect(part, QColor::fromRgba(colour));
  }
  m_bInPaint = false;
}

void CCorvaneView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (CPage* page = GetCurrentPage()) page->OnSize();
}

void CCorvaneView::contextMenuEvent(QContextMenuEvent* event) {
  if (CPage* page = GetCurrentPage()) page->OnContextMenu();
  event->accept();
}

bool CCorvaneView::event(QEvent* e) {
  return WindowBase<QWidget>::event(e);
}

std::string CCorvaneView::CapturePath() { return platform::PrivateTempPath("TEST.BMP"); }

void CCorvaneView::keyReleaseEvent(QKeyEvent* event) {
  constexpr quint32 kRightAltKeysym = 0xFFEA;
  const bool rightAlt = event->key() == Qt::Key_AltGr ||
                        (event->key() == Qt::Key_Alt && event->nativeVirtualKey() == kRightAltKeysym);
  if (rightAlt) CaptureWindowOnAltRelease();
  QWidget::keyReleaseEvent(event);
}

void CCorvaneView::CaptureWindowOnAltRelease() {
  const std::string path = CapturePath();
  if (path.empty()) return;
  // The main window's picture, made 8-bit.
  if (!images::CaptureWindowToBmp(window(), path, 1)) return;
  OpenDocument(path.c_str(), 1);
}
