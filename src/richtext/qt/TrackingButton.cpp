/*
 * Draws and runs a push button whose face may be a bitmap, a child picture window or a video, and
 * which can be selected for arranging instead of pressed. Setters store state and then ask for a
 * new size, a new face layout or a repaint. Painting and face placement both go through
 * ComputeLayout with input from CurrentLayoutInput, so the child windows agree with the painted
 * frame. Style bits choose the kind of face, automatic sizing, the click sounds and what a double
 * click does.
 */
#include "richtext/qt/TrackingButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/SkinDib.h"
#include "foundation/Sounds.h"
#include "images/qt/ImageWindows.h"
#include "platform/qt/Convert.h"
#include "storage/AppFile.h"
#include "storage/PageObjects.h"

namespace richtext {

using namespace trackbutton;

namespace {

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Measuring and drawing share these flags, so the box from CaptionExtent fits the drawn text: in
// "&Next" the ampersand is left out of the width and underlines the N.
constexpr int kCaptionFlags = Qt::TextShowMnemonic | Qt::TextSingleLine;
constexpr uint32_t kMsgFile = 119000;

// The whole file, or nothing when it cannot be opened, is larger than any bitmap may be, or
// ends early.
std::optional<std::vector<uint8_t>> ReadBitmapFile(CPmtFile* course, const std::string& name) {
  CAppFile file;
  const bool open = course ? file.OpenInCourse(course, name, CFile::modeRead) : file.Open(name, CFile::modeRead);
  if (!open) return std::nullopt;
  const uint64_t length = file.GetLength();
  // Checked before the buffer is allocated, so an oversized file costs no memory. An empty file
  // passes and gives an empty vector, which is not the same as nullopt.
  if (length > skin::kMaxDibBytes) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  const size_t got = bytes.empty() ? 0 : file.Read(bytes.data(), bytes.size());
  file.Close();
  if (got != bytes.size()) return std::nullopt;
  return bytes;
}

QImage ToImage(const skin::DibSection& dib) {
  QImage image(dib.width, dib.Rows(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | dib.PixelRgb(x, y));
  return image;
}

}  // namespace

CTrackingButton::CTrackingButton(QWidget* parent, int selected, uint32_t style)
    : platform::WindowBase<QAbstractButton>(parent), m_bSelected(selected), m_nStyle(style) {
  m_tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
  m_tracker.m_nHandleSize *= 2;
  // The button paints every pixel of itself; nothing behind it needs to be drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // A selected button shows the tracker's cursors over its handles.
  setMouseTracking(true);
  // A pressed face moves with the caption.
  connect(this, &QAbstractButton::pressed, this, [this] { LayOutFaceWindows(); });
  connect(this, &QAbstractButton::released, this, [this] { LayOutFaceWindows(); });
  ApplyFont();
}

CTrackingButton::~CTrackingButton() {
  KillTimer(kFlashTimerId);
  // QWidget deletes its children only after this class's members are gone, so without this call
  // the picture window would outlive the image it refers to.
  CloseFaces();
}

void CTrackingButton::ModifyTrackStyle(uint32_t remove, uint32_t add) {
  // Removal wins: a bit given in both remove and add ends up clear. With style 0x5, remove 0x4 and
  // add 0x6 the result is 0x3.
  m_nStyle = (m_nStyle | add) & ~remove;
  UpdateAutoSize();
  // The face follows the layout the style gives, whether or not the size changed.
  LayOutFaceWindows();
  update();
}

void CTrackingButton::SetChecked(int selected) {
  m_bSelected = selected;
  update();
}

void CTrackingButton::SetWindowText(const std::string& text) {
  setText(platform::ToQString(text));
  UpdateAutoSize();
  LayOutFaceWindows();
  update();
}

std::string CTrackingButton::GetWindowText() const { return platform::ToCp1252(text()); }

void CTrackingButton::SetFont(const LogFont& font, int defaultFont) {
  if (defaultFont == 1) {
    // "Default" is a marker that ApplyFont swaps for the application's real family, and
    // m_bFontPixels = 0 makes the height count in tenths of a point. A font given by the caller is
    // taken in pixels instead.
    m_strFontName = "Default";
    m_bFontPixels = 0;
    ApplyFont();
    return;
  }
  m_nFontHeight = font.lfHeight;
  m_nFontWeight = font.lfWeight;
  m_bFontItalic = font.lfItalic;
  m_bFontStrikeOut = font.lfStrikeOut;
  m_bFontUnderline = font.lfUnderline;
  // The name need not end in a zero when it fills the array, so the length is capped at the
  // array's size.
  m_strFontName = std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  m_bFontPixels = 1;
  UpdateAutoSize();
  update();
}

void CTrackingButton::ApplyFont() {
  if (m_strFontName == "Default") {
    const QFont app = QApplication::font();
    const int dpi = logicalDpiY();
    // An application font set in points has a pixelSize of -1; then 9 points at 96 dpi become 12
    // pixels, which TenthsOfPoint turns into the stored unit.
    const int pixels = app.pixelSize() > 0 ? app.pixelSize() : qRound(app.pointSizeF() * dpi / 72.0);
    m_strFontName = platform::ToCp1252(app.family());
    m_nFontHeight = TenthsOfPoint(pixels, dpi);
    m_nFontWeight = static_cast<int32_t>(app.weight());
    m_bFontItalic = app.italic();
    m_bFontStrikeOut = app.strikeOut();
    m_bFontUnderline = app.underline();
  }
  // A text point of (0, 0) counts as not set, and the caption is then centred. The result is
  // stored, so a later call leaves a point other than (0, 0) where it is.
  if (m_ptText == CPoint{}) {
    const CSize extent = CaptionExtent();
    const QRect client = rect().adjusted(1, 1, -1, -1);
    const QPoint centre = client.center();
    m_ptText = CPoint{centre.x() - extent.cx / 2, centre.y() - extent.cy / 2};
  }
  UpdateAutoSize();
  update();
}

QFont CTrackingButton::CaptionFont() const {
  QFont font(platform::ToQString(m_strFontName));
  // Stored heights come from courses; one beyond any screen font is drawn at the largest.
  const int64_t magnitude = m_nFontHeight < 0 ? -static_cast<int64_t>(m_nFontHeight) : m_nFontHeight;
  // The 64-bit magnitude lets the most negative 32-bit height be negated without overflow. The cap
  // is in the stored unit: 10000 means 10000 pixels or 1000 points.
  const int height = static_cast<int>(std::min<int64_t>(magnitude, 10000));
  if (height > 0) {
    if (m_bFontPixels)
      font.setPixelSize(height);
    else
      font.setPointSizeF(height / 10.0);
  }
  // Rounded down to a multiple of ten and then bounded: 456 becomes 450, while 5 becomes 0 and is
  // lifted to 1. A stored weight of 0 leaves the font's own weight.
  if (m_nFontWeight > 0) font.setWeight(static_cast<QFont::Weight>(qBound(1, m_nFontWeight / 10 * 10, 1000)));
  font.setItalic(m_bFontItalic & 0xFF);
  font.setStrikeOut(m_bFontStrikeOut & 0xFF);
  font.setUnderline(m_bFontUnderline & 0xFF);
  return font;
}

CSize CTrackingButton::CaptionExtent() const {
  const QSize size = QFontMetrics(CaptionFont(), this).size(kCaptionFlags, text());
  return CSize(size.width(), size.height());
}

std::unique_ptr<images::CImage> CTrackingButton::MakeFaceImage() const {
  std::unique_ptr<::CImage> made = MakeImage(nullptr, false);
  std::unique_ptr<images::CImage> image(dynamic_cast<images::CImage*>(made.get()));
  // The cast decides who owns the object. If it succeeds, image owns it and made must let go, or
  // both would delete it; if it fails, made frees the object and a fresh image takes its place.
  if (image) made.release();
  else image = std::make_unique<images::CImage>(nullptr);
  // A face is no page image: it never resizes itself, and it stretches its picture over its
  // window without keeping proportions.
  image->m_bPageObject = 0;
  image->m_bScale = 1;
  image->m_nStretchMode = 0;
  image->m_bCenter = 0;
  image->m_bAspect = 0;
  image->m_bTile = 0;
  image->m_bAutoPlay = 0;
  image->SetCourseFile(m_pCourseFile);
  image->CloseImage();
  return image;
}

void CTrackingButton::SetFaceImages(const std::string& fileName, int32_t width, int32_t height) {
  CloseFaces();
  m_sizeImage = CSize(width, height);
  m_strFaceFile = fileName;
  if (m_nStyle & kVideoFace) {
    m_pFaceVideo = MakeFaceVideo(this);
    if (m_pFaceVideo) {
      m_pFaceVideo->Open(fileName);
      m_pFaceVideo->SetRepeat(true);
      // Stopped until it is laid out; an enabled button then plays it.
      m_pFaceVideo->Stop();
      // This must match the stopped clip, because LayOutFaceWindows starts play only when the flag
      // differs from isEnabled().
      m_bFaceVideoPlaying = false;
    }
    UpdateAutoSize();
    LayOutFaceWindows();
    update();
    return;
  }
  m_pFaceImage = MakeFaceImage();
  m_pGrayImage = MakeFaceImage();
  CRect r(2, 2, 2 + width, 2 + height);
  // A first place for the picture: with a frame and a size of 100 by 40 it runs from (6, 6) to
  // (94, 34), so 88 by 28. LayOutFaceWindows replaces it below if the image has loaded and the
  // style asks for a picture face.
  if (!(m_nStyle & kNoFrame)) r = CRect(r.left + 4, r.top + 4, r.right - 8, r.bottom - 8);
  m_pFaceImage->Create(WS_CHILD | WS_CLIPSIBLINGS, r, NextChildId());
  auto* window = new images::CImageWindow(this, *m_pFaceImage);
  // Clicks on the picture are the button's.
  window->setAttribute(Qt::WA_TransparentForMouseEvents);
  window->setGeometry(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
  m_pFaceWindow = window;
  m_pFaceImage->LoadImage(fileName);
  window->show();
  if (FaceGetsGrayCopy(fileName)) {
    // The gray picture is worked out from the bitmap the face has just loaded, so this can only
    // come after LoadImage. Without a bitmap no gray picture is shown.
    if (const corvane::CPackedBitmap* dib = m_pFaceImage->GetDib()) {
      corvane::CPackedBitmap gray = *dib;
      GrayPackedBitmap(std::span<uint8_t>(gray.Data(), gray.Size()), m_nStyle);
      m_pGrayImage->ShowBitmap(gray);
    }
  }
  UpdateAutoSize();
  LayOutFaceWindows();
  update();
}

void CTrackingButton::CloseFaces() {
  m_pFaceVideo.reset();
  // The window shows the image, so it goes first.
  delete m_pFaceWindow.data();
  m_pFaceImage.reset();
  m_pGrayImage.reset();
  update();
}

void CTrackingButton::SetBitmapFaces(const QPixmap& face, const QPixmap& disabled, CSize size) {
  m_bmpFace = face;
  m_bmpDisabled = disabled;
  m_sizeImage = size;
  UpdateAutoSize();
  update();
}

void CTrackingButton::CopyBitmapFaces(const CTrackingButton& other) {
  SetBitmapFaces(other.m_bmpFace, other.m_bmpDisabled, other.m_sizeImage);
}

int CTrackingButton::SetBitmapFacesFromFile(CPmtFile* course, const std::string& name) {
  const std::optional<std::vector<uint8_t>> bytes = ReadBitmapFile(course, name);
  skin::DibSection dib;
  // A failed read, bytes that give no bitmap and a picture without width or rows end here, before
  // the old faces are touched.
  if (!bytes || !skin::CreateDibFromFileImage(*bytes, &dib) || dib.width <= 0 || dib.Rows() <= 0) {
    AppMessageBox(kMsgFile + 1, "Could not open Bitmap", platform::kMbOk);
    return 0;
  }
  skin::DibSection gray = dib;
  // The pixels are read through the shared reader's table (0x00RRGGBB); gray that one and keep
  // the section's own copy of it in step.
  std::vector<platform::ColorRef> table;
  // MakeColorRef takes red first, so 0x00FF8000 is split into 0xFF, 0x80 and 0x00. The loop after
  // GrayColourTable puts each grayed entry back at its own index, so the pixels still find their
  // colours.
  for (uint32_t c : gray.format.table)
    table.push_back(platform::MakeColorRef(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)));
  GrayColourTable(table, m_nStyle);
  for (size_t i = 0; i < table.size() && i < gray.format.table.size(); ++i) {
    const uint8_t r = platform::RedOf(table[i]), g = platform::GreenOf(table[i]), b = platform::BlueOf(table[i]);
    gray.format.table[i] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    if (i < gray.colours.size()) gray.colours[i] = {r, g, b};
  }
  SetBitmapFaces(QPixmap::fromImage(ToImage(dib)), QPixmap::fromImage(ToImage(gray)), CSize(dib.width, dib.Rows()));
  return 1;
}

void CTrackingButton::PlayClickSound(const std::string& name) {
  if (!name.empty()) PlayWaveResource(name.c_str());
}

void CTrackingButton::SetNavigationLabel(const std::string& label) {
  // The label belongs to the editor's navigation preview; in the player the stored caption is
  // what the button shows.
  (void)label;
}

void CTrackingButton::StartFlash() { m_nFlashTimer = SetTimer(kFlashTimerId, m_nFlashInterval); }

void CTrackingButton::StopFlash() {
  KillTimer(kFlashTimerId);
  m_nFlashTimer = 0;
  // Without this a flash stopped in its lit half would leave the outline on the button.
  m_bFlashOn = 0;
  update();
}

void CTrackingButton::SetColors(int64_t face, int64_t disabledFace, int64_t text, int64_t flash) {
  // -1 means keep the present colour. As the parameters are 64 bits wide, an unsigned 32-bit value
  // of 0xFFFFFFFF is not taken for -1.
  if (face != -1) m_crFace = static_cast<platform::ColorRef>(face);
  if (disabledFace != -1) m_crDisabledFace = static_cast<platform::ColorRef>(disabledFace);
  if (text != -1) m_crText = static_cast<platform::ColorRef>(text);
  if (flash != -1) m_crFlash = static_cast<platform::ColorRef>(flash);
  update();
}

void CTrackingButton::OnTimer(int id) {
  // StopFlash sets the stored id to 0, so a tick that arrives late cannot light the outline again.
  if (id != m_nFlashTimer || id == 0) return;
  m_bFlashOn = !m_bFlashOn;
  update();
}

void CTrackingButton::SetChosenLook(bool chosen) {
  if (m_bChosen == chosen) return;
  m_bChosen = chosen;
  update();
}

LayoutInput CTrackingButton::CurrentLayoutInput() const {
  LayoutInput in;
  in.item = CRect(0, 0, width(), height());
  in.style = m_nStyle;
  // A disabled button with the chosen look is laid out as pressed; an enabled one follows only its
  // real pressed state.
  in.pressed = isDown() || (m_bChosen && !isEnabled());
  in.caption = CaptionExtent();
  in.image = m_sizeImage;
  const bool enabled = isEnabled();
  // Each state asks for its own picture, so a disabled button without a disabled or gray version
  // is laid out as having none.
  in.hasBitmap = enabled ? !m_bmpFace.isNull() : !m_bmpDisabled.isNull();
  in.hasPicture = enabled ? HasPictureFace() : HasGrayImage();
  in.hasVideo = m_pFaceVideo != nullptr;
  in.textPoint = m_ptText;
  return in;
}

Layout CTrackingButton::CurrentLayout() const { return ComputeLayout(CurrentLayoutInput()); }

void CTrackingButton::DrawFrame(QPainter& painter, const CRect& rect, uint32_t frameState) const {
  const FrameColours colours = FrameColoursFor(frameState, m_crFace);
  const FrameRing rings[2] = {colours.outer, colours.inner};
  CRect r = rect;
  for (const FrameRing& ring : rings) {
    if (r.Width() < 2 || r.Height() < 2) return;
    const QColor tl = platform::ToQColor(ring.topLeft), br = platform::ToQColor(ring.bottomRight);
    // The top and left strips stop one pixel short, so the corners they would share with the other
    // two strips take the bottom-right colour. On a 10 by 10 rectangle the top strip covers x 0 to
    // 8 and the bottom strip x 0 to 9.
    painter.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tl);
    painter.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tl);
    painter.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
    painter.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
    r = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
}

void CTrackingButton::DrawCaption(QPainter& painter, CPoint at) const {
  const QString caption = text();
  if (caption.isEmpty()) return;
  painter.setFont(CaptionFont());
  const CSize extent = CaptionExtent();
  const QRect box(at.x, at.y, extent.cx, extent.cy);
  if (!isEnabled() && !m_bChosen) {
    // The disabled look: the caption embossed, a highlight copy one pixel down and right under
    // the shadow-coloured text.
    painter.setPen(platform::ToQColor(kColourHighlight));
    painter.drawText(box.translated(1, 1), kCaptionFlags | Qt::TextDontClip, caption);
    painter.setPen(platform::ToQColor(kColourShadow));
  } else {
    painter.setPen(platform::ToQColor(m_crText));
  }
  painter.drawText(box, kCaptionFlags | Qt::TextDontClip, caption);
}

void CTrackingButton::DrawEmbossed(QPainter& painter, const QPixmap& bitmap, const QRect& at) {
  if (bitmap.isNull() || at.isEmpty()) return;
  const QImage source = bitmap.toImage().scaled(at.size()).convertToFormat(QImage::Format_RGB32);
  // The bitmap's dark pixels are its shape; everything else lets the face show through.
  auto shape = [&](platform::ColorRef colour) {
    QImage out(source.size(), QImage::Format_ARGB32);
    const QRgb ink = platform::ColorRefToArgb(colour);
    // A gray value of 127 is drawn in ink, while 128 is left fully transparent.
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) out.setPixel(x, y, qGray(source.pixel(x, y)) < 128 ? ink : 0u);
    return out;
  };
  // The highlight goes first, so the shadow copy covers it where the two overlap.
  painter.drawImage(at.topLeft() + QPoint(1, 1), shape(kColourHighlight));
  painter.drawImage(at.topLeft(), shape(kColourShadow));
}

void CTrackingButton::DrawItem(QPainter& painter, const QRect& item) {
  LayoutInput in = CurrentLayoutInput();
  in.item = CRect(item.left(), item.top(), item.left() + item.width(), item.top() + item.height());
  const Layout layout = ComputeLayout(in);
  const bool enabled = isEnabled() || m_bChosen;
  // What lies outside the frame (the corners of the outline look) takes the face colour.
  painter.fillRect(item, platform::ToQColor(enabled ? m_crFace : m_crDisabledFace));
  if (layout.outline) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const CRect& o = layout.outlineRect;
    // With a one-pixel pen Qt draws the right and bottom lines one pixel beyond the given size,
    // hence the -1 on both.
    painter.drawRect(QRect(o.left, o.top, o.Width() - 1, o.Height() - 1));
  }
  if (layout.drawFrame) DrawFrame(painter, layout.frameRect, layout.frameState);
  painter.fillRect(ToQRect(layout.fillRect), platform::ToQColor(enabled ? m_crFace : m_crDisabledFace));

  if (layout.hasFace) {
    if ((m_nStyle & kBitmapFace) && in.hasBitmap) {
      const QRect at(layout.imagePos.x, layout.imagePos.y, m_sizeImage.cx, m_sizeImage.cy);
      if (!enabled && !(m_nStyle & kPlainDisabledBitmap))
        DrawEmbossed(painter, m_bmpDisabled, at);
      else
        painter.drawPixmap(at, enabled ? m_bmpFace : m_bmpDisabled);
    }
    // A picture face is its own child window, placed by LayOutFaceWindows.
  }
  if (layout.drawCaption) DrawCaption(painter, layout.captionPos);

  if (m_bSelected) {
    m_tracker.Draw(painter);
  } else if (hasFocus()) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const CRect& f = layout.focusRect;
    if (f.Width() > 1 && f.Height() > 1) painter.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
  }
  if (m_bFlashOn) {
    QPen pen(platform::ToQColor(m_crFlash), m_nFlashWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // On an item 100 pixels wide the lines are centred at x 2 and 97, two pixels in from the first
    // and last column.
    painter.drawRect(item.adjusted(2, 2, -3, -3));
  }
}

void CTrackingButton::LayOutFaceWindows() {
  const Layout layout = CurrentLayout();
  const CRect& r = layout.faceWindowRect;
  // The picture window moves only when an image is loaded and both the layout and the style ask
  // for a picture. Image and window get the same rectangle, so they stay in step.
  if (m_pFaceWindow && m_pFaceImage && m_pFaceImage->HasImage() && layout.hasFace && (m_nStyle & kPictureFace)) {
    m_pFaceImage->MoveWindow(r);
    m_pFaceWindow->setGeometry(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
  }
  if (!m_pFaceVideo) return;
  m_pFaceVideo->Move(QRect(r.left, r.top, r.Width(), r.Height()));
  // Play goes on from where the clip stopped, so it is asked for only when the state changes.
  const bool play = isEnabled();
  if (play == m_bFaceVideoPlaying) return;
  m_bFaceVideoPlaying = play;
  if (play)
    m_pFaceVideo->Play();
  else
    m_pFaceVideo->Stop();
}

void CTrackingButton::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  DrawItem(painter, rect());
}

void CTrackingButton::UpdateAutoSize() {
  if (!(m_nStyle & kAutoSize) || m_bSizing) return;
  const QRect g = geometry();
  const CSize delta = AutoSizeDelta(m_nStyle, CSize(g.width(), g.height()), CaptionExtent(), m_sizeImage);
  if (delta == CSize(0, 0)) return;
  const CRect now(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
  const CRect sized = AutoSizedRect(now, delta);
  // Setting the geometry of a visible button sends a resize event at once, which calls back into
  // this method; the flag stops that second pass.
  m_bSizing = true;
  setGeometry(ToQRect(sized));
  m_bSizing = false;
  // A hidden widget gets its resize event only when it is shown, so the tracker is brought up to
  // date here as well.
  m_tracker.SetRect(0, 0, sized.Width(), sized.Height());
}

void CTrackingButton::mousePressEvent(QMouseEvent* event) {
  // A selected button is being arranged, not used.
  if (m_bSelected) return;
  QAbstractButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && (m_nStyle & kSoundOnPress)) PlayClickSound(m_strClickSound);
}

void CTrackingButton::mouseMoveEvent(QMouseEvent* event) {
  if (m_bSelected) {
    const CPoint at{event->position().toPoint().x(), event->position().toPoint().y()};
    const int hit = m_tracker.HitTest(at);
    // Only hits on the handles, from hitTopLeft to hitLeft, ask for a tracker cursor; other
    // positions fall through to the plain one.
    if (hit >= CRectTracker::hitTopLeft && hit <= CRectTracker::hitLeft &&
        m_tracker.SetCursorAt(this, CObjectTracker::HTCLIENT, at))
      return;
  }
  unsetCursor();
  QAbstractButton::mouseMoveEvent(event);
}

void CTrackingButton::mouseReleaseEvent(QMouseEvent* event) {
  update();
  // This comes before the base call, which may emit clicked, so the sound is asked for before the
  // click's handlers run.
  if (event->button() == Qt::LeftButton && (m_nStyle & kSoundOnRelease)) PlayClickSound(m_strClickSound);
  QAbstractButton::mouseReleaseEvent(event);
}

void CTrackingButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!(m_nStyle & kDoubleClickSelects) || event->button() != Qt::LeftButton) {
    // Qt's default handler passes a double click on as another press, so quick clicking does not
    // lose the second one.
    QAbstractButton::mouseDoubleClickEvent(event);
    return;
  }
  // This also works on a selected button, which ignores presses, so another double click brings it
  // back into use.
  m_bSelected = !m_bSelected;
  update();
}

void CTrackingButton::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  update();
}

void CTrackingButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

void CTrackingButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  UpdateAutoSize();
}

void CTrackingButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  m_tracker.SetRect(0, 0, width(), height());
  UpdateAutoSize();
  LayOutFaceWindows();
}

void CTrackingButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateAutoSize();
  // The disabled state has its own picture and stops the video, so the face is laid out again.
  if (event->type() == QEvent::EnabledChange) LayOutFaceWindows();
}

void CTrackingButton::closeEvent(QCloseEvent* event) {
  CloseFaces();
  // Closing a button removes its faces; the button itself stays on its page.
  event->ignore();
}

}  // namespace richtext
