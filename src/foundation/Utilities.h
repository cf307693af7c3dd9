#pragma once
// The general utilities in one include: rectangles, texts, numbers, random numbers, child-window
// ids, directories, opening documents and programs, sounds and small notices. The helpers that
// need windows are in foundation/qt/WindowUtil.h and foundation/qt/LayoutResizer.h.
#include "foundation/ChildIds.h"
#include "foundation/Files.h"
#include "foundation/Geometry.h"
#include "foundation/Notices.h"
#include "foundation/Numbers.h"
#include "foundation/Random.h"
#include "foundation/Rect.h"
#include "foundation/RunExternal.h"
#include "foundation/Sounds.h"
#include "foundation/TextUtil.h"
