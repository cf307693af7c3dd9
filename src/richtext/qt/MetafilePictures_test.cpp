// Metafile pictures held by rich text are drawn by the vector player once it is installed.
#include "richtext/qt/MetafilePictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include "images/VectorTestWriters.h"
#include "richtext/qt/TerDisplay.h"

namespace richtext {
namespace {

// The bits of a memory metafile (no placeable header) that fills its 100 x 100 window with red,
// and of an enhanced metafile that does the same over its 100 x 100 pixel reference device.
std::string WmfBits() {
  vectortest::WmfWriter w;
  w.Rec(0x0103, {8}).WindowExt(100, 100).Pen(5, 0, 0).Select(0).Brush(0x0000FF).Select(1).Rectangle(0, 0, 100, 100);
  const vectortest::Bytes b = w.File(false);
  return std::string(b.begin(), b.end());
}
std::string EmfBits() {
  vectortest::EmfWriter w;
  w.bounds[2] = w.bounds[3] = 100;
  w.device[0] = w.device[1] = 100;
  w.millimetres[0] = w.millimetres[1] = 100;
  w.frame[2] = w.frame[3] = 10000;
  w.Select(0x80000008).Brush(1, 0x0000FF).Select(1).Rectangle(0, 0, 100, 100);
  const vectortest::Bytes b = w.File();
  return std::string(b.begin(), b.end());
}

TEST(MetafilePictures, KindsOneThreeAndNineDrawTheirBitsAtThePictureSize) {
  InstallMetafilePictures();
  struct Case {
    int32_t kind;
    std::string bits;
    bool drawn;
  };
  const Case cases[] = {{1, WmfBits(), true}, {3, WmfBits(), true}, {9, EmfBits(), true},
                        {9, WmfBits(), false}, {2, WmfBits(), false}, {1, "not a metafile", false}};
  for (const Case& c : cases) {
    FontRecord font;
    font.pictureKind = c.kind;
    font.picture.widthPt = 30;  // 40 x 40 pixels
    font.picture.heightPt = 30;
    font.picture.image = c.bits;
    const QImage image = PictureImage(font);
    ASSERT_EQ(image.size(), QSize(40, 40));
    // Drawn: red over the picture; otherwise the framed white box that stands in.
    const QRgb centre = image.pixel(20, 20) | 0xFF000000u;
    EXPECT_EQ(centre, c.drawn ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << c.kind << " " << c.bits.size();
  }
  SetMetafilePainter({});
}

}  // namespace
}  // namespace richtext
