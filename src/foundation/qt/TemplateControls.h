#pragma once
// Windows built from dialog templates (resources/DialogTemplates.h), and what the dialog code
// asks of any control: its id, its window text and its window class. Controls are made in
// template order and stacked so that the first one is on top, as the system orders the children
// of a dialog: walking the children topmost first (platform::ChildWindows) gives template order.
//
// Static texts, icons and group boxes let the mouse through to the window behind them, so a
// click on a static text reaches its dialog.
#include <QSize>
#include <string>
#include <string_view>

#include "resources/DialogTemplates.h"

class QFont;
class QLineEdit;
class QListWidget;
class QWidget;

namespace ui {

// Makes one control as a child of parent, placed by the template in parent's font.
QWidget* CreateTemplateControl(QWidget* parent, const res::ControlTemplate& control);
// Makes every control of the template.
void BuildTemplateControls(QWidget* parent, const res::DialogTemplate& dialogTemplate);
// The template's client size in pixels for the font.
QSize TemplateClientSize(const QFont& font, const res::DialogTemplate& dialogTemplate);

// Puts a control of the program's own kind in the place of a template control: same parent,
// place, id, window class, state and stacking position; the old control is deleted. Returns the
// replacement (null when either is missing).
QWidget* ReplaceControl(QWidget* old, QWidget* replacement);

// Window text as the system has it: a caption for windows, the label of a static text, button or
// group box, the content of an edit control or an editable combo box. Windows-1252 bytes.
std::string GetWindowText(const QWidget* window);
void SetWindowText(QWidget* window, std::string_view text);

// The control's window class in upper case ("STATIC", "BUTTON", "EDIT", "LISTBOX", "COMBOBOX";
// "" for windows of other kinds). Set for template controls, else told from the widget's type.
std::string WindowClassName(const QWidget* window);
void SetWindowClassName(QWidget* window, const char* name);

// An entry that shows an asterisk for every character typed (masked), whatever character the
// style would choose, or the text itself.
void SetMaskedEntry(QLineEdit* edit, bool masked);

// A list box whose rows align tab characters at stops every `dialogUnits` horizontal dialog
// units of its font.
void SetListTabStops(QListWidget* list, int dialogUnits);

}  // namespace ui
