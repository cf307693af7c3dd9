#include "platform/qt/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/qt/testing/EventLoop.h"

namespace platform {
namespace {

enum class Kind { OkCancel, Password, YesNo, Refusing, CustomDefault, NoButtons };

// The dialogs of the cases: a title, maybe an edit field, and buttons as the kind says.
class TestDialog : public QDialog {
 public:
  explicit TestDialog(Kind kind) : kind_(kind) {
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), this));
    if (kind != Kind::YesNo && kind != Kind::NoButtons) {
      layout->addWidget(new QLineEdit(QStringLiteral("read only"), this));
      qobject_cast<QLineEdit*>(layout->itemAt(1)->widget())->setReadOnly(true);
      edit = new QLineEdit(this);
      if (kind == Kind::Password) edit->setEchoMode(QLineEdit::Password);
      layout->addWidget(edit);
    }
    switch (kind) {
      case Kind::OkCancel:
      case Kind::Password:
      case Kind::Refusing: {
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(box);
        break;
      }
      case Kind::YesNo: {
        auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
        auto* no = new QPushButton(QStringLiteral("&No"), this);
        no->setDefault(true);
        connect(yes, &QPushButton::clicked, this, [this] { done(kIdYes); });
        connect(no, &QPushButton::clicked, this, [this] { done(kIdNo); });
        layout->addWidget(yes);
        layout->addWidget(no);
        break;
      }
      case Kind::CustomDefault: {
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        auto* login = new QPushButton(QStringLiteral("Log&in"), this);
        login->setDefault(true);
        connect(login, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(browse);
        layout->addWidget(login);
        break;
      }
      case Kind::NoButtons: break;
    }
  }
  void accept() override {
    // A dialog that checks its input before it closes.
    if (kind_ == Kind::Refusing && edit->text().isEmpty()) return;
    QDialog::accept();
  }
  QLineEdit* edit = nullptr;

 private:
  Kind kind_;
};

// Sets CORVANE_AUTO_ANSWER for one test and puts the test environment's value back afterwards.
class AutoAnswer {
 public:
  explicit AutoAnswer(const char* value) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) old_ = old;
    if (value)
      ::setenv("CORVANE_AUTO_ANSWER", value, 1);
    else
      ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }
  ~AutoAnswer() {
    if (old_)
      ::setenv("CORVANE_AUTO_ANSWER", old_->c_str(), 1);
    else
      ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }

 private:
  std::optional<std::string> old_;
};

// The dialog lines of what was written to standard error (Qt may add its own lines).
std::vector<std::string> DialogLines(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("dialog: ", 0) == 0) out.push_back(line);
  return out;
}

struct HeadlessCase {
  Kind kind;
  const char* answers;
  int result;
  std::vector<std::string> lines;
  const char* editText;  // what the edit field holds afterwards
};

TEST(Dialogs, HeadlessDialogsAnswerFromTheListOrWithTheirDefault) {
  const HeadlessCase cases[] = {
      {Kind::OkCancel, "ok", kIdOk, {"dialog: Login -> ok"}, ""},
      {Kind::OkCancel, "cancel", kIdCancel, {"dialog: Login -> cancel"}, ""},
      {Kind::OkCancel, "text=Anna Smith", kIdOk, {"dialog: Login -> text=Anna Smith"}, "Anna Smith"},
      {Kind::OkCancel, "default", kIdOk, {"dialog: Login -> ok"}, ""},
      {Kind::Password, "text=s3cret", kIdOk, {"dialog: Login -> text=(hidden)"}, "s3cret"},
      {Kind::YesNo, "yes", kIdYes, {"dialog: Login -> yes"}, nullptr},
      {Kind::YesNo, "default", kIdNo, {"dialog: Login -> no"}, nullptr},
      {Kind::CustomDefault, "default", kIdOk, {"dialog: Login -> default (Login)"}, ""},
      {Kind::NoButtons, "retry", kIdRetry, {"dialog: Login -> retry"}, nullptr},
      {Kind::NoButtons, "default", kIdOk, {"dialog: Login -> ok"}, nullptr},
      // Refused by the dialog's own check: the next answer follows, else it is cancelled.
      {Kind::Refusing, "ok,text=x", kIdOk, {"dialog: Login -> ok", "dialog: Login -> text=x"}, "x"},
      {Kind::Refusing, "default", kIdCancel, {"dialog: Login -> ok", "dialog: Login -> cancel"}, ""},
  };
  for (const HeadlessCase& c : cases) {
    SCOPED_TRACE(c.answers);
    AutoAnswer env(c.answers);
    TestDialog dialog(c.kind);
    ::testing::internal::CaptureStderr();
    const int result = RunModal(dialog);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(DialogLines(err), c.lines);
    EXPECT_EQ(err.find("s3cret"), std::string::npos);
    EXPECT_FALSE(dialog.isVisible());
    if (c.editText) {
      EXPECT_EQ(dialog.edit->text().toStdString(), c.editText);
    }
  }
}

TEST(Dialogs, DialogsAndMessageBoxesShareOneAnswerList) {
  AutoAnswer env("text=Anna,no");
  TestDialog dialog(Kind::OkCancel);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunModal(dialog), kIdOk);
  EXPECT_EQ(ShowMessageBox({"Confirm", "Save?", kMbYesNo, 0}), kIdNo);
  // Once the list has run out, the default answers.
  TestDialog second(Kind::YesNo);
  EXPECT_EQ(RunModal(second), kIdNo);
  ::testing::internal::GetCapturedStderr();
}

TEST(Dialogs, WaitLetsADialogThatEndsByItselfRunToItsEnd) {
  AutoAnswer env("wait,ok");
  TestDialog dialog(Kind::OkCancel);
  // The dialog ends itself with Retry once its work is done, as an automatic transfer does.
  bool shownWhileWaiting = false;
  QTimer::singleShot(0, &dialog, [&] {
    shownWhileWaiting = dialog.isVisible();
    dialog.done(kIdRetry);
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunModal(dialog), kIdRetry);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(shownWhileWaiting);
  EXPECT_EQ(DialogLines(err), std::vector<std::string>{"dialog: Login -> wait"});
  // The answer after "wait" is still there for the next one.
  TestDialog next(Kind::OkCancel);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunModal(next), kIdOk);
  EXPECT_EQ(DialogLines(::testing::internal::GetCapturedStderr()), std::vector<std::string>{"dialog: Login -> ok"});
}

TEST(Dialogs, WithAPersonTheDialogRunsModallyAndItsEndIsTheResult) {
  AutoAnswer env(nullptr);
  struct Case {
    std::function<void(QDialog&)> end;
    int result;
  };
  const Case cases[] = {
      {[](QDialog& d) { d.accept(); }, kIdOk},
      {[](QDialog& d) { d.reject(); }, kIdCancel},
      {[](QDialog& d) { d.done(kIdNo); }, kIdNo},
  };
  for (const Case& c : cases) {
    TestDialog dialog(Kind::OkCancel);
    bool wasShown = false;
    QTimer::singleShot(0, &dialog, [&] {
      wasShown = dialog.isVisible() && dialog.isModal();
      c.end(dialog);
    });
    EXPECT_EQ(RunModal(dialog), c.result);
    EXPECT_TRUE(wasShown);
  }
}

// A dialog over an owner that lies low on the screen, which unfolds its lower part while it
// shows (as a print dialog's "Options >>" does), moves up and stays whole on the screen's free
// area (as the screen tells it); one that grows past the right edge moves left. Its top stays on
// the screen.
TEST(Dialogs, ADialogThatGrowsStaysWholeOnTheScreen) {
  AutoAnswer env(nullptr);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  struct Case {
    const char* label;
    QSize grown;        // the unfolded part's size
    QPoint ownerAt;     // relative to the free area's bottom right corner
    bool movesUp, movesLeft;
  } const cases[] = {
      {"taller, owner at the bottom", QSize(100, 300), QPoint(-area.width() / 2 - 150, -150), true, false},
      {"wider, owner at the right", QSize(area.width() / 2, 20), QPoint(-300, -area.height() / 2 - 75), false, true},
      {"taller than the screen", QSize(100, area.height() * 2), QPoint(-area.width() / 2 - 150, -150), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.resize(300, 150);
    owner.move(area.bottomRight() + QPoint(1, 1) + c.ownerAt);
    owner.show();
    TestDialog dialog(Kind::OkCancel);
    dialog.setParent(&owner, dialog.windowFlags());
    auto* unfolded = new QWidget(&dialog);
    unfolded->setMinimumSize(c.grown);
    unfolded->hide();
    dialog.layout()->addWidget(unfolded);
    QRect before, after;
    QTimer::singleShot(0, &dialog, [&] {
      before = dialog.frameGeometry();
      // The layout grows the dialog, as it does when a button unfolds a part; the window's new
      // place and size reach the widget through the event loop.
      unfolded->show();
      const auto settled = [&] {
        const QRect now = dialog.frameGeometry();
        return now.size() != before.size() && (area.contains(now) || now.top() == area.top());
      };
      testing_support::RunUntil(settled, 10000);
      after = dialog.frameGeometry();
      dialog.reject();
    });
    EXPECT_EQ(RunModal(dialog), kIdCancel);
    ASSERT_TRUE(before.isValid());
    ASSERT_TRUE(after.isValid());
    ASSERT_TRUE(area.contains(before)) << "placed whole at first";
    EXPECT_GT(after.height() + after.width(), before.height() + before.width()) << "the dialog grew";
    EXPECT_GE(after.top(), area.top());
    EXPECT_GE(after.left(), area.left());
    if (after.height() <= area.height()) {
      EXPECT_LE(after.bottom(), area.bottom());
    } else {
      EXPECT_EQ(after.top(), area.top());
    }
    EXPECT_LE(after.right(), area.right());
    EXPECT_EQ(after.top() < before.top(), c.movesUp);
    EXPECT_EQ(after.left() < before.left(), c.movesLeft);
  }
}

// A busy cursor set around a step that asks something is lifted while the dialog waits, with a
// person and without one, and comes back as it was afterwards.
TEST(Dialogs, TheBusyCursorIsLiftedWhileADialogWaits) {
  for (const char* answers : {static_cast<const char*>(nullptr), "ok"}) {
    AutoAnswer env(answers);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    TestDialog dialog(Kind::OkCancel);
    std::optional<bool> busyWhileShown;
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [&] { busyWhileShown = QApplication::overrideCursor() != nullptr; });
    if (!answers) QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(dialog), kIdOk);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(busyWhileShown, std::optional<bool>(false)) << (answers ? answers : "person");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST(Dialogs, DialogUnitsForAKnownFont) {
  // DejaVu Sans Mono: every letter is 1233/2048 em wide, ascent 1901/2048 em, descent 483/2048 em.
  struct Case {
    int pixelSize;
    DialogBaseUnits base;  // 52 letters of 9.63 px = 501 px -> 10; 15 + 4 high
    QRect button;          // a 50 x 14 unit button at (7, 7)
  };
  const Case cases[] = {
      {16, {10, 19}, QRect(18, 17, 125, 33)},
      {20, {12, 24}, QRect(21, 21, 150, 42)},
  };
  for (const Case& c : cases) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(c.pixelSize);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Mono")) << "font package missing";
    const DialogBaseUnits base = BaseUnitsOf(font);
    EXPECT_EQ(base.x, c.base.x) << c.pixelSize;
    EXPECT_EQ(base.y, c.base.y) << c.pixelSize;
    EXPECT_EQ(DialogRectToPixels(font, QRect(7, 7, 50, 14)), c.button) << c.pixelSize;
  }
}

}  // namespace
}  // namespace platform
