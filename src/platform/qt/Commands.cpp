#include "platform/qt/Commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/qt/Convert.h"
#include "platform/qt/WindowLifetime.h"

namespace platform {
namespace {

// The accelerator table of one window; a child object of it.
class AcceleratorTable : public QObject {
  Q_OBJECT
 public:
  explicit AcceleratorTable(QWidget* window) : QObject(window) {}
  struct Entry {
    int id;
    bool focusFirst;
  };
  std::map<QKeyCombination, Entry, bool (*)(QKeyCombination, QKeyCombination)> keys{
      [](QKeyCombination a, QKeyCombination b) { return a.toCombined() < b.toCombined(); }};
};

// Sees every key press before the focused widget does, as accelerators are translated before a
// key reaches its window.
class AcceleratorFilter : public QObject {
 public:
  static void Install() {
    // Owned by the application object; a new application object gets a new filter.
    static QPointer<AcceleratorFilter> filter;
    if (filter || !qApp) return;
    filter = new AcceleratorFilter(qApp);
    qApp->installEventFilter(filter);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !object->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (auto* w = static_cast<QWidget*>(object); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
      auto* table = w->findChild<AcceleratorTable*>(QString(), Qt::FindDirectChildrenOnly);
      if (!table) continue;
      auto it = table->keys.find(pressed);
      if (it == table->keys.end()) continue;
      if (it->second.focusFirst && FocusTakes(object, *key)) return false;
      // Accepted, or Qt would offer the key to the parents as well.
      key->accept();
      SendCommand(w, it->second.id);
      return true;
    }
    return false;
  }

 private:
  using QObject::QObject;

  // Whether the widget the key is going to claims it (accepts the ShortcutOverride).
  static bool FocusTakes(QObject* receiver, const QKeyEvent& key) {
    QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                  static_cast<ushort>(key.count()));
    ask.ignore();
    QCoreApplication::sendEvent(receiver, &ask);
    return ask.isAccepted();
  }
};

// Which command an action sends, and to whom; a child object of the action.
class ActionCommand : public QObject {
  Q_OBJECT
 public:
  ActionCommand(QAction* action, QObject* window, int id) : QObject(action), window(window), id(id) {}
  QPointer<QObject> window;
  int id;
};

}  // namespace

CommandResult SendCommand(QObject* window, int id) {
  auto* target = dynamic_cast<CommandTarget*>(window);
  if (!target || IsDisposed(window)) return CommandResult::Unhandled;
  HandlerScope scope(window);
  return RouteCommand(*target, id);
}

void PostToWindow(QObject* window, std::function<void()> call) {
  if (!window) return;
  QPointer<QObject> guard(window);
  // Queued on the window itself: Qt drops the call with the window if it is deleted first.
  QMetaObject::invokeMethod(
      window,
      [guard, call = std::move(call)] {
        if (!guard || IsDisposed(guard)) return;
        HandlerScope scope(guard);
        call();
      },
      Qt::QueuedConnection);
}

void PostCommand(QObject* window, int id) {
  QPointer<QObject> guard(window);
  PostToWindow(window, [guard, id] { SendCommand(guard, id); });
}

void AddAccelerator(QWidget* window, QKeyCombination key, int id, bool focusFirst) {
  if (!window) return;
  AcceleratorFilter::Install();
  auto* table = window->findChild<AcceleratorTable*>(QString(), Qt::FindDirectChildrenOnly);
  if (!table) table = new AcceleratorTable(window);
  table->keys[key] = AcceleratorTable::Entry{id, focusFirst};
}

void ConnectCommand(QAbstractButton* control, QObject* window, int id) {
  if (!control || !window) return;
  QObject::connect(control, &QAbstractButton::clicked, window, [control, window, id] {
    HandlerScope scope(control);
    SendCommand(window, id);
  });
}

void ConnectCommand(QAction* action, QObject* window, int id) {
  if (!action || !window) return;
  auto* binding = new ActionCommand(action, window, id);
  QObject::connect(action, &QAction::triggered, window, [binding] { SendCommand(binding->window, binding->id); });
}

void UpdateCommandActions(QWidget* menu) {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    auto* binding = action->findChild<ActionCommand*>(QString(), Qt::FindDirectChildrenOnly);
    if (!binding) continue;
    auto* target = dynamic_cast<CommandTarget*>(binding->window.data());
    if (!target || IsDisposed(binding->window)) {
      action->setEnabled(false);
      continue;
    }
    const CommandState state = QueryCommand(*target, binding->id);
    action->setEnabled(state.Enabled() && state.Handled());
    if (state.Check()) {
      action->setCheckable(true);
      action->setChecked(*state.Check() == 1);
    }
    if (state.Text()) action->setText(ToQString(*state.Text()));
  }
}

}  // namespace platform

#include "Commands.moc"
