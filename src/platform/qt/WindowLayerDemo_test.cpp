// The window layer at work as a course page would use it, without a screen: a frame, a view, a
// document and an application along one command route; a first-page timer; page objects with ids
// and a stacking order; a button that posts the next-page command and one that closes the page
// under its own feet; keys refused by update handlers; the layout notice; drawing "now"; a stored
// colour and a single-byte title; a dialog answered from the list; and a screenshot that ends it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/qt/BackingImage.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Screenshot.h"
#include "platform/qt/WindowBase.h"
#include "testsupport/TestEnv.h"

namespace platform {
namespace {

constexpr int kFirstPageTimer = 1;
constexpr int kPageNext = 32907, kFileClose = 57602, kFileSave = 57603, kPreviewHtml = 34048, kHelp = 57670;
constexpr ColorRef kBackground = MakeColorRef(0x00, 0x80, 0xFF);  // stored as 0x00FF8000

using Log = std::vector<std::string>;

void SendClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void SendKey(QWidget* w, QKeyCombination key) {
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
  QApplication::sendEvent(w, &press);
}

// A button of a page: what it does when clicked is up to the page.
class ObjectButton : public WindowBase<QPushButton> {
 public:
  ObjectButton(QWidget* parent, const QString& text, Log& log) : WindowBase<QPushButton>(text, parent), log_(log) {}

 protected:
  bool OnWindowData(QWidget*, uint32_t kind, const QByteArray&) override {
    if (kind != kLayoutChanged) return false;
    log_.push_back(text().toStdString() + " heard the layout notice");
    return true;
  }

 private:
  Log& log_;
};

// An image object that draws a marker "now", outside any paint event.
class ImageObject : public WindowBase<QWidget> {
 public:
  explicit ImageObject(QWidget* parent) : WindowBase<QWidget>(parent), image_(this) {}
  void Mark() {
    image_.DrawNow([](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::red); });
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    image_.PaintTo(p, e->rect());
  }

 private:
  BackingImage image_;
};

class Document : public CommandTarget {
 public:
  explicit Document(Log& log) {
    MapCommand(kFileSave, [&log] { log.push_back("saved"); });
    MapUpdate(kFileSave, [](CommandState& s) { s.Enable(false); });  // courses are never written back
  }
};

class Application : public CommandTarget {
 public:
  explicit Application(Log& log) {
    MapCommand(kHelp, [&log] { log.push_back("help"); });
  }
};

class View : public WindowBase<QWidget>, public CommandTarget {
 public:
  View(QWidget* parent, Log& log) : WindowBase<QWidget>(parent), log_(log) {
    MapCommand(kPageNext, [this] { ShowPage(page_ + 1); });
    MapUpdate(kPageNext, [this](CommandState& s) { s.Enable(page_ >= 0 && page_ < 1); });
    MapCommand(kFileClose, [this] {
      objects_.clear();
      page_ = -1;
      log_.push_back("page closed");
    });
    MapCommand(kPreviewHtml, [this] { log_.push_back("preview"); });
    MapUpdate(kPreviewHtml, [](CommandState& s) { s.Enable(false); });
  }

  void Start() { SetTimer(kFirstPageTimer, 20); }
  int Page() const { return page_; }
  QWidget* Object(int id) const { return FindChildWindow(this, id); }

 protected:
  void OnTimer(int id) override {
    if (id != kFirstPageTimer) return;
    KillTimer(kFirstPageTimer);
    ShowPage(0);
  }

  bool OnWindowData(QWidget*, uint32_t kind, const QByteArray&) override {
    if (kind != kLayoutChanged || page_ < 0) return false;
    Restack();
    log_.push_back("view restacked");
    return true;
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), ToQColor(kBackground));
  }

 private:
  void ShowPage(int page) {
    objects_.clear();  // the old page's windows go (later, if one of them is still busy)
    page_ = page;
    const QFont font = this->font();
    auto* image = new ImageObject(this);
    image->setGeometry(DialogRectToPixels(font, QRect(4, 4, 40, 40)));
    SetWindowId(image, 6000);
    auto* next = new ObjectButton(this, QStringLiteral("Next"), log_);
    next->setGeometry(DialogRectToPixels(font, QRect(10, 50, 50, 14)));
    SetWindowId(next, 6001);
    QObject::connect(next, &QPushButton::clicked, this, [this] {
      log_.push_back("next clicked");
      PostCommand(this, kPageNext);  // as an action does: the page changes after this handler
      log_.push_back("next handler done");
    });
    auto* close = new ObjectButton(this, QStringLiteral("Close"), log_);
    close->setGeometry(DialogRectToPixels(font, QRect(70, 50, 50, 14)));
    SetWindowId(close, 6002);
    QObject::connect(close, &QPushButton::clicked, this, [this, close] {
      QPointer<QWidget> self(close);
      SendCommand(this, kFileClose);  // sent: the page is closed while this handler runs
      log_.push_back(self ? "close handler still there" : "close handler lost its window");
    });
    auto* text = new QLineEdit(this);
    text->setGeometry(DialogRectToPixels(font, QRect(4, 70, 100, 12)));
    SetWindowId(text, 6003);
    for (QWidget* w : std::initializer_list<QWidget*>{image, next, close, text}) {
      objects_.emplace_back(w);
      w->show();
    }
    Restack();
    image->Mark();
    window()->setWindowTitle(ToQString(page == 0 ? "Caf\xE9 \x93Intro\x94" : "Page 2"));
    log_.push_back("page " + std::to_string(page));
  }

  // Images at the bottom, then buttons, text boxes on top.
  void Restack() {
    for (int id : {6000, 6001, 6002, 6003}) Restack(id);
  }
  void Restack(int id) {
    if (QWidget* w = Object(id)) platform::Restack(w, StackPlace::TopMost);
  }

  Log& log_;
  int page_ = -1;
  std::vector<WindowPtr<QWidget>> objects_;
};

// The frame hands keys and menu commands to its view first.
class Frame : public WindowBase<QWidget>, public CommandTarget {
 public:
  View* view = nullptr;
  std::vector<CommandTarget*> Route() override { return view ? view->Route() : CommandTarget::Route(); }
};

TEST(WindowLayerDemo, APageSessionWithoutAScreen) {
  ::setenv("CORVANE_AUTO_ANSWER", "text=Visitor", 1);
  autoanswer::Reset();
  const std::string shot = testenv::MakeTempDir("demo") + "/frame.png";
  Log log;
  Application app(log);
  Document document(log);
  Frame frame;
  frame.resize(360, 240);
  auto* view = new View(&frame, log);
  view->setGeometry(0, 0, 360, 240);
  frame.view = view;
  view->SetNextTarget(&document);
  document.SetNextTarget(&frame);
  frame.SetNextTarget(&app);
  AddAccelerator(&frame, Qt::Key_F5, kPreviewHtml);
  AddAccelerator(&frame, Qt::CTRL | Qt::Key_S, kFileSave);
  AddAccelerator(&frame, Qt::Key_F1, kHelp);
  SetMainWindow(&frame);
  frame.show();
  view->Start();

  QPointer<QWidget> closeButton;
  std::string dialogAnswer;
  std::function<void()> stepC = [&] {
    log.push_back(closeButton ? "close button not yet deleted" : "close button deleted");
    QDialog login;
    login.setWindowTitle(QStringLiteral("Learner Login"));
    auto* name = new QLineEdit(&login);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &login);
    QObject::connect(box, &QDialogButtonBox::accepted, &login, &QDialog::accept);
    new QVBoxLayout(&login);
    login.layout()->addWidget(name);
    login.layout()->addWidget(box);
    const int result = RunModal(login);
    dialogAnswer = std::to_string(result) + ":" + name->text().toStdString();
    ::setenv("CORVANE_SCREENSHOT", shot.c_str(), 1);
    ::setenv("CORVANE_SCREENSHOT_MS", "0", 1);
    ScheduleScreenshot(&frame);
  };
  std::function<void()> stepB = [&] {
    SendClick(view->Object(6001));  // Next on the last page: refused by its update handler
    QWidget* button = view->Object(6001);
    button->resize(button->width() + 10, button->height());
    log.push_back("reached " + std::to_string(NotifyLayoutChanged(button)));
    closeButton = view->Object(6002);
    SendClick(closeButton);
    PostToWindow(&frame, stepC);
  };
  std::function<void()> stepA = [&] {
    QWidget* text = view->Object(6003);
    SendKey(text, Qt::Key_F5);
    SendKey(text, Qt::CTRL | Qt::Key_S);
    SendKey(text, Qt::Key_F1);
    SendClick(view->Object(6001));
    log.push_back("after the click");
    PostToWindow(&frame, stepB);
  };
  QTimer waitForFirstPage;
  QObject::connect(&waitForFirstPage, &QTimer::timeout, [&] {
    if (view->Page() != 0) return;
    waitForFirstPage.stop();
    stepA();
  });
  waitForFirstPage.start(1);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [] { QApplication::exit(3); });
  limit.start(20000);

  ::testing::internal::CaptureStderr();
  const int exitCode = QApplication::exec();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("CORVANE_SCREENSHOT");
  ::unsetenv("CORVANE_SCREENSHOT_MS");
  ::setenv("CORVANE_AUTO_ANSWER", "default", 1);
  autoanswer::Reset();
  SetMainWindow(nullptr);

  EXPECT_EQ(exitCode, 0);
  const Log expected = {
      "page 0",
      "help",  // F5 and Ctrl+S were refused by update handlers; F1 went all the way to the application
      "next clicked",
      "next handler done",
      "after the click",
      "page 1",  // the posted command ran after the click's handler
      "next clicked",
      "next handler done",  // and on the last page the posted command is refused: no "page 2"
      "view restacked",
      "Close heard the layout notice",
      "Next heard the layout notice",  // the sender hears its own notice
      "reached 5",
      "page closed",
      "close handler still there",
      "close button deleted",
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(dialogAnswer, "1:Visitor");
  EXPECT_NE(err.find("dialog: Learner Login -> text=Visitor"), std::string::npos) << err;
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Page 2"));

  QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(360, 240));
  EXPECT_EQ(picture.pixel(300, 200), qRgb(0x00, 0x80, 0xFF));
}

TEST(WindowLayerDemo, TheFirstPageHasTheSingleByteTitleAndItsObjectsInOrder) {
  Log log;
  Frame frame;
  auto* view = new View(&frame, log);
  frame.view = view;
  view->resize(360, 240);
  frame.show();
  view->Start();
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(20000);
  while (view->Page() != 0 && limit.isActive()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_EQ(view->Page(), 0);
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Caf\u00E9 \u201CIntro\u201D"));
  std::vector<int> ids;
  for (QWidget* w : ChildWindows(view)) ids.push_back(WindowId(w));
  EXPECT_EQ(ids, (std::vector<int>{6003, 6002, 6001, 6000}));
  // The marker drawn "now" is in the picture of the image object.
  const QImage image = view->Object(6000)->grab().toImage();
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace platform
