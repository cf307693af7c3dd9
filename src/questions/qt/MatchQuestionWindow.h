#pragma once
// The matching question on a page: two columns of buttons built from template 184, a light
// beside each left item and the line panel between the columns, driven by CMatchQuestionPage.
#include <QWidget>
#include <array>

#include "questions/MatchQuestionPage.h"
#include "questions/qt/ButtonGridLayout.h"
#include "questions/qt/QuestionPropertyPage.h"
#include "resources/QuestionWindowIds.h"

class CQtPageWindowFactory;

namespace richtext {
class CTrackingButton;
}

namespace questions {

class CBlinkStatic;
class CIndicatorStatic;

// The panel's id tables: the left and right button of each of the 24 pair rows.
inline constexpr auto kMatchLeftIds = [] {
  std::array<int, CMatchQuestionPage::kRows> ids{};
  for (int r = 0; r < CMatchQuestionPage::kRows; ++r) ids[static_cast<size_t>(r)] = res::MatchLeftButtonId(r);
  return ids;
}();
inline constexpr auto kMatchRightIds = [] {
  std::array<int, CMatchQuestionPage::kRows> ids{};
  for (int r = 0; r < CMatchQuestionPage::kRows; ++r) ids[static_cast<size_t>(r)] = res::MatchRightButtonId(r);
  return ids;
}();

class CMatchQuestionWindow : public CQuestionPropertyPage, public CMatchWindow {
 public:
  CMatchQuestionWindow(QWidget* parent, CMatchQuestionPage& page);
  ~CMatchQuestionWindow() override;

  // Once the template's controls exist (Create): the answer buttons, lights and line panel take
  // their places, and the question's rows are laid out.
  void OnInitDialog() override;
  // The question goes: the window stops showing it and goes itself once its handlers return.
  void Detach();
  // Moves the window inside its host and lays the rows out again.
  void MoveWindowAndLayout(const CRect& rect);
  void MovePage(const CRect& rect, BOOL repaint = 1) override;
  richtext::CTrackingButton* LeftButton(int32_t row) const { return m_left[static_cast<size_t>(row)]; }
  richtext::CTrackingButton* RightButton(int32_t row) const { return m_right[static_cast<size_t>(row)]; }
  CBlinkStatic* Light(int32_t row) const { return m_lights[static_cast<size_t>(row)]; }
  CIndicatorStatic* Panel() const { return m_panel; }

  // CMatchWindow
  void SetLeftButton(int32_t row, const std::string& text, bool enable) override;
  void SetRightButton(int32_t row, const std::string& text, bool enable) override;
  void SetLightTimes(int32_t row, int32_t onMs, int32_t offMs) override;
  void SetLightState(int32_t row, int32_t state) override;
  void RepaintLines() override;
  void SetNeutral(int32_t neutral) override;
  void DisableAll() override;
  void LayoutRows(int32_t pairs) override;
  void ApplyFont(const CFontDescription* font, int32_t colour, int32_t pairs) override;
  void SetTransparent(int32_t border) override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CMatchQuestionPage* m_page;
  CButtonGridLayout m_grid;
  std::array<richtext::CTrackingButton*, res::kMatchTemplateRows> m_left{};
  std::array<richtext::CTrackingButton*, res::kMatchTemplateRows> m_right{};
  std::array<CBlinkStatic*, CMatchQuestionPage::kRows> m_lights{};
  CIndicatorStatic* m_panel = nullptr;
};

// The host window of kind 8 and its matching window.
void InstallMatchQuestionWindows(CQtPageWindowFactory& factory);

}  // namespace questions
