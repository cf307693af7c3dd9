#pragma once
// Dialog templates as data: a caption, a size in dialog units and the controls in creation order
// (the first control is the first child window), each with its id, text and place in dialog
// units. The dialog framework builds its windows from these; the ids key tooltips, help ids and
// translated texts, so a template keeps the ids its dialog always had.
#include <cstdint>
#include <span>
#include <vector>

namespace res {

enum class ControlKind : uint8_t {
  Static,         // text (left aligned unless kCentered)
  Icon,           // a picture set at run time
  PushButton,
  DefPushButton,  // the dialog's default button
  CheckBox,
  RadioButton,    // one of a group: the radios that follow each other in the template
  GroupBox,
  Edit,
  ListBox,
  ComboBox,       // a drop-down list
  Trackbar,       // a vertical slider
  Progress,       // a progress bar
};

enum ControlStyle : uint32_t {
  kNoStyle = 0,
  kDisabled = 0x1,
  kHidden = 0x2,
  kReadOnly = 0x4,
  kMultiline = 0x8,
  kPassword = 0x10,
  kCentered = 0x20,
  kTabStops = 0x40,     // list box: tab characters align at tab stops
  kHorzScroll = 0x80,   // list box: horizontal scroll bar
  kGroup = 0x100,       // radio button: starts a new group even right after another radio
};

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, cx, cy;  // dialog units
  uint32_t style = kNoStyle;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // client size, dialog units
  std::span<const ControlTemplate> controls;
};

// The template of that id; null when there is none.
const DialogTemplate* FindDialogTemplate(int id);
// Every template of every table.
std::vector<const DialogTemplate*> DialogTemplates();

// The window class a control of this kind has ("STATIC", "BUTTON", "EDIT", "LISTBOX",
// "COMBOBOX"); the framework tells static texts apart by it.
const char* WindowClassOf(ControlKind kind);

}  // namespace res
