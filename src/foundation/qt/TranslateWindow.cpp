#include "foundation/qt/TranslateWindow.h"

#include <QWidget>

#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/TranslationEditorDlg.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

void TranslateWindow(QWidget* window, int language, int dialogId, const CTranslationTable& table) {
  if (window == nullptr) return;
  auto apply = [&](QWidget* target, int controlId) {
    const int index = table.Find(language, dialogId, controlId);
    if (index < 0) return;
    const char* text = table.GetText(index);
    if (*text != '\0') ui::SetWindowText(target, text);
  };
  // The caption, whatever kind of window this is.
  if (const int index = table.Find(language, dialogId, 0); index >= 0 && *table.GetText(index) != '\0')
    window->setWindowTitle(platform::ToQString(table.GetText(index)));
  for (QWidget* child : platform::ChildWindows(window)) {
    const int id = platform::WindowId(child);
    if (id >= 0) apply(child, id);
  }
}

void EditTranslations(QWidget* window, int dialogId) {
  CTranslationEditorDlg editor(window);
  editor.m_dialogId = dialogId;
  editor.DoModal();
  TranslateWindow(window, 1, dialogId);
}
