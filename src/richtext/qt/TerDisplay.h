#pragma once
// The one-way adapter from a stored document to what Qt displays: the model stays the truth and
// is never read back from the display.
#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <functional>

#include <vector>

#include "richtext/DocumentEdit.h"
#include "richtext/NativeDocument.h"

namespace richtext {

// Draws a metafile picture into an image of the given size; the vector-picture reader installs
// it. Without one (or when it fails) a framed box of the picture's size stands in.
using MetafilePainter = std::function<bool(const PictureData& picture, int32_t pictureKind, QImage& into)>;
void SetMetafilePainter(MetafilePainter painter);

struct TerDisplayOptions {
  uint32_t linkColour = 0x0000FF;  // 0x00BBGGRR; link text takes it whatever its font says
  uint32_t linkStyle = 0x4000;     // a character whose style has any of these bits is link text
  bool showHidden = false;
  // When set, filled with the model position of every character shown, by display position.
  std::vector<TerPos>* positions = nullptr;
};

// The installed family for a family a course names (Arial and "MS Sans Serif" are rarely there).
QString SubstituteFamily(const std::string& typeface);
// A character of a symbol font (Symbol, Wingdings) as the Unicode character it shows.
char32_t SymbolToUnicode(const std::string& typeface, uint8_t ch);
// A character of a stored font as it shows: symbol fonts mapped, any other through the font's
// code page.
char32_t ShownChar(const FontRecord& font, uint8_t ch);
// A picture is shown at most this many pixels a side and this many pixels in all, whatever size
// its document asks for.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr int64_t kMaxPicturePixels = 4 * 1024 * 1024;
// The images of all pictures one document shows hold at most this many pixels together: four of
// the largest one picture may be shown at. A document whose pictures ask for more has each made
// smaller by one share and drawn at its display size.
inline constexpr int64_t kMaxDocumentPicturePixels = 4 * kMaxPicturePixels;
// The size a stored picture is shown at: its display size in twips (when the document gave
// them) or points, held to the bounds above.
QSize PictureDisplaySize(const FontRecord& font);
// A stored picture as an image of its display size, or of the size given: a DIB, PNG or JPEG
// decoded, anything else through the metafile painter.
QImage PictureImage(const FontRecord& font);
QImage PictureImage(const FontRecord& font, QSize size);
// The character format a stored format shows as (without link colouring).
QTextCharFormat CharFormatOf(const FontRecord& font);
// Twips to pixels of a 96 dpi screen.
constexpr int TwipsToPixels(int32_t twips) { return twips / 15; }

// Replaces the content of `out` with the document. Link text becomes an anchor whose address is
// the hidden link code standing right in front of it.
void FillTextDocument(const TerDocument& doc, QTextDocument& out, const TerDisplayOptions& options);

}  // namespace richtext
