// The page's timed actions stand still under every box, dialog and popup menu of the window layer,
// because each runs through the platform's one modal road, not because each was told to hold them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "storage/Action.h"
#include "storage/ActionTestSupport.h"
#include "storage/PageObjects.h"

namespace {

// Sets CORVANE_AUTO_ANSWER (or takes it away, so that a box waits for a person) for one test, and
// puts the test environment's value and presenter back afterwards.
class ModalHoldAnswers {
 public:
  explicit ModalHoldAnswers(const char* value) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) m_old = old;
    if (value)
      ::setenv("CORVANE_AUTO_ANSWER", value, 1);
    else
      ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::qt::InstallMessageBoxPresenter();
  }
  ~ModalHoldAnswers() {
    if (m_old)
      ::setenv("CORVANE_AUTO_ANSWER", m_old->c_str(), 1);
    else
      ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::SetMessageBoxPresenter(nullptr);
  }

 private:
  std::optional<std::string> m_old;
};

// A page's hidden Next at tick 1, ticked by hand from inside the modal loops.
struct ModalHoldNext {
  actiontest::RecordingView view;
  CImage owner{&view};
  CAction action;
  ModalHoldNext() {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
    action.m_nActionId = 258;
    action.m_nStartTick = 1;
  }
  actiontest::Log Tick(int n) {
    for (int i = 0; i < n; ++i) action.OnTick();
    return view.log;
  }
};

// What the test saw from inside the loop of the box or dialog on top.
struct Inside {
  bool reached = false;
  bool held = false;
  actiontest::Log log;
};

// Once the box or dialog on top is up (a person would read it now), ticks the page's action well
// past its start, then runs `then` with that box (by default closing it as Cancel would).
void WhenUp(ModalHoldNext& next, Inside& inside, std::function<void(QWidget*)> then = nullptr) {
  auto* poll = new QTimer(QCoreApplication::instance());
  QWidget* before = QApplication::activeModalWidget();
  QObject::connect(poll, &QTimer::timeout, [poll, before, &next, &inside, then] {
    // A popup menu is on top of any dialog while it is up.
    QWidget* top = QApplication::activePopupWidget();
    if (top == nullptr) top = QApplication::activeModalWidget();
    if (top == nullptr || top == before || !top->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    inside.reached = true;
    inside.held = CActionHold::IsHeld();
    inside.log = next.Tick(10);
    if (then)
      then(top);
    else if (auto* dialog = qobject_cast<QDialog*>(top))
      dialog->reject();
    else if (auto* menu = qobject_cast<QMenu*>(top))
      menu->close();
  });
  poll->start(5);
}

struct ModalRoad {
  const char* name;
  std::function<void()> run;  // opens the box or dialog and returns once it has gone
};

const std::vector<ModalRoad>& ModalRoads() {
  static const std::vector<ModalRoad> roads = {
      {"a message box",
       [] {
         platform::ShowMessageBox({"Halvenworks", "Some letters you typed cannot be recorded.",
                                   platform::kMbOkCancel | platform::kMbIconExclamation, 0});
       }},
      {"a dialog",
       [] {
         QDialog dialog;
         platform::RunModal(dialog);
       }},
      {"a dialog that ends by itself",
       [] {
         QDialog dialog;
         platform::RunSelfEndingModal(dialog);
       }},
      {"a file chooser",
       [] {
         QFileDialog chooser;
         chooser.setOption(QFileDialog::DontUseNativeDialog);
         platform::RunModal(chooser);
       }},
      {"a colour chooser",
       [] {
         QColorDialog chooser;
         chooser.setOption(QColorDialog::DontUseNativeDialog);
         platform::RunModal(chooser);
       }},
      {"a font chooser",
       [] {
         QFontDialog chooser;
         chooser.setOption(QFontDialog::DontUseNativeDialog);
         platform::RunModal(chooser);
       }},
      {"a page object's popup menu",
       [] {
         QMenu menu;
         menu.addAction(QStringLiteral("Copy to clipboard"));
         platform::RunMenu(menu, QPoint(20, 20));
       }},
  };
  return roads;
}

TEST(ModalHold, ThePagesTimedActionsStandStillUnderEveryBoxAndDialog) {
  ModalHoldAnswers person(nullptr);
  for (const ModalRoad& road : ModalRoads()) {
    SCOPED_TRACE(road.name);
    ModalHoldNext next;
    next.Tick(1);
    Inside inside;
    WhenUp(next, inside);
    road.run();
    ASSERT_TRUE(inside.reached) << "the box never came up";
    EXPECT_TRUE(inside.held);
    EXPECT_TRUE(inside.log.empty()) << "the page's Next acted under the box";
    EXPECT_FALSE(CActionHold::IsHeld());
    EXPECT_EQ(next.Tick(1), actiontest::Log{"view 32907"}) << "the count goes on where it stood";
  }
}

// Answered without a person, a dialog that ends by itself runs its own loop off screen ("wait"):
// it holds as it does on the screen.
TEST(ModalHold, ADialogAnsweredWithoutAPersonHoldsWhileItRuns) {
  ModalHoldAnswers answers("wait");
  ModalHoldNext next;
  next.Tick(1);
  Inside inside;
  QDialog dialog;
  QTimer::singleShot(50, &dialog, [&] {
    inside.reached = dialog.isVisible();
    inside.held = CActionHold::IsHeld();
    inside.log = next.Tick(10);
    dialog.accept();
  });
  EXPECT_EQ(platform::RunSelfEndingModal(dialog), platform::kIdOk);
  ASSERT_TRUE(inside.reached);
  EXPECT_TRUE(inside.held);
  EXPECT_TRUE(inside.log.empty());
  EXPECT_FALSE(CActionHold::IsHeld());
  EXPECT_EQ(next.Tick(1), actiontest::Log{"view 32907"});
}

// A box over a dialog: the page stays held while the dialog is still up after the box, and what
// an action handed over before the dialog opened (a posted command) waits for the last of them.
TEST(ModalHold, WhatWaitsForTheBoxesRunsWhenTheLastOneGoes) {
  ModalHoldAnswers person(nullptr);
  ModalHoldNext next;
  next.Tick(1);
  std::vector<std::string> ran;
  Inside inDialog, inBox;
  bool heldBetween = true;
  actiontest::Log betweenLog{"not reached"};
  QDialog dialog;
  WhenUp(next, inDialog, [&](QWidget* up) {
    CActionHold::WhenReleased([&] { ran.push_back("posted before the box"); });
    WhenUp(next, inBox, [](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); });
    platform::ShowMessageBox({"Halvenworks", "Test Complete", platform::kMbOk, 0});
    heldBetween = CActionHold::IsHeld();
    betweenLog = next.Tick(10);
    ran.push_back("box gone");
    qobject_cast<QDialog*>(up)->reject();
  });
  platform::RunModal(dialog);
  ASSERT_TRUE(inDialog.reached);
  ASSERT_TRUE(inBox.reached);
  EXPECT_TRUE(inDialog.held);
  EXPECT_TRUE(inBox.held);
  EXPECT_TRUE(inBox.log.empty());
  EXPECT_TRUE(heldBetween) << "the dialog is still up";
  EXPECT_TRUE(betweenLog.empty());
  EXPECT_EQ(ran, (std::vector<std::string>{"box gone", "posted before the box"}));
  EXPECT_FALSE(CActionHold::IsHeld());
  EXPECT_EQ(next.Tick(1), actiontest::Log{"view 32907"});
}

}  // namespace
