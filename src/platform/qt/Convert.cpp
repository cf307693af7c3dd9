/*
 * Carries text through the code page one character at a time, file names through QFile's own
 * encoding, and colours through an ARGB value.
 */
#include "platform/qt/Convert.h"

#include <QByteArray>
#include <QFile>

#include "platform/Codepage.h"

namespace platform {

QString ToQString(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  // Every character of the code page lies in the Basic Multilingual Plane: one UTF-16 unit each.
  for (char c : cp1252) out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<uint8_t>(c))));
  return out;
}

// A string_view built from null is undefined, hence the check; the explicit string_view picks the
// other overload instead of recursing.
QString ToQString(const char* cp1252) { return cp1252 ? ToQString(std::string_view(cp1252)) : QString(); }

std::string ToCp1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // UCS-4 joins surrogate pairs, so U+1F600 yields one replacement byte, not two.
  for (char32_t ch : text.toUcs4()) {
    int byte = UnicodeToCp1252(ch);
    out += byte < 0 ? kCp1252Unmappable : static_cast<char>(byte);
  }
  return out;
}

std::string ToFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromFileName(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

QString ShownFileName(std::string_view path) { return QString::fromStdString(FileNameToShownUtf8(path)); }

// fromRgb ignores alpha, so the result is opaque: 0x000000FF gives red 255, alpha 255.
QColor ToQColor(ColorRef color) { return QColor::fromRgb(ColorRefToArgb(color)); }

ColorRef ToColorRef(const QColor& color) { return ArgbToColorRef(color.rgb()); }

}  // namespace platform
