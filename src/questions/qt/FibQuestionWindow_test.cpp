#include "questions/qt/FibQuestionWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "foundation/qt/AppEdit.h"
#include "foundation/testing/ScopedAnswers.h"
#include "storage/qt/PageOnWindowTestView.h"
#include "testsupport/TestEnv.h"

namespace questions {
namespace {

class BlankPageView : public CPageOnWindowTestView {
 public:
  BlankPageView() : CPageOnWindowTestView(InstallBlankAndScoreWindows) {}
};

// A host of that kind on the view's page, 300 x 60, loaded and shown.
template <class Child>
Child& LoadedChild(BlankPageView& view, int32_t kind, const std::function<void(Child&)>& fill) {
  CQuestionBase* host = view.page->InsertQuestionObject(kind, 0);
  EXPECT_NE(host, nullptr);
  auto* child = dynamic_cast<Child*>(host->GetChild());
  EXPECT_NE(child, nullptr);
  fill(*child);
  child->UpdateDataChunk(1);
  host->GetDataChunk().SetInt(2, 300);
  host->GetDataChunk().SetInt(3, 60);
  host->UpdateDataChunk(0);
  host->ShowWindow(SW_SHOW);
  view.Widget().show();
  QApplication::processEvents();
  return *child;
}

void PressEnter(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::processEvents();
}

TEST(FibQuestionWindow, MaskedEntryWithOkAnswersOnEnterAndOnOk) {
  BlankPageView view;
  CFibQuestionPage& page = LoadedChild<CFibQuestionPage>(view, kQuestionFillInBlank, [](CFibQuestionPage& p) {
    p.Question().m_nMasked = 1;
    p.Question().m_nRetries = 2;
    p.Question().m_nRetryType = 1;  // full points on a later try
    p.Question().m_answers[1].SetText("Secret");
    p.Question().m_answers[1].m_nType = kAnswerCorrect;
    p.Question().m_answers[1].m_nPoints = 4;
  });
  auto* window = dynamic_cast<CFibQuestionWindow*>(page.GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Entry(), nullptr);
  ASSERT_NE(window->OkButton(), nullptr);
  // Inside the host's frame; the entry on the left, OK on its right, both of the window's height.
  EXPECT_EQ(window->geometry(), QRect(10, 10, 280, 40));
  EXPECT_LT(window->Entry()->geometry().right(), window->OkButton()->geometry().left());
  EXPECT_EQ(window->OkButton()->geometry().right(), 279);
  EXPECT_EQ(window->OkButton()->text(), "O&K");

  window->Entry()->setText("wrong");
  EXPECT_EQ(window->Entry()->displayText(), "*****");
  PressEnter(window->Entry());
  EXPECT_EQ(page.Result().m_nTriesUsed, 1);
  EXPECT_EQ(page.Result().GetValue(), "WRONG");

  window->Entry()->setText("secret");
  // OK answers at once; no event loop runs here, so the timers cannot tick on their own.
  window->OkButton()->click();
  EXPECT_EQ(page.Result().m_nEarned, 4);
  EXPECT_EQ(page.Result().GetValue(), "SECRET");
  // The answer's actions run on the window's own timers; with none to perform, the first tick of
  // the sequence timer stops both.
  EXPECT_EQ(page.SelectedAnswer(), 1);
  EXPECT_TRUE(window->IsRunning(CAnswerActionSequence::kSequenceTimer));
  EXPECT_TRUE(window->IsRunning(CAnswerActionSequence::kTickTimer));
  page.OnTimer(CAnswerActionSequence::kSequenceTimer);
  EXPECT_FALSE(window->IsRunning(CAnswerActionSequence::kSequenceTimer));
  EXPECT_FALSE(window->IsRunning(CAnswerActionSequence::kTickTimer));
  EXPECT_EQ(page.SelectedAnswer(), -1);
}

// The answer typed into the real entry is kept and compared as the results (Windows-1252) hold
// it: a letter without a byte of its own as its near letter, which the learner is shown first and
// may go back to change; a letter with nothing near is refused with a word, costing no try. The
// near letters come from the C library's transliteration, the upper case from the typed text.
TEST(FibQuestionWindow, TypedLettersAreKeptAsTheResultsHoldThemAndTheLearnerIsTold) {
  const auto cp1252 = [](const std::string& utf8) {
    const std::string bytes = testenv::IconvUtf8ToCp1252Translit(utf8);
    EXPECT_FALSE(bytes.empty()) << utf8;
    return bytes;
  };
  const std::string correct = cp1252("Dvo\xC5\x99\xC3\xA1k");  // as the author stored it
  ASSERT_EQ(correct.find('?'), std::string::npos);
  const std::string nearest = "They will be recorded as the nearest letters:\n";
  const std::string none = "they would read as \"?\":\n";
  struct Case {
    std::string typed;       // UTF-8
    std::string typedUpper;  // the same in capitals, UTF-8
    int32_t masked;
    int answer;  // to the box about the letters
    std::string said;  // what the box about the letters says before its line; empty for no box
    bool kept;         // whether the answer was taken
    int32_t earned;
  } cases[] = {
      {"Dvo\xC5\x99\xC3\xA1k", "DVO\xC5\x98\xC3\x81K", 0, platform::kIdOk, nearest, true, 4},
      {"\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "\xC5\xBB\xC3\x93\xC5\x81\xC4\x86", 0, platform::kIdOk, nearest, true, 0},
      {"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "\xC5\x81UKASZ \xC5\xBB\xC3\x93\xC5\x81\xC4\x86", 1,
       platform::kIdOk, nearest, true, 0},
      {"Dvo\xC5\x99\xC3\xA1k", "DVO\xC5\x98\xC3\x81K", 0, platform::kIdCancel, nearest, false, 0},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D", 0, platform::kIdOk, none, false, 0},
      {"Dvor\xC3\xA1k", "DVOR\xC3\x81K", 0, platform::kIdOk, "", true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.masked ? " masked" : ""));
    BlankPageView view;
    CFibQuestionPage& page = LoadedChild<CFibQuestionPage>(view, kQuestionFillInBlank, [&](CFibQuestionPage& p) {
      p.Question().m_nMasked = c.masked;
      p.Question().m_nRetries = 5;
      p.Question().m_answers[1].SetText(correct);
      p.Question().m_answers[1].m_nType = kAnswerCorrect;
      p.Question().m_answers[1].m_nPoints = 4;
    });
    auto* window = dynamic_cast<CFibQuestionWindow*>(page.GetWindow());
    ASSERT_NE(window, nullptr);
    testing_support::CapturedMessages boxes(c.answer);
    window->Entry()->setText(QString::fromStdString(c.typed));
    window->OkButton()->click();

    std::vector<platform::MessageBoxRequest> letterBoxes;
    for (const platform::MessageBoxRequest& box : boxes.boxes)
      if (box.text.find("cannot be recorded") != std::string::npos) letterBoxes.push_back(box);
    const std::string recorded = cp1252(c.typed);
    if (c.said.empty()) {
      EXPECT_TRUE(letterBoxes.empty());
    } else {
      ASSERT_EQ(letterBoxes.size(), 1u);
      const std::string shown = c.masked ? std::string(recorded.size(), '*') : recorded;
      EXPECT_NE(letterBoxes[0].text.find(c.said + "Answer: \"" + shown + "\""), std::string::npos)
          << letterBoxes[0].text;
      EXPECT_EQ(letterBoxes[0].type & platform::kMbTypeMask,
                c.said == none ? platform::kMbOk : platform::kMbOkCancel);
      if (c.masked) {
        EXPECT_EQ(letterBoxes[0].text.find(recorded), std::string::npos);
      }
    }
    EXPECT_EQ(page.Result().m_nEarned, c.earned);
    if (c.kept) {
      EXPECT_EQ(page.Result().GetValue(), cp1252(c.typedUpper));
      EXPECT_TRUE(page.Result().GetShownAnswer().kept);
      EXPECT_EQ(page.Result().GetShownAnswer().text, recorded);
    } else {
      EXPECT_EQ(page.Result().GetValue(), "");
      EXPECT_EQ(page.Result().m_nTriesUsed, 0);
      EXPECT_FALSE(page.Result().GetShownAnswer().kept);
    }
  }
}

TEST(FibQuestionWindow, ScoreDisplayOutsideATestSaysSo) {
  BlankPageView view;
  CDBScoreDisplay& display = LoadedChild<CDBScoreDisplay>(view, kQuestionScoreDisplay, [](CDBScoreDisplay& d) {
    d.Flags().fill(1);
  });
  auto* window = dynamic_cast<CScoreLineWindow*>(display.GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Line(), nullptr);
  EXPECT_EQ(window->Line()->text(), "No Test Nav Object");
  EXPECT_TRUE(window->Line()->isReadOnly());
  EXPECT_TRUE(window->Line()->isVisible());
  QWidget* button = window->GetDlgItem(2102);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  // Scaled with the window: the line covers it.
  EXPECT_EQ(window->geometry(), QRect(10, 10, 280, 40));
  EXPECT_GE(window->Line()->width(), 278);
}

}  // namespace
}  // namespace questions
