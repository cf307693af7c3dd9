#pragma once
// A group box drawn as an etched frame that breaks for its caption. The caption's colour is the
// owner's text colour; the alignment bits of the style (left 0x100, right 0x200, centre both)
// place it.
#include <QGroupBox>
#include <cstdint>

class CGroupFrame : public QGroupBox {
 public:
  explicit CGroupFrame(QWidget* parent = nullptr);
  CGroupFrame(const QString& caption, QWidget* parent);

  void SetButtonStyle(uint32_t style) { m_nStyle = style, update(); }
  uint32_t GetButtonStyle() const { return m_nStyle; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t m_nStyle = 0;
  QColor m_highlight;
  QColor m_shadow;
};
