// The image's hotspots and markers: clicks that fire polygons, the marker windows and their
// blinking on the image's tick, and their share of the image's chunk.
#include <cmath>

#include "foundation/TraceChannel.h"
#include "images/Image.h"
#include "storage/DataChunk.h"

namespace images {

CPoint PictureOfWindowPoint(int32_t ww, int32_t wh, int32_t pw, int32_t ph, CPoint p, const DisplayOptions& o) {
  if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return CPoint{-1, -1};
  // The picture point that ImageToWindow puts under the window point: the offset it adds at
  // the picture's origin taken away, then the scale divided out, rounded down.
  const CPoint origin = ImageToWindow(ww, wh, pw, ph, CPoint{0, 0}, o);
  double sx = 1.0, sy = 1.0;
  if (o.scale) {
    sx = static_cast<double>(ww) / pw;
    sy = static_cast<double>(wh) / ph;
    if (o.aspect) sx = sy = sx <= sy ? sx : sy;
  }
  return CPoint{static_cast<int32_t>(std::floor((p.x - origin.x) / sx)),
                static_cast<int32_t>(std::floor((p.y - origin.y) / sy))};
}

int32_t CImage::HitTestHotspot(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < m_hotspots.GetSize(); ++i) {
    const CPointArray* polygon = m_hotspots.GetAt(i);
    if (polygon && polygon->PtInPolygon(x, y)) return i;
  }
  return -1;
}

void CImage::FollowAction() {
  m_action.m_pView = GetView();
  m_action.m_pParentWnd = this;
  m_action.m_pCourseFile = GetCourseFile();
}

void CImage::ClickHotspot(uint32_t flags, int32_t x, int32_t y) {
  if (m_hotspots.GetSize() == 0) return;
  // A picture without a size (a video, a metafile before its first paint) has no points.
  if (m_nPicWidth <= 0 || m_nPicHeight <= 0) return;
  const CRect& r = GetWindowRect();
  const CPoint p = PictureOfWindowPoint(r.Width(), r.Height(), m_nPicWidth, m_nPicHeight, CPoint{x, y}, Options());
  const int32_t hit = HitTestHotspot(p.x, p.y);
  if (hit < 0) return;
  const CPointArray& polygon = *m_hotspots.GetAt(hit);
  Trace("Hotspot %i Clicked", polygon.m_nId);
  if (flags != polygon.m_nFlags) return;
  if (m_action.IsRunning()) {
    // Performing a running action stops it, whichever polygon was hit.
    FollowAction();
    m_action.Execute();
    return;
  }
  m_action = polygon.m_action;
  if (m_action.m_nActionId == kActionUndefined || !GetView()) return;
  FollowAction();
  m_action.Execute();
}

void CImage::OnMediaNotify() { m_action.CheckFinished(); }

bool CImage::DefineMouse(int kind, CPoint window) {
  if (!m_define.IsDefining()) return false;
  const auto toPicture = [this](CPoint p) { return WindowToImage(p); };
  int32_t ended = 0;
  bool taken = false;
  switch (kind) {
    case kDefineDown: taken = m_define.ButtonDown(window); break;
    case kDefineMove: taken = m_define.MouseMove(window); break;
    case kDefineUp: taken = m_define.ButtonUp(window, m_hotspots, toPicture, ended); break;
    default: taken = m_define.RightButton(m_hotspots, toPicture, ended); break;
  }
  InvalidateWindow(false);
  if (ended && m_onDefineEnded) m_onDefineEnded(ended);
  return taken;
}

CRect CImage::ImageRectToWindow(const CRect& picture) const {
  const CPoint lt = ImageToWindow(CPoint{picture.left, picture.top});
  const CPoint rb = ImageToWindow(CPoint{picture.right, picture.bottom});
  return CRect(lt.x, lt.y, rb.x, rb.y);
}

CRect CImage::WindowRectToImage(const CRect& window) const {
  const CPoint lt = WindowToImage(CPoint{window.left, window.top});
  const CPoint rb = WindowToImage(CPoint{window.right, window.bottom});
  return CRect(lt.x, lt.y, rb.x, rb.y);
}

void CImage::CreateMarkerWindows(CMarkerArray& source, BOOL append) {
  const int32_t count = source.GetSize();
  for (int32_t i = 0; i < count; ++i) {
    CMarker work = source[i];
    work.m_pWindow = nullptr;
    work.m_rcCurrent = ImageRectToWindow(work.m_rect);
    std::unique_ptr<CMarkerWindow> window =
        m_markerWindowMaker ? m_markerWindowMaker(*this) : std::make_unique<CMarkerWindow>();
    window->m_marker = work;
    window->m_pMarkers = &m_markers;
    window->Create(work.m_strText, work.m_rcCurrent);
    // Markers take no input: clicks reach the picture and its hotspots.
    window->EnableWindow(false);
    work.m_pWindow = window.release();
    if (append || i >= m_markers.GetSize()) {
      m_markers.Add(work);
    } else {
      // A window made for this element before would be lost with its record.
      delete m_markers[i].m_pWindow;
      m_markers[i] = work;
    }
  }
}

void CImage::DestroyMarkers() { m_markers.DestroyAll(); }

void CImage::LayoutMarkers() {
  for (int32_t i = m_markers.GetSize() - 1; i >= 0; --i) {
    CMarker& marker = m_markers[i];
    if (marker.m_pWindow) marker.m_pWindow->MoveWindow(ImageRectToWindow(marker.m_rect), true);
  }
}

void CImage::ReloadImage() {
  LoadImage(m_strFileName);
  CreateMarkerWindows(m_markers, 0);
  LayoutMarkers();
}

void CImage::BlinkMarkers() {
  // Ticks 1, 4, 5, 8, 9 ...: shown for three ticks, hidden for one.
  if ((m_nTick & 2) != 0) return;
  if (m_markers.m_bPhase)
    m_markers.ShowAll();
  else
    m_markers.HideBlinking();
  m_markers.m_bPhase = m_markers.m_bPhase ? 0 : 1;
}

void CImage::SaveHotspotsAndMarkers() {
  const std::vector<uint8_t> record = m_hotspots.SaveToBlob();
  m_chunk.SetCharArray(kHotspotVariable, static_cast<int32_t>(record.size()), record.data());
  m_markers.UpdateDataChunk(1, m_chunk);
}

void CImage::LoadHotspotsAndMarkers() {
  int32_t size = 0;
  const uint8_t* record = nullptr;
  if (m_chunk.GetCharArray(kHotspotVariable, &size, &record) && record && size > 0)
    m_hotspots.LoadFromBlob(record, static_cast<size_t>(size));
  DestroyMarkers();
  m_markers.UpdateDataChunk(0, m_chunk);
}

}  // namespace images
