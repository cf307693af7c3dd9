#pragma once
// The colour chooser with an eye-dropper: dragging from the colour swatch over the screen picks
// the colour under the mouse. The chooser does not install the eye-dropper, so it behaves as the
// standard chooser and GetPickedColor reports nothing picked.
#include <QColorDialog>
#include <functional>

#include "foundation/AppMessageBox.h"
#include "platform/Color.h"

class CAppColorDialog : public QColorDialog {
 public:
  CAppColorDialog(platform::ColorRef initial, uint32_t flags, QWidget* parent);

  int DoModal();
  platform::ColorRef GetColor() const;
  // After OK: 1 with the picked colour in out (it also becomes the dialog's colour) when the
  // eye-dropper picked one, else 0.
  int GetPickedColor(platform::ColorRef* out);

  // The eye-dropper's share of the chooser's mouse messages; true when it took the message.
  // readPixel gives the screen's colour at a global position.
  static bool EyeDropperHook(QDialog* dialog, QWidget* swatch, QEvent* event,
                             const std::function<platform::ColorRef(QPoint)>& readPixel);

  // Shared by every chooser for the whole run.
  static bool s_dragging;
  static bool s_picked;
  static platform::ColorRef s_pickedColor;
};
