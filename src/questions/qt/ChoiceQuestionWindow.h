#pragma once
// The windows of the multiple-choice family on a page: the host window (frame and grey fill
// around the question) and, inside it, the question window of 24 answer buttons that the rules
// of CMCQuestionPage drive.
#include <QWidget>
#include <array>
#include <memory>

#include "platform/qt/WindowBase.h"
#include "questions/MCQuestionPage.h"
#include "questions/qt/ButtonGridLayout.h"
#include "questions/qt/QuestionPropertyPage.h"
#include "resources/QuestionWindowIds.h"

class CObjectTracker;
class CQtPageWindowFactory;

namespace richtext {
class CTrackingButton;
}

namespace questions {

// Control ids of the 24 answer buttons, by position.
inline constexpr const std::array<int32_t, 24>& kAnswerButtonIds = res::kMcAnswerButtonIds;
// The style bits the answer buttons are made with.
inline constexpr uint32_t kAnswerButtonStyle = 73;

// The template's push button of that id, replaced in its place by an answer button; null when
// the window has no control of that id.
richtext::CTrackingButton* ReplaceWithAnswerButton(QWidget* window, int id);

// An answer button's caption font: null for the default font, else font in colour
// (0x00BBGGRR).
void ApplyAnswerFont(richtext::CTrackingButton& button, const CFontDescription* font, int32_t colour);

class CChoiceHostWindow : public platform::WindowBase<QWidget> {
 public:
  CChoiceHostWindow(QWidget* parent, CQuestionBase& host);
  ~CChoiceHostWindow() override;

  // Sets the cursor the host asks for at point (this window's coordinates); the default arrow
  // where it asks for none.
  void UpdateCursor(const QPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CQuestionBase& m_host;
  std::unique_ptr<CObjectTracker> m_cursors;
};

class CChoiceQuestionWindow : public CQuestionPropertyPage, public CChoiceWindow, public CQuestionTimers {
 public:
  CChoiceQuestionWindow(QWidget* parent, CMCQuestionPage& page);
  ~CChoiceQuestionWindow() override;

  // The question goes: the window stops answering it and goes itself once its handlers return
  // (a jump performed from its own timer replaces the page).
  void Detach();
  // Moves the window inside its host and lays the buttons out again: the grid, not the
  // recorded layout, places the buttons.
  void MovePage(const CRect& rect, BOOL repaint = 1) override;
  richtext::CTrackingButton* Button(int32_t position) const { return m_buttons[static_cast<size_t>(position)]; }

  // CChoiceWindow
  void SetCaption(int32_t position, const std::string& text) override;
  void EnableButton(int32_t position, bool enable) override;
  bool IsButtonEnabled(int32_t position) const override;
  void DisableAll() override;
  void ShowChosen(int32_t position, bool chosen) override;
  void Arrange(int32_t count, int32_t columns) override;
  void ApplyFont(const CFontDescription* font, int32_t colour) override;
  void SetTransparent(int32_t transparent, int32_t border) override;
  void ShowMessage(const std::string& text, uint32_t type, const std::string& key) override;
  void Beep() override;
  // CQuestionTimers
  void Start(int id, int periodMs) override { SetTimer(id, periodMs); }
  void Kill(int id) override { KillTimer(id); }
  bool IsRunning(int id) const override { return IsTimerRunning(id); }

 protected:
  // The template's push buttons become the answer buttons, each pressing its position.
  void OnInitDialog() override;
  void OnTimer(int id) override {
    if (m_page) m_page->OnTimer(id);
  }

 private:
  CMCQuestionPage* m_page;
  CButtonGridLayout m_grid;
  std::array<richtext::CTrackingButton*, 24> m_buttons{};
};

// The host windows of kinds 0, 4, 5 and 6 and their question windows.
void InstallChoiceQuestionWindows(CQtPageWindowFactory& factory);

}  // namespace questions
