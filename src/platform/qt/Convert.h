#pragma once
// The Qt boundary for texts and colours. Texts inside the program are Windows-1252 bytes; they
// become QString only where a widget shows them, and come back as bytes through here.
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

QColor ToQColor(ColorRef color);
ColorRef ToColorRef(const QColor& color);

}  // namespace platform
