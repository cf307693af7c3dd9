/*
 * Checks both picture dialogs without a modal loop: the tests set the public fields, call
 * EnsureInitialized and then inspect the image, its window and the painted pixels. A generated red
 * PNG serves as the picture, placed on disk or inside a course file. The decoders are declared
 * before the dialogs, so they stay installed for as long as a dialog exists.
 */
#include "images/qt/ImageViewerDlg.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "images/Image.h"
#include "images/RasterDecoders.h"
#include "images/testing/RasterFixtures.h"
#include "resources/Resource.h"
#include "storage/ActionPlayers.h"
#include "storage/PmtFile.h"

using namespace rastertest;

namespace {

constexpr Rgb kRed{200, 30, 40};

// A wide red picture: 40 x 10.
std::string WideRedPng() {
  PngSpec png;
  png.width = 40, png.height = 10;
  for (uint32_t y = 0; y < png.height; ++y) {
    // Three bytes a pixel make a row of 120 bytes.
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < png.width; ++x) row.insert(row.end(), {kRed.r, kRed.g, kRed.b});
    png.rows.push_back(row);
  }
  return WritePng(png);
}

// The match is exact, with alpha ignored; a single flat colour keeps its value when scaled, so no
// tolerance is needed.
bool IsRed(QRgb c) { return qRed(c) == kRed.r && qGreen(c) == kRed.g && qBlue(c) == kRed.b; }

TEST(ImageViewer, ShowsADiskPictureScaledCentredAndLeavesTheCourseAsItWas) {
  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"notes.txt", "kept as it is"}}));
  // Taken before the course is opened, and compared once the inner block has closed it and
  // destroyed the dialog.
  const std::string before = testenv::ReadFileBytes(files.coursePath);
  const std::string picture = files.OnDisk("wide.png", WideRedPng());
  {
    CPmtFile course;
    ASSERT_TRUE(files.OpenCourse(course));
    images::CImageViewerDlg dialog(nullptr);
    dialog.m_strFileName = picture;
    dialog.m_pCourseFile = &course;
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.GetWindowText(), "Image Viewer");
    ASSERT_NE(dialog.Image(), nullptr);
    EXPECT_TRUE(dialog.Image()->HasImage());
    // This is the picture's own size, not the size it is scaled to in the window.
    EXPECT_EQ(dialog.Image()->GetImageRect(), CRect(0, 0, 40, 10));
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_IMAGE_PATH), picture);
    QWidget* window = dialog.ImageWindow();
    ASSERT_NE(window, nullptr);
    // The area leaves 10 pixels at the sides and top and 50 below for the button.
    EXPECT_EQ(window->geometry(), QRect(10, 10, dialog.width() - 20, dialog.height() - 60));
    const QImage shot = window->grab().toImage();
    const int w = shot.width(), h = shot.height();
    // A width above 32 makes the band at least 8 pixels high, so the sample 2 pixels below its top
    // edge lies inside it.
    ASSERT_GT(w, 4 * 8);
    // Four times wider than high: the width is filled and the band sits in the middle.
    const int band = w / 4;
    // In a 380 x 240 shot the band is 95 high and starts near row 72: rows 120 and 74 are red,
    // while rows 1 and 238 lie outside it.
    EXPECT_TRUE(IsRed(shot.pixel(w / 2, h / 2)));
    EXPECT_TRUE(IsRed(shot.pixel(2, h / 2)));
    EXPECT_TRUE(IsRed(shot.pixel(w - 3, h / 2)));
    EXPECT_FALSE(IsRed(shot.pixel(w / 2, 1))) << "proportions kept: nothing above the band";
    EXPECT_FALSE(IsRed(shot.pixel(w / 2, h - 2)));
    EXPECT_TRUE(IsRed(shot.pixel(w / 2, (h - band) / 2 + 2)));
    // Setting the variable also saves a screenshot to that directory, and a failed save fails the
    // test.
    if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
      EXPECT_TRUE(dialog.grab().save(QString::fromStdString(std::string(demo) + "/image-viewer.png")));
    }
    dialog.close();
    // The dialog object still exists here, so it was closeEvent and not the destructor that
    // released the image.
    EXPECT_EQ(dialog.Image(), nullptr) << "closing lets the image go";
    course.Close();
  }
  EXPECT_EQ(testenv::ReadFileBytes(files.coursePath), before) << "the picture was not imported";
}

TEST(ImageViewer, ThePictureInsideTheCourseIsShown) {
  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"inside.png", WideRedPng()}}));
  CPmtFile course;
  ASSERT_TRUE(files.OpenCourse(course));
  images::CImageViewerDlg dialog(nullptr);
  // The test puts this name in the course alone, so the 40 x 10 size shows that the picture was
  // read from there.
  dialog.m_strFileName = "inside.png";
  dialog.m_pCourseFile = &course;
  dialog.EnsureInitialized();
  ASSERT_NE(dialog.Image(), nullptr);
  EXPECT_EQ(dialog.Image()->GetImageRect(), CRect(0, 0, 40, 10));
  dialog.close();
}

TEST(ImageViewer, TheShowImageActionGetsTheViewerAndZoomShowsItsPicture) {
  // The players are shared by the whole process: clearing the entry first proves that the install
  // call fills it, and clearing it afterwards keeps it from later tests. The viewer is not called,
  // since DoModal would wait for someone to close it.
  GetActionPlayers().imageViewer = nullptr;
  images::InstallImageViewer();
  EXPECT_TRUE(GetActionPlayers().imageViewer);
  GetActionPlayers().imageViewer = nullptr;

  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  images::CZoomImageDlg zoom(nullptr);
  zoom.m_strFileName = files.OnDisk("wide.png", WideRedPng());
  zoom.EnsureInitialized();
  EXPECT_EQ(zoom.GetWindowText(), "Zoom Image");
  EXPECT_EQ(zoom.Image().GetImageRect(), CRect(0, 0, 40, 10));
  EXPECT_EQ(zoom.Image().m_bCenter, 1);
}

}  // namespace
