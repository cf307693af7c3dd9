#pragma once
// The windows of the fill-in-the-blank question and the score display inside their hosts: an
// entry with OK (template 133), and a read-only line (template 327) over a configuration button
// that the player never shows.
#include <string>

#include "platform/qt/Commands.h"
#include "questions/FibQuestionPage.h"
#include "questions/ScoreDisplay.h"
#include "questions/qt/QuestionPropertyPage.h"

class CAppEdit;
class CQtPageWindowFactory;
class QPushButton;

namespace questions {

class CFibQuestionWindow : public CQuestionPropertyPage,
                           public platform::CommandTarget,
                           public CFibWindow,
                           public CQuestionTimers {
 public:
  CFibQuestionWindow(QWidget* parent, CFibQuestionPage& page);
  ~CFibQuestionWindow() override;

  // The question goes: the window stops answering it (a jump performed from its own timer
  // replaces the page).
  void Detach();
  CAppEdit* Entry() const { return m_pEntry; }
  QPushButton* OkButton() const;

  // CFibWindow
  std::string GetTypedText() const override;
  void SetEntryText(const std::string& text) override;
  void SetMasked(bool masked) override;
  void ApplyFont(const CFontDescription* font, int32_t colour) override;
  void DisableAll() override;
  void ShowMessage(const std::string& text, uint32_t type, const std::string& key) override;
  // CQuestionTimers
  void Start(int id, int periodMs) override { SetTimer(id, periodMs); }
  void Kill(int id) override { KillTimer(id); }
  bool IsRunning(int id) const override { return IsTimerRunning(id); }

 protected:
  void OnCommand(int id, int code) override;
  void OnTimer(int id) override {
    if (m_page) m_page->OnTimer(id);
  }

 private:
  CFibQuestionPage* m_page;
  CAppEdit* m_pEntry = nullptr;
};

class CScoreLineWindow : public CQuestionPropertyPage, public CScoreDisplayWindow {
 public:
  CScoreLineWindow(QWidget* parent, CDBScoreDisplay& display);
  ~CScoreLineWindow() override;
  void Detach();
  CAppEdit* Line() const { return m_pLine; }

  // CScoreDisplayWindow
  void SetText(const std::string& text) override;
  void ApplyFont(const CFontDescription& font) override;

 private:
  CDBScoreDisplay* m_display;
  CAppEdit* m_pLine = nullptr;
};

// The host windows of kinds 1 and 7 and their windows.
void InstallBlankAndScoreWindows(CQtPageWindowFactory& factory);

}  // namespace questions
