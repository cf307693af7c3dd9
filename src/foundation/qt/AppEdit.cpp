/*
 * Adds a chosen font, custom colours, an edge while focused and a command on Enter to a line edit.
 * The colour setters only store values, and ApplyColours derives the palette from them, so they
 * may be called in any order; changes of state or parent lead to the same place. Enter is posted
 * to the parent as a command, while other keys go to the base class.
 */
#include "foundation/qt/AppEdit.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "foundation/qt/FontChooser.h"
#include "platform/CommandTarget.h"
#include "platform/MessageBox.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"

CAppEdit::CAppEdit(QWidget* parent)
    : QLineEdit(parent),
      m_crBackground(platform::ToColorRef(QApplication::palette().color(QPalette::Base))) {}

void CAppEdit::SetLogFont(const LogFont& font) {
  setFont(ToQFont(font));
  update();
}

// Only the switch is cleared: the stored background stays and shows again once SetTextColor turns
// the colours on.
void CAppEdit::ResetFont() {
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  m_bCustomColours = 0;
  ApplyColours();
  update();
}

// Unlike ResetFont this leaves the custom colours alone. The former update state is restored, so a
// caller that had painting off keeps it off.
void CAppEdit::UseDefaultFont() {
  const bool was = updatesEnabled();
  setUpdatesEnabled(false);
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  setUpdatesEnabled(was);
}

void CAppEdit::GetLogFont(LogFont* out) const {
  if (out == nullptr) return;
  *out = LogFont{};
  FromQFont(font(), *out);
}

void CAppEdit::SetTextColor(platform::ColorRef colour, int on) {
  m_crText = colour;
  m_bCustomColours = on;
  ApplyColours();
}

// This does not turn custom colours on; until SetTextColor does, the value is merely kept.
void CAppEdit::SetBackgroundColor(platform::ColorRef colour) {
  m_crBackground = colour;
  ApplyColours();
}

bool CAppEdit::ShowsCustomColours() const { return m_bCustomColours && !isReadOnly() && isEnabled(); }

void CAppEdit::ApplyColours() {
  if (!ShowsCustomColours()) {
    // Back to what the field inherits from its parent.
    if (testAttribute(Qt::WA_SetPalette)) setPalette(QPalette());
    return;
  }
  // Starting from the parent's palette keeps the other roles in step with the surroundings.
  QPalette p = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
  p.setColor(QPalette::Text, platform::ToQColor(m_crText));
  p.setColor(QPalette::Base, platform::ToQColor(m_crBackground));
  setPalette(p);
}

void CAppEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Enter never reaches the field nor the dialog's default button: it is the command or nothing.
  event->accept();
  QWidget* parent = parentWidget();
  if (parent == nullptr || m_nEnterCommand == 0) return;
  const int id = m_nEnterCommand;
  // The parent may be deleted before the posted call runs, and the pointer then reads null. The
  // call holds a copy of the id and not the field, which may be gone as well.
  QPointer<QWidget> target(parent);
  platform::PostToWindow(parent, [target, id] {
    if (!target) return;
    if (dynamic_cast<platform::CommandTarget*>(target.data()) != nullptr) {
      platform::SendCommand(target, id);
    } else if (auto* dialog = qobject_cast<QDialog*>(target.data())) {
      // A dialog without a command table ends on its own OK and Cancel commands.
      if (id == platform::kIdOk) dialog->accept();
      if (id == platform::kIdCancel) dialog->reject();
    }
  });
}

void CAppEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  m_bRaised = true;
  update();
}

void CAppEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  m_bRaised = false;
  update();
}

void CAppEdit::paintEvent(QPaintEvent* event) {
  // The base paints first, so the edge lines lie on top of its frame.
  QLineEdit::paintEvent(event);
  if (!m_bRaised) return;
  QPainter p(this);
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void CAppEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::ReadOnlyChange:
    // A new parent brings another palette to start from, so the colours are worked out again.
    case QEvent::ParentChange:
      ApplyColours();
      break;
    default:
      break;
  }
}
