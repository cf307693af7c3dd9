#pragma once
// The windows of the multiple-choice family on a page: the host window (frame and grey fill
// around the question) and, inside it, the question window of 24 answer buttons that the rules
// of CMCQuestionPage drive.
#include <QWidget>
#include <array>

#include "platform/qt/WindowBase.h"
#include "questions/MCQuestionPage.h"
#include "questions/qt/ButtonGridLayout.h"
#include "questions/qt/QuestionPropertyPage.h"

class CQtPageWindowFactory;

namespace richtext {
class CTrackingButton;
}

namespace questions {

// Control ids of the 24 answer buttons, by position.
inline constexpr std::array<int32_t, 24> kAnswerButtonIds = {553, 585, 649, 625, 563, 594, 654, 634,
                                                             575, 606, 660, 638, 617, 643, 664, 667,
                                                             671, 676, 681, 685, 689, 692, 695, 698};
// The style bits the answer buttons are made with.
inline constexpr uint32_t kAnswerButtonStyle = 73;

// An answer button's caption font: null for the default font, else font in colour
// (0x00BBGGRR).
void ApplyAnswerFont(richtext::CTrackingButton& button, const CFontDescription* font, int32_t colour);

class CChoiceHostWindow : public platform::WindowBase<QWidget> {
 public:
  CChoiceHostWindow(QWidget* parent, CQuestionBase& host);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CQuestionBase& m_host;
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
