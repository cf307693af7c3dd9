/*
 * Turns dialog templates into Qt widgets and lets the rest of the dialog code treat them by id,
 * window text and window class. BuildTemplateControls walks the template in order; for each entry
 * CreateTemplateControl makes the widget, tags it, joins radios into groups, places it and sends
 * it to the bottom of the stack. State is kept in dynamic properties: the class name on each
 * control, and on the parent the control made last, which the radio grouping relies on. The text
 * functions pick the Qt call by widget type, and list boxes with tab stops get their own delegate.
 */
#include "foundation/qt/TemplateControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace ui {
namespace {

constexpr char kClassProperty[] = "corvaneWindowClass";
constexpr int kDefaultListTabStop = 32;  // dialog units

// Draws list rows with their tab characters expanded at fixed stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  // The stop is in pixels and must be above zero, because sizeHint divides by it. The parent owns
  // the delegate.
  TabStopDelegate(QObject* parent, qreal stop) : QStyledItemDelegate(parent), stop_(stop) {}
  void SetStop(qreal stop) { stop_ = stop; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text taken out, the style draws only the background, selection and other
    // decoration; the text is drawn below with tab stops, which the style's own drawing would not
    // honour.
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setTabStopDistance(stop_);
    textOption.setWrapMode(QTextOption::NoWrap);
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(area).adjusted(2, 0, 0, 0), text, textOption);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Wide enough for the text with its tabs expanded, so the horizontal scroll bar covers it.
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetricsF fm(option.font);
    qreal width = 0;
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
      // A tab moves on to the next stop even when the text ends exactly on one: with stops every
      // 40 pixels, a width of 35 goes to 40, and a width of 40 goes to 80.
      if (i > 0) width = (std::floor(width / stop_) + 1) * stop_;
      width += fm.horizontalAdvance(parts[i]);
    }
    size.setWidth(std::max(size.width(), static_cast<int>(std::ceil(width)) + 8));
    return size;
  }

 private:
  qreal stop_;
};

QWidget* MakeWidget(QWidget* parent, const res::ControlTemplate& c) {
  const QString text = platform::ToQString(c.text);
  using K = res::ControlKind;
  switch (c.kind) {
    case K::Static: {
      auto* label = new QLabel(text, parent);
      // Keeps a text that looks like markup from being shown as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment((c.style & res::kCentered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      return label;
    }
    case K::Icon: {
      auto* label = new QLabel(parent);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      return label;
    }
    case K::PushButton:
    case K::DefPushButton: {
      auto* button = new QPushButton(text, parent);
      if (c.kind == K::DefPushButton) button->setDefault(true);
      return button;
    }
    case K::CheckBox: return new QCheckBox(text, parent);
    case K::RadioButton: return new QRadioButton(text, parent);
    case K::GroupBox: {
      auto* group = new QGroupBox(text, parent);
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
    case K::Edit: {
      if (c.style & res::kMultiline) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(c.style & res::kReadOnly);
        return edit;
      }
      auto* edit = new QLineEdit(text, parent);
      edit->setReadOnly(c.style & res::kReadOnly);
      if (c.style & res::kPassword) edit->setEchoMode(QLineEdit::Password);
      return edit;
    }
    case K::ListBox: {
      auto* list = new QListWidget(parent);
      list->setHorizontalScrollBarPolicy(c.style & res::kHorzScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      list->setUniformItemSizes(true);
      if (c.style & res::kTabStops) SetListTabStops(list, kDefaultListTabStop);
      return list;
    }
    case K::ComboBox: return new QComboBox(parent);
    case K::Trackbar: {
      auto* slider = new QSlider(Qt::Vertical, parent);
      slider->setTickPosition(QSlider::TicksBothSides);
      return slider;
    }
    case K::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
  }
  // Reached for a kind that the switch does not name; a bare widget still holds its id and place.
  return new QWidget(parent);
}

// Radios that follow each other in the template exclude each other, as one group; a radio after
// any other control, or marked kGroup, starts the next group. Without the groups Qt would make
// every radio of the dialog exclude every other.
constexpr char kLastControlProperty[] = "corvaneLastTemplateControl";

// For radios A and B, a static text and then radio C, A opens a group with button id 0, B joins it
// with id 1, and C opens a new group with id 0 again.
void JoinRadioGroup(QWidget* parent, QRadioButton* radio, bool startsGroup) {
  // The control made just before this one (stacking puts it elsewhere among the children).
  QObject* last = parent->property(kLastControlProperty).value<QObject*>();
  // Only a control that is still there (one may have been replaced since).
  auto* previous = parent->children().contains(last) ? qobject_cast<QRadioButton*>(last) : nullptr;
  QButtonGroup* group = startsGroup || previous == nullptr ? nullptr : previous->group();
  if (group == nullptr) group = new QButtonGroup(parent);
  // The number of buttons before adding is the new button's id, so ids count from 0 in template
  // order.
  group->addButton(radio, static_cast<int>(group->buttons().size()));
}

}  // namespace

QWidget* CreateTemplateControl(QWidget* parent, const res::ControlTemplate& control) {
  QWidget* w = MakeWidget(parent, control);
  platform::SetWindowId(w, control.id);
  SetWindowClassName(w, res::WindowClassOf(control.kind));
  if (auto* radio = qobject_cast<QRadioButton*>(w)) JoinRadioGroup(parent, radio, control.style & res::kGroup);
  // Recorded only after the join. Any earlier, a radio would find itself as its predecessor, and
  // every radio would end up in a group of its own.
  parent->setProperty(kLastControlProperty, QVariant::fromValue<QObject*>(w));
  const QFont font = parent->font();
  QRect place = platform::DialogRectToPixels(font, QRect(control.x, control.y, control.cx, control.cy));
  // A combo box's height in a template includes the dropped-down list, so the widget's own height
  // is used instead.
  if (control.kind == res::ControlKind::ComboBox) place.setHeight(w->sizeHint().height());  // the closed box
  w->setGeometry(place);
  if (control.style & res::kDisabled) w->setEnabled(false);
  // New children go on top; beneath the earlier ones keeps the first control on top.
  w->lower();
  // Set explicitly in both cases, because a child added to a parent that is already showing stays
  // hidden until told otherwise.
  w->setVisible(!(control.style & res::kHidden));
  return w;
}

// The order of the loop matters twice: it decides the stacking and which radios count as
// neighbours.
void BuildTemplateControls(QWidget* parent, const res::DialogTemplate& dialogTemplate) {
  for (const res::ControlTemplate& c : dialogTemplate.controls) CreateTemplateControl(parent, c);
}

// Uses the same conversion as the controls, so the client area and its contents scale alike with
// the font.
QSize TemplateClientSize(const QFont& font, const res::DialogTemplate& dialogTemplate) {
  return platform::DialogRectToPixels(font, QRect(0, 0, dialogTemplate.cx, dialogTemplate.cy)).size();
}

// The old control is deleted before this returns, so pointers to it must not be used afterwards;
// fetch the control again by its id. When null is returned, nothing has been changed or deleted.
QWidget* ReplaceControl(QWidget* old, QWidget* replacement) {
  if (old == nullptr || replacement == nullptr || old == replacement) return nullptr;
  QWidget* parent = old->parentWidget();
  // Changing the parent hides a widget, which is why its visibility is restored further down.
  replacement->setParent(parent);
  replacement->setGeometry(old->geometry());
  platform::SetWindowId(replacement, platform::WindowId(old));
  const QVariant cls = old->property(kClassProperty);
  // Carries the template's class over, so that WindowClassName answers as before whatever type the
  // replacement has.
  if (cls.isValid()) replacement->setProperty(kClassProperty, cls);
  replacement->setEnabled(old->isEnabled());
  replacement->setAttribute(Qt::WA_TransparentForMouseEvents, old->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Needs the old control still alive and under the same parent, so it comes after setParent and
  // before the delete.
  replacement->stackUnder(old);
  // Asks isHidden rather than isVisible: in a dialog not yet shown no child is visible, and every
  // replacement would be hidden for good.
  replacement->setVisible(!old->isHidden());
  delete old;
  return replacement;
}

// Top-level windows are tested first, so they give their caption whatever their type. List boxes
// and combo boxes that cannot be edited give an empty text, and a null widget does too.
std::string GetWindowText(const QWidget* w) {
  if (w == nullptr) return {};
  QString text;
  if (w->isWindow())
    text = w->windowTitle();
  else if (auto* label = qobject_cast<const QLabel*>(w))
    text = label->text();
  else if (auto* button = qobject_cast<const QAbstractButton*>(w))
    text = button->text();
  else if (auto* group = qobject_cast<const QGroupBox*>(w))
    text = group->title();
  else if (auto* line = qobject_cast<const QLineEdit*>(w))
    text = line->text();
  else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
    text = plain->toPlainText();
  else if (auto* rich = qobject_cast<const QTextEdit*>(w))
    text = rich->toPlainText();
  else if (auto* combo = qobject_cast<const QComboBox*>(w))
    text = combo->isEditable() ? combo->currentText() : QString();
  else if (qobject_cast<const QListWidget*>(w))
    text = QString();
  else
    text = w->windowTitle();
  return platform::ToCp1252(text);
}

// Follows the same order of types as GetWindowText. A list box or a combo box that cannot be
// edited ignores the call, so its selection stays as it was.
void SetWindowText(QWidget* w, std::string_view bytes) {
  if (w == nullptr) return;
  const QString text = platform::ToQString(bytes);
  if (w->isWindow())
    w->setWindowTitle(text);
  else if (auto* label = qobject_cast<QLabel*>(w))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(w))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(w))
    group->setTitle(text);
  else if (auto* line = qobject_cast<QLineEdit*>(w))
    line->setText(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    plain->setPlainText(text);
  else if (auto* rich = qobject_cast<QTextEdit*>(w))
    rich->setPlainText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->isEditable()) combo->setEditText(text);
  } else if (!qobject_cast<QListWidget*>(w))
    w->setWindowTitle(text);
}

// A class set on the control wins over its type and is put in upper case here, so "Edit" is
// reported as "EDIT". The type is consulted only when nothing was set.
std::string WindowClassName(const QWidget* w) {
  if (w == nullptr) return {};
  const QVariant v = w->property(kClassProperty);
  if (v.isValid()) return v.toString().toUpper().toStdString();
  if (qobject_cast<const QLabel*>(w)) return "STATIC";
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w)) return "BUTTON";
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
    return "EDIT";
  if (qobject_cast<const QListWidget*>(w)) return "LISTBOX";
  if (qobject_cast<const QComboBox*>(w)) return "COMBOBOX";
  return {};
}

void SetWindowClassName(QWidget* w, const char* name) {
  if (w) w->setProperty(kClassProperty, QString::fromLatin1(name));
}

void SetMaskedEntry(QLineEdit* edit, bool masked) {
  if (!edit) return;
  edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  // 42 is the character code of the asterisk. The style sheet may stay when masking is turned off,
  // since it matters only in password mode.
  if (masked) edit->setStyleSheet("lineedit-password-character: 42");
}

void SetListTabStops(QListWidget* list, int dialogUnits) {
  if (list == nullptr) return;
  const platform::DialogBaseUnits base = platform::BaseUnitsOf(list->font());
  // A horizontal dialog unit is a quarter of the font's base width: 32 units at a base width of 6
  // give 48 pixels. The lower limit of 1 keeps the delegate from dividing by zero.
  const qreal stop = std::max<qreal>(1, static_cast<qreal>(dialogUnits) * base.x / 4.0);
  // A delegate from an earlier call is reused, so repeated calls do not pile up delegates owned by
  // the list. The class has no Q_OBJECT, hence dynamic_cast.
  if (auto* d = dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
    d->SetStop(stop);
  else
    list->setItemDelegate(new TabStopDelegate(list, stop));
  // Changing the stop inside the delegate does not tell the view anything, so the rows have to be
  // repainted explicitly.
  list->viewport()->update();
}

}  // namespace ui
