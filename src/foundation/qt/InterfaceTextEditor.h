#pragma once
// The editor that a right click on a static text or a bitmap button opens: it shows the control's
// number and current text and stores the new text (at most 79 characters) as the control's
// per-language value in the given section. The dialog framework may install its own editor in
// place of the built-in one.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// Returns platform::kIdOk after the value was written, else platform::kIdCancel.
using InterfaceTextEditor = std::function<int(QWidget* parent, const std::string& title, const char* section,
                                              uint32_t id, const std::string& current)>;

// Null puts the built-in editor back.
void SetInterfaceTextEditor(InterfaceTextEditor editor);
int EditInterfaceText(QWidget* parent, const std::string& title, const char* section, uint32_t id,
                      const std::string& current);
