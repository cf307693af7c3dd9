// The Text-menu commands: forwarding to the selected text box, text box deletion, spell checks,
// the grid settings and the answer selection of the "Link to an answer" action.
#include "foundation/AppMessageBox.h"
#include "foundation/Settings.h"
#include "foundation/qt/SmallDialogs.h"
#include "platform/MessageBox.h"
#include "platform/qt/Dialogs.h"
#include "shell/CorvaneView.h"
#include "shell/ViewIds.h"
#include "storage/Action.h"

namespace {
constexpr unsigned kMsgText = 303200;
}

// The Text commands do no work of their own: each hands its operation number to the selected
// text box, which performs it (or, without an editing kit, reports it disabled).
int CCorvaneView::ForwardEditorCommand(int operation) {
  if (!m_pSelectedEditor) return -1;
  return m_pSelectedEditor->ExecuteCommand(operation);
}

void CCorvaneView::ForwardEditorUpdate(int operation, platform::CommandState& state) {
  if (!m_pSelectedEditor) {
    state.Enable(false);
    return;
  }
  const CEditor::CommandState box = m_pSelectedEditor->UpdateCommandUI(operation);
  state.Enable(box.enabled);
  state.SetCheck(box.checked ? 1 : 0);
}

void CCorvaneView::OnTextInsertHypertext() {
  if (GetCurrentPage() && m_pSelectedEditor) m_pSelectedEditor->CreateHyperlink();
}

void CCorvaneView::OnTextDeleteWindow() {
  CPage* page = GetCurrentPage();
  if (!page || !m_pSelectedEditor) return;
  if (AppMessageBoxF(kMsgText + 1, platform::kMbOkCancel | platform::kMbIconQuestion, "Confirm Editor Deletion.\n\"%s\"",
                     m_pSelectedEditor->m_strName.c_str()) != platform::kIdOk)
    return;
  page->RemoveEditor(m_pSelectedEditor);
  m_pSelectedEditor = nullptr;
}

void CCorvaneView::RunTextCommand(int id) {
  // A spell check counts as a running action for its length.
  CAction running;
  running.SetActive(1);
  auto walkBook = [this]() -> BOOL {
    OnPageFirst();
    BOOL result = 1;
    while (CPage* page = GetCurrentPage()) {
      result = page->SpellCheckEditors();
      CNavObjBase* book = GetCurrentBook();
      if (result != 1 || !book || book->GetNextPage(0) == -1) break;
      OnPageNext();
    }
    return result;
  };
  switch (id) {
    case kIdSpellPage:
      if (CPage* page = GetCurrentPage()) page->SpellCheckEditors();
      break;
    case kIdSpellBook:
      if (GetCurrentBook()) walkBook();
      break;
    case kIdSpellCourse:
      if (!GetCurrentBook()) break;
      for (int32_t i = 0; i < Books().GetSize(); ++i) {
        Books().SetCurrentBook(Books().GetAt(i));
        if (walkBook() != 1) break;
      }
      break;
    default: break;
  }
  running.SetActive(0);
}

void CCorvaneView::OnToolsGridSize() {
  CEditNumberDlg dialog(this);
  dialog.m_title = "Edit Grid Size";
  dialog.m_minimum = 2;
  dialog.m_maximum = 100;
  dialog.m_value = g_GridGridSize.GetValue();
  if (platform::RunModal(dialog) != platform::kIdOk) return;
  g_GridGridSize = dialog.m_result;
  g_GridGridSize.Save();
  update();
  if (CPage* page = GetCurrentPage()) {
    page->SavePage();
    page->DeleteAllObjects();
    page->Load();
    m_pSelectedEditor = page->GetFirstEditor();
  }
}

void CCorvaneView::SelectAnswer(const std::string& questionName, const std::string& answer) {
  if (CPage* page = GetCurrentPage()) page->SelectAnswerByText(questionName, answer);
}
