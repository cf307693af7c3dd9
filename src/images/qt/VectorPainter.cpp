/*
 * Plays a picture's list of drawing commands on a QPainter, imitating a Windows device context.
 * PlayVectorPicture builds a Player for one run, and a look-up table sends each command to its
 * handler. A handler changes the drawing state, draws at once or, between BeginPath and EndPath,
 * adds its outline to a path that a later command fills or strokes. The state lives partly in
 * DcState and partly in the QPainter, so both are saved and restored together. VectorRenderCache
 * keeps the last rendering as an image and plays the list again only for a new target or after the
 * image is gone.
 */
#include "images/qt/VectorPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/DibSurface.h"
#include "foundation/PackedBitmap.h"
#include "foundation/qt/FontChooser.h"
#include "foundation/qt/WindowUtil.h"

namespace corvane {
namespace {

// Red sits in the low byte and blue in the third, so 0xFF0000 is blue.
QColor Colour(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

QTransform ToQTransform(const std::array<double, 6>& m) { return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]); }

// The two corners may come in either order, so the box is normalized before its width and height
// are used.
QRectF Box(const VecCommand& c) { return QRectF(QPointF(c.a[0], c.a[1]), QPointF(c.a[2], c.a[3])).normalized(); }

// The angle of a point on the box's ellipse as arcTo counts it (degrees, counter-clockwise on
// screen from three o'clock).
double AngleOf(const QRectF& box, double x, double y) {
  // Dividing by the width and height turns the ellipse into a circle first: in a 20 x 10 box at
  // the origin the corner (20, 0) gives atan2(0.5, 0.5), 45 degrees. A flat box divides by 1
  // instead of by zero.
  QPointF c = box.center();
  double w = box.width() > 0 ? box.width() : 1, h = box.height() > 0 ? box.height() : 1;
  return std::atan2(-(y - c.y()) / h, (x - c.x()) / w) * 180.0 / M_PI;
}

// The part of the context that QPainter does not hold in this form; SaveDC stacks a copy. An index
// of -1 means nothing has been selected yet, bkMode 2 is opaque, and align 0 places text by its
// top left corner.
struct DcState {
  VecMapping map;
  int pen = -1, brush = -1, font = -1;
  uint32_t textColour = 0, bkColour = 0xFFFFFF;
  int bkMode = 2, align = 0;
  Qt::FillRule fill = Qt::OddEvenFill;
  QPointF current;
};

class Player {
 public:
  // Takes the painter's transform as it stands now, so the caller's own mapping stays the
  // outermost step. Painter and picture are held by reference and must outlive the player.
  Player(QPainter& p, const VectorPicture& pic, const QRect& target) : p_(p), pic_(pic) {
    s_.map = StartMapping(pic, target.left(), target.top(), target.width(), target.height());
    outer_ = ToQTransform(OuterMapping(pic, target.width(), target.height()));
    base_ = p.transform();
    target_ = target;
  }

  void Run() {
    // Pairs with the restore at the end. Levels the commands left open are popped before it;
    // otherwise it would undo one of those and leave the caller's painter changed.
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setPen(QPen(Qt::black, 0));
    p_.setBrush(Qt::white);
    p_.setBackgroundMode(Qt::OpaqueMode);
    Apply();
    for (const VecCommand& c : pic_.commands) Play(c);
    while (!stack_.empty()) Pop();
    p_.restore();
  }

 private:
  void Apply() {
    // Qt applies the left factor first: the context's mapping, then the outer one, then the
    // caller's.
    QTransform t = ToQTransform(s_.map.Transform()) * outer_ * base_;
    p_.setTransform(t);
    // The square root of the area factor, a mean of both directions: 4 across and 1 down give 2.
    // SetPen below reads it, so it has to be set first.
    scale_ = std::sqrt(std::fabs(t.determinant()));
    // Pens and fonts are sized in logical units, so they follow the mapping.
    if (s_.pen >= 0) SetPen(s_.pen);
  }

  void SetPen(int index) {
    // Stored before the early return, so that Apply can select the same pen again after a mapping
    // change, even one that draws nothing. The index must be valid; OnSelectPen checks it.
    s_.pen = index;
    const VecPen& pen = pic_.pens[static_cast<size_t>(index)];
    uint32_t style = pen.style & 0xF;
    if (style == 5) {
      p_.setPen(Qt::NoPen);
      return;
    }
    // A pen thinner than a pixel still draws one pixel, as a context draws it.
    double width = pen.width * scale_ < 1.0 ? 0 : pen.width;
    // A width of 3 at scale 0.25 would be 0.75 pixels and becomes 0, which Qt draws one pixel wide
    // under any transform.
    QPen q(Colour(pen.color), width);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    q.setStyle(style < 5 ? kStyles[style] : Qt::SolidLine);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    p_.setPen(q);
  }

  // Style 1 fills nothing and style 2 hatches; other styles, and hatch numbers past the six
  // patterns, fill with the plain colour.
  void SetBrush(int index) {
    s_.brush = index;
    const VecBrush& b = pic_.brushes[static_cast<size_t>(index)];
    if (b.style == 1) {
      p_.setBrush(Qt::NoBrush);
      return;
    }
    if (b.style == 2) {
      static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      p_.setBrush(QBrush(Colour(b.color), b.hatch < 6 ? kHatch[b.hatch] : Qt::SolidPattern));
      return;
    }
    p_.setBrush(Colour(b.color));
  }

  // DcState and the painter are saved as a pair; stack_ and the painter's own stack must stay the
  // same depth.
  void Push() {
    stack_.push_back(s_);
    p_.save();
  }
  // Needs a non-empty stack. scale_ is not part of the saved state, so a caller that goes on
  // drawing has to call Apply afterwards.
  void Pop() {
    s_ = stack_.back();
    stack_.pop_back();
    p_.restore();
  }

  // Copies a run of the picture's shared point list; first + count must stay within it.
  QPolygonF Points(const VecCommand& c, uint32_t first, uint32_t count) const {
    QPolygonF poly;
    poly.reserve(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
      const VecPoint& pt = pic_.points[first + i];
      poly.append(QPointF(pt.x, pt.y));
    }
    (void)c;
    return poly;
  }

  // Beziers: a start point, then three points per curve.
  void AddBeziers(QPainterPath& path, const QPolygonF& pts, size_t from) {
    // Points left over after the last full group of three are ignored: with 6 points from index 1,
    // one curve uses 1 to 3, and 4 and 5 are dropped.
    for (size_t i = from; i + 2 < static_cast<size_t>(pts.size()); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  }

  // Draws a shape, or adds it to the path being recorded.
  void Shape(const QPainterPath& path, bool closed) {
    if (recording_) {
      path_.addPath(path);
      return;
    }
    // A closed shape is filled and outlined, an open one only outlined, so that the selected brush
    // does not fill an arc or a curve.
    if (closed) {
      QPainterPath filled = path;
      filled.setFillRule(s_.fill);
      p_.drawPath(filled);
    } else {
      p_.strokePath(path, p_.pen());
    }
  }

  void Arc(const VecCommand& c) {
    QRectF box = Box(c);
    // The end points need not lie on the ellipse; only their direction from its centre counts.
    // From 90 to 0 degrees the sweep is -90, which the loop turns into 270, keeping the arc
    // counter-clockwise.
    double a0 = AngleOf(box, c.a[4], c.a[5]), a1 = AngleOf(box, c.a[6], c.a[7]);
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;  // equal ends make a whole ellipse
    QPainterPath path;
    if (c.op == VecOp::Pie) {
      // Starting at the centre makes arcTo add the first radius, and closing the figure adds the
      // second.
      path.moveTo(box.center());
      path.arcTo(box, a0, sweep);
      path.closeSubpath();
    } else {
      path.arcMoveTo(box, a0);
      path.arcTo(box, a0, sweep);
      if (c.op == VecOp::Chord) path.closeSubpath();
    }
    Shape(path, c.op != VecOp::Arc);
  }

  void Text(const VecCommand& c) {
    // Text adds nothing to a path being recorded, and an index outside the text list, negative
    // ones included, draws nothing.
    if (recording_ || static_cast<size_t>(c.a[2]) >= pic_.texts.size()) return;
    QString text = QString::fromUtf8(pic_.texts[static_cast<size_t>(c.a[2])]);
    QTransform t = p_.transform();
    QPointF origin = t.map(QPointF(c.a[0], c.a[1]));
    if (s_.align & 1) origin = t.map(s_.current);  // the current position is the reference
    LogFont lf = s_.font >= 0 ? pic_.fonts[static_cast<size_t>(s_.font)] : LogFont{};
    QFont font = ToQFont(lf);
    // Text is drawn unmapped at its mapped size, so a mapping that flips y does not mirror it.
    double height = std::fabs(static_cast<double>(lf.lfHeight ? lf.lfHeight : 12)) * std::fabs(t.m22());
    // Height -20 under a vertical scale of 0.5 gives 10 pixels. The sign of lfHeight is dropped, a
    // height of 0 counts as 12 units, and the result is at least one pixel, since Qt needs a
    // positive size.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    p_.save();
    p_.setTransform(base_);
    p_.setFont(font);
    QFontMetricsF fm(font);
    double w = fm.horizontalAdvance(text);
    double x = origin.x(), y = origin.y();
    // The whole two-bit field is compared, because centre (6) contains the bit of right (2);
    // baseline (24) contains that of bottom (8) in the same way.
    int h = s_.align & 6;
    if (h == 6) x -= w / 2;
    else if (h == 2) x -= w;
    int v = s_.align & 24;
    // From here y is the top of the text box, while drawText wants the baseline, hence the ascent
    // added back below. With ascent 8 and height 10 at y 50, baseline alignment moves the top to
    // 42 and bottom alignment to 40.
    if (v == 24) y -= fm.ascent();
    else if (v == 8) y -= fm.height();
    if (s_.bkMode == 2) p_.fillRect(QRectF(x, y, w, fm.height()), Colour(s_.bkColour));
    p_.setPen(Colour(s_.textColour));
    p_.drawText(QPointF(x, y + fm.ascent()), text);
    p_.restore();
  }

  void Dib(const VecCommand& c) {
    size_t i = static_cast<size_t>(c.a[8]);
    if (i >= pic_.dibs.size()) return;
    // A bitmap that cannot be decoded gives a null image and is skipped; the rest of the picture
    // still plays.
    QImage image = DibToImage(pic_.dibs[i]);
    if (image.isNull()) return;
    QRectF dest(c.a[0], c.a[1], c.a[2], c.a[3]);
    // Rows handed over bottom-up put the source's origin at the bitmap's lower-left corner; a
    // bitmap copied out of a context, and one stored top-down, count from the top.
    const bool fromTop = c.op == VecOp::BitmapBlt || GetDibSignedHeight(pic_.dibs[i]) < 0;
    // In an 8-row bitmap, source y 0 and height 4 counted from the bottom start at row 8 - 0 - 4 =
    // 4, the lower half.
    QRectF src(c.a[4], fromTop ? c.a[5] : image.height() - c.a[5] - c.a[7], c.a[6], c.a[7]);
    // A source without a positive width and height means the whole bitmap.
    if (c.a[6] <= 0 || c.a[7] <= 0) src = image.rect();
    p_.drawImage(dest, image, src);
  }

  // A raster operation without a source: the pattern (the selected brush), black or white; the
  // operations that involve the destination are not played.
  void PatBlt(const VecCommand& c) {
    constexpr uint32_t kPatCopy = 0x00F00021, kBlackness = 0x00000042, kWhiteness = 0x00FF0062;
    // The fields are a corner and a size here, not two corners as in Box.
    const QRectF box(c.a[0], c.a[1], c.a[2], c.a[3]);
    switch (static_cast<uint32_t>(c.a[4])) {
      case kPatCopy: p_.fillRect(box, p_.brush()); break;
      case kBlackness: p_.fillRect(box, Qt::black); break;
      case kWhiteness: p_.fillRect(box, Qt::white); break;
      default: break;
    }
  }

  // Plays one command through the handler of its operation.
  void Play(const VecCommand& c) {
    using Handler = void (Player::*)(const VecCommand&);
    struct Row {
      VecOp op;
      Handler handler;
    };
    // A new operation needs a row here to be played; one without a row is skipped silently.
    static constexpr Row kRows[] = {
        {VecOp::SetMapMode, &Player::OnMapping},
        {VecOp::SetWindowOrg, &Player::OnMapping},
        {VecOp::SetWindowExt, &Player::OnMapping},
        {VecOp::SetViewportOrg, &Player::OnMapping},
        {VecOp::SetViewportExt, &Player::OnMapping},
        {VecOp::SetWorldTransform, &Player::OnMapping},
        {VecOp::ModifyWorldTransform, &Player::OnMapping},
        {VecOp::SaveDC, &Player::OnSaveDC},
        {VecOp::RestoreDC, &Player::OnRestoreDC},
        {VecOp::SelectPen, &Player::OnSelectPen},
        {VecOp::SelectBrush, &Player::OnSelectBrush},
        {VecOp::SelectFont, &Player::OnSelectFont},
        {VecOp::SetTextColor, &Player::OnTextColor},
        {VecOp::SetBkColor, &Player::OnBkColor},
        {VecOp::SetBkMode, &Player::OnBkMode},
        {VecOp::SetTextAlign, &Player::OnTextAlign},
        {VecOp::SetPolyFillMode, &Player::OnPolyFillMode},
        {VecOp::IntersectClipRect, &Player::OnClipRect},
        {VecOp::MoveTo, &Player::OnMoveTo},
        {VecOp::LineTo, &Player::OnLineTo},
        {VecOp::Polyline, &Player::OnPoly},
        {VecOp::PolylineTo, &Player::OnPolyTo},
        {VecOp::Polygon, &Player::OnPoly},
        {VecOp::PolyPolygon, &Player::OnPolyPoly},
        {VecOp::PolyPolyline, &Player::OnPolyPoly},
        {VecOp::PolyBezier, &Player::OnPolyBezier},
        {VecOp::PolyBezierTo, &Player::OnPolyTo},
        {VecOp::Rectangle, &Player::OnBox},
        {VecOp::RoundRect, &Player::OnBox},
        {VecOp::Ellipse, &Player::OnBox},
        {VecOp::Arc, &Player::Arc},
        {VecOp::Pie, &Player::Arc},
        {VecOp::Chord, &Player::Arc},
        {VecOp::Text, &Player::Text},
        {VecOp::Dib, &Player::OnBitmap},
        {VecOp::BitmapBlt, &Player::OnBitmap},
        {VecOp::PatBlt, &Player::OnPatBlt},
        {VecOp::BeginPath, &Player::OnBeginPath},
        {VecOp::EndPath, &Player::OnEndPath},
        {VecOp::CloseFigure, &Player::OnCloseFigure},
        {VecOp::FillPath, &Player::OnDrawPath},
        {VecOp::StrokePath, &Player::OnDrawPath},
        {VecOp::StrokeAndFillPath, &Player::OnDrawPath},
        {VecOp::FillTarget, &Player::OnFillTarget},
        {VecOp::Beep, &Player::OnBeep},
    };
    // Indexed by operation, so that playing a command costs one look-up.
    static constexpr auto kHandlers = [] {
      // Beep's value sets the table's size, so it has to stay the highest operation listed: a row
      // beyond it would index past the array and fail to compile.
      std::array<Handler, static_cast<size_t>(VecOp::Beep) + 1> table{};
      for (const Row& row : kRows) table[static_cast<size_t>(row.op)] = row.handler;
      return table;
    }();
    const size_t op = static_cast<size_t>(c.op);
    if (op < kHandlers.size() && kHandlers[op]) (this->*kHandlers[op])(c);
  }

  void OnMapping(const VecCommand& c) {
    s_.map.Apply(c);
    Apply();
  }
  void OnSaveDC(const VecCommand&) {
    // Caps the depth a picture can build up; saves past 1000 are ignored and do not count as
    // levels for OnRestoreDC.
    if (stack_.size() < 1000) Push();
  }
  void OnRestoreDC(const VecCommand& c) {
    // Negative: that many levels back; positive: back to that level.
    size_t depth = stack_.size();
    // With three levels saved, -1 keeps 2 and +2 keeps 1, as level 2 itself is undone too. Values
    // that name no level, such as 0, 4 or -5, keep all three. Widening to 64 bits before negating
    // keeps the lowest 32-bit value from overflowing.
    size_t keep = c.a[0] < 0 ? (static_cast<size_t>(-static_cast<int64_t>(c.a[0])) <= depth
                                    ? depth - static_cast<size_t>(-static_cast<int64_t>(c.a[0]))
                                    : depth)
                              : (c.a[0] >= 1 && static_cast<size_t>(c.a[0]) <= depth ? static_cast<size_t>(c.a[0]) - 1
                                                                                     : depth);
    while (stack_.size() > keep) Pop();
    // Pop leaves scale_ at the inner level's value; this recomputes it and sizes the restored pen
    // to match.
    Apply();
  }
  void OnSelectPen(const VecCommand& c) {
    // A negative index becomes a huge size_t and fails the same test, leaving the old pen
    // selected.
    if (static_cast<size_t>(c.a[0]) < pic_.pens.size()) SetPen(c.a[0]);
  }
  void OnSelectBrush(const VecCommand& c) {
    if (static_cast<size_t>(c.a[0]) < pic_.brushes.size()) SetBrush(c.a[0]);
  }
  void OnSelectFont(const VecCommand& c) {
    // Only the index is kept; Text builds the font when it draws, at the scale in force then.
    if (static_cast<size_t>(c.a[0]) < pic_.fonts.size()) s_.font = c.a[0];
  }
  void OnTextColor(const VecCommand& c) { s_.textColour = static_cast<uint32_t>(c.a[0]); }
  void OnBkColor(const VecCommand& c) {
    // Kept twice: Text fills its box from s_, while the painter uses its background for the gaps
    // of dashed lines and hatches.
    s_.bkColour = static_cast<uint32_t>(c.a[0]);
    p_.setBackground(Colour(s_.bkColour));
  }
  void OnBkMode(const VecCommand& c) {
    s_.bkMode = c.a[0];
    p_.setBackgroundMode(c.a[0] == 1 ? Qt::TransparentMode : Qt::OpaqueMode);
  }
  void OnTextAlign(const VecCommand& c) { s_.align = c.a[0]; }
  void OnPolyFillMode(const VecCommand& c) { s_.fill = c.a[0] == 2 ? Qt::WindingFill : Qt::OddEvenFill; }
  // Clipping can only shrink here; it widens again when RestoreDC brings back the painter's
  // earlier clip.
  void OnClipRect(const VecCommand& c) { p_.setClipRect(Box(c), Qt::IntersectClip); }
  void OnMoveTo(const VecCommand& c) {
    s_.current = QPointF(c.a[0], c.a[1]);
    if (recording_) path_.moveTo(s_.current);
  }
  void OnLineTo(const VecCommand& c) {
    QPointF to(c.a[0], c.a[1]);
    if (recording_) path_.lineTo(to);
    else p_.drawLine(s_.current, to);
    // Updated while recording as well, so that PolylineTo, PolyBezierTo and text aligned to the
    // current position start from the right place.
    s_.current = to;
  }
  // Polyline and Polygon.
  void OnPoly(const VecCommand& c) {
    // Neither shape reads or moves the current position, unlike OnPolyTo.
    QPolygonF poly = Points(c, c.first, c.count);
    if (recording_) {
      QPainterPath path;
      path.addPolygon(poly);
      if (c.op == VecOp::Polygon) path.closeSubpath();
      path_.addPath(path);
    } else if (c.op == VecOp::Polyline) {
      p_.drawPolyline(poly);
    } else {
      p_.drawPolygon(poly, s_.fill);
    }
  }
  // PolylineTo and PolyBezierTo: from the current position.
  void OnPolyTo(const VecCommand& c) {
    QPolygonF poly = Points(c, c.first, c.count);
    QPainterPath path(s_.current);
    if (c.op == VecOp::PolylineTo) {
      for (const QPointF& pt : poly) path.lineTo(pt);
    } else {
      AddBeziers(path, poly, 0);
    }
    // connectPath continues the figure being recorded, where addPath would start a separate one.
    if (recording_) path_.connectPath(path);
    else p_.strokePath(path, p_.pen());
    // Taken from the path rather than the last point, so leftover Bezier points do not move it and
    // an empty list leaves it where it was.
    s_.current = path.currentPosition();
  }
  void OnPolyBezier(const VecCommand& c) {
    QPolygonF poly = Points(c, c.first, c.count);
    // The first point is the start, so an empty list has to leave before poly[0] is read.
    if (poly.isEmpty()) return;
    QPainterPath path(poly[0]);
    AddBeziers(path, poly, 1);
    Shape(path, false);
  }
  // PolyPolygon and PolyPolyline.
  void OnPolyPoly(const VecCommand& c) {
    // All figures go into one path, so that the fill rule works across them: under the odd-even
    // rule an inner polygon cuts a hole in an outer one.
    QPainterPath path;
    uint32_t at = c.first;
    for (int32_t i = 0; i < c.a[1]; ++i) {
      // The counts start at a[0] in polyCounts and the points lie one figure after another: counts
      // 3 and 4 from point 10 take 10 to 12, then 13 to 16.
      uint32_t n = static_cast<uint32_t>(pic_.polyCounts[static_cast<size_t>(c.a[0] + i)]);
      QPolygonF poly = Points(c, at, n);
      path.addPolygon(poly);
      if (c.op == VecOp::PolyPolygon) path.closeSubpath();
      at += n;
    }
    Shape(path, c.op == VecOp::PolyPolygon);
  }
  // Rectangle, Ellipse and RoundRect.
  void OnBox(const VecCommand& c) {
    QRectF box = Box(c);
    QTransform t = p_.transform();
    // Holds only for mappings that move or scale. Under rotation or shear the mapped box would no
    // longer be the shape, so those cases go through a path, as do recorded and rounded boxes.
    if (!recording_ && c.op != VecOp::RoundRect && t.type() <= QTransform::TxScale) {
      // A context's rectangle and ellipse end one pixel before their right and bottom
      // edges, so they are drawn in device pixels one smaller.
      QRectF device = t.mapRect(box).adjusted(0, 0, -1, -1);
      QPen pen = p_.pen();
      // With the transform reset, the pen's logical width has to be scaled by hand; a one-pixel
      // pen is cosmetic and keeps its width.
      if (!pen.isCosmetic()) pen.setWidthF(pen.widthF() * scale_);
      p_.save();
      p_.resetTransform();
      p_.setPen(pen);
      if (c.op == VecOp::Rectangle) p_.drawRect(device);
      else p_.drawEllipse(device);
      p_.restore();
    } else {
      QPainterPath path;
      if (c.op == VecOp::Rectangle) path.addRect(box);
      else if (c.op == VecOp::Ellipse) path.addEllipse(box);
      else path.addRoundedRect(box, c.a[4] / 2.0, c.a[5] / 2.0);
      Shape(path, true);
    }
  }
  void OnBitmap(const VecCommand& c) {
    if (!recording_) Dib(c);
  }
  void OnPatBlt(const VecCommand& c) {
    if (!recording_) PatBlt(c);
  }
  void OnBeginPath(const VecCommand&) {
    // Until EndPath the shape handlers add to path_ instead of drawing. Anything left from an
    // earlier path is dropped.
    recording_ = true;
    path_ = QPainterPath();
  }
  // The path itself stays, waiting for FillPath, StrokePath or StrokeAndFillPath.
  void OnEndPath(const VecCommand&) { recording_ = false; }
  void OnCloseFigure(const VecCommand&) { path_.closeSubpath(); }
  // FillPath, StrokePath and StrokeAndFillPath.
  void OnDrawPath(const VecCommand& c) {
    // The fill rule in force now counts, not the one at recording time. Filling comes before
    // stroking so that the outline stays on top, and the path is used up afterwards.
    path_.setFillRule(s_.fill);
    if (c.op != VecOp::StrokePath) p_.fillPath(path_, p_.brush());
    if (c.op != VecOp::FillPath) p_.strokePath(path_, p_.pen());
    path_ = QPainterPath();
  }
  void OnFillTarget(const VecCommand& c) {
    p_.save();
    // The target is given in the caller's coordinates, so the picture's own mapping is set aside
    // for this fill; clipping still applies.
    p_.setTransform(base_);
    p_.fillRect(target_, Colour(static_cast<uint32_t>(c.a[0])));
    p_.restore();
  }
  // Runs on each play of the list; a paint served from the render cache's image does not repeat
  // it.
  void OnBeep(const VecCommand&) { ::Beep(0); }

  QPainter& p_;
  const VectorPicture& pic_;
  QTransform base_;
  QTransform outer_;
  QRect target_;
  // Device pixels per logical unit under the current transform, set by Apply.
  double scale_ = 1;
  DcState s_;
  std::vector<DcState> stack_;
  // Path recording lies outside DcState, so SaveDC and RestoreDC leave it untouched.
  bool recording_ = false;
  QPainterPath path_;
};

}  // namespace

// True means the list was played, not that it left a mark: commands without a handler or with a
// bad index are skipped.
bool PlayVectorPicture(QPainter& painter, const VectorPicture& picture, const QRect& target) {
  if (picture.empty()) return false;
  Player(painter, picture, target).Run();
  return true;
}

// Returns an image with its own copy of the pixels, or a null one when decoding fails. Pixels that
// a run-length stream skips come out transparent, so what lies behind them shows through.
QImage DibToImage(std::span<const uint8_t> dib) {
  DibPixels pixels;
  if (DecodeDibPixels(dib, kDibGapsTransparent, &pixels) != DibError::kNone || pixels.width <= 0 || pixels.height <= 0)
    return {};
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width), pixels.width,
                reinterpret_cast<QRgb*>(image.scanLine(y)));
  return image;
}

// The cached image is matched by target alone, not by picture, so the owner must call Clear when
// it changes the picture.
bool VectorRenderCache::Draw(QPainter& painter, const VectorPicture& picture, const QRect& target) {
  if (picture.empty() || target.width() <= 0 || target.height() <= 0) return false;
  // QRect's right() is left + width - 1: a target at x 10, 100 wide, has right() 109 and an image
  // 111 wide, columns 0 to 110.
  if (m_image.isNull() || m_target != target) {
    // The image covers the painter's origin to the target's far corner: the picture places
    // itself relative to that origin. One pixel more on the far sides keeps a line drawn along
    // the picture's right or bottom edge, which the mapping puts just past the target.
    m_image = QImage(target.right() + 2, target.bottom() + 2, QImage::Format_ARGB32_Premultiplied);
    // What the picture leaves undrawn stays transparent and shows the painter's earlier content.
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    PlayVectorPicture(p, picture, target);
    m_target = target;
  }
  // The image already contains the target's offset, so it goes to the origin and not to the
  // target's corner.
  painter.drawImage(QPoint(0, 0), m_image);
  return true;
}

}  // namespace corvane
