#include "platform/qt/Commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/testing/EventLoop.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/WindowLifetime.h"

namespace platform {
namespace {

using testing_support::RunUntil;

// A window that takes commands, with a log of what its handlers did.
class CommandWindow : public WindowBase<QWidget>, public CommandTarget {
 public:
  using WindowBase<QWidget>::WindowBase;
  std::string log;
  void Handle(int id, const std::string& name) {
    MapCommand(id, [this, name] { log += name + ";"; });
  }
  // Posts a marker behind everything posted so far and waits for it.
  void Drain() {
    bool reached = false;
    PostToWindow(this, [&reached] { reached = true; });
    ASSERT_TRUE(RunUntil([&] { return reached; }));
  }
};

constexpr int kOuter = 100, kPosted = 101, kSent = 102;

TEST(Commands, PostedCommandsRunAfterTheCurrentHandlerSentOnesAtOnce) {
  CommandWindow view;
  view.MapCommand(kOuter, [&] {
    view.log += "outer begins;";
    PostCommand(&view, kPosted);
    EXPECT_EQ(SendCommand(&view, kSent), CommandResult::Ran);
    view.log += "outer ends;";
  });
  view.Handle(kPosted, "posted");
  view.Handle(kSent, "sent");
  PostCommand(&view, kOuter);
  EXPECT_EQ(view.log, "");  // nothing runs before the event loop delivers it
  view.Drain();
  // The outer handler posted behind the first marker; a second marker lies behind that post.
  view.Drain();
  EXPECT_EQ(view.log, "outer begins;sent;outer ends;posted;");
}

TEST(Commands, DisabledPostedCommandsAreDroppedOnDelivery) {
  CommandWindow view;
  bool enabled = false;
  view.Handle(kPosted, "posted");
  view.MapUpdate(kPosted, [&](CommandState& s) { s.Enable(enabled); });
  PostCommand(&view, kPosted);
  view.Drain();
  EXPECT_EQ(view.log, "");
  // The state counts when the command arrives, not when it was posted.
  PostCommand(&view, kPosted);
  enabled = true;
  view.Drain();
  EXPECT_EQ(view.log, "posted;");
  EXPECT_EQ(SendCommand(&view, 999), CommandResult::Unhandled);
}

TEST(Commands, PostsToAWindowThatIsGoneDoNothing) {
  auto view = std::make_unique<CommandWindow>();
  int ran = 0;
  view->MapCommand(kPosted, [&] { ++ran; });
  PostCommand(view.get(), kPosted);
  PostToWindow(view.get(), [&] { ++ran; });
  view.reset();
  CommandWindow other;
  other.Drain();
  EXPECT_EQ(ran, 0);

  auto* disposed = new CommandWindow(&other);
  disposed->MapCommand(kPosted, [&] { ++ran; });
  PostCommand(disposed, kPosted);
  DisposeWindow(disposed);
  PostCommand(disposed, kPosted);
  EXPECT_EQ(SendCommand(disposed, kPosted), CommandResult::Unhandled);
  other.Drain();
  EXPECT_EQ(ran, 0);
}

// Sends a key press to a widget as the window system would deliver it; true when someone used it.
bool PressKey(QWidget* target, QKeyCombination key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
  press.setAccepted(false);
  return QApplication::sendEvent(target, &press) && press.isAccepted();
}

TEST(Commands, AcceleratorsSendTheirCommandUnlessDisabled) {
  constexpr int kF5 = 34048, kNextPane = 57680, kPrevPane = 57681;
  CommandWindow frame;
  auto* edit = new QLineEdit(&frame);
  bool f5Enabled = false;
  frame.Handle(kF5, "F5");
  frame.Handle(kNextPane, "F6");
  frame.Handle(kPrevPane, "Shift+F6");
  frame.MapUpdate(kF5, [&](CommandState& s) { s.Enable(f5Enabled); });
  AddAccelerator(&frame, Qt::Key_F5, kF5);
  AddAccelerator(&frame, Qt::Key_F6, kNextPane);
  AddAccelerator(&frame, Qt::SHIFT | Qt::Key_F6, kPrevPane);
  AddAccelerator(&frame, Qt::CTRL | Qt::Key_C, 57634);  // in the table, handled by nobody

  struct Case {
    QKeyCombination key;
    bool enableF5;
    const char* log;
  };
  const Case cases[] = {
      {Qt::Key_F5, false, ""},  // refused by its update handler
      {Qt::Key_F5, true, "F5;"},
      {Qt::Key_F6, false, "F6;"},
      {Qt::SHIFT | Qt::Key_F6, false, "Shift+F6;"},
      {Qt::CTRL | Qt::Key_C, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    frame.log.clear();
    edit->clear();
    f5Enabled = c.enableF5;
    // The key is used up by the table, so the focused edit field never sees it.
    EXPECT_TRUE(PressKey(edit, c.key));
    EXPECT_EQ(frame.log, c.log);
  }
  // Keys outside the table reach the edit field.
  EXPECT_TRUE(PressKey(edit, Qt::Key_A, QStringLiteral("a")));
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
  EXPECT_EQ(frame.log, "");
}

// A widget that claims the keys of claimed (accepts their ShortcutOverride) and logs the keys it
// is given.
class ClaimingWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<int> claimed;
  std::string log;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (std::find(claimed.begin(), claimed.end(), key) != claimed.end()) event->accept();
      return true;
    }
    return QWidget::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    log += QKeySequence(event->key()).toString().toStdString() + ";";
    event->accept();
  }
};

TEST(Commands, AcceleratorsOfferedToTheFocusFirstGoWhereTheFocusClaimsThem) {
  CommandWindow frame;
  auto* focus = new ClaimingWidget(&frame);
  frame.Handle(1, "first");
  frame.Handle(2, "plain");
  AddAccelerator(&frame, Qt::Key_F9, 1, true);
  AddAccelerator(&frame, Qt::Key_F8, 2);
  struct Case {
    QKeyCombination key;
    std::vector<int> claimed;
    const char* command;  // what the frame ran
    const char* widget;   // what the widget was given
  };
  const Case cases[] = {
      {Qt::Key_F9, {}, "first;", ""},                       // unclaimed: the window's key
      {Qt::Key_F9, {Qt::Key_F9}, "", "F9;"},                // claimed: the widget's
      {Qt::Key_F9, {Qt::Key_F8}, "first;", ""},             // another key claimed
      {Qt::Key_F8, {Qt::Key_F8}, "plain;", ""},             // a key not offered first stays the window's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    frame.log.clear();
    focus->log.clear();
    focus->claimed = c.claimed;
    EXPECT_TRUE(PressKey(focus, c.key));
    EXPECT_EQ(frame.log, c.command);
    EXPECT_EQ(focus->log, c.widget);
  }
}

TEST(Commands, InnerAcceleratorTablesComeFirstAndDialogsKeepTheirKeys) {
  CommandWindow frame;
  auto* view = new CommandWindow(&frame);
  auto* inner = new QLineEdit(view);
  frame.Handle(1, "frame");
  view->Handle(2, "view");
  AddAccelerator(&frame, Qt::Key_F9, 1);
  AddAccelerator(view, Qt::Key_F9, 2);
  AddAccelerator(&frame, Qt::Key_F8, 1);
  PressKey(inner, Qt::Key_F9);
  PressKey(inner, Qt::Key_F8);
  EXPECT_EQ(view->log, "view;");
  EXPECT_EQ(frame.log, "frame;");

  // A dialog is a window of its own: the frame's table does not apply inside it.
  QWidget dialog(&frame, Qt::Dialog);
  auto* field = new QLineEdit(&dialog);
  frame.log.clear();
  PressKey(field, Qt::Key_F8);
  EXPECT_EQ(frame.log, "");
}

TEST(Commands, ControlsAndMenuActionsSendCommandsThroughUpdateHandlers) {
  CommandWindow dialog;
  auto* button = new QPushButton("Next", &dialog);
  bool enabled = false;
  dialog.Handle(32907, "next");
  dialog.MapUpdate(32907, [&](CommandState& s) { s.Enable(enabled); });
  ConnectCommand(button, &dialog, 32907);
  button->click();
  EXPECT_EQ(dialog.log, "");
  enabled = true;
  button->click();
  EXPECT_EQ(dialog.log, "next;");

  QMenu menu;
  QAction* next = menu.addAction("Next");
  QAction* tips = menu.addAction("Show Tool Tips");
  QAction* none = menu.addAction("Nobody");
  ConnectCommand(next, &dialog, 32907);
  ConnectCommand(tips, &dialog, 32794);
  ConnectCommand(none, &dialog, 32771);
  dialog.Handle(32794, "tips");
  dialog.MapUpdate(32794, [](CommandState& s) {
    s.SetCheck(1);
    s.SetText("Show \x93Tool\x94 Tips");
  });
  enabled = false;
  UpdateCommandActions(&menu);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(tips->isEnabled());
  EXPECT_TRUE(tips->isChecked());
  EXPECT_EQ(tips->text(), QStringLiteral("Show \u201CTool\u201D Tips"));
  EXPECT_FALSE(none->isEnabled());  // nothing would run it
  enabled = true;
  UpdateCommandActions(&menu);
  EXPECT_TRUE(next->isEnabled());

  dialog.log.clear();
  tips->trigger();
  next->trigger();
  EXPECT_EQ(dialog.log, "tips;next;");
}

}  // namespace
}  // namespace platform
