#pragma once
// What the player takes a picture file for: its kind by its name's whole extension, and whether
// the file's first bytes are of that kind. The player picks a picture's decoder by the extension
// alone, so a file whose bytes are of another kind shows as an empty box with a complaint each
// time its page shows: the builder refuses it where it reads it.
#include <string>
#include <string_view>

namespace coursebuilder {

// The extensions the player shows in an image, as it lists them (".jpg;.gif;..."): the name's
// last dot and all after it must be one of them, in any case. Empty when the name has none of
// them (no extension, "logo.g", "photo.jpeg").
std::string PictureExtension(std::string_view name);
// Why bytes are not a picture of the kind the extension (".bmp", ...) names; empty when they are
// (or the kind has no mark of its own to check).
std::string PictureContentRefusal(std::string_view extension, std::string_view bytes);

}  // namespace coursebuilder
