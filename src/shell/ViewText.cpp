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

// The editing kit of the text boxes carries no command tables in this program: a forwarded
// command finds nothing to do and its menu item stays disabled.
int CCorvaneView::ForwardEditorCommand(int operation) {
  (void)operation;
  if (!m_pSelectedEditor) return -1;
  return 0;
}

void CCorvaneView::ForwardEditorUpdate(int operation, platform::CommandState& state) {
  (void)operation;
  state.Enable(false);
}

void CCorvaneView::OnTextInsertHypertext() {
  // Making a selection a link belongs to the editing kit, which keeps no selection here.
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
