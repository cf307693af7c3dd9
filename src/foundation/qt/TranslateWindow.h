#pragma once
// Applies the translation table to a window: its caption from the key (language, dialog id, 0)
// and each direct child's text from (language, dialog id, child's id), where the table holds a
// non-empty text. Dialogs and pages do this for language 1 when they initialise and after the
// translation editor closes.
#include "foundation/TranslationTable.h"

class QWidget;

void TranslateWindow(QWidget* window, int language, int dialogId, const CTranslationTable& table = g_TranslationTable);

// What a right click on a dialog's or page's own surface does: the translation editor for the
// dialog id, modal over the window, then the window translated again.
void EditTranslations(QWidget* window, int dialogId);
