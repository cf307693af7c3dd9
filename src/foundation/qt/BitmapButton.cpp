/*
 * Runs a push button that paints an image and a caption itself when its style asks for owner
 * drawing, and otherwise leaves painting to QPushButton. Loading prepares all variants of the
 * image at once; paintEvent then gathers the flags into one State, and DrawItem lays out and
 * paints from it. Caption and tip live in one joined string that is split on demand. The button
 * can be disabled softly, staying enabled for Qt, so handlers ask IsButtonEnabled rather than
 * isEnabled. The hot flag is kept by HotCheck, LeaveCheck and leaveEvent.
 */
#include "foundation/qt/BitmapButton.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "foundation/InterfaceText.h"
#include "foundation/TraceChannel.h"
#include "foundation/qt/ControlResources.h"
#include "foundation/qt/InterfaceTextEditor.h"
#include "foundation/qt/QtRect.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowData.h"

using namespace bitmapbutton;

namespace {

bool HasColourTable(const QImage& image) { return image.colorCount() > 0 && image.depth() <= 8; }

// Alpha 0 wherever the source pixel has the transparent colour.
QImage Masked(const QImage& image, const QImage& source, int64_t transparent) {
  // 32 bits per pixel let the loop below treat each scan line as an array of QRgb.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // A negative value means that no colour is transparent.
  if (transparent < 0) return out;
  const QRgb key = platform::ColorRefToArgb(static_cast<platform::ColorRef>(transparent));
  // The colour is looked for in the source, since a grey twin no longer contains it. Both images
  // must have the same size, because the loop reads the source by the output's coordinates.
  const QImage src = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((from[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return out;
}

// The grey twin of an image with a colour table; nullopt for images without one.
std::optional<QImage> GreyImage(const QImage& image, int64_t transparent) {
  if (!HasColourTable(image)) return std::nullopt;
  std::vector<platform::ColorRef> table;
  for (QRgb c : image.colorTable()) table.push_back(platform::ArgbToColorRef(c));
  // The table is turned grey in place; a false result means there is no grey twin, and the caller
  // goes on without one.
  if (!GreyColourTable(table, transparent)) return std::nullopt;
  QImage grey = image.copy();
  QList<QRgb> colours;
  // The new colour is joined with the alpha of the old entry: if 0x80FF0000 turns into the grey
  // 4C4C4C, the entry becomes 0x804C4C4C.
  for (size_t i = 0; i < table.size(); ++i)
    colours.push_back((platform::ColorRefToArgb(table[i]) & 0x00FFFFFFu) | (image.colorTable()[static_cast<int>(i)] & 0xFF000000u));
  // The pixels are indices into the table, so replacing the table recolours the whole image.
  grey.setColorTable(colours);
  return grey;
}

// The disabled look: the image's dark shape raised in the highlight colour and sunk in the
// shadow colour over the button face, cut to the image's own outline.
QImage Embossed(const QImage& source, const QColor& face, const QPalette& palette) {
  const QImage src = source.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_ARGB32);
  out.fill(face);
  const QRgb light = palette.color(QPalette::Light).rgb(), shadow = palette.color(QPalette::Dark).rgb();
  // Points outside the image count as not dark, so the neighbour test below needs no special case
  // at the left and top edges.
  auto dark = [&src](int x, int y) {
    if (x < 0 || y < 0 || x >= src.width() || y >= src.height()) return false;
    const QRgb c = src.pixel(x, y);
    return qAlpha(c) >= 128 && qGray(c) < 192;
  };
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      // A dark pixel at (5,5) gives shadow at (5,5) and highlight at (6,6). The order matters:
      // shadow overwrites highlight where both fall on one pixel, and the last test clears
      // whatever lies outside the image's outline.
      if (dark(x - 1, y - 1)) out.setPixel(x, y, light);
      if (dark(x, y)) out.setPixel(x, y, shadow);
      if (qAlpha(src.pixel(x, y)) < 128) out.setPixel(x, y, 0);
    }
  return out;
}

}  // namespace

COXBitmapButton::COXBitmapButton(QWidget* parent)
    : platform::WindowBase<QPushButton>(parent), m_faceColour(palette().color(QPalette::Button)) {}

COXBitmapButton::~COXBitmapButton() = default;

void COXBitmapButton::PreSubclassWindow() { ApplyProfileCaption(); }

int COXBitmapButton::Create(const std::string& caption, uint32_t style, const CRect& rect, QWidget* parent, int id) {
  setParent(parent);
  SetButtonStyle(style);
  setGeometry(ToQRect(rect));
  platform::SetWindowId(this, id);
  SetWindowText(caption);
  // The tracker works in the button's own coordinates, one pixel inside its edge: a 100 by 20
  // button gives 1, 1, 99, 19.
  m_tracker.SetRect(1, 1, rect.Width() - 1, rect.Height() - 1);
  m_tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
  // Needed because setParent() hides a widget.
  show();
  return 1;
}

void COXBitmapButton::ApplyProfileCaption() {
  const std::string value = ReadInterfaceText(kButtonTextSection, static_cast<uint32_t>(platform::WindowId(this)));
  // No stored text leaves the caption as it is, and with it the template colour.
  if (value.empty()) return;
  SetCaption(value);
  // Switches CaptionColour to the colour for replaced texts. Setting it after SetCaption is early
  // enough, as update() only queues the repaint.
  m_bCaptionReplaced = 1;
}

void COXBitmapButton::EditCaption() {
  const uint32_t id = static_cast<uint32_t>(platform::WindowId(this));
  const std::string value = ReadInterfaceText(kButtonTextSection, id);
  // The button may be destroyed while the editor is open, so self is tested before any member is
  // used again.
  QPointer<COXBitmapButton> self(this);
  if (EditInterfaceText(this, "Edit Button Text", kButtonTextSection, id, value) != platform::kIdOk || !self) return;
  // The editor returns only a result code, so the new text is read back from where it was stored.
  SetCaption(ReadInterfaceText(kButtonTextSection, id));
}

// Images --------------------------------------------------------------------------------------

int COXBitmapButton::FinishImages(const QImage& normal, const std::optional<QImage>& grey, int resize) {
  // The order is fixed: normal first, grey second if there is one, embossed last. The list thus
  // holds two or three entries, and the caller must have cleared it before.
  m_images.push_back(QPixmap::fromImage(normal));
  if (grey) m_images.push_back(QPixmap::fromImage(*grey));
  // The colours are worked into the pixels here, so the embossed variant keeps the face and
  // palette of the moment of loading.
  m_images.push_back(QPixmap::fromImage(Embossed(normal, m_faceColour, palette())));
  // Must follow the pushes, since the fitting size is taken from m_images[0].
  if (resize) FitToContent();
  update();
  return 1;
}

int COXBitmapButton::LoadBitmapImage(const QImage& image, int resize, int64_t transparent) {
  // Cleared before the test, so a failed load leaves a button without an image rather than with
  // the previous one.
  m_images.clear();
  if (image.isNull()) return 0;
  m_palette = HasColourTable(image) ? image.colorTable() : QList<QRgb>();
  std::optional<QImage> grey = GreyImage(image, transparent);
  // The grey twin is masked by the original image, whose pixels still hold the transparent colour.
  if (grey) grey = Masked(*grey, image, transparent);
  return FinishImages(Masked(image, image, transparent), grey, resize);
}

int COXBitmapButton::LoadIconImage(const QImage& image, int resize) {
  m_images.clear();
  if (image.isNull()) return 0;
  m_palette = HasColourTable(image) ? image.colorTable() : QList<QRgb>();
  // Icons bring their own alpha, so -1 is passed and no colour is masked out.
  std::optional<QImage> grey = GreyImage(image, -1);
  if (grey) grey = grey->convertToFormat(QImage::Format_ARGB32);
  return FinishImages(image.convertToFormat(QImage::Format_ARGB32), grey, resize);
}

int COXBitmapButton::LoadBitmap(const std::string& name, int resize, int64_t transparent) {
  const QImage image = LoadControlImage(ControlResourceKind::Bitmap, name);
  if (image.isNull()) {
    m_images.clear();
    return 0;
  }
  return LoadBitmapImage(image, resize, transparent);
}

int COXBitmapButton::LoadBitmap(int id, int resize, int64_t transparent) {
  // A number is turned into a resource name, so both forms share one way of loading.
  return LoadBitmap(ResourceNumberName(id), resize, transparent);
}

int COXBitmapButton::LoadIcon(const std::string& name, int resize) {
  const QImage image = LoadControlImage(ControlResourceKind::Icon, name);
  if (image.isNull()) {
    m_images.clear();
    return 0;
  }
  return LoadIconImage(image, resize);
}

int COXBitmapButton::LoadIcon(int id, int resize) { return LoadIcon(ResourceNumberName(id), resize); }

int COXBitmapButton::SetIcon(const std::string& name) {
  int result = 1;
  if (!name.empty()) {
    // Without this bit paintEvent would hand over to QPushButton, which knows nothing of m_images.
    // The other style bits are kept.
    SetButtonStyle(m_nStyle | kOwnerDraw);
    result = LoadIcon(name, 0);
  }
  // Runs for an empty name and after a failed load too, so the stored caption does not depend on
  // the icon.
  ApplyProfileCaption();
  return result;
}

// Texts and tips ------------------------------------------------------------------------------

void COXBitmapButton::SetWindowText(const std::string& text) {
  // The joined string is what the getters split again; Qt gets only the caption part as text and,
  // while tips are on, the tip part as tool tip.
  m_strWindowText = text;
  setText(platform::ToQString(CaptionOf(text)));
  if (m_bTips) setToolTip(platform::ToQString(TipOf(text)));
  update();
}

// Changing one part joins it with the present other part, so a new caption keeps the tip and a new
// tip keeps the caption.
void COXBitmapButton::SetCaption(const std::string& caption) { SetWindowText(JoinCaptionAndTip(caption, GetTipText())); }
std::string COXBitmapButton::GetCaption() const { return CaptionOf(m_strWindowText); }
void COXBitmapButton::SetTipText(const std::string& tip) { SetWindowText(JoinCaptionAndTip(GetCaption(), tip)); }
std::string COXBitmapButton::GetTipText() const { return TipOf(m_strWindowText); }

int COXBitmapButton::EnableTips(int on) {
  m_bTips = on ? 1 : 0;
  // Switching off only empties Qt's tool tip; the tip stays in m_strWindowText and comes back when
  // tips are switched on.
  setToolTip(on ? platform::ToQString(GetTipText()) : QString());
  return 1;
}

platform::ColorRef COXBitmapButton::CaptionColour() const {
  return m_bCaptionReplaced ? kReplacedCaptionColour : kTemplateCaptionColour;
}

// Enabling ------------------------------------------------------------------------------------

int COXBitmapButton::IsButtonEnabled() const { return m_bSoftDisable ? m_bSoftEnabled : (isEnabled() ? 1 : 0); }

// Returns 1 if the button was disabled before the call, and 0 if it was enabled, in both modes.
int COXBitmapButton::EnableWindow(int enable) {
  if (!m_bSoftDisable) {
    const int wasDisabled = isEnabled() ? 0 : 1;
    setEnabled(enable != 0);
    return wasDisabled;
  }
  const int was = m_bSoftEnabled;
  m_bSoftEnabled = enable ? 1 : 0;
  // The tab stop follows the soft state only if the button had one when soft disabling began.
  // Qt::StrongFocus, 0xB, becomes 0xA without its tab bit and 0xB again with it.
  if (m_bHadTabStop) {
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(static_cast<Qt::FocusPolicy>(enable ? (policy | Qt::TabFocus) : (policy & ~Qt::TabFocus)));
  }
  if (was != m_bSoftEnabled) update();
  UpdateCursor();
  return was ? 0 : 1;
}

void COXBitmapButton::SetSoftDisable(int on) {
  if (on) {
    // The real state and the tab stop must be read before setEnabled(true) and EnableWindow change
    // them.
    const int enabled = isEnabled() ? 1 : 0;
    m_bHadTabStop = (focusPolicy() & Qt::TabFocus) ? 1 : 0;
    // Qt sends no mouse events to a disabled widget, so it stays enabled and the handlers do the
    // refusing.
    setEnabled(true);
    m_bSoftDisable = 1;
    m_bSoftEnabled = enabled;
    // m_bSoftDisable is already set, so this takes the soft branch and adjusts the tab stop and
    // the cursor.
    EnableWindow(enabled);
  } else if (m_bSoftDisable) {
    if (m_bHadTabStop) setFocusPolicy(static_cast<Qt::FocusPolicy>(focusPolicy() | Qt::TabFocus));
    // Cleared before setEnabled, whose change event calls UpdateCursor; IsButtonEnabled must read
    // Qt's own state by then.
    m_bSoftDisable = 0;
    setEnabled(m_bSoftEnabled != 0);
  }
}

// Looks ---------------------------------------------------------------------------------------

int COXBitmapButton::SetHotTracking(int on) {
  // Refused without owner drawing, since the hot look is painted only by DrawItem.
  if (!IsOwnerDraw()) return 0;
  on = on ? 1 : 0;
  if (on != m_bHotTracking) update();
  m_bHotTracking = on;
  // Lets move events arrive while no mouse button is down, which HotCheck depends on.
  setMouseTracking(on != 0);
  return 1;
}

int COXBitmapButton::SetFramedWhenCold(int on) {
  if (!IsOwnerDraw()) return 0;
  on = on ? 1 : 0;
  if (on != m_bFramedWhenCold) update();
  m_bFramedWhenCold = on;
  return 1;
}

void COXBitmapButton::SetLinkLook(int on) {
  m_bLinkLook = on ? 1 : 0;
  if (on) {
    // A cursor the resources do not hold leaves its pair as it was.
    if (auto c = LoadControlCursor(ResourceNumberName(kLinkCursor))) m_cursor = c;
    if (auto c = LoadControlCursor(ResourceNumberName(kLinkDisabledCursor))) m_disabledCursor = c;
    // A disabled link can show its own cursor only while Qt still regards the button as enabled.
    // Switching the link look off does not undo this.
    SetSoftDisable(1);
    // Makes the next paint take a new picture of what lies under the button.
    m_bBackgroundTaken = 0;
  } else {
    m_cursor.reset();
    m_disabledCursor.reset();
  }
  UpdateCursor();
  if (parentWidget()) parentWidget()->update(geometry());
}

void COXBitmapButton::UpdateCursor() {
  const std::optional<QCursor>& cursor = IsButtonEnabled() ? m_cursor : m_disabledCursor;
  if (cursor)
    setCursor(*cursor);
  else
    unsetCursor();
}

void COXBitmapButton::SetButtonStyle(uint32_t style) {
  if (style == m_nStyle) return;
  m_nStyle = style;
  update();
}

// Both sides are masked, so stray bits from the caller cannot alter other parts of the style.
void COXBitmapButton::SetHorzAlign(uint32_t bits) { SetButtonStyle((m_nStyle & ~kHorzMask) | (bits & kHorzMask)); }
void COXBitmapButton::SetVertAlign(uint32_t bits) { SetButtonStyle((m_nStyle & ~kVertMask) | (bits & kVertMask)); }

void COXBitmapButton::SetCaptionFont(const QFont& font) {
  if (m_captionFont && *m_captionFont == font) return;
  m_captionFont = font;
  setFont(font);
  update();
}

const QFont& COXBitmapButton::GetCaptionFont() {
  // Read anew on each call, so a font set by other means than SetCaptionFont is used as well. The
  // returned reference is to a member that the next call overwrites.
  m_captionFont = font();
  return *m_captionFont;
}

// Size and layout -----------------------------------------------------------------------------

CSize COXBitmapButton::CaptionSize(const std::string& caption) {
  const QFontMetrics metrics(GetCaptionFont());
  // The same text flags as in PaintCaption, so the size matches what is drawn: "&Open" is measured
  // as "Open".
  const QSize s = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, platform::ToQString(caption));
  // An empty caption has no width but still the height of a line.
  return {caption.empty() ? 0 : s.width(), s.height()};
}

CSize COXBitmapButton::ComputeFitSize() {
  const CSize image = m_images.empty() ? CSize{} : CSize{m_images[0].width(), m_images[0].height()};
  return bitmapbutton::ComputeFitSize(image, CaptionSize(GetCaption()));
}

void COXBitmapButton::ResizeAndAnnounce(const QRect& newGeometry) {
  // Kept for the repaint at the end. When a button shrinks from 100 to 60 pixels, only the old
  // rectangle covers the 40 that the parent must redraw.
  const QRect old = geometry();
  setGeometry(newGeometry);
  m_tracker.SetRect(1, 1, newGeometry.width() - 2, newGeometry.height() - 2);
  // Every window of the main window hears that a button changed its size (the view restacks
  // the page's objects).
  platform::NotifyLayoutChanged(this);
  if (parentWidget()) parentWidget()->update(old.united(newGeometry));
}

void COXBitmapButton::FitToContent() {
  const CSize fit = ComputeFitSize();
  // The top left corner stays in place; the button grows or shrinks to the right and downwards.
  ResizeAndAnnounce(QRect(geometry().topLeft(), QSize(fit.cx, fit.cy)));
}

// Drawing -------------------------------------------------------------------------------------

bitmapbutton::State COXBitmapButton::CurrentState() const {
  // One snapshot serves layout and all painting steps, so they cannot disagree within a paint. The
  // disabled flag comes from IsButtonEnabled and so covers soft disabling.
  State s;
  s.pressed = isDown();
  s.disabled = !IsButtonEnabled();
  s.focus = hasFocus();
  s.hot = m_bHot;
  s.hotTracking = m_bHotTracking;
  s.framedWhenCold = m_bFramedWhenCold;
  s.linkLook = m_bLinkLook;
  return s;
}

void COXBitmapButton::DrawItem(QPainter& p, const QRect& item, const State& state) {
  const CSize image = m_images.empty() ? CSize{} : CSize{m_images[0].width(), m_images[0].height()};
  const std::string caption = GetCaption();
  // QRect::right() is the last pixel inside, while the layout takes an exclusive edge: a width of
  // 100 from 0 gives 99, passed as 100. The same holds for bottom().
  const Layout layout = LayOutParts({item.left(), item.top(), item.right() + 1, item.bottom() + 1}, image,
                                    CaptionSize(caption), m_nStyle, state);
  const bool selected = SelectButtonPalette(p);
  // The face covers the whole button and must come first; the focus marks go on top of everything.
  PaintFace(p, layout, state);
  PaintImage(p, layout, state);
  PaintCaption(p, layout, state, caption);
  if (state.focus) PaintFocus(p, layout, state);
  RestoreButtonPalette(p, selected);
}

// This pair leaves the painter alone: the first only reports whether the loaded image had a colour
// table, and the second does nothing.
bool COXBitmapButton::SelectButtonPalette(QPainter&) { return !m_palette.isEmpty(); }
void COXBitmapButton::RestoreButtonPalette(QPainter&, bool) {}

void COXBitmapButton::PaintFace(QPainter& p, const Layout& layout, const State& state) {
  const QRect r = ToQRect(layout.button);
  const Face face = FaceOf(state);
  if (face == Face::Background) {
    if (!m_background.isNull()) p.drawPixmap(r.topLeft(), m_background);
    return;
  }
  if (face == Face::Fill) {
    p.fillRect(r, m_faceColour);
    return;
  }
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = r;
  // initFrom also sets states such as focus and mouse-over; clearing them lets the face alone
  // decide how the bevel looks.
  option.state = QStyle::State_None;
  if (face != Face::PushInactive) option.state |= QStyle::State_Enabled;
  option.state |= face == Face::Pushed ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
}

void COXBitmapButton::PaintImage(QPainter& p, const Layout& layout, const State& state) {
  if (m_images.empty()) return;
  // The number of images is passed along because the grey variant may be missing, which moves the
  // embossed one from index 2 to 1.
  const int index = ImageIndex(state, static_cast<int>(m_images.size()));
  p.drawPixmap(layout.image.left, layout.image.top, m_images[static_cast<size_t>(index)]);
}

void COXBitmapButton::PaintCaption(QPainter& p, const Layout& layout, const State& state, const std::string& caption) {
  if (caption.empty() || layout.caption.IsRectEmpty()) return;
  p.save();
  p.setFont(GetCaptionFont());
  const QRect r = ToQRect(layout.caption);
  const QString text = platform::ToQString(caption);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
  // One pixel more on the right and at the bottom leaves room for the highlight text drawn at an
  // offset of (1,1).
  p.setClipRect(r.adjusted(0, 0, 1, 1));
  // A disabled link keeps the plain caption colour. Otherwise the light text is drawn first, so
  // that the dark one lies over it and only its lower right edge shows.
  if (state.disabled && !state.linkLook) {
    p.setPen(palette().color(QPalette::Light));
    p.drawText(r.translated(1, 1), flags, text);
    p.setPen(palette().color(QPalette::Dark));
    p.drawText(r, flags, text);
  } else {
    p.setPen(platform::ToQColor(CaptionColour()));
    p.drawText(r, flags, text);
  }
  p.restore();
}

void COXBitmapButton::PaintFocus(QPainter& p, const Layout& layout, const State& state) {
  const QRect focus = ToQRect(FocusRect(layout, state));
  p.save();
  if (state.linkLook) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height, hence
    // the -1.
    p.drawRect(focus.adjusted(0, 0, -1, -1));
  } else {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = focus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    // Without hot tracking, focus is also marked by a black frame around the whole button.
    if (!state.hotTracking) {
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      p.drawRect(ToQRect(layout.button).adjusted(0, 0, -1, -1));
    }
  }
  p.restore();
}

void COXBitmapButton::TakeBackground() {
  QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  // Only the parent's own drawing, not its children (this button among them).
  m_background = QPixmap(size() + QSize(1, 1));
  // Gives a base colour to places that the parent's own drawing leaves untouched.
  m_background.fill(parent->palette().color(QPalette::Window));
  parent->render(&m_background, QPoint(), QRegion(geometry().adjusted(0, 0, 1, 1)), QWidget::DrawWindowBackground);
  m_bBackgroundTaken = 1;
}

void COXBitmapButton::RetakeBackground() {
  // Cleared even for a hidden button, so that its first paint after being shown takes the picture
  // again.
  m_bBackgroundTaken = 0;
  // Hiding a widget takes the focus from it, so it is noted here and given back at the end.
  const bool hadFocus = hasFocus();
  if (!isVisible()) return;
  // Hidden and shown again so that the parent repaints what lies under the button first.
  setVisible(false);
  // Keeps the second setVisible from activating the window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setVisible(true);
  if (hadFocus) setFocus();
}

void COXBitmapButton::paintEvent(QPaintEvent* event) {
  if (!IsOwnerDraw()) {
    QPushButton::paintEvent(event);
    return;
  }
  // Done before the painter is opened on this widget, as DrawItem may need m_background for the
  // face.
  if (m_bLinkLook && !m_bBackgroundTaken) TakeBackground();
  QPainter p(this);
  DrawItem(p, rect(), CurrentState());
}

// Mouse and keys ------------------------------------------------------------------------------

void COXBitmapButton::HotCheck(const QPoint& screenPoint) {
  if (!m_bHotTracking) return;
  if (rect().contains(mapFromGlobal(screenPoint))) {
    // Focus is taken only on entry, not on each move. A button that loses it this way runs
    // LeaveCheck from its focusOutEvent and can drop its hot look.
    if (!m_bHot) {
      setFocus();
      update();
    }
    m_bHot = 1;
  } else {
    if (m_bHot) update();
    m_bHot = 0;
  }
}

void COXBitmapButton::LeaveCheck() {
  if (!m_bHotTracking || !m_bHot) return;
  // Callers need not know where the mouse is: while it is still over the button, nothing changes.
  if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
  m_bHot = 0;
  update();
  QPointer<COXBitmapButton> self(this);
  // Asks for another HotCheck once the current event is over, by way of OnWindowData. The button
  // may be gone by then, hence the QPointer.
  platform::PostToWindow(this, [self] {
    if (self) platform::SendWindowData(self, self, kHotCheckMessage);
  });
}

bool COXBitmapButton::OnWindowData(QWidget*, uint32_t kind, const QByteArray&) {
  // False marks other kinds of message as not handled here.
  if (kind != kHotCheckMessage) return false;
  HotCheck(QCursor::pos());
  return true;
}

void COXBitmapButton::mouseMoveEvent(QMouseEvent* event) {
  if (!IsButtonEnabled()) return;
  HotCheck(event->globalPosition().toPoint());
  QPushButton::mouseMoveEvent(event);
}

void COXBitmapButton::mousePressEvent(QMouseEvent* event) {
  // Comes before the enabled test, so the text of a softly disabled button can be edited too.
  // Nothing may follow EditCaption, which can outlive the button.
  if (event->button() == Qt::RightButton) {
    QPushButton::mousePressEvent(event);
    EditCaption();
    return;
  }
  if (!IsButtonEnabled()) return;
  if (event->button() != Qt::LeftButton) {
    QPushButton::mousePressEvent(event);
    return;
  }
  Trace("%s", "COXBitmapButton::OnLButtonDown(();");
  const QPoint at = event->position().toPoint();
  if (m_bTrackingMode && m_tracker.HitTest({at.x(), at.y()}) != CRectTracker::hitNothing) {
    QElapsedTimer clock;
    clock.start();
    const int moved = m_tracker.Track(this, {at.x(), at.y()}, false, parentWidget());
    // The length of the drag in milliseconds decides whether the next left release is to be
    // ignored.
    if (DragSwallowsButtonUp(clock.elapsed())) m_bSwallowNextButtonUp = 1;
    if (moved) {
      const CRect r = m_tracker.m_rect;
      // Adds back the one-pixel margin of the tracker: at position (10,10), a tracked 1, 1, 149,
      // 29 gives a button at (10,10) of 150 by 30.
      ResizeAndAnnounce(QRect(pos() + QPoint(r.left - 1, r.top - 1), QSize(r.Width() + 2, r.Height() + 2)));
    }
    // The base class never sees this press, so a drag does not put the button down.
    return;
  }
  QPushButton::mousePressEvent(event);
  m_bMouseDown = 1;
  LeaveCheck();
}

void COXBitmapButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!IsButtonEnabled()) return;
  if (event->button() == Qt::LeftButton) Trace("%s", "COXBitmapButton::OnLButtonUp(();");
  QPointer<COXBitmapButton> self(this);
  QPushButton::mouseReleaseEvent(event);  // a click may close the dialog that owns the button
  if (!self) return;
  // The flag counts for a single left release, which leaves m_bMouseDown and the hot look
  // untouched.
  if (event->button() == Qt::LeftButton && m_bSwallowNextButtonUp) {
    m_bSwallowNextButtonUp = 0;
    return;
  }
  if (event->button() == Qt::LeftButton) m_bMouseDown = 0;
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) LeaveCheck();
}

void COXBitmapButton::keyPressEvent(QKeyEvent* event) {
  // A softly disabled button may still hold the focus and get keys; without this test the space
  // bar would press it.
  if (!IsButtonEnabled()) return;
  QPushButton::keyPressEvent(event);
}

void COXBitmapButton::keyReleaseEvent(QKeyEvent* event) {
  if (!IsButtonEnabled()) return;
  // Releasing the space bar can click the button, and the click may destroy it, just as with the
  // mouse.
  QPointer<COXBitmapButton> self(this);
  QPushButton::keyReleaseEvent(event);
  if (self) LeaveCheck();
}

void COXBitmapButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  if (IsButtonEnabled()) LeaveCheck();
}

void COXBitmapButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // Matters when not softly disabled: the cursor then depends on the enabled state that has just
    // changed.
    UpdateCursor();
    LeaveCheck();
  }
  // Keeps the cached face colour in step with the palette for PaintFace and for images loaded from
  // now on.
  if (event->type() == QEvent::PaletteChange) m_faceColour = palette().color(QPalette::Button);
}

void COXBitmapButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  // The mouse left: what a released capture tells the hot-tracking look.
  if (m_bHotTracking && m_bHot) {
    m_bHot = 0;
    update();
  }
}

void COXBitmapButton::moveEvent(QMoveEvent* event) {
  QPushButton::moveEvent(event);
  // The picture of the parent belongs to one position, so a moved link needs a new one.
  if (m_bLinkLook) RetakeBackground();
}

void COXBitmapButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // The picture also has the old size, so resizing calls for a new one as well.
  if (m_bLinkLook) RetakeBackground();
}
