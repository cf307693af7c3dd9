/*
 * Checks the metafile readers against byte images that WmfWriter and EmfWriter build in memory, so
 * the good records and the damaged ones are both spelled out in the test. A picture is judged by
 * its command order, by the points, pens, brushes and texts those commands index, and by
 * stoppedAt, the text that tells why reading ended early. Mapping tests push single points through
 * the resulting transforms. The last two tests go through LoadMetafilePicture instead, first with
 * files on disk and then with entries stored in a course.
 */
#include "images/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "images/VectorFile.h"
#include "images/VectorTestWriters.h"
#include "storage/PmtTestCourse.h"
#include "testsupport/TestEnv.h"

using namespace corvane;
using vectortest::Bytes;
using vectortest::EmfWriter;
using vectortest::Put16;
using vectortest::Put32;
using vectortest::WmfWriter;

namespace {

// Reduces a picture to its operation codes, so one comparison checks which records produced
// commands and in what order; parameters are checked separately by index.
std::vector<VecOp> Ops(const VectorPicture& pic) {
  std::vector<VecOp> ops;
  for (const VecCommand& c : pic.commands) ops.push_back(c.op);
  return ops;
}

// Applies a 2×3 affine matrix stored by columns: m[0], m[1] scale x, m[2], m[3] scale y, and m[4],
// m[5] are the translation.
std::array<double, 2> Map(const std::array<double, 6>& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

}  // namespace

TEST(Metafile, PlaceableBoxMapsOntoTheTarget) {
  struct Case {
    int left, top, right, bottom;
    int32_t extX, extY;
  };
  // The expected extent is not always right minus left. In these three cases it equals the sum of
  // the edges' magnitudes: 100 and 1100 give 1200, 50 and 550 give 600, while -500 and 500 give
  // 1000.
  const Case cases[] = {{0, 0, 1000, 500, 1000, 500}, {-500, -250, 500, 250, 1000, 500}, {100, 50, 1100, 550, 1200, 600}};
  for (const Case& k : cases) {
    VectorPicture pic = ReadWmf(WmfWriter().Rectangle(0, 0, 10, 10).File(true, k.left, k.top, k.right, k.bottom));
    ASSERT_EQ(pic.kind, VecKind::PlaceableWmf);
    EXPECT_EQ(pic.frame.windowWidth, k.extX);
    EXPECT_EQ(pic.frame.windowHeight, k.extY);
  }
  // The box (0, 0, 1000, 500) into (0, 0, 200, 100): the box's far corner is the target's.
  VectorPicture pic = ReadWmf(WmfWriter().File(true, 0, 0, 1000, 500));
  auto m = StartMapping(pic, 0, 0, 200, 100).Transform();
  // The scale is 200/1000 = 0.2 across and 100/500 = 0.2 down, so (1000, 500) lands on (200, 100)
  // and x = 500 on 100.
  EXPECT_DOUBLE_EQ(Map(m, 1000, 500)[0], 200);
  EXPECT_DOUBLE_EQ(Map(m, 1000, 500)[1], 100);
  EXPECT_DOUBLE_EQ(Map(m, 500, 250)[0], 100);
  // The picture's own window records run after that and take over.
  VecMapping own = StartMapping(pic, 10, 20, 200, 100);
  VecCommand ext;
  ext.op = VecOp::SetWindowExt;
  ext.a = {100, 50};
  // The new extent replaces the 1000×500 of the box while the target stays put, so the scale
  // becomes 200/100 = 2. Point (100, 50) then maps to 100 × 2 + 10 = 210 and 50 × 2 + 20 = 120.
  own.Apply(ext);
  auto t = own.Transform();
  EXPECT_DOUBLE_EQ(Map(t, 100, 50)[0], 210);
  EXPECT_DOUBLE_EQ(Map(t, 100, 50)[1], 120);
}

TEST(Metafile, HeaderTypesDecideWhetherAPictureLoads) {
  struct Case {
    bool placeable;
    uint16_t type;
    VecKind kind;
  };
  // Type 3 is refused with and without the placeable header, so a valid placeable key does not
  // excuse a bad type word behind it.
  const Case cases[] = {{false, 1, VecKind::PlainWmf},   {false, 2, VecKind::PlainWmf}, {false, 3, VecKind::None},
                        {true, 1, VecKind::PlaceableWmf}, {true, 3, VecKind::None},     {false, 0, VecKind::None}};
  for (const Case& k : cases) {
    WmfWriter w;
    w.type = k.type;
    VectorPicture pic = ReadWmf(w.Rectangle(1, 2, 3, 4).File(k.placeable, 0, 0, 10, 10));
    EXPECT_EQ(pic.kind, k.kind) << k.placeable << " " << k.type;
    EXPECT_EQ(pic.commands.size(), k.kind == VecKind::None ? 0u : 1u);
  }
  // These are the first three of the four bytes of kPlaceableKey in little-endian order, so even
  // the key cannot be read whole.
  EXPECT_TRUE(ReadWmf(Bytes{0xD7, 0xCD, 0xC6}).empty());
  EXPECT_TRUE(ReadWmf(Bytes{}).empty());
}

TEST(Metafile, WmfRecordsBecomeCommands) {
  WmfWriter w;
  // Creating an object only fills a table slot, pen in 0 and brush in 1; the command comes from
  // the Select. That is why 13 writer calls give 11 commands below.
  w.Pen(0, 3, 0x0000FF).Brush(0x00FF00).Select(0).Select(1);
  w.WindowOrg(-5, 7).WindowExt(300, 200).MoveTo(1, 2).LineTo(3, 4);
  w.Polyline({{1, 2}, {3, 4}, {5, 6}}).Polyline({{0, 0}, {9, 0}, {9, 9}}, 0x0324);
  // The arc's parameters are stored in reverse of the command's order: 10, 20, 30, 40 is the box,
  // then 5, 6 the start and 7, 8 the end.
  w.Ellipse(10, 20, 30, 40).Rec(0x0817, {8, 7, 6, 5, 40, 30, 20, 10});
  w.TextOut(11, 12, "Caf\xE9");
  VectorPicture pic = ReadWmf(w.File(false));
  // Stops the test here with the reader's own reason, since the checks below index commands, pens
  // and texts that an early end would leave out.
  ASSERT_TRUE(pic.stoppedAt.empty()) << pic.stoppedAt;
  std::vector<VecOp> want = {VecOp::SelectPen,  VecOp::SelectBrush, VecOp::SetWindowOrg, VecOp::SetWindowExt,
                             VecOp::MoveTo,     VecOp::LineTo,      VecOp::Polyline,     VecOp::Polygon,
                             VecOp::Ellipse,    VecOp::Arc,         VecOp::Text};
  EXPECT_EQ(Ops(pic), want);
  EXPECT_EQ(pic.pens.at(0).width, 3);
  EXPECT_EQ(pic.pens.at(0).color, 0x0000FFu);
  EXPECT_EQ(pic.brushes.at(0).color, 0x00FF00u);
  EXPECT_EQ((std::array<int32_t, 2>{pic.commands[2].a[0], pic.commands[2].a[1]}), (std::array<int32_t, 2>{-5, 7}));
  EXPECT_EQ(pic.commands[8].a[0], 10);
  EXPECT_EQ(pic.commands[8].a[3], 40);
  EXPECT_EQ(pic.commands[9].a[4], 5);  // start (5, 6), end (7, 8): stored end first, y before x
  EXPECT_EQ(pic.commands[9].a[5], 6);
  EXPECT_EQ(pic.commands[9].a[7], 8);
  ASSERT_EQ(pic.commands[6].count, 3u);
  // Commands refer to their points by first and count in the shared pic.points, so an index must
  // be offset by first.
  EXPECT_EQ(pic.points[pic.commands[6].first + 2], (VecPoint{5, 6}));
  // The single byte E9 is é in Windows-1252 and becomes the two UTF-8 bytes C3 A9.
  EXPECT_EQ(pic.texts.at(0), "Caf\xC3\xA9");
  EXPECT_EQ(pic.commands[10].a[0], 11);
  EXPECT_EQ(pic.commands[10].a[1], 12);
}

TEST(Metafile, ObjectsTakeTheLowestFreeSlot) {
  WmfWriter w;
  // Limits the object table to two slots, so the last Pen finds no room. It is dropped without
  // ending the picture, and the two Selects after it still work.
  w.objects = 2;
  // Pen in 0, brush in 1, delete the pen, a new brush takes 0; a third object has no slot.
  w.Pen(0, 1, 0).Brush(0x111111).Delete(0).Brush(0x222222).Pen(0, 9, 0).Select(0).Select(1);
  VectorPicture pic = ReadWmf(w.File(false));
  EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::SelectBrush, VecOp::SelectBrush}));
  // a[0] of a select command indexes pic.brushes and is not the file's slot number, so the colour
  // is looked up through it. Slot 0 must give the later brush and slot 1 the earlier one.
  EXPECT_EQ(pic.brushes.at(static_cast<size_t>(pic.commands[0].a[0])).color, 0x222222u);
  EXPECT_EQ(pic.brushes.at(static_cast<size_t>(pic.commands[1].a[0])).color, 0x111111u);
  // Selecting a deleted slot selects nothing; the picture goes on.
  WmfWriter d;
  d.Pen(0, 1, 0).Delete(0).Select(0).Rectangle(0, 0, 1, 1);
  // An empty slot inside the table is harmless, unlike an index past the table, which ends the
  // picture in the bounds test below.
  EXPECT_EQ(Ops(ReadWmf(d.File(false))), (std::vector<VecOp>{VecOp::Rectangle}));
}

// Every bound: the picture keeps what came before the damaged record and says where it stopped.
TEST(Metafile, WmfBoundsEndThePictureWithWhatWasDrawn) {
  struct Case {
    const char* name;
    void (*damage)(WmfWriter&);
  };
  // Raw's last argument overrides the record's size, counted in 16-bit words: 2 is less than the
  // record's own 3-word header, and 5000 runs past the file. The other cases keep a sound size and
  // lie in a count or an index instead.
  const Case cases[] = {
      {"record shorter than 3 words", [](WmfWriter& w) { w.Raw(0x041B, {1, 0, 2, 0, 3, 0, 4, 0}, 2); }},
      {"record past the file", [](WmfWriter& w) { w.Raw(0x041B, {1, 0, 2, 0, 3, 0, 4, 0}, 5000); }},
      {"polyline count past its record",
       [](WmfWriter& w) {
         Bytes p;
         Put16(p, 50), Put16(p, 1), Put16(p, 2);
         w.Raw(0x0325, p);
       }},
      {"polypolygon counts past its record",
       [](WmfWriter& w) {
         Bytes p;
         // Two polygons of 3 and 300 points are announced but only 3 points follow. The first
         // would fit, yet nothing of the record may be drawn.
         Put16(p, 2), Put16(p, 3), Put16(p, 300);
         for (int i = 0; i < 6; ++i) Put16(p, static_cast<uint16_t>(i));
         w.Raw(0x0538, p);
       }},
      {"negative polyline count",
       [](WmfWriter& w) {
         Bytes p;
         // 0xFFFF is -1 as a signed 16-bit count; it must be refused, not treated as zero points.
         Put16(p, 0xFFFF), Put16(p, 1), Put16(p, 2);
         w.Raw(0x0325, p);
       }},
      {"object index past the table", [](WmfWriter& w) { w.Select(8); }},
      {"text past its record",
       [](WmfWriter& w) {
         Bytes p;
         Put16(p, 40), Put16(p, 0x4141);
         w.Raw(0x0521, p);
       }},
  };
  for (const Case& k : cases) {
    WmfWriter w;
    w.Rectangle(0, 0, 5, 5);
    k.damage(w);
    // A sound record behind the damage shows that reading ends there: if the reader merely skipped
    // the bad record, this ellipse would turn up in the commands.
    w.Ellipse(0, 0, 5, 5);
    VectorPicture pic = ReadWmf(w.File(true, 0, 0, 10, 10));
    EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::Rectangle})) << k.name;
    EXPECT_FALSE(pic.stoppedAt.empty()) << k.name;
  }
}

// A damaged record names its type, where it starts in the file and what its parameters lacked:
// after the 22-byte placeable header, the 18-byte header and a 7-word rectangle, the polyline
// starts at byte 54; its count of 50 points leaves 4 bytes of points, so the count is refused at
// parameter offset 2.
TEST(Metafile, DamagedRecordsSayWhereTheDamageStarts) {
  WmfWriter w;
  w.Rectangle(0, 0, 5, 5);
  Bytes p;
  Put16(p, 50), Put16(p, 1), Put16(p, 2);
  w.Raw(0x0325, p);
  const VectorPicture pic = ReadWmf(w.File(true, 0, 0, 10, 10));
  // Compares the whole message, so its wording, the four-digit hex type and both offsets are fixed
  // by this test.
  EXPECT_EQ(pic.stoppedAt, "record 0x0325 out of bounds at 54: parameters point count past the record at offset 2");
}

TEST(Metafile, WmfSizeFieldIsBelievedOnlyAsFarAsTheFile) {
  WmfWriter w;
  w.Rectangle(0, 0, 5, 5).Ellipse(0, 0, 5, 5);
  // Larger than the file: the records that are there are read.
  VectorPicture big = ReadWmf(w.File(false, 0, 0, 0, 0, 0x7FFFFFFF));
  // The size field counts 16-bit words, so turning 0x7FFFFFFF into bytes would overflow a signed
  // 32-bit integer.
  EXPECT_EQ(Ops(big), (std::vector<VecOp>{VecOp::Rectangle, VecOp::Ellipse}));
  // Smaller: the records behind the claimed end are not part of the picture.
  VectorPicture cut = ReadWmf(w.File(false, 0, 0, 0, 0, 9 + 7));
  // The header takes 9 words and the rectangle 7, so a claimed size of 16 words ends exactly where
  // the ellipse starts.
  EXPECT_EQ(Ops(cut), (std::vector<VecOp>{VecOp::Rectangle}));
  // Shorter than its own header: nothing.
  EXPECT_TRUE(ReadWmf(w.File(false, 0, 0, 0, 0, 4)).empty());
}

TEST(Metafile, CommandCapStopsHugePictures) {
  WmfWriter w;
  // Goes ten records past the cap, so the count below must be exactly the cap; i % 100 keeps the
  // coordinates within the 16 bits a WMF stores.
  for (size_t i = 0; i < kMaxVectorCommands + 10; ++i) w.LineTo(static_cast<int>(i % 100), 1);
  VectorPicture pic = ReadWmf(w.File(false));
  EXPECT_EQ(pic.commands.size(), kMaxVectorCommands);
  EXPECT_EQ(pic.stoppedAt, "too many drawing commands");
}

TEST(Metafile, EmfHeaderAndFrame) {
  EmfWriter w;
  w.frame[0] = -1000, w.frame[1] = -500, w.frame[2] = 1000, w.frame[3] = 500;
  // 1000 pixels over 250 mm and 800 over 200 mm are both 4 pixels per millimetre, so the frame's
  // top of -500, which is -5 mm, becomes -20.
  w.device[0] = 1000, w.device[1] = 800;
  w.millimetres[0] = 250, w.millimetres[1] = 200;
  VectorPicture pic = ReadEmf(w.Rectangle(1, 2, 3, 4).File());
  ASSERT_EQ(pic.kind, VecKind::Emf);
  // 0.01 mm to pixels with signs kept: -1000 × 1000 / 25000 = -40.
  EXPECT_EQ(pic.frame.playLeft, -40);
  EXPECT_EQ(pic.frame.playTop, -20);
  EXPECT_EQ(pic.frame.playRight, 40);
  EXPECT_EQ(pic.frame.playBottom, 20);
  EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::Rectangle}));
  // The reference device's size maps onto the target's extent; the origin is not moved.
  auto outer = OuterMapping(pic, 500, 400);
  // The scale is 500/1000 and 400/800, both 0.5. The frame's negative left and top play no part,
  // so (0, 0) stays at 0.
  EXPECT_DOUBLE_EQ(Map(outer, 1000, 800)[0], 500);
  EXPECT_DOUBLE_EQ(Map(outer, 1000, 800)[1], 400);
  EXPECT_DOUBLE_EQ(Map(outer, 0, 0)[0], 0);

  EmfWriter other;
  other.firstType = 2;
  EXPECT_TRUE(ReadEmf(other.Rectangle(1, 2, 3, 4).File()).empty());
  // The type is the right one here, but the four bytes end before the record's size.
  EXPECT_TRUE(ReadEmf(Bytes{1, 0, 0, 0}).empty());
}

TEST(Metafile, EmfRecordsBecomeCommands) {
  EmfWriter w;
  // EMF records name the slot they fill, here 1 and 2, where WMF takes the lowest free one. An
  // index with the high bit set means a stock object, which needs no creating record.
  w.Pen(1, 2, 0xFF0000).Select(1).Brush(2, 0x00FF00).Select(2).Select(0x80000005);
  w.Poly16(86, {{1, 2}, {3, 4}, {5, 6}}).Poly16(87, {{7, 8}, {9, 10}});
  w.Rec(70, {8, 0x2B464D45, 1, 2});  // an EMF+ comment
  w.Rec(9999, {1, 2});               // unknown
  // The words are the bits of 32-bit floats: 0x3F800000 is 1.0 and 0x41200000 is 10.0, giving an
  // identity matrix with a shift of 10 in m[4].
  w.Rec(35, {0x3F800000, 0, 0, 0x3F800000, 0x41200000, 0});  // world transform, dx 10
  w.Rec(59, {}).Rec(27, {0, 0}).Rec(54, {5, 5}).Rec(60, {}).Rec(64, {0, 0, 0, 0});
  w.TextW(3, 4, u"\u00C9t\u00E9");
  VectorPicture pic = ReadEmf(w.File());
  ASSERT_TRUE(pic.stoppedAt.empty()) << pic.stoppedAt;
  // The EMF+ comment, the unknown record and the two object creations leave no command and do not
  // stop the reading.
  std::vector<VecOp> want = {VecOp::SelectPen, VecOp::SelectBrush, VecOp::SelectBrush, VecOp::Polygon,
                             VecOp::Polyline,  VecOp::SetWorldTransform, VecOp::BeginPath, VecOp::MoveTo,
                             VecOp::LineTo,    VecOp::EndPath,     VecOp::StrokePath, VecOp::Text};
  EXPECT_EQ(Ops(pic), want);
  EXPECT_EQ(pic.pens.at(0).color, 0xFF0000u);
  EXPECT_EQ(pic.brushes.at(static_cast<size_t>(pic.commands[2].a[0])).style, 1u);  // the stock null brush
  // The polygon's points share the list with the polyline's, so this also checks that first skips
  // the right number of them.
  EXPECT_EQ(pic.points[pic.commands[4].first + 1], (VecPoint{9, 10}));
  EXPECT_FLOAT_EQ(pic.commands[5].m[4], 10.0f);
  EXPECT_EQ(pic.texts.at(0), "\xC3\x89t\xC3\xA9");
}

TEST(Metafile, EmfBoundsEndThePictureWithWhatWasDrawn) {
  struct Case {
    const char* name;
    void (*damage)(EmfWriter&);
  };
  // Each size case breaks one rule: 22 is above 8 but not a multiple of 4, 4 is a multiple but too
  // small, and 100000 is a multiple that only the file's end refutes. In the polygon case the
  // total says 5 points while the single polygon claims 2.
  const Case cases[] = {
      {"size not a multiple of 4", [](EmfWriter& w) { w.Raw(43, Bytes(16, 0), 22); }},
      {"size below 8", [](EmfWriter& w) { w.Raw(43, Bytes(16, 0), 4); }},
      {"size past the file", [](EmfWriter& w) { w.Raw(43, Bytes(16, 0), 100000); }},
      {"point count past its record", [](EmfWriter& w) { w.Rec(87, {0, 0, 0, 0, 1000, 1, 2}); }},
      {"polygon counts disagree", [](EmfWriter& w) { w.Rec(91, {0, 0, 0, 0, 1, 5, 2, 1, 2}); }},
      {"object index past the table", [](EmfWriter& w) { w.Select(8); }},
      {"object made in slot 0", [](EmfWriter& w) { w.Brush(0, 0); }},
      {"text offset past its record", [](EmfWriter& w) { w.Rec(84, {0, 0, 0, 0, 1, 0, 0, 5, 6, 10, 4000, 0}); }},
  };
  for (const Case& k : cases) {
    EmfWriter w;
    w.Rectangle(0, 0, 5, 5);
    k.damage(w);
    w.Ellipse(0, 0, 5, 5);
    VectorPicture pic = ReadEmf(w.File());
    EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::Rectangle})) << k.name;
    EXPECT_FALSE(pic.stoppedAt.empty()) << k.name;
  }
}

TEST(Metafile, LoadChoosesByExtension) {
  std::string dir = testenv::MakeTempDir("metafile");
  Bytes wmf = WmfWriter().Rectangle(0, 0, 5, 5).File(true, 0, 0, 10, 10);
  Bytes emf = EmfWriter().Rectangle(0, 0, 5, 5).File();
  // Builds the string from the byte range, not from a C string, so zero bytes in the metafile
  // survive.
  auto write = [&](const std::string& name, const Bytes& b) {
    testenv::WriteFileBytes(dir + "/" + name, std::string(b.begin(), b.end()));
    return dir + "/" + name;
  };
  struct Case {
    std::string name;
    const Bytes* bytes;
    int result;
    VecKind kind;
  };
  // Extension matching ignores case but does not trim, so "d.WMF " with its trailing space fails.
  // An EMF opens with the 32-bit value 1, whose low word reads as WMF type 1, so the type check
  // alone would not turn g.wmf away.
  const Case cases[] = {{"a.wmf", &wmf, 1, VecKind::PlaceableWmf},
                        {"b.WMF", &wmf, 1, VecKind::PlaceableWmf},
                        {"c.emf", &emf, 1, VecKind::Emf},
                        {"d.WMF ", &wmf, 0, VecKind::None},
                        {"noextension", &wmf, 0, VecKind::None},
                        {"e.png", &wmf, 0, VecKind::None},
                        {"f.emf", &wmf, 0, VecKind::None},  // a WMF's first record is not the EMF header
                        {"g.wmf", &emf, 0, VecKind::None}};
  for (const Case& k : cases) {
    // A fresh picture for each case keeps the kind of an earlier success from showing up in a
    // later failure.
    VectorPicture pic;
    EXPECT_EQ(LoadMetafilePicture(nullptr, write(k.name, *k.bytes), pic), k.result) << k.name;
    EXPECT_EQ(pic.kind, k.kind) << k.name;
  }
  VectorPicture pic;
  EXPECT_EQ(LoadMetafilePicture(nullptr, dir + "/missing.wmf", pic), 0);
  EXPECT_TRUE(pic.empty());
}

// Pictures stored only in the course show: metafiles and plots are read through the course.
TEST(Metafile, PicturesStoredInTheCourseLoad) {
  std::string dir = testenv::MakeTempDir("coursepictures");
  Bytes wmf = WmfWriter().Rectangle(0, 0, 5, 5).File(false);
  Bytes emf = EmfWriter().Ellipse(0, 0, 5, 5).File();
  std::string course = dir + "/c.vcc";
  pmttest::Geometry g;
  g.slots = 64, g.sectors = 512, g.sectorSize = 512;
  // The entries are keyed by full paths under dir, but these files are never written to disk, so a
  // successful load must have come from the course.
  ASSERT_TRUE(pmttest::MakeCourse(course,
                                  {{dir + "/in.wmf", std::string(wmf.begin(), wmf.end())},
                                   {dir + "/in.emf", std::string(emf.begin(), emf.end())},
                                   {dir + "/in.plt", "IN;PD;PA1,1;"}},
                                  g));
  CPmtFile pmt;
  // The && matters: the tables are loaded only once the course file has opened.
  ASSERT_TRUE(pmt.OpenFile(course, 0) && pmt.LoadTables());
  VectorPicture pic;
  EXPECT_EQ(LoadMetafilePicture(&pmt, dir + "/in.wmf", pic), 1);
  // The same pic is reused for the loads that follow, so each exact comparison also shows that a
  // load replaces the previous commands instead of adding to them.
  EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::Rectangle}));
  EXPECT_EQ(LoadMetafilePicture(&pmt, dir + "/in.emf", pic), 1);
  EXPECT_EQ(Ops(pic), (std::vector<VecOp>{VecOp::Ellipse}));
  EXPECT_EQ(LoadPlotPicture(&pmt, dir + "/in.plt", pic), 1);
  EXPECT_EQ(pic.kind, VecKind::Plot);
  EXPECT_EQ(LoadMetafilePicture(nullptr, dir + "/in.emf", pic), 0);  // not on disk
}
