/*
 * Builds palettes from bitmaps, converts pixels between packed bitmaps, screen surfaces and RLE8
 * code, and writes BMP files. Saving part of the screen runs as a chain: clip the rectangle, copy
 * it, pack it as 24 bits, reduce it to 8 bits if asked, write it. The reduction takes the bitmap's
 * own colour table or one from the octree, maps each pixel to its nearest entry and encodes the
 * indices row by row. Failure travels as an empty palette, false or 0. The only state kept between
 * calls is the screen palette size, which decides whether CreateDibPalette answers at all.
 */
#include "images/DibUtilities.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "foundation/AppMessageBox.h"
#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"
#include "platform/MessageBox.h"
#include "storage/File.h"

namespace images {
namespace {

constexpr uint32_t kMsgUtilities = 120300;
// While this is 0, CreateDibPalette returns no palette for any bitmap.
int32_t g_screenPaletteSize = 0;

// Either a leaf, with a pixel count and the sums of its channels, or a branch with up to eight
// children. A node owns its children, so resetting a child frees everything below it.
struct OctreeNode {
  bool leaf = false;
  uint32_t count = 0, red = 0, green = 0, blue = 0;
  std::array<std::unique_ptr<OctreeNode>, 8> children;
};

// Sorts colours into a tree by their bits, highest first, and folds branches whenever there are
// more leaves than allowed. Entries gives averages of what has been added so far, so it is called
// after the last Add. m_reducible lists, by level, the branches below the root that can still be
// folded. Its pointers are borrowed from the tree, so a branch has to leave the list when it is
// folded.
class Octree {
 public:
  Octree(uint32_t maxColours, uint32_t colourBits) : m_max(maxColours), m_bits(colourBits), m_reducible(colourBits + 1) {}

  void Add(uint32_t r, uint32_t g, uint32_t b) {
    OctreeNode* node = &m_root;
    for (uint32_t level = 0;; ++level) {
      // After a fold a leaf can lie above the full depth; later colours that reach it stop there
      // and join its sums.
      if (node->leaf || level == m_bits) {
        ++node->count, node->red += r, node->green += g, node->blue += b;
        break;
      }
      const uint32_t m = 0x80u >> level, s = 7 - level;
      // One bit each of red, green and blue makes a child number from 0 to 7. For 0xFF8000 the
      // bits at level 0 are 1, 1, 0, which is child 6; at level 1 they are 1, 0, 0, which is child
      // 4.
      const size_t i = (((r & m) >> s) << 2) | (((g & m) >> s) << 1) | ((b & m) >> s);
      if (!node->children[i]) {
        node->children[i] = std::make_unique<OctreeNode>();
        if (level + 1 == m_bits) {
          node->children[i]->leaf = true;
          ++m_leaves;
        } else {
          m_reducible[level + 1].push_back(node->children[i].get());
        }
      }
      node = node->children[i].get();
    }
    while (m_leaves > m_max) Reduce();
  }

  Palette Entries() const {
    Palette out;
    Walk(m_root, out);
    return out;
  }

 private:
  // Folds the newest branch of the deepest level that has one. Nothing deeper is left to fold, so
  // its children are all leaves and their sums can simply be added up. Three leaves become one and
  // the count falls by two; a single child leaves the count as it was, and Add calls again until
  // the limit is met.
  void Reduce() {
    uint32_t level = m_bits > 0 ? m_bits - 1 : 0;
    while (level > 1 && m_reducible[level].empty()) --level;
    // Add lists branches from level 1 on, so the list of level 0 stays empty. Getting here means
    // the root itself is folded, and the palette shrinks to one average colour.
    if (m_reducible[level].empty()) level = 0;
    OctreeNode* node = level == 0 && m_reducible[0].empty() ? &m_root : m_reducible[level].back();
    if (!m_reducible[level].empty()) m_reducible[level].pop_back();
    uint32_t children = 0;
    for (auto& child : node->children) {
      if (!child) continue;
      node->count += child->count, node->red += child->red, node->green += child->green, node->blue += child->blue;
      child.reset();
      ++children;
    }
    node->leaf = true;
    m_leaves -= children > 0 ? children - 1 : 0;
  }

  // Averages round down: reds of 10 and 13 in one leaf give 11. Entries come out in child order,
  // so their position says nothing about how often a colour occurs.
  static void Walk(const OctreeNode& node, Palette& out) {
    if (node.leaf) {
      if (node.count)
        out.push_back({static_cast<uint8_t>(node.red / node.count), static_cast<uint8_t>(node.green / node.count),
                       static_cast<uint8_t>(node.blue / node.count), 0});
      return;
    }
    for (const auto& child : node.children)
      if (child) Walk(*child, out);
  }

  uint32_t m_max, m_bits;
  uint32_t m_leaves = 0;
  OctreeNode m_root;
  std::vector<std::vector<OctreeNode*>> m_reducible;
};

// Takes one channel out of a pixel by its mask and, with scale, moves it to the top of eight bits.
// Mask 0x7C00 starts at bit 10 and is 5 bits wide, so pixel 0x7FFF gives 31, shifted left by 3 to
// 248. The low bits are filled with zeros, so a full 5-bit channel ends at 248 and not at 255.
uint32_t Channel(uint32_t pixel, uint32_t mask, bool scale) {
  // A zero mask has no set bit at which the first loop could stop.
  if (mask == 0) return 0;
  uint32_t shift = 0, bits = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const uint32_t v = (pixel & mask) >> shift;
  return (scale && bits < 8 ? v << (8 - bits) : v) & 0xFF;
}

}  // namespace

int32_t GetScreenPaletteSize() { return g_screenPaletteSize; }
void SetScreenPaletteSize(int32_t size) { g_screenPaletteSize = size; }

Palette CreatePaletteFromColorTable(corvane::DibBytes dib) {
  Palette out;
  const uint32_t n = corvane::GetDibNumColors(dib);
  const uint16_t bits = corvane::GetDibBitCount(dib);
  if (n > 0) {
    const size_t at = corvane::GetDibColorTableOffset(dib);
    const uint32_t entrySize = corvane::GetDibColorEntrySize(dib);
    // The whole table must lie inside the block. The product is taken in 64 bits so that a huge
    // colour count cannot wrap to a small one.
    if (at == 0 || uint64_t{n} * entrySize > dib.size() - at) return out;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = dib.data() + at + size_t{i} * entrySize;
      // The stored order is blue, green, red. Anything after these three bytes is skipped by
      // stepping entrySize.
      out.push_back({e[2], e[1], e[0], 0});
    }
    return out;
  }
  if (bits == 16 || bits == 24 || bits == 32) {
    // Red runs fastest, so entry b * 64 + g * 8 + r holds r * 32, g * 32 and b * 64. The last one,
    // entry 255, is 224, 224, 192.
    for (int b = 0; b < 4; ++b)
      for (int g = 0; g < 8; ++g)
        for (int r = 0; r < 8; ++r)
          out.push_back({static_cast<uint8_t>(r * 32), static_cast<uint8_t>(g * 32), static_cast<uint8_t>(b * 64), 0});
  }
  return out;
}

Palette CreateDibPalette(corvane::DibBytes dib) {
  if (GetScreenPaletteSize() == 0 || dib.empty()) return {};
  switch (corvane::GetDibBitCount(dib)) {
    case 1:
    case 2:
    case 4:
    case 8: return CreatePaletteFromColorTable(dib);
    case 16:
    case 24:
    case 32: return CreateOctreePalette(dib, 236, 8);
    default: return {};
  }
}

Palette CreateOctreePalette(corvane::DibBytes dib, uint32_t maxColours, uint32_t colourBits) {
  corvane::DibFormat f;
  // Eight levels use up the eight bits of a channel. A maximum of 0 has to be refused because
  // folding always leaves at least one leaf, so the loop in Add would never end.
  if (colourBits > 8 || maxColours == 0 || corvane::ReadDibFormat(dib, &f) != corvane::DibError::kNone) return {};
  if (f.bitCount != 16 && f.bitCount != 24 && f.bitCount != 32) return {};
  Octree tree(maxColours, colourBits);
  const uint64_t rowBytes = f.RowBytes();
  for (int32_t y = 0; y < f.Rows(); ++y) {
    const uint64_t at = f.bitsOffset + static_cast<uint64_t>(y) * rowBytes;
    // A block that ends early gives the palette of its complete rows.
    if (at + rowBytes > dib.size()) break;
    const uint8_t* row = dib.data() + at;
    for (int32_t x = 0; x < f.width; ++x) {
      const size_t ux = static_cast<size_t>(x);
      if (f.bitCount == 24) {
        tree.Add(row[3 * ux + 2], row[3 * ux + 1], row[3 * ux]);
        continue;
      }
      const uint32_t v = f.bitCount == 16 ? (row[2 * ux] | (uint32_t{row[2 * ux + 1]} << 8))
                                          : (row[4 * ux] | (uint32_t{row[4 * ux + 1]} << 8) |
                                             (uint32_t{row[4 * ux + 2]} << 16) | (uint32_t{row[4 * ux + 3]} << 24));
      const bool scale = f.bitCount == 16;
      tree.Add(Channel(v, f.masks[0], scale), Channel(v, f.masks[1], scale), Channel(v, f.masks[2], scale));
    }
  }
  return tree.Entries();
}

int SaveDibFile(const std::string& path, corvane::DibBytes dib) {
  // Returns before the file is opened, so an empty bitmap makes no file and shows no message.
  // SaveScreenRectAsBmp relies on this for captures that fail.
  if (dib.empty()) return 0;
  const std::vector<uint8_t> image = corvane::MakeBmpFileImage(dib);
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
    AppMessageBoxF(kMsgUtilities + 1, platform::kMbIconStop, "Can't create temporary file %s", path.c_str());
    return 0;
  }
  file.Write(image.data(), image.size());
  file.Close();
  return 1;
}

// argb must hold width x height pixels. Each is stored as blue, green, red and a zero byte, so the
// top byte is lost: 0xFF112233 becomes 33 22 11 00.
bool MakeRGB32Dib(int32_t width, int32_t height, const uint32_t* argb, corvane::CPackedBitmap* out) {
  if (!out->CreateInfo(width, height, 32, 0)) return false;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = out->Row(y);
    const uint32_t* line = argb + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = row + 4 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(line[x]);
      p[1] = static_cast<uint8_t>(line[x] >> 8);
      p[2] = static_cast<uint8_t>(line[x] >> 16);
      p[3] = 0;
    }
  }
  return true;
}

// The count is tested first because CreatePaletteFromColorTable would answer a true-colour bitmap
// with the fixed cube. The empty result is what sends ConvertDibTo8Bit to the octree.
Palette CreatePaletteOfDib(corvane::DibBytes dib) {
  if (corvane::GetDibNumColors(dib) == 0) return {};
  return CreatePaletteFromColorTable(dib);
}

Palette CreateReducedPalette(corvane::DibBytes dib) {
  corvane::DibFormat f;
  if (corvane::ReadDibFormat(dib, &f) != corvane::DibError::kNone || f.bitCount > 8) return {};
  // Without a table n is still at least 1, so the next test returns no palette. Past that test
  // every index below n has a table entry.
  const uint32_t n = f.table.size() ? static_cast<uint32_t>(f.table.size()) : 1u << f.bitCount;
  if (n > 256 || f.table.size() < n) return {};
  std::vector<bool> dropped(n, false);
  if (n > 236) {
    // How often each index is used, over the real pixels of the rows.
    std::array<uint64_t, 256> used{};
    // Only uncompressed 8-bit pixels are counted. Otherwise all counts stay 0, no candidate is
    // replaced, and the first n - 236 entries are dropped.
    if (f.compression == corvane::kDibRgb && f.bitCount == 8) {
      for (int32_t y = 0; y < f.Rows(); ++y) {
        const uint64_t at = f.bitsOffset + static_cast<uint64_t>(y) * f.RowBytes();
        if (at + f.RowBytes() > dib.size()) break;
        for (int32_t x = 0; x < f.width; ++x) ++used[dib[at + static_cast<size_t>(x)]];
      }
    }
    std::vector<uint32_t> candidates;
    // There are as many candidates as entries to drop: with 238 colours, indices 0 and 1. A later
    // index takes the place of one candidate at most, hence the break, so their number never
    // changes. On equal counts the candidate stays.
    for (uint32_t i = 0; i + 236 < n; ++i) candidates.push_back(i);
    for (uint32_t i = n - 236; i < n; ++i)
      for (uint32_t& c : candidates)
        if (used[c] > used[i]) {
          c = i;
          break;
        }
    for (uint32_t c : candidates) dropped[c] = true;
  }
  Palette out;
  for (uint32_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    const uint32_t rgb = f.table[i];
    out.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), kPaletteReserved});
  }
  return out;
}

int GetDibInfoHeader(corvane::DibBytes dib, BITMAPINFOHEADER* out) {
  if (dib.empty() || out == nullptr) return 0;
  corvane::ByteReader in(dib.data(), dib.size());
  // Filled here and copied out at the end, so a failure leaves *out as it was.
  BITMAPINFOHEADER h;
  if (corvane::IsCoreDib(dib)) {
    BITMAPCOREHEADER core;
    if (!ReadHeader(in, core)) return 0;
    h.biWidth = core.bcWidth, h.biHeight = core.bcHeight, h.biPlanes = core.bcPlanes, h.biBitCount = core.bcBitCount;
  } else if (!ReadHeader(in, h)) {
    return 0;
  }
  h.biSize = 40;
  if (h.biSizeImage == 0) {
    // Widened before the sign is turned, so even the lowest 32-bit height gives a positive row
    // count. A top-down bitmap keeps its negative biHeight: 24 bits, width 3 and height -2 make
    // rows of 12 bytes and a size of 24.
    const int64_t rows = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    const uint64_t size = corvane::DibRowBytes(h.biBitCount, static_cast<uint32_t>(std::max(h.biWidth, 0))) * static_cast<uint64_t>(rows);
    h.biSizeImage = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
  }
  *out = h;
  return 1;
}

bool BitmapToDib(const corvane::Surface& bitmap, corvane::CPackedBitmap* out) {
  if (bitmap.Empty() || !out->CreateInfo(bitmap.width, bitmap.height, 24, 0)) return false;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* row = out->Row(y);
    const uint32_t* line = bitmap.Line(y);
    for (int32_t x = 0; x < bitmap.width; ++x) {
      // Stored as blue, green, red without the top byte: 0xFF102030 becomes 30 20 10.
      row[3 * x] = static_cast<uint8_t>(line[x]);
      row[3 * x + 1] = static_cast<uint8_t>(line[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(line[x] >> 16);
    }
  }
  return true;
}

// The result can be inverted: 5 to 9 on a screen 3 wide gives left 5 and right 3.
// CaptureScreenRect therefore tests the clipped rectangle again.
CRect ClipCaptureRect(const CRect& rect, int32_t screenWidth, int32_t screenHeight) {
  return CRect(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, screenWidth), std::min(rect.bottom, screenHeight));
}

bool CaptureScreenRect(const corvane::Surface& screen, const CRect& rect, corvane::Surface* out) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const CRect r = ClipCaptureRect(rect, screen.width, screen.height);
  if (r.right <= r.left || r.bottom <= r.top) return false;
  out->Resize(r.Width(), r.Height());
  corvane::CopyRect(*out, 0, 0, screen, r.left, r.top, r.Width(), r.Height());
  return true;
}

bool CopyScreenToDib(const corvane::Surface& screen, const CRect& rect, corvane::CPackedBitmap* out) {
  corvane::Surface captured;
  // The conversion runs only after a capture that worked, so a failed one leaves out alone.
  return CaptureScreenRect(screen, rect, &captured) && BitmapToDib(captured, out);
}

// indices must hold rows x width bytes. Each row is coded by itself, so a run never crosses into
// the next one.
std::vector<uint8_t> EncodeRle8(const std::vector<uint8_t>& indices, int32_t width, int32_t rows) {
  std::vector<uint8_t> out;
  const size_t w = static_cast<size_t>(std::max(width, 0));
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * w;
    size_t x = 0;
    while (x < w) {
      size_t run = 1;
      while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
      // Fewer than three bytes cannot make an absolute run, so at the end of a row single bytes go
      // out as runs of one. A count has to fit a byte: 300 equal bytes become runs of 255 and 45.
      if (run >= 2 || w - x < 3) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(row[x]);
        x += run;
        continue;
      }
      // Different bytes up to the next pair of equal ones, kept as they are (at least three).
      size_t literal = 1;
      while (x + literal < w && literal < 255 && !(x + literal + 1 < w && row[x + literal] == row[x + literal + 1])) ++literal;
      // After a zero byte the values 0, 1 and 2 are codes for end of line, end of bitmap and a
      // move, so they cannot serve as lengths. One byte goes out as a run of one and the rest is
      // looked at afresh: 1 2 2 becomes 1 1, then 2 2.
      if (literal < 3) {
        out.push_back(1);
        out.push_back(row[x]);
        ++x;
        continue;
      }
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(literal));
      out.insert(out.end(), row + x, row + x + literal);
      if (literal & 1) out.push_back(0);  // absolute runs end on a word boundary
      x += literal;
    }
    out.push_back(0);
    out.push_back(y + 1 < rows ? 0 : 1);
  }
  return out;
}

bool ConvertDibTo8Bit(corvane::DibBytes dib, corvane::CPackedBitmap* out) {
  corvane::DibPixels pixels;
  if (dib.empty() || corvane::DecodeDibPixels(dib, 0, &pixels) != corvane::DibError::kNone) return false;
  Palette palette = CreatePaletteOfDib(dib);
  if (palette.empty()) palette = CreateOctreePalette(dib, 256, 8);
  // Each index is stored in one byte, so 256 entries are the most that can be addressed.
  if (palette.empty() || palette.size() > 256) return false;
  // Each colour takes its nearest entry (the first of equals), worked out once per colour.
  std::unordered_map<uint32_t, uint8_t> nearest;
  auto indexOf = [&](uint32_t argb) {
    // The top byte is masked off so that it neither enters the distance nor splits one colour into
    // several map entries.
    const uint32_t rgb = argb & 0xFFFFFF;
    if (auto it = nearest.find(rgb); it != nearest.end()) return it->second;
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
      const int dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
      const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return nearest[rgb] = static_cast<uint8_t>(best);
  };
  std::vector<uint8_t> indices(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  // Picture rows count from the top: with a height of 2, row 0 lands in the second half of indices
  // and row 1 in the first.
  for (int32_t y = 0; y < pixels.height; ++y) {
    // The code stream starts with the bottom row.
    const size_t at = static_cast<size_t>(pixels.height - 1 - y) * static_cast<size_t>(pixels.width);
    for (int32_t x = 0; x < pixels.width; ++x) indices[at + static_cast<size_t>(x)] = indexOf(pixels.At(x, y));
  }
  const std::vector<uint8_t> code = EncodeRle8(indices, pixels.width, pixels.height);
  BITMAPINFOHEADER h;
  h.biSize = 40, h.biWidth = pixels.width, h.biHeight = pixels.height, h.biPlanes = 1, h.biBitCount = 8;
  h.biCompression = corvane::kDibRle8;
  // Compressed rows have no fixed length, so the size cannot be worked out from width and height
  // and is taken from the code itself.
  h.biSizeImage = static_cast<uint32_t>(code.size());
  corvane::ByteWriter block;
  WriteHeader(block, h);
  // biClrUsed stays 0, which at 8 bits stands for a full table, so 256 entries are written
  // whatever the palette holds. The code then begins at byte 40 + 256 * 4 = 1064. The black filler
  // entries are never used by a pixel, as indexOf searches the palette alone.
  for (size_t i = 0; i < 256; ++i) {
    const PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
    block.u8(e.blue), block.u8(e.green), block.u8(e.red), block.u8(0);
  }
  std::vector<uint8_t> bytes(block.str().begin(), block.str().end());
  bytes.insert(bytes.end(), code.begin(), code.end());
  return out->Assign(std::move(bytes));
}

int SaveScreenRectAsBmp(const std::string& path, const corvane::Surface& screen, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, int reduce) {
  corvane::CPackedBitmap dib;
  if (!CopyScreenToDib(screen, CRect(left, top, right, bottom), &dib)) return SaveDibFile(path, {});
  if (reduce) {
    corvane::CPackedBitmap reduced;
    // A picture that cannot be reduced is not saved as 24 bits instead; the call returns 0.
    if (!ConvertDibTo8Bit(dib.Bytes(), &reduced)) return SaveDibFile(path, {});
    return SaveDibFile(path, reduced.Bytes());
  }
  return SaveDibFile(path, dib.Bytes());
}

}  // namespace images
