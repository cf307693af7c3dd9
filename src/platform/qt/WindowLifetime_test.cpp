#include "platform/qt/WindowLifetime.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "platform/qt/WindowBase.h"

namespace platform {
namespace {

using testing_support::RunUntil;

constexpr int kClosePage = 57602;

// A page object: a button whose click handler may end up closing the page that owns it.
class PageButton : public WindowBase<QPushButton>, public CommandTarget {
 public:
  explicit PageButton(QWidget* parent) : WindowBase<QPushButton>(parent) {
    connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
  }
  std::function<void()> onClick;
  // Kept outside the button, which is gone once a test looks.
  static inline int clicksFinished = 0;
  static inline std::function<void()> afterHandler;

 private:
  void OnClicked() {
    if (onClick) onClick();
    // Still this object's own code, after the page may have gone: it must still be there.
    if (afterHandler) afterHandler();
    ++clicksFinished;
  }
};

void SendClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Clicks as a person would: press and release through the window's own event handling, from
// the event loop; waits until the click handler has returned.
void Click(PageButton* w) {
  QTimer::singleShot(0, w, [w] { SendClick(w); });
  const int before = PageButton::clicksFinished;
  ASSERT_TRUE(RunUntil([&] { return PageButton::clicksFinished > before; }));
}

struct View : WindowBase<QWidget>, CommandTarget {
  View() { MapCommand(kClosePage, [this] { page.reset(); }); }
  WindowPtr<QWidget> page;
};

TEST(WindowLifetime, AWindowClosedFromItsOwnHandlerIsDeletedLaterAndHearsNothingMore) {
  View view;
  view.resize(200, 100);
  view.page.reset(new QWidget(&view));
  auto* button = new PageButton(view.page.get());
  button->resize(80, 30);
  SetWindowId(button, 6000);
  QPointer<PageButton> alive(button);
  int commandsRun = 0;
  button->MapCommand(1, [&] { ++commandsRun; });
  button->onClick = [&] {
    PostCommand(button, 1);  // queued before the page goes
    EXPECT_EQ(SendCommand(&view, kClosePage), CommandResult::Ran);  // the page is gone...
    EXPECT_TRUE(alive);                                              // ...but the button is not
    EXPECT_TRUE(IsDisposed(button));
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(FindChildWindow(view.page ? view.page.get() : nullptr, 6000), nullptr);
    PostCommand(button, 1);  // queued after
  };
  bool stillThere = false;
  PageButton::afterHandler = [&] { stillThere = !alive.isNull(); };
  Click(button);
  PageButton::afterHandler = nullptr;
  EXPECT_TRUE(stillThere);
  ASSERT_TRUE(RunUntil([&] { return alive.isNull(); }));
  // Neither the command posted before nor the one posted after reached the button.
  EXPECT_EQ(commandsRun, 0);
}

TEST(WindowLifetime, ClosedWhileItsHandlerWaitsInANestedLoop) {
  // The button's handler waits in a modal loop; a timer closes the page meanwhile. A plain
  // deleteLater would delete the button inside that loop, under the handler's feet.
  View view;
  view.page.reset(new QWidget(&view));
  auto* button = new PageButton(view.page.get());
  QPointer<PageButton> alive(button);
  int commandsRun = 0;
  button->MapCommand(1, [&] { ++commandsRun; });
  bool survivedLoop = false;
  button->onClick = [&] {
    QTimer::singleShot(0, &view, [&] { SendCommand(&view, kClosePage); });
    PostCommand(button, 1);
    RunUntil([&] { return view.page == nullptr; });
    // Give the loop more turns in which a premature deletion would happen.
    bool turned = false;
    QTimer::singleShot(20, &view, [&] { turned = true; });
    RunUntil([&] { return turned; });
    survivedLoop = !alive.isNull();
  };
  Click(button);
  EXPECT_TRUE(survivedLoop);
  EXPECT_EQ(commandsRun, 0);
  ASSERT_TRUE(RunUntil([&] { return alive.isNull(); }));
}

TEST(WindowLifetime, DisposingAParentWaitsForAChildsHandler) {
  QWidget view;
  auto* page = new QWidget(&view);
  auto* child = new QWidget(page);
  QPointer<QWidget> pageAlive(page);
  {
    HandlerScope running(child);
    DisposeWindow(page);
    EXPECT_TRUE(IsDisposed(child));
    RunUntil([] { return false; }, 30);
    EXPECT_TRUE(pageAlive);
  }
  EXPECT_TRUE(RunUntil([&] { return pageAlive.isNull(); }));

  // Nothing running: deleted at the next turn of the loop, never at once.
  auto* idle = new QWidget(&view);
  QPointer<QWidget> idleAlive(idle);
  DisposeWindow(idle);
  DisposeWindow(idle);  // twice is harmless
  EXPECT_TRUE(idleAlive);
  EXPECT_TRUE(RunUntil([&] { return idleAlive.isNull(); }));
}

}  // namespace
}  // namespace platform
