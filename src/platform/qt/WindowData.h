#pragma once
// Records that one window hands another at once, answered before the send returns: the way the
// system tells windows that the layout changed (a button or bar moved or resized). Kind 1 without
// data is that notice; it goes to every descendant of the main window, the sender included.
#include <QByteArray>
#include <QEvent>
#include <cstdint>

class QWidget;

namespace platform {

inline constexpr uint32_t kLayoutChanged = 1;

class WindowDataEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  WindowDataEvent(QWidget* sender, uint32_t kind, QByteArray data);
  QWidget* Sender() const { return sender_; }
  uint32_t Kind() const { return kind_; }
  const QByteArray& Data() const { return data_; }

 private:
  QWidget* sender_;
  uint32_t kind_;
  QByteArray data_;
};

// Sends at once; true when the target accepted the event (handled the record). Disposed windows
// get nothing.
bool SendWindowData(QWidget* target, QWidget* sender, uint32_t kind, const QByteArray& data = {});

// The window whose descendants hear the layout notice. Without one, the sender's top-level window.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// Sends kLayoutChanged to every descendant window of the main window, sender included, each before
// its own children; returns how many windows it reached. Windows made during the round are left
// out, windows gone before their turn are skipped.
int NotifyLayoutChanged(QWidget* sender);

}  // namespace platform
