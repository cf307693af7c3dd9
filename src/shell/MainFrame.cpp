#include "shell/MainFrame.h"

#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/RunExternal.h"
#include "platform/PrivateTemp.h"
#include "platform/ProfileStore.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "shell/CorvaneView.h"
#include "shell/FunctionTrace.h"
#include "shell/ViewIds.h"
#include "shell/ShellIds.h"
#include "shell/SplashWnd.h"
#include "storage/AppendedFile.h"
#include "storage/CorvaneDoc.h"
#include "storage/ExeHeader.h"

namespace {
// How long after its first showing a new window's frame is placed a second time.
constexpr int kSecondPlacementMs = 500;
}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : WindowBase<QMainWindow>(parent) {
  m_strTitle = platform::kApplicationName;
  UpdateCaption();
  for (int id : {kIdHelp, kIdHelpFinder, kIdContextHelp, kIdDefaultHelp}) MapCommand(id, [this] { OnHelp(); });
  MapCommand(kIdViewToolbars, [] {});
  MapCommand(kIdPageKeyNext, [this] {
    if (m_pView) m_pView->OnPageKey(true);
  });
  MapCommand(kIdPageKeyPrevious, [this] {
    if (m_pView) m_pView->OnPageKey(false);
  });
  // There is no status bar to show or hide.
  MapUpdate(kIdViewStatusBar, [](platform::CommandState& state) { state.Enable(false); });
}

void CMainFrame::OnCreate() {
  CFunctionTrace trace("CMainFrame::OnCreate");
  CSplashWnd::ShowSplashScreen(this);
}

FramePlacement CMainFrame::CurrentPlacement() const {
  FramePlacement p;
  const Qt::WindowStates state = windowState();
  p.showCmd = state & Qt::WindowMinimized ? kSwShowMinimized
              : state & Qt::WindowMaximized ? kSwShowMaximized
                                            : kSwShowNormal;
  // No minimised or maximised position is ever chosen for the frame.
  p.minX = p.minY = p.maxX = p.maxY = -1;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  p.left = normal.left();
  p.top = normal.top();
  p.right = normal.left() + normal.width();
  p.bottom = normal.top() + normal.height();
  return p;
}

void CMainFrame::SaveFrameState() {
  CFunctionTrace trace("CMainFrame::SaveFrameState");
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(kFrameStateSection));
  const FramePlacement p = CurrentPlacement();
  platform::WriteProfileString(kFrameStateSection, kFrameStateKey,
                               FormatFramePlacement(p, p.showCmd == kSwShowMaximized));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  SaveFrameState();
  // The document lets a running test end first (its end question); a refusal keeps the frame,
  // the course and the test.
  CCorvaneDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (doc && !doc->CanCloseFrame()) {
    event->ignore();
    return;
  }
  event->accept();
}

void CMainFrame::PlaceAtScreenTopLeft() {
  QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  QWindow* window = windowHandle();
  if (window && window->isExposed()) {
    // On the screen the window has its frame, if it gets one at all: placed as a frame at once,
    // unless the page with that frame does not fit there.
    if (ShowWholeWhereNeeded(*shown)) return;
    PlaceFrame(shown->availableGeometry().topLeft());
    return;
  }
  // A window not yet shown is placed as its inside until its frame is known, and again as a
  // frame when it first shows (a window manager frames it only once it is mapped).
  move(shown->availableGeometry().topLeft());
  m_bPlacePending = true;
}

void CMainFrame::PlaceFrame(const QPoint& at) {
  QWindow* window = windowHandle();
  if (!window) return;
  // The inside goes where the frame's borders put it: the frame's size is asked afresh, as the
  // window's own idea of it may be older than the frame.
  QMargins frame = window->frameMargins();
  // Just out of the whole screen, the window has no frame until the window manager frames it
  // again, which on a busy machine can take longer than both placements wait: the frame it had
  // before stands for the one it gets back, so that its title bar does not go above the screen.
  if (frame.isNull() && !m_bWholeScreen) frame = m_frameMargins;
  const QPoint inside = at + QPoint(frame.left(), frame.top());
  // Asked for the place it believes it has, the window asks the window manager nothing; that
  // belief can be the manager's report of a place it then did not keep (the inside left where
  // the frame was meant to go). The request is made in any case, by way of a place beside.
  if (window->position() == inside) window->setPosition(inside + QPoint(0, 1));
  window->setPosition(inside);
}

void CMainFrame::showEvent(QShowEvent* event) {
  WindowBase<QMainWindow>::showEvent(event);
  // The first exposure comes after the window manager has framed the window.
  if (QWindow* window = windowHandle()) {
    window->installEventFilter(this);
    if (!m_screenSize) {
      WatchScreen(window->screen());
      connect(window, &QWindow::screenChanged, this, [this](QScreen* now) { WatchScreen(now); });
    }
  }
}

void CMainFrame::WatchScreen(QScreen* watched) {
  disconnect(m_screenSize);
  disconnect(m_screenArea);
  if (!watched) return;
  // A course is shown framed or on the whole screen as when it opened, whatever the screen became
  // (another resolution, a projector, a panel that came or went).
  const auto again = [this] {
    if (m_bFixed != 1 || !isVisible()) return;
    // A minimised window is placed for the screen it comes back to, once it shows again.
    if (isMinimized())
      m_bPlacePending = true;
    else
      PlaceAtScreenTopLeft();
  };
  m_screenSize = connect(watched, &QScreen::geometryChanged, this, again);
  m_screenArea = connect(watched, &QScreen::availableGeometryChanged, this, again);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && m_bPlacePending && windowHandle()->isExposed()) {
    m_bPlacePending = false;
    // Placed before the window manager framed it, the inside may have gone where the frame was
    // meant to, its title bar above the screen, while the window still believes it moved as
    // asked: framed now, the frame is placed once more, as a frame.
    QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown && !ShowWholeWhereNeeded(*shown)) {
      const QPoint at = shown->availableGeometry().topLeft();
      PlaceFrame(at);
      // The window manager may still finish its own placement of the new window after that (and
      // its frame may only now be known): once more when it is done.
      QTimer::singleShot(kSecondPlacementMs, this, [this, at] {
        QScreen* now = screen() ? screen() : QGuiApplication::primaryScreen();
        if (m_bWholeScreen || (now && ShowWholeWhereNeeded(*now))) return;
        PlaceFrame(at);
      });
    }
  }
  return WindowBase<QMainWindow>::eventFilter(watched, event);
}

void CMainFrame::SetFixedSize(int width, int height, int fixed) {
  m_nFixedWidth = width;
  m_nFixedHeight = height;
  m_bFixed = fixed;
  // A sizable frame is never held on the whole screen, nor placed by the player.
  if (fixed != 1) {
    m_bPlacePending = false;
    if (m_bWholeScreen) LeaveWholeScreen();
  }
  ApplySizeLimits();
}

bool CMainFrame::FrameFits(const QScreen& shown) const {
  const QRect area = shown.availableGeometry();
  // A menu bar hidden for the page's room comes back on a frame that fits.
  const int menu = m_bMenuHiddenForScreen ? menuBar()->sizeHint().height() : MenuBarHeight();
  const int width = m_nFixedWidth + m_frameMargins.left() + m_frameMargins.right();
  const int height = m_nFixedHeight + menu + m_frameMargins.top() + m_frameMargins.bottom();
  return width <= area.width() && height <= area.height();
}

bool CMainFrame::ShowWholeWhereNeeded(QScreen& shown) {
  if (m_bFixed != 1) return false;
  QWindow* window = windowHandle();
  // Round the framed window the manager's frame is known once it is exposed. On the whole screen
  // it has none, nor just out of it until the window manager frames it again: the one it had
  // before counts.
  if (!m_bWholeScreen && window && window->isExposed()) {
    const QMargins now = window->frameMargins();
    if (!now.isNull()) m_frameMargins = now;
  }
  if (!FrameFits(shown)) {
    EnterWholeScreen(shown);
    return true;
  }
  if (m_bWholeScreen) LeaveWholeScreen();
  return false;
}

void CMainFrame::EnterWholeScreen(const QScreen& shown) {
  m_bWholeScreen = true;
  // The page must lie whole below the menu bar; where the screen has no room for both, the bar
  // gives way (its commands keep their keys).
  QMenuBar* bar = menuBar();
  if (!bar->isHidden() && MenuBarHeight() + m_nFixedHeight > shown.geometry().height()) {
    bar->hide();
    m_bMenuHiddenForScreen = true;
  }
  // The held size would keep the window from the screen's size.
  ApplySizeLimits();
  // Where no window manager takes the request for the whole screen, the window takes it itself.
  // Asked again on a screen whose size changed, it takes the new size.
  if (!isFullScreen() || geometry() != shown.geometry()) setGeometry(shown.geometry());
  showFullScreen();
}

void CMainFrame::ShowWithoutCourse() {
  const bool held = m_bFixed == 1 || m_bWholeScreen;
  // Leaves the whole screen, where a course had the frame there.
  SetFixedSize(0, 0, 0);
  if (menuBar()->actions().isEmpty() && m_pMenuTarget) BuildMenu(m_pMenuTarget);
  if (held) {
    resize(kStartWidth, kStartHeight);
    PlaceFramedAgain();
  }
}

void CMainFrame::LeaveWholeScreen() {
  m_bWholeScreen = false;
  if (m_bMenuHiddenForScreen) {
    menuBar()->show();
    m_bMenuHiddenForScreen = false;
  }
  showNormal();
  ApplySizeLimits();
  if (m_bFixed != 1) return;
  resize(FrameSizeFor(m_nFixedWidth, m_nFixedHeight));
  PlaceFramedAgain();
}

void CMainFrame::PlaceFramedAgain() {
  // The window manager frames the window again: placed as a frame once that is done.
  if (QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QPoint at = shown->availableGeometry().topLeft();
    PlaceFrame(at);
    QTimer::singleShot(kSecondPlacementMs, this, [this, at] {
      if (!m_bWholeScreen) PlaceFrame(at);
    });
  }
}

int CMainFrame::MenuBarHeight() const {
  QMenuBar* bar = menuBar();
  if (bar->isHidden() || bar->actions().isEmpty()) return 0;
  const int wrapped = bar->heightForWidth(m_bFixed == 1 ? m_nFixedWidth : width());
  return wrapped > 0 ? wrapped : bar->sizeHint().height();
}

QSize CMainFrame::FrameSizeFor(int width, int height) const { return QSize(width, height + MenuBarHeight()); }

void CMainFrame::ApplySizeLimits() {
  if (m_bFixed == 1 && !m_bWholeScreen) {
    // The course's size is its page area: the menu bar, when the frame has one, comes on top of
    // it, so no page loses its foot. The sizing limits stand for the min/max tracking sizes:
    // maximising keeps that size too.
    const QSize size = FrameSizeFor(m_nFixedWidth, m_nFixedHeight);
    setMinimumSize(size);
    setMaximumSize(size);
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void CMainFrame::SetCourseString(const std::string& title) {
  m_strTitle = title;
  UpdateCaption();
}

void CMainFrame::SetDocumentTitle(const QString& title) {
  m_docTitle = title;
  UpdateCaption();
}

void CMainFrame::UpdateCaption() {
  QString caption = platform::ToQString(m_strTitle);
  if (!m_docTitle.isEmpty()) caption += QStringLiteral(" - ") + m_docTitle;
  setWindowTitle(caption);
}

void CMainFrame::BuildMenu(QObject* target) {
  QMenuBar* bar = menuBar();
  bar->clear();
  struct Item {
    const char* menu;
    const char* text;
    int id;
  } const items[] = {
      {"&File", "&New\tCtrl+N", kIdFileNew},        {"&File", "&Open...\tCtrl+O", kIdFileOpen},
      {"&File", "P&rint Setup...", kIdFilePrintSetup}, {"&File", nullptr, 0},
      {"&File", nullptr, kIdFileMru1},               {"&File", "E&xit", kIdAppExit},
      {"&View", "&Toolbars", kIdViewToolbars},       {"&View", "&Status Bar", kIdViewStatusBar},
      {"&Help", "&Help Topics", kIdHelpFinder},      {"&Help", nullptr, 0},
      {"&Help", "&About Corvane...", kIdAppAbout},
  };
  m_pMenuTarget = target;
  m_recentActions.clear();
  QMenu* menu = nullptr;
  QString current;
  for (const Item& item : items) {
    if (current != item.menu) {
      current = item.menu;
      menu = bar->addMenu(current);
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { platform::UpdateCommandActions(menu); });
    }
    if (!item.text) {
      QAction* separator = menu->addSeparator();
      // The recent files go in above the separator that closes their group.
      if (item.id == kIdFileMru1) m_pFileMenu = menu, m_pRecentEnd = separator;
      continue;
    }
    QString text = QString::fromLatin1(item.text);
    const QString shortcut = text.section('\t', 1);
    QAction* action = menu->addAction(text.section('\t', 0, 0));
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    platform::ConnectCommand(action, target, item.id);
  }
  bar->show();
  m_bMenuHiddenForScreen = false;
  ApplySizeLimits();
  if (m_bFixed == 1 && !m_bWholeScreen) resize(FrameSizeFor(m_nFixedWidth, m_nFixedHeight));
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& texts) {
  if (!m_pFileMenu || !m_pRecentEnd) return;
  for (QAction* action : m_recentActions) {
    m_pFileMenu->removeAction(action);
    action->deleteLater();
  }
  m_recentActions.clear();
  auto add = [this](const QString& text) {
    auto* action = new QAction(text, m_pFileMenu);
    m_pFileMenu->insertAction(m_pRecentEnd, action);
    m_recentActions.push_back(action);
    return action;
  };
  if (texts.empty()) {
    add("Recent File")->setEnabled(false);
    return;
  }
  for (size_t i = 0; i < texts.size() && i < 4; ++i)
    platform::ConnectCommand(add(platform::ShownFileName(texts[i])), m_pMenuTarget, kIdFileMru1 + static_cast<int>(i));
}

void CMainFrame::RemoveMenu() {
  menuBar()->clear();
  menuBar()->hide();
  m_bMenuHiddenForScreen = false;
  ApplySizeLimits();
  if (m_bFixed == 1 && !m_bWholeScreen) resize(FrameSizeFor(m_nFixedWidth, m_nFixedHeight));
}

std::string CMainFrame::HelpFilePath() {
  const std::string beside = GetProgramDirectory() + kPlayerHelpName;
  if (FileExists(beside)) return beside;
  // A packaged copy runs far from the player's folder: it opens the help it carries, copied into
  // this user's private folder (written under a name of this run's own and moved over the copy an
  // earlier run left there).
  CAppendedFileReader carried;
  if (!carried.FindEntry(kPlayerHelpName)) return beside;
  const std::string folder = platform::PrivateTempDir();
  if (folder.empty() || !carried.Open(kPlayerHelpName)) return beside;
  const std::string help = JoinPath(folder, kPlayerHelpName);
  const std::string part = help + ".part-" + std::to_string(::getpid());
  const bool copied = carried.Extract(part.c_str()) && ::rename(part.c_str(), help.c_str()) == 0;
  carried.Close();
  if (!copied) {
    ::unlink(part.c_str());
    return beside;
  }
  return help;
}

void CMainFrame::OnHelp() {
  CFunctionTrace trace("CMainFrame::OnHelp");
  OpenHelp(nullptr);
}

void CMainFrame::OpenHelp(const char* topic) {
  const std::string help = HelpFilePath();
  if (!FileExists(help)) {
    AppMessageBox(kMsgHelpMissing, "Help is not available.", 0x40);
    return;
  }
  if (!topic || !*topic) {
    OpenDocument(help.c_str(), 0);
    return;
  }
  // A section is reached through the page's address: a plain file name cannot carry it.
  QUrl address = QUrl::fromLocalFile(platform::FromFileName(help));
  address.setFragment(QString::fromLatin1(topic));
  RunExternal(address.toString(QUrl::FullyEncoded).toStdString().c_str(), 0);
}

void CMainFrame::SetView(CCorvaneView* view) {
  m_pView = view;
  setCentralWidget(view);
  // The accelerator table of the program. The clipboard keys reach no handler.
  struct Key {
    QKeyCombination key;
    int id;
  } const keys[] = {
      {Qt::CTRL | Qt::Key_N, kIdFileNew},          {Qt::CTRL | Qt::Key_O, kIdFileOpen},
      {Qt::CTRL | Qt::Key_P, kIdFilePrint},        {Qt::CTRL | Qt::Key_S, kIdFileSave},
      {QKeyCombination(Qt::Key_F1), kIdHelp},      {Qt::SHIFT | Qt::Key_F1, kIdContextHelp},
      {QKeyCombination(Qt::Key_F5), kIdFilePreviewCourseHtml},
      {QKeyCombination(Qt::Key_Escape), kIdCancelEditCntr},
      {Qt::CTRL | Qt::Key_C, 57634},               {Qt::CTRL | Qt::Key_Insert, 57634},
      {Qt::CTRL | Qt::Key_V, 57637},               {Qt::SHIFT | Qt::Key_Insert, 57637},
      {Qt::CTRL | Qt::Key_X, 57635},               {Qt::SHIFT | Qt::Key_Delete, 57635},
      {Qt::CTRL | Qt::Key_Z, 57643},               {Qt::ALT | Qt::Key_Backspace, 57643},
  };
  for (const Key& k : keys) platform::AddAccelerator(this, k.key, k.id);
  // Whatever a page holds (a damaged page may have lost its buttons), the learner turns its pages
  // by key; a text that scrolls under the focus takes these keys first, as in any reader.
  platform::AddAccelerator(this, QKeyCombination(Qt::Key_PageDown), kIdPageKeyNext, true);
  platform::AddAccelerator(this, QKeyCombination(Qt::Key_PageUp), kIdPageKeyPrevious, true);
}

std::vector<platform::CommandTarget*> CMainFrame::Route() {
  if (m_pView) return m_pView->Route();
  return CommandTarget::Route();
}
