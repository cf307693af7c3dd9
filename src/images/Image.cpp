#include "images/Image.h"

#include "images/RasterDecoders.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "foundation/AppMessageBox.h"
#include "foundation/DibSurface.h"
#include "foundation/FilePaths.h"
#include "images/Dib.h"
#include "images/Gradient.h"
#include "images/RasterSupport.h"
#include "platform/Ascii.h"
#include "platform/MessageBox.h"
#include "storage/ModelView.h"
#include "storage/Page.h"

namespace images {
namespace {

constexpr uint32_t kMsgImage = 120200;
constexpr uint32_t kEraseRgb = 0x808080;  // mid grey: the erase colour on a display without palettes
bool g_resizeLatch = false;
int g_tickDepth = 0;

// What each page image's picture keeps, in bytes, with the view its page is shown in: a view
// shows one page at a time (the old page goes before the next is made), so the images of a view
// are the images of one page.
struct PictureCharge {
  const CModelView* view = nullptr;
  uint64_t bytes = 0;
};
std::map<const CImage*, PictureCharge>& PictureCharges() {
  static std::map<const CImage*, PictureCharge> charges;
  return charges;
}
// The views whose page has said that its budget refused pictures: once a page, until the page's
// pictures are all gone.
std::set<const CModelView*>& PagesTold() {
  static std::set<const CModelView*> told;
  return told;
}

struct KindRow {
  const char* extension;
  PictureKind kind;
};
constexpr KindRow kKinds[] = {
    {".GIF", PictureKind::kGif}, {".JPG", PictureKind::kJpeg}, {".TIF", PictureKind::kTiff},
    {".BMP", PictureKind::kBmp}, {".PCX", PictureKind::kPcx},  {".PNG", PictureKind::kPng},
    {".PLT", PictureKind::kPlot}, {".WMF", PictureKind::kWmf}, {".EMF", PictureKind::kEmf},
    {".AVI", PictureKind::kAvi}, {".MPG", PictureKind::kMpg}, {".MOV", PictureKind::kMov},
};


corvane::StretchMode StretchModeOf(int32_t mode) {
  switch (mode) {
    case 1: return corvane::StretchMode::kBlackOnWhite;
    case 2: return corvane::StretchMode::kWhiteOnBlack;
    default: return corvane::StretchMode::kColorOnColor;
  }
}

// A picture source rectangle given from the bitmap's lower-left corner, counted from the top.
CRect FromBottom(int32_t ph, int32_t x, int32_t yFromBottom, int32_t w, int32_t h) {
  const int32_t top = ph - (yFromBottom + h);
  return CRect(x, top, x + w, top + h);
}

}  // namespace

PictureKind PictureKindOfName(const std::string& name) {
  const std::string ext = ascii::Upper(GetPathExtension(name)).substr(0, 4);
  for (const KindRow& row : kKinds)
    if (ext == row.extension) return row.kind;
  return PictureKind::kNone;
}

bool RasterFormatOf(PictureKind kind, RasterFormat& format) {
  switch (kind) {
    case PictureKind::kGif: format = RasterFormat::kGif; return true;
    case PictureKind::kJpeg: format = RasterFormat::kJpeg; return true;
    case PictureKind::kTiff: format = RasterFormat::kTiff; return true;
    case PictureKind::kBmp: format = RasterFormat::kBmp; return true;
    case PictureKind::kPcx: format = RasterFormat::kPcx; return true;
    case PictureKind::kPng: format = RasterFormat::kPng; return true;
    default: return false;
  }
}

std::vector<std::string> PictureKindExtensions() {
  std::vector<std::string> list;
  for (const KindRow& row : kKinds) list.emplace_back(row.extension);
  return list;
}

std::string PictureKindExtension(PictureKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row.extension;
  return {};
}

PictureLayout LayoutPicture(int32_t pw, int32_t ph, const CRect& area, const DisplayOptions& o) {
  PictureLayout out;
  const int32_t b = o.border;
  int32_t x = area.left + b, y = area.top + b;
  const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
  if (pw == area.right && ph == area.bottom) {
    out.drawn = CSize(pw - 2 * b, ph - 2 * b);
    out.blits.push_back({CRect(0, 0, pw, ph), CRect(x, y, x + pw, y + ph), false});
  } else if (o.scale) {
    int32_t w = aw, h = ah;
    if (o.aspect) {
      const double sx = pw == 0 ? 1.0 : static_cast<double>(w) / pw;
      const double sy = ph == 0 ? 1.0 : static_cast<double>(h) / ph;
      const double s = sx < sy ? sx : sy;
      w = static_cast<int32_t>(pw * s);
      h = static_cast<int32_t>(ph * s);
    }
    if (o.center) {
      if (w < aw) x += (aw - w) >> 1;
      if (h < ah) y += (ah - h) >> 1;
    }
    out.blits.push_back({CRect(0, 0, pw, ph), CRect(x, y, x + w, y + h), true});
    out.drawn = CSize(w, h);
  } else {
    if (o.center) {
      if (pw < aw) x += (aw - pw) >> 1;
      if (ph < ah) y += (ah - ph) >> 1;
    }
    const int32_t w = aw - 2 * b, h = ah - 2 * b;
    out.drawn = CSize(w, h);
    if (o.center) {
      // A centred picture is copied at its own size (its bottom rows when it is the larger), so
      // that it lands where the centring put it.
      const int32_t cw = std::min(w, pw), ch = std::min(h, ph);
      out.blits.push_back({FromBottom(ph, 0, 0, cw, ch), CRect(x, y, x + cw, y + ch), false});
    } else if (!o.tile) {
      out.blits.push_back({FromBottom(ph, 0, 0, w, h), CRect(x, y, x + w, y + h), false});
    } else if (pw > 0 && ph > 0) {
      const int32_t rl = area.right - b / 2, bl = area.bottom - b / 2;
      for (int32_t tx = x; tx < rl; tx += pw) {
        for (int32_t ty = y; ty < bl; ty += ph) {
          const int32_t cx = tx + pw > rl ? tx + pw - rl : 0;
          const int32_t cy = ty + ph > bl ? ty + ph - bl : 0;
          out.blits.push_back(
              {FromBottom(ph, 0, cy, pw - cx, ph - cy), CRect(tx, ty, tx + pw - cx, ty + ph - cy), false});
        }
      }
    }
  }
  out.origin = CPoint{x, y};
  return out;
}

CPoint WindowToImage(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint p) {
  if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return CPoint{-1, -1};
  const double sx = static_cast<double>(ww) / pw, sy = static_cast<double>(wh) / ph;
  const double s = sx < sy ? sx : sy;
  return CPoint{static_cast<int32_t>(p.x / s), static_cast<int32_t>(p.y / s)};
}

CPoint ImageToWindow(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint p, const DisplayOptions& o) {
  if (!o.scale) {
    if (!o.center) return CPoint{p.x, p.y + wh - ph};
    return CPoint{ww >= pw ? p.x + ((ww - pw) >> 1) : p.x, wh >= ph ? p.y + ((wh - ph) >> 1) : p.y + wh - ph};
  }
  const double sx = pw == 0 ? 1.0 : static_cast<double>(ww) / pw;
  const double sy = ph == 0 ? 1.0 : static_cast<double>(wh) / ph;
  if (!o.aspect) return CPoint{static_cast<int32_t>(p.x * sx), static_cast<int32_t>(p.y * sy)};
  const double m = sx <= sy ? sx : sy;
  CPoint out{static_cast<int32_t>(p.x * m), static_cast<int32_t>(p.y * m)};
  if (o.center) {
    if (sx <= sy) out.y += (wh - static_cast<int32_t>(ph * m)) >> 1;
    else out.x += (ww - static_cast<int32_t>(pw * m)) >> 1;
  }
  return out;
}

bool ImageResizeLatch() { return g_resizeLatch; }
void SetImageResizeLatch(bool set) { g_resizeLatch = set; }

CImage::CImage(CModelView* view, bool background) : ::CImage(view, background) {}

CImage::~CImage() {
  m_onTimersChanged = nullptr;
  CloseImage();
  // Marker windows are children of the image's window.
  DestroyMarkers();
  // The window goes before the picture it shows.
  DestroyWindow();
}

void CImage::SetTimers(int32_t gifMs, bool blink) {
  if (gifMs == m_nGifTimerMs && blink == m_bBlinkTimer) return;
  m_nGifTimerMs = gifMs;
  m_bBlinkTimer = blink;
  if (m_onTimersChanged) m_onTimersChanged();
}

BOOL CImage::Create(uint32_t style, const CRect& rect, int32_t id) {
  m_bCreated = 1;
  const BOOL made = ::CImage::Create(style, rect, id);
  m_effects.SetOwner(this);
  return made;
}

void CImage::ShowWindow(int command) {
  // A delayed image is left to its effects, which show it when its time comes.
  if (!m_effects.IsShownAtStart()) return;
  ::CImage::ShowWindow(command);
}

CRect CImage::GetParentRect() const {
  const CRect client = GetView() ? GetView()->GetClientRect() : CRect(0, 0, 640, 480);
  return CRect(0, 0, client.Width(), client.Height());
}

unsigned CImage::StartTimer(unsigned id, int periodMs) {
  m_effectTimers[id] = EffectTimer{periodMs, ++m_nEffectTimerSerial};
  if (m_onTimersChanged) m_onTimersChanged();
  return id;
}

void CImage::KillTimer(unsigned id) {
  if (m_effectTimers.erase(id) == 0) return;
  if (m_onTimersChanged) m_onTimersChanged();
}

BOOL CImage::LoadImage(const std::string& name) {
  m_bEraseOnce = 1;
  return LoadFile(name, 1);
}

BOOL CImage::LoadFile(const std::string& path, BOOL firstLoad) {
  if (path.empty()) return 0;
  m_strFileName = path;
  m_bFirstLoad = firstLoad;
  SetTimers(0, m_bBlinkTimer || (IsWindowCreated() && m_bCreated));
  const PictureKind kind = PictureKindOfName(path);
  RasterFormat format = RasterFormat::kBmp;
  if (RasterFormatOf(kind, format)) {
    const bool sameGif = format == RasterFormat::kGif && m_pDecoder && m_format == format && m_strGifName == path;
    if (format != RasterFormat::kGif && m_pDecoder && m_format == format) return 0;
    if (!sameGif) {
      m_pDecoder = MakeRasterDecoder(format, GetCourseFile());
      m_format = format;
      m_strGifName = path;
      // A format without its decoder loads nothing, silently.
      if (!m_pDecoder) return 0;
    }
    if (format == RasterFormat::kGif && m_bFirstLoad) m_pDecoder->Restart();
    int loaded = 0;
    bool pageRefused = false;
    {
      // The decoder checks what the page's other pictures leave this one from the header.
      const corvane::ScopedPictureAllowance allowance(PageBytesLeft());
      const CSize shown = ShownArea();
      m_pDecoder->SetShownSize(shown.cx, shown.cy);
      loaded = m_pDecoder->Load(path);
      pageRefused = allowance.PageRefused();
    }
    if (pageRefused) TellPageBudget();
    if (loaded != 1) {
      // A picture the page's budget refused is told of by the page.
      if (format == RasterFormat::kGif && !pageRefused)
        AppMessageBoxF(kMsgImage + 1, platform::kMbIconStop, "Can't Load %s", path.c_str());
      m_pDecoder.reset();
      m_picture = corvane::Surface();
      ChargePicture();
      ++m_nPictureGeneration;
      return 0;
    }
    m_sizeFull = m_pDecoder->GetFullSize();
    m_nPicWidth = m_sizeFull.cx;
    m_nPicHeight = m_sizeFull.cy;
    MakePicture();
    if (format == RasterFormat::kGif) {
      if (m_bFirstLoad) m_nGifLoops = static_cast<int32_t>(m_pDecoder->GetLoopCount());
      m_bFirstLoad = 0;
      const uint32_t delay = m_pDecoder->GetDelay();
      if (delay != 0 && m_bAnimate && m_bCreated) SetTimers(static_cast<int32_t>((delay == 4321 ? 1 : delay) * 10), m_bBlinkTimer);
    }
    return 1;
  }
  switch (kind) {
    case PictureKind::kPlot:
      if (m_pPlt) return 0;
      return LoadVector(m_pPlt, GetVectorDecoderMakers().plot, path);
    case PictureKind::kWmf:
    case PictureKind::kEmf:
      if (m_pMetaFile) return 1;
      // A metafile that does not read is released like a failed raster decoder, so the image
      // does not claim a picture it cannot show.
      return LoadVector(m_pMetaFile, GetVectorDecoderMakers().metafile, path);
    case PictureKind::kAvi:
    case PictureKind::kMpg:
    case PictureKind::kMov:
      if (m_pAviPlayer) return 0;
      m_pAviPlayer = std::make_unique<media::CAviPlayer>(GetCourseFile());
      m_pAviPlayer->m_bStretch = m_bScale;
      if (m_pAviPlayer->Open(*this, path) == 1) {
        m_pAviPlayer->Play(m_bLoop, m_bBackgroundPalette);
        return 1;
      }
      // The player has said why.
      m_pAviPlayer.reset();
      return 0;
    default:
      // Other extensions are no pictures.
      return 0;
  }
}

BOOL CImage::LoadVector(std::unique_ptr<CVectorDecoder>& decoder, const VectorDecoderMaker& maker, const std::string& path) {
  if (maker) decoder = maker(GetCourseFile());
  if (!decoder || decoder->Load(path) != 1) {
    decoder.reset();
    return 0;
  }
  ++m_nPictureGeneration;
  return 1;
}

BOOL CImage::LoadResourceImage(const std::string& name) {
  SetTimers(0, m_bBlinkTimer || m_bCreated);
  m_nPicWidth = GetWindowRect().Width();
  m_nPicHeight = GetWindowRect().Height();
  if (m_pDecoder && m_format == RasterFormat::kBmp) return 0;
  auto dib = std::make_unique<CDib>(GetCourseFile());
  if (dib->LoadResource(name) != 1) return 0;
  const CRect r = dib->GetRect();
  m_nPicWidth = r.Width();
  m_nPicHeight = r.Height();
  m_sizeFull = CSize(r.Width(), r.Height());
  m_pDecoder = std::move(dib);
  m_format = RasterFormat::kBmp;
  MakePicture();
  return 1;
}

void CImage::CloseImage() {
  SetTimers(0, false);
  m_effects.Cancel();
  if (m_pAviPlayer) m_pAviPlayer->Pause();
  m_pAviPlayer.reset();
  m_pMetaFile.reset();
  m_pDecoder.reset();
  m_pPlt.reset();
  m_picture = corvane::Surface();
  ChargePicture();
  ++m_nPictureGeneration;
}

uint64_t CImage::PageBytesLeft() const {
  if (!m_bPageObject && !m_bBackgroundImage) return UINT64_MAX;
  uint64_t used = 0;
  for (const auto& [image, charge] : PictureCharges())
    if (image != this && charge.view == GetView()) used += charge.bytes;
  return used >= corvane::kMaxPagePictureBytes ? 0 : corvane::kMaxPagePictureBytes - used;
}

void CImage::ChargePicture() {
  const uint64_t bytes = m_picture.Empty() ? 0
                                           : uint64_t(m_picture.width) * uint64_t(m_picture.height) * 4 +
                                                 (m_pDecoder ? m_pDecoder->GetKeptBytes() : 0);
  if (bytes == 0 || (!m_bPageObject && !m_bBackgroundImage)) {
    const auto it = PictureCharges().find(this);
    if (it == PictureCharges().end()) return;
    const CModelView* view = it->second.view;
    PictureCharges().erase(it);
    // The page's last picture gone: the next page of the view may say it again.
    for (const auto& [image, charge] : PictureCharges())
      if (charge.view == view) return;
    PagesTold().erase(view);
    return;
  }
  PictureCharges()[this] = PictureCharge{GetView(), bytes};
}

void CImage::TellPageBudget() {
  if (PagesTold().insert(GetView()).second) corvane::ReportPageBudgetExceeded();
}

CSize CImage::ShownArea() const {
  // Only a page's own pictures are decoded smaller: the background fills whatever the page's size
  // becomes, and the Image Viewer and the zoom show the picture at its own size.
  if (!m_bPageObject || !m_bScale) return CSize(0, 0);
  const CRect& r = GetWindowRect();
  if (r.Width() <= 0 || r.Height() <= 0) return CSize(0, 0);
  return CSize(r.Width(), r.Height());
}

void CImage::MakePicture() {
  corvane::DibPixels pixels;
  ++m_nPictureGeneration;
  m_picture = corvane::Surface();
  m_bTransparent = false;
  ChargePicture();
  if (!m_pDecoder) return;
  // Decoders refuse larger pictures from their headers; a bitmap shown from elsewhere meets the
  // same limits here, the page's budget with them, before its 32-bit copy is made.
  const corvane::DibBytes dib = m_pDecoder->GetDib().Bytes();
  {
    // An animation's later frames are the size of its first, whose charge (with the most its
    // decoder will keep) the image holds: the page's budget was asked when the animation loaded
    // and is not asked again while it plays, so that no frame is refused by what loaded after it.
    const bool playing = m_format == RasterFormat::kGif && !m_bFirstLoad;
    const corvane::ScopedPictureAllowance allowance(playing ? UINT64_MAX : PageBytesLeft());
    if (!dib.empty() && !corvane::PictureFitsLimits(corvane::GetDibWidth(dib), corvane::GetDibRowCount(dib))) {
      corvane::ReportPictureTooLarge(m_strFileName);
      if (allowance.PageRefused()) TellPageBudget();
      return;
    }
  }
  // A picture drawn smaller than its bitmap is reduced while its rows are read: its 32-bit copy
  // at the full size is never made (an animation's frames would make one each).
  corvane::DibLines lines;
  int32_t w = 0, h = 0;
  if (lines.Open(dib) == corvane::DibError::kNone && ShownSize(lines.Width(), lines.Height(), w, h)) {
    std::vector<uint32_t> line(static_cast<size_t>(lines.Width()));
    int32_t lineRow = -1;
    corvane::Surface reduced(w, h);
    corvane::StretchLines(
        reduced, 0, 0, w, h, lines.Width(), lines.Height(),
        [&](int32_t row) {
          if (row != lineRow) {
            lines.Line(row, line.data());
            m_pDecoder->ClearTransparent(row, line.data(), line.size());
            lineRow = row;
          }
          return line.data();
        },
        StretchModeOf(m_nStretchMode));
    m_picture = std::move(reduced);
    m_bTransparent = std::any_of(m_picture.argb.begin(), m_picture.argb.end(), [](uint32_t v) { return (v >> 24) == 0; });
    KeepShownOnly();
    ChargePicture();
    return;
  }
  if (corvane::DecodeDibPixels(dib, kEraseRgb, &pixels) != corvane::DibError::kNone) return;
  for (int32_t y = 0; y < pixels.height; ++y)
    m_bTransparent = m_pDecoder->ClearTransparent(y, pixels.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width),
                                                  static_cast<size_t>(pixels.width)) ||
                     m_bTransparent;
  m_picture.width = pixels.width;
  m_picture.height = pixels.height;
  m_picture.argb = std::move(pixels.argb);
  if (ShownSize(m_picture.width, m_picture.height, w, h)) {
    // Reduced by the stretch the paint would make, with the image's stretching mode, so that the
    // paint of the reduced picture into its window shows what the full one would.
    corvane::Surface reduced(w, h);
    corvane::StretchRect(reduced, 0, 0, w, h, m_picture, StretchModeOf(m_nStretchMode));
    m_picture = std::move(reduced);
    KeepShownOnly();
  }
  ChargePicture();
}

bool CImage::ShownSize(int32_t pw, int32_t ph, int32_t& w, int32_t& h) const {
  const CSize area = ShownArea();
  if (area.cx <= 0 || pw <= 0 || ph <= 0 || m_sizeFull.cx <= 0 || m_sizeFull.cy <= 0) return false;
  const PictureLayout layout = LayoutPicture(m_sizeFull.cx, m_sizeFull.cy, CRect(0, 0, area.cx, area.cy), Options());
  if (layout.blits.size() != 1 || !layout.blits[0].stretch) return false;
  w = std::clamp(layout.blits[0].target.Width(), 1, pw);
  h = std::clamp(layout.blits[0].target.Height(), 1, ph);
  return w != pw || h != ph;
}

void CImage::KeepShownOnly() {
  // An animation keeps its decoder to compose the next frames; a still picture keeps only what
  // is shown, as the bitmap of its image.
  if (m_format == RasterFormat::kGif) return;
  const int32_t w = m_picture.width, h = m_picture.height;
  corvane::CPackedBitmap shown;
  if (!shown.CreateInfo(w, h, 32, 0)) return;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = shown.Row(y);
    const uint32_t* line = m_picture.Line(y);
    for (int32_t x = 0; x < w; ++x) {
      row[x * 4 + 0] = static_cast<uint8_t>(line[x]);
      row[x * 4 + 1] = static_cast<uint8_t>(line[x] >> 8);
      row[x * 4 + 2] = static_cast<uint8_t>(line[x] >> 16);
    }
  }
  auto kept = std::make_unique<CDib>(GetCourseFile());
  if (kept->Assign(shown)) m_pDecoder = std::move(kept);
}

const corvane::CPackedBitmap* CImage::GetDib() const {
  return m_pDecoder && !m_pDecoder->GetDib().Empty() ? &m_pDecoder->GetDib() : nullptr;
}

BOOL CImage::HasImage() const { return GetDib() != nullptr || HasVector(); }

CRect CImage::GetImageRect() const {
  // A metafile answers first, whatever else the image still holds.
  if (!m_pMetaFile && m_pDecoder) return CRect(0, 0, m_sizeFull.cx, m_sizeFull.cy);
  return CRect(0, 0, 320, 240);
}

BOOL CImage::CopyImage(const CImage& other) {
  const corvane::CPackedBitmap* dib = other.GetDib();
  return dib ? ShowBitmap(*dib) : 0;
}

BOOL CImage::ShowBitmap(const corvane::CPackedBitmap& bitmap) {
  auto copy = std::make_unique<CDib>(GetCourseFile());
  if (bitmap.Empty() || !copy->Assign(bitmap)) return 0;
  m_pDecoder = std::move(copy);
  m_format = RasterFormat::kBmp;
  m_nPicWidth = corvane::GetDibWidth(bitmap.Bytes());
  m_nPicHeight = static_cast<int32_t>(corvane::GetDibRowCount(bitmap.Bytes()));
  m_sizeFull = CSize(m_nPicWidth, m_nPicHeight);
  MakePicture();
  return 1;
}

BOOL CImage::UpdateDataChunk(BOOL save) {
  m_transition.UpdateDataChunk(save, &m_chunk);
  m_effects.UpdateDataChunk(save, &m_chunk);
  if (save) {
    if (IsWindowCreated()) {
      const CRect& r = GetWindowRect();
      m_rcStored = CRect(r.left, r.top, r.Width(), r.Height());
    }
    const int32_t ints[][2] = {{0, m_rcStored.left}, {1, m_rcStored.top}, {2, m_rcStored.right}, {3, m_rcStored.bottom},
                               {4, m_nWindowState}, {10002, m_nBorder}, {10003, m_nStretchMode}, {10004, m_bScale},
                               {10005, m_bCenter}, {10006, m_bAspect}, {10007, m_bTile}, {10008, m_bAutoPlay},
                               {10009, m_bAutoResize}, {10010, m_bLoop}};
    for (const auto& v : ints) m_chunk.SetInt(v[0], v[1]);
    m_chunk.SetString(25, m_strFileName);
    SaveHotspotsAndMarkers();
    return 1;
  }
  int32_t* const members[] = {&m_rcStored.left, &m_rcStored.top, &m_rcStored.right, &m_rcStored.bottom,
                              &m_nWindowState, &m_nBorder, &m_nStretchMode, &m_bScale, &m_bCenter,
                              &m_bAspect, &m_bTile, &m_bAutoPlay};
  const int32_t ids[] = {0, 1, 2, 3, 4, 10002, 10003, 10004, 10005, 10006, 10007, 10008};
  for (size_t i = 0; i < std::size(ids); ++i) m_chunk.GetInt(ids[i], *members[i]);
  m_chunk.GetInt(10010, m_bLoop);
  // The stored rectangle is x, y, width, height; a damaged one is made sane.
  int32_t& w = m_rcStored.right;
  int32_t& h = m_rcStored.bottom;
  if (w <= 0) w = 200;
  if (w < 5) w = 10;
  if (h <= 0) h = 200;
  if (h < 5) h = 10;
  if (w > 1280) w = 400;
  if (h > 1280) h = 400;
  if (m_rcStored.left < 0 || m_rcStored.left > 1280) m_rcStored.left = 0;
  if (m_rcStored.top < 0 || m_rcStored.top > 1280) m_rcStored.top = 0;
  m_chunk.GetInt(10009, m_bAutoResize);
  m_strFileName = m_chunk.GetString(25);
  LoadHotspotsAndMarkers();
  if (IsWindowCreated())
    MoveWindow(CRect(m_rcStored.left, m_rcStored.top, m_rcStored.left + w, m_rcStored.top + h), true);
  // The effects start from where the window now stands.
  m_effects.Start();
  return 1;
}

void CImage::EraseBackground(corvane::Surface& memory, const CRect& rect) {
  m_rcDest = CRect(0, 0, rect.right, rect.bottom);
  m_bNeedErase = (!m_pDecoder && !HasVector()) ? 1 : 0;
  m_bEraseOnce = 0;
  corvane::FillRect(memory, CRect(0, 0, rect.Width(), rect.Height()), 0xFF000000u | kEraseRgb);
}

void CImage::DrawDib(corvane::Surface& memory, const CRect& area) {
  if (m_picture.Empty()) return;
  m_rcDest = area;
  // A picture reduced to the size it is shown at is laid out at its own size (its hotspots and
  // markers are in its own pixels) and stretched from what was kept.
  const bool reduced = m_sizeFull.cx > 0 && m_sizeFull.cy > 0 && (m_picture.width != m_sizeFull.cx || m_picture.height != m_sizeFull.cy);
  const int32_t pw = reduced ? m_sizeFull.cx : m_picture.width, ph = reduced ? m_sizeFull.cy : m_picture.height;
  DisplayOptions options = Options();
  // The window auto-resize sized to the picture kept in shape is the picture's own size: the
  // picture fills it, the rounding of that size left to the stretch, never a row or column of the
  // window unpainted.
  if (options.scale && options.aspect && m_sizeAutoResized == CSize(area.Width(), area.Height())) options.aspect = false;
  const PictureLayout layout = LayoutPicture(pw, ph, area, options);
  m_nPicWidth = pw;
  m_nPicHeight = ph;
  for (const PictureBlit& blit : layout.blits) {
    if (blit.stretch)
      corvane::StretchRect(memory, blit.target.left, blit.target.top, blit.target.Width(), blit.target.Height(), m_picture,
                           StretchModeOf(m_nStretchMode));
    else
      corvane::CopyRect(memory, blit.target.left, blit.target.top, m_picture, blit.source.left, blit.source.top,
                        blit.source.Width(), blit.source.Height());
  }
  m_ptOrigin = layout.origin;
  m_sizeDrawn = layout.drawn;
}

void CImage::DrawVector(corvane::Surface& memory, const CRect& client) {
  if (!HasVector()) return;
  const CRect& window = GetWindowRect();
  m_nPicWidth = std::abs(window.Width());
  m_nPicHeight = std::abs(window.Height());
  m_ptOrigin = CPoint{client.left + m_nBorder, client.top + m_nBorder};
  m_sizeDrawn = CSize(client.Width(), client.Height());
  // A metafile starts at the border and keeps the client's full size; a plot ignores the
  // display options and fills the client.
  if (m_pMetaFile) m_pMetaFile->Draw(memory, CRect(m_ptOrigin.x, m_ptOrigin.y, client.right, client.bottom));
  if (m_pPlt) m_pPlt->Draw(memory, client);
}

int CImage::PlayTransition(CTransitionScreen& screen, int32_t width, int32_t height) {
  // The memory surface is painted as at any paint; the effect takes the picture from there.
  return m_transition.DoTransition(screen, DrawMemory(width, height), CRect(0, 0, width, height), 0);
}

const corvane::Surface& CImage::Draw(corvane::Surface& scratch, int32_t width, int32_t height) {
  return m_transition.Present(scratch, DrawMemory(width, height), 0);
}

const corvane::Surface& CImage::DrawMemory(int32_t width, int32_t height) {
  const DisplayOptions options = Options();
  const bool same = m_memory.width == width && m_memory.height == height && m_nDrawnGeneration == m_nPictureGeneration &&
                    options == m_drawnOptions;
  if (m_memory.width != width || m_memory.height != height) m_memory.Resize(width, height);
  const CRect client(0, 0, width, height);
  m_rcDest = client;
  if (m_bNeedErase || m_bEraseOnce) {
    EraseBackground(m_memory, client);
    DrawDib(m_memory, client);
    DrawVector(m_memory, client);
  } else if (!same) {
    // Palettes are never made on a true-colour display, so nothing is selected here.
    DrawDib(m_memory, client);
    DrawVector(m_memory, client);
  }
  m_nDrawnGeneration = m_nPictureGeneration;
  m_drawnOptions = options;
  return m_memory;
}

bool CImage::TakeAutoResize(int32_t ww, int32_t wh, CSize& size) {
  if (!m_bPageObject || !m_bAutoResize || g_resizeLatch) return false;
  if (m_sizeDrawn.cx < 32 && m_sizeDrawn.cy < 32) return false;
  if (m_bScale) {
    if (!m_bAspect || std::abs(ww - m_sizeDrawn.cx) + std::abs(wh - m_sizeDrawn.cy) < 2) return false;
  } else {
    if (std::abs(ww - m_nPicWidth) + std::abs(wh - m_nPicHeight) < 2) return false;
    m_sizeDrawn = CSize(m_nPicWidth, m_nPicHeight);
  }
  g_resizeLatch = true;
  size = m_sizeDrawn;
  m_sizeAutoResized = size;
  return true;
}

CPoint CImage::WindowToImage(CPoint window) const {
  const CRect& r = GetWindowRect();
  return images::WindowToImage(r.Width(), r.Height(), m_nPicWidth, m_nPicHeight, window);
}

CPoint CImage::ImageToWindow(CPoint picture) const {
  const CRect& r = GetWindowRect();
  return images::ImageToWindow(r.Width(), r.Height(), m_nPicWidth, m_nPicHeight, picture, Options());
}

void CImage::OnTimer(int32_t id) {
  if (++m_nTimerDepth > 1) {
    --m_nTimerDepth;
    return;
  }
  if (id == kGifTimer) {
    SetTimers(0, m_bBlinkTimer);
    if (m_pDecoder && m_format == RasterFormat::kGif) NextGifFrame(0, 1);
  }
  // Timer 3 posts command 6000 through the window; the hotspot action counts the same ticks.
  if (id == kBlinkTimer) {
    const std::shared_ptr<const bool> alive = m_action.Alive();
    FollowAction();
    m_action.OnTick();
    // The tick may have replaced the page, and this image with it.
    if (!*alive) return;
  }
  m_effects.OnTimer(static_cast<unsigned>(id));
  --m_nTimerDepth;
}

void CImage::OnBlinkTimer() {
  if (++g_tickDepth > 1) {
    --g_tickDepth;
    return;
  }
  ++m_nTick;
  BlinkMarkers();
  --g_tickDepth;
}

void CImage::NextGifFrame(BOOL force, BOOL forward) {
  if (!m_pDecoder || m_format != RasterFormat::kGif) return;
  // Played out: the timer stops asking, but a click still steps.
  if (!force && m_pDecoder->GetLoopsLeft() == 0) return;
  m_pDecoder->SetFrameStep(forward != 0, forward == 0);
  m_bNeedErase = 0;
  const std::string name = m_strGifName;
  LoadFile(name, 0);
  InvalidateWindow(true);
}

VectorDecoderMakers& GetVectorDecoderMakers() {
  static VectorDecoderMakers makers;
  return makers;
}

void InstallImageObjects() {
  InstallRasterDecoders();
  SetHotspotMediaNameReader(HotspotRecordMediaNames);
  PageObjectFactories& f = GetPageObjectFactories();
  f.image = [](CModelView* view, bool background) -> std::unique_ptr<::CImage> {
    auto image = std::make_unique<CImage>(view, background);
    image->m_bScale = 1;
    image->m_bAspect = 1;
    if (background) {
      image->m_bBackgroundImage = 1;
      image->m_bAutoResize = 0;
      image->m_bBackgroundPalette = 1;
      image->m_nZOrder = 1;
    } else {
      image->m_bPageObject = 1;
      image->m_nZOrder = 2;
    }
    return image;
  };
  f.gradient = [](CModelView* view) -> std::unique_ptr<::CGradientWnd> { return std::make_unique<CGradientWnd>(view); };
}

}  // namespace images
