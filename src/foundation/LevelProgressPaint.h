#pragma once
// What the level progress bar paints, worked out without a window: the area inside its border,
// the background, the bar (one stretch, coloured band stretches or segment blocks), the peak
// marker and the percentage caption. The Qt control only draws the rectangles it is given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "platform/Color.h"

namespace levelprogress {

using Rect = CRect;

struct Fill {
  Rect rect;
  platform::ColorRef color = 0;
  bool operator==(const Fill&) const = default;
};

struct PaintInput {
  int clientWidth = 0;
  int clientHeight = 0;
  bool smooth = false;    // else segmented blocks
  bool vertical = false;  // grows upward, else to the right
  int lower = 0, upper = 100, position = 0;
  int bandCount = 0;  // 0 or 3
  int thresholds[3] = {};
  platform::ColorRef bandColors[3] = {};
  int currentBand = 0;
  bool zoned = false;
  platform::ColorRef barColor = 0;
  platform::ColorRef background = platform::MakeColorRef(128, 128, 128);
  int markerWidth = -1;  // -1: automatic
  int peak = -1;         // -1: no marker
  bool showCaption = true;
  std::string captionFormat = "%u%%";
};

struct PaintPlan {
  Rect area;                    // the client rectangle inside the border
  Fill background;
  std::vector<Fill> bar;        // in drawing order
  std::optional<Fill> marker;
  int percentage = 0;
  int fill = 0;                 // pixels the position covers along the bar
  int blockSize = 0;            // segmented look only
  int paintedExtent = 0;
  std::optional<std::string> caption;  // drawn centred on the area
};

PaintPlan Plan(const PaintInput& in);

// The caption format applied to a percentage: "%u", "%d" and "%i" take the number, "%%" gives a
// percent sign, anything else stands for itself ("%u%%" and 42 give "42%").
std::string FormatCaption(const std::string& format, int percentage);

// The band a value falls in: the first whose threshold is at least the value; the last band for
// a value above every threshold.
int BandOf(int value, int bandCount, const int thresholds[3]);

}  // namespace levelprogress
