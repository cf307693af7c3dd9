/*
 * Converts between the stored font record and QFont, and runs Qt's font dialog on a record.
 * ChooseFontWithDialog turns the record into a QFont, shows the dialog and, on OK alone, writes
 * the chosen font back into the same record. InstallFontChooser registers it with CFontDescription
 * and passes the untyped parent on as a QWidget pointer.
 */
#include "foundation/qt/FontChooser.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace {

double LogicalDpi() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
  return 96.0;
}

}  // namespace

QFont ToQFont(const LogFont& record) {
  QFont font = QApplication::font();
  if (std::strcmp(record.lfFaceName, "Default") != 0) font.setFamily(platform::ToQString(record.lfFaceName));
  if (record.lfHeight != 0) {
    // Negative heights are character heights, positive ones cell heights; Qt sizes by the former.
    int64_t h = record.lfHeight;
    // Widened to 64 bits first, so that negating the smallest 32-bit height cannot overflow. -16
    // gives 16 and -100000 is held at 4096.
    font.setPixelSize(static_cast<int>(std::clamp<int64_t>(h < 0 ? -h : h, 1, 4096)));
  }
  if (record.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(record.lfWeight, 1, 1000)));
  font.setItalic(record.lfItalic != 0);
  font.setUnderline(record.lfUnderline != 0);
  font.setStrikeOut(record.lfStrikeOut != 0);
  return font;
}

void FromQFont(const QFont& font, LogFont& record) {
  int pixels = font.pixelSize();
  // pixelSize() is -1 for a font sized in points. A point is 1/72 inch, so 12 points at 96 dpi
  // give 16 pixels, stored as -16.
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * LogicalDpi() / 72.0));
  record.lfHeight = -pixels;
  record.lfWeight = font.weight();
  record.lfItalic = font.italic() ? 1 : 0;
  record.lfUnderline = font.underline() ? 1 : 0;
  record.lfStrikeOut = font.strikeOut() ? 1 : 0;
  std::string face = platform::ToCp1252(font.family());
  // Leaves room for the terminating zero that the memset puts there.
  face.resize(std::min<size_t>(face.size(), sizeof record.lfFaceName - 1));
  std::memset(record.lfFaceName, 0, sizeof record.lfFaceName);
  std::memcpy(record.lfFaceName, face.data(), face.size());
}

int ChooseFontWithDialog(CFontDescription& font, QWidget* parent) {
  QFontDialog dialog(ToQFont(font), parent);
  dialog.setWindowTitle(QStringLiteral("Font"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (platform::RunModal(dialog) != platform::kIdOk) return 0;
  FromQFont(dialog.currentFont(), font);
  return 1;
}

void InstallFontChooser() {
  CFontDescription::SetChooser(
      [](CFontDescription& font, void* parent) { return ChooseFontWithDialog(font, static_cast<QWidget*>(parent)); });
}
