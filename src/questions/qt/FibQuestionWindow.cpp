/*
 * Connects the fill-in-the-blank question and the score display to their on-screen controls. Each
 * window registers itself with its question object, which then calls back to read or set text,
 * fonts and state, while the blank's window passes OK and timer events to its page. Both hold a
 * plain pointer to that object, and Detach cuts the link from both sides, so it must run before
 * the object goes. The install function at the end makes both windows available to the page window
 * factory.
 */
#include "questions/qt/FibQuestionWindow.h"

#include <QPushButton>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppEdit.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/Color.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "questions/qt/ChoiceQuestionWindow.h"
#include "questions/qt/QuestionWindowInstall.h"
#include "resources/QuestionWindowIds.h"
#include "resources/Resource.h"
#include "storage/qt/PageWindows.h"

namespace questions {

namespace {

constexpr uint32_t kFibMsgFile = 132000;

// The template's edit control becomes one of the program's own, in the same place.
CAppEdit* ReplaceWithAppEdit(CQuestionPropertyPage& page, int id) {
  QWidget* old = page.GetDlgItem(id);
  if (!old) return nullptr;
  return static_cast<CAppEdit*>(ui::ReplaceControl(old, new CAppEdit(&page)));
}

}  // namespace

CFibQuestionWindow::CFibQuestionWindow(QWidget* parent, CFibQuestionPage& page)
    : CQuestionPropertyPage(static_cast<uint32_t>(res::IDD_FIB_QUESTION)), m_page(&page) {
  // The order matters: the entry can be replaced once the template's controls exist, and the page
  // learns of the window last, when the entry is ready for its calls.
  Create(parent);  // the template's controls, which the window takes over
  m_pEntry = ReplaceWithAppEdit(*this, res::IDC_FIB_ANSWER);
  if (m_pEntry) m_pEntry->SetEnterCommand(res::IDOK);
  // Enter in the entry and a click on the button, sent on by OnCommand, share this command. The
  // test covers the time after Detach.
  MapCommand(res::IDOK, [this] {
    if (m_page) m_page->OnOK();
  });
  MapUpdate(res::IDOK, [](platform::CommandState& state) { state.Enable(true); });
  page.SetWindow(this);
  page.SetTimers(this);
}

CFibQuestionWindow::~CFibQuestionWindow() { Detach(); }

// Clearing m_page makes a second call return at once, as happens when the destructor follows an
// earlier Detach. Both sequence timers are stopped here because the page can no longer stop them
// through this window.
void CFibQuestionWindow::Detach() {
  if (!m_page) return;
  m_page->SetWindow(nullptr);
  m_page->SetTimers(nullptr);
  m_page = nullptr;
  KillTimer(CAnswerActionSequence::kSequenceTimer);
  KillTimer(CAnswerActionSequence::kTickTimer);
}

QPushButton* CFibQuestionWindow::OkButton() const { return Item<QPushButton>(res::IDOK); }

void CFibQuestionWindow::OnCommand(int id, int code) {
  if (id == res::IDOK && code == kBnClicked) platform::SendCommand(this, id);
}

std::string CFibQuestionWindow::GetTypedText() const {
  return m_pEntry ? m_pEntry->text().toStdString() : std::string();
}

void CFibQuestionWindow::SetEntryText(const std::string& text) {
  if (m_pEntry) m_pEntry->setText(platform::ToQString(text));
}

void CFibQuestionWindow::SetMasked(bool masked) {
  ui::SetMaskedEntry(m_pEntry, masked);
}

void CFibQuestionWindow::ApplyFont(const CFontDescription* font, int32_t colour) {
  QPushButton* ok = OkButton();
  // No font resets the entry alone; the OK button keeps the font and colour it has.
  if (!font) {
    if (m_pEntry) m_pEntry->ResetFont();
    return;
  }
  if (m_pEntry) {
    m_pEntry->SetLogFont(*font);
    m_pEntry->SetTextColor(static_cast<platform::ColorRef>(colour), 1);
  }
  if (ok && m_pEntry) {
    // Taken from the entry after SetLogFont, so the button gets the very font the entry ended up
    // with.
    ok->setFont(m_pEntry->font());
    QPalette palette = ok->palette();
    palette.setColor(QPalette::ButtonText, platform::ToQColor(static_cast<platform::ColorRef>(colour)));
    ok->setPalette(palette);
    ok->update();
  }
}

void CFibQuestionWindow::DisableAll() {
  // Qt keeps a child that was disabled itself disabled even if its parent is enabled again, so
  // enabling the window alone would not bring the controls back.
  for (QWidget* child : platform::ChildWindows(this)) child->setEnabled(false);
  setEnabled(false);
}

void CFibQuestionWindow::ShowMessage(const std::string& text, uint32_t type, const std::string& key) {
  // The key decides the kind of box: without one a plain message, 132001, with one a confirm box,
  // 132002, whose result is not used.
  if (key.empty())
    AppMessageBox(kFibMsgFile + 1, text.c_str(), type);
  else
    AppConfirmBox(kFibMsgFile + 2, text.c_str(), type, key.c_str());
}

CScoreLineWindow::CScoreLineWindow(QWidget* parent, CDBScoreDisplay& display)
    : CQuestionPropertyPage(static_cast<uint32_t>(res::IDD_SCORE_DISPLAY)), m_display(&display) {
  Create(parent);
  m_pLine = ReplaceWithAppEdit(*this, res::IDC_SCORE_TEXT);
  if (m_pLine) {
    m_pLine->setReadOnly(true);
    m_pLine->setAlignment(Qt::AlignCenter);
    m_pLine->SetEnterCommand(0);
    m_pLine->show();
    m_pLine->setEnabled(true);
  }
  // The configuration button is the authoring side's; the player never shows it.
  if (QWidget* button = GetDlgItem(res::IDC_SCORE_DISPLAY_BUTTON)) {
    button->hide();
    button->setEnabled(false);
  }
  display.SetWindow(this);
}

CScoreLineWindow::~CScoreLineWindow() { Detach(); }

void CScoreLineWindow::Detach() {
  if (!m_display) return;
  m_display->SetWindow(nullptr);
  m_display = nullptr;
}

void CScoreLineWindow::SetText(const std::string& text) {
  if (m_pLine) m_pLine->setText(platform::ToQString(text));
}

void CScoreLineWindow::ApplyFont(const CFontDescription& font) {
  if (!m_pLine) return;
  // The face name "Default" is a marker, compared exactly; the other fields of the font are then
  // ignored.
  if (std::string(font.lfFaceName) == "Default")
    m_pLine->UseDefaultFont();
  else
    m_pLine->SetLogFont(font);
}

void InstallBlankAndScoreWindows(CQtPageWindowFactory& factory) {
  InstallBlankAndScoreQuestions();
  // The filter limits these host windows to the two kinds handled here.
  InstallQuestionHostWindows(factory, [](int32_t kind) { return kind == kQuestionFillInBlank || kind == kQuestionScoreDisplay; });
  SetQuestionWindowMakers<CFibQuestionWindow>(GetFibWindowMakers());
  SetQuestionWindowMakers<CScoreLineWindow>(GetScoreDisplayMakers());
}

}  // namespace questions
