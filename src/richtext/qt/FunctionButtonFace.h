#pragma once
// What a function button's stored border code and face file make of its tracking button: the
// frame look of the border, and with a face file the picture (or video) face in the stored size.
#include "richtext/FunctionButtonRecord.h"
#include "richtext/qt/TrackingButton.h"

namespace richtext {

void ApplyFaceStyle(CTrackingButton& button, const FunctionButtonRecord& record);

}  // namespace richtext
