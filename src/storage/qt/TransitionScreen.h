#pragma once
// A window's picture as the screen of a transition: the effect writes straight into the rows of a
// QImage that holds what the window shows, and every area it changed reaches the window through
// the window's backing image at once, one repaint for all the frames of a time slice (the areas
// of a slice together).
#include <QImage>

#include "platform/qt/BackingImage.h"
#include "storage/Transition.h"

class CWindowTransitionScreen : public CTransitionScreen {
 public:
  // `shown` is turned into 32-bit pixels (0xFFRRGGBB) if it is not already.
  CWindowTransitionScreen(QImage& shown, platform::BackingImage& backing);
  uint32_t* Pixels() override;
  int32_t Stride() const override { return static_cast<int32_t>(m_shown.bytesPerLine() / 4); }
  int32_t Width() const override { return m_shown.width(); }
  int32_t Height() const override { return m_shown.height(); }
  void Present(const CRect& changed) override;
  // Each area drawn, and one repaint of the region they make.
  void PresentAreas(std::span<const CRect> changed) override;
  // How many times a changed area was shown.
  int Presents() const { return m_presents; }

 private:
  QImage& m_shown;
  platform::BackingImage& m_backing;
  int m_presents = 0;
};
