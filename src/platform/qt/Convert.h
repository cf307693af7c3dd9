#pragma once
// The Qt boundary for texts, file names and colours. Texts inside the program are Windows-1252
// bytes; they become QString only where a widget shows them, and come back as bytes through here.
// File names are not texts of a course: they are the file system's bytes (UTF-8 here) and cross
// the boundary as such, so that a name chosen in a dialog opens the file it names.
#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "platform/Color.h"

namespace platform {

QString ToQString(std::string_view cp1252);
QString ToQString(const char* cp1252);  // null gives an empty string
// Characters without a Windows-1252 byte become '?'.
std::string ToCp1252(const QString& text);

// A file name or path as the file system takes it, and back for showing it.
std::string ToFileName(const QString& path);
QString FromFileName(std::string_view path);
// A file name for showing (a window title, a menu): a name that is not UTF-8 (one copied from the
// author's machine) reads as its Windows-1252 characters, as the course's own lists show it.
QString ShownFileName(std::string_view path);

QColor ToQColor(ColorRef color);
ColorRef ToColorRef(const QColor& color);

}  // namespace platform
