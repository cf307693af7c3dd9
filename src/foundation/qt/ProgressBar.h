#pragma once
// A progress bar inside a pane of the main window's status bar, with its label in front of it,
// sized to a share of the pane. The pane's text is kept while the bar shows and given back when
// it goes. Panes of a QStatusBar: pane 0 is the message area, pane n the n-th label of the bar
// from the left.
#include <QProgressBar>
#include <QRect>
#include <string>

#include "foundation/AppMessageBox.h"
#include "platform/Color.h"

class QStatusBar;

class CProgressBar : public QProgressBar {
 public:
  static constexpr platform::ColorRef kClrDefault = 0xFF000000u;
  static constexpr char kIdlePrompt[] = "For Help, press F1";

  // Only initialises; Create makes the bar.
  CProgressBar();
  // Both make the bar at once, in the given status bar or the main window's.
  CProgressBar(const char* label, int size = 100, int maxValue = 100, bool smooth = false, int pane = 0);
  CProgressBar(QStatusBar* statusBar, const char* label, int size = 100, int maxValue = 100, bool smooth = false,
               int pane = 0);
  ~CProgressBar() override;

  // 0 without a status bar; 1 otherwise.
  BOOL Create(const char* label, int size = 100, int maxValue = 100, bool smooth = false, int pane = 0);
  bool IsCreated() const { return m_bCreated; }

  void SetText(const char* label);
  void SetSize(int percent);
  // The previous colour; kClrDefault without a bar.
  platform::ColorRef SetBarColour(platform::ColorRef color);
  platform::ColorRef SetBkColour(platform::ColorRef color);
  BOOL SetRange(int lower, int upper, int step = 1);
  // Each first shows the bar; each returns the previous position (step for SetStep), 0 without a
  // bar.
  int SetPos(int position);
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();
  // Hides the bar and gives the pane its text back (the idle prompt for pane 0).
  void Clear();

  QStatusBar* GetStatusBar() const { return m_pStatusBar; }
  const std::string& GetLabel() const { return m_strLabel; }
  int GetSizePercent() const { return m_nSize; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStatusBar* FindStatusBar() const;
  void Resize();

  QStatusBar* m_pStatusBar = nullptr;
  std::string m_strLabel;
  std::string m_strPrevText;
  int m_nPane = 0;
  int m_nSize = 100;
  int m_nStep = 1;
  QRect m_rcLast;
  bool m_bCreated = false;
  platform::ColorRef m_crBar = kClrDefault;
  platform::ColorRef m_crBack = kClrDefault;
};
