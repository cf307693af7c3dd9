#pragma once
// The application object: runs start-up, owns the frame and the open course, and carries File
// New, File Open, File Close, the recent-file list, Print Setup and About.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommandTarget.h"
#include "shell/RecentFileList.h"
#include "shell/Startup.h"
#include "storage/CorvaneDoc.h"

class CCorvaneView;
class CMainFrame;
class QWidget;

class CCorvaneApp : public QObject, public platform::CommandTarget {
 public:
  CCorvaneApp();
  ~CCorvaneApp() override;

  // The start-up sequence over the program's arguments (without the program name); false ends
  // the program. facts, when given, replace what the command line and the program's own image
  // say (tests).
  bool InitInstance(const std::vector<std::string>& args);
  int ExitInstance();

  // Opens a course; false (reported) when it cannot be opened, or when the open course may not
  // go (a running test whose end question was refused).
  bool OpenDocumentFile(const std::string& path);
  // Closes the open course and leaves the empty frame.
  void CloseDocument();
  // The desktop ends the session (SIGTERM, SIGHUP, SIGINT, SIGQUIT): the frame keeps its
  // placement, a running test the learner answered in is recorded as OK at "Questions Left"
  // records it, every dialog and message box goes unanswered, no question is asked any more, and
  // the event loop ends, so the course closes as on File > Exit. The record's mail and upload,
  // also those under way, each get a bound of their own before they are cut; the event loop ends
  // after them. Only the first call does anything.
  void EndSession();
  // Whether the session was ended, also while start-up waited in a dialog before the main loop
  // ran: then there is no main loop to run.
  bool SessionEnded() const { return m_bSessionEnded; }
  // File Close: a running test ends first (its end question; a refusal keeps course and test).
  bool OnFileClose();
  // The recent-file entry index (0 for the newest): opens its course; one that cannot be opened
  // leaves the list.
  void OnOpenRecentFile(int index);
  void OnFilePrintSetup();
  const CRecentFileList& RecentFiles() const { return m_recent; }

  void OnAppAbout();
  void OnFileNew();
  void OnFileOpen();
  void RemoveMenu();

  static int GetAccessLevel() { return 0; }
  static int HasAccessLevel() { return GetAccessLevel() >= 1 && GetAccessLevel() <= 11; }

  CMainFrame* MainFrame() const { return m_frame.get(); }
  CCorvaneView* View() const { return m_view; }
  CCorvaneDoc& Document() { return m_doc; }
  const std::string& CoursePath() const { return m_coursePath; }
  bool HasCourse() const;
  int IsPackaged() const { return m_bPackaged; }
  int ShowCommand() const { return m_nCmdShow; }
  StartRoad Road() const { return m_road; }
  bool MenuShown() const;

  // The name "Open a specific course" leaves for the next File Open.
  static std::string g_strPendingOpen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMainWindow(int showCmd);
  // The end of EndSession, once no mail or upload of the learner's record is under way.
  void FinishSessionEnd();
  void ShowRecentFiles();

  // The document comes before the frame: the view inside the frame refers to it until it goes.
  mutable CCorvaneDoc m_doc;
  // Save and Save As stop here.
  platform::CommandTarget m_docCommands;
  std::unique_ptr<CMainFrame> m_frame;
  CCorvaneView* m_view = nullptr;  // owned by the frame
  std::string m_coursePath;
  int m_bPackaged = 0;
  bool m_bSessionEnded = false;
  bool m_bSessionFinished = false;
  int m_nCmdShow = 1;
  StartRoad m_road = StartRoad::EmptyFrame;
  CRecentFileList m_recent;
};

// Set at start-up before the frame is first shown.
extern int g_nScreenPaletteSize;
