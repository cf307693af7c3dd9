#include "images/DibUtilities.h"

#include <array>
#include <memory>

#include "foundation/AppMessageBox.h"
#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"
#include "platform/MessageBox.h"
#include "storage/File.h"

namespace images {
namespace {

constexpr uint32_t kMsgUtilities = 120300;
int32_t g_screenPaletteSize = 0;

struct OctreeNode {
  bool leaf = false;
  uint32_t count = 0, red = 0, green = 0, blue = 0;
  std::array<std::unique_ptr<OctreeNode>, 8> children;
};

class Octree {
 public:
  Octree(uint32_t maxColours, uint32_t colourBits) : m_max(maxColours), m_bits(colourBits), m_reducible(colourBits + 1) {}

  void Add(uint32_t r, uint32_t g, uint32_t b) {
    OctreeNode* node = &m_root;
    for (uint32_t level = 0;; ++level) {
      if (node->leaf || level == m_bits) {
        ++node->count, node->red += r, node->green += g, node->blue += b;
        break;
      }
      const uint32_t m = 0x80u >> level, s = 7 - level;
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
  void Reduce() {
    uint32_t level = m_bits > 0 ? m_bits - 1 : 0;
    while (level > 1 && m_reducible[level].empty()) --level;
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

uint32_t Channel(uint32_t pixel, uint32_t mask, bool scale) {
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
    if (at == 0 || uint64_t{n} * entrySize > dib.size() - at) return out;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = dib.data() + at + size_t{i} * entrySize;
      out.push_back({e[2], e[1], e[0], 0});
    }
    return out;
  }
  if (bits == 16 || bits == 24 || bits == 32) {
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
  if (colourBits > 8 || maxColours == 0 || corvane::ReadDibFormat(dib, &f) != corvane::DibError::kNone) return {};
  if (f.bitCount != 16 && f.bitCount != 24 && f.bitCount != 32) return {};
  Octree tree(maxColours, colourBits);
  const uint64_t rowBytes = f.RowBytes();
  for (int32_t y = 0; y < f.Rows(); ++y) {
    const uint64_t at = f.bitsOffset + static_cast<uint64_t>(y) * rowBytes;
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

}  // namespace images
