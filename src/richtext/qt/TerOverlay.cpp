#include "richtext/qt/TerOverlay.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace richtext {

namespace {

// The x range of characters [from, to) of a block within one of its lines, in layout coordinates.
std::pair<qreal, qreal> Span(const QTextLine& line, int from, int to) {
  const int start = std::max(from, line.textStart());
  const int end = std::min(to, line.textStart() + line.textLength());
  if (start >= end) return {0, 0};
  return {line.cursorToX(start), line.cursorToX(end)};
}

// Borders: 0x10 top, 0x20 bottom, 0x40 left, 0x80 right; 0x100 double; 0x200 thin (one pixel),
// else 30 twips (two pixels).
void Borders(QPainter& p, const QRectF& r, int flags) {
  const qreal width = flags & 0x200 ? 1 : 2;
  const bool twice = flags & 0x100;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  auto edge = [&](int bit, QRectF outer, QPointF inward) {
    if (!(flags & bit)) return;
    p.drawRect(outer);
    if (twice) p.drawRect(outer.translated(inward * (width * 2)));
  };
  edge(0x10, QRectF(r.left(), r.top(), r.width(), width), {0, 1});
  edge(0x20, QRectF(r.left(), r.bottom() - width, r.width(), width), {0, -1});
  edge(0x40, QRectF(r.left(), r.top(), width, r.height()), {1, 0});
  edge(0x80, QRectF(r.right() - width, r.top(), width, r.height()), {-1, 0});
}

// The leader drawn from x1 to x2 on a line: 1 dots, 2 hyphens, 4 an underline.
void Leader(QPainter& p, int kind, qreal x1, qreal x2, qreal baseline, const QColor& colour) {
  p.setPen(QPen(colour, 1));
  if (kind == 4) {
    p.drawLine(QPointF(x1, baseline + 1), QPointF(x2, baseline + 1));
    return;
  }
  const qreal step = kind == 1 ? 4 : 6;
  for (qreal x = std::ceil(x1 / step) * step; x + (kind == 1 ? 1 : 4) <= x2; x += step) {
    if (kind == 1)
      p.fillRect(QRectF(x, baseline - 1, 1, 1), colour);
    else
      p.drawLine(QPointF(x, baseline - 3), QPointF(x + 3, baseline - 3));
  }
}

void PaintBlock(QPainter& p, const QTextBlock& block, const QRectF& rect, QPointF offset) {
  const QTextBlockFormat bf = block.blockFormat();
  const QTextLayout* layout = block.layout();
  if (!layout) return;
  // Lines are placed relative to their layout, which the document layout placed.
  const QPointF origin = layout->position() + offset;
  if (bf.hasProperty(kPropBorder)) {
    // The border stands around the paragraph's text, inside its indents.
    // The rectangle holds the lines alone; the border stands in the padding around them.
    const qreal pad = kBorderPad - 1;
    const QRectF r(QPointF(origin.x() + bf.leftMargin() - pad, rect.top() - pad), QPointF(rect.right() + pad, rect.bottom() + pad));
    Borders(p, r, bf.intProperty(kPropBorder));
  }
  const QString leaders = bf.stringProperty(kPropLeaders);
  const QList<QTextOption::Tab> tabs = bf.tabPositions();
  const QString text = block.text();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const QTextCharFormat cf = f.charFormat();
    const int decor = cf.intProperty(kPropDecor);
    const int from = f.position() - block.position(), to = from + f.length();
    const QColor colour = cf.foreground().color();
    const QFontMetricsF metrics(cf.font());
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      auto [x1, x2] = Span(line, from, to);
      if (x2 <= x1) continue;
      const qreal baseline = origin.y() + line.y() + line.ascent();
      if (decor & kDecorDoubleUnderline) {
        const qreal y = baseline + metrics.underlinePos() + std::max<qreal>(3, metrics.lineWidth() * 3);
        p.fillRect(QRectF(origin.x() + x1, y, x2 - x1, std::max<qreal>(1, metrics.lineWidth())), colour);
      }
      if (decor & kDecorBoxed) {
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1 - 1, line.height() - 1));
      }
    }
    if (leaders.isEmpty()) continue;
    for (int c = from; c < to; ++c) {
      if (text.at(c) != QLatin1Char('\t')) continue;
      const QTextLine line = layout->lineForTextPosition(c);
      if (!line.isValid()) continue;
      const qreal x1 = line.cursorToX(c), x2 = line.cursorToX(c + 1);
      // The stop a tab reaches is the first one beyond where it starts.
      for (qsizetype s = 0; s < tabs.size() && s < leaders.size(); ++s) {
        if (tabs[s].position <= x1 + 0.5) continue;
        const int kind = leaders.at(s).digitValue();
        if (kind > 0) Leader(p, kind, origin.x() + x1 + 2, origin.x() + x2 - 2, origin.y() + line.y() + line.ascent(), colour);
        break;
      }
    }
  }
}

// A frame or drawing object and its text, at its own place.
void PaintFrame(QPainter& p, const QTextDocument& doc, QTextDocument& frame, QPointF offset) {
  const int flags = frame.property("terFlags").toInt();
  QPointF at(frame.property("terX").toReal(), frame.property("terY").toReal());
  const int anchor = frame.property("terAnchor").toInt();
  // Neither page nor margin: the position counts from the paragraph the frame is anchored to.
  if (!(flags & 0x60) && anchor >= 0) {
    const QTextBlock block = doc.findBlockByNumber(anchor);
    if (block.isValid()) at.ry() += doc.documentLayout()->blockBoundingRect(block).top();
  }
  const QRectF rect(at + offset, QSizeF(frame.property("terWidth").toReal(), frame.property("terHeight").toReal()));
  const QVariant fill = frame.property("terFill");
  const QColor lineColour = frame.property("terLineColour").value<QColor>();
  QPen pen(lineColour, std::max<qreal>(1, frame.property("terLineWidth").toReal()));
  if (flags & 0x800) pen.setStyle(Qt::DotLine);
  p.setPen(Qt::NoPen);
  if (fill.isValid()) p.fillRect(rect, fill.value<QColor>());
  if (flags & 0x100) {
    p.setPen(pen);
    if (frame.property("terDirection").toInt() == 1)
      p.drawLine(rect.bottomLeft(), rect.topRight());
    else
      p.drawLine(rect.topLeft(), rect.bottomRight());
  } else if (flags & (0x200 | 0x400 | 0x800)) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  if (frame.isEmpty()) return;
  const qreal margin = frame.property("terMargin").toReal();
  p.save();
  p.translate(rect.topLeft() + QPointF(margin, margin));
  frame.setTextWidth(std::max<qreal>(1, rect.width() - 2 * margin));
  frame.drawContents(&p);
  PaintTerOverlay(p, frame, QPointF(0, 0));
  p.restore();
}

}  // namespace

void PaintTerOverlay(QPainter& painter, const QTextDocument& doc, QPointF offset, const QRectF& visible) {
  painter.save();
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // Asking where a block stands lays the document out down to it, and a long document's first
    // screen needs only its top laid out: blocks Qt has not laid out yet are not shown yet (Qt
    // lays out what it shows before it draws), and only blocks with something to draw are placed.
    if (!b.layout() || b.layout()->lineCount() == 0) continue;
    const QTextBlockFormat bf = b.blockFormat();
    const bool marked = bf.hasProperty(kPropBorder) || bf.hasProperty(kPropLeaders);
    bool decorated = marked;
    for (auto it = b.begin(); !decorated && !it.atEnd(); ++it) decorated = it.fragment().charFormat().hasProperty(kPropDecor);
    if (!decorated) continue;
    const QRectF rect = layout->blockBoundingRect(b).translated(offset);
    // A border stands a few pixels outside its block's lines.
    if (visible.isValid() && !rect.adjusted(-kBorderPad, -kBorderPad, kBorderPad, kBorderPad).intersects(visible)) continue;
    PaintBlock(painter, b, rect, offset);
  }
  for (QTextDocument* frame : doc.findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly))
    if (frame->property("terFlags").isValid()) PaintFrame(painter, doc, *frame, offset);
  painter.restore();
}

}  // namespace richtext
