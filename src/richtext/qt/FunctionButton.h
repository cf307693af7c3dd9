#pragma once
// The page's function button as the learner sees it: the tracking button drawn in the stored
// frame look with its caption, over the owner side that performs the action on a click and ticks
// it every second, hidden or not.
#include "richtext/FunctionButtonRecord.h"
#include "richtext/qt/TrackingButton.h"
#include "storage/PageObjects.h"

class CQtPageWindowFactory;

namespace richtext {

class CFunctionButton : public ::CFunctionButton {
 public:
  using ::CFunctionButton::CFunctionButton;

  // The stored variables through FunctionButtonRecord (a width or height of 0 becomes 100);
  // loading also gives the window its frame look and face.
  BOOL UpdateDataChunk(BOOL save) override;
  void ApplyFaceStyle() override;
  const FunctionButtonRecord& Record() const { return m_record; }
  // The tracking button showing this object; null before its window exists. (Qualified: the
  // page object's own base is also called CTrackingButton.)
  richtext::CTrackingButton* Window() const;

 private:
  FunctionButtonRecord m_record;
};

class CFunctionButtonWindow : public CTrackingButton {
 public:
  // The button owns the window (through its page window), so it outlives every event here.
  CFunctionButtonWindow(QWidget* parent, ::CFunctionButton& button);

  void OnTimer(int id) override;

 protected:
  // A double click is two clicks for the action, never a selection.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;

 private:
  ::CFunctionButton& m_button;
};

// Makes the page's function buttons these: the object maker and a window maker chained before
// the ones already set.
void InstallFunctionButtons(CQtPageWindowFactory& factory);

}  // namespace richtext
