#pragma once
// What a transition effect draws with: copies and stretches from the new picture, white fills,
// and clipping to regions of rectangles, ellipses and polygons; the frame pacing it reads; and
// the canvas that applies all of it to a plain 32-bit surface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Surface.h"
#include "media/TransitionChangedAreas.h"
#include "media/TransitionRects.h"
#include "media/TransitionStretchRows.h"

class CPU;

namespace media {

enum class RegionCombine { kUnion, kDifference, kIntersect };

// A set of pixels: a rectangle (right and bottom exclusive), the ellipse inside a box, or a
// polygon filled by the winding rule, or two regions combined. A pixel belongs to an ellipse or a
// polygon when its centre does. Copies share their nodes; regions never change once made.
class TransitionRegion {
 public:
  TransitionRegion() = default;  // empty
  static TransitionRegion Rect(const CRect& box);
  static TransitionRegion Ellipse(const CRect& box);
  // The union of the rectangles, in one piece however many there are.
  static TransitionRegion Rects(std::vector<CRect> boxes);
  static TransitionRegion Polygon(std::vector<CPoint> points);
  TransitionRegion Combined(RegionCombine how, const TransitionRegion& other) const;

  bool Contains(int32_t x, int32_t y) const;
  // A rectangle holding every pixel of the region (may hold more).
  CRect Bounds() const;
  // One byte per pixel of `area` (rows of area.Width()): 1 where the region has the pixel.
  std::vector<uint8_t> Mask(const CRect& area) const;
  // The runs [first, second) of row y between x = from and to where the region has its pixels,
  // in order and apart.
  void Runs(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out) const;
  // The first row after y whose runs may differ from row y's (rows of rectangles repeat until an
  // edge; a curve's rows may change at every row).
  int32_t RowsAlikeUntil(int32_t y) const;
  // True when every pixel of `other` is surely one of this region's: shapes of the same kind
  // grown about the same place, parts of the same build each holding their counterpart. False
  // when that cannot be told from the shapes alone, even if it is so.
  bool Holds(const TransitionRegion& other) const;
  // When this region and `before` are both rectangles, or unions of as many rectangles in order,
  // each of this holding the one of `before` at its place (bars and cells grown where they stand),
  // or this is such and `before` is empty: rectangles that hold every pixel this has and `before`
  // lacks, and no pixel outside this. False, with nothing in `added`, for anything else.
  bool GrownRects(const TransitionRegion& before, std::vector<CRect>& added) const;

  // True when both are the very same build (copies of one region), not merely alike.
  bool SameAs(const TransitionRegion& other) const { return m_node == other.m_node; }

  // How the region was made, for code that walks its rows its own way: the shape, its box (a
  // polygon's: the box about its points), its points, and a combination's rule and two sides.
  enum class Form { kEmpty, kRect, kEllipse, kPolygon, kCombined };
  Form MadeAs() const;
  CRect Box() const;
  const std::vector<CPoint>& Points() const;
  RegionCombine How() const;
  TransitionRegion Side(bool right) const;
  // For a polygon of three points met with a rectangle (in that order): the points and the
  // rectangle, read where they are rather than through copies of the two sides.
  bool TriangleMetWithRect(CPoint (&corners)[3], CRect& box) const;

 private:
  struct Node;
  std::shared_ptr<const Node> m_node;
};

// A small copy that no clip limits, cut to the pixels it writes: the destination area and the
// source pixel of its top-left corner.
struct TransitionBlock {
  CRect area;
  int32_t sx, sy;
};

// Where an effect draws. The source is the new picture with its top-left corner at (0, 0).
class TransitionCanvas {
 public:
  virtual ~TransitionCanvas() = default;
  // Copies the blocks in order, as that many Copy calls would, whatever the clip.
  virtual void CopyBlocks(const TransitionBlock* blocks, size_t count);
  // Copies w x h source pixels at (sx, sy) to (x, y); a negative extent covers the pixels between
  // the corner and corner + extent on both sides. False when the copy could not be made.
  virtual bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) = 0;
  // Stretches the source rectangle (sx, sy, sw, sh) onto (x, y, w, h), taking the nearest pixel.
  // False for an extent below 1.
  virtual bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) = 0;
  // Limits every later copy, stretch and fill to the region; null lifts the limit.
  virtual void SetClip(const TransitionRegion* region) = 0;
  virtual void FillWhite(const TransitionRegion& region) = 0;
};

// Applies the operations to rows of pixels (a surface, or a window's picture), never outside
// `bounds` (clipped to the rows), and keeps the area they changed.
class SurfaceTransitionCanvas : public TransitionCanvas {
 public:
  SurfaceTransitionCanvas(corvane::Surface& target, const corvane::Surface& source, const CRect& bounds);
  // Rows of `width` pixels, `stride` pixels apart, the first at `pixels`.
  SurfaceTransitionCanvas(uint32_t* pixels, ptrdiff_t stride, int32_t width, int32_t height, const corvane::Surface& source,
                          const CRect& bounds);
  // The area written since the last take (empty when nothing was), and a fresh start.
  CRect TakeChanged();
  // The same as a few rectangles that hold every pixel written (none when nothing was).
  void TakeChangedAreas(std::vector<CRect>& areas) { m_changed.Take(areas); }
  bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override;
  // Without a clip, straight to the rows; the changed areas are noted once they are written.
  void CopyBlocks(const TransitionBlock* blocks, size_t count) override;
  bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
  void SetClip(const TransitionRegion* region) override;
  void FillWhite(const TransitionRegion& region) override;
  // Writes [first, end) of `row` at once, from the source placed `copyOffset` away or white
  // (null), within the bounds and the source. For callers that worked out the row's last writer
  // themselves: call ForgetKnownPixels first, as nothing here keeps track of what rows hold.
  void PaintRowRun(int32_t row, int32_t first, int32_t end, const CPoint* copyOffset);
  void ForgetKnownPixels() { ForgetKnown(); }
  // The rows and the source, for a caller that makes unclipped copies into them itself (a
  // dissolve's squares, a few pixels each): `bounds` is where it may write.
  struct Rows {
    uint32_t* pixels;
    ptrdiff_t stride;
    const uint32_t* source;
    ptrdiff_t sourceStride;
    int32_t sourceWidth, sourceHeight;
    CRect bounds;
  };
  // False under a clip. The caller names what it wrote through Wrote before the area is taken.
  bool OpenRows(Rows& rows);
  void Wrote(const CRect& area) { Touched(area); }

 private:
  uint32_t* Line(int32_t y) { return m_pixels + static_cast<ptrdiff_t>(y) * m_stride; }
  void Touched(const CRect& area) { m_changed.Add(area); }
  // After CopyBlocks without a clip wrote the blocks, all within `box`: a few blocks (bands and
  // strips a slice moves on) one by one, a dissolve's thousands all over the picture as the box.
  void TouchedBlocks(const TransitionBlock* blocks, size_t count, const CRect& box);
  // A run of one row, [first, end).
  void TouchedRow(int32_t row, int32_t first, int32_t end) { m_changed.AddRow(row, first, end); }
  using Runs = std::vector<std::pair<int32_t, int32_t>>;
  // The clip's runs of `row` within [left, right) into `out`.
  void ClipRuns(int32_t row, int32_t left, int32_t right, Runs& out) const;
  // Writes the runs of a row that do not already hold what `known` says they hold, and makes
  // `known` hold them; `other` (the second kind of known pixels) loses them. What was written goes
  // to `changed`.
  template <typename Write>
  void WriteNew(int32_t row, const Runs& runs, std::vector<Runs>& known, std::vector<Runs>& other,
                TransitionChangedAreas::RowRuns& changed, Write write);
  // Works out the clip's runs row by row, for the operations that read them one row at a time.
  void MakeClipRuns();
  // A copy through the clip region straight from the region's rows (TransitionClipCopy.cpp):
  // `reach` is the copy's rectangle within the bounds and the source; `from` is the source pixel
  // of (0, 0) of the target.
  void CopyThroughClip(const CRect& reach, CPoint from);
  // Copies the runs of row y; `bottom` ends the rows the copy may write.
  void WriteRuns(int32_t y, const Runs& runs, CPoint from, int32_t bottom);
  // After a copy through a clip grown from the last one.
  void Grown(const CRect& reach);
  void ForgetKnown() {
    m_knowsAnything = false;
    m_lastClipShown = false;
    m_rowsBehind = false;
    m_lastRowsKept = false;
  }
  void StartKnowing();
  // Brings the rows up to what copies through grown clips showed without them.
  void CatchUpRows();
  // Keeps no runs for any row: the state of a clip with no pixels.
  void KeepNoRows();

  uint32_t* m_pixels;
  ptrdiff_t m_stride;
  const corvane::Surface& m_source;
  CRect m_bounds;
  TransitionChangedAreas m_changed;
  std::vector<CRect> m_changedAreas;  // TakeChanged's room
  // The clipping region as runs of pixels, row by row over the part of the bounds it can reach:
  // row r's runs are m_clipRuns[m_clipRowStart[r]] up to m_clipRowStart[r + 1].
  std::vector<std::pair<int32_t, int32_t>> m_clipRuns;
  std::vector<size_t> m_clipRowStart;
  CRect m_clipArea;
  bool m_hasClip = false;
  // The clip itself; its rows are worked out only when an operation other than a copy needs them.
  TransitionRegion m_clipRegion;
  bool m_clipRunsMade = false;
  // What the canvas knows its pixels hold, row by row over the bounds: the runs that already show
  // the source as the last clipped copy placed it (offset `m_copyOffset`), and the runs already white.
  // Region effects grow one shape a frame through the same copy, and the peels fill a growing flap:
  // only the part a frame adds is written. Any other operation forgets everything, so the pixels
  // are exactly those the plain drawing makes; nothing but the canvas may write the rows meanwhile.
  std::vector<Runs> m_knownCopy;
  std::vector<Runs> m_knownWhite;
  bool m_knowsAnything = false;
  CPoint m_copyOffset{0, 0};
  Runs m_rowRuns, m_rowScratch, m_rowWrite;
  // The row WriteNew worked out last within the current operation: the runs asked for, what the
  // row knew before and after; m_rowWrite still holds what it wrote. Valid only while the rows
  // lost nothing of the other kind.
  struct {
    bool valid = false;
    Runs runs, had, has;
  } m_lastRow;
  std::vector<int32_t> m_edges;
  // The lists a copy through the clip reuses: the band's runs, and the last row worked out.
  Runs m_bandRuns, m_bandHad, m_bandWrite, m_bandHas;
  // The clip of the last clipped copy with the offset still in force: every pixel of it within
  // `m_lastClipReach` shows that copy. A clip that holds it writes only what it adds, and leaves
  // the rows behind (`m_rowsBehind`) until an operation that reads them.
  TransitionRegion m_lastClip;
  CRect m_lastClipReach;
  bool m_lastClipShown = false;
  bool m_rowsBehind = false;
  // False only while no row knows a white pixel.
  bool m_whiteKnown = false;
  std::vector<CRect> m_added;
  // The last clip's runs within its reach, row by row over the bounds, while every row has at
  // most two (`m_lastRowsKept`): a curve grown from it is compared with them, not with the rows.
  struct KeptRow {
    std::pair<int32_t, int32_t> runs[2];
    int32_t count = 0;
  };
  std::vector<KeptRow> m_keptRows;
  bool m_lastRowsKept = false;
  StretchColumns m_stretchColumns;
  std::vector<uint32_t> m_stretchRow;
  // Side-by-side strips of one CopyBlocks call, joined.
  std::vector<TransitionBlock> m_strips;
  // When m_strips (one offset for all) are columns a pixel wide over the same rows, copies them
  // row after row and says true (TransitionStrips.cpp).
  bool CopyColumnsByRows();
  std::vector<int32_t> m_columns;
};

// Holds the operations of a time slice back until Flush, and drops what a later one overwrites
// anyway: an operation whose pixels a later unclipped copy or stretch covers, and, for copies
// of the same rectangle from the same place, one copy through both clips. Every operation
// writes one fixed source (or white), so the flushed picture is the one the operations in order
// would have made, and each pixel is written about once a slice.
class DeferredTransitionCanvas final : public TransitionCanvas {
 public:
  // `inner` draws the operations; `sourceSize` is the picture's (0, 0, width, height).
  DeferredTransitionCanvas(TransitionCanvas& inner, const CRect& bounds, const CRect& sourceSize)
      : m_inner(inner), m_bounds(bounds), m_source(sourceSize) {}
  bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override;
  bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
  void SetClip(const TransitionRegion* region) override;
  void FillWhite(const TransitionRegion& region) override;
  void Flush();
  // Copy(x, y, size, size, sx, sy) for one of a dissolve's squares: one wholly inside the bounds
  // and the picture joins the open blocks without the general work of Copy. Inline by force, as
  // the frame loop that calls it is long and runs tens of thousands of times a second.
  [[gnu::always_inline]] void CopySquare(int32_t x, int32_t y, int32_t size, int32_t sx, int32_t sy) {
    if (m_blocksOpen && !m_clipped && size > 0 && size <= kSmallSquare && x >= m_bounds.left && y >= m_bounds.top &&
        x + size <= m_bounds.right && y + size <= m_bounds.bottom && sx >= 0 && sy >= 0 && sx + size <= m_source.right &&
        sy + size <= m_source.bottom) {
      m_blocksArea.left = std::min(m_blocksArea.left, x);
      m_blocksArea.top = std::min(m_blocksArea.top, y);
      m_blocksArea.right = std::max(m_blocksArea.right, x + size);
      m_blocksArea.bottom = std::max(m_blocksArea.bottom, y + size);
      AddBlock(TransitionBlock{CRect(x, y, x + size, y + size), sx, sy});
    } else {
      Copy(x, y, size, size, sx, sy);
    }
  }
  size_t PendingCount() const { return m_pending.size(); }
  // For a caller that copies straight into the inner canvas's rows between flushes: draws what is
  // held and hands out the rows, bounds cut to this canvas's; false when the inner canvas has no
  // rows or a clip is set. Until CloseDirectRows nothing else may be drawn here, and the caller
  // says which area its next copies stay in (WritingWithin) before it makes them: each flush
  // names what was reached since the last one as changed.
  bool OpenDirectRows(SurfaceTransitionCanvas::Rows& rows);
  void WritingWithin(const CRect& area) {
    m_directArea = UniteRects(m_directArea, area);
    m_directBand = area;
  }
  void CloseDirectRows();
  // Makes room for `count` small copies between flushes and writes it once, so that the frames
  // that hold them later meet no fresh memory.
  void ExpectSmallCopies(size_t count);

 private:
  // The largest square whose copies are blocks (see Copy).
  static constexpr int32_t kSmallSquare = 16;
  // kBlocks stands for the small unclipped copies m_blocks[v[0]] up to m_blocks[v[1]], in order.
  enum class Kind { kCopy, kStretch, kFill, kBlocks };
  // A triangle cut to a rectangle (every shape of a peel): its corners and the rectangle, worked
  // out once when the operation that has it is held, so that the checks of later arrivals read
  // them rather than take the regions apart again. Not `known` for any other shape.
  struct CutTriangle {
    CPoint corners[3];
    CRect box;
    bool known = false;
  };
  struct HeldOp {
    Kind kind;
    int32_t v[8];
    bool clipped;
    TransitionRegion clip;
    TransitionRegion fill;
    CRect affected;  // holds every pixel it writes
    bool solid;      // writes every pixel of `affected`
    // Set by NoteShapes: a copy whose clip is one shape less another (a peel's band) has them
    // in `keep` and `takeAway`; a fill's region, and `keep`, have their cut in `cut`.
    bool band = false;
    TransitionRegion keep{}, takeAway{};
    CutTriangle cut{}, takeAwayCut{};
  };
  void Add(HeldOp op);
  // Works out what JoinRevealedBand and DropFlapsUnder read of the operation's shapes.
  void NoteShapes(HeldOp& op);
  // True when the regions surely share no pixel; `ca` and `cb` are the cuts of the shapes they
  // are, or keep pixels of, when known.
  static bool ApartKnown(const TransitionRegion& a, const CutTriangle& ca, const TransitionRegion& b, const CutTriangle& cb);
  // Draws the held copies and fills row by row, each row from its last operation back, when the
  // inner canvas takes rows; false when it cannot or would not pay, leaving everything held.
  bool PaintByRows();
  // A peel's band joins the band held a fill or two before it into one copy at the end, when
  // the fills between surely miss the earlier band and the bands grow one out of the other.
  void JoinRevealedBand(HeldOp& op);
  // Drops the flaps held before a peel's band that the band and `op`, the flap after it, wholly
  // write again.
  void DropFlapsUnder(const HeldOp& op);
  // Blocks go straight to m_blocks; the operation standing for them is finished when anything
  // else is held or the slice is flushed.
  [[gnu::noinline]] void OpenBlocks(const CRect& area);
  // Holds a copy as an operation of its own (clipped or large); `affected` as for HeldOp.
  [[gnu::noinline]] void HoldCopy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, const CRect& affected);
  void CloseBlocks();
  // The blocks are written into room kept from slice to slice: a push onto a vector is a call
  // too many for a frame of a few nanoseconds.
  void AddBlock(const TransitionBlock& block) {
    if (m_blockCount == m_blocks.size()) [[unlikely]]
      GrowBlocks();
    m_blocks[m_blockCount++] = block;
  }
  [[gnu::noinline]] void GrowBlocks();
  // Draws one held operation, setting the inner clip only when it changes.
  void Apply(const HeldOp& op, bool& innerClipped);

  TransitionCanvas& m_inner;
  CRect m_bounds;
  CRect m_source;
  bool m_clipped = false;
  TransitionRegion m_clip;
  std::vector<HeldOp> m_pending;
  // A run a row (over the bounds' rows) that rows painted by PaintByRows left white: a peel's
  // flap grows by a few pixels a slice and only those are filled. Empty when drawn otherwise.
  std::vector<std::pair<int32_t, int32_t>> m_whiteRows;
  // The clip of the last band JoinRevealedBand made: its kept shape is known to hold the shape
  // it takes away.
  TransitionRegion m_joinedBand;
  // Set when DropFlapsUnder dropped flaps since the last flush: the few left are still a peel's.
  bool m_flapsDropped = false;
  // A dissolve holds thousands of tiny copies a slice: they wait here, a few words each, rather
  // than as operations with regions of their own.
  std::vector<TransitionBlock> m_blocks;  // the room; the first m_blockCount are held
  size_t m_blockCount = 0;
  bool m_blocksOpen = false;  // the last held operation takes the next blocks
  CRect m_blocksArea;         // holds the open operation's blocks
  // While a caller writes the inner rows itself: the canvas, the area reached since the last
  // flush, and the area its next copies stay in.
  SurfaceTransitionCanvas* m_direct = nullptr;
  CRect m_directArea, m_directBand;
};

// The time an effect's frames take.
class TransitionClock {
 public:
  virtual ~TransitionClock() = default;
  virtual void StartFrame() = 0;
  // Waits until `budgetSeconds` have passed since StartFrame; returns the processor cycles that
  // were still to go when called, 0 when the frame is late.
  virtual uint32_t WaitFrame(double budgetSeconds) = 0;
};

// The processor cycle timer as the clock.
class CpuTransitionClock : public TransitionClock {
 public:
  explicit CpuTransitionClock(CPU& cpu) : m_cpu(cpu) {}
  void StartFrame() override;
  uint32_t WaitFrame(double budgetSeconds) override;

 private:
  CPU& m_cpu;
};

// Monotonic time for PacedTransitionClock, in nanoseconds.
class TransitionTimeSource {
 public:
  virtual ~TransitionTimeSource() = default;
  virtual int64_t NowNs() = 0;
  virtual void SleepUntilNs(int64_t when) = 0;
};
// The steady clock and a real sleep.
TransitionTimeSource& SteadyTransitionTime();

// Frames on a schedule rather than one by one: frame k is due at k budgets after the first start.
// Frames that are ahead of the schedule are drawn at once until a slice of `sliceNs` is full;
// then the picture is shown once (`present`) and the clock sleeps until the schedule catches up.
// A frame is late when the schedule is already behind at its end; late frames still show the
// picture once a slice of real time has passed. Nothing spins while waiting.
// Frames shorter than `kCloseReadBelowNs` come by the thousand a slice and cost less than a look
// at the clock: the time is read for every `kFramesPerRead`-th of them only (a late one is
// noticed that many frames later at most), except that after a new budget, a sleep or a late
// frame the next `kFramesReadAtStart` frames are read one by one, since effects judge their start
// by them; a frame the last reading already shows late needs no reading.
// The frame-by-frame part is inline: a dissolve that knows its clock calls it tens of thousands of
// times a second.
class PacedTransitionClock final : public TransitionClock {
 public:
  PacedTransitionClock(TransitionTimeSource& time, std::function<void()> present, int64_t sliceNs = 16'666'667)
      : m_time(time), m_present(std::move(present)), m_sliceNs(sliceNs) {}
  void StartFrame() override {
    if (!m_started) Start();
  }
  uint32_t WaitFrame(double budgetSeconds) override;
  // How many of the coming frames of `budgetSeconds` WaitFrame would let pass without reading
  // the time, showing the picture or finding them late (at most kFramesPerRead - 1): a dissolve
  // draws them one after another and accounts for them at once through PassQuietFrames.
  uint32_t QuietFrames(double budgetSeconds) const {
    if (!m_started || budgetSeconds != m_budgetSeconds || m_budgetNs <= 0 || m_budgetNs >= kCloseReadBelowNs || m_readsToCome != 0 ||
        m_readNs >= m_dueNs + m_budgetNs)
      return 0;
    int64_t count = kFramesPerRead - 1 - m_unread;
    // Frame j is shown once it is due a slice after the last showing.
    const int64_t room = m_shownNs + m_sliceNs - m_dueNs;
    if (count * m_budgetNs >= room) count = room > 0 ? (room - 1) / m_budgetNs : 0;
    return static_cast<uint32_t>(std::max<int64_t>(count, 0));
  }
  // As `count` WaitFrame calls that QuietFrames let pass; the spare of the last.
  uint32_t PassQuietFrames(uint32_t count) {
    m_dueNs += static_cast<int64_t>(count) * m_budgetNs;
    m_unread += static_cast<int32_t>(count);
    return static_cast<uint32_t>(std::min<int64_t>(m_dueNs - m_readNs, 0xFFFFFFFEll));
  }

  static constexpr int64_t kCloseReadBelowNs = 50'000;
  static constexpr int32_t kFramesPerRead = 32;
  static constexpr int32_t kFramesReadAtStart = 8;

 private:
  void Start();
  void Present(int64_t now);
  // Reads the time for the frame due at m_dueNs.
  int64_t Read();
  void NewBudget(double budgetSeconds);
  // A frame whose slice is full: shows the picture and sleeps until it is due.
  void PresentAndSleep(int64_t now);

  TransitionTimeSource& m_time;
  std::function<void()> m_present;
  int64_t m_sliceNs;
  bool m_started = false;
  int64_t m_dueNs = 0;
  int64_t m_shownNs = 0;
  double m_budgetSeconds = -1;  // the budget m_budgetNs was worked out for
  int64_t m_budgetNs = 0;
  int64_t m_readNs = 0;         // the last reading
  int32_t m_readsToCome = 0;    // frames still read one by one
  int32_t m_unread = 0;         // frames since the last reading
};

inline uint32_t PacedTransitionClock::WaitFrame(double budgetSeconds) {
  if (budgetSeconds != m_budgetSeconds) [[unlikely]]
    NewBudget(budgetSeconds);
  m_dueNs += m_budgetNs;
  // The last reading serves a short frame unless reads are due, or it would say on time where a
  // reading is wanted; a frame it already shows late is late whatever the clock says now.
  const bool lastReading = m_budgetNs < kCloseReadBelowNs && ++m_unread < kFramesPerRead && (m_readsToCome == 0 || m_readNs >= m_dueNs);
  const int64_t now = lastReading ? m_readNs : Read();
  if (now >= m_dueNs) {
    if (now - m_shownNs >= m_sliceNs) Present(now);
    return 0;
  }
  const int64_t spare = m_dueNs - now;
  if (m_dueNs - m_shownNs >= m_sliceNs) [[unlikely]]
    PresentAndSleep(now);
  return static_cast<uint32_t>(std::min<int64_t>(spare, 0xFFFFFFFEll));
}

// x * n truncated toward zero, held within the int range.
int32_t ScaleByDouble(double x, int32_t n);
// Height over width.
double AspectRatio(const CRect& rect);

// One run of an effect: where it draws, its clock, its rectangle and its frame budget.
class TransitionRun {
 public:
  TransitionRun(TransitionCanvas& canvas, TransitionClock& clock, const CRect& rect, double duration)
      : canvas(canvas), clock(clock), rect(rect), m_duration(duration) {}

  // Sets the frame count and derives the budget: duration / frames, 0 without frames.
  void Begin(uint32_t frames);
  void StartFrame() { clock.StartFrame(); }
  // Waits out the frame; the spare cycles (0: late).
  uint32_t Wait() {
    m_lastSpare = clock.WaitFrame(m_budget);
    return m_lastSpare;
  }
  bool WaitLate() { return Wait() == 0; }
  // As Wait, on the run's clock seen as its own class, so that the call is direct.
  template <typename Clock>
  uint32_t WaitOn(Clock& known) {
    m_lastSpare = known.WaitFrame(m_budget);
    return m_lastSpare;
  }
  // As that many Wait calls on a paced clock that lets them pass unseen (QuietFrames).
  void WaitQuietly(PacedTransitionClock& paced, uint32_t frames) {
    if (frames > 0) m_lastSpare = paced.PassQuietFrames(frames);
  }
  void DoubleBudget() { m_budget *= 2; }
  double Budget() const { return m_budget; }
  uint32_t Frames() const { return m_frames; }
  uint32_t LastSpare() const { return m_lastSpare; }
  int32_t W() const { return rect.Width(); }
  int32_t H() const { return rect.Height(); }
  // Copies the whole picture into the rectangle.
  bool CopyAll() { return canvas.Copy(rect.left, rect.top, W(), H(), 0, 0); }

  TransitionCanvas& canvas;
  TransitionClock& clock;
  const CRect rect;

 private:
  double m_duration;
  double m_budget = 0;
  uint32_t m_frames = 0;
  uint32_t m_lastSpare = 0;
};

}  // namespace media
