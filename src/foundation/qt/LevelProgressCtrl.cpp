/*
 * Keeps the state of a level bar and paints it. SetPos stores the position, picks the colour band
 * and starts or ends the peak marker. CurrentPlan copies the state into a PaintInput, from which
 * levelprogress::Plan works out rectangles, colours and caption, and paintEvent draws that plan in
 * place of QProgressBar's own look.
 */
#include "foundation/qt/LevelProgressCtrl.h"

#include <QPainter>

#include "foundation/qt/QtRect.h"
#include "platform/qt/Convert.h"

CLevelProgressCtrl::CLevelProgressCtrl(QWidget* parent) : WindowBase(parent) {
  setTextVisible(false);
  QProgressBar::setRange(m_nLower, m_nUpper);
}

CLevelProgressCtrl::~CLevelProgressCtrl() = default;

void CLevelProgressCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  QProgressBar::setRange(lower, upper);
}

void CLevelProgressCtrl::GetRange(int& lower, int& upper) const {
  lower = m_nLower;
  upper = m_nUpper;
}

// Can differ from GetRange: after SetRange(10, 5) the stored bounds are 10 and 5, while
// QProgressBar raises its maximum to 10.
void CLevelProgressCtrl::GetControlRange(int& lower, int& upper) const {
  lower = minimum();
  upper = maximum();
}

void CLevelProgressCtrl::SetBarColor(platform::ColorRef color) {
  m_crBar = color;
  m_crLastBar = color;
  QPalette p = palette();
  p.setColor(QPalette::Highlight, platform::ToQColor(color));
  setPalette(p);
}

void CLevelProgressCtrl::SetBkColour(platform::ColorRef color) {
  m_crBackground = color;
  QPalette p = palette();
  p.setColor(QPalette::Base, platform::ToQColor(color));
  setPalette(p);
}

void CLevelProgressCtrl::SetBands(int threshold0, platform::ColorRef color0, int threshold1,
                                  platform::ColorRef color1, int threshold2, platform::ColorRef color2) {
  m_nBandCount = 3;
  m_nThresholds[0] = threshold0;
  m_nThresholds[1] = threshold1;
  m_nThresholds[2] = threshold2;
  m_crBands[0] = color0;
  m_crBands[1] = color1;
  m_crBands[2] = color2;
}

void CLevelProgressCtrl::SetCaptionFormat(const char* format) { m_strCaptionFormat = format ? format : "%u"; }

void CLevelProgressCtrl::SetZoned(bool zoned) {
  m_bZoned = zoned ? 1 : 0;
  update();
}

void CLevelProgressCtrl::SetSmooth(bool smooth) {
  m_bSmooth = smooth;
  update();
}

void CLevelProgressCtrl::SetVertical(bool vertical) {
  m_bVertical = vertical;
  setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  update();
}

// A peak of -1 means none. The callers see to the repaint: SetPos paints at its end, OnTimer calls
// update.
void CLevelProgressCtrl::EndPeak() {
  m_nPreviousPeak = m_nPeak;
  m_nPeak = -1;
  KillTimer(kPeakTimer);
  m_nTimerId = 0;
}

int CLevelProgressCtrl::SetPos(int position) {
  if (position < 0) {
    setValue(position);
    return m_nPos;
  }
  const int old = m_nPos;
  m_nPos = position;
  // A position outside the range is still kept in m_nPos, which the painting uses; only the base
  // control's value stays behind.
  if (position >= minimum() && position <= maximum()) setValue(position);

  // Stands when no threshold reaches the position, and is -1 without bands. The first threshold at
  // or above the position wins, so they have to ascend: with 30, 70 and 100, position 50 gives
  // band 1 and 30 still gives band 0.
  m_nCurrentBand = m_nBandCount - 1;
  for (int i = 0; i < m_nBandCount; ++i) {
    if (m_nThresholds[i] >= position) {
      m_nCurrentBand = i;
      // Comparing with the last colour saves a palette change on each step within a band.
      if (m_crBands[i] != m_crLastBar) SetBarColor(m_crBands[i]);
      break;
    }
  }

  if (m_nPeak >= 0 && position >= m_nPeak) EndPeak();

  // Only the first fall after a rise marks a peak: 50, 30, 20 keeps 50 marked, as the flag is
  // already 0 at 20. A fall to 0 enters neither branch and leaves the flag as it was.
  if (position > old) {
    m_bRising = 1;
  } else if (position < old && position != 0 && m_bRising) {
    m_bRising = 0;
    if (m_nPeakHold != 0) {
      // A lower peak replaces one still standing: after 10, 50, 30, 40 the mark is at 50, and a
      // fall to 35 ends it and marks 40.
      if (m_nPeak >= 0) EndPeak();
      m_nPeak = old;
      m_nTimerId = SetTimer(kPeakTimer, m_nPeakHold);
    }
  }
  // Paints at once, so the bar moves even while the caller keeps the event loop waiting.
  repaint();
  return old;
}

void CLevelProgressCtrl::OnTimer(int id) {
  if (id != kPeakTimer) return;
  EndPeak();
  update();
}

levelprogress::PaintPlan CLevelProgressCtrl::CurrentPlan() const {
  levelprogress::PaintInput in;
  in.clientWidth = width();
  in.clientHeight = height();
  in.smooth = m_bSmooth;
  in.vertical = m_bVertical;
  in.lower = m_nLower;
  in.upper = m_nUpper;
  in.position = m_nPos;
  in.bandCount = m_nBandCount;
  for (int i = 0; i < 3; ++i) {
    in.thresholds[i] = m_nThresholds[i];
    in.bandColors[i] = m_crBands[i];
  }
  in.currentBand = m_nCurrentBand;
  in.zoned = m_bZoned != 0;
  in.barColor = m_crBar;
  in.background = m_crBackground;
  in.markerWidth = m_nMarkerWidth;
  in.peak = m_nPeak;
  in.showCaption = m_bShowCaption;
  in.captionFormat = m_strCaptionFormat;
  return levelprogress::Plan(in);
}

void CLevelProgressCtrl::paintEvent(QPaintEvent*) {
  const levelprogress::PaintPlan plan = CurrentPlan();
  QPainter painter(this);
  painter.fillRect(ToQRect(plan.background.rect), platform::ToQColor(plan.background.color));
  for (const levelprogress::Fill& f : plan.bar) painter.fillRect(ToQRect(f.rect), platform::ToQColor(f.color));
  if (plan.marker) painter.fillRect(ToQRect(plan.marker->rect), platform::ToQColor(plan.marker->color));
  // The marker that was cleared is gone with this full paint.
  m_nPreviousPeak = -1;
  // GetPercentage and GetPaintedExtent therefore report the last paint, not a position set since.
  m_nPercentage = plan.percentage;
  m_nPaintedExtent = plan.paintedExtent;
  if (plan.caption) {
    const QString text = platform::ToQString(*plan.caption);
    const QFontMetrics fm(font());
    const QRect area = ToQRect(plan.area);
    m_nLastCaptionWidth = fm.horizontalAdvance(text);
    m_nLastCaptionHeight = fm.height();
    painter.setPen(platform::ToQColor(m_crText));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(area, Qt::AlignCenter, text);
  }
}
