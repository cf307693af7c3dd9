#pragma once
// The look of the owner-drawn tracking button as plain values: its style bits, the frame state a
// style gives at rest and pressed, where the frame, fill, face and caption go inside the item
// rectangle, how far auto-size moves the window edges, and the graying of a face's colour table.
// The widget (qt/TrackingButton.h) only draws what these compute, so a test can compare them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "platform/Color.h"

namespace trackbutton {

enum StyleBits : uint32_t {
  kAutoSize = 0x1,
  kBitmapFace = 0x2,
  kImageLeft = 0x4,
  kImageAbove = 0x8,
  kFixedLayout = 0x10,
  kNoFrame = 0x20,
  kNormalFrame = 0x40,
  kSunkenFrame = 0x80,
  kOutline = 0x100,
  kFlatFrame = 0x200,
  kPlainDisabledBitmap = 0x400,
  kSoundOnPress = 0x1000,
  kSoundOnRelease = 0x2000,
  kPictureFace = 0x4000,
  kVideoFace = 0x8000,
  kGrayTwoLevels = 0x10000,
  kGrayFourLevels = 0x20000,
  kGrayKeepTransparent = 0x40000,
  kTransparentGray128 = 0x100000,
  kTransparentGray192 = 0x200000,
  kTransparentWhite = 0x400000,
  kDoubleClickSelects = 0x800000,
};
// The five frame looks.
inline constexpr uint32_t kFrameBits = 0x3E0;
// Picture face, fixed layout and bitmap face: what a face file switches on.
inline constexpr uint32_t kFaceFileBits = 0x4012;
// Normal frame, image above the caption, auto-size: every button the program makes starts so.
inline constexpr uint32_t kDefaultStyle = 0x49;

// The push-button frame states of the window layer.
enum FrameState : uint32_t {
  kFrameRaised = 0,
  kFramePushed = 0x200,
  kFrameFlat = 0x4000,
};
// The frame a style draws. Without any of the three frame looks (the outline look alone) the
// button behaves as a normal frame, so that it still answers a press.
uint32_t FrameStateFor(uint32_t style, bool pressed);

// The button colours of the system the courses were made on, fixed so that no desktop theme
// changes how a course looks.
inline constexpr platform::ColorRef kColourButtonFace = 0xF0F0F0;
inline constexpr platform::ColorRef kColourButtonText = 0x000000;
inline constexpr platform::ColorRef kColourHighlight = 0xFFFFFF;
inline constexpr platform::ColorRef kColourLight = 0xE3E3E3;
inline constexpr platform::ColorRef kColourShadow = 0xA0A0A0;
inline constexpr platform::ColorRef kColourDarkShadow = 0x696969;
inline constexpr platform::ColorRef kColourDisabledFace = 0x3E3E3E;
inline constexpr platform::ColorRef kColourFlash = 0x0000FF;

// The 2-pixel push frame: an outer and an inner one-pixel ring, each with the colour of its top
// and left sides and that of its bottom and right sides (the corners top-right and bottom-left
// belong to the bottom and right).
struct FrameRing {
  platform::ColorRef topLeft;
  platform::ColorRef bottomRight;
  friend bool operator==(const FrameRing&, const FrameRing&) = default;
};
struct FrameColours {
  FrameRing outer;
  FrameRing inner;
  friend bool operator==(const FrameColours&, const FrameColours&) = default;
};
// Raised: light above and left, dark below and right; pushed: the reverse; flat: a shadow line
// with the face inside; flat and pushed: two shadow lines.
FrameColours FrameColoursFor(uint32_t frameState, platform::ColorRef face);

// A font height in pixels as tenths of a point at the vertical dots per inch, in the order the
// default font's height is converted: 72 times the height divided by the dpi, then times 10.
int32_t TenthsOfPoint(int32_t pixels, int32_t dpi);

// Everything DrawItem needs to know about a button to place its parts.
struct LayoutInput {
  CRect item;
  uint32_t style = kDefaultStyle;
  bool pressed = false;
  CSize caption;  // extent of the caption in the caption font
  CSize image;    // face size
  bool hasBitmap = false;
  bool hasPicture = false;
  bool hasVideo = false;
  CPoint textPoint;  // caption position of the fixed layout
};

struct Layout {
  bool outline = false;
  CRect outlineRect;
  bool drawFrame = false;
  uint32_t frameState = kFrameRaised;
  CRect frameRect;  // the outer rectangle the frame is drawn in
  CRect fillRect;
  CRect inner;
  bool hasFace = false;
  CPoint imagePos;
  CRect faceWindowRect;  // where a picture or video face window goes
  bool drawCaption = true;
  CPoint captionPos;
  CRect focusRect;
};
Layout ComputeLayout(const LayoutInput& in);

// The face window rectangle at a position: unless the button has no frame its left and top move
// in by 4 and its right and bottom by 8, which keeps the picture off the frame.
CRect FaceWindowRect(CPoint at, CSize image, uint32_t style);

// Auto-size: how much the window rectangle is deflated on each axis (negative grows it). With the
// image beside or above the caption the window only grows, keeping a margin of 5; with the fixed
// layout it fits the image exactly (margin 0 without a frame, else 1). Other layouts: no change.
CSize AutoSizeDelta(uint32_t style, CSize window, CSize caption, CSize image);
// The window rectangle after auto-size. Half the delta goes to each side; an odd delta puts the
// extra pixel on the right or bottom, so the size changes by the whole delta.
CRect AutoSizedRect(const CRect& window, CSize delta);

// Graying of a face's colour table.
// The gray of one colour, reduced to two or four levels by the style.
uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue, uint32_t style);
// White, 0xC0C0C0 or 0x808080 by the transparent bits, tested in that order; else black.
platform::ColorRef TransparentColourOf(uint32_t style);
// Every entry becomes its gray, except that with 0x40000 an entry whose gray equals the
// transparent colour is kept as it is.
void GrayColourTable(std::vector<platform::ColorRef>& table, uint32_t style);
// The same on the colour table of a packed bitmap in place (information or core header, at most
// 8 bits per pixel, 2 to the power of the bit count entries). False, with nothing changed, when
// the bitmap has no such table or the bytes end before the table does.
bool GrayPackedBitmap(std::span<uint8_t> packed, uint32_t style);

// The shadow look of a bitmap face of at most 8 bits per pixel, in place: walking each row, a
// pixel whose colour-table entry is black turns that entry gray 192 and the entry of the pixel
// two places before it gray 128. False, with nothing changed, when the bitmap has no colour table,
// is not of 1, 2, 4 or 8 bits per pixel, or its bytes end before its pixels do.
bool RecolourBlackEntries(std::span<uint8_t> packed);

// The caption a new function button gets for its action id; empty for ids without one.
std::string CaptionForActionId(int32_t actionId);
// The frame bit of a function button's border code: 1 flat, 2 sunken, 3 outline, 4 no frame,
// anything else normal.
uint32_t BorderStyleBit(int32_t border);
// A function button's style for its border code and face file: the frame bits replaced by the
// border's; the face bits cleared without a face file, else set, with the video bit when the file
// is a video.
uint32_t FaceStyleFor(uint32_t style, int32_t border, const std::string& faceFile);
// Whether a picture face of this file gets a gray copy: not for WMF, EMF or PLT files.
bool FaceGetsGrayCopy(const std::string& faceFile);

}  // namespace trackbutton
