#include "questions/qt/ChoiceQuestionWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/qt/ObjectTracker.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "resources/DialogTemplates.h"
#include "richtext/qt/TrackingButton.h"
#include "storage/NavObj.h"
#include "storage/qt/PageOnWindowTestView.h"

namespace questions {
namespace {

class ChoicePageView : public CPageOnWindowTestView {
 public:
  ChoicePageView() : CPageOnWindowTestView(InstallChoiceQuestionWindows) {}
};

CMCQuestionPage& ChoicePageOf(CQuestionBase& host) {
  auto* page = dynamic_cast<CMCQuestionPage*>(host.GetChild());
  EXPECT_NE(page, nullptr);
  return *page;
}

TEST(ChoiceQuestionWindow, TwoOrderedPressesDisableTheirButtonsInTheView) {
  ChoicePageView view;
  CQuestionBase* host = view.page->InsertQuestionObject(kQuestionOrdered, 0);
  ASSERT_NE(host, nullptr);
  CMCQuestionPage& page = ChoicePageOf(*host);
  ASSERT_NE(page.GetWindow(), nullptr);
  CMCQuestionData& q = page.Question();
  q.m_nRandomized = 0;
  q.m_nColumns = 2;
  q.m_nRetries = 1;
  q.m_nAnswerCount = 4;
  const char* texts[] = {"First", "Second", "Third", "Fourth"};
  for (int i = 0; i < 4; ++i) q.m_answers[i].SetText(texts[i]);
  page.UpdateDataChunk(1);
  host->GetDataChunk().SetInt(2, 300);
  host->GetDataChunk().SetInt(3, 100);
  host->UpdateDataChunk(0);
  host->ShowWindow(SW_SHOW);
  view.Widget().show();
  auto* window = dynamic_cast<CChoiceQuestionWindow*>(page.GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), QRect(10, 10, 280, 80));
  // Four answers in two columns of two rows, the rest hidden.
  EXPECT_EQ(window->Button(0)->geometry(), QRect(0, 0, 137, 37));
  EXPECT_EQ(window->Button(3)->geometry(), QRect(142, 42, 137, 37));
  EXPECT_TRUE(window->Button(4)->isHidden());
  EXPECT_EQ(window->Button(1)->GetWindowText(), "Second");
  window->Button(0)->click();
  window->Button(1)->click();
  QApplication::processEvents();
  const QImage shot = view.Widget().grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_FALSE(window->Button(0)->isEnabled());
  EXPECT_FALSE(window->Button(1)->isEnabled());
  EXPECT_TRUE(window->Button(2)->isEnabled());
  EXPECT_TRUE(window->Button(3)->isEnabled());
  EXPECT_EQ(page.SequencePosition(), 2);
  // A pressed button is drawn differently from how it was before the press.
  const QRect cell = window->Button(0)->geometry().translated(window->mapTo(&view.Widget(), QPoint(0, 0)));
  window->Button(0)->setEnabled(true);
  const QImage enabled = view.Widget().grab().toImage().copy(cell);
  EXPECT_NE(shot.copy(cell), enabled);
}

// The real message box in its own modal loop, with nobody answering in advance: the page's
// timers keep running while it is up, as they do for a learner.
class RealMessageBoxes {
 public:
  RealMessageBoxes() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::qt::InstallMessageBoxPresenter();
  }
  ~RealMessageBoxes() {
    platform::SetMessageBoxPresenter(nullptr);
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    platform::autoanswer::Reset();
  }
  RealMessageBoxes(const RealMessageBoxes&) = delete;
  RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Runs the event loop until the condition holds; false after a generous bound (a lock-up).
template <class Condition>
bool PumpChoiceEventsUntil(Condition condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A learner reads the retry box slowly: it stays up well past the sequence timer's first turns,
// under which the wrong press's action sequence stands still, as every timed action of the page
// does under a box. The question must open again for the next attempt all the same.
// The view of a page that may be inside a running test.
class ChoiceTestView : public ChoicePageView {
 public:
  explicit ChoiceTestView(bool running) : m_running(running) {}
  BOOL IsTestRunning() const override { return m_running ? 1 : 0; }

 private:
  bool m_running;
};

TEST(ChoiceQuestionWindow, OrderedRetryOpensTheAnswersAgainAfterASlowlyReadBox) {
  RealMessageBoxes real;
  for (const bool inTest : {false, true}) {
    SCOPED_TRACE(inTest ? "inside a test" : "outside a test");
    ChoiceTestView view(inTest);
    CQuestionBase* host = view.page->InsertQuestionObject(kQuestionOrdered, 0);
    ASSERT_NE(host, nullptr);
    CMCQuestionPage& page = ChoicePageOf(*host);
    CMCQuestionData& q = page.Question();
    q.m_nRandomized = 0;
    q.m_nRetries = 2;
    q.m_nAnswerCount = 3;
    const char* texts[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
      q.m_answers[i].SetText(texts[i]);
      q.m_answers[i].m_nPoints = 1;
    }
    page.UpdateDataChunk(1);
    host->UpdateDataChunk(0);
    host->ShowWindow(SW_SHOW);
    view.Widget().show();
    auto* window = dynamic_cast<CChoiceQuestionWindow*>(page.GetWindow());
    ASSERT_NE(window, nullptr);

    QString boxText;
    bool sequenceHeldUnderTheBox = false;
    QTimer reader;
    QElapsedTimer up;
    QObject::connect(&reader, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (!up.isValid()) up.start();
      if (up.elapsed() < 500) return;
      reader.stop();
      boxText = box->text();
      sequenceHeldUnderTheBox = window->IsRunning(CMCQuestionPage::kSequenceTimer);
      box->button(QMessageBox::Ok)->click();
    });
    reader.start(10);
    window->Button(1)->click();  // "Two" before "One": wrong, with tries left
    reader.stop();
    EXPECT_TRUE(sequenceHeldUnderTheBox);
    EXPECT_EQ(boxText.toStdString(), CMCQuestionPage::kRetryText);

    const bool reopened = PumpChoiceEventsUntil([&] {
      for (int k = 0; k < 3; ++k)
        if (!window->IsButtonEnabled(k)) return false;
      return true;
    });
    EXPECT_TRUE(reopened) << "the answers stay locked after the retry box";
    EXPECT_EQ(page.SequencePosition(), 0);
    // The next attempt in the right order answers the question.
    for (int k = 0; k < 3; ++k) window->Button(k)->click();
    QApplication::processEvents();
    EXPECT_EQ(page.SequencePosition(), 3);
    EXPECT_TRUE(page.Result().IsDone());
  }
}

// During a test a question closes with the learner's answer: every button greys, but the chosen
// one must still be told apart. Its caption keeps dark ink; the others show only the greyed
// caption's light and mid tones.
class TestRunningChoiceView : public ChoicePageView {
 public:
  BOOL IsTestRunning() const override { return 1; }
};

int DarkInk(const QImage& picture) {
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 32) ++dark;
  return dark;
}

TEST(ChoiceQuestionWindow, TheChosenAnswerStaysReadableWhenATestClosesTheQuestion) {
  const struct {
    int32_t kind;
    int chosen;
  } cases[] = {{kQuestionMultipleChoice, 1}, {kQuestionMultipleChoice, 2}, {kQuestionTrueFalse, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", answer " << c.chosen);
    // The book keeps the result while the page is away; it outlives the page.
    CNavObjBase book(nullptr, 7);
    TestRunningChoiceView view;
    CQuestionBase* host = view.page->InsertQuestionObject(c.kind, 0);
    ASSERT_NE(host, nullptr);
    CMCQuestionPage& page = ChoicePageOf(*host);
    page.SetBook(&book);
    CMCQuestionData& q = page.Question();
    q.m_nRandomized = 0;
    q.m_nColumns = 1;
    q.m_nRetries = 0;
    const int count = c.kind == kQuestionTrueFalse ? 2 : 3;
    q.m_nAnswerCount = count;
    const char* texts[] = {"Paris", "Lyon", "Nice"};
    for (int i = 0; i < count; ++i) {
      q.m_answers[i].SetText(texts[i]);
      q.m_answers[i].m_nType = i == 0 ? kAnswerCorrect : kAnswerIncorrect;
    }
    page.UpdateDataChunk(1);
    host->GetDataChunk().SetInt(2, 300);
    host->GetDataChunk().SetInt(3, 160);
    host->UpdateDataChunk(0);
    host->ShowWindow(SW_SHOW);
    view.Widget().show();
    auto* window = dynamic_cast<CChoiceQuestionWindow*>(page.GetWindow());
    ASSERT_NE(window, nullptr);
    auto cell = [&](int k) { return window->Button(k)->geometry().translated(window->mapTo(&view.Widget(), QPoint(0, 0))); };
    window->Button(c.chosen)->click();
    QApplication::processEvents();
    for (int k = 0; k < count; ++k) ASSERT_FALSE(window->Button(k)->isEnabled()) << k;
    // As answered, then loaded again as a page shown anew loads it.
    for (const char* when : {"answered", "loaded again"}) {
      SCOPED_TRACE(when);
      if (std::string(when) == "loaded again") {
        host->UpdateDataChunk(0);
        QApplication::processEvents();
        for (int k = 0; k < count; ++k) ASSERT_FALSE(window->Button(k)->isEnabled()) << k;
      }
      const QImage shot = view.Widget().grab().toImage();
      for (int k = 0; k < count; ++k) {
        const int dark = DarkInk(shot.copy(cell(k)).copy(4, 4, cell(k).width() - 8, cell(k).height() - 8));
        if (k == c.chosen)
          EXPECT_GT(dark, 10) << "the chosen answer " << texts[k] << " shows no caption";
        else
          EXPECT_EQ(dark, 0) << "the answer " << texts[k] << " looks chosen";
      }
    }
  }
}

TEST(ChoiceQuestionWindow, HostFramesPaintTheirEdges) {
  struct Row {
    int32_t border;
    QRgb topLeft;
  };
  for (const Row& r : {Row{1, qRgb(0, 0, 0)}, Row{2, QApplication::palette().color(QPalette::Light).rgb()}}) {
    ChoicePageView view;
    CQuestionBase* host = view.page->InsertQuestionObject(kQuestionMultipleChoice, 0);
    ASSERT_NE(host, nullptr);
    host->GetDataChunk().SetInt(13001, r.border);
    host->UpdateDataChunk(0);
    host->ShowWindow(SW_SHOW);
    view.Widget().show();
    auto* widget = dynamic_cast<CQtPageWindow*>(host->GetPageWindow())->Widget();
    const QImage image = widget->grab().toImage();
    EXPECT_EQ(image.pixel(0, 0), r.topLeft) << r.border;
  }
}

TEST(ChoiceQuestionWindow, AnswerButtonsComeFromTheTemplate) {
  const res::DialogTemplate* t = res::FindDialogTemplate(res::IDD_MC_ANSWERS);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->cx, 360);
  EXPECT_EQ(t->cy, 126);
  ASSERT_EQ(t->controls.size(), 24u);
  ChoicePageView view;
  CQuestionBase* host = view.page->InsertQuestionObject(kQuestionMultipleChoice, 0);
  ASSERT_NE(host, nullptr);
  auto* window = dynamic_cast<CChoiceQuestionWindow*>(ChoicePageOf(*host).GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTemplateId(), 138u);
  const std::array<int32_t, 24> ids = {553, 585, 649, 625, 563, 594, 654, 634, 575, 606, 660, 638,
                                       617, 643, 664, 667, 671, 676, 681, 685, 689, 692, 695, 698};
  for (size_t k = 0; k < ids.size(); ++k) {
    const res::ControlTemplate& c = t->controls[k];
    EXPECT_EQ(c.kind, res::ControlKind::PushButton) << k;
    EXPECT_EQ(c.id, ids[k]) << k;
    EXPECT_EQ(c.cx, 118) << k;
    EXPECT_EQ(c.cy, 14) << k;
    // Three columns of eight.
    EXPECT_EQ(c.x, t->controls[8 * (k / 8)].x) << k;
    EXPECT_EQ(c.y, t->controls[k % 8].y) << k;
    if (k % 8 != 0) {
      EXPECT_GT(c.y, t->controls[k - 1].y) << k;
    }
    if (k >= 8) {
      EXPECT_GT(c.x, t->controls[k - 8].x) << k;
    }
    // The window's button at position k is the template's control, made an answer button.
    richtext::CTrackingButton* button = window->Button(static_cast<int32_t>(k));
    ASSERT_NE(button, nullptr) << k;
    EXPECT_EQ(platform::FindChildWindow(window, ids[k]), button) << k;
    EXPECT_EQ(button->parentWidget(), window) << k;
    EXPECT_EQ(button->GetStyle(), kAnswerButtonStyle) << k;
  }
  // No other button is left over from the template.
  EXPECT_EQ(window->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).size(), 24);
}

TEST(ChoiceQuestionWindow, HostCursorFollowsTheHandles) {
  ChoicePageView view;
  CQuestionBase* host = view.page->InsertQuestionObject(kQuestionMultipleChoice, 0);
  ASSERT_NE(host, nullptr);
  host->GetDataChunk().SetInt(2, 300);
  host->GetDataChunk().SetInt(3, 100);
  host->UpdateDataChunk(0);
  host->ShowWindow(SW_SHOW);
  view.Widget().show();
  auto* hostWindow = dynamic_cast<CChoiceHostWindow*>(dynamic_cast<CQtPageWindow*>(host->GetPageWindow())->Widget());
  ASSERT_NE(hostWindow, nullptr);
  CObjectTracker cursors;
  hostWindow->UpdateCursor(QPoint(2, 2));
  ASSERT_NE(cursors.CursorFor(CRectTracker::hitTopLeft), nullptr);
  EXPECT_EQ(hostWindow->cursor().shape(), cursors.CursorFor(CRectTracker::hitTopLeft)->shape());
  EXPECT_TRUE(hostWindow->testAttribute(Qt::WA_SetCursor));
  // Over an answer button the host leaves the cursor to the button.
  auto* window = dynamic_cast<CChoiceQuestionWindow*>(ChoicePageOf(*host).GetWindow());
  ASSERT_NE(window, nullptr);
  const QPoint onButton = window->mapTo(hostWindow, window->Button(0)->geometry().center());
  ASSERT_NE(hostWindow->childAt(onButton), nullptr);
  hostWindow->UpdateCursor(onButton);
  EXPECT_FALSE(hostWindow->testAttribute(Qt::WA_SetCursor));
  host->m_nTrackable = 0;
  hostWindow->UpdateCursor(QPoint(2, 2));
  EXPECT_FALSE(hostWindow->testAttribute(Qt::WA_SetCursor));
}

}  // namespace
}  // namespace questions
