/*
 * Draws the frame around a multiple-choice question and gives the question's page a window to
 * drive. Installing wraps the factory's widget maker, so that host objects of the family's kinds
 * get a CChoiceHostWindow, whose fill, border and cursor come from the host object. Inside it,
 * CChoiceQuestionWindow passes clicks and timer ticks to its CMCQuestionPage, which captions,
 * enables, marks and arranges the buttons through the window. Window and page point at each other
 * until Detach cuts both links.
 */
#include "questions/qt/ChoiceQuestionWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/ObjectTracker.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/ChildWindows.h"
#include "questions/qt/QuestionWindowInstall.h"
#include "richtext/qt/TrackingButton.h"
#include "storage/qt/PageWindows.h"

namespace questions {

namespace {

constexpr uint32_t kMsgFile = 131000;
const QColor kHostGrey(128, 128, 128);

}  // namespace

// Makers stack: the newest is asked first, and an object it declines goes to the maker set before
// it, or gets null when there was none. The old maker must be read before SetWidgetMaker replaces
// it.
void InstallQuestionHostWindows(CQtPageWindowFactory& factory, std::function<bool(int32_t kind)> takes) {
  auto previous = factory.GetWidgetMaker();
  factory.SetWidgetMaker(
      [previous, takes](QWidget* parent, CPageObject& object, const PageWindowParams& params) -> QWidget* {
        auto* host = dynamic_cast<CQuestionBase*>(&object);
        if (host && takes(host->m_nKind)) return new CChoiceHostWindow(parent, *host);
        return previous ? previous(parent, object, params) : nullptr;
      });
}

CChoiceHostWindow::CChoiceHostWindow(QWidget* parent, CQuestionBase& host)
    : platform::WindowBase<QWidget>(parent), m_host(host), m_cursors(std::make_unique<CObjectTracker>()) {
  // The cursor follows the mouse over the host without a button held.
  setMouseTracking(true);
}

// Defined here because unique_ptr needs the complete CObjectTracker to delete it, and the header
// only declares that class.
CChoiceHostWindow::~CChoiceHostWindow() = default;

// A negative code, or a code the tracker has no cursor for, drops this window's own cursor instead
// of leaving the last one in place.
void CChoiceHostWindow::UpdateCursor(const QPoint& point) {
  QWidget* under = childAt(point);
  const int code = m_host.CursorCodeAt({point.x(), point.y()}, under != nullptr);
  const QCursor* cursor = code >= 0 ? m_cursors->CursorFor(code) : nullptr;
  if (cursor)
    setCursor(*cursor);
  else
    unsetCursor();
}

void CChoiceHostWindow::mouseMoveEvent(QMouseEvent* event) {
  UpdateCursor(event->position().toPoint());
  platform::WindowBase<QWidget>::mouseMoveEvent(event);
}

void CChoiceHostWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  // A transparent host skips only the fill; its border is still drawn.
  if (!m_host.IsTransparent()) p.fillRect(rect(), kHostGrey);
  const QPalette& palette = QApplication::palette();
  switch (m_host.GetBorder()) {
    case 1:
      // Black on the top and left, white one pixel inside on the right and bottom: sunken.
      p.setPen(Qt::black);
      p.drawLine(0, 0, w - 1, 0);
      p.drawLine(0, 0, 0, h - 1);
      p.setPen(Qt::white);
      p.drawLine(w - 2, 1, w - 2, h - 2);
      p.drawLine(1, h - 2, w - 2, h - 2);
      break;
    case 2:
      // Light on the top and left, dark on the outermost right and bottom: raised. The dark lines
      // come second and so own the corners they share with the light ones.
      p.setPen(palette.color(QPalette::Light));
      p.drawLine(0, 0, w - 1, 0);
      p.drawLine(0, 0, 0, h - 1);
      p.setPen(palette.color(QPalette::Dark));
      p.drawLine(w - 1, 0, w - 1, h - 1);
      p.drawLine(0, h - 1, w - 1, h - 1);
      break;
    default: break;
  }
}

CChoiceQuestionWindow::CChoiceQuestionWindow(QWidget* parent, CMCQuestionPage& page)
    : CQuestionPropertyPage(static_cast<uint32_t>(res::IDD_MC_ANSWERS)), m_page(&page) {
  m_grid.SetParent(this);
  Create(parent);  // the template's buttons, which the window takes over
  // One object serves the page both as its answer window and as its timers, so Detach has to clear
  // both.
  page.SetWindow(this);
  page.SetTimers(this);
}

richtext::CTrackingButton* ReplaceWithAnswerButton(QWidget* window, int id) {
  QWidget* old = platform::FindChildWindow(window, id);
  if (!old) return nullptr;
  auto* button = new richtext::CTrackingButton(window, 0, kAnswerButtonStyle);
  ui::ReplaceControl(old, button);
  return button;
}

void CChoiceQuestionWindow::OnInitDialog() {
  for (size_t k = 0; k < m_buttons.size(); ++k) {
    richtext::CTrackingButton* button = ReplaceWithAnswerButton(this, kAnswerButtonIds[k]);
    if (!button) {
      // A template without that button: the position still needs a button to address, out of
      // the grid's sight.
      button = new richtext::CTrackingButton(this, 0, kAnswerButtonStyle);
      button->hide();
    }
    const int position = static_cast<int>(k);
    // The position is captured by value, one per button. The page is looked up at the click, not
    // captured, so a click after Detach does nothing.
    QObject::connect(button, &QAbstractButton::clicked, this, [this, position] {
      if (m_page) m_page->OnAnswer(position, 1);
    });
    m_buttons[k] = button;
  }
  // The grid takes the buttons in the order of the children list; raised in position order,
  // the list holds them so.
  for (auto* button : m_buttons) button->raise();
}

CChoiceQuestionWindow::~CChoiceQuestionWindow() { Detach(); }

// The page must still be alive on the first call. Later calls return at once, so the destructor
// may follow an earlier Detach. The timers are killed here directly, as the page no longer reaches
// them.
void CChoiceQuestionWindow::Detach() {
  if (!m_page) return;
  m_page->SetWindow(nullptr);
  m_page->SetTimers(nullptr);
  m_page = nullptr;
  KillTimer(CMCQuestionPage::kSequenceTimer);
  KillTimer(CMCQuestionPage::kTickTimer);
}

void CChoiceQuestionWindow::MovePage(const CRect& rect, BOOL repaint) {
  // The size must be set before Arrange, which divides the window's current width and height. At
  // 280 by 80, four answers in two columns get cells of 137 by 37, the second column starting at
  // 142.
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  if (m_page) Arrange(m_page->GetAnswerCount(), m_page->Question().m_nColumns);
  if (repaint) update();
}

void CChoiceQuestionWindow::SetCaption(int32_t position, const std::string& text) {
  // Button() indexes the array unchecked, so the methods that take a position test the range first
  // and ignore one outside 0 to 23.
  if (position >= 0 && position < 24) Button(position)->SetWindowText(text);
}

void CChoiceQuestionWindow::EnableButton(int32_t position, bool enable) {
  if (position < 0 || position >= 24) return;
  // Disabling leaves the chosen look alone, so a closed question can still show which answer was
  // picked.
  Button(position)->setEnabled(enable);
  // Usable again (the question starts over): no answer is chosen yet.
  if (enable) Button(position)->SetChosenLook(false);
}

bool CChoiceQuestionWindow::IsButtonEnabled(int32_t position) const {
  // Also false while the window itself is disabled, since Qt counts the children of a disabled
  // widget as disabled.
  return position >= 0 && position < 24 && Button(position)->isEnabled();
}

void CChoiceQuestionWindow::ShowChosen(int32_t position, bool chosen) {
  if (position >= 0 && position < 24) Button(position)->SetChosenLook(chosen);
}

void CChoiceQuestionWindow::DisableAll() {
  // Disabled one by one as well as through the window, so enabling the window alone would not
  // bring the buttons back.
  for (auto* button : m_buttons) button->setEnabled(false);
  setEnabled(false);
}

void CChoiceQuestionWindow::Arrange(int32_t count, int32_t columns) {
  // Collected afresh each time: this drops stale slots and takes the buttons' present sizes, which
  // the parked ones keep.
  m_grid.CollectButtons();
  m_grid.Arrange(count, columns);
}

void ApplyAnswerFont(richtext::CTrackingButton& button, const CFontDescription* font, int32_t colour) {
  if (font) {
    button.SetFont(*font, 0);
    button.SetColors(-1, -1, colour, -1);
  } else {
    // Without a font, colour is not used.
    button.SetFont(CFontDescription(), 1);
  }
  button.update();
}

void CChoiceQuestionWindow::ApplyFont(const CFontDescription* font, int32_t colour) {
  for (auto* button : m_buttons) ApplyAnswerFont(*button, font, colour);
}

void CChoiceQuestionWindow::SetTransparent(int32_t transparent, int32_t border) {
  // Goes to the host because its window paints the fill and border. After Detach, or without a
  // host, the call does nothing.
  if (CQuestionBase* host = m_page ? m_page->GetHost() : nullptr) host->SetTransparent(transparent, border);
}

// An empty key gives a plain message box; any other key is handed on to AppConfirmBox.
void CChoiceQuestionWindow::ShowMessage(const std::string& text, uint32_t type, const std::string& key) {
  if (key.empty())
    AppMessageBox(kMsgFile + 1, text.c_str(), type);
  else
    AppConfirmBox(kMsgFile + 2, text.c_str(), type, key.c_str());
}

void CChoiceQuestionWindow::Beep() { QApplication::beep(); }

void InstallChoiceQuestionWindows(CQtPageWindowFactory& factory) {
  InstallChoiceQuestions();
  // A negative MemberOfKind marks a kind outside the family, which is left to the maker installed
  // earlier.
  InstallQuestionHostWindows(factory, [](int32_t kind) { return CMCQuestionPage::MemberOfKind(kind) >= 0; });
  SetQuestionWindowMakers<CChoiceQuestionWindow>(GetChoiceWindowMakers());
}

}  // namespace questions
