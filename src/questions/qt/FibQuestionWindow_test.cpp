#include "questions/qt/FibQuestionWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "foundation/qt/AppEdit.h"
#include "storage/qt/PageOnWindowTestView.h"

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
