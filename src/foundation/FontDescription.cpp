/*
 * Converts a font record to and from its two stored forms, a line of fields separated by
 * semicolons and a block of 60 bytes, and builds display texts from it. Parse and Format, like
 * ToBytes and FromBytes, are pairs that must keep the same field order. The face name goes through
 * SetFaceName wherever this code reads one in, which keeps it terminated. The chooser is one
 * process-wide callback guarded by a mutex.
 */
#include "foundation/FontDescription.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/ByteReader.h"
#include "platform/ProfileStore.h"

namespace {

// One decimal number as the C library's scanner reads it (leading blanks, a sign, digits),
// keeping the low 32 bits of its value. False when no digit follows.
bool ReadNumber(const std::string& text, size_t& pos, uint32_t& value) {
  // Works on a copy of the position, so a failed read leaves the caller's position and value
  // untouched.
  size_t p = pos;
  while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  size_t digits = p;
  uint32_t v = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') v = v * 10u + static_cast<uint32_t>(text[p++] - '0');
  if (p == digits) return false;
  // Unsigned arithmetic wraps instead of overflowing: for "-16" this gives 0xFFFFFFF0, which the
  // caller's cast turns into -16.
  value = negative ? 0u - v : v;
  pos = p;
  return true;
}

std::mutex& ChooserMu() {
  static std::mutex mu;
  return mu;
}
CFontDescription::Chooser& CurrentChooser() {
  static CFontDescription::Chooser chooser;
  return chooser;
}

}  // namespace

int CFontDescription::Parse(const std::string& text) {
  // The two tables follow the order of the text form: fields 0 to 4 are 32 bits wide, 5 to 12 one
  // byte.
  int32_t* const wide[] = {&lfHeight, &lfWidth, &lfEscapement, &lfOrientation, &lfWeight};
  uint8_t* const bytes[] = {&lfItalic,        &lfUnderline,     &lfStrikeOut, &lfCharSet,
                            &lfOutPrecision,  &lfClipPrecision, &lfQuality,   &lfPitchAndFamily};
  size_t pos = 0;
  int read = 0;
  for (int field = 0; field < 13; ++field) {
    uint32_t value;
    if (!ReadNumber(text, pos, value)) return read;
    if (field < 5) *wide[field] = static_cast<int32_t>(value);
    else *bytes[field - 5] = static_cast<uint8_t>(value & 0xFF);
    ++read;
    // The field already counts when its separator is missing, so "12 ;5" stores 12 and returns 1.
    if (pos >= text.size() || text[pos] != ';') return read;
    ++pos;
  }
  size_t begin = text.find_first_not_of(" \t\r\n\v\f", pos);
  // A blank face leaves the old one in place and the count at 13.
  if (begin == std::string::npos) return read;
  size_t end = text.find_last_not_of(" \t\r\n\v\f") + 1;
  SetFaceName(text.substr(begin, end - begin));
  return read + 1;
}

std::string CFontDescription::Format() const {
  // The longest text is five numbers of 11 characters, eight of 3, thirteen semicolons and a face
  // of 31, 123 in all, so nothing is cut.
  char text[256];
  std::snprintf(text, sizeof text, "%d;%d;%d;%d;%d;%u;%u;%u;%u;%u;%u;%u;%u;%s", lfHeight, lfWidth, lfEscapement,
                lfOrientation, lfWeight, lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision,
                lfClipPrecision, lfQuality, lfPitchAndFamily, lfFaceName);
  return text;
}

int CFontDescription::LoadFromProfile(const std::string& section, const std::string& key) {
  std::string text = platform::GetProfileString(section, key, "");
  if (text.empty()) return 0;
  Parse(text);
  return 1;
}

int CFontDescription::SaveToProfile(const std::string& section, const std::string& key) const {
  return platform::WriteProfileString(section, key, Format()) ? 1 : 0;
}

std::string CFontDescription::GetCaption() const {
  std::string caption = std::string(lfFaceName) + " ";
  if (lfWeight > 699) caption += "Bold ";
  if (lfItalic) caption += "Italic ";
  return caption;
}

std::string CFontDescription::HtmlFontTag() const {
  // Negating as unsigned also covers INT32_MIN, whose absolute value 2147483648 does not fit an
  // int32_t.
  uint32_t size = lfHeight < 0 ? 0u - static_cast<uint32_t>(lfHeight) : static_cast<uint32_t>(lfHeight);
  char tag[128];
  std::snprintf(tag, sizeof tag, "<FONT face='%s' style='font-size:%upt'>", lfFaceName, size);
  return tag;
}

bool CFontDescription::IsDefaultFace() const { return std::strcmp(lfFaceName, "Default") == 0; }

void CFontDescription::SetFaceName(const std::string& name) {
  size_t n = name.size() < kFaceSize - 1 ? name.size() : kFaceSize - 1;
  std::memcpy(lfFaceName, name.data(), n);
  // At most 31 characters were copied, so at least one zero follows, and no rest of a longer
  // earlier name stays behind.
  std::memset(lfFaceName + n, 0, kFaceSize - n);
}

int CFontDescription::ChooseFont(void* parent) {
  Chooser chooser;
  {
    // The chooser is copied under the lock and called after its release, so it may take long or
    // call SetChooser itself without a deadlock.
    std::lock_guard<std::mutex> lock(ChooserMu());
    chooser = CurrentChooser();
  }
  return chooser ? chooser(*this, parent) : 0;
}

void CFontDescription::SetChooser(Chooser chooser) {
  std::lock_guard<std::mutex> lock(ChooserMu());
  CurrentChooser() = std::move(chooser);
}

std::string CFontDescription::ToBytes() const {
  // Five numbers of 4 bytes, eight single bytes and a face field of 32 make the 60 bytes of
  // kStoredSize.
  corvane::ByteWriter w;
  for (int32_t v : {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight}) w.i32le(v);
  for (uint8_t v : {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
                    lfPitchAndFamily})
    w.u8(v);
  w.fixedString(std::string_view(lfFaceName, strnlen(lfFaceName, sizeof lfFaceName)), sizeof lfFaceName);
  return w.str();
}

bool CFontDescription::FromBytes(const uint8_t* bytes, size_t size) {
  if (!bytes || size < kStoredSize) return false;
  corvane::ByteReader r(bytes, kStoredSize);
  for (int32_t* v : {&lfHeight, &lfWidth, &lfEscapement, &lfOrientation, &lfWeight}) *v = r.i32le();
  for (uint8_t* v : {&lfItalic, &lfUnderline, &lfStrikeOut, &lfCharSet, &lfOutPrecision, &lfClipPrecision, &lfQuality,
                     &lfPitchAndFamily})
    *v = r.u8();
  const std::string face = r.fixedString(sizeof lfFaceName);
  SetFaceName(face);
  return r.ok();
}

bool CFontDescription::operator==(const CFontDescription& o) const {
  return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement &&
         lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic &&
         lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet &&
         lfOutPrecision == o.lfOutPrecision && lfClipPrecision == o.lfClipPrecision && lfQuality == o.lfQuality &&
         lfPitchAndFamily == o.lfPitchAndFamily && std::strcmp(lfFaceName, o.lfFaceName) == 0;
}
