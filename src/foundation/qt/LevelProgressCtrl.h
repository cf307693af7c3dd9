#pragma once
// A self-painted level bar: a percentage caption, up to three colour bands, a segmented or smooth
// look, horizontal or vertical, and a peak marker that keeps the last high value in view for a
// while after the level falls back. The copy-progress dialog shows its two bars with it.
#include <QProgressBar>
#include <string>

#include "foundation/LevelProgressPaint.h"
#include "platform/Color.h"
#include "platform/qt/WindowBase.h"

class CLevelProgressCtrl : public platform::WindowBase<QProgressBar> {
 public:
  static constexpr int kPeakTimer = 1;

  explicit CLevelProgressCtrl(QWidget* parent = nullptr);
  ~CLevelProgressCtrl() override;

  void SetRange(int lower, int upper);
  // The bounds as stored here, and as the control itself has them.
  void GetRange(int& lower, int& upper) const;
  void GetControlRange(int& lower, int& upper) const;
  void SetStep(int step) { m_nStep = step; }
  int GetStep() const { return m_nStep; }

  void SetBarColor(platform::ColorRef color);
  void SetBkColour(platform::ColorRef color);
  void SetTextColour(platform::ColorRef color) { m_crText = color; }
  // Returns the previous position. A negative one goes to the control unchanged and nothing else
  // happens.
  int SetPos(int position);
  int GetPos() const { return m_nPos; }
  void SetBands(int threshold0, platform::ColorRef color0, int threshold1, platform::ColorRef color1,
                int threshold2, platform::ColorRef color2);
  // nullptr gives "%u".
  void SetCaptionFormat(const char* format);
  void ShowCaption(bool show) { m_bShowCaption = show; }
  // Milliseconds a peak stays marked; 0 marks none.
  void SetPeakHold(int milliseconds) { m_nPeakHold = milliseconds; }
  // Pixels; -1 chooses by the look.
  void SetMarkerWidth(int pixels) { m_nMarkerWidth = pixels; }
  void SetZoned(bool zoned);
  bool IsZoned() const { return m_bZoned != 0; }

  // The style bits the painter reads: smooth fill (else segmented blocks), vertical (else
  // horizontal).
  void SetSmooth(bool smooth);
  void SetVertical(bool vertical);
  bool IsSmooth() const { return m_bSmooth; }
  bool IsVertical() const { return m_bVertical; }

  int GetPeak() const { return m_nPeak; }
  int GetPreviousPeak() const { return m_nPreviousPeak; }
  bool IsRising() const { return m_bRising != 0; }
  int GetCurrentBand() const { return m_nCurrentBand; }
  platform::ColorRef GetBarColor() const { return m_crBar; }
  int GetPercentage() const { return m_nPercentage; }
  int GetPaintedExtent() const { return m_nPaintedExtent; }
  // What a paint of the control's present state draws.
  levelprogress::PaintPlan CurrentPlan() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void OnTimer(int id) override;

 private:
  void EndPeak();

  int m_nBandCount = 0;
  platform::ColorRef m_crBands[3] = {};
  int m_nThresholds[3] = {};
  platform::ColorRef m_crBar = 0;
  platform::ColorRef m_crBackground = platform::MakeColorRef(128, 128, 128);
  platform::ColorRef m_crText = 0;
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
  int m_nPaintedExtent = -1;
  int m_nLastCaptionWidth = 0;
  int m_nLastCaptionHeight = 0;
  int m_nCurrentBand = 0;
  int m_nTimerId = 0;
  std::string m_strCaptionFormat = "%u%%";
  bool m_bShowCaption = true;
  int m_nPercentage = 0;
  platform::ColorRef m_crLastBar = static_cast<platform::ColorRef>(-1);
  int m_nPeakHold = 6000;
  int m_nMarkerWidth = -1;
  int m_nPeak = -1;
  int m_nPreviousPeak = -1;
  int m_bRising = 0;
  int m_bZoned = 0;
  int m_nStep = 10;
  bool m_bSmooth = false;
  bool m_bVertical = false;
};
