/*
 * Checks the confirmation dialog in two ways: built directly, so its controls and geometry can be
 * read without a modal loop, and run modally through PresentConfirmBox or AppConfirmBox. A modal
 * call blocks, so each such test creates an OnDialog first, whose timer then presses the button
 * from inside the loop. Stored answers live in the process-wide profile store and outlast a test,
 * so the tests that go through AppConfirmBox delete their section before they ask.
 */
#include "foundation/qt/ConfirmBoxDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <cstdlib>
#include <optional>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "platform/qt/Dialogs.h"
#include "platform/ProfileStore.h"

using namespace platform;

namespace {

QImage IconImage(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which).pixmap(32, 32).toImage();
}

class NoAutoAnswer {
 public:
  NoAutoAnswer() {
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // the variable is removed.
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }
  ~NoAutoAnswer() {
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    autoanswer::Reset();
    // Undoes InstallConfirmBoxPresenter, so a later test cannot open a real dialog with nobody
    // there to close it.
    confirm::SetPresenter(nullptr);
  }

 private:
  std::optional<std::string> saved_;
};

// Acts on the next confirmation dialog that opens, from inside its modal loop.
class OnDialog {
 public:
  // The timer polls, since the dialog does not exist yet when this object is made. Ticks that find
  // no confirmation dialog as the active modal widget do nothing and wait for the next one. The
  // lambda captures this, which holds because timer_ is a member and its connection ends with it.
  explicit OnDialog(std::function<void(CConfirmBoxDlg&)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, act] {
      auto* dlg = dynamic_cast<CConfirmBoxDlg*>(QApplication::activeModalWidget());
      if (dlg == nullptr) return;
      ++shown;
      // Stopped before acting, so an action that runs an event loop of its own cannot be called a
      // second time.
      timer_.stop();
      act(*dlg);
    });
    timer_.start(5);
  }
  int shown = 0;

 private:
  QTimer timer_;
};

}  // namespace

TEST(ConfirmBoxDlg, TypeZeroShowsExclamationAndOneOkButton) {
  CConfirmBoxDlg dlg(nullptr, {"Halvenworks", "Low colour depth.", confirm::TypeWithDefaultIcon(0), "ScreenColorDepth"});
  EXPECT_EQ(dlg.windowTitle(), "Halvenworks");
  ASSERT_EQ(dlg.Buttons().size(), 1);
  QPushButton* ok = dlg.Buttons().front();
  EXPECT_EQ(ok->text(), "O&K");
  EXPECT_EQ(ok->objectName(), "1");
  // Half of the 40 pixel button lies on each side of the dialog's middle.
  EXPECT_EQ(ok->geometry().left(), dlg.width() / 2 - 20);
  EXPECT_EQ(ok->size(), QSize(40, 25));
  QImage shown = dlg.IconControl()->pixmap().toImage();
  EXPECT_EQ(shown, IconImage(QStyle::SP_MessageBoxWarning));
  // Fails if the style draws both icons alike, in which case the equality above would prove
  // nothing.
  EXPECT_NE(shown, IconImage(QStyle::SP_MessageBoxCritical));
  EXPECT_FALSE(dlg.CheckBox()->isHidden());
  EXPECT_EQ(dlg.CheckBox()->text(), "Do not show this message again");
}

TEST(ConfirmBoxDlg, IconsFollowTheType) {
  struct Case { uint32_t type; QStyle::StandardPixmap icon; };
  const Case cases[] = {{kMbOk | kMbIconStop, QStyle::SP_MessageBoxCritical},
                        {kMbYesNo | kMbIconQuestion, QStyle::SP_MessageBoxQuestion},
                        {kMbOkCancel | kMbIconInformation, QStyle::SP_MessageBoxInformation}};
  for (const Case& c : cases) {
    CConfirmBoxDlg dlg(nullptr, {"Halvenworks", "Text", c.type, "Key"});
    EXPECT_EQ(dlg.IconControl()->pixmap().toImage(), IconImage(c.icon)) << c.type;
  }
}

TEST(ConfirmBoxDlg, LayoutFollowsTheMeasuredText) {
  const std::string lines[] = {"A single line of text", "Drag: First page of the chapter\nDrop: x",
                               "short\nA much longer second line of text\n"};
  for (const std::string& text : lines) {
    CConfirmBoxDlg dlg(nullptr, {"Halvenworks", text, kMbYesNoCancel | kMbIconQuestion, "Key"});
    QFontMetrics fm(dlg.TextControl()->font());
    int width = 0, height = 0;
    for (const std::string& line : confirm::SplitLines(text)) {
      // Each further line widens the box by at least 14 pixels, even when it is shorter. Lines
      // measuring 100 and 100 give 100, then max(100, 114) = 114; lines of 30 and 200 give 30,
      // then max(200, 44) = 200.
      width = std::max(fm.horizontalAdvance(QString::fromStdString(line)), width + 14);
      height += fm.lineSpacing();
    }
    const QRect t = dlg.TextControl()->geometry();
    EXPECT_EQ(t.width(), width) << text;
    EXPECT_EQ(t.height(), height) << text;
    EXPECT_GE(dlg.width(), t.right() + 1) << text;

    ASSERT_EQ(dlg.Buttons().size(), 3);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first free
    // row before the gap of 14.
    const int top = std::max(dlg.IconControl()->geometry().bottom(), t.bottom()) + 1 + 14;
    // Buttons of the widest caption's width (40 pixels at least), 8 apart, centred as a row.
    const QFontMetrics bm(dlg.font());
    const int w = std::max(40, bm.horizontalAdvance("Cancel") + 16);
    const int c = dlg.width() / 2;
    const int extra = w - 40;
    // With w = 60 and c = 150, extra is 20 and the left edges are 52, 120 and 188. They are 68
    // apart, a button and its gap of 8, and the row from 52 to 248 is centred on 150.
    const int lefts[] = {c - 68 - 3 * extra / 2, c - 20 - 3 * extra / 2 + extra, c + 28 - 3 * extra / 2 + 2 * extra};
    const char* texts[] = {"&Yes", "&No", "&Cancel"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dlg.Buttons()[i]->geometry(), QRect(lefts[i], top, w, 25)) << text << " " << i;
      EXPECT_EQ(dlg.Buttons()[i]->text(), texts[i]);
    }
    const QRect check = dlg.CheckBox()->geometry();
    EXPECT_EQ(check.top(), top + 25 + 10) << text;
    EXPECT_EQ(dlg.height(), check.bottom() + 1 + 4) << text;
  }
}

TEST(ConfirmBoxDlg, EmptyKeyHidesTheCheckBoxAndNeverTicks) {
  CConfirmBoxDlg dlg(nullptr, {"Halvenworks", "Question", kMbOkCancel | kMbIconQuestion, ""});
  EXPECT_TRUE(dlg.CheckBox()->isHidden());
  // A hidden check box can still be checked from code, so Ticked() has to answer false whatever
  // state the box itself is in.
  dlg.CheckBox()->setChecked(true);
  EXPECT_FALSE(dlg.Ticked());
}

TEST(ConfirmBoxDlg, ButtonsEscapeAndTick) {
  NoAutoAnswer env;
  struct Case { const char* button; bool tick; bool escape; int result; };
  // Buttons are found by object name, which is the decimal command id. The last case leaves by
  // reject(): the result is Cancel although a Yes/No box has no such button, and the tick is still
  // reported as it stood.
  const Case cases[] = {{"7", true, false, kIdNo}, {"6", false, false, kIdYes}, {"", true, true, kIdCancel}};
  for (const Case& c : cases) {
    OnDialog act([&](CConfirmBoxDlg& dlg) {
      dlg.CheckBox()->setChecked(c.tick);
      if (c.escape) dlg.reject();
      else dlg.findChild<QPushButton*>(c.button)->click();
    });
    confirm::Answer answer = PresentConfirmBox({"Halvenworks", "Save?", kMbYesNo | kMbIconQuestion, "HTMLPAGE"});
    EXPECT_EQ(answer.button, c.result);
    EXPECT_EQ(answer.ticked, c.tick);
    EXPECT_EQ(act.shown, 1);
  }
}

TEST(ConfirmBoxDlg, TickedAnswerIsNotAskedAgain) {
  NoAutoAnswer env;
  // An answer left under this key would be returned at once, and the first box would never open.
  ProfileStore::Instance().DeleteKey(AppProfileKey(confirm::kSection));
  InstallConfirmBoxPresenter();
  {
    OnDialog act([](CConfirmBoxDlg& dlg) {
      dlg.CheckBox()->setChecked(true);
      dlg.findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(AppConfirmBox(1, "Go to the next book?", kMbOkCancel | kMbIconQuestion, "BookAdvanceNext"), kIdCancel);
    EXPECT_EQ(act.shown, 1);
  }
  // What is stored is the id of the pressed button, and Cancel counts as an answer here because
  // this type has a Cancel button.
  EXPECT_EQ(GetProfileInt(confirm::kSection, "BookAdvanceNext", 0), kIdCancel);
  // No dialog opens now; the stored answer comes back at once.
  OnDialog unexpected([](CConfirmBoxDlg& dlg) { dlg.done(kIdOk); });
  // The key finds the stored answer although the first argument differs from the earlier call.
  // Should a box open after all, the handler closes it with OK, so the test fails instead of
  // hanging.
  EXPECT_EQ(AppConfirmBox(2, "Go to the next book?", kMbOkCancel | kMbIconQuestion, "BookAdvanceNext"), kIdCancel);
  EXPECT_EQ(unexpected.shown, 0);
}

TEST(ConfirmBoxDlg, IsASkinnedDialogWithItsControlsMovedForTheSkin) {
  for (bool skin : {false, true}) {
    // Declared before the dialog, so the skin state is in place when the dialog is built and
    // outlives it.
    dialog_testing::SkinLoaded loaded(skin);
    CConfirmBoxDlg dlg(nullptr, {"Halvenworks", "Delete the image?", kMbOkCancel | kMbIconQuestion, "ImageDeletion"});
    EXPECT_EQ(dlg.HasSkin(), skin);
    const QRect icon = platform::DialogRectToPixels(dlg.font(), QRect(7, 7, 20, 20));
    // The shift of 10 pixels each way is expected with and without a skin.
    EXPECT_EQ(dlg.IconControl()->pos(), icon.topLeft() + QPoint(10, 10));
    EXPECT_EQ(dlg.TextControl()->pos(), platform::DialogRectToPixels(dlg.font(), QRect(43, 7, 74, 23)).topLeft() +
                                            QPoint(10, 10));
    EXPECT_EQ(dlg.TextControl()->palette().color(QPalette::WindowText), QColor(Qt::white));
    if (skin) {
      const QImage shot = dlg.grab().toImage();
      EXPECT_EQ(shot.pixel(0, 0), g_BkgUL.Image().pixel(0, 0));
      EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() - 1), g_BkgLR.Image().pixel(40, 40));
    }
  }
}

TEST(ConfirmBoxDlg, TickedBoxClosedWithEscapeOrCloseBoxIsAskedAgain) {
  NoAutoAnswer env;
  InstallConfirmBoxPresenter();
  struct Case { uint32_t type; bool closeBox; };
  // Neither type has a Cancel button, so leaving by Escape or the close box picks none of the
  // offered answers and nothing may be stored, despite the tick.
  const Case cases[] = {
      {kMbYesNo | kMbIconQuestion, false}, {kMbYesNo | kMbIconQuestion, true},
      {kMbOk, false},                      {kMbOk, true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, as all four share one key and an earlier stored answer would suppress
    // the first box.
    ProfileStore::Instance().DeleteKey(AppProfileKey(confirm::kSection));
    {
      OnDialog act([&](CConfirmBoxDlg& dlg) {
        dlg.CheckBox()->setChecked(true);
        if (c.closeBox) dlg.close();
        else dlg.reject();
      });
      const int answer = AppConfirmBox(3, "Save the page as HTML?", c.type, "HTMLPAGE");
      EXPECT_EQ(act.shown, 1);
      EXPECT_NE(answer, kIdYes);
    }
    // Asked again: the box shows, and a No now is what comes back.
    OnDialog again([](CConfirmBoxDlg& dlg) { dlg.findChild<QPushButton*>(QString::number(dlg.Buttons().size() == 1 ? kIdOk : kIdNo))->click(); });
    const int second = AppConfirmBox(4, "Save the page as HTML?", c.type, "HTMLPAGE");
    EXPECT_EQ(again.shown, 1) << c.type << (c.closeBox ? " close box" : " escape");
    // The mask strips the icon bits before the comparison; the one-button box was answered with OK
    // instead of No.
    EXPECT_EQ(second, (c.type & kMbTypeMask) == kMbYesNo ? kIdNo : kIdOk);
  }
  confirm::SetPresenter(nullptr);
}
