/*
 * Stores marker records in an image's chunk and reads them back, shows and hides their windows,
 * and computes the text height, line ends, arrow code and text position a window draws with. The
 * array passes each record through CMarker::UpdateDataChunk, once per nested chunk, and numbers
 * the chunks by the record's index. Records hold plain window pointers, which the array's
 * destructor and DestroyAll delete. The Markers settings give a new record its defaults, and the
 * font chooser writes its result back to them.
 */
#include "images/Markers.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/Settings.h"
#include "storage/DataChunk.h"

namespace images {

CMarker::CMarker() {
  m_bBorder = g_MarkersHasBorder.GetValue() ? 1 : 0;
  m_crBackground = static_cast<uint32_t>(g_MarkersBkgColor.GetValue());
  m_font.lfHeight = g_MarkersHeight.GetValue();
  m_font.lfWeight = g_MarkersWeight.GetValue();
  m_font.lfItalic = g_MarkersItalic.GetValue() != 0 ? 1 : 0;
  m_font.lfCharSet = 1;
  m_font.SetFaceName(g_MarkersDefaultFont.GetValue());
}

void CMarker::UpdateDataChunk(BOOL save, CDataChunk& chunk) {
  chunk.SetName("MARKER");
  // The order must match the ids 19002 to 19009, because both loops add the index to
  // kMarkerTransparent: entry 5, m_nDirection, goes to 19007.
  int32_t* const ints[] = {&m_bTransparent, &m_bBlink, &m_bBorder, reinterpret_cast<int32_t*>(&m_crBackground),
                           reinterpret_cast<int32_t*>(&m_crText), &m_nDirection, &m_nShape, &m_nPointSize};
  if (save) {
    for (int32_t i = 0; i < 8; ++i) chunk.SetInt(kMarkerTransparent + i, *ints[i]);
    chunk.SetString(kMarkerText, m_strText);
    chunk.SetInt(kMarkerArrow, m_nArrow);
    chunk.SetDouble(kMarkerFontHeight, m_dFontHeight);
    chunk.SetString(kMarkerFont, m_font.Format());
    // The rectangle uses ids 0 to 3. The window pointer and m_rcCurrent are not stored.
    chunk.SetInt(0, m_rect.left);
    chunk.SetInt(1, m_rect.top);
    chunk.SetInt(2, m_rect.right);
    chunk.SetInt(3, m_rect.bottom);
    return;
  }
  for (int32_t i = 0; i < 8; ++i) chunk.GetInt(kMarkerTransparent + i, *ints[i]);
  chunk.LookupString(kMarkerText, m_strText);
  chunk.GetInt(kMarkerArrow, m_nArrow);
  chunk.GetDouble(kMarkerFontHeight, m_dFontHeight);
  std::string font;
  // Without a stored font the record keeps the one it has, at first the font from the settings.
  if (chunk.LookupString(kMarkerFont, font)) m_font.Parse(font);
  chunk.GetInt(0, m_rect.left);
  chunk.GetInt(1, m_rect.top);
  chunk.GetInt(2, m_rect.right);
  chunk.GetInt(3, m_rect.bottom);
}

void CMarker::ShowWindow() {
  if (m_pWindow) m_pWindow->ShowWindow(true);
}

void CMarker::HideWindow() {
  if (m_pWindow) m_pWindow->ShowWindow(false);
}

std::string CMarker::GetFontDescription() const {
  std::string caption = std::string(m_font.lfFaceName) + " ";
  // 700 already counts as bold, 600 does not.
  if (m_font.lfWeight > 699) caption += "Bold ";
  if (m_font.lfItalic != 0) caption += "Italic ";
  if (m_nPointSize == -1) return caption;
  char size[32];
  // Integer division drops the tenths: 125 reads "12 pt."
  std::snprintf(size, sizeof size, "%i pt.", m_nPointSize / 10);
  return caption + size;
}

int CMarker::ChooseFont(void* parent) {
  // The dialog works on a copy, so a cancel leaves the marker and the settings untouched.
  CFontDescription font = m_font;
  if (font.ChooseFont(parent) != 1) return 0;
  m_font = font;
  // Tenths of a point of the character height, at 96 pixels to the inch.
  const int32_t pixels = m_font.lfHeight < 0 ? -m_font.lfHeight : m_font.lfHeight;
  // A height of -20 gives 20 * 720 / 96 = 150, which is 15 points.
  m_nPointSize = pixels * 720 / 96;
  g_MarkersDefaultFont = std::string(m_font.lfFaceName);
  g_MarkersWeight = m_font.lfWeight;
  g_MarkersHeight = m_font.lfHeight;
  g_MarkersItalic = m_font.lfItalic;
  return 1;
}

// ----- CMarkerWindow ------------------------------------------------------------------------------

void CMarkerWindow::Create(const std::string& text, const CRect& rect) {
  m_marker.m_strText = text;
  m_marker.m_rcCurrent = rect;
  m_bVisible = true;
}

void CMarkerWindow::MoveWindow(const CRect& rect, bool) { m_marker.m_rcCurrent = rect; }

// ----- CMarkerArray -------------------------------------------------------------------------------

CMarkerArray::~CMarkerArray() {
  for (CMarker& m : m_markers) {
    delete m.m_pWindow;
    m.m_pWindow = nullptr;
  }
}

void CMarkerArray::DestroyAll() {
  while (!m_markers.empty()) {
    delete m_markers.back().m_pWindow;
    m_markers.pop_back();
  }
}

void CMarkerArray::UpdateDataChunk(BOOL save, CDataChunk& imageChunk) {
  if (save) {
    // The bound counts markers without a window too. Three markers with the middle one windowless
    // store 2 and the chunks 19200 and 19202; an empty array stores -1.
    imageChunk.SetInt(kMarkerBoundVariable, GetSize() - 1);
    for (int32_t i = 0; i < GetSize(); ++i) {
      if (!m_markers[static_cast<size_t>(i)].m_pWindow) continue;
      CDataChunk work;
      m_markers[static_cast<size_t>(i)].UpdateDataChunk(1, work);
      work.UpdateCRC(1);
      imageChunk.SetDataChunk(kMarkerFirstChunk + i, work);
    }
    return;
  }
  // The windows are the image's to destroy before it reads its chunk again.
  m_markers.clear();
  // Stays -1 when the variable is missing, which reads as no markers.
  int32_t bound = -1;
  imageChunk.GetInt(kMarkerBoundVariable, bound);
  if (bound < 0) return;
  // Only the sub-chunks present are visited, in index order: a bound far past them must not
  // count through two thousand million missing ones.
  const int64_t last = static_cast<int64_t>(kMarkerFirstChunk) + bound;
  std::vector<int32_t> ids;
  for (uint32_t id : imageChunk.GetVariableIds())
    if (static_cast<int64_t>(id) >= kMarkerFirstChunk && static_cast<int64_t>(id) <= last)
      ids.push_back(static_cast<int32_t>(id));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // One work record for all: a variable missing from a later chunk keeps the earlier value.
  CMarker work;
  for (int32_t id : ids) {
    const std::unique_ptr<CDataChunk> sub = imageChunk.GetDataChunk(id);
    if (!sub) continue;
    work.UpdateDataChunk(0, *sub);
    // Stores a copy, so later chunks change only the work record; gaps in the ids close up here.
    m_markers.push_back(work);
  }
}

void CMarkerArray::ShowAll() {
  for (CMarker& m : m_markers) m.ShowWindow();
}

void CMarkerArray::HideAll() {
  for (CMarker& m : m_markers) m.HideWindow();
}

void CMarkerArray::HideBlinking() {
  for (CMarker& m : m_markers)
    if (m.m_bBlink) m.HideWindow();
}

// ----- Drawing decisions --------------------------------------------------------------------------

int32_t MarkerFontHeight(const CMarker& marker) {
  const int32_t h0 = marker.m_rect.Height();
  // A zero picture height would be a zero divisor below.
  if (marker.m_dFontHeight == 0 || h0 == 0) return marker.m_font.lfHeight;
  const double h1 = marker.m_rcCurrent.Height();
  // A picture height of 20 shown 30 high with a font height of 12.5 gives -18.75, cut to -18.
  return static_cast<int32_t>(-(h1 / h0 * marker.m_dFontHeight));
}

void MarkerLine(int32_t direction, const CRect& r, CPoint& from, CPoint& to) {
  // Opposite directions share a line, since it has no head. The default takes 3, 7 and values out
  // of range.
  switch (direction) {
    case 0:
    case 4:
      from = {r.left, r.top}, to = {r.left, r.bottom};
      break;
    case 1:
    case 5:
      from = {r.right, r.top}, to = {r.left, r.bottom};
      break;
    case 2:
    case 6:
      from = {r.left, r.top}, to = {r.right, r.top};
      break;
    default:
      from = {r.left, r.top}, to = {r.right, r.bottom};
      break;
  }
}

const char* MarkerArrowCode(int32_t value) {
  static const char* const kCodes[] = {"N", "S", "E", "W", "NE", "SE", "SW", "NW", "0",
                                       "1", "2", "3", "4", "5",  "6",  "7",  "8",  "9"};
  if (value <= 0) return nullptr;
  // 129 has the low bits 1 and gives "N"; 128 has 0 and gives null.
  const int32_t low = value & 0x7F;
  if (low < 1 || low > 18) return nullptr;
  return kCodes[low - 1];
}

int32_t MarkerTextTop(const CRect& r, int32_t textHeight) {
  // For a window 20 high, a text of 10 starts at 10 - 5 = 5; a text of 30 would start at -5 and is
  // held at 0.
  return std::max(0, r.top + (r.bottom - r.top) / 2 - textHeight / 2);
}

}  // namespace images
