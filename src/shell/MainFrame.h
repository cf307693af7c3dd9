#pragma once
// The one top-level window: the frame around the view. It keeps the course's title, can be held
// at the size a course asks for, writes its placement when it closes and carries Help.
#include <QMainWindow>
#include <QMargins>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CommandTarget.h"
#include "platform/qt/WindowBase.h"
#include "shell/FramePlacement.h"

class CCorvaneView;

class CMainFrame : public platform::WindowBase<QMainWindow>, public platform::CommandTarget {
 public:
  explicit CMainFrame(QWidget* parent = nullptr);

  // Shows the splash over the frame when it is enabled; called once the frame exists.
  void OnCreate();
  void SaveFrameState();
  FramePlacement CurrentPlacement() const;

  // fixed 1 holds the frame's page area at width x height (the menu bar, when shown, adds its
  // height) and takes away its sizing border.
  void SetFixedSize(int width, int height, int fixed);
  // The frame's size for a page area of width x height: the menu bar's height added when shown.
  QSize FrameSizeFor(int width, int height) const;
  int FixedWidth() const { return m_nFixedWidth; }
  int FixedHeight() const { return m_nFixedHeight; }
  int IsFixed() const { return m_bFixed; }
  // Puts the whole frame, the window manager's title bar and border included, at the top left
  // of the screen's free area. A window manager frames the window only after it is mapped, so
  // the frame is placed again once the window is first shown framed.
  // A course whose page, with the menu bar and the window manager's frame round it, does not lie
  // whole in the screen's free area (a course as large as the screen, or a panel that takes the
  // rows below it) shows on the whole screen instead, without that frame: there the page is whole
  // whenever it is no larger than the screen. The decision is made where the frame is placed,
  // once the window manager's frame is known.
  void PlaceAtScreenTopLeft();
  bool IsWholeScreen() const { return m_bWholeScreen; }
  // The frame without a course, as the program starts without one: sizable, framed, its menu
  // shown (rebuilt where a course had it removed). A frame a course held at its size or on the
  // whole screen takes the starting size again, placed whole at the screen's top left.
  void ShowWithoutCourse();
  // The size of the frame without a course.
  static constexpr int kStartWidth = 800;
  static constexpr int kStartHeight = 600;

  // The first part of the caption (course text); the document's title follows it, already
  // converted for showing (its file name part is no course text).
  void SetCourseString(const std::string& title);
  void SetDocumentTitle(const QString& title);
  const std::string& CourseString() const { return m_strTitle; }

  // Builds menu 135 (File, View, Help) with its commands sent to target.
  void BuildMenu(QObject* target);
  void RemoveMenu();
  // The recent-file entries of the File menu (their menu texts, newest first) under the commands
  // 57616 to 57619; without any, a disabled "Recent File".
  void SetRecentFiles(const std::vector<std::string>& texts);

  // Help (F1), Help Topics, context help (Shift+F1) and the default help: the program's help file
  // through the desktop opener, at its contents; "Help is not available." without one.
  void OnHelp();
  // The program's help file: "corvane-help.html" in the program's folder or, where there is none
  // there, the one a packaged copy carries (copied into the private temporary folder).
  static std::string HelpFilePath();
  // The help file through the desktop opener, at the section topic names (its anchor) or, without
  // one, at its start; "Help is not available." without a help file. The dialogs' help requests
  // come here once the application has installed it.
  static void OpenHelp(const char* topic);

  // The view inside the frame: the frame's commands go to it first.
  void SetView(CCorvaneView* view);
  CCorvaneView* View() const { return m_pView; }
  std::vector<platform::CommandTarget*> Route() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateCaption();
  // The frame's top left corner (title bar and border included) to at, on the screen.
  void PlaceFrame(const QPoint& at);
  int MenuBarHeight() const;
  void ApplySizeLimits();
  // Whether the fixed page, the menu bar and the window manager's frame lie whole in the free area
  // of the screen.
  bool FrameFits(const class QScreen& screen) const;
  // Shows the frame on the whole screen when it does not fit, framed again when it does: true
  // when it shows on the whole screen (nothing left to place).
  bool ShowWholeWhereNeeded(class QScreen& screen);
  void EnterWholeScreen(const class QScreen& screen);
  void LeaveWholeScreen();
  // Places the frame at the screen's top left now and once more when the window manager has
  // framed it again.
  void PlaceFramedAgain();
  // Follows the size and free area of the screen the window is on: a course held at its size is
  // placed again (framed, or on the whole screen where its frame no longer fits) when they change.
  void WatchScreen(class QScreen* screen);

  QMetaObject::Connection m_screenSize;
  QMetaObject::Connection m_screenArea;

  QObject* m_pMenuTarget = nullptr;
  class QMenu* m_pFileMenu = nullptr;
  class QAction* m_pRecentEnd = nullptr;  // the separator below the recent files
  std::vector<class QAction*> m_recentActions;
  std::string m_strTitle;
  QString m_docTitle;
  int m_nFixedWidth = 0;
  int m_nFixedHeight = 0;
  int m_bFixed = 0;
  // Placed at the screen's top left, and not yet seen exposed since.
  bool m_bPlacePending = false;
  // Shown on the whole screen (see PlaceAtScreenTopLeft); the menu bar hidden for the page's room.
  bool m_bWholeScreen = false;
  bool m_bMenuHiddenForScreen = false;
  // The window manager's frame as last seen round the framed window (on the whole screen there
  // is none to see).
  QMargins m_frameMargins;
  CCorvaneView* m_pView = nullptr;
};
