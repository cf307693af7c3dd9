#pragma once
// The bitmaps, icons and cursors that controls load from the program's resources by name or
// number. The application connects the lookup to its resource table at start; without a lookup,
// or for a name it does not know, there is no such resource.
#include <QCursor>
#include <QImage>
#include <functional>
#include <optional>
#include <string>

enum class ControlResourceKind { Bitmap, Icon, Cursor };

// The resource's bytes: a bitmap as a .BMP file image or a packed bitmap (information header,
// colour table, pixels), an icon or cursor as an .ICO/.CUR file image.
using ControlResourceLookup = std::function<std::optional<std::string>(ControlResourceKind kind, const std::string& name)>;
void SetControlResourceLookup(ControlResourceLookup lookup);

// A numbered resource's name: "#" and the number.
std::string ResourceNumberName(int id);

// Null when there is no such resource or its bytes are not a readable picture.
QImage LoadControlImage(ControlResourceKind kind, const std::string& name);
std::optional<QCursor> LoadControlCursor(const std::string& name);

// A .BMP file image of a packed bitmap (corvane::MakeBmpFileImage). Empty for a core header and
// when the header, the masks or the colour table do not fit in the bytes.
std::string BitmapFileFromPackedDib(const std::string& packed);
