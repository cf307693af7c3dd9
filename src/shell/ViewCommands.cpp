// The view's command table: registration of every command with its update rule, and the
// handlers of the commands whose work lies in the view itself.
#include "foundation/AppMessageBox.h"
#include "foundation/Settings.h"
#include "platform/MessageBox.h"
#include "shell/CorvaneView.h"
#include "shell/ViewIds.h"
#include "storage/CorvaneDoc.h"

namespace {

constexpr unsigned kMsgCommands = 303100;

void Toggle(CIntSetting& setting) {
  setting = setting.GetValue() ? 0 : 1;
  setting.Save();
}

}  // namespace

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

void CCorvaneView::RegisterCommands() {
  for (const ViewCommand& command : ViewCommands()) {
    if (command.update == UpdateRule::kNone) continue;
    if (command.id == kIdTextInsertHypertext) {
      MapUpdate(command.id, [this](platform::CommandState& state) { ForwardEditorUpdate(kHypertextOperation, state); });
      continue;
    }
    MapUpdate(command.id, [this, rule = command.update](platform::CommandState& state) {
      const UpdateAnswer answer = EvaluateUpdate(rule, CurrentFacts());
      state.Enable(answer.enabled);
      if (answer.check >= 0) state.SetCheck(answer.check);
    });
  }
  for (const TextCommand& command : TextCommands()) {
    MapCommand(command.id, [this, op = command.operation] { ForwardEditorCommand(op); });
    MapUpdate(command.id, [this, op = command.operation](platform::CommandState& state) { ForwardEditorUpdate(op, state); });
  }

  // Navigation and the deferred jump.
  MapCommand(kIdPageFirst, [this] { OnPageFirst(); });
  MapCommand(kIdPageNext, [this] { OnPageNext(); });
  MapCommand(kIdPagePrevious, [this] { OnPagePrevious(); });
  MapCommand(kIdPageLast, [this] { OnPageLast(); });
  MapCommand(kIdQueuedJump, [this] { PerformQueuedJump(); });
  MapCommand(kIdCancelEditCntr, [] {});

  // The learner's dialogs.
  MapCommand(kIdEditToc, [this] { OnEditToc(); });
  MapCommand(kIdEditFind, [this] { OnEditFind(); });
  MapCommand(kIdBuildIndex, [this] { BuildIndex(1, 0); });
  MapCommand(kIdEditBookmarks, [this] { OnEditBookmarks(); });

  // Printing and the course-level commands.
  MapCommand(kIdFilePrint, [this] { OnFilePrint(); });
  MapCommand(kIdFilePrintDirect, [this] { OnFilePrint(); });
  MapCommand(kIdFilePrintPreview, [this] { OnFilePrint(); });
  MapCommand(kIdFilePrintPage, [this] { OnFilePrintPage(); });
  MapCommand(kIdFilePrintBook, [this] { OnFilePrintBook(); });
  MapCommand(kIdFilePrintCourse, [this] { OnFilePrintCourse(); });
  MapCommand(kIdFilePreviewPageHtml, [this] { OnFilePreviewPageHtml(); });
  MapCommand(kIdFilePreviewCourseHtml, [this] { OnFilePreviewCourseHtml(); });
  MapCommand(kIdFileSaveBookHtml, [this] { OnFileSaveBookHtml(); });
  MapCommand(kIdFileSaveCourseTemplate, [this] { OnFileSaveCourseTemplate(); });
  MapCommand(kIdInsertCourse, [this] { OnInsertCourse(); });
  MapCommand(kIdHelpOnlineSupport, [this] { OnHelpOnlineSupport(); });
  MapCommand(kIdInsertStreamingMedia, [this] { OnInsertStreamingMedia(); });
  MapCommand(kIdInsertWebWidget, [this] { OnInsertWebWidget(); });
  MapCommand(kIdStripJavaScript, [this] { OnStripJavaScript(); });
  MapCommand(kIdEditPasteImage, [this] { OnEditPasteImage(); });
  MapCommand(kIdEditPasteButton, [this] { OnEditPasteButton(); });
  MapCommand(kIdEditPasteQuestion, [this] { OnEditPasteQuestion(); });

  // Developer dialogs; New Features is the frame's, which the view keeps disabled.
  MapCommand(kIdNavObjectDlg, [this] { OnNavObjectDlg(); });
  MapCommand(kIdDebugRegistry, [this] { OnDebugRegistry(); });
  MapCommand(kIdPmtDirectory, [this] { OnPmtDirectory(); });

  // Text-menu commands with work of their own.
  MapCommand(kIdTextInsertHypertext, [this] { OnTextInsertHypertext(); });
  MapCommand(kIdTextDeleteWindow, [this] { OnTextDeleteWindow(); });
  MapCommand(kIdToolsGrid, [this] {
    Toggle(g_GridWriterShowGrid);
    update();
  });
  MapCommand(kIdToolsSnapToGrid, [this] {
    Toggle(g_GridSnapToGrid);
    update();
  });
  MapCommand(kIdToolsGridSize, [this] { OnToolsGridSize(); });
  for (int id : {kIdSpellPage, kIdSpellBook, kIdSpellCourse}) MapCommand(id, [this, id] { RunTextCommand(id); });

  // The authoring side.
  for (int id : {kIdInsertImage, kIdInsertMultipleChoice, kIdInsertFillInBlank, kIdInsertList, kIdInsertOrdered,
                 kIdInsertMatching, kIdInsertVideo, kIdInsertButton, kIdInsertTextBox, kIdInsertBackgroundImage,
                 kIdInsertWebBrowser, kIdInsertGradient, kIdInsertTrueFalse, kIdInsertMultipleMultiple,
                 kIdInsertScoreDisplay, kIdSlideSeries})
    MapCommand(id, [this, id] { RunInsert(id); });
  for (int id : {kIdInsertControl, kIdInsertFlashcard, kIdTestBed, kIdSmtpTest, kIdSaveText, kIdLoadText, kIdNotes,
                 kIdSavePageTemplate, kIdDistributionWizard, kIdConfigureTests, kIdPowerPointSlides, kIdInsertRtf,
                 kIdImportExchange, kIdInsertObject, kIdMediaLibrary})
    MapCommand(id, [] {});
  MapCommand(kIdEditBookSettings, [this] {
    if (GetCurrentPage() && m_pDocument) update();
  });
  MapCommand(kIdToolTipManager,
             [] { AppMessageBox(kMsgCommands + 1, "Function Not in this Version.", platform::kMbIconInformation); });
  MapCommand(kIdShowToolTips, [] { Toggle(g_ViewToolTips); });
  MapCommand(kIdReaderMode, [this] { OnReaderMode(); });
  MapCommand(kIdDeleteImage, [this] {
    if (CPage* page = GetCurrentPage()) page->DeleteSelectedObject();
  });
  MapCommand(kIdInsertAudio, [] {
    AppMessageBox(kMsgCommands + 2,
                  "Audio insertion is done by adding a function\nbutton set to play an audio clip.  The button\ncan "
                  "then be set to automatically play, and can\nalso be hidden if desired.",
                  platform::kMbIconInformation);
  });
  MapCommand(kIdSavePage, [this] {
    if (GetCurrentBook() && GetCurrentPage()) {
      GetCurrentPage()->SavePage();
      GetCurrentBook()->Save();
      m_model.GetSettings().SaveToCourse();
      Books().Save(Books().GetNavListText());
    }
  });
  MapCommand(kIdUndoAll, [this] {
    CPage* page = GetCurrentPage();
    if (!page) return;
    if (AppMessageBox(kMsgCommands + 3,
                      "Warning: you will lose all changes since your last save.\nAre you sure you want to do this.",
                      platform::kMbOkCancel) != platform::kIdOk)
      return;
    page->DeleteAllObjects();
    page->Load();
    m_pSelectedEditor = nullptr;
  });
  MapCommand(kIdClearPage, [this] {
    if (CPage* page = GetCurrentPage()) page->DeleteAllObjects();
    m_pSelectedEditor = nullptr;
  });
  MapCommand(kIdNewPage, [this] { CheckCourseSpace(4096); });
  MapCommand(kIdFormatText, [] {});
  MapCommand(kIdSlowMotion, [] { s_bSlowMotion = !s_bSlowMotion; });
  MapCommand(kIdPageStacking, [this] {
    if (CPage* page = GetCurrentPage()) page->BringObjectsToTop();
  });
  MapCommand(kIdViewTechOptions, [] { Toggle(g_TechSupportViewTechOptions); });
  MapCommand(kIdTransitions, [] { Toggle(g_DebugViewEffects); });
  MapCommand(kIdPageTemplate, [] {
    // The template change itself is empty.
    AppMessageBox(kMsgCommands + 4, "All page elements will be deleted.\nConfirm Template Change.", platform::kMbOkCancel);
  });
}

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
  if (IsTestRunning()) EndTest(1);
  update();
  setAcceptDrops(false);
  m_pSelectedEditor = nullptr;
}
