#include "images/Gif.h"

#include <algorithm>
#include <cstring>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"
#include "images/RasterSupport.h"

namespace corvane {

namespace {
constexpr uint32_t kMsgGif = 5111000;
constexpr size_t kReadBufferSize = 32768;
constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

// What the canvas's table shows for the transparent index, as 0x00RRGGBB.
constexpr uint32_t kTransparentGrey = 0xA0A0A4;
// Beside it in a true-colour composition, above the colour's bytes: the pixel is transparent.
// No colour of the file carries it, so a real grey of the same value stays opaque.
constexpr uint32_t kTransparentMark = 0x01000000;

// Images whose headers the survey of a file reads at most. A file with more is charged the most a
// composition of its screen can keep, and its disposals learn of holes only as they meet them.
constexpr int kMaxSurveyedImages = 16384;

uint32_t RoundColors(uint32_t entries) {
  if (entries > 16) return 256;
  if (entries > 2) return 16;
  return 2;
}

// A copy of what a frame covers grows to exactly the largest such frame, so that what it keeps
// never passes what the survey of the file counted for it.
template <typename T>
void ResizeExactly(std::vector<T>& v, size_t n) {
  if (v.capacity() < n) v.reserve(n);
  v.resize(n);
}
}  // namespace

CGif::CGif(CPmtFile* course) : m_course(course) { m_file.SetMode(CAppFile::kSubfileOrDisk); }

CGif::~CGif() { CloseFile(); }

void CGif::CloseFile() {
  if (m_fileOpen) m_file.Close();
  m_fileOpen = false;
  m_readLeft = 0;
}

bool CGif::Refill() {
  if (!m_fileOpen) return false;
  if (m_readBuffer.size() != kReadBufferSize) m_readBuffer.assign(kReadBufferSize, 0);
  m_readPos = 0;
  m_readLeft = m_file.Read(m_readBuffer.data(), kReadBufferSize);
  return m_readLeft > 0;
}

int CGif::ReadByte() {
  if (m_readLeft == 0 && !Refill()) return -1;
  --m_readLeft;
  return m_readBuffer[m_readPos++];
}

int CGif::PeekByte() {
  if (m_readLeft == 0 && !Refill()) return -1;
  return m_readBuffer[m_readPos];
}

int CGif::ReadUpTo(int n, uint8_t* target) {
  int done = 0;
  while (done < n) {
    if (m_readLeft == 0 && !Refill()) return done;
    const size_t take = std::min<size_t>(m_readLeft, static_cast<size_t>(n - done));
    if (target) std::memcpy(target + done, m_readBuffer.data() + m_readPos, take);
    m_readPos += take;
    m_readLeft -= take;
    done += static_cast<int>(take);
  }
  return n;
}

int CGif::ReadBytes(int n, uint8_t* target) { return ReadUpTo(n, target) == n ? n : -1; }

uint64_t CGif::ReadOffset() { return m_file.GetPosition() - m_readLeft; }

void CGif::TraceDamage(const ByteReader& read, uint64_t base) {
  if (m_damageTraced) return;
  m_damageTraced = true;
  Trace("CGif: %s damaged at %s", m_pathLoading.c_str(), DamageWhere(read, static_cast<size_t>(base)).c_str());
}

void CGif::TraceShort(const uint8_t* got, int count, int need, uint64_t base) {
  ByteReader read(got, static_cast<size_t>(count));
  read.skip(static_cast<size_t>(need));
  TraceDamage(read, base);
}

void CGif::TraceByte(uint8_t value, uint64_t at, const char* reason) {
  ByteReader read(&value, 1);
  read.invalid(reason);
  TraceDamage(read, at);
}

void CGif::SkipSubBlocks() {
  for (;;) {
    const int size = ReadByte();
    if (size <= 0) return;
    if (ReadBytes(size, nullptr) < 0) return;
  }
}

bool CGif::Restart(const std::string& path) {
  m_loopCount = 0;
  m_counter = 0;
  m_currentRow = 0;
  m_delay = 0;
  m_transparent = -1;
  m_control = Control{};
  m_composing = false;
  m_pendingDisposal = 0;
  m_disposeClear = false;
  m_frameIndex = 0;
  if (!m_fileOpen) {
    if (!m_file.OpenInCourse(m_course, path, CFile::modeRead)) return false;
    m_fileOpen = true;
  }
  m_file.Seek(0, CFile::begin);
  m_readLeft = 0;
  // Every refusal is traced with the offset of what cannot be right; the messages keep their texts.
  uint8_t header[13] = {};
  const int got = ReadUpTo(13, header);
  ByteReader r(header, static_cast<size_t>(got));
  if (got < 3 || std::memcmp(header, "GIF", 3) != 0) {
    if (got < 3) TraceShort(header, got, 3, 0);
    else TraceByte(header[0], 0, "no GIF signature");
    AppMessageBoxF(kMsgGif + 1, kErrorBox, "[%s] is not a valid GIF file.", path.c_str());
    return false;
  }
  if (got < 13) {
    TraceShort(header, got, 13, 0);
    return false;
  }
  const auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  for (size_t i = 3; i < 6; ++i) {
    const bool fits = i < 5 ? isDigit(header[i]) : header[i] >= 'A' && header[i] <= 'z';
    if (!fits) {
      TraceByte(header[i], i, "unknown version");
      return false;
    }
  }
  r.seek(6);
  m_screenWidth = r.u16le();
  m_screenHeight = r.u16le();
  m_screenFlags = r.u8();
  m_background = r.u8();
  if ((m_screenFlags & 0x80) == 0) {
    TraceByte(m_screenFlags, 10, "no global colour table");
    AppMessageBox(kMsgGif + 2, "No Global Color Table", kErrorBox);
    return false;
  }
  m_globalColors = 1u << ((m_screenFlags & 7) + 1);
  m_colorTable.fill(0);
  const int tableBytes = static_cast<int>(m_globalColors * 3);
  const int tableGot = ReadUpTo(tableBytes, m_colorTable.data());
  if (tableGot < tableBytes) {
    TraceShort(m_colorTable.data(), tableGot, tableBytes, 13);
    return false;
  }
  if (!m_surveyed) Survey();
  // Holes anywhere in the file make every disposal clear to transparent, also those that come
  // before the first image with holes.
  m_disposeClear = m_anyTransparent;
  return true;
}

void CGif::Survey() {
  m_surveyed = true;
  const uint64_t resumeAt = ReadOffset();
  const uint64_t w = m_screenWidth, h = m_screenHeight, pixels = w * h;
  // What the composition will do, decided as ReadImage and ApplyDisposal decide it, from the
  // images' headers alone: the first image's transparent index is the canvas's grey one.
  int images = 0;
  int grey = -1;
  bool trueColour = false, anyTransparent = false, clearFollowed = false, complete = false;
  uint64_t savedArea = 0, pendingArea = 0;
  int pendingDisposal = 0;
  Control control;
  while (!complete && images <= kMaxSurveyedImages) {
    const int b = ReadByte();
    if (b == 0) continue;
    if (b < 0 || b == ';') {
      complete = true;
    } else if (b == '!') {
      const int label = ReadByte();
      if (label == 0xF9) {
        const int size = ReadByte();
        uint8_t g[4];
        if (size == 4 && ReadBytes(4, g) == 4) {
          control.transparent = (g[0] & 1) ? g[3] : -1;
          control.disposal = (g[0] >> 2) & 7;
        } else if (size > 0) {
          ReadBytes(size, nullptr);
        }
      }
      SkipSubBlocks();
    } else if (b == ',') {
      uint8_t d[9];
      if (ReadBytes(9, d) < 0) {
        complete = true;
        break;
      }
      ByteReader r(d, sizeof d);
      const uint64_t left = r.u16le(), top = r.u16le(), width = r.u16le(), height = r.u16le();
      const uint8_t flags = r.u8();
      const bool local = (flags & 0x80) != 0;
      if (local && ReadBytes(static_cast<int>(3u << ((flags & 7) + 1)), nullptr) < 0) {
        complete = true;
        break;
      }
      // The code size byte and the data's sub-blocks, passed over undecoded.
      ReadByte();
      SkipSubBlocks();
      if (images++ == 0) {
        grey = control.transparent;
      } else if (pendingDisposal == 2 && pendingArea > 0) {
        clearFollowed = true;
      }
      if (local || (grey >= 0 && control.transparent != grey)) trueColour = true;
      anyTransparent = anyTransparent || control.transparent >= 0;
      const uint64_t area = (std::min(left + width, w) - std::min(left, w)) * (std::min(top + height, h) - std::min(top, h));
      if (control.disposal == 3) savedArea = std::max(savedArea, area);
      pendingDisposal = control.disposal;
      pendingArea = area;
      control = Control{};
    } else {
      // What the decoder passes over too, going on behind it.
      SkipSubBlocks();
    }
  }
  // A clear in a picture whose canvas table has no transparent entry is drawn in true colour.
  if (grey < 0 && anyTransparent && clearFollowed) trueColour = true;
  m_anyTransparent = complete && anyTransparent;
  const uint32_t colours = RoundColors(m_globalColors);
  const uint16_t bits = colours == 256 ? 8 : colours == 16 ? 4 : 1;
  const uint64_t indexCanvas = 40 + uint64_t{colours} * 4 + DibRowBytes(bits, m_screenWidth) * h;
  // True colour: the composition and the 32-bit canvas, 4 bytes a pixel each, and the copy of
  // what a frame covers in colours beside its copy in indices from before the promotion.
  if (!complete) m_peakBytes = 40 + 8 * pixels + 5 * pixels;
  else if (trueColour) m_peakBytes = 40 + 8 * pixels + 5 * savedArea;
  else m_peakBytes = indexCanvas + pixels + savedArea;
  m_file.Seek(static_cast<int64_t>(resumeAt), CFile::begin);
  m_readLeft = 0;
}

bool CGif::ClearTransparent(int32_t row, uint32_t* argb, size_t count) const {
  const size_t width = m_screenWidth;
  const size_t pixels = width * m_screenHeight;
  // A true-colour composition marks its transparent pixels, whichever index made them.
  if ((!m_trueColour && m_greyIndex < 0) || row < 0 || row >= m_screenHeight || count > width ||
      (m_trueColour ? m_rgb.size() : m_indices.size()) != pixels)
    return false;
  const size_t at = static_cast<size_t>(row) * width;
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const bool transparent = m_trueColour ? (m_rgb[at + i] & kTransparentMark) != 0 : m_indices[at + i] == m_greyIndex;
    if (!transparent) continue;
    argb[i] &= 0x00FFFFFFu;
    any = true;
  }
  return any;
}

size_t CGif::KeptBytes() const {
  return m_canvas.Capacity() + m_indices.capacity() + m_savedIndices.capacity() +
         (m_rgb.capacity() + m_savedRgb.capacity()) * sizeof(uint32_t);
}

uint64_t CGif::PeakBytes() const { return std::max<uint64_t>(KeptBytes(), m_peakBytes); }

bool CGif::StartComposing() {
  // The screen's size is checked here, before anything of that size is allocated.
  // Composed in true colour, a frame may keep 4 bytes a pixel in the composition, as many in the
  // copy of what it covers and in the canvas, and the image's painted copy: 16 at most, whatever
  // the file. The page's budget is asked only at the file's first composition, for the most its
  // frames will keep: the next loop and a step back then compose within what was granted.
  if (!PictureFitsLimits(m_screenWidth, m_screenHeight, 16, m_budgetAsked ? 0 : m_peakBytes)) {
    ReportPictureTooLarge(m_pathLoading);
    return false;
  }
  m_budgetAsked = true;
  const size_t pixels = size_t{m_screenWidth} * m_screenHeight;
  m_trueColour = false;
  m_rgb.clear();
  m_rgb.shrink_to_fit();
  m_savedRgb.clear();
  // The first image's transparent index is the one the canvas's table shows as transparent.
  m_greyIndex = m_control.transparent;
  // A picture with transparent pixels starts on a clear screen, as browsers and image viewers show
  // it: what the images leave uncovered shows what lies beneath, not the background colour.
  m_indices.assign(pixels, static_cast<uint8_t>(m_greyIndex >= 0 ? m_greyIndex : std::max(m_background, 0)));
  m_savedIndices.clear();
  // What a failed image asked to leave behind belongs to the canvas it failed on.
  m_pendingDisposal = 0;
  m_composing = true;
  return true;
}

void CGif::PromoteToTrueColour() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) table[i] = GlobalRgb(i);
  m_rgb.resize(m_indices.size());
  for (size_t i = 0; i < m_indices.size(); ++i) m_rgb[i] = table[m_indices[i]];
  ResizeExactly(m_savedRgb, m_savedIndices.size());
  for (size_t i = 0; i < m_savedIndices.size(); ++i) m_savedRgb[i] = table[m_savedIndices[i]];
  m_indices.clear();
  m_indices.shrink_to_fit();
  m_savedIndices.clear();
  m_trueColour = true;
}

uint32_t CGif::GlobalRgb(uint32_t index) const {
  if (static_cast<int>(index) == m_greyIndex) return kTransparentGrey | kTransparentMark;
  const uint8_t* e = m_colorTable.data() + size_t{index} * 3;
  return uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
}

void CGif::ApplyDisposal() {
  const int kind = m_pendingDisposal;
  m_pendingDisposal = 0;
  if (kind != 2 && kind != 3) return;
  const size_t w = m_screenWidth;
  const size_t cols = static_cast<size_t>(m_disposeWidth);
  const size_t area = cols * static_cast<size_t>(std::max(m_disposeHeight, 0));
  // An image placed wholly off the screen covers nothing: nothing to clear or put back.
  if (area == 0) return;
  if (kind == 3 && (m_trueColour ? m_savedRgb.size() : m_savedIndices.size()) < area) return;
  // In a picture with transparent pixels a cleared rectangle is clear, as it is before the first
  // image; a canvas whose table has no transparent entry holds that only in true colour.
  const bool clear = kind == 2 && (m_greyIndex >= 0 || m_disposeClear);
  if (clear && !m_trueColour && m_greyIndex < 0) PromoteToTrueColour();
  const uint32_t clearRgb = clear ? kTransparentGrey | kTransparentMark : GlobalRgb(static_cast<uint32_t>(std::max(m_background, 0)));
  const uint8_t clearIndex = static_cast<uint8_t>(clear ? m_greyIndex : std::max(m_background, 0));
  for (int y = 0; y < m_disposeHeight; ++y) {
    const size_t at = (static_cast<size_t>(m_disposeTop + y)) * w + static_cast<size_t>(m_disposeLeft);
    const size_t from = static_cast<size_t>(y) * cols;
    if (m_trueColour) {
      uint32_t* row = m_rgb.data() + at;
      if (kind == 2) std::fill(row, row + cols, clearRgb);
      else std::memcpy(row, m_savedRgb.data() + from, cols * 4);
    } else {
      uint8_t* row = m_indices.data() + at;
      if (kind == 2) std::fill(row, row + cols, clearIndex);
      else std::memcpy(row, m_savedIndices.data() + from, cols);
    }
  }
}

bool CGif::ExportCanvas() {
  const uint32_t width = m_screenWidth;
  const uint32_t height = m_screenHeight;
  const uint32_t colours = m_trueColour ? 0 : RoundColors(m_globalColors);
  const uint16_t bits = m_trueColour ? 32 : colours == 256 ? 8 : colours == 16 ? 4 : 1;
  const size_t rowBytes = static_cast<size_t>(DibRowBytes(bits, width));
  const size_t needed = 40 + size_t{colours} * 4 + rowBytes * height;
  // Every byte is written below, row padding included.
  if (m_canvas.Size() != needed && !m_canvas.Reshape(needed)) return false;
  ByteWriter header;
  header.u32le(40);
  header.i32le(static_cast<int32_t>(width));
  header.i32le(static_cast<int32_t>(height));
  header.u16le(1);
  header.u16le(bits);
  header.u32le(kDibRgb);
  header.u32le(static_cast<uint32_t>(rowBytes * height));
  header.i32le(0);
  header.i32le(0);
  header.u32le(colours);
  header.u32le(colours);
  std::memcpy(m_canvas.Data(), header.str().data(), 40);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t rgb = GlobalRgb(i);
    uint8_t* e = m_canvas.Data() + 40 + size_t{i} * 4;
    e[0] = static_cast<uint8_t>(rgb);
    e[1] = static_cast<uint8_t>(rgb >> 8);
    e[2] = static_cast<uint8_t>(rgb >> 16);
    e[3] = 0;
  }
  uint8_t* rows = m_canvas.Data() + 40 + size_t{colours} * 4;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* dst = rows + rowBytes * (height - 1 - y);
    if (m_trueColour) {
      const uint32_t* src = m_rgb.data() + size_t{y} * width;
      for (uint32_t x = 0; x < width; ++x) {
        dst[x * 4] = static_cast<uint8_t>(src[x]);
        dst[x * 4 + 1] = static_cast<uint8_t>(src[x] >> 8);
        dst[x * 4 + 2] = static_cast<uint8_t>(src[x] >> 16);
        dst[x * 4 + 3] = 0;
      }
      continue;
    }
    const uint8_t* src = m_indices.data() + size_t{y} * width;
    if (bits == 8) {
      std::memcpy(dst, src, width);
      std::memset(dst + width, 0, rowBytes - width);
    } else if (bits == 4) {
      std::memset(dst, 0, rowBytes);
      for (uint32_t x = 0; x < width; ++x) dst[x >> 1] |= static_cast<uint8_t>((src[x] & 15) << ((x & 1) ? 0 : 4));
    } else {
      std::memset(dst, 0, rowBytes);
      for (uint32_t x = 0; x < width; ++x)
        if (src[x] & 1) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return true;
}

void CGif::WriteRow(int row, const uint8_t* pixels, int count) {
  if (row < 0 || row >= m_screenHeight || !m_composing) return;
  const int end = std::min<int>(m_left + count, m_screenWidth);
  const size_t at = static_cast<size_t>(row) * m_screenWidth;
  const int transparent = m_transparent;
  if (m_trueColour) {
    uint32_t* dst = m_rgb.data() + at;
    for (int x = m_left; x < end; ++x) {
      const uint8_t p = pixels[x - m_left];
      if (p != transparent) dst[x] = m_frameRgb[p];
    }
  } else {
    uint8_t* dst = m_indices.data() + at;
    for (int x = m_left; x < end; ++x) {
      const uint8_t p = pixels[x - m_left];
      if (p != transparent) dst[x] = p;
    }
  }
}

void CGif::EmitLine() {
  if (m_linesDone >= m_height) return;
  ++m_linesDone;
  int row;
  if (m_interlaced) {
    row = m_top + m_interlaceRow;
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    m_interlaceRow += kStep[m_pass];
    while (m_interlaceRow >= m_height && m_pass < 3) {
      ++m_pass;
      m_interlaceRow = kStart[m_pass];
    }
  } else {
    row = m_currentRow++;
  }
  WriteRow(row, m_line.data(), m_width);
}

int CGif::NextCode() {
  while (m_bitCountLeft < m_codeSize) {
    if (m_blockLeft == 0) {
      if (m_blocksEnded) return m_endCode;
      const int size = ReadByte();
      if (size < 0) {
        TraceShort(nullptr, 0, 1, ReadOffset());
        return -1;
      }
      if (size == 0) {
        m_blocksEnded = true;
        return m_endCode;
      }
      const uint64_t at = ReadOffset();
      const int got = ReadUpTo(size, m_block.data());
      if (got < size) {
        TraceShort(m_block.data(), got, size, at);
        return -1;
      }
      m_blockLeft = size;
      m_blockPos = 0;
    }
    m_bitBuffer |= uint32_t{m_block[static_cast<size_t>(m_blockPos++)]} << m_bitCountLeft;
    m_bitCountLeft += 8;
    --m_blockLeft;
  }
  const int code = static_cast<int>(m_bitBuffer & ((1u << m_codeSize) - 1));
  m_bitBuffer >>= m_codeSize;
  m_bitCountLeft -= m_codeSize;
  return code;
}

bool CGif::DecodeImageData() {
  const uint64_t minSizeAt = ReadOffset();
  const int minSize = ReadByte();
  if (minSize < 2 || minSize > 8) {
    if (minSize < 0) {
      TraceShort(nullptr, 0, 1, minSizeAt);
      return false;
    }
    TraceByte(static_cast<uint8_t>(minSize), minSizeAt, "minimum code size outside 2 to 8");
    // The image's data is passed over, so that the blocks after it can still be read.
    SkipSubBlocks();
    return false;
  }
  m_clearCode = 1 << minSize;
  m_endCode = m_clearCode + 1;
  m_freeCode = m_clearCode + 2;
  m_codeSize = minSize + 1;
  m_topCode = 1 << m_codeSize;
  m_bitBuffer = 0;
  m_bitCountLeft = 0;
  m_blockLeft = 0;
  m_blocksEnded = false;
  m_lineFill = 0;
  const size_t width = m_width;
  const auto put = [&](uint8_t pixel) {
    m_line[m_lineFill++] = pixel;
    if (m_lineFill == width) {
      EmitLine();
      m_lineFill = 0;
    }
  };
  int previous = -1;
  int first = 0;
  // A code the table cannot hold yet ends the image: what was decoded before it stays. The trace
  // names the byte that holds the code's last bit.
  const auto badCode = [this] {
    const int blockSize = m_blockPos + m_blockLeft;
    ByteReader read(m_block.data(), static_cast<size_t>(blockSize));
    read.seek(static_cast<size_t>(std::max(m_blockPos - 1, 0)));
    read.invalid("code not in the table yet");
    TraceDamage(read, ReadOffset() - static_cast<uint64_t>(blockSize));
  };
  while (width != 0 && m_linesDone < m_height) {
    int code = NextCode();
    if (code < 0 || code == m_endCode) break;
    if (code == m_clearCode || previous < 0) {
      if (code == m_clearCode) {
        m_codeSize = minSize + 1;
        m_topCode = 1 << m_codeSize;
        m_freeCode = m_clearCode + 2;
        do {
          code = NextCode();
        } while (code == m_clearCode);
        if (code < 0 || code == m_endCode) break;
      }
      if (code >= m_clearCode) {
        badCode();
        break;
      }
      put(static_cast<uint8_t>(code));
      previous = code;
      first = code;
      continue;
    }
    if (code > m_freeCode || (code == m_freeCode && m_freeCode >= 4096)) {
      badCode();
      break;
    }
    const int in = code;
    size_t sp = 0;
    if (code == m_freeCode) {
      m_stack[sp++] = static_cast<uint8_t>(first);
      code = previous;
    }
    while (code >= m_clearCode) {
      // Every chain runs through lower codes down to a root, so it never outgrows the stack.
      m_stack[sp++] = m_suffix[static_cast<size_t>(code)];
      code = m_prefix[static_cast<size_t>(code)];
    }
    m_stack[sp++] = static_cast<uint8_t>(code);
    first = code;
    if (m_freeCode < 4096) {
      m_prefix[static_cast<size_t>(m_freeCode)] = static_cast<uint16_t>(previous);
      m_suffix[static_cast<size_t>(m_freeCode)] = static_cast<uint8_t>(code);
      ++m_freeCode;
    }
    previous = in;
    if (m_freeCode >= m_topCode && m_codeSize < 12) {
      ++m_codeSize;
      m_topCode <<= 1;
    }
    while (sp > 0) put(m_stack[--sp]);
    if (m_linesDone >= m_height) break;
  }
  // What follows the last pixel up to the block terminator belongs to no pixel.
  if (!m_blocksEnded) SkipSubBlocks();
  return true;
}

CGif::ImageResult CGif::ReadImage() {
  uint8_t d[9];
  const uint64_t start = ReadOffset();
  const int got = ReadUpTo(9, d);
  if (got < 9) {
    TraceShort(d, got, 9, start);
    return ImageResult::kFatal;
  }
  ByteReader r(d, sizeof d);
  m_left = r.u16le();
  m_top = r.u16le();
  m_width = r.u16le();
  m_height = r.u16le();
  const uint8_t flags = r.u8();
  m_interlaced = (flags & 0x40) != 0;
  const bool local = (flags & 0x80) != 0;
  const uint32_t localEntries = 1u << ((flags & 7) + 1);
  if (local) {
    m_localTable.fill(0);
    const int tableBytes = static_cast<int>(localEntries * 3);
    const int tableGot = ReadUpTo(tableBytes, m_localTable.data());
    if (tableGot < tableBytes) {
      TraceShort(m_localTable.data(), tableGot, tableBytes, start + 9);
      return ImageResult::kFatal;
    }
  }
  if (!m_composing && !StartComposing()) {
    m_canvas.Free();
    return ImageResult::kFatal;
  }
  // The graphic control block belongs to this image alone.
  const Control control = m_control;
  m_control = Control{};
  m_transparent = control.transparent;
  m_delay = control.delay;
  // What the last image's disposal clears shows through this image's holes: it is cleared to
  // transparent once the picture has them, known before this image is drawn.
  m_disposeClear = m_disposeClear || control.transparent >= 0;
  ApplyDisposal();
  if (!m_trueColour && (local || (m_greyIndex >= 0 && m_transparent != m_greyIndex))) PromoteToTrueColour();
  if (m_trueColour) {
    const uint8_t* table = local ? m_localTable.data() : m_colorTable.data();
    // The file's own colours: the transparent grey only stands for what the canvas shows.
    for (size_t i = 0; i < 256; ++i)
      m_frameRgb[i] = uint32_t{table[i * 3]} << 16 | uint32_t{table[i * 3 + 1]} << 8 | table[i * 3 + 2];
  }
  // The part of the screen this image covers: what its disposal clears or puts back.
  m_disposeLeft = std::min<int>(m_left, m_screenWidth);
  m_disposeTop = std::min<int>(m_top, m_screenHeight);
  m_disposeWidth = std::min<int>(m_left + m_width, m_screenWidth) - m_disposeLeft;
  m_disposeHeight = std::min<int>(m_top + m_height, m_screenHeight) - m_disposeTop;
  if (control.disposal == 3) {
    const size_t cols = static_cast<size_t>(m_disposeWidth);
    const size_t w = m_screenWidth;
    if (m_trueColour) ResizeExactly(m_savedRgb, cols * static_cast<size_t>(m_disposeHeight));
    else ResizeExactly(m_savedIndices, cols * static_cast<size_t>(m_disposeHeight));
    // An image placed wholly off the screen saves nothing (and its empty copy has no storage).
    for (int y = 0; cols > 0 && y < m_disposeHeight; ++y) {
      const size_t at = static_cast<size_t>(m_disposeTop + y) * w + static_cast<size_t>(m_disposeLeft);
      if (m_trueColour) std::memcpy(m_savedRgb.data() + static_cast<size_t>(y) * cols, m_rgb.data() + at, cols * 4);
      else std::memcpy(m_savedIndices.data() + static_cast<size_t>(y) * cols, m_indices.data() + at, cols);
    }
  }
  m_line.assign(m_width, 0);
  m_currentRow = m_top;
  m_pass = 0;
  m_interlaceRow = 0;
  m_linesDone = 0;
  const bool decoded = DecodeImageData();
  m_pendingDisposal = control.disposal;
  if (!decoded) {
    m_canvas.Free();
    m_composing = false;
    return ImageResult::kFailed;
  }
  return ImageResult::kDone;
}

bool CGif::DecodeFrame(const std::string& path) {
  m_pathLoading = path;
  if (m_advance) ++m_target;
  // Stepping back replays the file from its start up to the lowered target; going on resumes
  // where the last frame ended, on the canvas as it left it.
  const bool back = m_stepBack;
  if (back) m_target = static_cast<int16_t>(std::max(0, m_shownFrame - 1));
  const bool resume = m_composing && m_target != 0 && m_fileOpen && !back;
  bool ok = m_composing;
  const auto finish = [&](bool result) {
    m_advance = false;
    m_stepBack = false;
    m_bits = nullptr;
    if (!m_composing || !ExportCanvas()) {
      m_canvas.Free();
      return false;
    }
    return result;
  };
  if (!resume) {
    if (!Restart(path)) {
      m_composing = false;
      return finish(false);
    }
    ok = false;
  }
  for (;;) {
    const int b = ReadByte();
    if (b == 0) continue;
    if (b == '!') {
      const int label = ReadByte();
      if (label == 0xF9) {
        const int size = ReadByte();
        if (size == 4) {
          uint8_t g[4];
          if (ReadBytes(4, g) < 0) return finish(ok);
          m_control.transparent = (g[0] & 1) ? g[3] : -1;
          m_control.delay = static_cast<uint16_t>(g[1] | g[2] << 8);
          m_control.disposal = (g[0] >> 2) & 7;
        } else if (size > 0) {
          ReadBytes(size, nullptr);
        }
        SkipSubBlocks();
      } else if (label == 0x01) {
        const int size = ReadByte();
        if (size > 0) ReadBytes(size, nullptr);
        SkipSubBlocks();
      } else if (label == 0xFF) {
        uint8_t app[12];
        if (ReadBytes(12, app) < 0) return finish(ok);
        if (app[0] == 11 && std::memcmp(app + 1, "NETSCAPE2.0", 11) == 0 && PeekByte() == 3) {
          uint8_t loop[4];
          if (ReadBytes(4, loop) < 0) return finish(ok);
          m_loopCount = static_cast<uint16_t>(loop[2] | loop[3] << 8);
          if (m_loopCount == 0) {
            m_loopForever = true;
            m_loopCount = 65534;
          }
        }
        SkipSubBlocks();
      } else {
        SkipSubBlocks();
      }
    } else if (b == ',') {
      const ImageResult result = ReadImage();
      if (result == ImageResult::kFatal) {
        m_composing = false;
        return finish(false);
      }
      ok = result == ImageResult::kDone;
      if (m_delay != 0) {
        const int index = m_frameIndex++;
        const bool shown = m_counter == m_target;
        if (shown) m_shownFrame = index;
        if (m_advance || m_stepBack) {
          if (PeekByte() == ';') {
            m_counter = 0;
            m_target = -1;
            // The end of the file ends one play of the animation.
            if (!m_loopForever && m_loopsLeft > 0) --m_loopsLeft;
          } else {
            ++m_counter;
          }
        }
        // The shown frame's disposal waits: the next call applies it before drawing on.
        if (shown) return finish(ok);
      }
    } else if (b == ';') {
      if (m_counter != 0) {
        m_target = 0;
        CloseFile();
        if (!m_loopForever && m_loopsLeft > 0) --m_loopsLeft;
        if (m_loopsLeft > 0) {
          if (!Restart(path)) {
            m_composing = false;
            return finish(false);
          }
          ok = false;
          continue;
        }
      }
      m_shownFrame = std::max(0, m_frameIndex - 1);
      m_counter = 0;
      m_target = -1;
      m_currentRow = 0;
      m_transparent = -1;
      return finish(ok || m_composing);
    } else {
      // The file ends without its trailer, or a byte that starts no block.
      if (b < 0) TraceShort(nullptr, 0, 1, ReadOffset());
      else TraceByte(static_cast<uint8_t>(b), ReadOffset() - 1, "unknown block introducer");
      SkipSubBlocks();
      return finish(ok);
    }
  }
}

int CGif::Load(const std::string& path) {
  if (path.empty()) return 0;
  if (m_firstLoad) m_target = 0;
  // Damage is traced once for a file, however often its frames are played; its images' headers are
  // surveyed, and the page's budget asked, once too.
  if (m_firstLoad || path != m_fileName) {
    m_damageTraced = false;
    m_surveyed = false;
    m_budgetAsked = false;
  }
  if (!DecodeFrame(path)) return 0;
  m_bitCount = GetDibBitCount(m_canvas.Bytes());
  m_fileName = path;
  if (m_firstLoad) {
    if (m_loopCount > 0 && m_loopCount != 65535) ++m_loopCount;
    else if (m_loopCount == 0 && m_delay > 0) m_loopCount = 1;
    m_loopsLeft = m_loopCount;
    m_firstLoad = false;
  }
  return 1;
}

CRect CGif::GetRect() { return PackedBitmapRect(m_canvas, m_bits); }

uint32_t GifFrameTimeMs(uint16_t delay) {
  if (delay == 0) return 0;
  if (delay == 4321) delay = 1;
  return uint32_t{delay} * 10;
}

bool PrepareNextGifFrame(CGif& gif, bool force, bool forward) {
  if (!force && gif.m_loopsLeft == 0) return false;
  if (forward) {
    if (gif.m_counter == 0) gif.m_counter = 1;
    gif.m_advance = true;
    gif.m_stepBack = false;
  } else {
    gif.m_advance = false;
    gif.m_stepBack = true;
  }
  return true;
}

}  // namespace corvane
