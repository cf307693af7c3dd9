// The vector pictures demo course in a real view: the WMF and the plot stored in the course show
// in their image windows at the windows' sizes, the EMF and a bitmap as buttons' picture faces.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <vector>

#include "coursebuilder/CourseDescription.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "richtext/qt/FunctionButton.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

namespace {

std::string BuildDemo() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(CORVANE_VECTOR_DEMO, builder, error)) return error;
  const std::string path = testenv::MakeTempDir("vector-demo") + "/vector-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

QWidget* WidgetOf(CPageObject* object) {
  auto* window = object ? dynamic_cast<CQtPageWindow*>(object->GetPageWindow()) : nullptr;
  return window ? window->Widget() : nullptr;
}

// How many pixels of the grabbed window have the colour (0x00RRGGBB), within a small distance.
int CountNear(const QImage& image, QRgb rgb) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::abs(qRed(p) - qRed(rgb)) + std::abs(qGreen(p) - qGreen(rgb)) + std::abs(qBlue(p) - qBlue(rgb)) < 24;
    }
  return n;
}

TEST(VectorDemo, PicturesStoredInTheCourseShowAtTheirWindowSizes) {
  const std::string path = BuildDemo();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  course.Drain();
  CPage* page = course.view.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetImageCount(), 2);

  struct Expect {
    const char* file;
    QSize size;
    QRgb colour;  // a colour only this picture draws in quantity
  };
  const Expect expected[] = {{"PICS\\DEMO.WMF", {290, 174}, qRgb(0xC0, 0xE0, 0xF0)},
                             {"PICS\\DEMO.PLT", {290, 174}, qRgb(0xFF, 0xFF, 0xFF)}};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].file);
    auto* image = dynamic_cast<images::CImage*>(page->GetImage(i));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_strFileName, expected[i].file);
    EXPECT_TRUE(image->HasImage());
    EXPECT_EQ(image->GetImageRect(), CRect(0, 0, 320, 240));
    QWidget* widget = WidgetOf(image);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->size(), expected[i].size);
    const QImage shot = widget->grab().toImage();
    // Most of the window is the picture's own background.
    EXPECT_GT(CountNear(shot, expected[i].colour), shot.width() * shot.height() / 4);
    EXPECT_EQ(image->m_sizeDrawn, CSize(expected[i].size.width(), expected[i].size.height()));
  }

  // The faces: the EMF (no gray copy) with its background and its run-length coded bitmap's
  // colours, and the bitmap (with its gray copy) in its four colours; no caption on either.
  struct Face {
    const char* file;
    bool gray;
    std::vector<QRgb> colours;
  };
  const Face faces[] = {
      {"PICS\\DEMO.EMF", false, {qRgb(0xFF, 0xFF, 0xC0), qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 220, 0)}},
      {"PICS\\FACE.BMP", true, {qRgb(220, 40, 40), qRgb(40, 180, 60), qRgb(40, 80, 220), qRgb(250, 200, 40)}}};
  ASSERT_EQ(page->GetButtonCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(faces[i].file);
    auto* window = dynamic_cast<richtext::CTrackingButton*>(WidgetOf(page->GetButton(i)));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FaceFileName(), faces[i].file);
    ASSERT_TRUE(window->HasPictureFace());
    EXPECT_TRUE(window->GetFaceImage()->HasImage());
    EXPECT_EQ(window->HasGrayImage(), faces[i].gray);
    const QImage shot = window->grab().toImage();
    for (QRgb colour : faces[i].colours) EXPECT_GT(CountNear(shot, colour), 100) << std::hex << colour;
  }
}

}  // namespace
