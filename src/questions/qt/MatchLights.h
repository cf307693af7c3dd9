#pragma once
// The two small controls of the matching window: the light beside each left item (off, steady,
// blinking; its state is a CBlinkLight) and the panel between the columns on which a line joins
// every left item to the right item it is paired with. Both take the place of static controls
// of the window's template.
#include <QWidget>
#include <functional>
#include <span>

#include "foundation/qt/SkinBitmap.h"
#include "platform/qt/WindowBase.h"
#include "questions/BlinkLight.h"
#include "questions/MatchLayout.h"

namespace questions {

class CBlinkStatic : public platform::WindowBase<QWidget>, public CQuestionTimers {
 public:
  explicit CBlinkStatic(QWidget* parent = nullptr);
  ~CBlinkStatic() override;

  // Takes the place of the parent's control of that id; its text t names the pictures t + "T"
  // (off), t + "F" (steady) and t + "B" (on), and the light takes the off picture's size.
  // FALSE when the off picture does not load (the light then draws nothing).
  BOOL SubclassLight(int controlId, QWidget* parent);
  // The off picture with its palette, then the others where named; FALSE when any given picture
  // does not load.
  BOOL LoadBitmaps(const char* off, const char* steady, const char* on);
  void SetState(int32_t state) { m_light.SetState(state); }
  void SetTimes(int32_t onMs, int32_t offMs) { m_light.SetTimes(onMs, offMs); }
  CBlinkLight& Light() { return m_light; }

  // CQuestionTimers
  void Start(int id, int periodMs) override { SetTimer(id, periodMs); }
  void Kill(int id) override { KillTimer(id); }
  bool IsRunning(int id) const override { return IsTimerRunning(id); }

 protected:
  void OnTimer(int id) override { m_light.OnTimer(id); }
  void paintEvent(QPaintEvent* event) override;

 private:
  CSkinBitmap m_off, m_steady, m_on;
  bool m_hasPalette = false;
  CBlinkLight m_light;
};

class CIndicatorStatic : public platform::WindowBase<QWidget> {
 public:
  // The owner's left and right button ids of each row; rows: how many rows to draw.
  CIndicatorStatic(std::span<const int> leftIds, std::span<const int> rightIds, int32_t rows);

  // Takes the place of the parent's control of that id; rowInfo answers for the owner's rows.
  BOOL SubclassPanel(int controlId, QWidget* parent, std::function<MatchRowInfo(int32_t row)> rowInfo);
  void SetNeutral(int32_t neutral);
  int32_t IsNeutral() const { return m_neutral; }
  // The lines as the panel draws them now.
  std::vector<MatchLine> Lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::span<const int> m_leftIds, m_rightIds;
  int32_t m_rows;
  int32_t m_neutral = 1;
  std::function<MatchRowInfo(int32_t)> m_rowInfo;
};

}  // namespace questions
