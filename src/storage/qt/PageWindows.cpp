/*
 * Puts page objects on screen as Qt child widgets and passes the model's window operations on to
 * them. The factory takes the widget from the maker for the object's kind, else from the general
 * maker, else makes a placeholder, and then applies id, rectangle, enabled state and visibility
 * the same way in each case. The page window it returns watches the widget through a QPointer, so
 * its operations do nothing once Qt has deleted the widget along with its parent.
 */
#include "storage/qt/PageWindows.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowLifetime.h"
#include "storage/PageObjects.h"
#include "storage/qt/FunctionButtonWindow.h"

CPlaceholderWindow::CPlaceholderWindow(QWidget* parent, const std::string& kindName)
    : platform::WindowBase<QWidget>(parent), m_kindName(platform::ToQString(kindName)) {}

void CPlaceholderWindow::SetText(const QString& text) {
  // The paint code below draws the kind name alone; this text is kept for Text() to return.
  m_text = text;
  update();
}

void CPlaceholderWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
  p.setPen(QColor(0x60, 0x60, 0x60));
  // A one pixel pen draws the far edges at x + width and y + height, so without the -1 they would
  // fall outside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Small objects (a button is often 28 pixels high) get the name on one line, smaller until it
  // fits, rather than two cut lines.
  const QRect inner = rect().adjusted(2, 2, -2, -2);
  QFont font = p.font();
  // A box 28 pixels high leaves 24 for the wrapped name. A font sized in pixels reports a point
  // size of -1 and skips the loop.
  while (font.pointSizeF() > 5 && QFontMetrics(font).boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, m_kindName).height() > inner.height())
    font.setPointSizeF(font.pointSizeF() - 0.5);
  p.setFont(font);
  p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, m_kindName);
}

CQtPageWindow::~CQtPageWindow() {
  if (m_widget) platform::DisposeWindow(m_widget.data());
}

void CQtPageWindow::Move(const CRect& rect, bool repaint) {
  if (!m_widget) return;
  m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  if (repaint) m_widget->update();
}

void CQtPageWindow::Show(bool show) {
  if (m_widget) m_widget->setVisible(show);
}

void CQtPageWindow::Restack(ZOrder place) {
  if (!m_widget) return;
  switch (place) {
    case ZOrder::Top: platform::Restack(m_widget.data(), platform::StackPlace::Top); break;
    case ZOrder::Bottom: platform::Restack(m_widget.data(), platform::StackPlace::Bottom); break;
    case ZOrder::TopMost: platform::Restack(m_widget.data(), platform::StackPlace::TopMost); break;
    case ZOrder::NotTopMost: platform::Restack(m_widget.data(), platform::StackPlace::NotTopMost); break;
  }
}

void CQtPageWindow::SetText(const std::string& text) {
  if (!m_widget) return;
  // Needs dynamic_cast, since the placeholder declares no Q_OBJECT for qobject_cast to go by.
  if (auto* placeholder = dynamic_cast<CPlaceholderWindow*>(m_widget.data()))
    placeholder->SetText(platform::ToQString(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(m_widget.data()))
    button->setText(platform::ToQString(text));
  else
    m_widget->setWindowTitle(platform::ToQString(text));
}

void CQtPageWindow::Enable(bool enable) {
  if (m_widget) m_widget->setEnabled(enable);
}

void CQtPageWindow::Invalidate(bool) {
  if (m_widget) m_widget->update();
}

void CQtPageWindow::ShowChildren(bool show) {
  if (!m_widget) return;
  for (QWidget* child : platform::ChildWindows(m_widget.data())) child->setVisible(show);
}

std::unique_ptr<CPageWindow> CQtPageWindowFactory::CreatePageWindow(CPageObject& object, const PageWindowParams& params) {
  if (!m_parent) return nullptr;
  QWidget* widget = nullptr;
  // An empty maker stored for a kind, or one that returns null, falls through to the general
  // maker.
  if (auto kind = m_kindMakers.find(object.GetKind()); kind != m_kindMakers.end() && kind->second)
    widget = kind->second(m_parent.data(), object, params);
  if (!widget && m_maker) widget = m_maker(m_parent.data(), object, params);
  if (!widget) {
    auto* button = dynamic_cast<CFunctionButton*>(&object);
    CPlaceholderWindow* placeholder = button ? new CFunctionButtonPlaceholder(m_parent.data(), *button)
                                             : new CPlaceholderWindow(m_parent.data(), object.GetKindName());
    placeholder->SetText(platform::ToQString(params.windowName));
    widget = placeholder;
  }
  platform::SetWindowId(widget, params.id);
  widget->setGeometry(params.rect.left, params.rect.top, params.rect.Width(), params.rect.Height());
  widget->setEnabled((params.style & WS_DISABLED) == 0);
  // Comes last, so a widget that is still hidden first appears with its final rectangle and
  // enabled state.
  widget->setVisible((params.style & WS_VISIBLE) != 0);
  return std::make_unique<CQtPageWindow>(widget);
}
