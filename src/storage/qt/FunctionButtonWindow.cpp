#include "storage/qt/FunctionButtonWindow.h"

#include <QMouseEvent>
#include <QPainter>


CFunctionButtonPlaceholder::CFunctionButtonPlaceholder(QWidget* parent, CFunctionButton& button)
    : CPlaceholderWindow(parent, button.GetKindName()), m_button(button) {
  functionbutton::StartTimer(*this);
}

void CFunctionButtonPlaceholder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  // The placeholder's own framed box, darker while pressed, with the caption in place of the kind.
  p.fillRect(rect(), m_bPressed ? QColor(0xD0, 0xD0, 0xD0) : QColor(0xF4, 0xF4, 0xF4));
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.drawRect(frame);
  // "&Next" shows as "Next": the ampersand marks the access key.
  QString caption = Text().isEmpty() ? KindName() : Text();
  caption.remove(QLatin1Char('&'));
  p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

void CFunctionButtonPlaceholder::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_bPressed = true;
  update();
}

void CFunctionButtonPlaceholder::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_bPressed) return;
  m_bPressed = false;
  update();
  // A click is a press and a release over the button.
  if (rect().contains(event->position().toPoint())) m_button.OnClicked();
}

void CFunctionButtonPlaceholder::OnTimer(int id) { functionbutton::OnTimer(m_button, id); }

bool CFunctionButtonPlaceholder::OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) {
  (void)sender, (void)data;
  return functionbutton::OnWindowData(*this, m_button, kind);
}
