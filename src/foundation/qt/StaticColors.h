#pragma once
// How skinned windows colour the controls that the system paints as static: text in white on a
// see-through background, so the skin shows behind it. Static texts, check boxes, radio buttons
// and group boxes always count as static; edit controls while they are read-only or disabled.
// Push buttons, list boxes and combo boxes keep their own colours.
class QWidget;

enum class StaticColorRule {
  Dialog,  // every static control in white, and read-only or disabled edits too
  Page,    // static controls other than edits: white while enabled, black while disabled
};

// Colours the control by the rule; called again whenever the control's state may have changed
// (it changes nothing when the colours already fit).
void ApplyStaticColors(QWidget* control, StaticColorRule rule);
// Whether the control is painted as static now.
bool IsStaticColored(const QWidget* control);
