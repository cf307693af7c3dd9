/*
 * Shows a label whose text can be replaced by a stored one, looked up by the control's window id.
 * LoadText keeps the label's text when nothing is stored. The colour depends on whether m_strText
 * is empty, so ApplyColour has to follow a change to it.
 */
#include "foundation/qt/AppStatic.h"

#include <QMouseEvent>

#include "foundation/InterfaceText.h"
#include "foundation/qt/InterfaceTextEditor.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

CAppStatic::CAppStatic(QWidget* parent) : QLabel(parent) { ApplyColour(); }

CAppStatic::CAppStatic(QWidget* parent, int id, const std::string& text) : QLabel(platform::ToQString(text), parent) {
  // The id must be set first, because PreSubclassWindow looks up the stored text by it.
  platform::SetWindowId(this, id);
  PreSubclassWindow();
}

void CAppStatic::PreSubclassWindow() { LoadText(); }

void CAppStatic::LoadText() {
  m_strText = ReadInterfaceText(kStaticTextSection, static_cast<uint32_t>(platform::WindowId(this)));
  if (!m_strText.empty()) setText(platform::ToQString(m_strText));
  ApplyColour();
}

platform::ColorRef CAppStatic::TextColour() const {
  return m_strText.empty() ? kResourceTextColour : kProfileTextColour;
}

void CAppStatic::ApplyColour() {
  // Pictures and frames keep their default colours; only text is coloured.
  if (!pixmap().isNull()) return;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, platform::ToQColor(TextColour()));
  setPalette(p);
}

void CAppStatic::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() != Qt::RightButton) return;
  const uint32_t id = static_cast<uint32_t>(platform::WindowId(this));
  m_strText = ReadInterfaceText(kStaticTextSection, id);
  if (EditInterfaceText(this, "Edit Static Text", kStaticTextSection, id, m_strText) != platform::kIdOk) return;
  // The value is read back from the store. Unlike in LoadText, an empty one blanks the label.
  m_strText = ReadInterfaceText(kStaticTextSection, id);
  setText(platform::ToQString(m_strText));
  ApplyColour();
  if (parentWidget()) parentWidget()->update();
}
