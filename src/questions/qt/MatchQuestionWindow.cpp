#include "questions/qt/MatchQuestionWindow.h"

#include <QContextMenuEvent>

#include "foundation/qt/QtRect.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/ChildWindows.h"
#include "questions/qt/ChoiceQuestionWindow.h"
#include "questions/qt/MatchLights.h"
#include "questions/qt/QuestionWindowInstall.h"
#include "richtext/qt/TrackingButton.h"

namespace questions {

CMatchQuestionWindow::CMatchQuestionWindow(QWidget* parent, CMatchQuestionPage& page)
    : CQuestionPropertyPage(res::IDD_MATCH_QUESTION), m_page(&page) {
  setParent(parent);
  m_grid.SetParent(this);
  page.SetWindow(this);
}

void CMatchQuestionWindow::OnInitDialog() {
  if (m_panel || !platform::FindChildWindow(this, res::IDC_MATCH_PANEL)) return;
  // In template order, left before right.
  for (int r = 0; r < res::kMatchTemplateRows; ++r) {
    m_left[static_cast<size_t>(r)] = ReplaceWithAnswerButton(this, res::MatchLeftButtonId(r));
    m_right[static_cast<size_t>(r)] = ReplaceWithAnswerButton(this, res::MatchRightButtonId(r));
  }
  for (int r = 0; r < CMatchQuestionPage::kRows; ++r) {
    QObject::connect(m_left[static_cast<size_t>(r)], &QAbstractButton::clicked, this, [this, r] {
      if (m_page) m_page->OnLeftButton(r);
    });
    QObject::connect(m_right[static_cast<size_t>(r)], &QAbstractButton::clicked, this, [this, r] {
      if (m_page) m_page->OnRightButton(r);
    });
    auto* light = new CBlinkStatic(this);
    light->SubclassLight(res::MatchLightId(r), this);
    light->SetTimes(CMatchQuestionPage::kBlinkMs, CMatchQuestionPage::kBlinkMs);
    light->SetState(CMatchQuestionPage::kLightOff);
    m_lights[static_cast<size_t>(r)] = light;
  }
  // The template's last row is never a pair; it stays out of sight.
  const int spare = res::kMatchTemplateRows - 1;
  m_left[spare]->hide();
  m_right[spare]->hide();
  if (QWidget* light = platform::FindChildWindow(this, res::MatchLightId(spare))) light->hide();
  m_panel = new CIndicatorStatic(kMatchLeftIds, kMatchRightIds, CMatchQuestionPage::kRows);
  m_panel->SubclassPanel(res::IDC_MATCH_PANEL, this, [this](int32_t row) {
    return m_page ? m_page->GetRowInfo(row) : MatchRowInfo{};
  });
  // The grid takes the buttons in the order of the window's children list, which follows the
  // stacking; stacked in template order, the list holds them row by row, left before right.
  // No two controls overlap once the rows are laid out.
  if (const res::DialogTemplate* t = res::FindDialogTemplate(res::IDD_MATCH_QUESTION))
    for (const res::ControlTemplate& c : t->controls)
      if (QWidget* control = platform::FindChildWindow(this, c.id)) control->raise();
  if (!m_page) return;
  m_page->ApplyDefaults();
  LayoutRows(m_page->PairCount());
  m_page->ShuffleRows();
  m_page->FillButtons();
}

CMatchQuestionWindow::~CMatchQuestionWindow() { Detach(); }

void CMatchQuestionWindow::Detach() {
  if (!m_page) return;
  m_page->SetWindow(nullptr);
  m_page = nullptr;
}

void CMatchQuestionWindow::MoveWindowAndLayout(const CRect& rect) {
  setGeometry(ToQRect(rect));
  if (m_page) LayoutRows(m_page->PairCount());
}

// The rows, not the recorded layout, place the controls.
void CMatchQuestionWindow::MovePage(const CRect& rect, BOOL repaint) {
  MoveWindowAndLayout(rect);
  if (repaint) update();
}

void CMatchQuestionWindow::SetLeftButton(int32_t row, const std::string& text, bool enable) {
  if (!m_panel || row < 0 || row >= CMatchQuestionPage::kRows) return;
  LeftButton(row)->SetWindowText(text);
  LeftButton(row)->setEnabled(enable);
}

void CMatchQuestionWindow::SetRightButton(int32_t row, const std::string& text, bool enable) {
  if (!m_panel || row < 0 || row >= CMatchQuestionPage::kRows) return;
  RightButton(row)->SetWindowText(text);
  RightButton(row)->setEnabled(enable);
}

void CMatchQuestionWindow::SetLightTimes(int32_t row, int32_t onMs, int32_t offMs) {
  if (m_panel && row >= 0 && row < CMatchQuestionPage::kRows) Light(row)->SetTimes(onMs, offMs);
}

void CMatchQuestionWindow::SetLightState(int32_t row, int32_t state) {
  if (m_panel && row >= 0 && row < CMatchQuestionPage::kRows) Light(row)->SetState(state);
}

void CMatchQuestionWindow::RepaintLines() {
  if (m_panel) m_panel->update();
}

void CMatchQuestionWindow::SetNeutral(int32_t neutral) {
  if (m_panel) m_panel->SetNeutral(neutral);
}

void CMatchQuestionWindow::DisableAll() {
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->setEnabled(false);
  setEnabled(false);
}

// Before the controls exist there is nothing to lay out.
void CMatchQuestionWindow::LayoutRows(int32_t pairs) {
  if (!m_panel) return;
  m_grid.CollectButtons();
  m_grid.Arrange(2 * pairs, 2);
  // The grid places no more than twelve rows; every row takes its cell from the same
  // arithmetic, so the rows past the twelfth are placed too.
  const QSize light = Light(0)->size();
  const MatchRowsLayout layout =
      LayoutMatchRows(MatchRowCells(pairs, width(), height()), m_panel->width(), light.width(), light.height());
  for (int32_t r = 0; r < CMatchQuestionPage::kRows; ++r) {
    QWidget* row[] = {LeftButton(r), Light(r), RightButton(r)};
    if (static_cast<size_t>(r) >= layout.rows.size()) {
      for (QWidget* w : row) w->hide();
      continue;
    }
    const MatchRowPlace& place = layout.rows[static_cast<size_t>(r)];
    LeftButton(r)->setGeometry(ToQRect(place.left));
    Light(r)->setGeometry(ToQRect(place.light));
    RightButton(r)->setGeometry(ToQRect(place.right));
    for (QWidget* w : row) w->show();
  }
  if (layout.panelShown) m_panel->setGeometry(ToQRect(layout.panel));
  m_panel->setVisible(layout.panelShown);
}

void CMatchQuestionWindow::ApplyFont(const CFontDescription* font, int32_t colour, int32_t pairs) {
  if (!m_panel) return;
  for (int32_t r = 0; r < std::min(pairs, CMatchQuestionPage::kRows); ++r) {
    ApplyAnswerFont(*LeftButton(r), font, colour);
    ApplyAnswerFont(*RightButton(r), font, colour);
  }
}

void CMatchQuestionWindow::SetTransparent(int32_t border) {
  if (CQuestionBase* host = m_page ? m_page->GetHost() : nullptr) host->SetTransparent(1, border);
}

// A right click on the question offers nothing.
void CMatchQuestionWindow::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void InstallMatchQuestionWindows(CQtPageWindowFactory& factory) {
  InstallMatchQuestions();
  InstallQuestionHostWindows(factory, [](int32_t kind) { return kind == kQuestionMatching; });
  SetQuestionWindowMakers<CMatchQuestionWindow>(GetMatchWindowMakers());
}

}  // namespace questions
