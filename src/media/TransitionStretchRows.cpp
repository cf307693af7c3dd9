#include "media/TransitionStretchRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_STRETCH_VECTORS 1
#endif

namespace media {

namespace {

// Below this many pixels a piece on average, a lookup per pixel beats a call per piece.
constexpr int32_t kLongPieces = 24;

void LookupRow(uint32_t* out, const uint32_t* from, const int32_t* columns, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = from[columns[i]];
}

// Each block of destination pixels comes from neighbouring source pixels: a few vector loads from
// the block's first source column on and a permutation pick them, no lookup per pixel.
// `next` is the source row to be drawn after this one (or this one again): its lines are asked for
// while this row is drawn. A row reads only part of its source row, so the processor's own
// prefetching, which follows lines one after another, stops at the row's end and would meet the
// next row's first lines late.
using BlockRows = void (*)(uint32_t* out, const uint32_t* from, const uint32_t* next, const int32_t* blockFrom,
                           const uint8_t* places, size_t blocks);

#ifdef CORVANE_STRETCH_VECTORS
// Places are kept a byte each: four times less to read per row than the pixels themselves. The
// 512-bit steps take the zeroing form with every lane kept, as their plain twins start from an
// undefined vector the compiler warns about.
__attribute__((target("avx2"))) inline __m256i Places8(const uint8_t* places) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(places)));
}

__attribute__((target("avx512f"))) inline __m512i Places16(const uint8_t* places) {
  return _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(places)));
}

// Asks for the line `at` lies in, to be read soon.
inline void Ahead(const uint32_t* at) { _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0); }

// Eight pixels from eight loaded.
__attribute__((target("avx2"))) void EightFromEight(uint32_t* out, const uint32_t* from, const uint32_t* next,
    const int32_t* blockFrom, const uint8_t* places, size_t blocks) {
  for (size_t b = 0; b < blocks; ++b) {
    Ahead(next + blockFrom[b]);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + blockFrom[b]));
    const __m256i where = Places8(places + 8 * b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_permutevar8x32_epi32(pixels, where));
  }
}

// Eight pixels from sixteen loaded: each half permuted, and places past the eighth from the second.
__attribute__((target("avx2"))) void EightFromSixteen(uint32_t* out, const uint32_t* from, const uint32_t* next,
    const int32_t* blockFrom, const uint8_t* places, size_t blocks) {
  const __m256i seven = _mm256_set1_epi32(7);
  for (size_t b = 0; b < blocks; ++b) {
    Ahead(next + blockFrom[b]);
    const uint32_t* at = from + blockFrom[b];
    const __m256i where = Places8(places + 8 * b);
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), where);
    const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8)), where);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(where, seven)));
  }
}

// Sixteen pixels from sixteen loaded.
__attribute__((target("avx512f"))) void SixteenFromSixteen(uint32_t* out, const uint32_t* from, const uint32_t* next,
    const int32_t* blockFrom, const uint8_t* places, size_t blocks) {
  for (size_t b = 0; b < blocks; ++b) {
    Ahead(next + blockFrom[b]);
    const __m512i pixels = _mm512_loadu_si512(from + blockFrom[b]);
    _mm512_storeu_si512(out + 16 * b, _mm512_maskz_permutexvar_epi32(0xFFFF, Places16(places + 16 * b), pixels));
  }
}

// Sixteen pixels from thirty-two loaded (a stretch that at most halves).
__attribute__((target("avx512f"))) void SixteenFromThirtyTwo(uint32_t* out, const uint32_t* from, const uint32_t* next,
    const int32_t* blockFrom, const uint8_t* places, size_t blocks) {
  for (size_t b = 0; b < blocks; ++b) {
    Ahead(next + blockFrom[b]);
    Ahead(next + blockFrom[b] + 16);
    const uint32_t* at = from + blockFrom[b];
    const __m512i where = Places16(places + 16 * b);
    _mm512_storeu_si512(out + 16 * b, _mm512_permutex2var_epi32(_mm512_loadu_si512(at), where, _mm512_loadu_si512(at + 16)));
  }
}

// Sixteen pixels from sixty-four loaded (a stretch that at most quarters): each pair of loads
// permuted, and places past the thirty-second from the second pair.
__attribute__((target("avx512f"))) void SixteenFromSixtyFour(uint32_t* out, const uint32_t* from, const uint32_t* next,
    const int32_t* blockFrom, const uint8_t* places, size_t blocks) {
  const __m512i secondPair = _mm512_set1_epi32(32);
  for (size_t b = 0; b < blocks; ++b) {
    for (int line = 0; line < 64; line += 16) Ahead(next + blockFrom[b] + line);
    const uint32_t* at = from + blockFrom[b];
    const __m512i where = Places16(places + 16 * b);
    const __m512i low = _mm512_permutex2var_epi32(_mm512_loadu_si512(at), where, _mm512_loadu_si512(at + 16));
    const __m512i high = _mm512_permutex2var_epi32(_mm512_loadu_si512(at + 32), where, _mm512_loadu_si512(at + 48));
    _mm512_storeu_si512(out + 16 * b, _mm512_mask_blend_epi32(_mm512_test_epi32_mask(where, secondPair), low, high));
  }
}

// A row copied whole: the string copy that memcpy takes for rows of this length writes more slowly
// than plain vector stores on some processors. Stores that cross a cache line cost two, so after
// the first vector they start where the row's lines do, and the last vector ends with the row: both
// write some pixels twice, the same values (`out` and `from` never overlap).
__attribute__((target("avx2"))) inline void Copy8(uint32_t* out, const uint32_t* from) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}

__attribute__((target("avx2"))) inline void CopyBy32(uint32_t* out, const uint32_t* from, size_t count) {
  if (count < 8) {
    std::memcpy(out, from, count * sizeof(uint32_t));
    return;
  }
  Copy8(out, from);
  for (size_t i = (32 - reinterpret_cast<uintptr_t>(out) % 32) % 32 / sizeof(uint32_t); i + 8 <= count; i += 8) Copy8(out + i, from + i);
  Copy8(out + count - 8, from + count - 8);
}

__attribute__((target("avx512f"))) inline void Copy16(uint32_t* out, const uint32_t* from) {
  _mm512_storeu_si512(out, _mm512_loadu_si512(from));
}

__attribute__((target("avx512f"))) inline void CopyBy64(uint32_t* out, const uint32_t* from, size_t count) {
  if (count < 16) {
    std::memcpy(out, from, count * sizeof(uint32_t));
    return;
  }
  Copy16(out, from);
  for (size_t i = (64 - reinterpret_cast<uintptr_t>(out) % 64) % 64 / sizeof(uint32_t); i + 16 <= count; i += 16) Copy16(out + i, from + i);
  Copy16(out + count - 16, from + count - 16);
}

// One row copied to `rows` rows `stride` pixels apart, in one call.
__attribute__((target("avx2"))) void RowsBy32(uint32_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* from, size_t count) {
  for (int32_t r = 0; r < rows; ++r, out += stride) CopyBy32(out, from, count);
}

__attribute__((target("avx512f"))) void RowsBy64(uint32_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* from, size_t count) {
  for (int32_t r = 0; r < rows; ++r, out += stride) CopyBy64(out, from, count);
}

// The processor is asked once; the first ask may come before the runtime's own start-up asked it.
bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
}

bool HasAvx512() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
  return has;
}
#else
// Without the vector instructions every row is drawn the plain way.
bool HasAvx2() { return false; }
bool HasAvx512() { return false; }
#endif

// The block drawer for blocks of `width` pixels from `loads` vectors, null where there is none.
BlockRows BlockRowsFor(int32_t width, int32_t loads) {
#ifdef CORVANE_STRETCH_VECTORS
  if (width == 8 && loads == 1) return EightFromEight;
  if (width == 8 && loads == 2) return EightFromSixteen;
  if (width == 16 && loads == 1) return SixteenFromSixteen;
  if (width == 16 && loads == 2) return SixteenFromThirtyTwo;
  if (width == 16 && loads == 4) return SixteenFromSixtyFour;
#else
  (void)width;
  (void)loads;
#endif
  return nullptr;
}

}  // namespace

void StretchColumns::Build(int32_t first, int32_t count, int32_t x, int32_t w, int32_t sx, int32_t sw, int32_t sourceWidth,
                           const uint32_t* rowStart, Method method) {
  m_columns.resize(static_cast<size_t>(std::max(count, 0)));
  // sx + n * sw / w for n = first - x on, stepped without a division a column.
  const int64_t start = static_cast<int64_t>(first - x) * sw;
  if (start < 0) {
    // Left of x the quotient truncates the other way: divided as it stands.
    for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i] = static_cast<int32_t>(sx + (start + static_cast<int64_t>(i) * sw) / w);
  } else if (const uint64_t step = ((static_cast<uint64_t>(sw) << 32) + static_cast<uint64_t>(w) - 1) / static_cast<uint64_t>(w),
             last = static_cast<uint64_t>(first - x) + m_columns.size();
             last * static_cast<uint64_t>(w) <= (uint64_t{1} << 32) && last <= UINT64_MAX / step) {
    // In fixed point with 32 bits of fraction, the step rounded up: n * step stays below the exact
    // quotient's next whole number while n * w is at most 2^32, so its whole part is the quotient.
    uint64_t at = static_cast<uint64_t>(first - x) * step;
    for (int32_t& column : m_columns) {
      column = sx + static_cast<int32_t>(at >> 32);
      at += step;
    }
  } else {
    int64_t whole = sx + start / w, part = start % w;
    const int64_t wholeStep = sw / w, partStep = sw % w;
    for (int32_t& column : m_columns) {
      column = static_cast<int32_t>(whole);
      // Without a branch: the carry comes at no pattern a predictor could follow.
      part += partStep;
      const int64_t carry = part >= w ? 1 : 0;
      part -= carry * w;
      whole += wholeStep + carry;
    }
  }
  m_way = Way::kLookup;
  if (method == Method::kLookup) return;
  if (method == Method::kBest && HasAvx512() && BuildBlocks(sourceWidth, rowStart, 16, 4)) return;
  if ((method == Method::kBest || method == Method::kVectors8) && HasAvx2() && BuildBlocks(sourceWidth, rowStart, 8, 2)) return;
  BuildRuns();
}

bool StretchColumns::BuildBlocks(int32_t sourceWidth, const uint32_t* rowStart, int32_t width, int32_t maxLoads) {
  // Blocks start where the row's stores fill whole vectors.
  const auto vectorBytes = static_cast<uintptr_t>(width) * sizeof(uint32_t);
  const uintptr_t misplaced = reinterpret_cast<uintptr_t>(rowStart) % vectorBytes;
  m_head = misplaced % sizeof(uint32_t) != 0 || misplaced == 0 ? 0 : static_cast<int32_t>((vectorBytes - misplaced) / sizeof(uint32_t));
  const int32_t count = Count();
  if (count - m_head < width) return false;
  const size_t blocks = static_cast<size_t>((count - m_head) / width);
  // The pixels before the first block and after the last are drawn as one more block each, at
  // the row's start and ending at its end: they write some of the pixels their neighbours write,
  // the same values, where a lookup per pixel would cost more than the whole block.
  m_tail = count - m_head - static_cast<int32_t>(blocks) * width;
  const size_t all = blocks + 2;
  auto blockStart = [&](size_t b) { return b < blocks ? m_head + static_cast<int32_t>(b) * width : b == blocks ? 0 : count - width; };
  // The widest reach of a block's columns picks how many loads every block takes. Columns never
  // go back, so a block reaches from its first column to its last.
  int32_t reach = 0;
  for (size_t b = 0; b < all; ++b) {
    const int32_t* columns = m_columns.data() + blockStart(b);
    reach = std::max(reach, columns[width - 1] - columns[0] + 1);
  }
  int32_t loads = 1;
  while (loads * width < reach) loads *= 2;
  const int32_t loaded = loads * width;
  if (loads > maxLoads || sourceWidth < loaded) return false;
  m_blockWidth = width;
  m_loads = loads;
  m_blocks = blocks;
  m_blockFrom.resize(all);
  m_blockPlaces.resize(all * static_cast<size_t>(width));
  for (size_t b = 0; b < all; ++b) {
    const int32_t* columns = m_columns.data() + blockStart(b);
    // Loads stay within the source row: a block near its end loads from further left.
    const int32_t from = std::min(columns[0], sourceWidth - loaded);
    m_blockFrom[b] = from;
    for (int32_t i = 0; i < width; ++i)
      m_blockPlaces[b * static_cast<size_t>(width) + static_cast<size_t>(i)] = static_cast<uint8_t>(columns[i] - from);
  }
  m_way = Way::kVectors;
  return true;
}

void StretchColumns::BuildRuns() {
  m_pieces.clear();
  const int32_t n = Count();
  for (int32_t i = 0; i < n;) {
    const int32_t from = m_columns[static_cast<size_t>(i)];
    int32_t end = i + 1;
    const bool fill = end < n && m_columns[static_cast<size_t>(end)] == from;
    const int32_t step = fill ? 0 : 1;
    while (end < n && m_columns[static_cast<size_t>(end)] == from + step * (end - i)) ++end;
    m_pieces.push_back({i, from, end - i, fill});
    i = end;
  }
  if (!m_pieces.empty() && n / static_cast<int32_t>(m_pieces.size()) >= kLongPieces) m_way = Way::kRuns;
}

void StretchColumns::Repeat(uint32_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* row) const {
#ifdef CORVANE_STRETCH_VECTORS
  // Vectors are there when the row was drawn with them.
  if (m_way == Way::kVectors) {
    (m_blockWidth == 16 ? RowsBy64 : RowsBy32)(out, stride, rows, row, m_columns.size());
    return;
  }
#endif
  for (int32_t r = 0; r < rows; ++r, out += stride) std::memcpy(out, row, m_columns.size() * sizeof(uint32_t));
}

void StretchColumns::Row(uint32_t* out, const uint32_t* from, const uint32_t* next) const {
  switch (m_way) {
    case Way::kLookup:
      LookupRow(out, from, m_columns.data(), m_columns.size());
      return;
    case Way::kRuns:
      for (const Piece& piece : m_pieces) {
        if (piece.fill)
          std::fill_n(out + piece.at, piece.length, from[piece.from]);
        else
          std::memcpy(out + piece.at, from + piece.from, static_cast<size_t>(piece.length) * sizeof(uint32_t));
      }
      return;
    case Way::kVectors: {
      const BlockRows draw = BlockRowsFor(m_blockWidth, m_loads);
      const auto width = static_cast<size_t>(m_blockWidth);
      const uint32_t* ahead = next != nullptr ? next : from;
      if (m_head != 0) draw(out, from, ahead, m_blockFrom.data() + m_blocks, m_blockPlaces.data() + m_blocks * width, 1);
      draw(out + m_head, from, ahead, m_blockFrom.data(), m_blockPlaces.data(), m_blocks);
      if (m_tail != 0)
        draw(out + (m_columns.size() - width), from, ahead, m_blockFrom.data() + m_blocks + 1,
             m_blockPlaces.data() + (m_blocks + 1) * width, 1);
      return;
    }
  }
}

}  // namespace media
