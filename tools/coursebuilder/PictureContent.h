#pragma once
// What the player takes a picture file for: its kind by its name's whole extension, and whether
// the file's first bytes are of that kind. The player picks a picture's decoder by the extension
// alone, so a file whose bytes are of another kind shows as an empty box with a complaint each
// time its page shows: the builder refuses it where it reads it.
#include <string>
#include <string_view>

namespace coursebuilder {

// The extensions the player shows in an image, by its own list (CPage::kImageExtensions): the
// name's last dot and all after it must be one of them, in any case. Empty when the name has none of
// them (no extension, "logo.g", "photo.jpeg").
std::string PictureExtension(std::string_view name);
// Why the player shows no picture by this name where it takes any kind it knows (the Image Viewer
// of action 8, a button's picture face, a gradient): it picks the decoder by the first four
// characters of the extension, so a name must end in one of its kinds' own extensions (".jpg",
// ".tif", ... in any case) to show everywhere; empty when it does. what names the file
// ("picture", "button face", ...).
std::string PictureKindRefusal(const std::string& what, const std::string& name);
// The name to give a picture whose extension the player refuses (".jpeg" and ".jpe" as ".jpg",
// ".tiff" as ".tif"), as a sentence ("; name it \"photo.jpg\""); empty when there is none to say.
std::string PictureNameToUse(const std::string& name);
// Why bytes are not a picture of the kind the extension (".bmp", ...) names; empty when they are
// (or the kind has no mark of its own to check).
std::string PictureContentRefusal(std::string_view extension, std::string_view bytes);

}  // namespace coursebuilder
