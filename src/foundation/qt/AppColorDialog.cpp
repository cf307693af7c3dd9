/*
 * Wraps Qt's colour chooser behind colour-reference values and lets a mouse drag sample the
 * screen. A left press inside the swatch starts the drag, moves preview the colour read, and the
 * left release stores it and ends the dialog with OK. The drag and its result live in static
 * members, so GetPickedColor reads whatever the hook last stored there.
 */
#include "foundation/qt/AppColorDialog.h"

#include <QMouseEvent>
#include <QPalette>
#include <cstdio>

#include "foundation/qt/WindowUtil.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

bool CAppColorDialog::s_dragging = false;
bool CAppColorDialog::s_picked = false;
platform::ColorRef CAppColorDialog::s_pickedColor = 0;

namespace {

void FillSwatch(QWidget* swatch, const QColor& colour) {
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, colour);
  swatch->setPalette(p);
  // Without this flag a child widget does not paint its palette's Window colour.
  swatch->setAutoFillBackground(true);
  swatch->update();
}

void ShowPickedCaption(QDialog* dialog, platform::ColorRef c) {
  char caption[48];
  std::snprintf(caption, sizeof caption, "Color (%d,%d,%d)", platform::RedOf(c), platform::GreenOf(c),
                platform::BlueOf(c));
  dialog->setWindowTitle(QString::fromLatin1(caption));
}

}  // namespace

CAppColorDialog::CAppColorDialog(platform::ColorRef initial, uint32_t, QWidget* parent)
    : QColorDialog(platform::ToQColor(initial), parent) {
  setOption(QColorDialog::DontUseNativeDialog);
}

int CAppColorDialog::DoModal() { return platform::RunModal(*this); }

platform::ColorRef CAppColorDialog::GetColor() const { return platform::ToColorRef(currentColor()); }

int CAppColorDialog::GetPickedColor(platform::ColorRef* out) {
  if (!s_picked) return 0;
  setCurrentColor(platform::ToQColor(s_pickedColor));
  if (out) *out = s_pickedColor;
  return 1;
}

bool CAppColorDialog::EyeDropperHook(QDialog* dialog, QWidget* swatch, QEvent* event,
                                     const std::function<platform::ColorRef(QPoint)>& readPixel) {
  if (dialog == nullptr || swatch == nullptr || event == nullptr) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() != Qt::LeftButton) return false;
    // The test is made in screen coordinates because the event's own position is relative to the
    // widget that received it.
    const QRect swatchOnScreen(swatch->mapToGlobal(QPoint(0, 0)), swatch->size());
    if (!swatchOnScreen.contains(global)) return false;
    // The grab keeps moves and the release coming here once the mouse has left the dialog.
    dialog->grabMouse();
    s_dragging = true;
    Beep(0);
    FillSwatch(swatch, Qt::black);
    return true;
  }
  if (!s_dragging) return false;
  const platform::ColorRef colour = readPixel(global);
  ShowPickedCaption(dialog, colour);
  if (type == QEvent::MouseMove) {
    FillSwatch(swatch, platform::ToQColor(colour));
    return true;
  }
  // The release of another button leaves the drag running, although the caption already shows the
  // new colour.
  if (mouse->button() != Qt::LeftButton) return false;
  s_dragging = false;
  dialog->releaseMouse();
  s_picked = true;
  s_pickedColor = colour;
  // The pick is stored before this ends the dialog, so a caller finds it once the modal run
  // returns.
  dialog->done(platform::kIdOk);
  return true;
}
