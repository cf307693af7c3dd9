// Hotspot records, the polygon hit test and the image's click handling.
#include "images/Hotspots.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/ByteReader.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "images/Image.h"
#include "storage/ActionTestSupport.h"
#include "storage/DataChunk.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// The polygon keeps the id -1 until an array's Add numbers it.
CPointArray Polygon(std::initializer_list<CPoint> points, uint32_t flags = kHotspotLeft, int32_t actionId = kActionNothing,
                    const std::string& media = "") {
  CPointArray p;
  for (const CPoint& pt : points) p.Add(pt.x, pt.y);
  p.m_nFlags = flags;
  p.m_action.m_nActionId = actionId;
  p.m_action.m_strMedia = media;
  return p;
}

// The stored size of an action's chunk, made by the chunk itself.
size_t ActionChunkSize(const CAction& action) {
  CDataChunk chunk;
  chunk.SetName("ACTION");
  const_cast<CAction&>(action).UpdateDataChunk(1, &chunk);
  return chunk.GetTotalSize();
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  corvane::ByteReader r(b.data(), b.size());
  r.seek(offset);
  return r.u32le();
}

// Writes the low byte first, as the records store it: 0x7FFFFFFF becomes FF FF FF 7F. at() throws
// when a test aims past the end of the bytes.
void PutU32(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Two polygons: a square of 4 points with a jump to the next page, a triangle playing a sound.
std::vector<uint8_t> TwoPolygonRecord(CHotspotArray& hotspots) {
  CPointArray square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kHotspotLeft, kActionNextPage);
  CPointArray triangle = Polygon({{20, 20}, {40, 20}, {30, 35}}, kHotspotRight | kHotspotShift, kActionAudio, "ding.wav");
  // The two adds give ids 0 and 1 and leave the next id at 2, which the round trip checks in the
  // stored header.
  hotspots.Add(square);
  hotspots.Add(triangle);
  return hotspots.SaveToBlob();
}

// ----- Record -------------------------------------------------------------------------------------

TEST(HotspotRecord, RoundTripKeepsEveryFieldAndSizesAddUp) {
  CHotspotArray hotspots;
  const std::vector<uint8_t> blob = TwoPolygonRecord(hotspots);
  const size_t l0 = ActionChunkSize(hotspots.GetAt(0)->m_action), l1 = ActionChunkSize(hotspots.GetAt(1)->m_action);
  // The array header, then for each polygon 20 fixed bytes, 8 for each point and its action chunk.
  // The sum is worked out here instead of being asked of GetRecordSize, so a mistake there shows.
  const size_t expected = 12 + (20 + 8 * 4 + l0) + (20 + 8 * 3 + l1);
  ASSERT_EQ(blob.size(), expected);
  EXPECT_EQ(hotspots.GetBlobSize(), expected);
  EXPECT_EQ(U32At(blob, 0), expected);
  EXPECT_EQ(U32At(blob, 4), 2u);
  EXPECT_EQ(U32At(blob, 8), 2u) << "next id";
  // The first record: size, n, id, flags, the points, L, then a chunk named ACTION.
  EXPECT_EQ(U32At(blob, 12), 20 + 32 + l0);
  // The first record starts at 12, so its point count is at 16, its id at 20, its flags at 24 and
  // its points at 28. Four points take 32 bytes, which puts the action length at 60 and the chunk
  // at 64.
  EXPECT_EQ(U32At(blob, 16), 4u);
  EXPECT_EQ(U32At(blob, 20), 0u);
  EXPECT_EQ(U32At(blob, 24), 1u);
  EXPECT_EQ(U32At(blob, 28 + 8), 10u) << "x of the second point";
  EXPECT_EQ(U32At(blob, 28 + 32), l0);
  EXPECT_EQ(std::string(blob.begin() + 64, blob.begin() + 67), "CHK");
  EXPECT_EQ(std::string(blob.begin() + 68, blob.begin() + 74), "ACTION");

  CHotspotArray back;
  ASSERT_EQ(back.LoadFromBlob(blob.data(), blob.size()), 1);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back.GetNextId(), 2);
  const CPointArray& t = *back.GetAt(1);
  EXPECT_EQ(t.Points(), (std::vector<CPoint>{{20, 20}, {40, 20}, {30, 35}}));
  EXPECT_EQ(t.m_nId, 1);
  EXPECT_EQ(t.m_nFlags, kHotspotRight | kHotspotShift);
  EXPECT_EQ(t.m_action.m_nActionId, kActionAudio);
  EXPECT_EQ(t.m_action.m_strMedia, "ding.wav");
  EXPECT_EQ(t.m_action.m_guid, hotspots.GetAt(1)->m_action.m_guid);
  EXPECT_EQ(back.GetAt(0)->m_action.m_nActionId, kActionNextPage);
  EXPECT_EQ(back.SaveToBlob(), blob) << "a loaded record saves to the same bytes";
  // A null record is the one input that returns 0; damaged bytes still return 1.
  EXPECT_EQ(back.LoadFromBlob(nullptr, 0), 0);
}

// 300 does not fit in one byte, where it would be cut to 44, so this shows that the count and the
// ids keep their full width through saving and loading.
TEST(HotspotRecord, ACountOf300Loads300Polygons) {
  CHotspotArray hotspots;
  for (int i = 0; i < 300; ++i) {
    CPointArray p = Polygon({{i, 0}, {i + 1, 0}, {i + 1, 1}});
    hotspots.Add(p);
  }
  const std::vector<uint8_t> blob = hotspots.SaveToBlob();
  EXPECT_EQ(U32At(blob, 4), 300u);
  CHotspotArray back;
  back.LoadFromBlob(blob.data(), blob.size());
  ASSERT_EQ(back.GetSize(), 300);
  EXPECT_EQ(back.GetAt(299)->m_nId, 299);
  EXPECT_EQ(back.GetAt(299)->GetAt(0), (CPoint{299, 0}));
  EXPECT_EQ(back.GetNextId(), 300);
}

TEST(HotspotRecord, DamagedRecordsLoadSafely) {
  CHotspotArray source;
  const std::vector<uint8_t> good = TwoPolygonRecord(source);
  const size_t r0 = 12, r0Size = U32At(good, r0);
  // With the first record at 12 and 4 points, the length field is at 12 + 16 + 32 = 60 and the
  // action chunk begins at 64.
  const size_t lAt = r0 + 16 + 8 * 4, block = lAt + 4;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t polygons;
    int32_t firstAction;  // of the first polygon, when there is one
  };
  // Damage to a record's size or point count ends the loading there, so hitting the first record
  // leaves 0 polygons. Damage within the action block leaves both polygons, since the record size
  // still leads to the second one, and only the first action is lost. A size of 20 + 8 * 3 = 44
  // has room for 3 points where the record claims 4. The last case raises the capacity along with
  // the length, so that the capacity check passes and the end of the block has to stop it.
  const Case cases[] = {
      {"count far past the bytes", [](auto& b) { PutU32(b, 4, 0x7FFFFFFF); }, 2, kActionNextPage},
      {"cut inside the second record", [&](auto& b) { b.resize(r0 + r0Size + 30); }, 1, kActionNextPage},
      {"shorter than the header", [](auto& b) { b.resize(7); }, 0, 0},
      {"record size 0", [&](auto& b) { PutU32(b, r0, 0); }, 0, 0},
      {"record size below its fields", [&](auto& b) { PutU32(b, r0, 19); }, 0, 0},
      {"record size too small for its points", [&](auto& b) { PutU32(b, r0, 20 + 8 * 3); }, 0, 0},
      {"record size past the end", [&](auto& b) { PutU32(b, r0, static_cast<uint32_t>(b.size())); }, 0, 0},
      {"point count far past the record", [&](auto& b) { PutU32(b, r0 + 4, 0x7FFFFFFF); }, 0, 0},
      {"action block shorter than a chunk header", [&](auto& b) { PutU32(b, lAt, 10); }, 2, kActionNothing},
      {"action block past its record", [&](auto& b) { PutU32(b, lAt, 0xFFFFFF00u); }, 2, kActionNothing},
      {"action block without CHK", [&](auto& b) { b[block] = 'X'; }, 2, kActionNothing},
      {"action header size 0", [&](auto& b) { PutU32(b, block + 20, 0); }, 2, kActionNothing},
      {"action data past its capacity", [&](auto& b) { PutU32(b, block + 32, U32At(b, block + 28) - 1); }, 2, kActionNothing},
      {"action data past its block", [&](auto& b) { PutU32(b, block + 28, U32At(b, block + 28) + 64); PutU32(b, block + 32, 1 << 20); }, 2, kActionNothing},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so no damage carries over to the next.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    CHotspotArray back;
    EXPECT_EQ(back.LoadFromBlob(bytes.data(), bytes.size()), 1) << c.name;
    ASSERT_EQ(back.GetSize(), c.polygons) << c.name;
    if (c.polygons == 0) continue;
    const CPointArray& first = *back.GetAt(0);
    EXPECT_EQ(first.m_action.m_nActionId, c.firstAction) << c.name;
    EXPECT_EQ(first.GetSize(), 4) << c.name << ": the points are kept";
    EXPECT_EQ(first.m_nFlags, kHotspotLeft) << c.name;
  }
}

// The hotspots written field by field here, with the damage planted at a known offset: the trace
// names the record and that offset, and the records before it stay loaded.
TEST(HotspotRecord, TheTraceNamesWhereTheHotspotsAreDamaged) {
  const std::string path = testenv::MakeTempDir("hotspot-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  // One polygon record: size, point count, id, flags, the points, an action length of 0.
  auto record = [](corvane::ByteWriter& w, uint32_t size, uint32_t points, uint32_t pointsStored) {
    // The claimed size and point count are separate from the points really written, so a record
    // can lie about either. Its action length of 0 holds no chunk: the polygon loads with no
    // action, and that alone sends no trace.
    w.u32le(size);
    w.u32le(points);
    w.i32le(7);
    w.u32le(1);
    for (uint32_t i = 0; i < pointsStored; ++i) {
      w.i32le(10);
      w.i32le(20);
    }
    w.u32le(0);
  };
  struct Case {
    const char* name;
    uint32_t count;
    std::function<void(corvane::ByteWriter&)> records;
    size_t cutTo;  // 0: the whole blob
    int32_t polygons;
    std::string trace;  // how the trace starts
  };
  // The expected offset is that of the field at fault. A record that lacks its 20 fixed bytes is
  // reported at its start, and so is one with a bad size. In the last case the first record covers
  // 12 to 40, so the second one's count is at 44; its 28 bytes allow (28 - 20) / 8 = 1 point, not
  // 5000.
  const Case cases[] = {
      // 12 header bytes and one 20-byte record: the second of three would start at 32.
      {"count runs past the end", 3, [&](auto& w) { record(w, 20, 0, 0); }, 0, 1,
       "CHotspotArray: hotspot 2 of 3 damaged at offset 32 (needs 20 bytes at offset 32, 0 remain"},
      {"record cut inside its fields", 1, [&](auto& w) { record(w, 20, 0, 0); }, 12 + 10, 0,
       "CHotspotArray: hotspot 1 of 1 damaged at offset 12 (needs 20 bytes at offset 12, 10 remain"},
      {"record size past the end", 1, [&](auto& w) { record(w, 1000, 0, 0); }, 0, 0,
       "CHotspotArray: hotspot 1 of 1 damaged at offset 12 ("},
      // A good 28-byte record with one point at 12, then a point count at 40 + 4.
      {"point count past its record", 2, [&](auto& w) { record(w, 28, 1, 1); record(w, 28, 5000, 1); }, 0, 1,
       "CHotspotArray: hotspot 2 of 2 damaged at offset 44 ("},
  };
  for (const Case& c : cases) {
    corvane::ByteWriter w;
    // The total is left at 0 because loading does not look at it.
    w.u32le(0);
    w.u32le(c.count);
    w.i32le(9);
    c.records(w);
    std::string bytes = w.str();
    if (c.cutTo) bytes.resize(c.cutTo);
    CHotspotArray back;
    EXPECT_EQ(back.LoadFromBlob(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1) << c.name;
    EXPECT_EQ(back.GetSize(), c.polygons) << c.name;
    const std::optional<std::string> text = monitor.ReceiveText();
    ASSERT_TRUE(text) << c.name;
    // Only the start is compared, so the wording after the offset is left open where a case ends
    // at the bracket.
    EXPECT_EQ(text->substr(0, c.trace.size()), c.trace) << c.name;
    // Reading stops at the first damage, so a second message would mean that loading had gone on
    // past it.
    EXPECT_FALSE(monitor.ReceiveText()) << c.name << ": one trace for one damage";
  }
}

// ----- Hit test -----------------------------------------------------------------------------------

TEST(HotspotHitTest, EvenOddRuleOnTheSquareAndDegeneratePolygons) {
  const CPointArray square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const CPointArray line = Polygon({{0, 0}, {10, 10}});
  struct Case {
    const CPointArray* polygon;
    int32_t x, y;
    BOOL inside;
  };
  // The left and top edges belong to the square and the right and bottom ones do not, so of two
  // squares meeting at x = 10 only the right one takes a point on the shared edge. The two-point
  // line contains nothing, not even its own end point (0, 0).
  const Case cases[] = {
      {&square, 0, 5, 1},  {&square, 5, 0, 1},  {&square, 10, 5, 0}, {&square, 5, 10, 0},
      {&square, 5, 5, 1},  {&square, -1, 5, 0}, {&square, 9, 9, 1},  {&line, 5, 5, 0},
      {&line, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.polygon->PtInPolygon(c.x, c.y), c.inside) << c.x << "," << c.y << " of " << c.polygon->GetSize();
}

// ----- Clicks -------------------------------------------------------------------------------------

// An image of a 100 x 100 picture in a window of the same size (every mapping is the identity).
struct ClickFixture {
  // The order of these members matters: the players use the view's log and the image holds the
  // view's address, so the view is built first and destroyed last.
  actiontest::RecordingView view;
  actiontest::ScopedPlayers players{view.log};
  images::CImage image{&view};

  ClickFixture() {
    image.MoveWindow(CRect(0, 0, 100, 100), false);
    image.m_nPicWidth = 100;
    image.m_nPicHeight = 100;
  }
  // Taken by value because CHotspotArray::Add writes the id into its argument and so cannot take a
  // temporary.
  void Add(CPointArray polygon) { image.m_hotspots.Add(polygon); }
};

TEST(HotspotClick, TriggerFlagsMustMatchExactly) {
  struct Case {
    uint32_t polygon, click;
    bool fires;
  };
  // The whole flag word is compared, not single bits: a left click with Shift, 0x05, does not fire
  // a polygon set to 0x01. The last case joins 0x0C and 0x10 to 0x1C and matches exactly.
  const Case cases[] = {
      {0x01, 0x01, true},  {0x01, 0x05, false}, {0x01, 0x21, false}, {0x21, 0x01, false},
      {0x21, 0x21, true},  {0x02, 0x02, true},  {0x02, 0x01, false}, {0x0C | 0x10, 0x1C, true},
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts with an empty log, so any entry comes from this click.
    ClickFixture f;
    f.Add(Polygon({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, c.polygon, kActionNextPage));
    f.image.ClickHotspot(c.click, 10, 10);
    EXPECT_EQ(!f.view.log.empty(), c.fires) << std::hex << c.polygon << " clicked with " << c.click;
  }
  // A double click arrives as a button-down, then the double click: 0x21 fires once.
  ClickFixture f;
  f.Add(Polygon({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 0x21, kActionNextPage));
  f.image.ClickHotspot(0x01, 10, 10);
  EXPECT_TRUE(f.view.log.empty());
  f.image.ClickHotspot(0x21, 10, 10);
  EXPECT_EQ(f.view.log.size(), 1u);
}

TEST(HotspotClick, TheLowerIndexWinsAnOverlapAndMissesDoNothing) {
  ClickFixture f;
  f.Add(Polygon({{0, 0}, {60, 0}, {60, 60}, {0, 60}}, kHotspotLeft, kActionNextPage));
  f.Add(Polygon({{40, 40}, {100, 40}, {100, 100}, {40, 100}}, kHotspotLeft, kActionPreviousPage));
  // (50, 50) lies in both polygons, and the search returns the lower index. (70, 10) lies in
  // neither and gives -1.
  EXPECT_EQ(f.image.HitTestHotspot(50, 50), 0);
  EXPECT_EQ(f.image.HitTestHotspot(70, 70), 1);
  EXPECT_EQ(f.image.HitTestHotspot(70, 10), -1);
  f.image.ClickHotspot(kHotspotLeft, 50, 50);
  f.image.ClickHotspot(kHotspotLeft, 70, 10);
  // One entry for two clicks: the next page action of polygon 0, and nothing for the miss.
  EXPECT_EQ(f.view.log, (actiontest::Log{"view 32907"}));
}

TEST(HotspotClick, ARunningActionIsStoppedAndIdMinusOneIsNotPerformed) {
  ClickFixture f;
  CPointArray popup = Polygon({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, kHotspotLeft, kActionPopupText);
  // The length 9 counts the characters of the text without the closing zero.
  popup.m_action.m_text.SetData("{\\rtf1 x}", 9);
  f.Add(popup);
  f.Add(Polygon({{50, 50}, {100, 50}, {100, 100}, {50, 100}}, kHotspotLeft, kActionNextPage));
  f.Add(Polygon({{50, 0}, {100, 0}, {100, 50}, {50, 50}}, kHotspotLeft, kActionUndefined));
  f.image.ClickHotspot(kHotspotLeft, 10, 10);
  ASSERT_TRUE(f.image.m_action.IsRunning());
  // The popup may log several entries when it opens, so the test counts from here and expects the
  // stopping click to add exactly one.
  const size_t shown = f.view.log.size();
  // A matching click elsewhere stops the popup instead of going to the next page.
  f.image.ClickHotspot(kHotspotLeft, 70, 70);
  EXPECT_FALSE(f.image.m_action.IsRunning());
  ASSERT_EQ(f.view.log.size(), shown + 1);
  EXPECT_EQ(f.view.log.back(), "popup gone");
  // A click that does not match leaves a running action alone.
  f.image.ClickHotspot(kHotspotLeft, 10, 10);
  ASSERT_TRUE(f.image.m_action.IsRunning());
  // (70, 70) is inside the second polygon, but its flags ask for the left button, so the right
  // click matches nothing and the popup stays.
  f.image.ClickHotspot(kHotspotRight, 70, 70);
  EXPECT_TRUE(f.image.m_action.IsRunning());
  // Stops the popup again, so that the next click finds no running action and gets as far as
  // copying its own.
  f.image.ClickHotspot(kHotspotLeft, 70, 70);
  const size_t before = f.view.log.size();
  f.image.ClickHotspot(kHotspotLeft, 70, 10);
  EXPECT_EQ(f.image.m_action.m_nActionId, kActionUndefined) << "the action is copied";
  EXPECT_EQ(f.view.log.size(), before) << "but not performed";
}

TEST(HotspotClick, ClicksFollowTheScaledAndCentredPicture) {
  // A 100 x 50 picture scaled with its proportions into 300 x 300 and centred: drawn 300 x 150
  // from y 75.
  ClickFixture f;
  f.image.MoveWindow(CRect(0, 0, 300, 300), false);
  f.image.m_nPicWidth = 100;
  f.image.m_nPicHeight = 50;
  // The scale is the smaller of 300 / 100 and 300 / 50, which is 3. The picture becomes 150 high,
  // and (300 - 150) / 2 leaves 75 above it.
  f.image.m_bScale = f.image.m_bAspect = f.image.m_bCenter = 1;
  f.Add(Polygon({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, kHotspotLeft, kActionPreviousPage));
  f.Add(Polygon({{50, 0}, {100, 0}, {100, 50}, {50, 50}}, kHotspotLeft, kActionNextPage));
  struct Case {
    CPoint window;
    CPoint picture;
  };
  // Window (200, 100) maps to 200 / 3 = 66 and (100 - 75) / 3 = 8. For y = 50 the result is -25 /
  // 3, rounded down to -9; rounding toward zero would put points just above the picture into row 0
  // and let them hit a hotspot.
  const Case cases[] = {{{200, 100}, {66, 8}}, {{100, 100}, {33, 8}}, {{100, 50}, {33, -9}}, {{299, 224}, {99, 49}}};
  for (const Case& c : cases)
    EXPECT_EQ(PictureOfWindowPoint(300, 300, 100, 50, c.window, f.image.Options()), c.picture) << c.window.x << "," << c.window.y;
  // Picture x 66 falls in the second polygon, which goes to the next page; the click at 100
  // further down gives x 33 and the first polygon.
  f.image.ClickHotspot(kHotspotLeft, 200, 100);
  f.image.ClickHotspot(kHotspotLeft, 100, 50);  // above the picture
  EXPECT_EQ(f.view.log, (actiontest::Log{"view 32907"}));
  f.image.ClickHotspot(kHotspotLeft, 100, 100);
  EXPECT_EQ(f.view.log.back(), "view 32908");
  // A picture without a size has no points to hit.
  f.view.log.clear();
  f.image.m_nPicWidth = 0;
  f.image.ClickHotspot(kHotspotLeft, 200, 100);
  EXPECT_TRUE(f.view.log.empty());
}

TEST(HotspotRecord, MediaFileNamesInArrayOrder) {
  CHotspotArray hotspots;
  // The empty name in the middle must be left out without disturbing the order of the other two.
  for (const char* media : {"clip.avi", "", "snd.wav"}) {
    CPointArray p = Polygon({{0, 0}, {1, 0}, {1, 1}}, kHotspotLeft, kActionVideo, media);
    hotspots.Add(p);
  }
  EXPECT_EQ(*hotspots.GetMediaFileNames(), (std::vector<std::string>{"clip.avi", "snd.wav"}));
  const std::vector<uint8_t> blob = hotspots.SaveToBlob();
  // The same names must come back from the stored bytes, which also shows that the media name is
  // saved with the action.
  EXPECT_EQ(HotspotRecordMediaNames(blob.data(), blob.size()), (std::vector<std::string>{"clip.avi", "snd.wav"}));
}

TEST(HotspotRecord, TheImageChunkKeepsItsHotspotsOrLeavesThemWhenMissing) {
  images::CImage image(nullptr);
  CPointArray p = Polygon({{1, 2}, {3, 4}, {5, 6}}, kHotspotRight, kActionNextPage);
  image.m_hotspots.Add(p);
  image.UpdateDataChunk(1);
  images::CImage back(nullptr);
  // Only the chunk is handed over, so the hotspot found below can have come from nowhere but
  // variable 10100.
  back.GetDataChunk() = image.GetDataChunk();
  back.UpdateDataChunk(0);
  ASSERT_EQ(back.m_hotspots.GetSize(), 1);
  EXPECT_EQ(back.m_hotspots.GetAt(0)->m_nFlags, kHotspotRight);
  // A chunk without 10100 keeps what the image had.
  back.GetDataChunk().DeleteVariable(kHotspotVariable);
  back.UpdateDataChunk(0);
  EXPECT_EQ(back.m_hotspots.GetSize(), 1);
}

}  // namespace

}  // namespace images
