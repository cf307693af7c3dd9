#pragma once
// Command numbers of the shell's menus and keys, and the message numbers of its message boxes.

enum : int {
  kIdFileNew = 57600,
  kIdFileOpen = 57601,
  kIdFileClose = 57602,
  kIdFilePrintSetup = 57606,
  kIdFileMru1 = 57616,
  kIdFileMru4 = 57619,
  kIdAppExit = 57665,
  kIdAppAbout = 57664,
  kIdHelpFinder = 57667,
  kIdContextHelp = 57669,
  kIdHelp = 57670,
  kIdDefaultHelp = 57671,
  kIdViewStatusBar = 59393,
  kIdViewToolbars = 33052,
  kIdHelpNewFeatures = 32928,
  kIdViewFullScreen = 32921,
  // Page Down and Page Up (CCorvaneView::OnPageKey).
  kIdPageKeyNext = 33100,
  kIdPageKeyPrevious = 33101,
};

// Message numbers: source number times 1000 plus a sequence; never shown.
enum : unsigned {
  kMsgPasswordIncorrect = 306001,
  kMsgTerInitFailed = 301001,
  kMsgHelpMissing = 302001,
  kMsgOpenFailed = 301002,
};
