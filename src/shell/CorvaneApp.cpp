#include "shell/CorvaneApp.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <unistd.h>

#include "foundation/AppMessageBox.h"
#include "foundation/Cpu.h"
#include "foundation/Random.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "foundation/TranslationTable.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/SkinBitmap.h"
#include "media/qt/web/WebEngine.h"
#include "platform/ProfileStore.h"
#include "platform/WorkerWait.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/WindowData.h"
#include "scoring/ScoreWriter.h"
#include "shell/AboutDlg.h"
#include "shell/CorvaneView.h"
#include "shell/ViewIds.h"
#include "shell/FramePlacement.h"
#include "shell/FunctionTrace.h"
#include "shell/MainFrame.h"
#include "shell/PagePrint.h"
#include "shell/SessionEnd.h"
#include "shell/ShellIds.h"
#include "shell/SplashWnd.h"
#include "shell/ViewTests.h"
#include "storage/AppendedFile.h"
#include "foundation/FilePaths.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"

int g_nScreenPaletteSize = 0;
std::string CCorvaneApp::g_strPendingOpen;

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgCarriedUnreadable = 301003;
constexpr uint32_t kMsgOwnFileUnknown = 301004;

// How long the test's mail, and then its upload (or a question about either, such as which mail
// server), may each hold the end of a session, counted from its start or, for one already under
// way, from the end: a server that answers takes a tracking file in well under a second, nobody
// is left to answer a question, and the desktop takes the display away soon after its signal. The
// tracking file is written before either starts, so a cut transfer loses nothing the learner did.
constexpr int kSessionEndTransferMs = 10000;

void StoreScreenPaletteSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int depth = screen ? screen->depth() : 24;
  // Only a palette device has a palette; deeper screens report none.
  g_nScreenPaletteSize = depth <= 8 ? (1 << depth) : 0;
  CPage::SetScreenPaletteSize(g_nScreenPaletteSize);
}

// The named course and the embedding request of the command line. A word that begins with "-"
// is an option unless it names a file there (a course in a folder "-lead", as a shell completes
// it); after "--" every word is a name.
void ParseCommandLine(const std::vector<std::string>& args, std::string& file, bool& embedding) {
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-Embedding" || arg == "/Embedding" || arg == "-Automation" || arg == "/Automation")) {
      embedding = true;
    } else if (file.empty() && !arg.empty() && (!options || arg[0] != '-' || ::access(arg.c_str(), F_OK) == 0)) {
      file = arg;
    }
  }
}

}  // namespace

CCorvaneApp::CCorvaneApp() {
  MapCommand(kIdAppAbout, [this] { OnAppAbout(); });
  MapCommand(kIdFileNew, [this] { OnFileNew(); });
  MapCommand(kIdFileOpen, [this] { OnFileOpen(); });
  MapCommand(kIdFileClose, [this] { OnFileClose(); });
  MapCommand(kIdFilePrintSetup, [this] { OnFilePrintSetup(); });
  for (int id = kIdFileMru1; id <= kIdFileMru4; ++id) MapCommand(id, [this, id] { OnOpenRecentFile(id - kIdFileMru1); });
  MapCommand(kIdAppExit, [this] {
    if (m_frame) m_frame->close();
  });
  for (int id : {kIdFileSave, kIdFileSaveAs})
    m_docCommands.MapUpdate(id, [](platform::CommandState& state) {
      state.Enable(CCorvaneDoc::IsCommandEnabled(static_cast<uint32_t>(state.Id())));
    });
}

CCorvaneApp::~CCorvaneApp() {
  if (qApp) qApp->removeEventFilter(this);
  SetHelpHandler(nullptr);
}

bool CCorvaneApp::InitInstance(const std::vector<std::string>& args) {
  CFunctionTrace trace("CCorvaneApp::InitInstance");
  SeedRandom();
  CViewTests::InstallReviewQuery();
  // Before any dialog exists: dialogs and tab controls take their skin when they are made.
  LoadSkinBitmaps();
  g_MMXFlag = CPU::HasMMX();
  LoadAppSettings();
  // After the settings, which name the file.
  LoadTranslationFile();

  std::string file;
  StartupFacts facts;
  ParseCommandLine(args, file, facts.embedding);
  facts.fileNamed = !file.empty();
  facts.splashSetting = g_ViewSplashScreen.GetValue();
  // The directory of files carried behind our own image; referring to it keeps its section.
  CAppendedFileReader carried;
  facts.appendedFileCount = carried.GetFileCount();
  const bool carriedDamaged = carried.IsDamaged();
  if (const char* first = carried.GetFirstFileName()) facts.firstAppendedName = first;
  CSplashWnd::EnableSplashScreen(SplashWanted(facts));

  ReadShowToolTips();
  m_nCmdShow = SavedShowCommand(platform::GetProfileString(kFrameStateSection, kFrameStateKey, "*"), m_nCmdShow);

  // The dialogs' Help buttons and F1 on their controls open the learner's help page.
  SetHelpHandler([](const HelpRequest& request) { CMainFrame::OpenHelp(request.topic); });
  m_frame = std::make_unique<CMainFrame>();
  // From here on message boxes are owned by the frame and centred over it, the layout notice
  // goes to its windows, and the redraw lock and progress bars find it.
  platform::SetMainWindow(m_frame.get());
  // A worker's question answered by default while the interface waits for the worker is told
  // to the trace monitor.
  platform::SetWorkerWaitTrace([](const std::string& text) { Trace("%s", text.c_str()); });
  m_frame->SetNextTarget(this);
  m_view = new CCorvaneView(m_frame.get());
  m_view->SetDocument(&m_doc);
  m_view->SetFrame(m_frame.get());
  m_view->SetNextTarget(&m_docCommands);
  m_docCommands.SetNextTarget(m_frame.get());
  m_frame->SetView(m_view);
  // Before the frame first shows: a web page's view never makes it start again, black, later.
  media::PrepareWindowForBrowsers(m_frame.get());
  m_doc.SetView(m_view);
  m_doc.m_onTitleChanged = [this](const std::string&) {
    // The course file's name is the file system's; the page title after it is course text.
    if (m_frame)
      m_frame->SetDocumentTitle(platform::ShownFileName(m_doc.GetTitleName()) +
                                platform::ToQString(m_doc.GetTitleSuffix()));
  };
  m_recent.ReadList();
  m_doc.m_onAddToRecent = [this](const std::string& path) {
    // The list is shared with the plain player, which cannot open a packaged copy's own program.
    if (IsOwnExePath(path)) return;
    m_recent.Add(path);
    ShowRecentFiles();
  };
  m_frame->resize(CMainFrame::kStartWidth, CMainFrame::kStartHeight);
  m_frame->BuildMenu(m_frame.get());
  ShowRecentFiles();
  m_frame->OnCreate();
  if (qApp) qApp->installEventFilter(this);

  m_road = ChooseStartRoad(facts);
  switch (m_road) {
    case StartRoad::CommandLineCourse:
      if (!OpenDocumentFile(file)) return false;
      StoreScreenPaletteSize();
      ShowMainWindow(kSwShowNormal);
      RemoveMenu();
      break;
    case StartRoad::PackagedCourse: {
      OnFileNew();
      RemoveMenu();
      StoreScreenPaletteSize();
      ShowMainWindow(kSwShowNormal);
      m_bPackaged = 1;
      // The program's own file, at whatever depth it was placed; the course's open says itself
      // why it failed.
      std::string exe;
      if (GetOwnExePath(exe))
        OpenDocumentFile(exe);
      else
        AppMessageBox(kMsgOwnFileUnknown, "The course this program carries cannot be read: its own file cannot be found.",
                      platform::kMbOk | platform::kMbIconStop);
      break;
    }
    case StartRoad::EmptySavedShow:
      OnFileNew();
      StoreScreenPaletteSize();
      ShowMainWindow(m_nCmdShow);
      break;
    case StartRoad::EmptyFrame:
      OnFileNew();
      StoreScreenPaletteSize();
      ShowMainWindow(kSwShowNormal);
      break;
  }
  // A damaged directory of carried files leaves an empty player, which the learner is told about
  // once rather than left to wonder at.
  if (carriedDamaged && m_road != StartRoad::PackagedCourse)
    AppMessageBox(kMsgCarriedUnreadable,
                  "The course this program carries cannot be read: the list of the files it carries is damaged.",
                  platform::kMbOk | platform::kMbIconStop);
  return true;
}

int CCorvaneApp::ExitInstance() { return 0; }

void CCorvaneApp::EndSession() {
  // A shutdown's signal after a logout's, or the same one twice, finds the end under way: it
  // neither records again nor cuts what the first one left running.
  if (m_bSessionEnded) return;
  m_bSessionEnded = true;
  AnswerNoMoreBoxes();
  if (m_frame) m_frame->SaveFrameState();
  // The record's mail and upload run in windows of their own, inside the recording below or
  // already under way (the learner ended the test just before): a server that does not answer, or
  // a question nobody is left to answer, must not keep the player from ending.
  BoundTransferWindows(kSessionEndTransferMs);
  // Before the dialogs go: "Questions Left" up counts as the learner's wish to end the test.
  if (m_view) m_view->RecordTestAtSessionEnd();
  // Each modal loop ends with its dialog; the code that waited on it goes on without an answer.
  RejectOpenDialogsButTransfers();
  // The learner's own mail or upload, under way when the signal came, goes on to its end (or its
  // bound) and the one after it starts: the loops end once the writer is done.
  if (ScoreOutputsSending()) {
    SetScoreOutputsSentHandler([this] { FinishSessionEnd(); });
    return;
  }
  FinishSessionEnd();
}

void CCorvaneApp::FinishSessionEnd() {
  if (m_bSessionFinished) return;
  m_bSessionFinished = true;
  RejectOpenDialogs();
  // Every event loop ends, and any started from now on returns at once.
  QCoreApplication::exit(0);
}

void CCorvaneApp::ShowMainWindow(int showCmd) {
  switch (showCmd) {
    case kSwShowMaximized: m_frame->showMaximized(); break;
    case kSwShowMinimized:
    case 6:   // minimise
    case 7:   // minimised, not active
      m_frame->showMinimized();
      break;
    case 0:   // hidden
      break;
    default: m_frame->showNormal(); break;
  }
  // On a screen without a window manager nobody else gives the new window the keyboard.
  if (m_frame->isVisible() && !m_frame->isMinimized()) m_frame->activateWindow();
}

bool CCorvaneApp::HasCourse() const { return m_doc.GetCourseFile().IsOpen() != 0; }

bool CCorvaneApp::MenuShown() const { return m_frame && !m_frame->menuBar()->isHidden() && !m_frame->menuBar()->actions().isEmpty(); }

bool CCorvaneApp::OpenDocumentFile(const std::string& path) {
  CFunctionTrace trace("CCorvaneApp::OpenDocumentFile");
  if (HasCourse() && !m_doc.CanCloseFrame()) return false;
  CloseDocument();
  // The document reports a failed open itself, once.
  if (!m_doc.OnOpenDocument(path)) {
    m_doc.OnCloseDocument();
    return false;
  }
  m_coursePath = path;
  // A course of the roads that start with one runs without the menu, as the first one did.
  if (m_road == StartRoad::CommandLineCourse || m_road == StartRoad::PackagedCourse) RemoveMenu();
  if (m_view) m_view->OnInitialUpdate();
  return true;
}

void CCorvaneApp::CloseDocument() {
  // The view lets go of the course's pages and books before the document closes the file.
  if (m_view) m_view->ResetView();
  m_doc.OnCloseDocument();
  m_coursePath.clear();
  if (!m_frame) return;
  // The caption's first part was the closed course's own text.
  m_frame->SetCourseString(platform::kApplicationName);
  // However the course went, the learner is left with the frame and menu of a program started
  // without one, never a frameless whole screen with no way on.
  const bool menuRemoved = !MenuShown();
  m_frame->ShowWithoutCourse();
  if (menuRemoved) ShowRecentFiles();
}

bool CCorvaneApp::OnFileClose() {
  if (HasCourse() && !m_doc.CanCloseFrame()) return false;
  CloseDocument();
  return true;
}

void CCorvaneApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= m_recent.GetSize()) return;
  const std::string path = m_recent[index];
  if (OpenDocumentFile(path) || HasCourse()) return;
  // Gone or unreadable: it leaves the list (a refused close keeps the open course and the entry).
  for (int i = 0; i < m_recent.GetSize(); ++i)
    if (m_recent[i] == path) {
      m_recent.Remove(i);
      break;
    }
  ShowRecentFiles();
}

void CCorvaneApp::ShowRecentFiles() {
  if (!m_frame) return;
  std::vector<std::string> texts;
  for (int i = 0; i < m_recent.GetSize(); ++i) texts.push_back(m_recent.MenuText(i));
  m_frame->SetRecentFiles(texts);
}

void CCorvaneApp::OnFilePrintSetup() { RunPrintSetup(m_frame.get()); }

void CCorvaneApp::OnFileNew() {
  if (HasCourse() && !m_doc.CanCloseFrame()) return;
  CloseDocument();
}

void CCorvaneApp::OnFileOpen() {
  if (!g_strPendingOpen.empty()) {
    // Emptied before opening, so the next File Open asks again.
    const std::string path = g_strPendingOpen;
    g_strPendingOpen.clear();
    OpenDocumentFile(path);
    return;
  }
  QFileDialog dialog(m_frame.get(), "Open", QString(), "Course Files (*.vcc);;All Files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (platform::RunModal(dialog) != platform::kIdOk || dialog.selectedFiles().isEmpty()) return;
  OpenDocumentFile(platform::ToFileName(dialog.selectedFiles().first()));
}

void CCorvaneApp::OnAppAbout() {
  CAboutDlg about(m_frame.get());
  about.DoModal();
}

void CCorvaneApp::RemoveMenu() {
  if (m_frame) m_frame->RemoveMenu();
}

bool CCorvaneApp::eventFilter(QObject* watched, QEvent* event) {
  if (CSplashWnd::Current() && CSplashWnd::PreTranslateAppMessage(event)) return true;
  return QObject::eventFilter(watched, event);
}
