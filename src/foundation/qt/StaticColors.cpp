/*
 * Gives a control white or black text on a transparent background, or its own colours back,
 * depending on its type, its state and the rule of its window. ApplyStaticColors works out the
 * wanted state, compares it with the one recorded on the control as a property, and touches the
 * palette only when they differ. IsStaticColored reads that same record, so it reports what was
 * last applied.
 */
#include "foundation/qt/StaticColors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVariant>

#include "foundation/qt/TemplateControls.h"

namespace {

// Absent until colours are first applied; absence counts as kOwn.
constexpr char kStateProperty[] = "corvaneStaticColor";
enum State { kOwn = 0, kWhite = 1, kBlack = 2 };

bool IsEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

bool IsReadOnlyEdit(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(w)) return rich->isReadOnly();
  return false;
}

// The controls that ask their parent for the static colours.
bool AsksForStaticColors(const QWidget* w) {
  if (qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
      qobject_cast<const QGroupBox*>(w))
    return true;
  if (IsEdit(w)) return IsReadOnlyEdit(w) || !w->isEnabled();
  return ui::WindowClassName(w) == "STATIC";
}

// A disabled label becomes white under Dialog but black under Page; a read-only edit is white
// under Dialog and keeps its own colours under Page.
State Wanted(const QWidget* w, StaticColorRule rule) {
  if (!AsksForStaticColors(w)) return kOwn;
  if (rule == StaticColorRule::Dialog) return kWhite;
  if (ui::WindowClassName(w) == "EDIT" || IsEdit(w)) return kOwn;
  return w->isEnabled() ? kWhite : kBlack;
}

}  // namespace

void ApplyStaticColors(QWidget* control, StaticColorRule rule) {
  if (control == nullptr) return;
  const State wanted = Wanted(control, rule);
  const QVariant had = control->property(kStateProperty);
  if (had.isValid() ? had.toInt() == wanted : wanted == kOwn) return;
  control->setProperty(kStateProperty, static_cast<int>(wanted));
  if (wanted == kOwn) {
    // An empty palette drops the colours set here, so the control inherits again.
    control->setPalette(QPalette());
    return;
  }
  QPalette p = control->palette();
  const QColor text = wanted == kWhite ? QColor(Qt::white) : QColor(Qt::black);
  // Only the text and what lies behind it change: the box of a check box keeps its colours.
  const bool edit = IsEdit(control);
  // All three groups are set, or a disabled control would show the style's grey text.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Window, Qt::transparent);
    if (edit) {
      p.setColor(g, QPalette::Text, text);
      p.setColor(g, QPalette::Base, Qt::transparent);
    }
  }
  control->setAutoFillBackground(false);
  control->setPalette(p);
}

bool IsStaticColored(const QWidget* control) {
  if (control == nullptr) return false;
  const QVariant v = control->property(kStateProperty);
  return v.isValid() && v.toInt() != kOwn;
}
