// An answer's box stays up while the page behind it goes: a built course on the real view, the
// real message box in its own modal loop, and an action that leaves the page while the box is
// read (the wrong answer's due answer going to the next page, a page's own next-page button,
// the test's end). The box is answered only once the page has gone, as a slow reader does; the
// player goes on on the page the action chose.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/ConfirmBox.h"
#include "foundation/qt/AppEdit.h"
#include "foundation/qt/ConfirmBoxDlg.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "questions/FibQuestionPage.h"
#include "questions/qt/FibQuestionWindow.h"
#include "shell/ViewTestSupport.h"

namespace {

// The real message and confirmation boxes, nobody answering in advance.
class LeavingPageRealBoxes {
 public:
  LeavingPageRealBoxes() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::qt::InstallMessageBoxPresenter();
    InstallConfirmBoxPresenter();
  }
  ~LeavingPageRealBoxes() {
    platform::SetMessageBoxPresenter(nullptr);
    confirm::SetPresenter(nullptr);
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    platform::autoanswer::Reset();
  }
  LeavingPageRealBoxes(const LeavingPageRealBoxes&) = delete;
  LeavingPageRealBoxes& operator=(const LeavingPageRealBoxes&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Pages of each question kind, each followed by the page its leaving goes to, and a test whose
// only page holds an ordered question whose first answer goes on (258), which ends the test.
// Every question page has a hidden button going to the next page, which stands for a timed
// button firing while the box is up.
const char kLeavingCourse[] = R"(
settings
  width 640
  height 480
  screen-size 0
  track 0
end

test FINAL.TST
  title "Final exam"
  restrict 0
  score-dialog 0
  book QUESTIONS.NAV ask 0 order forward
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "Ordered"
    question ORDER
      place 40 40 300 200
      randomized 0
      retries 2
      answer correct 1 "eins" actions 258 -2 -2
      answer correct 1 "zwei"
      answer correct 1 "drei"
    end
    button
      place 520 420 90 32
      show-in-reader 0
      action
        id 258
      end
    end
  end
  page
    title "After ordered"
  end
  page
    title "Choice"
    question MC
      place 40 40 300 200
      randomized 0
      retries 2
      answer correct 10 "Paris"
      answer incorrect 0 "Lyon"
    end
    button
      place 520 420 90 32
      show-in-reader 0
      action
        id 258
      end
    end
  end
  page
    title "After choice"
  end
  page
    title "True or false"
    question TF
      place 40 40 300 200
      retries 2
      answer correct 10 "True"
      answer incorrect 0 "False"
    end
    button
      place 520 420 90 32
      show-in-reader 0
      action
        id 258
      end
    end
  end
  page
    title "After true or false"
  end
  page
    title "Blank"
    question FIB
      place 40 40 300 100
      retries 2
      answer incorrect 0 "*"
      answer correct 10 "Paris"
    end
    button
      place 520 420 90 32
      show-in-reader 0
      action
        id 258
      end
    end
  end
  page
    title "After blank"
  end
  page
    title "Start"
    button
      place 40 120 160 32
      caption "Start the test"
      action
        id 260
        nav-object FINAL.TST
      end
    end
  end
end

book QUESTIONS.NAV
  title "Questions"
  id 2
  page
    title "Last question"
    question ORDER
      place 40 40 300 200
      randomized 0
      retries 2
      answer correct 1 "eins" actions 258 -2 -2
      answer correct 1 "zwei"
      answer correct 1 "drei"
    end
  end
end
)";

// The box up on the screen (a message box, or the confirmation box of a remembered question):
// its text, and its OK pressed. No box: an empty text.
struct LeavingBox {
  std::string text;
  QAbstractButton* ok = nullptr;
};

LeavingBox ModalLeavingBox() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return {};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) return {box->text().toStdString(), box->button(QMessageBox::Ok)};
  if (auto* box = dynamic_cast<CConfirmBoxDlg*>(modal))
    return {box->TextControl()->text().toStdString(), box->Buttons().isEmpty() ? nullptr : box->Buttons().front()};
  return {};
}

std::string LeavingTitle(CCorvaneView& view) {
  CNavObjBase* book = view.GetCurrentBook();
  return book && view.GetCurrentPage() ? book->GetPageTitle(book->GetCurrentPage()) : std::string();
}

// Goes to the page of that title in the first book.
bool LeavingShowPage(viewtest::OpenCourse& course, const std::string& title) {
  for (int i = 0; i < 12 && LeavingTitle(course.view) != title; ++i) {
    course.view.OnPageNext();
    course.Drain();
  }
  return LeavingTitle(course.view) == title;
}

// Types into the blank of the current page and presses its OK.
bool LeavingEnterBlank(CCorvaneView& view, const std::string& text) {
  CPage* page = view.GetCurrentPage();
  for (int32_t i = 0; page && i < page->GetQuestionCount(); ++i) {
    CQuestionBase* host = page->GetQuestion(i);
    auto* child = host ? dynamic_cast<CFibQuestionPage*>(host->GetChild()) : nullptr;
    auto* window = child ? dynamic_cast<questions::CFibQuestionWindow*>(child->GetWindow()) : nullptr;
    if (!window || !window->Entry() || !window->OkButton()) continue;
    window->Entry()->setText(QString::fromStdString(text));
    window->OkButton()->click();
    return true;
  }
  return false;
}

struct LeaveInViewCase {
  const char* what;
  const char* page;   // where the question is
  const char* press;  // the wrong answer (typed, for the blank)
  bool blank;
  bool byPageButton;  // the page's next-page button pressed behind the box, acting once it is answered
  const char* after;  // the page the player shows at the end
};

TEST(AnswerLeavesPage, TheBoxOutlivesThePageAndThePlayerGoesOn) {
  const std::string folder = testenv::MakeTempDir("leaving-course");
  std::ofstream(folder + "/leaving.course") << kLeavingCourse;
  const std::string path = viewtest::BuildDescribedCourse((folder + "/leaving.course").c_str(), "leaving");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  const LeaveInViewCase cases[] = {
      {"ordered: the due answer goes to the next page", "Ordered", "zwei", false, false, "After ordered"},
      {"multiple choice: the page's button", "Choice", "Lyon", false, true, "After choice"},
      {"true/false: the page's button", "True or false", "False", false, true, "After true or false"},
      {"fill in the blank: the page's button", "Blank", "Lyon", true, true, "After blank"},
  };
  LeavingPageRealBoxes real;
  for (const LeaveInViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    viewtest::OpenCourse course(path);
    ASSERT_TRUE(course.opened);
    course.ShowAt(640, 480);
    ASSERT_TRUE(LeavingShowPage(course, c.page));
    CPage* questionPage = course.view.GetCurrentPage();
    std::string boxText;
    bool stayedUnderTheBox = false;
    bool pressedTheButton = false;
    QTimer reader;
    QElapsedTimer up;
    QObject::connect(&reader, &QTimer::timeout, [&] {
      const LeavingBox box = ModalLeavingBox();
      if (box.ok == nullptr) return;
      if (c.byPageButton && !pressedTheButton) {
        pressedTheButton = true;
        ASSERT_GT(questionPage->GetButtonCount(), 0);
        questionPage->GetButton(0)->OnClicked();
        up.start();
        return;
      }
      if (!up.isValid()) up.start();
      // The learner reads the box a while: the page's timed and posted actions wait under it.
      if (up.elapsed() < 1000) return;
      reader.stop();
      stayedUnderTheBox = LeavingTitle(course.view) == c.page;
      boxText = box.text;
      box.ok->click();
    });
    reader.start(10);
    if (c.blank)
      ASSERT_TRUE(LeavingEnterBlank(course.view, c.press));
    else
      ASSERT_TRUE(viewtest::PressAnswer(course.view, c.press));
    reader.stop();
    EXPECT_TRUE(stayedUnderTheBox);
    EXPECT_EQ(boxText, "Incorrect Answer, Try Again.");
    // Once the box is answered, what waited leaves the page.
    EXPECT_TRUE(testing_support::RunUntil([&] {
      course.Drain();
      return LeavingTitle(course.view) == c.after;
    }));
    EXPECT_EQ(LeavingTitle(course.view), c.after);
  }
}

// The test's only page: the due answer's next page waits while the retry box is up, and ends the
// test once it is answered. The boxes of the test's end are answered as they come.
TEST(AnswerLeavesPage, TheTestEndsBehindTheRetryBox) {
  const std::string folder = testenv::MakeTempDir("leaving-test");
  std::ofstream(folder + "/leaving.course") << kLeavingCourse;
  const std::string path = viewtest::BuildDescribedCourse((folder + "/leaving.course").c_str(), "leaving-test");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::TestSideHooks hooks;
  CLoginDlg::SetPresenter([](CLoginDlg&) { return 1; });
  CQuestionsLeftDlg::SetPresenter([](CQuestionsLeftDlg&) { return platform::kIdOk; });
  CScoreDlg::SetPresenter([](CScoreDlg&) { return platform::kIdOk; });
  LeavingPageRealBoxes real;
  viewtest::RealCourse course(path);
  ASSERT_TRUE(course.opened);
  CCorvaneView& view = course.view;
  view.resize(640, 480);
  view.show();
  ASSERT_TRUE(testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; }));
  for (int i = 0; i < 12 && LeavingTitle(view) != "Start"; ++i) {
    view.OnPageNext();
    testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; });
  }
  ASSERT_EQ(LeavingTitle(view), "Start");
  CPage* start = view.GetCurrentPage();
  ASSERT_GT(start->GetButtonCount(), 0);
  auto* holder = dynamic_cast<CQtPageWindow*>(start->GetButton(0)->GetPageWindow());
  ASSERT_NE(holder, nullptr);
  viewtest::ClickMiddle(holder->Widget());
  ASSERT_TRUE(testing_support::RunUntil([&] { return view.IsTestRunning() && LeavingTitle(view) == "Last question"; }));
  bool runningUnderTheBox = false;
  std::vector<std::string> otherBoxes;
  QTimer reader;
  QElapsedTimer up;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    const LeavingBox box = ModalLeavingBox();
    if (box.ok == nullptr) return;
    if (box.text != "Incorrect Answer, Try Again.") {
      otherBoxes.push_back(box.text);
      box.ok->click();
      return;
    }
    if (!up.isValid()) up.start();
    // Read a while: the due answer's next page waits under the box, and the test runs on.
    if (up.elapsed() < 1000) return;
    runningUnderTheBox = view.IsTestRunning() && LeavingTitle(view) == "Last question";
    box.ok->click();
  });
  reader.start(10);
  ASSERT_TRUE(viewtest::PressAnswer(view, "zwei"));
  EXPECT_TRUE(runningUnderTheBox) << ::testing::PrintToString(otherBoxes);
  // Once the box is answered, the due answer's next page ends the test; the boxes of its end are
  // answered as they come.
  testing_support::RunUntil([&] { return !view.IsTestRunning() && view.GetCurrentPage() != nullptr; });
  reader.stop();
  EXPECT_FALSE(view.IsTestRunning());
  EXPECT_EQ(LeavingTitle(view), "Start");
}

}  // namespace
