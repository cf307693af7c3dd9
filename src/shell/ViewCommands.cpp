// The view's command table: registration of every row's handler and update rule, and the
// handlers of the commands whose work lies in the view itself.
#include "foundation/AppMessageBox.h"
#include "foundation/Settings.h"
#include "platform/MessageBox.h"
#include "shell/CorvaneView.h"
#include "shell/ViewIds.h"
#include "storage/CorvaneDoc.h"

namespace {

// Base for the message numbers here: the handlers add 1 to 4, giving 303101 to 303104, so a new
// box needs the next free offset.
constexpr unsigned kMsgCommands = 303100;

}  // namespace

// Built afresh for each rule evaluation, so an answer reflects the page and editor of that moment.
// The clipboard flags are reduced from any nonzero value to true.
UpdateFacts CCorvaneView::CurrentFacts() const {
  UpdateFacts facts;
  facts.hasPage = GetCurrentPage() != nullptr;
  facts.hasEditor = m_pSelectedEditor != nullptr;
  facts.nextEnabled = IsNextEnabled();
  facts.previousEnabled = IsPreviousEnabled();
  for (int i = 0; i < 3; ++i) facts.clipboard[i] = m_bClipboardFilled[i] != 0;
  facts.slowMotion = s_bSlowMotion;
  return facts;
}

// Handlers and update rules are mapped separately: a row without a run function can still get a
// rule, and a row with rule kNone can still run. The lambdas hold this view's pointer, so the
// mappings must not be called once the view is gone.
void CCorvaneView::RegisterCommands() {
  for (const ViewCommand& command : ViewCommands()) {
    if (command.run) MapCommand(command.id, [this, run = command.run, id = command.id] { run(*this, id); });
    if (command.update == UpdateRule::kNone) continue;
    // This row bypasses EvaluateUpdate: its state comes from the editor's update for the hypertext
    // operation. Its rule must still differ from kNone, or the check above would skip it.
    if (command.id == kIdTextInsertHypertext) {
      MapUpdate(command.id, [this](platform::CommandState& state) { ForwardEditorUpdate(kHypertextOperation, state); });
      continue;
    }
    MapUpdate(command.id, [this, rule = command.update](platform::CommandState& state) {
      const UpdateAnswer answer = EvaluateUpdate(rule, CurrentFacts());
      state.Enable(answer.enabled);
      // A negative check means the rule has no say about the check mark: 0 and 1 are passed on, -1
      // leaves it alone.
      if (answer.check >= 0) state.SetCheck(answer.check);
    });
  }
  for (const TextCommand& command : TextCommands()) {
    // operation() is called here, at registration, and the closure keeps its result.
    MapCommand(command.id, [this, op = command.operation()] { ForwardEditorCommand(op); });
    MapUpdate(command.id,
              [this, op = command.operation()](platform::CommandState& state) { ForwardEditorUpdate(op, state); });
  }
}

// ----- The view's own handlers -------------------------------------------------------------------

void CCorvaneView::ToggleSetting(CIntSetting* setting) {
  *setting = setting->GetValue() ? 0 : 1;
  // Toggling also normalises: a stored 5 has just become 0, and the next toggle gives 1.
  setting->Save();
  update();
}

void CCorvaneView::OnEditBookSettings() {
  if (GetCurrentPage() && m_pDocument) update();
}

void CCorvaneView::OnToolTipManager() {
  AppMessageBox(kMsgCommands + 1, "Function Not in this Version.", platform::kMbIconInformation);
}

void CCorvaneView::OnDeleteImage() {
  if (CPage* page = GetCurrentPage()) page->DeleteSelectedObject();
}

void CCorvaneView::OnInsertAudio() {
  AppMessageBox(kMsgCommands + 2,
                "Audio insertion is done by adding a function\nbutton set to play an audio clip.  The button\ncan "
                "then be set to automatically play, and can\nalso be hidden if desired.",
                platform::kMbIconInformation);
}

// Writes from the page outward: page, book, course settings, then the book list. Without both a
// book and a page nothing is written, the settings included.
void CCorvaneView::OnSavePage() {
  if (GetCurrentBook() && GetCurrentPage()) {
    GetCurrentPage()->SavePage();
    GetCurrentBook()->Save();
    m_model.GetSettings().SaveToCourse();
    Books().Save(Books().GetNavListText());
  }
}

void CCorvaneView::OnUndoAll() {
  CPage* page = GetCurrentPage();
  if (!page) return;
  // Any answer but OK leaves the page untouched.
  if (AppMessageBox(kMsgCommands + 3,
                    "Warning: you will lose all changes since your last save.\nAre you sure you want to do this.",
                    platform::kMbOkCancel) != platform::kIdOk)
    return;
  page->DeleteAllObjects();
  page->Load();
  // The old objects are gone, so the pointer is dropped; left set, CurrentFacts would still report
  // an editor.
  m_pSelectedEditor = nullptr;
}

void CCorvaneView::OnClearPage() {
  if (CPage* page = GetCurrentPage()) page->DeleteAllObjects();
  m_pSelectedEditor = nullptr;
}

// The page itself is the authoring side's; only the room check is made.
void CCorvaneView::OnNewPage() { CheckCourseSpace(4096); }

void CCorvaneView::OnSlowMotion() { s_bSlowMotion = !s_bSlowMotion; }

void CCorvaneView::OnPageStacking() {
  if (CPage* page = GetCurrentPage()) page->BringObjectsToTop();
}

void CCorvaneView::OnPageTemplate() {
  // The template change itself is empty.
  AppMessageBox(kMsgCommands + 4, "All page elements will be deleted.\nConfirm Template Change.", platform::kMbOkCancel);
}

// Cases that break go on to MarkModified; the slide series and unknown ids return before it, and
// without a page nothing happens.
void CCorvaneView::RunInsert(int id) {
  CPage* page = GetCurrentPage();
  if (!page) return;
  switch (id) {
    case kIdInsertImage: page->InsertImage(1, {}, 1, 0); break;
    case kIdInsertMultipleChoice: page->InsertMultipleChoice(1); break;
    case kIdInsertFillInBlank: page->InsertFillInBlank(1); break;
    case kIdInsertList: page->InsertListQuestion(1); break;
    case kIdInsertOrdered: page->InsertOrdered(1); break;
    case kIdInsertMatching: page->InsertMatching(1); break;
    case kIdInsertVideo: page->InsertVideo(1, {}, 1, 0); break;
    case kIdInsertButton: page->InsertFunctionButton(1, 0, 1); break;
    case kIdInsertTextBox: page->InsertEditor(1, 100, 100, 320, 240, 0); break;
    case kIdInsertBackgroundImage: page->InsertBackgroundImage(1, {}, nullptr); break;
    case kIdInsertWebBrowser: page->InsertWebBrowser(1); break;
    case kIdInsertGradient: page->InsertGradient(1); break;
    case kIdInsertTrueFalse: page->InsertTrueFalse(1); break;
    case kIdInsertMultipleMultiple: page->InsertMultipleMultipleChoice(1); break;
    case kIdInsertScoreDisplay: page->InsertScoreDisplay(1); break;
    case kIdSlideSeries: page->RunSlideShowDialog(); return;
    default: return;
  }
  MarkModified(1);
}

void CCorvaneView::OnReaderMode() {
  if (!GetCurrentPage()) return;
  Books().ClearQuestionRecords();
  // The 1 is the abandon flag: the test is broken off, not completed.
  if (IsTestRunning()) EndTest(1);
  update();
  setAcceptDrops(false);
  m_pSelectedEditor = nullptr;
}
