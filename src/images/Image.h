#pragma once
// The image page object: one picture in a child window of the page, with its display options
// (border, stretching mode, scale, centre, proportions, tile), its transition and its stored
// chunk. Decoding and painting happen here without Qt, into a plain surface; the window side
// shows the surface and hands the object its timers and clicks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/Surface.h"
#include "images/HotspotDefine.h"
#include "images/Hotspots.h"
#include "images/Markers.h"
#include "images/RasterDecoder.h"
#include "media/AviPlayer.h"
#include "media/ObjectEffects.h"
#include "images/VectorDecoder.h"
#include "storage/PageObjects.h"

namespace images {

// What a name's extension asks for, by its first four characters, in the order they are tried.
enum class PictureKind { kNone, kGif, kJpeg, kTiff, kBmp, kPcx, kPng, kPlot, kWmf, kEmf, kAvi, kMpg, kMov };
PictureKind PictureKindOfName(const std::string& name);
// The extension each kind is listed by (".GIF", ".JPG", ...), in the order PictureKindOfName tries
// them; a name whose whole extension is another (".TIFF", ".GIFS") still takes the kind of its
// first four characters, one that begins as none (".JPEG") is no picture.
std::vector<std::string> PictureKindExtensions();
std::string PictureKindExtension(PictureKind kind);
// The raster decoder a kind is read by; false for the other kinds.
bool RasterFormatOf(PictureKind kind, RasterFormat& format);

// One unscaled or stretched copy of the picture, in picture pixels counted from the top.
struct PictureBlit {
  CRect source;  // left, top, right, bottom in the picture
  CRect target;  // where it lands in the window
  bool stretch = false;
};

// Where the display options put a picture of pw x ph into the area (l, t, r, b); the copies in
// painting order, the origin and the drawn size. Sources follow the bottom-up rule of stored
// bitmaps: a source taller than the picture leaves the picture at the bottom, a cut tile row
// takes the picture's top rows.
struct PictureLayout {
  std::vector<PictureBlit> blits;
  CPoint origin;
  CSize drawn;
};
struct DisplayOptions {
  int32_t border = 0;
  int32_t stretchMode = 0;
  bool scale = false, center = false, aspect = false, tile = false;
  bool operator==(const DisplayOptions&) const = default;
};
PictureLayout LayoutPicture(int32_t pw, int32_t ph, const CRect& area, const DisplayOptions& options);

// Window and picture points (the FitRect mapping): a picture without a size maps to (-1, -1),
// no point of the picture.
CPoint WindowToImage(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint window);
CPoint ImageToWindow(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint picture, const DisplayOptions& options);

// The picture point under a window point as the display options paint it (ImageToWindow's
// inverse); (-1, -1) for a picture without a size.
CPoint PictureOfWindowPoint(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint window, const DisplayOptions& options);

// The process-wide latch: at most one image is resized to its picture in a run.
bool ImageResizeLatch();
void SetImageResizeLatch(bool set);

class CImage : public ::CImage, private IEffectsOwner {
 public:
  static constexpr int32_t kGifTimer = 2;
  static constexpr int32_t kBlinkTimer = 3;
  static constexpr int32_t kBlinkMs = 500;
  static constexpr int32_t kBlinkCommand = 6000;

  explicit CImage(CModelView* view, bool background = false);
  ~CImage() override;

  BOOL Create(uint32_t style, const CRect& rect, int32_t id) override;
  BOOL UpdateDataChunk(BOOL save) override;
  // Loads the picture, then makes and places the marker windows whatever the load gave.
  void ReloadImage() override;
  BOOL LoadImage(const std::string& name) override;
  BOOL LoadFile(const std::string& path, BOOL firstLoad);
  BOOL LoadResourceImage(const std::string& name);
  void CloseImage() override;
  CRect GetImageRect() const override;
  BOOL HasImage() const;
  // The current raster picture's packed bitmap; null when there is none.
  const corvane::CPackedBitmap* GetDib() const;
  // Shows a copy of another image's picture (a BMP reader holding it), or of a bitmap.
  BOOL CopyImage(const CImage& other);
  BOOL ShowBitmap(const corvane::CPackedBitmap& bitmap);

  // Paints the whole client area (width x height): erase when asked, the picture by the display
  // options into the memory surface, then the transition; the surface to show (the memory
  // surface itself, or `scratch` while an effect plays). A paint that changes nothing keeps the
  // memory surface as it is.
  const corvane::Surface& Draw(corvane::Surface& scratch, int32_t width, int32_t height);
  // A window that shows its own frames asks first whether this paint would play the transition,
  // and if so plays it into its screen: the picture as Draw would paint it, through the effect.
  bool TransitionDue() const { return m_transition.WouldPlay(); }
  int PlayTransition(CTransitionScreen& screen, int32_t width, int32_t height);
  // Whether the window should now be sized to the drawn picture (the automatic resize), and
  // to what size; sets the latch.
  bool TakeAutoResize(int32_t windowWidth, int32_t windowHeight, CSize& size);
  CPoint WindowToImage(CPoint window) const;
  CPoint ImageToWindow(CPoint picture) const;

  // The timers the window runs for the object: the frame timer's period (0: none) and whether
  // the 500 ms tick runs. The window hears of every change through the hook.
  int32_t GifTimerMs() const { return m_nGifTimerMs; }
  bool BlinkTimerRunning() const { return m_bBlinkTimer; }
  void SetTimersChangedHook(std::function<void()> hook) { m_onTimersChanged = std::move(hook); }
  // Timer 2 fired: the next frame of an animated picture. Timer 3: the tick (command 6000).
  void OnTimer(int32_t id);
  void OnBlinkTimer();
  void NextGifFrame(BOOL force, BOOL forward);

  // The show, hide and fly-in effects of a page image (variables 205001 to 205007): the page's
  // showing of its objects leaves an image with a delay to them.
  void ShowWindow(int command) override;
  CObjectEffects& Effects() { return m_effects; }
  // The effects' timers the window is to run: id, period, and a count that changes whenever an id
  // is started again (the window then restarts it with the period).
  struct EffectTimer {
    int periodMs = 0;
    uint64_t serial = 0;
  };
  const std::map<unsigned, EffectTimer>& EffectTimers() const { return m_effectTimers; }

  // The video playing inside the window; null when none.
  media::CAviPlayer* VideoPlayer() const { return m_pAviPlayer.get(); }
  DisplayOptions Options() const { return {m_nBorder, m_nStretchMode, m_bScale != 0, m_bCenter != 0, m_bAspect != 0, m_bTile != 0}; }
  const corvane::Surface& Picture() const { return m_picture; }
  // Whether pixels of the picture are transparent (their alpha 0 in the painted surfaces): the
  // window then lets what lies beneath it show through them.
  bool HasTransparentPixels() const { return m_bTransparent && !m_picture.Empty(); }

  BOOL m_bPageObject = 0;
  BOOL m_bCreated = 0;
  BOOL m_bBackgroundImage = 0;
  BOOL m_bBackgroundPalette = 0;
  BOOL m_bNeedErase = 0;
  BOOL m_bEraseOnce = 0;
  BOOL m_bAnimate = 1;
  BOOL m_bFirstLoad = 1;
  BOOL m_bDeleted = 0;
  int32_t m_nBorder = 0;
  int32_t m_nStretchMode = 0;
  BOOL m_bScale = 0;
  BOOL m_bCenter = 0;
  BOOL m_bAspect = 0;
  BOOL m_bTile = 0;
  BOOL m_bAutoPlay = 0;
  int32_t m_nWindowState = 5;
  BOOL m_bAutoResize = 1;
  BOOL m_bLoop = 0;
  BOOL m_bContextMenu = 1;
  int32_t m_nZOrder = 0;
  int32_t m_nGifLoops = 0;
  CPoint m_ptOrigin;
  CSize m_sizeDrawn;
  CRect m_rcDest;
  CRect m_rcStored;
  int32_t m_nPicWidth = 0;
  int32_t m_nPicHeight = 0;
  int32_t m_nTick = 0;
  CTransition m_transition;

  // ----- The authoring menu (185) and its commands (ImageMenu.cpp) -----
  // The player never shows the menu; its commands reach the image's window by number only.
  static constexpr int kSelectCommand = 32799;
  static constexpr int kMarkersCommand = 32801;
  static constexpr int kHotSpotsCommand = 32797;
  static constexpr int kAutoResizeCommand = 32802;
  static constexpr int kTransitionCommand = 33034;
  static constexpr int kEffectsCommand = 32798;
  static constexpr int kDeleteCommand = 32800;
  static constexpr int kTechSupportCommand = 32915;
  // The chooser of another picture, when one is installed.
  void OnSelect() override;
  // Toggles the automatic resize and repaints.
  void OnAutoResize();
  // Asks first; true when the owner is to be told (32800) to delete the image, which is then
  // marked deleted.
  bool OnDeleteImage();
  // The image's chunk, saved, in the Chunk List dialog.
  void OnTechSupport();

  // ----- Hotspots and markers (ImageHotspots.cpp) -----
  // The first polygon, in array order, holding the picture point; -1 when none does.
  int32_t HitTestHotspot(int32_t x, int32_t y) const;
  // A click with these trigger flags at a window point: the hit polygon's action runs when its
  // flags are exactly these, or a running hotspot action is stopped.
  void ClickHotspot(uint32_t flags, int32_t x, int32_t y);
  // Makes one window per marker of the source, placed by the picture-to-window mapping, and
  // appends the records or replaces element i (the source may be this image's own array).
  void CreateMarkerWindows(CMarkerArray& source, BOOL append);
  void DestroyMarkers();
  void LayoutMarkers();
  CRect ImageRectToWindow(const CRect& picture) const;
  CRect WindowRectToImage(const CRect& window) const;
  // The window side makes marker windows that draw; without a maker they are plain records.
  using MarkerWindowMaker = std::function<std::unique_ptr<CMarkerWindow>(CImage& image)>;
  void SetMarkerWindowMaker(MarkerWindowMaker maker) { m_markerWindowMaker = std::move(maker); }
  void OnMediaNotify() override;
  // The authoring tools' definitions (the Hotspot and Marker dialogs only): the kind comes from
  // m_nDefineKind; the owner hears the command when a definition ends.
  void BeginDefineHotspot(int32_t command) { m_define.BeginDefineHotspot(m_nDefineKind, command); }
  void BeginDefineMarker(int32_t command, int32_t shape) { m_define.BeginDefineMarker(command, shape); }
  void SetDefineEndedHook(std::function<void(int32_t command)> hook) { m_onDefineEnded = std::move(hook); }
  // Mouse input while a definition runs; false when none runs and the click is the player's.
  bool DefineMouse(int kind, CPoint window);
  enum : int { kDefineDown, kDefineMove, kDefineUp, kDefineRight };

  CHotspotArray m_hotspots;
  CHotspotDefinition m_define;
  CCrossHair m_crossHair;
  CPointArray m_newPolygon;
  CAction m_action;  // a copy of the last clicked hotspot's action
  CMarkerArray m_markers;
  int32_t m_nSelectedHotspot = -1;
  int32_t m_nDefineKind = 0;
  BOOL m_bShowHotspots = 0;

 private:
  // IEffectsOwner: the image's window as the effects move it; their timers run in the window.
  CRect GetRectInParent() const override { return GetWindowRect(); }
  CRect GetParentRect() const override;
  void MoveWindowTo(const CRect& rect) override { MoveWindow(rect, true); }
  void ShowOwner() override { CPageObject::ShowWindow(SW_SHOW); }
  void HideOwner() override { CPageObject::ShowWindow(SW_HIDE); }
  unsigned StartTimer(unsigned id, int periodMs) override;
  void KillTimer(unsigned id) override;

  // The chunk's hotspot record and markers, in the order the chunk keeps them.
  void SaveHotspotsAndMarkers();
  void LoadHotspotsAndMarkers();
  // The 500 ms tick's share: the blinking markers.
  void BlinkMarkers();
  // The hotspot action runs with this image as its owner.
  void FollowAction();
  MarkerWindowMaker m_markerWindowMaker;
  std::function<void(int32_t)> m_onDefineEnded;

  void DrawDib(corvane::Surface& memory, const CRect& area);
  // Metafiles and plots have no size of their own: they take the window's.
  void DrawVector(corvane::Surface& memory, const CRect& client);
  // The picture by the display options into the memory surface (unchanged when nothing changed).
  const corvane::Surface& DrawMemory(int32_t width, int32_t height);
  bool HasVector() const { return m_pMetaFile || m_pPlt; }
  // Makes the decoder and loads the file into it; a failed load leaves none (0).
  BOOL LoadVector(std::unique_ptr<CVectorDecoder>& decoder, const VectorDecoderMaker& maker, const std::string& path);
  void EraseBackground(corvane::Surface& memory, const CRect& rect);
  // Decodes the current bitmap into the picture surface (once per picture or frame).
  void MakePicture();
  // The bytes the other pictures of this image's page leave it (unbounded for an image that is
  // on no page), the record of what its picture now keeps of them, and the page's one message
  // when its budget refused a picture.
  uint64_t PageBytesLeft() const;
  void ChargePicture();
  void TellPageBudget();
  // The window's size when the picture is stretched into it on a page (0 x 0 otherwise): a picture
  // larger than that is decoded, or reduced after decoding, to the size it is drawn at.
  CSize ShownArea() const;
  // The size a decoded bitmap of pw x ph is reduced to for its window; false when it is drawn
  // from its own size.
  bool ShownSize(int32_t pw, int32_t ph, int32_t& w, int32_t& h) const;
  // A still picture reduced to what is shown keeps only that, as the bitmap of its image.
  void KeepShownOnly();
  void SetTimers(int32_t gifMs, bool blink);

  RasterFormat m_format = RasterFormat::kBmp;
  std::unique_ptr<CRasterDecoder> m_pDecoder;
  // The raster picture's own size, which the painted copy may be smaller than.
  CSize m_sizeFull;
  // The window size auto-resize gave the picture: at that size the picture fills the window.
  CSize m_sizeAutoResized;
  bool m_bTransparent = false;
  // The video playing inside the window.
  std::unique_ptr<media::CAviPlayer> m_pAviPlayer;
  std::string m_strGifName;  // the file the animated picture's decoder reads
  // The vector pictures: at most one of them, and then no raster decoder.
  std::unique_ptr<CVectorDecoder> m_pMetaFile;
  std::unique_ptr<CVectorDecoder> m_pPlt;
  corvane::Surface m_picture;
  corvane::Surface m_memory;
  // What the memory surface holds: the picture's generation and the options it was drawn with.
  uint64_t m_nPictureGeneration = 0;
  uint64_t m_nDrawnGeneration = 0;
  DisplayOptions m_drawnOptions;
  int32_t m_nGifTimerMs = 0;
  bool m_bBlinkTimer = false;
  CObjectEffects m_effects;
  std::map<unsigned, EffectTimer> m_effectTimers;
  uint64_t m_nEffectTimerSerial = 0;
  int32_t m_nTimerDepth = 0;
  std::function<void()> m_onTimersChanged;
};

// Installs the image and gradient objects in the page's object makers.
void InstallImageObjects();

// ----- The authoring menu of an image -----
struct ImageMenuItem {
  int id;  // 0: a separator
  const char* text;
  bool checked = false;
  bool operator==(const ImageMenuItem& other) const;
};
// What the menu would hold for the image: the "Top" popup, then "Old"'s Tech Support. The
// clipboard items are always taken out; an image that is not a page image also loses Markers,
// Hot Spots, Automatically Resize and Effects, and Delete Image unless it is the background.
// Empty when the image allows no menu.
std::vector<ImageMenuItem> ImageContextMenu(const CImage& image);
// The commands whose dialogs other parts of the program give (Select, Markers, Hot Spots,
// Transition); without one the command is disabled.
using ImageCommand = std::function<void(CImage& image)>;
void SetImageCommand(int id, ImageCommand run);
bool HasImageCommand(int id);
bool RunImageCommand(int id, CImage& image);

}  // namespace images
