#pragma once
// Markers: labels laid over an image in picture pixels, each with its own font and colours,
// optionally inside a filled box, rounded rectangle or ellipse, beside an outline, with an arrow
// picture, blinking. The image keeps the records in a CMarkerArray and stores each one as a
// nested "MARKER" chunk (variable 19200 + i of the image's chunk, with the upper bound in
// 19001). Each record is shown by one marker window, placed by the image's picture-to-window
// mapping; the window side draws what the helpers below decide.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "foundation/FontDescription.h"
#include "foundation/Rect.h"

class CDataChunk;

namespace images {

class CMarkerWindow;
class CMarkerArray;

// Variables of a MARKER chunk and of the image's chunk.
enum : int32_t {
  kMarkerBoundVariable = 19001,
  kMarkerTransparent = 19002,
  kMarkerBlink = 19003,
  kMarkerBorder = 19004,
  kMarkerBackground = 19005,
  kMarkerTextColour = 19006,
  kMarkerDirection = 19007,
  kMarkerShape = 19008,
  kMarkerPointSize = 19009,
  kMarkerText = 19010,
  kMarkerFont = 19011,
  kMarkerArrow = 19012,
  kMarkerFontHeight = 19013,
  kMarkerFirstChunk = 19200,
};

enum : int32_t { kMarkerShapeNone = 0, kMarkerShapeLine = 1, kMarkerShapeRect = 2, kMarkerShapeEllipse = 3 };

class CMarker {
 public:
  // The defaults of a new marker, the border, colour and font from the Markers settings.
  CMarker();

  // 1 names the chunk "MARKER" and stores every field; 0 reads them back, a missing variable
  // leaving its field as it is.
  void UpdateDataChunk(BOOL save, CDataChunk& chunk);
  void ShowWindow();
  void HideWindow();
  // "Arial Bold 12 pt.": the face, "Bold " and "Italic " as they apply, then the point size.
  std::string GetFontDescription() const;
  // The font chooser on the marker's font (the Marker dialog's text page): on OK the font and
  // its point size are taken, and the Markers settings start later markers with it. 1 on OK.
  int ChooseFont(void* parent);

  CRect m_rect;  // picture pixels: left, top, right, bottom
  std::string m_strText;
  int32_t m_nShape = kMarkerShapeNone;
  int32_t m_nDirection = 0;  // 0 up, clockwise in eighths to 7 up-left
  BOOL m_bBlink = 0;
  BOOL m_bTransparent = 0;
  BOOL m_bBorder = 0;
  uint32_t m_crBackground = 0xC0C0C0;  // 0x00BBGGRR
  uint32_t m_crText = 0;
  CFontDescription m_font;
  int32_t m_nPointSize = -1;  // tenths of a point; -1 none chosen
  int32_t m_nArrow = 0;
  // The marker's window; the array that holds the record owns it, copies share it.
  CMarkerWindow* m_pWindow = nullptr;
  CRect m_rcCurrent;  // the window's rectangle in the image window, as last placed
  double m_dFontHeight = 0;  // text height in picture pixels; 0 keeps the stored font height
};

// The window that shows one marker, as the image sees it: its own copy of the record, where it
// is and whether it shows. The window side derives from it and draws the record.
class CMarkerWindow {
 public:
  virtual ~CMarkerWindow() = default;
  // Takes the text and the rectangle; the window shows from now on.
  virtual void Create(const std::string& text, const CRect& rect);
  virtual void ShowWindow(bool show) { m_bVisible = show; }
  virtual void EnableWindow(bool enable) { m_bEnabled = enable; }
  // Records the rectangle as the marker's current one, then moves there.
  virtual void MoveWindow(const CRect& rect, bool repaint);
  bool IsWindowVisible() const { return m_bVisible; }
  bool IsWindowEnabled() const { return m_bEnabled; }

  CMarker m_marker;
  BOOL m_bSelected = 0;  // draws its tracker (the Marker dialog's preview only)
  CMarkerArray* m_pMarkers = nullptr;

 private:
  bool m_bVisible = false;
  bool m_bEnabled = true;
};

class CMarkerArray {
 public:
  CMarkerArray() = default;
  CMarkerArray(const CMarkerArray&) = delete;
  CMarkerArray& operator=(const CMarkerArray&) = delete;
  // Deletes every marker's window.
  ~CMarkerArray();

  int32_t GetSize() const { return static_cast<int32_t>(m_markers.size()); }
  CMarker& operator[](int32_t i) { return m_markers.at(static_cast<size_t>(i)); }
  const CMarker& operator[](int32_t i) const { return m_markers.at(static_cast<size_t>(i)); }
  void Add(const CMarker& marker) { m_markers.push_back(marker); }
  // From the last marker to the first: its window deleted, the record removed.
  void DestroyAll();

  // 1 stores the upper bound and one MARKER chunk for each marker that has a window; 0 reads the
  // MARKER chunks present up to the upper bound into one reused work record.
  void UpdateDataChunk(BOOL save, CDataChunk& imageChunk);
  void ShowAll();
  void HideAll();
  void HideBlinking();

  BOOL m_bPhase = 1;  // the next blink shows every window

 private:
  std::vector<CMarker> m_markers;
};

// ----- What a marker window draws ----------------------------------------------------------------

// The font height to draw with: the stored one, or scaled with the picture when the marker
// has a font height, -(H1 / H0 x font height) truncated, H1 the current and H0 the picture
// rectangle's height.
int32_t MarkerFontHeight(const CMarker& marker);
// The line of a line marker in the window rectangle (0, 0, width, height) by its direction.
void MarkerLine(int32_t direction, const CRect& rect, CPoint& from, CPoint& to);
// The arrow picture's code ("N", "SE", "0" ...) of an arrow value by its low seven bits; null for
// none (0 or below, or no picture of that value).
const char* MarkerArrowCode(int32_t value);
// Where the text rectangle starts: centred on the window's height for a text h pixels high,
// never above the top.
int32_t MarkerTextTop(const CRect& rect, int32_t textHeight);

}  // namespace images
