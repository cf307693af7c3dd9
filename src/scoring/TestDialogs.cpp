/*
 * Runs the login, score and questions-left dialogs through one shared path: a presenter installed
 * for the dialog type decides the result, otherwise a headless message box answer does. The
 * presenters are process-wide and guarded by a single mutex.
 */
#include "scoring/TestDialogs.h"

#include <mutex>

#include "platform/MessageBox.h"

namespace {

std::mutex& PresenterMutex() {
  static std::mutex m;
  return m;
}

// One slot exists per dialog type. It is handed out by reference, so callers hold PresenterMutex
// while they use it.
template <class Dialog>
typename Dialog::Presenter& PresenterOf() {
  static typename Dialog::Presenter p;
  return p;
}

template <class Dialog>
void Install(typename Dialog::Presenter presenter) {
  std::lock_guard<std::mutex> lock(PresenterMutex());
  PresenterOf<Dialog>() = std::move(presenter);
}

// The presenter when one is installed, else an answer without a person, logged like a box.
template <class Dialog>
int Run(Dialog& dialog, const char* caption, const std::string& text, uint32_t buttons) {
  // Copied under the lock and called after its release: a presenter that opens another dialog or
  // installs a presenter would otherwise deadlock on the non-recursive mutex.
  typename Dialog::Presenter presenter;
  {
    std::lock_guard<std::mutex> lock(PresenterMutex());
    presenter = PresenterOf<Dialog>();
  }
  if (presenter) return presenter(dialog);
  platform::MessageBoxRequest request;
  request.caption = caption;
  request.text = text;
  request.type = buttons;
  return platform::AnswerHeadless(request);
}

}  // namespace

void CLoginDlg::SetPresenter(Presenter presenter) { Install<CLoginDlg>(std::move(presenter)); }
void CScoreDlg::SetPresenter(Presenter presenter) { Install<CScoreDlg>(std::move(presenter)); }
void CQuestionsLeftDlg::SetPresenter(Presenter presenter) { Install<CQuestionsLeftDlg>(std::move(presenter)); }

int CLoginDlg::DoModal() {
  m_fields.clear();
  bool windowed;
  {
    std::lock_guard<std::mutex> lock(PresenterMutex());
    windowed = static_cast<bool>(PresenterOf<CLoginDlg>());
  }
  int result = Run(*this, "Login", m_strTitle, platform::kMbOkCancel);
  // Answered without a window nobody typed anything: a restricted test still admits only a
  // listed learner.
  if (!windowed && result == platform::kIdOk && IsRestricted()) {
    // No presenter ran to load the field configuration, and OnOK judges the values against it.
    ReadFieldConfig();
    if (OnOK() != kOkAccepted) result = platform::kIdCancel;
  }
  // Fields left by a presenter or by OnOK do not outlive a result other than OK.
  if (result != platform::kIdOk) m_fields.clear();
  return result;
}

int CScoreDlg::DoModal() {
  const std::string text =
      m_pRecord ? std::to_string(m_pRecord->m_nTotalEarned) + "/" + std::to_string(m_pRecord->m_nTotalPossible) : "";
  return Run(*this, "Score", text, platform::kMbOk);
}

// With five results of which three are done this gives 2; without a record it gives 0.
int32_t CQuestionsLeftDlg::CountUnanswered() const {
  if (!m_pRecord) return 0;
  int32_t open = 0;
  for (int32_t i = 0; i < m_pRecord->GetSize(); ++i)
    if (!m_pRecord->GetAt(i).m_nDone) ++open;
  return open;
}

int CQuestionsLeftDlg::DoModal() {
  return Run(*this, "Questions Left", std::to_string(CountUnanswered()), platform::kMbOkCancel);
}
