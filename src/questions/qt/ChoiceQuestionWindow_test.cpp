#include "questions/qt/ChoiceQuestionWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "richtext/qt/TrackingButton.h"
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

}  // namespace
}  // namespace questions
