#include "images/Gif.h"

#include <algorithm>
#include <cstring>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "images/RasterSupport.h"

namespace corvane {

namespace {
constexpr uint32_t kMsgGif = 5111000;
constexpr size_t kReadBufferSize = 32768;
constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

uint32_t RoundColors(uint32_t entries) {
  if (entries > 16) return 256;
  if (entries > 2) return 16;
  return 2;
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

int CGif::ReadBytes(int n, uint8_t* target) {
  int done = 0;
  while (done < n) {
    if (m_readLeft == 0 && !Refill()) return -1;
    const size_t take = std::min<size_t>(m_readLeft, static_cast<size_t>(n - done));
    if (target) std::memcpy(target + done, m_readBuffer.data() + m_readPos, take);
    m_readPos += take;
    m_readLeft -= take;
    done += static_cast<int>(take);
  }
  return n;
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
  m_restorePrevious = false;
  m_restoreBackground = false;
  m_freshCanvas = true;
  m_frameIndex = 0;
  if (!m_fileOpen) {
    if (!m_file.OpenInCourse(m_course, path, CFile::modeRead)) return false;
    m_fileOpen = true;
  }
  m_file.Seek(0, CFile::begin);
  m_readLeft = 0;
  uint8_t header[13] = {};
  int got = 0;
  while (got < 13) {
    const int b = ReadByte();
    if (b < 0) break;
    header[got++] = static_cast<uint8_t>(b);
  }
  if (got < 3 || std::memcmp(header, "GIF", 3) != 0) {
    AppMessageBoxF(kMsgGif + 1, kErrorBox, "[%s] is not a valid GIF file.", path.c_str());
    return false;
  }
  if (got < 13) return false;
  const auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (!isDigit(header[3]) || !isDigit(header[4]) || header[5] < 'A' || header[5] > 'z') return false;
  ByteReader r(header + 6, 7);
  m_screenWidth = r.u16le();
  m_screenHeight = r.u16le();
  m_screenFlags = r.u8();
  m_background = r.u8();
  if ((m_screenFlags & 0x80) == 0) {
    AppMessageBox(kMsgGif + 2, "No Global Color Table", kErrorBox);
    return false;
  }
  m_globalColors = 1u << ((m_screenFlags & 7) + 1);
  return ReadBytes(static_cast<int>(m_globalColors * 3), m_colorTable.data()) >= 0;
}

bool CGif::PrepareCanvas(uint32_t colours, bool writeTable) {
  const uint32_t width = m_screenWidth;
  const uint32_t height = m_screenHeight;
  m_bitsPerPixel = colours == 256 ? 8 : colours == 16 ? 4 : 1;
  if (!BitmapFitsLimits(width, height, static_cast<uint32_t>(m_bitsPerPixel))) return false;
  m_bytesPerRow = static_cast<size_t>(DibRowBytes(static_cast<uint32_t>(m_bitsPerPixel), width));
  const size_t image = m_bytesPerRow * height;
  const size_t needed = 40 + size_t{colours} * 4 + image;
  if (m_canvas.Size() < needed) {
    // Grown, never shrunk: what the earlier frames left stays where it was.
    std::vector<uint8_t> grown(needed, 0);
    if (!m_canvas.Empty()) std::memcpy(grown.data(), m_canvas.Data(), m_canvas.Size());
    if (!m_canvas.Assign(std::move(grown))) return false;
  }
  m_colors = colours;
  ByteWriter header;
  header.u32le(40);
  header.i32le(static_cast<int32_t>(width));
  header.i32le(static_cast<int32_t>(height));
  header.u16le(1);
  header.u16le(static_cast<uint16_t>(m_bitsPerPixel));
  header.u32le(kDibRgb);
  header.u32le(static_cast<uint32_t>(image));
  header.i32le(0);
  header.i32le(0);
  header.u32le(colours);
  header.u32le(colours);
  std::memcpy(m_canvas.Data(), header.str().data(), 40);
  if (writeTable) {
    for (uint32_t i = 0; i < colours; ++i) {
      uint8_t* e = m_canvas.Data() + 40 + size_t{i} * 4;
      if (static_cast<int>(i) == m_transparent) {
        e[0] = 164;
        e[1] = 160;
        e[2] = 160;
      } else {
        e[0] = m_colorTable[i * 3 + 2];
        e[1] = m_colorTable[i * 3 + 1];
        e[2] = m_colorTable[i * 3];
      }
      e[3] = 0;
    }
  }
  return true;
}

void CGif::ClearCanvas() {
  const uint32_t index = static_cast<uint32_t>(std::max(m_background, 0)) % m_colors;
  // The index is repeated for every pixel of a byte, so packed canvases clear to it too.
  uint8_t fill = static_cast<uint8_t>(index);
  if (m_bitsPerPixel == 4) fill = static_cast<uint8_t>(index << 4 | index);
  if (m_bitsPerPixel == 1) fill = index ? 0xFF : 0x00;
  uint8_t* rows = m_canvas.Data() + 40 + size_t{m_colors} * 4;
  std::memset(rows, fill, m_bytesPerRow * m_screenHeight);
}

void CGif::WriteRow(int row, const uint8_t* pixels, int count) {
  if (row < 0 || row >= m_screenHeight || m_canvas.Empty()) return;
  uint8_t* dst = m_canvas.Data() + 40 + size_t{m_colors} * 4 + m_bytesPerRow * (m_screenHeight - 1 - row);
  const int end = std::min<int>(m_left + count, m_screenWidth);
  for (int x = m_left; x < end; ++x) {
    const uint8_t p = pixels[x - m_left];
    if (p == m_transparent) continue;
    if (m_bitsPerPixel == 8) {
      dst[x] = p;
    } else if (m_bitsPerPixel == 4) {
      const uint8_t v = static_cast<uint8_t>(p % m_colors);
      uint8_t& b = dst[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
    } else {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      uint8_t& b = dst[x >> 3];
      b = (p % m_colors) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
    }
  }
}

void CGif::SetPixel(int x, int y, int value) {
  if (m_canvas.Empty() || x < 0 || y < 0 || x >= m_screenWidth || y >= m_screenHeight) return;
  const uint8_t v = static_cast<uint8_t>(static_cast<uint32_t>(value) % m_colors);
  const uint16_t left = m_left;
  const int transparent = m_transparent;
  m_left = static_cast<uint16_t>(x);
  m_transparent = -1;
  WriteRow(y, &v, 1);
  m_left = left;
  m_transparent = transparent;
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
  if (m_counter < m_target) {
    // Frames before the target leave the canvas as their disposal would.
    if (m_restorePrevious) return;
    if (m_restoreBackground) {
      std::vector<uint8_t> background(m_width, static_cast<uint8_t>(std::max(m_background, 0)));
      WriteRow(row, background.data(), m_width);
      return;
    }
  }
  WriteRow(row, m_line.data(), m_width);
}

int CGif::NextCode() {
  while (m_bitCountLeft < m_codeSize) {
    if (m_blockLeft == 0) {
      if (m_blocksEnded) return m_endCode;
      const int size = ReadByte();
      if (size < 0) return -1;
      if (size == 0) {
        m_blocksEnded = true;
        return m_endCode;
      }
      if (ReadBytes(size, m_block.data()) < 0) return -1;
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
  const int minSize = ReadByte();
  if (minSize < 2 || minSize > 8) return false;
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
    if (width == 0) return;
    m_line[m_lineFill++] = pixel;
    if (m_lineFill == width) {
      EmitLine();
      m_lineFill = 0;
    }
  };
  int previous = -1;
  int first = 0;
  for (;;) {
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
      if (code >= m_freeCode) code = 0;
      put(static_cast<uint8_t>(code));
      previous = code;
      first = code;
      continue;
    }
    const int in = code;
    size_t sp = 0;
    if (code >= m_freeCode) {
      m_stack[sp++] = static_cast<uint8_t>(first);
      code = previous;
    }
    while (code >= m_clearCode) {
      if (code > 4095) return false;
      if (sp >= m_stack.size() - 1) {
        AppMessageBox(kMsgGif + 4, "Image Stack Fault #2", kErrorBox);
        return false;
      }
      m_stack[sp++] = m_suffix[static_cast<size_t>(code)];
      code = m_prefix[static_cast<size_t>(code)];
    }
    m_stack[sp++] = static_cast<uint8_t>(code);
    if (m_freeCode < m_topCode) {
      m_prefix[static_cast<size_t>(m_freeCode)] = static_cast<uint16_t>(previous);
      m_suffix[static_cast<size_t>(m_freeCode)] = static_cast<uint8_t>(code);
      ++m_freeCode;
      first = code;
      previous = in;
    }
    if (m_freeCode >= m_topCode && m_codeSize < 12) {
      ++m_codeSize;
      m_topCode <<= 1;
    }
    while (sp > 0) put(m_stack[--sp]);
  }
  // What follows the end code up to the block terminator belongs to no pixel.
  if (!m_blocksEnded) SkipSubBlocks();
  return true;
}

CGif::ImageResult CGif::ReadImage() {
  uint8_t d[9];
  if (ReadBytes(9, d) < 0) return ImageResult::kFatal;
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
    uint8_t* into = m_counter == m_target ? m_colorTable.data() : nullptr;
    if (ReadBytes(static_cast<int>(localEntries * 3), into) < 0) return ImageResult::kFatal;
  }
  const uint32_t colours = RoundColors(local ? localEntries : m_globalColors);
  const bool writeTable = m_counter == 0 || (local && m_counter == m_target);
  if (!PrepareCanvas(colours, writeTable)) {
    m_canvas.Free();
    return ImageResult::kFatal;
  }
  if (m_freshCanvas || m_restoreBackground) ClearCanvas();
  m_freshCanvas = false;
  m_line.assign(m_width, 0);
  m_currentRow = m_top;
  m_pass = 0;
  m_interlaceRow = 0;
  m_linesDone = 0;
  if (!DecodeImageData()) {
    m_canvas.Free();
    return ImageResult::kFailed;
  }
  return ImageResult::kDone;
}

bool CGif::DecodeFrame(const std::string& path) {
  if (m_advance) ++m_target;
  // Stepping back replays the file from its start up to the lowered target.
  const bool back = m_stepBack;
  if (back) m_target = static_cast<int16_t>(std::max(0, m_shownFrame - 1));
  const bool resume = !m_canvas.Empty() && m_target != 0 && m_fileOpen && !m_restorePrevious && !back;
  bool ok = !m_canvas.Empty();
  const auto finish = [&](bool result) {
    m_advance = false;
    m_stepBack = false;
    m_bits = nullptr;
    return result && !m_canvas.Empty();
  };
  if (!resume) {
    if (!Restart(path)) return finish(false);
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
          m_transparent = (g[0] & 1) ? g[3] : -1;
          m_delay = static_cast<uint16_t>(g[1] | g[2] << 8);
          if ((g[0] & 0x3C) == 0x08) m_restoreBackground = true;
          if ((g[0] & 0x3C) == 0x0C) m_restorePrevious = true;
        } else if (size > 0) {
          ReadBytes(size, nullptr);
        }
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
      if (result == ImageResult::kFatal) return finish(false);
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
        // The shown frame's disposal stays set: the next call applies it before drawing on.
        if (shown) return finish(ok);
      }
      m_restoreBackground = false;
      m_restorePrevious = false;
    } else if (b == ';') {
      if (m_counter != 0) {
        m_target = 0;
        CloseFile();
        if (!m_loopForever && m_loopsLeft > 0) --m_loopsLeft;
        if (m_loopsLeft > 0) {
          if (!Restart(path)) return finish(false);
          ok = false;
          continue;
        }
      }
      m_shownFrame = std::max(0, m_frameIndex - 1);
      m_counter = 0;
      m_target = -1;
      m_currentRow = 0;
      m_transparent = -1;
      m_restoreBackground = false;
      m_restorePrevious = false;
      return finish(ok || !m_canvas.Empty());
    } else {
      SkipSubBlocks();
      return finish(ok);
    }
  }
}

int CGif::Load(const std::string& path) {
  if (path.empty()) return 0;
  if (m_firstLoad) m_target = 0;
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
