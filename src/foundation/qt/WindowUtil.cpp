#include "foundation/qt/WindowUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QColorDialog>
#include <QPushButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTableView>
#include <QPointer>
#include <QTreeView>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <set>
#include <vector>

#include "foundation/ByteReader.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/WindowData.h"
#include "platform/qt/WindowLifetime.h"

namespace {

constexpr char kListStyleProperty[] = "listExtendedStyle";
constexpr int kMinColumnWidth = 25;

std::vector<QWidget*> Children(QWidget* parent) {
  if (parent == nullptr) return {};
  return platform::ChildWindows(parent);
}

// The controls of a dialog in the order the dialog made them, which is the order groups run in.
std::vector<QWidget*> ControlsInOrder(QWidget* parent) {
  std::vector<QWidget*> out;
  if (parent == nullptr) return out;
  for (QObject* o : parent->children())
    if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isWindow() && !platform::IsDisposed(w))
      out.push_back(w);
  return out;
}

// The control and the following ones of its group.
std::vector<QWidget*> GroupOf(QWidget* control) {
  std::vector<QWidget*> out;
  if (control == nullptr) return out;
  out.push_back(control);
  std::vector<QWidget*> siblings = ControlsInOrder(control->parentWidget());
  auto it = std::find(siblings.begin(), siblings.end(), control);
  if (it == siblings.end()) return out;
  for (++it; it != siblings.end(); ++it) {
    if ((*it)->property(kGroupStartProperty).toBool()) break;
    out.push_back(*it);
  }
  return out;
}

QRect ScreenRect(const QWidget* window) {
  if (window->isWindow()) return window->frameGeometry();
  return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

QRect ScreenOf(const QWidget* window) {
  QScreen* s = window != nullptr ? window->screen() : nullptr;
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry() : QRect();
}

// Moves a window so that its screen rectangle starts at the global point.
void MoveTo(QWidget* window, QPoint global) {
  if (window->isWindow() || window->parentWidget() == nullptr)
    window->move(global);
  else
    window->move(window->parentWidget()->mapFromGlobal(global));
}

std::vector<int> SelectedRows(const QAbstractItemView* list) {
  std::set<int> rows;
  if (list == nullptr || list->selectionModel() == nullptr) return {};
  for (const QModelIndex& i : list->selectionModel()->selectedIndexes())
    if (!i.parent().isValid()) rows.insert(i.row());
  return {rows.begin(), rows.end()};
}

QHeaderView* HeaderOf(QAbstractItemView* list) {
  if (auto* tree = qobject_cast<QTreeView*>(list)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(list)) return table->horizontalHeader();
  return nullptr;
}

}  // namespace

void SetGroupStart(QWidget* control, bool start) {
  if (control != nullptr) control->setProperty(kGroupStartProperty, start);
}

void EnableChildren(QWidget* parent, int enable) {
  for (QWidget* w : Children(parent)) w->setEnabled(enable != 0);
}

void ShowChildren(QWidget* parent, int show) {
  for (QWidget* w : Children(parent)) w->setVisible(show == 1);
}

void EnableGroup(QWidget* control, int enable) {
  for (QWidget* w : GroupOf(control)) w->setEnabled(enable != 0);
}

void ShowGroup(QWidget* control, int showCommand) {
  for (QWidget* w : GroupOf(control)) w->setVisible(showCommand != 0);
}

void SendToChildren(QWidget* parent, uint32_t message, uint64_t wparam, int64_t lparam) {
  corvane::ByteWriter w;
  w.u64le(wparam);
  w.u64le(static_cast<uint64_t>(lparam));
  const QByteArray data(w.str().data(), static_cast<qsizetype>(w.size()));
  // Taken first: a child's handler may make or dispose windows, which then neither get the
  // message nor are touched after they are gone.
  std::vector<QPointer<QWidget>> children;
  for (QWidget* c : Children(parent)) children.emplace_back(c);
  for (const QPointer<QWidget>& c : children)
    if (!c.isNull()) platform::SendWindowData(c, parent, message, data);
}

bool WindowMessageParams(const QByteArray& data, uint64_t& wparam, int64_t& lparam) {
  corvane::ByteReader r(data.constData(), static_cast<size_t>(data.size()));
  const uint64_t w = r.u64le();
  const uint64_t l = r.u64le();
  if (!r.ok() || r.remaining() != 0) return false;
  wparam = w;
  lparam = static_cast<int64_t>(l);
  return true;
}

namespace {

// The part of the colour chooser where a person defines colours of their own: the spectrum, the
// brightness bar, the value fields with the swatch, and the button that stores the result.
bool IsCustomColorPart(const QWidget* w) {
  const QLatin1StringView name(w->metaObject()->className());
  if (name.endsWith(QLatin1StringView("QColorPicker")) || name.endsWith(QLatin1StringView("QColorLuminancePicker")) ||
      name.endsWith(QLatin1StringView("QColorShower")))
    return true;
  const auto* button = qobject_cast<const QPushButton*>(w);
  return button && button->text().remove(QLatin1Char('&')) == QLatin1StringView("Add to Custom Colors");
}

}  // namespace

platform::ColorRef PickColor(platform::ColorRef colour, int full) {
  QColorDialog dialog(platform::ToQColor(colour));
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (!full)
    for (QWidget* w : dialog.findChildren<QWidget*>())
      if (IsCustomColorPart(w)) w->hide();
  if (platform::RunModal(dialog) != platform::kIdOk) return colour;
  return platform::ToColorRef(dialog.selectedColor());
}

CRect CenteredRect(const QWidget* window, int32_t width, int32_t height) {
  if (window == nullptr) return CRect(0, 0, width, height);
  const QRect r = ScreenRect(window);
  return CRect(r.left() + (r.width() - width) / 2, r.top() + (r.height() - height) / 2, width, height);
}

void CenterWindowOnScreen(QWidget* window) {
  if (window == nullptr) return;
  const QRect screen = ScreenOf(window);
  const QRect r = ScreenRect(window);
  MoveTo(window, QPoint(screen.left() + (screen.width() - r.width()) / 2,
                        screen.top() + (screen.height() - r.height()) / 2));
}

void CenterWindowOver(QWidget* window, const QWidget* other) {
  if (window == nullptr || other == nullptr) return;
  const QRect screen = ScreenOf(window);
  const QRect r = ScreenRect(window);
  const QRect o = ScreenRect(other);
  int x = o.left() + (o.width() - r.width()) / 2;
  int y = o.top() + (o.height() - r.height()) / 2;
  x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - r.width()));
  y = std::max(screen.top(), std::min(y, screen.top() + screen.height() - r.height()));
  MoveTo(window, QPoint(x, y));
}

int GetScreenSize(int32_t& width, int32_t& height) {
  QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return 0;
  width = s->geometry().width();
  height = s->geometry().height();
  return 1;
}

void CountColorLevels(QImage::Format format, int& red, int& green, int& blue) {
  std::set<int> r, g, b;
  QImage pixel(1, 1, format);
  for (int grey = 0; grey < 256; ++grey) {
    pixel.setPixel(0, 0, qRgb(grey, grey, grey));
    const QRgb back = pixel.pixel(0, 0);
    r.insert(qRed(back));
    g.insert(qGreen(back));
    b.insert(qBlue(back));
  }
  red = static_cast<int>(r.size());
  green = static_cast<int>(g.size());
  blue = static_cast<int>(b.size());
}

int ColorDepthFor(int depth, QImage::Format format) {
  if (depth != 16) return depth;
  int r = 0, g = 0, b = 0;
  CountColorLevels(format, r, g, b);
  return g == 32 && b == 32 ? 15 : 16;
}

int GetColorDepth() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return 0;
  // A 16-bit display is driven with five, six and five bits.
  return ColorDepthFor(s->depth(), QImage::Format_RGB16);
}

namespace {
std::function<void(uint32_t)>& BeepHook() {
  static std::function<void(uint32_t)> hook;
  return hook;
}
}  // namespace

void Beep(uint32_t type) {
  if (BeepHook())
    BeepHook()(type);
  else
    QApplication::beep();
}

void SetBeepHook(std::function<void(uint32_t type)> hook) { BeepHook() = std::move(hook); }

void AutoSizeListColumns(QAbstractItemView* list, int lastColumn) {
  QHeaderView* header = list != nullptr ? HeaderOf(list) : nullptr;
  if (header == nullptr) return;
  list->setUpdatesEnabled(false);
  for (int col = 0; col <= lastColumn && col < header->count(); ++col) {
    const int content = std::max(list->sizeHintForColumn(col), kMinColumnWidth);
    header->resizeSection(col, std::max(content, header->sectionSizeHint(col)));
  }
  list->setUpdatesEnabled(true);
  list->viewport()->update();
}

uint32_t SetListExtendedStyle(QAbstractItemView* list, uint32_t style) {
  if (list == nullptr) return 0;
  const uint32_t previous = list->property(kListStyleProperty).toUInt();
  list->setProperty(kListStyleProperty, style);
  list->setSelectionBehavior((style & kListFullRowSelect) ? QAbstractItemView::SelectRows
                                                          : QAbstractItemView::SelectItems);
  if (auto* table = qobject_cast<QTableView*>(list)) table->setShowGrid((style & kListGridLines) != 0);
  return previous;
}

int GetSelectedCount(const QAbstractItemView* list) {
  std::vector<int> rows = SelectedRows(list);
  return rows.empty() ? 0 : rows.front() + 1;
}

int GetNextSelected(const QAbstractItemView* list, int& position) {
  const int current = position - 1;
  std::vector<int> rows = SelectedRows(list);
  auto next = std::upper_bound(rows.begin(), rows.end(), current);
  position = next == rows.end() ? 0 : *next + 1;
  return current;
}
