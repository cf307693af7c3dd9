#pragma once
// The arithmetic of the bitmap button that needs no window: where image and caption go, the size
// that fits both, which image and which face a state draws, the grey colour table of the cold
// image, and the caption's two lines (caption, then tooltip) in the window text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "platform/Color.h"

namespace bitmapbutton {

// Button style bits.
inline constexpr uint32_t kOwnerDraw = 0x0000000B;
inline constexpr uint32_t kLeft = 0x100, kRight = 0x200, kCenter = 0x300, kHorzMask = 0x300;
inline constexpr uint32_t kTop = 0x400, kBottom = 0x800, kVCenter = 0xC00, kVertMask = 0xC00;
inline constexpr uint32_t kTabStop = 0x00010000;

// The image frame is the image grown by 3 on every side; the caption frame the text grown by 5
// left and right and 6 in height.
inline constexpr CSize kImageMargin{6, 6};
inline constexpr CSize kTextMargin{10, 6};
inline constexpr int kFocusInset = 3;
inline constexpr CSize kLinkFocusSize{6, 5};

// Text colours of the caption: replaced from the profile, or the template's.
inline constexpr platform::ColorRef kReplacedCaptionColour = platform::MakeColorRef(0, 0, 128);
inline constexpr platform::ColorRef kTemplateCaptionColour = platform::MakeColorRef(0, 128, 0);

// The drawing state that layout and painting depend on.
struct State {
  bool pressed = false;
  bool disabled = false;
  bool focus = false;
  bool hot = false;
  bool hotTracking = false;
  bool framedWhenCold = true;
  bool linkLook = false;
};

struct Layout {
  CRect button;
  CRect image;
  CRect caption;  // empty when there is no caption to draw
  CSize imageFrame;
  CSize captionFrame;
};

// Lays out image and caption (measured sizes) in the item rectangle by the alignment bits of the
// style; frames that do not fit are cut to what is left, never below zero.
Layout LayOutParts(const CRect& item, CSize image, CSize caption, uint32_t style, const State& state);
// The size that holds image and caption one above the other.
CSize ComputeFitSize(CSize image, CSize caption);

// Which image a state draws: 0 normal, 1 grey (cold hot-tracking), 2 embossed (disabled); an
// index the list does not have falls back to 0.
int ImageIndex(const State& state, int imageCount);

enum class Face { Background, Pushed, Push, PushInactive, Fill };
Face FaceOf(const State& state);

// The focus mark: for the link look a small box centred on the image, otherwise the button
// shrunk by the inset (moved with the press).
CRect FocusRect(const Layout& layout, const State& state);

// Grey level of a colour for the cold image: four levels by luminance.
uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue);
// Turns a colour table grey in place, leaving entries equal to the transparent colour (-1: none).
// Tables of more than 256 entries (more than 8 bits per pixel) fail and stay as they are.
bool GreyColourTable(std::vector<platform::ColorRef>& table, int64_t transparent);

// The caption as drawn greyed when the disabled look cannot be drawn: single ampersands go, a
// doubled one stays once.
std::string StripAccelerators(const std::string& caption);

// The window text holds the caption, a line feed and the tooltip.
std::string CaptionOf(const std::string& windowText);
std::string TipOf(const std::string& windowText);
std::string JoinCaptionAndTip(const std::string& caption, const std::string& tip);

// A drag in the tracking mode longer than this swallows the button-up that follows it.
inline constexpr int kSwallowButtonUpAfterMs = 333;
inline bool DragSwallowsButtonUp(int64_t dragMilliseconds) { return dragMilliseconds > kSwallowButtonUpAfterMs; }

}  // namespace bitmapbutton
