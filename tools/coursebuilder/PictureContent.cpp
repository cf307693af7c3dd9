#include "coursebuilder/PictureContent.h"

#include "platform/Ascii.h"

namespace coursebuilder {

namespace {

struct Kind {
  const char* extension;
  const char* what;
  // The marks a file of the kind begins with (any of them), as bytes; nullptr ends the list.
  std::string_view marks[3];
};

using namespace std::string_view_literals;
// Windows metafiles: the placeable header's key, or the plain header's type and size; plots are
// text and carry no mark.
const Kind kKinds[] = {
    {".bmp", "Windows bitmap (\"BM\")", {"BM"sv}},
    {".gif", "GIF picture (\"GIF87a\" or \"GIF89a\")", {"GIF87a"sv, "GIF89a"sv}},
    {".jpg", "JPEG picture (FF D8 FF)", {"\xFF\xD8\xFF"sv}},
    {".png", "PNG picture (89 \"PNG\" 0D 0A 1A 0A)", {"\x89PNG\r\n\x1A\n"sv}},
    {".tif", "TIFF picture (\"II*\" 00 or \"MM\" 00 \"*\")", {"II*\0"sv, "MM\0*"sv}},
    {".pcx", "PCX picture (0A)", {"\x0A"sv}},
    {".wmf", "Windows metafile", {"\xD7\xCD\xC6\x9A"sv, "\x01\x00\x09\x00"sv, "\x02\x00\x09\x00"sv}},
    {".plt", nullptr, {}},
};

}  // namespace

std::string PictureExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string ext = ascii::Lower(std::string(name.substr(dot)));
  for (const Kind& k : kKinds)
    if (ext == k.extension) return ext;
  return {};
}

std::string PictureContentRefusal(std::string_view extension, std::string_view bytes) {
  for (const Kind& k : kKinds) {
    if (extension != k.extension || !k.what) continue;
    for (std::string_view mark : k.marks)
      if (!mark.empty() && bytes.starts_with(mark)) return {};
    return bytes.empty() ? "is empty, not a " + std::string(k.what)
                         : "does not begin as a " + std::string(k.what) + " does";
  }
  return {};
}

}  // namespace coursebuilder
