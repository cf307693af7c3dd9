#pragma once
// The font chooser behind CFontDescription::ChooseFont, and the one conversion between the
// stored font record and QFont.
#include <QFont>

#include "foundation/FontDescription.h"

class QWidget;

// Makes CFontDescription::ChooseFont open the font dialog; the application calls it at start.
void InstallFontChooser();
// The dialog on the record: 1 with the chosen font written into it, 0 when cancelled.
int ChooseFontWithDialog(CFontDescription& font, QWidget* parent);

// A record's font; the face "Default" stands for the application's font.
QFont ToQFont(const LogFont& font);
// Writes size (as a character height in pixels), weight, italic, underline, strike-out and face
// into the record; its other fields stay.
void FromQFont(const QFont& font, LogFont& record);
