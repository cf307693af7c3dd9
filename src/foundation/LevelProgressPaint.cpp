/*
 * Turns a PaintInput into the rectangles, colours and caption to draw, keeping no state between
 * calls. Plan fixes the area first and derives one scale in pixels per unit from it, which then
 * places the bar, the zone borders and the peak marker. The bar becomes stretches or blocks, with
 * zone colours found by comparing values with the thresholds.
 */
#include "foundation/LevelProgressPaint.h"

#include <algorithm>

namespace levelprogress {

// With no bands the loop finds nothing and the result is -1, so it must not be used as an index
// unchecked.
int BandOf(int value, int bandCount, const int thresholds[3]) {
  const int count = std::clamp(bandCount, 0, 3);
  for (int i = 0; i < count; ++i)
    if (thresholds[i] >= value) return i;
  return count - 1;
}

namespace {

// The band a block falls in by its value along the bar: each threshold below the value moves it
// on to the next band.
int BandOfValue(double value, int bandCount, const int thresholds[3]) {
  const int count = std::clamp(bandCount, 0, 3);
  int band = 0;
  while (band < count - 1 && thresholds[band] < value) ++band;
  return band;
}

}  // namespace

std::string FormatCaption(const std::string& format, int percentage) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    if (c == 'u')
      out += std::to_string(static_cast<unsigned>(percentage));
    else if (c == 'd' || c == 'i')
      out += std::to_string(percentage);
    else if (c == '%')
      out += '%';
    else {
      // An unknown letter emits only the percent sign here. i is not moved past the letter, so the
      // next round copies it and "%s" comes out unchanged.
      out += format[i];
      continue;
    }
    ++i;
  }
  return out;
}

PaintPlan Plan(const PaintInput& in) {
  PaintPlan plan;
  Rect& area = plan.area;
  // The max calls keep right and bottom from falling below left and top, so a tiny client gives an
  // empty area, not a negative one.
  area = {2, 1, std::max(2, in.clientWidth - 2), std::max(1, in.clientHeight - 1)};
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  const int length = in.vertical ? areaHeight : areaWidth;

  const bool ranged = in.lower < in.upper;
  const double scale = ranged ? static_cast<double>(length) / (in.upper - in.lower) : 0.0;
  // The cast truncates: 103 pixels for 0..100 and position 42 give 43.26, so 43. An empty range
  // has scale 0 and therefore no fill.
  plan.fill = std::clamp(static_cast<int>(in.position * scale), 0, length);
  if (ranged) {
    plan.percentage = (in.position - in.lower) * 100 / (in.upper - in.lower);
    // Multiplying comes before dividing: height 13 gives 26 / 3 = 8, less 2 is 6. A thin bar can
    // reach zero or below, and then no blocks are laid.
    if (!in.smooth) plan.blockSize = in.vertical ? areaWidth - 2 : areaHeight * 2 / 3 - 2;
  }
  const int markerWidth = in.markerWidth >= 0 ? in.markerWidth : (in.smooth ? 10 : plan.blockSize);

  const bool bands = in.bandCount > 0;
  auto bandColor = [&](int band) { return in.bandColors[std::clamp(band, 0, 2)]; };
  platform::ColorRef barColor = in.barColor;
  if (bands) barColor = in.zoned ? in.bandColors[0] : bandColor(in.currentBand);

  plan.background = {area, in.background};

  if (in.smooth) {
    if (!bands || !in.zoned) {
      const Rect r = in.vertical ? Rect{area.left, area.bottom - plan.fill, area.right, area.bottom}
                                 : Rect{area.left, area.top, area.left + plan.fill, area.bottom};
      if (plan.fill > 0) plan.bar.push_back({r, barColor});
    } else {
      int previous = 0;
      // reach is the zone's full end and end is that cut at the fill. With thresholds 30, 70, 100,
      // scale 1 and fill 80, the stretches are 0-30, 30-70 and 70-80.
      for (int i = 0; i < std::min(in.bandCount, 3); ++i) {
        const int reach = static_cast<int>(in.thresholds[i] * scale);
        const int end = std::min(reach, plan.fill);
        if (end > previous) {
          const Rect r = in.vertical ? Rect{area.left, area.bottom - end, area.right, area.bottom - previous}
                                     : Rect{previous, area.top, end, area.bottom};
          plan.bar.push_back({r, in.bandColors[i]});
        }
        if (reach >= plan.fill) break;
        previous = end;
      }
    }
    plan.paintedExtent = plan.fill;
  } else if (plan.blockSize > 0) {
    const int step = plan.blockSize + 2;
    const int blocks = plan.fill / step;
    for (int k = 0; k < blocks; ++k) {
      Rect r;
      if (in.vertical) {
        const int bottom = area.bottom - k * step - 1;
        r = {area.left, bottom - plan.blockSize, area.right, bottom};
        plan.paintedExtent = r.top;
      } else {
        const int left = k * step + 1;
        r = {left, area.top, left + plan.blockSize, area.bottom};
        plan.paintedExtent = r.right;
      }
      // A block takes the band of the value where it starts, so one that crosses a threshold keeps
      // the lower colour. A zero scale never gets here, because it leaves no blocks.
      const platform::ColorRef color =
          bands && in.zoned ? in.bandColors[BandOfValue(k * step / scale, in.bandCount, in.thresholds)] : barColor;
      plan.bar.push_back({r, color});
    }
  }

  if (in.peak >= 0 && ranged) {
    // A horizontal marker ends at the peak, while a vertical one has its top there and extends
    // downward, held at row 1 or below.
    const int at = static_cast<int>(in.peak * scale);
    const Rect r = in.vertical ? Rect{area.left, std::max(1, areaHeight - at), area.right,
                                      std::max(1, areaHeight - at) + markerWidth}
                               : Rect{at - markerWidth, area.top, at, area.bottom};
    const platform::ColorRef color = bands && in.zoned ? bandColor(BandOf(in.peak, in.bandCount, in.thresholds)) : barColor;
    plan.marker = Fill{r, color};
  }

  if (in.showCaption && !in.vertical) plan.caption = FormatCaption(in.captionFormat, plan.percentage);
  return plan;
}

}  // namespace levelprogress
