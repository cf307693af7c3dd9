/*
 * Drives the edit field with synthetic key and focus changes and checks what its parent and its
 * palette show afterwards. Enter is sent directly to the field, while the command it causes
 * travels through the event queue, so the tests pump the queue before looking at the parent. The
 * colour test walks one field through on, read-only, disabled and reset, comparing with the
 * palette it started with. The focus test needs a shown, active window, because Qt gives focus to
 * widgets of the active window.
 */
#include "foundation/qt/AppEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/CommandTarget.h"
#include "platform/qt/Convert.h"

namespace {

void PressEnter(QWidget* w) {
  // sendEvent runs the field's handler before it returns, so anything seen right after it was done
  // without the queue.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(w, &press);
}

// A window with a command table that records what reaches it.
class Host : public QWidget, public platform::CommandTarget {
 public:
  Host() {
    MapCommandRange(1, 9999, [this](int id) { received.push_back(id); });
  }
  std::vector<int> received;
};

TEST(AppEditTest, EnterPostsTheCommandToTheParent) {
  struct Case {
    std::optional<int> set;
    std::vector<int> expected;
  };
  // An unset value leaves the default command 1; 0 must deliver nothing.
  const Case cases[] = {{std::nullopt, {1}}, {4711, {4711}}, {0, {}}};
  for (const Case& c : cases) {
    Host host;
    auto* edit = new CAppEdit(&host);
    if (c.set) edit->SetEnterCommand(*c.set);
    edit->setText("abc");
    PressEnter(edit);
    EXPECT_TRUE(host.received.empty()) << "posted, not sent";
    QApplication::processEvents();
    EXPECT_EQ(host.received, c.expected);
    EXPECT_EQ(edit->text(), "abc");
  }
}

TEST(AppEditTest, EnterNeverPressesTheDialogsDefaultButton) {
  QDialog dialog;
  auto* edit = new CAppEdit(&dialog);
  auto* other = new QPushButton("Other", &dialog);
  other->setDefault(true);
  int clicked = 0;
  QObject::connect(other, &QPushButton::clicked, [&] { ++clicked; });
  // With the command at 0 the field has to swallow the key: QDialog clicks its default button on
  // an Enter that reaches it, which would count in clicked.
  edit->SetEnterCommand(0);
  dialog.show();
  PressEnter(edit);
  QApplication::processEvents();
  EXPECT_EQ(clicked, 0);
  EXPECT_TRUE(dialog.isVisible());
  edit->SetEnterCommand(1);  // OK ends a dialog without a command table
  PressEnter(edit);
  QApplication::processEvents();
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(AppEditTest, CustomColoursOnlyWhileEditableAndEnabled) {
  QWidget parent;
  auto* edit = new CAppEdit(&parent);
  const QColor base = edit->palette().color(QPalette::Active, QPalette::Base);
  const platform::ColorRef red = platform::MakeColorRef(200, 0, 0), yellow = platform::MakeColorRef(255, 255, 0);
  edit->SetBackgroundColor(yellow);
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), base) << "colours off";
  // The yellow stored above shows up now too, since the switch passed here governs both colours.
  edit->SetTextColor(red, 1);
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), platform::ToQColor(red));
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), platform::ToQColor(yellow));
  edit->setReadOnly(true);
  EXPECT_FALSE(edit->ShowsCustomColours());
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), base);
  edit->setReadOnly(false);
  edit->setEnabled(false);
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), base);
  edit->setEnabled(true);
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), platform::ToQColor(yellow));
  edit->ResetFont();
  EXPECT_FALSE(edit->CustomColoursOn());
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), base);
}

TEST(AppEditTest, FontRoundTripAndRaisedBorderWhileFocused) {
  QWidget parent;
  auto* edit = new CAppEdit(&parent);
  LogFont font;
  font.lfHeight = -17;
  font.lfWeight = 700;
  font.lfItalic = 1;
  edit->SetLogFont(font);
  LogFont back;
  edit->GetLogFont(&back);
  EXPECT_EQ(back.lfHeight, -17);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfItalic, 1);

  auto* other = new QLineEdit(&parent);
  other->move(0, 40);
  parent.show();
  parent.activateWindow();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(edit->ShowsRaisedBorder());
  edit->setFocus();
  QApplication::processEvents();
  // Without real focus the border check below would say nothing about the field, so the test stops
  // here.
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_TRUE(edit->ShowsRaisedBorder());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(edit->ShowsRaisedBorder());
}

}  // namespace
