// First: its field "slots" would meet the Qt keyword of the same name.
#include "storage/PmtTestCourse.h"
// clang-format off
#include "shell/CorvaneApp.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractButton>
#include <QMessageBox>
#include <cstdio>
#include <fstream>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/ProgressBar.h"
#include "foundation/qt/RedrawLock.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "platform/qt/WindowData.h"
#include "platform/ProfileStore.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "shell/CorvaneView.h"
#include "shell/MainFrame.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"
#include "shell/FramePlacement.h"
#include "shell/RecentFileList.h"
#include "shell/ShellIds.h"
#include "shell/ShellTestSupport.h"
#include "shell/SplashWnd.h"
#include "storage/qt/TocDlg.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace {

using testing_support::CapturedMessages;

std::string MakeSampleCourse() {
  const std::string path = testenv::MakeTempDir("course") + "/lesson.vcc";
  EXPECT_TRUE(pmttest::MakeCourse(path, {{"NAV.LST", "MAIN.NAV"}}));
  return path;
}

// Receives the clicks that get past the splash.
class ClickCounter : public QWidget {
 public:
  int clicks = 0;
 protected:
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST(CorvaneApp, WithoutCourseTheFrameShowsEmptyWithMenuAndSplash) {
  platform::WriteProfileInt("View", "SplashScreen", 1);
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(app.Road(), StartRoad::EmptyFrame);
  EXPECT_TRUE(app.MenuShown());
  EXPECT_FALSE(app.HasCourse());
  EXPECT_TRUE(app.MainFrame()->isVisible());
  ASSERT_NE(CSplashWnd::Current(), nullptr);

  // A click while the splash shows hides it and never reaches the window below.
  auto* below = new ClickCounter;
  app.MainFrame()->setCentralWidget(below);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(below, &press);
  EXPECT_EQ(below->clicks, 0);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  QMouseEvent again(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(below, &again);
  EXPECT_EQ(below->clicks, 1);
  app.MainFrame()->close();
}

TEST(CorvaneApp, TheFrameIsTheMainWindowOfTheWindowLayer) {
  platform::SetMainWindow(nullptr);
  platform::WriteProfileInt("View", "SplashScreen", 0);
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_EQ(platform::MainWindow(), frame);
  frame->setGeometry(200, 150, 700, 500);

  // A message box is owned by the frame and centred over it.
  {
    std::string saved = std::getenv("CORVANE_AUTO_ANSWER") ? std::getenv("CORVANE_AUTO_ANSWER") : "default";
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::qt::InstallMessageBoxPresenter();
    QWidget* owner = nullptr;
    QPoint centre;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      poll.stop();
      owner = box->parentWidget();
      centre = box->geometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    EXPECT_EQ(AppMessageBox(1, "Where am I?", platform::kMbOk), platform::kIdOk);
    platform::SetMessageBoxPresenter(nullptr);
    ::setenv("CORVANE_AUTO_ANSWER", saved.c_str(), 1);
    platform::autoanswer::Reset();
    EXPECT_EQ(owner, frame);
    EXPECT_LE((centre - frame->geometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y() << " over " << frame->geometry().center().x() << ","
        << frame->geometry().center().y();
  }

  // The layout notice reaches every window of the frame, whoever sends it.
  QWidget stranger;
  EXPECT_EQ(platform::NotifyLayoutChanged(&stranger),
            static_cast<int>(platform::DescendantWindows(frame).size()));
  EXPECT_GT(platform::NotifyLayoutChanged(nullptr), 1);

  // The redraw lock holds the frame's drawing.
  {
    CRedrawLock lock;
    EXPECT_FALSE(frame->updatesEnabled());
  }
  EXPECT_TRUE(frame->updatesEnabled());

  // A progress bar finds the frame's status bar.
  QStatusBar* bar = frame->statusBar();
  CProgressBar progress;
  EXPECT_EQ(progress.Create("Copying", 50), 1);
  EXPECT_EQ(progress.parentWidget(), bar);
  frame->close();
}

TEST(CorvaneApp, SplashSettingOffShowsNoSplash) {
  platform::WriteProfileInt("View", "SplashScreen", 0);
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  platform::WriteProfileInt("View", "SplashScreen", 1);
}

TEST(CorvaneApp, CourseOnTheCommandLineRunsWithoutMenuOrSplashAndCloseKeepsTheFrame) {
  platform::WriteProfileInt("View", "SplashScreen", 1);
  const std::string course = MakeSampleCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({course}));
  EXPECT_EQ(app.Road(), StartRoad::CommandLineCourse);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_FALSE(app.MenuShown());
  EXPECT_TRUE(app.HasCourse());
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Halvenworks - lesson");

  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileClose), platform::CommandResult::Ran);
  EXPECT_FALSE(app.HasCourse());
  EXPECT_TRUE(app.MainFrame()->isVisible());
}

// A course in a folder whose name begins with "-", named from the folder above it as a shell
// completes it ("-lead/lesson.vcc"), or after "--": the course opens, never an empty window.
TEST(CorvaneApp, ACourseWhoseRelativeNameBeginsWithADashOpens) {
  const std::string course = MakeSampleCourse();
  const std::string dir = testenv::MakeTempDir("dash");
  std::filesystem::create_directories(dir + "/-lead");
  std::filesystem::copy_file(course, dir + "/-lead/lesson.vcc");
  const std::vector<std::vector<std::string>> lines = {{"-lead/lesson.vcc"}, {"--", "-lead/lesson.vcc"}};
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line.size());
    CCorvaneApp app;
    ASSERT_TRUE(app.InitInstance(line));
    EXPECT_EQ(app.Road(), StartRoad::CommandLineCourse);
    EXPECT_TRUE(app.HasCourse());
    app.MainFrame()->close();
  }
  std::filesystem::current_path(was);
}

TEST(CorvaneApp, CourseThatCannotBeOpenedEndsStartUp) {
  CapturedMessages boxes;
  CCorvaneApp app;
  const std::string missing = testenv::MakeTempDir("missing") + "/none.vcc";
  EXPECT_FALSE(app.InitInstance({missing}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "File Not Found.");
}

TEST(CorvaneApp, ACourseThatFailsToOpenIsReportedOnce) {
  const std::string dir = testenv::MakeTempDir("broken");
  const std::string notes = dir + "/notes.vcc";
  std::ofstream(notes) << "plain text, no course";
  {
    CapturedMessages boxes;
    CCorvaneApp app;
    EXPECT_FALSE(app.InitInstance({notes}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Can't open " + notes + ".");
  }
  // Chosen in File Open while another course is open: one box, and the frame stays empty.
  const std::string course = MakeSampleCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({course}));
  CapturedMessages boxes;
  CCorvaneApp::g_strPendingOpen = notes;
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_FALSE(app.HasCourse());
}

// "café.vcc": the name is the file system's UTF-8 from the dialog or the command line to the
// open, and the caption shows it as it is.
TEST(CorvaneApp, ACourseNamedOutsideAsciiOpensAndShowsItsName) {
  const std::string course = testenv::MakeTempDir("accented") + "/caf\xC3\xA9.vcc";
  ASSERT_TRUE(pmttest::MakeCourse(course, {{"NAV.LST", "MAIN.NAV"}}));
  const QString caption = QString::fromUtf8("Halvenworks - caf\u00E9");
  {
    CCorvaneApp app;
    ASSERT_TRUE(app.InitInstance({}));
    if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
    testing_support::ScopedAnswers answers("text=" + course);
    EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
    EXPECT_TRUE(app.HasCourse());
    EXPECT_EQ(app.CoursePath(), course);
    EXPECT_EQ(app.MainFrame()->windowTitle(), caption);
    app.MainFrame()->close();
  }
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({course}));
  EXPECT_TRUE(app.HasCourse());
  EXPECT_EQ(app.MainFrame()->windowTitle(), caption);
}

TEST(CorvaneApp, SavedShowStateIsReadAtStartUp) {
  struct Case {
    const char* frame;  // nullptr: no value
    int show;
  } cases[] = {{nullptr, 1}, {"*", 1}, {"2 3 0 0 0 0 10 10 500 400", 3}, {"0 1 0 0", 1}};
  for (const Case& c : cases) {
    platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey("CurrentFrameState"));
    if (c.frame) platform::WriteProfileString("CurrentFrameState", "FRAME", c.frame);
    CCorvaneApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(app.ShowCommand(), c.show) << (c.frame ? c.frame : "none");
    if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
  }
}

TEST(CorvaneApp, PendingOpenIsUsedOnceByFileOpen) {
  const std::string course = MakeSampleCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CCorvaneApp::g_strPendingOpen = course;
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
  EXPECT_TRUE(app.HasCourse());
  EXPECT_EQ(app.CoursePath(), course);
  EXPECT_TRUE(CCorvaneApp::g_strPendingOpen.empty());
  if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
}

TEST(CorvaneApp, CourseFromTheCommandLineShowsItsFirstPageInAWindowSizedForIt) {
  coursebuilder::CourseSettingsDef settings;
  settings.width = 700;
  settings.height = 500;
  settings.screenSize = 6;  // the stored size
  settings.frameText = "Training";
  const std::string course = viewtest::WriteCourse(settings, "lesson.vcc");
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({course}));
  CCorvaneView* view = app.View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetCurrentPage(), nullptr);  // not before timer 1
  ASSERT_TRUE(testing_support::RunUntil([&] { return view->GetCurrentPage() != nullptr; }));
  EXPECT_EQ(view->GetCurrentBook()->GetBookId(), 7);
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Training - lesson - A0");
  EXPECT_EQ(app.MainFrame()->IsFixed(), 1);
  EXPECT_EQ(app.MainFrame()->size(), QSize(700, 500));
  // The view's commands are reached through the frame; F5 is refused by its update handler.
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdPageNext), platform::CommandResult::Ran);
  EXPECT_EQ(view->GetCurrentBook()->GetCurrentPage(), 1);
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFilePreviewCourseHtml), platform::CommandResult::Disabled);
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileSave), platform::CommandResult::Disabled);
  app.MainFrame()->close();
}

// File > New closes the course: the caption then names nothing of it, as before it was opened.
TEST(CorvaneApp, AfterFileNewTheCaptionKeepsNothingOfTheClosedCourse) {
  coursebuilder::CourseSettingsDef settings;
  settings.frameText = "Training";
  const std::string course = viewtest::WriteCourse(settings, "lesson.vcc");
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
  const QString empty = app.MainFrame()->windowTitle();
  CCorvaneApp::g_strPendingOpen = course;
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
  ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));
  ASSERT_TRUE(app.MainFrame()->windowTitle().contains("Training"));
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileNew), platform::CommandResult::Ran);
  EXPECT_FALSE(app.HasCourse());
  const QString caption = app.MainFrame()->windowTitle();
  EXPECT_FALSE(caption.contains("Training")) << caption.toStdString();
  EXPECT_FALSE(caption.contains("lesson")) << caption.toStdString();
  EXPECT_EQ(caption, empty);
  app.MainFrame()->close();
}

// Opened through File > Open the frame keeps its menu bar: the course's size is still the page
// area, whole, below it.
TEST(CorvaneApp, ACourseOpenedFromTheMenuKeepsItsWholePageBelowTheMenuBar) {
  coursebuilder::CourseSettingsDef settings;
  settings.width = 640;
  settings.height = 480;
  settings.screenSize = 6;
  const std::string course = viewtest::WriteCourse(settings, "menu.vcc");
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  app.MainFrame()->show();
  CCorvaneApp::g_strPendingOpen = course;
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
  CCorvaneView* view = app.View();
  ASSERT_TRUE(testing_support::RunUntil([&] { return view->GetCurrentPage() != nullptr; }));
  ASSERT_TRUE(app.MenuShown());
  testing_support::RunUntil([&] { return view->size() == QSize(640, 480); });
  EXPECT_EQ(view->size(), QSize(640, 480));
  EXPECT_GE(view->mapTo(app.MainFrame(), QPoint(0, 0)).y(), app.MainFrame()->menuBar()->geometry().bottom() + 1);
  if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
  app.MainFrame()->close();
}

TEST(CorvaneApp, FileCloseKeepsTheShellAndAnotherCourseStartsAfresh) {
  const std::string first = viewtest::WriteCourse();
  const std::string second = viewtest::WriteCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({first}));
  CCorvaneView* view = app.View();
  ASSERT_TRUE(testing_support::RunUntil([&] { return view->GetCurrentPage() != nullptr; }));
  view->PageStack().Push("Book A", 7, view->GetCurrentBook()->GetPageGuid(0), 1);

  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileClose), platform::CommandResult::Ran);
  EXPECT_FALSE(app.HasCourse());
  EXPECT_EQ(view->GetCurrentPage(), nullptr);
  EXPECT_EQ(view->Books().GetSize(), 0);
  EXPECT_TRUE(app.MainFrame()->isVisible());
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdPageNext), platform::CommandResult::Disabled);

  CCorvaneApp::g_strPendingOpen = second;
  EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileOpen), platform::CommandResult::Ran);
  ASSERT_TRUE(testing_support::RunUntil([&] { return view->GetCurrentPage() != nullptr; }));
  EXPECT_EQ(view->PageStack().GetCount(), 0);
  EXPECT_EQ(view->GetCurrentBook()->GetCurrentPage(), 0);
}

// The File menu's course entries, newest first.
std::vector<std::string> RecentEntries(CCorvaneApp& app) {
  std::vector<std::string> texts;
  QMenu* file = app.MainFrame()->menuBar()->actions().value(0)->menu();
  for (QAction* action : file->actions())
    if (action->text().startsWith('&') && action->text().at(1).isDigit()) texts.push_back(action->text().toStdString());
  return texts;
}

TEST(CorvaneApp, OpenedCoursesJoinTheRecentListWhichReopensThem) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(CRecentFileList::kSection));
  const std::string first = viewtest::WriteCourse();
  const std::string second = viewtest::WriteCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_TRUE(app.MenuShown());
  EXPECT_TRUE(RecentEntries(app).empty());

  ASSERT_TRUE(app.OpenDocumentFile(first));
  EXPECT_EQ(RecentEntries(app), std::vector<std::string>{"&1 " + first});
  ASSERT_TRUE(app.OpenDocumentFile(second));
  EXPECT_EQ(RecentEntries(app), (std::vector<std::string>{"&1 " + second, "&2 " + first}));

  // The second entry, chosen from the menu, opens its course and moves up.
  EXPECT_EQ(platform::SendCommand(app.View(), kIdFileMru1 + 1), platform::CommandResult::Ran);
  EXPECT_EQ(app.CoursePath(), first);
  ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));
  EXPECT_EQ(RecentEntries(app), (std::vector<std::string>{"&1 " + first, "&2 " + second}));

  // A course that is gone is reported and leaves the list; the list outlives the program.
  std::remove(second.c_str());
  {
    CapturedMessages boxes;
    EXPECT_EQ(platform::SendCommand(app.View(), kIdFileMru1 + 1), platform::CommandResult::Ran);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File Not Found.");
  }
  EXPECT_EQ(RecentEntries(app), std::vector<std::string>{"&1 " + first});
  CRecentFileList stored;
  stored.ReadList();
  ASSERT_EQ(stored.GetSize(), 1);
  EXPECT_EQ(stored[0], first);
  app.CloseDocument();
}

// A course opened by a path relative to the current folder (as typed on a command line) is
// listed by its absolute path, so that the menu opens it again from any other folder.
TEST(CorvaneApp, ACourseOpenedByARelativePathReopensFromAnotherFolder) {
  namespace fs = std::filesystem;
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(CRecentFileList::kSection));
  const fs::path course = fs::canonical(viewtest::WriteCourse());
  struct BackHome {
    fs::path home = fs::current_path();
    ~BackHome() { fs::current_path(home); }
  } backHome;
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  fs::current_path(course.parent_path());
  ASSERT_TRUE(app.OpenDocumentFile(course.filename().string()));
  EXPECT_EQ(RecentEntries(app), std::vector<std::string>{"&1 " + course.string()});
  app.CloseDocument();

  fs::current_path(testenv::MakeTempDir("elsewhere"));
  {
    CapturedMessages boxes;
    EXPECT_EQ(platform::SendCommand(app.View(), kIdFileMru1), platform::CommandResult::Ran);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  }
  EXPECT_TRUE(app.HasCourse());
  EXPECT_EQ(RecentEntries(app), std::vector<std::string>{"&1 " + course.string()});
  app.CloseDocument();
}

// A course path is the file system's bytes (UTF-8 here), not course text, and its "&" is no
// shortcut mark; a gap in the stored list does not hide the entries after it.
TEST(CorvaneApp, RecentEntriesShowTheFileNameAsItIsAndSkipAGap) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(CRecentFileList::kSection));
  coursebuilder::CourseSettingsDef settings;
  const std::string course = viewtest::WriteCourse(settings, "caf\xc3\xa9 & co.vcc");
  const std::string other = viewtest::WriteCourse();
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_TRUE(app.OpenDocumentFile(course));
  const std::string folder = course.substr(0, course.rfind('/') + 1);
  QMenu* file = app.MainFrame()->menuBar()->actions().value(0)->menu();
  QStringList shown;
  for (QAction* action : file->actions())
    if (action->text().startsWith(QStringLiteral("&1 "))) shown << action->text();
  EXPECT_EQ(shown, QStringList{QStringLiteral("&1 ") + QString::fromUtf8(folder) + QString::fromUtf8("caf\u00e9 && co.vcc")});
  app.CloseDocument();

  platform::WriteProfileString(CRecentFileList::kSection, "File1", "");
  platform::WriteProfileString(CRecentFileList::kSection, "File2", other);
  platform::WriteProfileString(CRecentFileList::kSection, "File3", "");
  platform::WriteProfileString(CRecentFileList::kSection, "File4", course);
  CRecentFileList list;
  list.ReadList();
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0], other);
  EXPECT_EQ(list[1], course);
}

// Help (F1), Help Topics, context help and the default help open the program's help file through
// the desktop opener, or say that there is none; the Help button of a dialog the learner reaches
// (the table of contents) opens the page at that dialog's section; Print Setup runs the printer
// set-up dialog. The help file lives beside the program, which every test of this program shares,
// so one test owns it.
TEST(CorvaneApp, HelpCommandsTheDialogsHelpButtonAndPrintSetup) {
  const std::string dir = testenv::MakeTempDir("help");
  const std::string opened = dir + "/opened.txt";
  shelltest::RecordingOpener opener(dir, opened);
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  const std::string help = CMainFrame::HelpFilePath();
  std::remove(help.c_str());  // left by a run that stopped half-way
  for (bool present : {false, true}) {
    if (present) std::ofstream(help) << "<html><h2 id=\"contents\">Contents</h2></html>";
    for (int id : {kIdHelp, kIdHelpFinder, kIdContextHelp, kIdDefaultHelp}) {
      SCOPED_TRACE(testing::Message() << id << (present ? " with" : " without") << " a help file");
      std::remove(opened.c_str());
      CapturedMessages boxes;
      EXPECT_EQ(platform::SendCommand(app.View(), id), platform::CommandResult::Ran);
      if (present) {
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_TRUE(testing_support::RunUntil([&] { return std::ifstream(opened).good(); }));
        EXPECT_EQ(opener.Opened(), help);
      } else {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Help is not available.");
      }
    }
  }

  std::remove(opened.c_str());
  {
    CTocDlg dialog(app.MainFrame());
    dialog.EnsureInitialized();
    auto* button = qobject_cast<QAbstractButton*>(platform::FindChildWindow(&dialog, res::IDC_TOC_HELP));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() || !dialog.isVisible());
    EXPECT_EQ(button->text().remove('&'), "Help");
    CapturedMessages boxes;
    button->click();
    ASSERT_TRUE(testing_support::RunUntil([&] { return std::ifstream(opened).good(); }));
    EXPECT_TRUE(boxes.boxes.empty());
  }
  std::remove(help.c_str());
  // The page's address, as a file address with its section (read back by Qt's own URL parser).
  const QUrl address(QString::fromStdString(opener.Opened()));
  EXPECT_EQ(address.scheme().toStdString(), "file");
  EXPECT_EQ(address.toLocalFile().toStdString(), help);
  EXPECT_EQ(address.fragment().toStdString(), "contents");

  for (const char* answer : {"cancel", "ok"}) {
    shelltest::AutoAnswer answers(answer);
    shelltest::Answered answered;
    EXPECT_EQ(platform::SendCommand(app.View(), kIdFilePrintSetup), platform::CommandResult::Ran);
    EXPECT_EQ(answered.Lines("dialog: "), std::vector<std::string>{std::string("dialog: Print Setup -> ") + answer});
  }
}

TEST(CorvaneApp, ClosingTheFrameWritesItsPlacement) {
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey(kFrameStateSection));
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({viewtest::WriteCourse()}));
  app.MainFrame()->move(0, 0);
  app.MainFrame()->close();
  const std::string saved = platform::GetProfileString(kFrameStateSection, kFrameStateKey, "*");
  ASSERT_NE(saved, "*");
  const FramePlacement placement = ParseFramePlacement(saved);
  EXPECT_EQ(placement.showCmd, static_cast<uint32_t>(kSwShowNormal));
  EXPECT_EQ(placement.right - placement.left, app.MainFrame()->normalGeometry().width());
}

}  // namespace
