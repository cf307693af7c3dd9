/*
 * Computes where a bitmap button's parts go and which image, face and greys it shows, from sizes,
 * style bits and a State; nothing is kept between calls. LayOutParts gives the caption its height
 * first and the image what remains, then places both and shifts them for a press or a hot link.
 * FocusRect works on the Layout that it returns. ImageIndex and FaceOf judge the same State
 * separately, so a change to the meaning of a flag has to be followed in both.
 */
#include "foundation/BitmapButtonLayout.h"

#include <algorithm>

namespace bitmapbutton {

namespace {

// Cuts a frame (and the content inside it) to the width and the height still free.
void Clip(CSize& frame, CSize& content, CSize margin, int32_t width, int32_t rest) {
  // Content shrinks only when its frame is cut, and then to the room inside the margin: text 200
  // wide in a 60-wide button gets a frame of 60 and a content of 50.
  if (width < frame.cx) {
    frame.cx = width;
    content.cx = std::max(width - margin.cx, 0);
  }
  if (rest < frame.cy) {
    frame.cy = rest;
    content.cy = std::max(rest - margin.cy, 0);
  }
}

bool HasArea(CSize s) { return s.cx > 0 && s.cy > 0; }

CRect At(CPoint p, CSize s) { return {p.x, p.y, p.x + s.cx, p.y + s.cy}; }

CRect Offset(CRect r, int32_t d) { return {r.left + d, r.top + d, r.right + d, r.bottom + d}; }

}  // namespace

Layout LayOutParts(const CRect& item, CSize image, CSize caption, uint32_t style, const State& state) {
  Layout out;
  out.button = item;
  const int32_t W = item.Width(), H = item.Height();
  int32_t rest = H;

  CSize captionFrame;
  const bool hasCaption = HasArea(caption);
  if (hasCaption) {
    captionFrame = {caption.cx + kTextMargin.cx, caption.cy + kTextMargin.cy};
    Clip(captionFrame, caption, kTextMargin, W, rest);
    // The image gets only what the caption leaves: of 20 rows, a caption 13 high takes 19 and the
    // image frame keeps 1.
    rest -= captionFrame.cy;
  }
  CSize imageFrame{image.cx + kImageMargin.cx, image.cy + kImageMargin.cy};
  Clip(imageFrame, image, kImageMargin, W, rest);
  rest -= imageFrame.cy;

  CPoint captionAt{item.left + 5, item.top + 6};
  CPoint imageAt{item.left + 3, item.top + 3};
  switch (style & kHorzMask) {
    case kLeft: break;
    case kRight:
      captionAt.x = W - captionFrame.cx + 5;
      imageAt.x = W - imageFrame.cx + 3;
      break;
    // Covers kCenter and also a style without horizontal bits.
    default:
      captionAt.x = (W - captionFrame.cx) / 2 + 5;
      imageAt.x = (W - imageFrame.cx) / 2 + 3;
      break;
  }
  switch (style & kVertMask) {
    case kTop:
      imageAt.y = item.top + 3;
      captionAt.y = item.top + imageFrame.cy;
      break;
    case kBottom:
      imageAt.y = H - 3 - image.cy;
      captionAt.y = imageAt.y - 3 - caption.cy;
      break;
    default: {
      // Half of the free height goes above the image: (60 - 22 - 19) / 2 = 9 puts the image at 12
      // and the caption at 31.
      const int32_t v = (H - imageFrame.cy - captionFrame.cy) / 2;
      imageAt.y = v + 3;
      captionAt.y = v + imageFrame.cy;
      break;
    }
  }

  out.image = At(imageAt, image);
  // Area is tested again because Clip may have cut the caption to nothing.
  out.caption = hasCaption && HasArea(caption) ? At(captionAt, caption) : CRect{};
  out.imageFrame = imageFrame;
  out.captionFrame = captionFrame;
  if (state.pressed) {
    out.image = Offset(out.image, 1);
    if (!out.caption.IsRectEmpty()) out.caption = Offset(out.caption, 1);
  } else if (state.linkLook && state.hot && !state.disabled) {
    out.image = Offset(out.image, -1);
    if (!out.caption.IsRectEmpty()) out.caption = Offset(out.caption, -1);
  }
  return out;
}

CSize ComputeFitSize(CSize image, CSize caption) {
  const CSize imageFrame{image.cx + kImageMargin.cx, image.cy + kImageMargin.cy};
  const CSize captionFrame = HasArea(caption) ? CSize{caption.cx + kTextMargin.cx, caption.cy + kTextMargin.cy} : CSize{};
  return {std::max(imageFrame.cx, captionFrame.cx), imageFrame.cy + captionFrame.cy};
}

int ImageIndex(const State& s, int imageCount) {
  int index = 0;
  // Disabled outranks cold, and the link look stays at 0 in every state.
  if (s.disabled && !s.linkLook)
    index = 2;
  else if (s.hotTracking && !s.linkLook && !s.hot && !s.pressed)
    index = 1;
  return index < imageCount ? index : 0;
}

Face FaceOf(const State& s) {
  if (s.linkLook) return Face::Background;
  if (s.pressed) return Face::Pushed;
  // PushInactive comes only from buttons without hot tracking; a disabled hot-tracking button goes
  // on to the cold faces below.
  if (!s.hotTracking || (s.hot && !s.disabled)) return s.disabled ? Face::PushInactive : Face::Push;
  if (s.framedWhenCold) return Face::Push;
  return Face::Fill;
}

CRect FocusRect(const Layout& layout, const State& state) {
  if (state.linkLook) {
    const CRect& i = layout.image;
    // Both sides lose the same amount, so an odd remainder leaves the box one larger: height 16
    // loses 5 twice and keeps 6.
    const int32_t dx = (i.Width() - kLinkFocusSize.cx) / 2, dy = (i.Height() - kLinkFocusSize.cy) / 2;
    return {i.left + dx, i.top + dy, i.right - dx, i.bottom - dy};
  }
  CRect r{layout.button.left + kFocusInset, layout.button.top + kFocusInset, layout.button.right - kFocusInset,
          layout.button.bottom - kFocusInset};
  return state.pressed ? Offset(r, 1) : r;
}

uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue) {
  // The weights add up to 255, so white gives exactly 255, and green 107 gives 153 * 107 / 255 =
  // 64, the first value of the 128 level.
  const int luminance = (77 * red + 153 * green + 25 * blue) / 255;
  if (luminance < 64) return 0;
  if (luminance < 160) return 128;
  if (luminance < 224) return 192;
  return 255;
}

bool GreyColourTable(std::vector<platform::ColorRef>& table, int64_t transparent) {
  if (table.size() > 256) return false;
  for (platform::ColorRef& entry : table) {
    // The top byte is masked off before the comparison; an entry that matches keeps it, a greyed
    // one is rebuilt from g alone.
    const platform::ColorRef plain = entry & 0x00FFFFFFu;
    if (transparent >= 0 && plain == static_cast<platform::ColorRef>(transparent)) continue;
    const uint8_t g = GreyLevel(platform::RedOf(plain), platform::GreenOf(plain), platform::BlueOf(plain));
    entry = platform::MakeColorRef(g, g, g);
  }
  return true;
}

std::string StripAccelerators(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // The second ampersand of a pair is consumed here; a lone one is dropped, even at the end.
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

// Without a line feed find gives npos, and substr then takes the whole text.
std::string CaptionOf(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string TipOf(const std::string& text) {
  const size_t first = text.find('\n');
  if (first == std::string::npos) return {};
  const size_t second = text.find('\n', first + 1);
  // A second line feed ends the tip, and what follows it is ignored.
  return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string JoinCaptionAndTip(const std::string& caption, const std::string& tip) {
  return tip.empty() ? caption : caption + '\n' + tip;
}

}  // namespace bitmapbutton
