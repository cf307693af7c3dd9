// Picture faces of the tracking button: image objects made by the page's image maker, shown in
// a child window at the face rectangle, with a grayed copy kept for raster pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "images/Image.h"
#include "images/RasterDecoders.h"
#include "images/VectorTestWriters.h"
#include "images/qt/VectorDecoders.h"
#include "images/testing/RasterFixtures.h"
#include "richtext/qt/TrackingButton.h"
#include "storage/PmtFile.h"

namespace richtext {
namespace {

using namespace trackbutton;

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;  // 0x00RRGGBB

// A 4 x 2 picture of 2 x 1 cells: red, green on top; blue, yellow below.
std::string Bmp(uint16_t bits) {
  dibtest::DibSpec s;
  s.width = 4, s.height = 2, s.bitCount = bits;
  if (bits == 8) {
    // A whole table of 256 entries: graying works on 2 to the bit count entries.
    s.table = {R, G, B, Y};
    s.table.resize(256, 0);
    s.data = dibtest::RowIndices({2, 2, 3, 3}, 8) + dibtest::RowIndices({0, 0, 1, 1}, 8);
  } else {
    s.data = dibtest::Row24({B, B, Y, Y}) + dibtest::Row24({R, R, G, G});
  }
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dibtest::Dib(s));
  return std::string(file.begin(), file.end());
}

std::string Pcx() {
  rastertest::PcxSpec s;
  s.width = 4, s.height = 2, s.tail = true;
  s.tailPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  s.lines = {0, 0, 1, 1, 2, 2, 3, 3};
  return rastertest::WritePcx(s);
}

// The same four quadrants as a placeable WMF over (0, 0, 1000, 500).
std::string Wmf() {
  vectortest::WmfWriter w;
  w.Pen(5, 0, 0).Select(0);
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};  // COLORREF
  for (int i = 0; i < 4; ++i) {
    const int l = (i % 2) * 500, t = (i / 2) * 250;
    w.Brush(colours[i]).Select(i + 1).Rectangle(l, t, l + 500, t + 250);
  }
  const vectortest::Bytes b = w.File(true, 0, 0, 1000, 500);
  return std::string(b.begin(), b.end());
}

QRgb Rgb(platform::ColorRef c) { return platform::ColorRefToArgb(c); }
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// The colours at the centres of the face rectangle's quarters, top row first.
std::vector<QRgb> Quarters(const QImage& shot, const QRect& face) {
  std::vector<QRgb> out;
  for (int qy : {1, 3})
    for (int qx : {1, 3}) out.push_back(Pixel(shot, face.x() + face.width() * qx / 4, face.y() + face.height() * qy / 4));
  return out;
}

const std::vector<QRgb> kColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

class PictureFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedImage = GetPageObjectFactories().image;
    m_savedVector = images::GetVectorDecoderMakers();
    images::InstallImageObjects();
    images::InstallVectorDecoders();
    page_ = std::make_unique<QWidget>();
    page_->resize(300, 200);
    page_->show();
  }
  void TearDown() override {
    page_.reset();
    GetPageObjectFactories().image = m_savedImage;
    images::GetVectorDecoderMakers() = m_savedVector;
  }

  CTrackingButton* Make(const std::string& face, CPmtFile* course = nullptr) {
    auto* button = new CTrackingButton(page_.get(), 0, FaceStyleFor(kDefaultStyle, 0, face));
    button->setGeometry(10, 10, 100, 100);
    button->SetWindowText("&Next");
    button->show();
    button->SetCourseFile(course);
    button->SetFaceImages(face, 64, 48);
    return button;
  }

  void Press(QWidget* w, bool down) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  rastertest::PictureFiles files_;
  std::unique_ptr<QWidget> page_;
  images::ScopedRasterDecoders decoders_;

 private:
  decltype(PageObjectFactories::image) m_savedImage;
  images::VectorDecoderMakers m_savedVector;
};

// 77, 153, 25 and 230: the grays of red, green, blue and yellow.
const std::vector<QRgb> kGrays = {0xFF4D4D4Du, 0xFF999999u, 0xFF191919u, 0xFFE6E6E6u};

TEST_F(PictureFaceTest, FacesShowTheirPictureAtTheFaceRectangleWithoutCaption) {
  struct Case {
    std::string name;
    std::string bytes;
    bool grayCopy;
    std::vector<QRgb> gray;  // the gray copy's four cells, top row first
  };
  const Case cases[] = {
      {"face.bmp", Bmp(8), true, kGrays},
      {"face24.bmp", Bmp(24), true, kColours},  // more than 8 bits: the copy keeps its colours
      {"face.pcx", Pcx(), true, kGrays},
      {"chart.WMF", Wmf(), false, {}},
  };
  for (const Case& c : cases) {
    CTrackingButton* b = Make(files_.OnDisk(c.name, c.bytes));
    EXPECT_TRUE(b->HasPictureFace()) << c.name;
    EXPECT_EQ(b->HasGrayImage(), c.grayCopy) << c.name;
    // The fixed layout fits the face with a margin of 1; the face window is (6, 6) to (58, 42).
    EXPECT_EQ(b->size(), QSize(65, 49)) << c.name;
    ASSERT_NE(b->GetFaceWindow(), nullptr);
    const QRect face(6, 6, 52, 36);
    EXPECT_EQ(b->GetFaceWindow()->geometry(), face) << c.name;
    const QImage shot = b->grab().toImage();
    EXPECT_EQ(Quarters(shot, face), kColours) << c.name;
    EXPECT_EQ(Pixel(shot, 3, 3), Rgb(kColourButtonFace)) << c.name;
    // Nothing of the caption (black), though its point lies inside the button.
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) black += Pixel(shot, x, y) == qRgb(0, 0, 0);
    EXPECT_EQ(black, 0) << c.name;
    if (c.grayCopy) {
      const corvane::Surface& gray = b->GetGrayImage()->Picture();
      ASSERT_EQ(gray.width, 4) << c.name;
      EXPECT_EQ((std::vector<QRgb>{gray.At(0, 0), gray.At(2, 0), gray.At(0, 1), gray.At(2, 1)}), c.gray) << c.name;
    }
    delete b;
  }
}

TEST_F(PictureFaceTest, PressedFacesMoveWithTheCaptionAndDisabledOnesKeepTheirColours) {
  CTrackingButton* b = Make(files_.OnDisk("face.bmp", Bmp(8)));
  Press(b, true);
  EXPECT_EQ(b->GetFaceWindow()->geometry(), QRect(8, 8, 52, 36));
  Press(b, false);
  EXPECT_EQ(b->GetFaceWindow()->geometry(), QRect(6, 6, 52, 36));
  // The gray copy is kept, not shown: a disabled button still shows the picture itself.
  b->setEnabled(false);
  EXPECT_EQ(Quarters(b->grab().toImage(), QRect(6, 6, 52, 36)), kColours);
  delete b;
}

TEST_F(PictureFaceTest, FacesComeFromTheCourseAndAMissingOneStaysEmpty) {
  ASSERT_TRUE(files_.MakeCourse({{"Pictures\\face.bmp", Bmp(8)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files_.OpenCourse(pmt));
  CTrackingButton* stored = Make("Pictures\\face.bmp", &pmt);
  EXPECT_TRUE(stored->GetFaceImage()->HasImage());
  EXPECT_EQ(Quarters(stored->grab().toImage(), QRect(6, 6, 52, 36)), kColours);
  delete stored;

  CTrackingButton* missing = Make(files_.dir + "/none.bmp");
  EXPECT_TRUE(missing->HasPictureFace());
  EXPECT_FALSE(missing->GetFaceImage()->HasImage());
  EXPECT_FALSE(missing->HasGrayImage());
  delete missing;
}

TEST_F(PictureFaceTest, ClosingRemovesTheFacesAndKeepsTheButton) {
  CTrackingButton* b = Make(files_.OnDisk("face.bmp", Bmp(8)));
  ASSERT_NE(b->GetFaceWindow(), nullptr);
  b->close();
  EXPECT_FALSE(b->HasPictureFace());
  EXPECT_FALSE(b->HasGrayImage());
  EXPECT_EQ(b->GetFaceWindow(), nullptr);
  EXPECT_TRUE(b->isVisible());
  // A new face replaces the old one.
  b->SetFaceImages(files_.OnDisk("again.wmf", Wmf()), 64, 48);
  EXPECT_TRUE(b->HasPictureFace());
  EXPECT_FALSE(b->HasGrayImage());
  delete b;
}

}  // namespace
}  // namespace richtext
