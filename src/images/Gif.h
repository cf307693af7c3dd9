#pragma once
// GIF (87a and 89a) decoder that plays an animation one frame per call. Every frame is composed
// onto one canvas the size of the logical screen, each through its own colour table and at its
// own place, so a frame covering part of the screen is drawn over what the earlier frames left;
// a frame's disposal (clear its rectangle, or put back what lay beneath it) is applied after it
// was shown. A picture whose first image has transparent pixels starts on a clear canvas, and the
// disposals of a picture with transparent pixels in any image clear to transparent, as ImageMagick
// and browsers show it. The canvas is 1, 4 or 8 bits through the global table while
// every frame can be shown that way, and 32 bits otherwise. The image object keeps one CGif per file, asks for frame 0
// when the page loads and for the next frame whenever its frame timer fires; between calls the
// file stays open at the next frame. When a file is first loaded, its images' headers are read
// once, their pixels left undecoded, to learn the most the composition will keep and whether any
// image has holes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"
#include "storage/AppFile.h"

class CPmtFile;

namespace corvane {

class ByteReader;

class CGif {
 public:
  explicit CGif(CPmtFile* course);
  ~CGif();
  CGif(const CGif&) = delete;
  CGif& operator=(const CGif&) = delete;

  // 1 with a new frame on the canvas, 0 on failure (an empty path too).
  int Load(const std::string& path);
  // One call of the frame protocol; false when no canvas came out of it.
  bool DecodeFrame(const std::string& path);
  // (0, 0, width, height) of the canvas; keeps the pointer to its pixel rows.
  CRect GetRect();
  size_t GetDibSize() const { return m_canvas.Size(); }
  // Takes the alpha from the pixels of canvas row `row` (from the top; `count` pixels 0xAARRGGBB
  // from its left, at most the canvas's width) that show the transparent grey on the canvas, so
  // that what lies beneath the picture shows there; false when none do.
  bool ClearTransparent(int32_t row, uint32_t* argb, size_t count) const;
  // The canvas and what the frames are composed in (the composition and the copy of what a frame
  // covers): what the decoder holds between frames.
  size_t KeptBytes() const;
  // The most KeptBytes reaches while the file's frames play, as its images' headers tell it before
  // the first frame is drawn (at least what is kept now): what the page's budget is asked for once,
  // when the file is first loaded, so that no later frame or loop needs more than was granted.
  uint64_t PeakBytes() const;
  const CPackedBitmap& Canvas() const { return m_canvas; }
  const uint8_t* Bits() const { return m_bits; }
  const std::string& FileName() const { return m_fileName; }
  uint16_t BitCount() const { return m_bitCount; }

  // What the image object reads after a load and writes before one.
  int16_t m_target = -1;
  int16_t m_counter = -1;
  bool m_advance = false;
  bool m_stepBack = false;
  uint16_t m_delay = 0;  // hundredths of a second
  uint16_t m_loopCount = 0;
  bool m_loopForever = false;
  uint16_t m_loopsLeft = 0;

 private:
  // The read buffer over the stream.
  int ReadByte();
  int PeekByte();
  int ReadBytes(int n, uint8_t* target);
  void SkipSubBlocks();
  bool Refill();

  bool Restart(const std::string& path);
  // Walks the images' headers from the read position to the trailer without decoding their pixels
  // (at most kMaxSurveyedImages of them) and leaves the read position where it was.
  void Survey();
  void CloseFile();
  enum class ImageResult { kDone, kFailed, kFatal };
  ImageResult ReadImage();
  // The canvas cleared to the background on the first image after a restart.
  bool StartComposing();
  // What the last drawn image asked to leave behind: its rectangle cleared, or what lay beneath.
  void ApplyDisposal();
  // From palette indices to colours: needed once a frame brings its own colour table, or could
  // draw the index that the canvas's table shows as transparent.
  void PromoteToTrueColour();
  // The composed canvas as the packed bitmap the image object paints.
  bool ExportCanvas();
  // Entry i of the global table as 0x00RRGGBB (the transparent grey for the grey index).
  uint32_t GlobalRgb(uint32_t index) const;
  bool DecodeImageData();
  void EmitLine();
  void WriteRow(int row, const uint8_t* pixels, int count);
  int NextCode();
  // n bytes into target (or passed over when null): how many of them the file still held.
  int ReadUpTo(int n, uint8_t* target);
  // Where the next byte read lies in the file.
  uint64_t ReadOffset();
  // Where the file is damaged, traced once for the file: `read` failed at the damage, its span
  // starting at file offset `base`. A read that got `count` of `need` bytes; one byte that
  // cannot be right.
  void TraceDamage(const ByteReader& read, uint64_t base);
  void TraceShort(const uint8_t* got, int count, int need, uint64_t base);
  void TraceByte(uint8_t value, uint64_t at, const char* reason);

  CPmtFile* m_course;
  CAppFile m_file;
  bool m_fileOpen = false;
  std::string m_fileName;
  std::string m_pathLoading;  // named by the size message before the first load succeeds
  std::vector<uint8_t> m_readBuffer;
  size_t m_readPos = 0;
  size_t m_readLeft = 0;

  // Logical screen.
  uint16_t m_screenWidth = 0;
  uint16_t m_screenHeight = 0;
  uint8_t m_screenFlags = 0;
  int m_background = -1;
  uint32_t m_globalColors = 0;
  std::array<uint8_t, 768> m_colorTable{};  // the global table
  std::array<uint8_t, 768> m_localTable{};

  // Current image.
  uint16_t m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  bool m_interlaced = false;
  int m_pass = 0;
  int m_interlaceRow = 0;
  int m_currentRow = 0;
  int m_linesDone = 0;
  int m_transparent = -1;  // of the image being drawn

  // The graphic control block waiting for the next image; it applies to that image only.
  struct Control {
    int transparent = -1;
    uint16_t delay = 0;
    int disposal = 0;
  };
  Control m_control;

  bool m_firstLoad = true;
  // What Survey found for the loaded file: the most the composition will hold, and whether an image
  // has a transparent index (unknown past the survey's bound, when the images seen so far decide).
  bool m_surveyed = false;
  uint64_t m_peakBytes = 0;
  bool m_anyTransparent = false;
  // The page's budget was asked for m_peakBytes since the file's first load: a restart for the next
  // loop, or a step back, composes within what was granted then.
  bool m_budgetAsked = false;
  // Delayed frames met since the restart, and the one on the canvas: a step back goes to the
  // frame before it.
  int m_frameIndex = 0;
  int m_shownFrame = 0;

  // The composition at the logical screen's size, rows from the top: palette indices of the
  // global table, or (once promoted) colours 0x00RRGGBB.
  bool m_composing = false;
  bool m_trueColour = false;
  std::vector<uint8_t> m_indices;
  std::vector<uint32_t> m_rgb;
  // The index whose table entry shows the transparent grey (the first image's), or -1.
  int m_greyIndex = -1;
  // Colours of the image being drawn, through its own table (local, else global).
  std::array<uint32_t, 256> m_frameRgb{};
  // The last drawn image's disposal, applied before the next image is drawn.
  int m_pendingDisposal = 0;
  // The picture has transparent pixels (an image of the file has a transparent index, or one was
  // drawn since the restart), so a disposal clears to transparent rather than to the background
  // colour, also one applied before the first image with holes is drawn.
  bool m_disposeClear = false;
  int m_disposeLeft = 0, m_disposeTop = 0, m_disposeWidth = 0, m_disposeHeight = 0;
  std::vector<uint8_t> m_savedIndices;
  std::vector<uint32_t> m_savedRgb;

  // The packed bitmap handed out.
  CPackedBitmap m_canvas;
  const uint8_t* m_bits = nullptr;
  uint16_t m_bitCount = 0;

  // The decoded line; it follows the image's width.
  std::vector<uint8_t> m_line;
  size_t m_lineFill = 0;

  // LZW state of the image being decoded.
  std::array<uint16_t, 4096> m_prefix{};
  std::array<uint8_t, 4096> m_suffix{};
  std::array<uint8_t, 4097> m_stack{};
  int m_codeSize = 0;
  int m_clearCode = 0;
  int m_endCode = 0;
  int m_freeCode = 0;
  int m_topCode = 0;
  std::array<uint8_t, 256> m_block{};
  int m_blockLeft = 0;
  int m_blockPos = 0;
  uint32_t m_bitBuffer = 0;
  int m_bitCountLeft = 0;
  bool m_blocksEnded = false;
  bool m_damageTraced = false;
};

// Milliseconds the image object's frame timer runs for a frame delay (hundredths of a second);
// 0 means no timer. Some encoders write 4321 for "as fast as possible": it counts as 1.
uint32_t GifFrameTimeMs(uint16_t delay);

// Prepares a next-frame request of the image object: forward (timer, left click) or back (right
// click). False when nothing is to be loaded: loops played out and the request not forced.
bool PrepareNextGifFrame(CGif& gif, bool force, bool forward);

}  // namespace corvane
