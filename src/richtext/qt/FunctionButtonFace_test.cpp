/*
 * Applies function button records to tracking buttons and compares the resulting style bits, face
 * size and layout. One test goes through border codes with no file, a picture or a video, and the
 * other takes a face file away again.
 */
#include "richtext/qt/FunctionButtonFace.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

namespace richtext {
namespace {

TEST(FunctionButtonFaceTest, BorderAndFaceFileSetTheLook) {
  QWidget page;
  page.resize(300, 200);
  struct Case {
    int32_t border;
    const char* face;
    uint32_t style;
    bool picture;
  };
  const Case cases[] = {
      {0, "", 0x49, false},
      {2, "", 0x89, false},
      {7, "title.bmp", 0x405B, true},
      {4, "logo.gif", 0x403B, true},
      {1, "loop.avi", 0xC21B, false},  // a video face waits for its media window
  };
  for (const Case& c : cases) {
    // Starts with a sunken frame on top of the default, so a case passes only if ApplyFaceStyle
    // drops old bits as well as adding new ones.
    CTrackingButton button(&page, 0, trackbutton::kDefaultStyle | trackbutton::kSunkenFrame);
    button.setGeometry(10, 10, 100, 30);
    FunctionButtonRecord record;
    record.m_nBorder = c.border;
    record.m_strFaceImage = c.face;
    record.m_nWidth = 64;
    record.m_nHeight = 40;
    ApplyFaceStyle(button, record);
    EXPECT_EQ(button.GetStyle(), c.style) << c.border << " " << c.face;
    EXPECT_EQ(button.HasPictureFace(), c.picture) << c.face;
    if (c.picture) {
      EXPECT_EQ(button.FaceSize(), CSize(64, 40));
    }
  }
}

TEST(FunctionButtonFaceTest, RemovingTheFaceFileClearsTheFaceBits) {
  QWidget page;
  CTrackingButton button(&page, 0, trackbutton::kDefaultStyle);
  FunctionButtonRecord record;
  record.m_strFaceImage = "title.bmp";
  ApplyFaceStyle(button, record);
  // Makes sure the face bits were really set, or their absence below would prove nothing.
  ASSERT_EQ(button.GetStyle() & trackbutton::kFaceFileBits, trackbutton::kFaceFileBits);
  record.m_strFaceImage.clear();
  ApplyFaceStyle(button, record);
  EXPECT_EQ(button.GetStyle(), trackbutton::kDefaultStyle);
  EXPECT_FALSE(button.CurrentLayout().hasFace);
}

}  // namespace
}  // namespace richtext
