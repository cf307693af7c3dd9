// The hotspots demo course in a real view: the markers sit on the picture at its scale, the
// blinking label is on after tick 3 and off after tick 4, and a click on the house goes to page 2.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "images/qt/MarkerWindows.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"

namespace {

// Drives the image's tick until its count is tick modulo 4 (a real tick may have come first).
void TickTo(images::CImage& image, int32_t tick) {
  do image.OnBlinkTimer();
  while (image.m_nTick % 4 != tick % 4);
}

TEST(HotspotsDemo, MarkersBlinkingAndAClickOnTheHouse) {
  const std::string path = viewtest::BuildDescribedCourse(CORVANE_HOTSPOTS_DEMO, "hotspots-demo");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  course.Drain();
  ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));
  auto* image = dynamic_cast<images::CImage*>(course.view.GetCurrentPage()->GetImage(0));
  ASSERT_NE(image, nullptr);
  auto* holder = dynamic_cast<CQtPageWindow*>(image->GetPageWindow());
  ASSERT_NE(holder, nullptr);
  auto* window = dynamic_cast<images::CImageWindow*>(holder->Widget());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->size(), QSize(480, 360));
  EXPECT_EQ(image->m_hotspots.GetSize(), 2);

  // Every marker where fifteen times its picture rectangle puts it.
  const QList<images::CTextMarkerWindow*> markers = window->findChildren<images::CTextMarkerWindow*>();
  ASSERT_EQ(markers.size(), 4);
  const CRect expected[] = {CRect(15, 0, 225, 45), CRect(315, 15, 480, 150), CRect(180, 180, 270, 255),
                            CRect(255, 240, 465, 330)};
  for (int i = 0; i < 4; ++i) {
    const images::CMarkerWindow* record = image->m_markers[i].m_pWindow;
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->m_marker.m_rcCurrent, expected[i]) << i;
    const CRect& r = expected[i];
    EXPECT_EQ(markers[i]->geometry(), QRect(r.left, r.top, r.Width(), r.Height())) << i;
  }
  // The label is white; on, it covers the picture's green ground left of its text.
  const QPoint probe(expected[3].left + 8, expected[3].top + 45);
  const auto labelShown = [&] {
    const QImage shot = window->grab().toImage();
    return (shot.pixel(probe) & 0xFFFFFF) == 0xFFFFFF;
  };
  TickTo(*image, 3);
  EXPECT_TRUE(labelShown()) << "after tick 3";
  TickTo(*image, 4);
  EXPECT_FALSE(labelShown()) << "after tick 4";

  // A left click on the house (picture point 8, 10).
  const QPointF at(8 * 15, 10 * 15);
  QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  course.Drain();
  EXPECT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 1}));
}

}  // namespace
