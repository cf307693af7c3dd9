#pragma once
// What QTextEdit does not draw of a stored document: paragraph borders, the second line of a
// double underline, boxes around boxed characters, tab leaders, and the frames and drawing
// objects that stand at their own twip positions. The adapter (TerDisplay) marks what is needed
// in the formats and keeps each frame's text in a document of its own; the overlay paints it
// over the text window's viewport after Qt has painted the text.
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>

namespace richtext {

// Format properties the adapter sets for the overlay.
enum : int {
  kPropBorder = QTextFormat::UserProperty + 1,   // block: the paragraph's border flags
  kPropLeaders = QTextFormat::UserProperty + 2,  // block: one leader digit per tab stop
  kPropDecor = QTextFormat::UserProperty + 3,    // character: kDecor* bits
  kPropFrame = QTextFormat::UserProperty + 4,    // frame document: its FrameRecord index
};
enum : int { kDecorDoubleUnderline = 0x1, kDecorBoxed = 0x2 };
// Pixels between a bordered paragraph's text and its border.
inline constexpr int kBorderPad = 4;

// Paints the overlay of `doc`, laid out and scrolled by `offset` (the viewport position of the
// document's origin); blocks outside `visible` (when it is given) are passed over.
void PaintTerOverlay(QPainter& painter, const QTextDocument& doc, QPointF offset, const QRectF& visible = QRectF());

}  // namespace richtext
