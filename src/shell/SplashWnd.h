#pragma once
// The picture shown over the frame at start-up, for three seconds or until the first key or
// mouse button.
#include <QPixmap>
#include <QWidget>

#include "platform/qt/WindowBase.h"

class QEvent;

class CSplashWnd : public platform::WindowBase<QWidget> {
 public:
  static void EnableSplashScreen(bool enable);
  static bool IsSplashEnabled();
  static void ShowSplashScreen(QWidget* parent);
  // True when the event was a key or button press that hid the splash; it then goes no further.
  static bool PreTranslateAppMessage(QEvent* event);
  static CSplashWnd* Current();

  void HideSplashScreen();

 protected:
  void OnTimer(int id) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* parent);
  ~CSplashWnd() override;
  bool Create(QWidget* parent);

  QPixmap m_bitmap;
};

// The splash picture; null when it cannot be made.
QPixmap LoadSplashBitmap();
