#pragma once
// A tooltip control for the dialog framework: it knows its tools (child windows), is fed the
// mouse messages of its window by relaying, and once the mouse has rested on a tool for the
// delay it asks its owner for the tool's text (a need-text request) and shows it. An empty
// answer shows nothing. Clicks hide the tip.
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QWidget;

class ToolTipControl : public QObject {
 public:
  // The text for a tool; "" shows no tip.
  using NeedText = std::function<std::string(QWidget* tool)>;

  ToolTipControl();
  ~ToolTipControl() override;

  // 1 when the control was made for the parent (a parent is needed).
  bool Create(QWidget* parent);
  bool IsCreated() const { return !m_parent.isNull(); }
  void Activate(bool active);
  bool IsActive() const { return m_active; }
  void SetDelayTime(int milliseconds);
  int DelayTime() const { return m_delay.interval(); }

  void AddTool(QWidget* tool);
  bool HasTool(const QWidget* tool) const;
  int ToolCount() const { return static_cast<int>(m_tools.size()); }
  void SetNeedText(NeedText needText) { m_needText = std::move(needText); }

  // The mouse message of a window (the parent or one of its children), at a screen position.
  void RelayEvent(QWidget* window, QEvent::Type type, const QPoint& globalPos);
  int RelayedCount() const { return m_relayed; }

  // The tool under the mouse since the last relayed move (null when none).
  QWidget* HotTool() const { return m_hot; }
  // What the delay timer does when it runs out: asks for the hot tool's text and shows it.
  // Returns the text shown ("" when none).
  std::string PopUp();
  // The text on screen now ("" when no tip shows).
  const std::string& ShownText() const { return m_shown; }
  void Hide();

 private:
  QWidget* ToolAt(QWidget* window, const QPoint& globalPos) const;

  QPointer<QWidget> m_parent;
  bool m_active = false;
  std::vector<QPointer<QWidget>> m_tools;
  NeedText m_needText;
  QTimer m_delay;
  QPointer<QWidget> m_hot;
  QPoint m_lastPos;
  std::string m_shown;
  int m_relayed = 0;
};

// The mouse messages a dialog relays to its tooltip: moves and the presses and releases of the
// three buttons, not double clicks.
bool IsRelayedMouseEvent(QEvent::Type type);
