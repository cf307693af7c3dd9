#include "platform/qt/ChildWindows.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/TopLevelWindows.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/WindowData.h"
#include "platform/qt/WindowLifetime.h"

namespace platform {
namespace {

std::string Names(const std::vector<QWidget*>& windows) {
  std::string out;
  for (QWidget* w : windows) out += w->objectName().toStdString();
  return out;
}

QWidget* Child(QWidget* parent, const char* name, int id = 0) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  if (id) SetWindowId(w, id);
  return w;
}

TEST(ChildWindows, IdsFindDirectChildren) {
  QWidget view;
  QWidget* a = Child(&view, "a", 6000);
  QWidget* b = Child(&view, "b", 6001);
  QWidget* inner = Child(b, "inner", 6002);
  Child(&view, "plain");
  EXPECT_EQ(WindowId(a), 6000);
  EXPECT_EQ(WindowId(&view), 0);
  EXPECT_EQ(FindChildWindow(&view, 6001), b);
  EXPECT_EQ(FindChildWindow(&view, 6002), nullptr);  // a grandchild is not a child
  EXPECT_EQ(FindChildWindow(b, 6002), inner);
  EXPECT_EQ(FindChildWindow(&view, 0), nullptr);     // windows without an id are not found
  SetWindowId(a, 6001);                              // two with one id: the topmost wins
  a->raise();
  EXPECT_EQ(FindChildWindow(&view, 6001), a);
}

TEST(ChildWindows, ShowHideMoveEnableKeepTheirOwnFlags) {
  QWidget parent;
  QWidget* w = Child(&parent, "w");
  w->setGeometry(10, 20, 30, 40);
  EXPECT_EQ(w->geometry(), QRect(10, 20, 30, 40));
  parent.setEnabled(false);
  EXPECT_FALSE(w->isEnabled());  // Qt's view
  EXPECT_TRUE(IsWindowEnabled(w));
  w->setEnabled(false);
  parent.setEnabled(true);
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_FALSE(w->isEnabled());
  parent.show();
  w->hide();
  EXPECT_FALSE(w->isVisible());
  w->show();
  EXPECT_TRUE(w->isVisible());
}

TEST(ChildWindows, StackingOperations) {
  struct Step {
    char window;
    char op;  // 't' top, 'b' bottom, 'm' top-most, 'n' not-top-most, or the sibling to go beneath
  };
  struct Case {
    std::vector<Step> steps;
    const char* topFirst;
  };
  // Created a, b, c, d: Qt stacks the newest on top.
  const Case cases[] = {
      {{}, "dcba"},
      {{{'a', 't'}}, "adcb"},
      {{{'d', 'b'}}, "cbad"},
      {{{'a', 'm'}, {'b', 'n'}}, "badc"},
      {{{'a', 'd'}}, "dacb"},   // a directly beneath d
      {{{'d', 'a'}}, "cbad"},   // d beneath a, the lowest
      {{{'c', 'c'}}, "dcba"},   // beneath itself: nothing changes
      // The order a page restores: images, then buttons, then questions, then text boxes on top.
      {{{'c', 'n'}, {'a', 't'}, {'d', 'm'}, {'b', 'm'}}, "bdac"},
  };
  for (const Case& c : cases) {
    QWidget parent;
    std::map<char, QWidget*> w;
    for (char name : std::string("abcd")) w[name] = Child(&parent, std::string(1, name).c_str());
    for (const Step& s : c.steps) {
      switch (s.op) {
        case 't': Restack(w[s.window], StackPlace::Top); break;
        case 'b': Restack(w[s.window], StackPlace::Bottom); break;
        case 'm': Restack(w[s.window], StackPlace::TopMost); break;
        case 'n': Restack(w[s.window], StackPlace::NotTopMost); break;
        default: RestackBeneath(w[s.window], w[s.op]);
      }
    }
    EXPECT_EQ(Names(ChildWindows(&parent)), c.topFirst) << c.topFirst;
  }
}

TEST(ChildWindows, DescendantsComeParentFirstTopmostFirstWithoutDialogsOrDisposed) {
  QWidget main;
  QWidget* a = Child(&main, "a");
  Child(a, "x");
  Child(a, "y");
  QWidget* b = Child(&main, "b");
  Child(b, "z");
  QDialog dialog(&main);  // owned by main, but a window of its own
  Child(&dialog, "q");
  QWidget* c = Child(&main, "c");
  Child(c, "w");
  EXPECT_EQ(Names(DescendantWindows(&main)), "cwbzayx");
  QPointer<QWidget> gone(b);
  DisposeWindow(b);
  EXPECT_EQ(Names(DescendantWindows(&main)), "cwayx");
  EXPECT_EQ(Names(ChildWindows(&main)), "ca");
}

// A window that notes every record it receives, in one shared log.
class Listener : public WindowBase<QWidget> {
 public:
  Listener(QWidget* parent, const char* name, std::string& log) : WindowBase<QWidget>(parent), log_(log) {
    setObjectName(QString::fromLatin1(name));
  }
  std::function<void()> onNotice;

 protected:
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override {
    log_ += objectName().toStdString() + "<" + (sender ? sender->objectName().toStdString() : "-") + ":" +
            std::to_string(kind) + (data.isEmpty() ? "" : "+") + " ";
    if (onNotice) onNotice();
    return kind == kLayoutChanged;
  }

 private:
  std::string& log_;
};

TEST(WindowData, TheLayoutNoticeReachesEveryDescendantSenderIncludedAtOnce) {
  std::string log;
  Listener main(nullptr, "main", log);
  SetMainWindow(&main);
  auto* view = new Listener(&main, "view", log);
  auto* button = new Listener(view, "button", log);
  auto* text = new Listener(view, "text", log);
  auto* bar = new Listener(&main, "bar", log);
  auto* plain = Child(bar, "plain");  // a window that does not listen still counts as reached
  (void)plain;
  QDialog dialog(&main);
  Listener inDialog(&dialog, "indialog", log);

  EXPECT_EQ(NotifyLayoutChanged(button), 5);
  EXPECT_EQ(log, "bar<button:1 view<button:1 text<button:1 button<button:1 ");

  // A window removed by an earlier listener during the round is skipped.
  log.clear();
  bar->onNotice = [&] { DisposeWindow(text); };
  EXPECT_EQ(NotifyLayoutChanged(button), 4);
  EXPECT_EQ(log, "bar<button:1 view<button:1 button<button:1 ");
  SetMainWindow(nullptr);
}

TEST(WindowData, RecordsOfOtherKindsAreSentButNotHandled) {
  std::string log;
  Listener view(nullptr, "view", log);
  Listener sender(nullptr, "s", log);
  EXPECT_TRUE(SendWindowData(&view, &sender, kLayoutChanged));
  EXPECT_FALSE(SendWindowData(&view, &sender, 2, QByteArray("abc")));
  QWidget plain;
  EXPECT_FALSE(SendWindowData(&plain, &sender, kLayoutChanged));
  EXPECT_FALSE(SendWindowData(nullptr, &sender, kLayoutChanged));
  EXPECT_EQ(log, "view<s:1 view<s:2+ ");
  // Without a main window the sender's own top-level window is the root.
  EXPECT_EQ(MainWindow(), nullptr);
  auto* child = new Listener(&view, "child", log);
  log.clear();
  EXPECT_EQ(NotifyLayoutChanged(child), 1);
  EXPECT_EQ(log, "child<child:1 ");
}

// The question the code without windows asks: a top-level window of exactly that title exists,
// hidden or shown; a child window of that title is no top-level window.
TEST(TopLevelWindows, ATitleIsFoundAmongTheTopLevelWindowsOnly) {
  InstallTopLevelTitleFinder();
  const std::string title = "Text Conversion";
  EXPECT_FALSE(TopLevelWindowTitled(title));
  QWidget host;
  host.setWindowTitle("Text Conversion - 1");
  auto* child = new QWidget(&host);
  child->setWindowTitle(QString::fromStdString(title));
  EXPECT_FALSE(TopLevelWindowTitled(title));
  {
    QWidget converter;
    converter.setWindowTitle(QString::fromStdString(title));
    EXPECT_TRUE(TopLevelWindowTitled(title));
    converter.show();
    EXPECT_TRUE(TopLevelWindowTitled(title));
    EXPECT_FALSE(TopLevelWindowTitled("Text"));
  }
  EXPECT_FALSE(TopLevelWindowTitled(title));
  SetTopLevelTitleFinder(nullptr);
  EXPECT_FALSE(TopLevelWindowTitled(title));
}

}  // namespace
}  // namespace platform
