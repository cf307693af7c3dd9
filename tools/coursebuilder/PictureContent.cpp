#include "coursebuilder/PictureContent.h"

#include "foundation/FilePaths.h"
#include "images/Image.h"
#include "platform/Ascii.h"
#include "storage/Page.h"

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
  const std::string whole(name);
  if (whole.empty() || !CPage::IsImageMediaType(whole)) return {};
  return ascii::Lower(GetPathExtension(whole));
}

std::string PictureNameToUse(const std::string& name) {
  const std::string ext = GetPathExtension(name);
  if (ext.empty()) return {};
  const std::string upper = ascii::Upper(ext);
  // Other spellings of the JPEG kind, which the player's list does not begin as; every other
  // kind is named by the first four characters the player reads of a longer extension.
  std::string use;
  if (upper == ".JPEG" || upper == ".JPE" || upper == ".JFIF") use = ".jpg";
  else if (const images::PictureKind kind = images::PictureKindOfName(name); kind != images::PictureKind::kNone)
    use = ascii::Lower(images::PictureKindExtension(kind));
  if (use.empty() || ascii::Lower(ext) == use) return {};
  return "; name it \"" + name.substr(0, name.size() - ext.size()) + use + "\"";
}

std::string PictureKindRefusal(const std::string& what, const std::string& name) {
  if (name.empty()) return {};
  const images::PictureKind kind = images::PictureKindOfName(name);
  if (kind != images::PictureKind::kNone && ascii::Upper(GetPathExtension(name)) == images::PictureKindExtension(kind)) return {};
  if (kind != images::PictureKind::kNone)
    return "the " + what + " \"" + name + "\" ends in no extension of the player's list: it reads the name as " +
           ascii::Lower(images::PictureKindExtension(kind)) + " here, but refuses it in an image with \"Invalid Media Type\"" +
           PictureNameToUse(name);
  std::string kinds;
  for (const std::string& ext : images::PictureKindExtensions()) kinds += (kinds.empty() ? "" : ", ") + ascii::Lower(ext);
  return "the " + what + " \"" + name + "\" is no picture: the player takes a picture's kind from its extension (" + kinds +
         ", in any case) and shows nothing for this one" + PictureNameToUse(name);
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
