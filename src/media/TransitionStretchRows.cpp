#include "media/TransitionStretchRows.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_STRETCH_AVX2 1
#endif

namespace media {

namespace {

// Below this many pixels a piece on average, a lookup per pixel beats a call per piece.
constexpr int32_t kLongPieces = 24;

void LookupRow(uint32_t* out, const uint32_t* from, const int32_t* columns, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = from[columns[i]];
}

#ifdef CORVANE_STRETCH_AVX2
// Eight destination pixels from at most eight neighbouring source pixels: one load and one
// permutation each.
__attribute__((target("avx2"))) void Near8Row(uint32_t* out, const uint32_t* from, const int32_t* blockFrom,
                                              const int32_t* places, size_t blocks) {
  for (size_t b = 0; b < blocks; ++b) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + blockFrom[b]));
    const __m256i where = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places + 8 * b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_permutevar8x32_epi32(pixels, where));
  }
}

// Eight destination pixels from at most sixteen neighbouring source pixels (a stretch that at
// most halves): two loads, each permuted, and the places past the eighth taken from the second.
__attribute__((target("avx2"))) void Near16Row(uint32_t* out, const uint32_t* from, const int32_t* blockFrom,
                                               const int32_t* places, size_t blocks) {
  const __m256i seven = _mm256_set1_epi32(7);
  for (size_t b = 0; b < blocks; ++b) {
    const uint32_t* at = from + blockFrom[b];
    const __m256i where = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places + 8 * b));
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), where);
    const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8)), where);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(where, seven)));
  }
}
#endif

}  // namespace

bool StretchColumns::VectorsAvailable() {
#ifdef CORVANE_STRETCH_AVX2
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

void StretchColumns::Build(int32_t first, int32_t count, int32_t x, int32_t w, int32_t sx, int32_t sw, int32_t sourceWidth,
                           Method method) {
  m_columns.resize(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    m_columns[static_cast<size_t>(i)] = static_cast<int32_t>(sx + static_cast<int64_t>(first + i - x) * sw / w);
  m_way = Way::kLookup;
  if (method == Method::kLookup) return;
  if (method == Method::kBest && VectorsAvailable() && BuildBlocks(sourceWidth)) return;
  BuildRuns();
}

bool StretchColumns::BuildBlocks(int32_t sourceWidth) {
  const size_t blocks = m_columns.size() / 8;
  if (blocks == 0) return false;
  // The widest reach of a block's columns picks one load or two for every block.
  int32_t reach = 0;
  for (size_t b = 0; b < blocks; ++b) {
    const auto [low, high] = std::minmax_element(m_columns.begin() + static_cast<ptrdiff_t>(8 * b),
                                                 m_columns.begin() + static_cast<ptrdiff_t>(8 * b + 8));
    reach = std::max(reach, *high - *low + 1);
  }
  const int32_t loaded = reach <= 8 ? 8 : 16;
  if (reach > 16 || sourceWidth < loaded) return false;
  m_way = loaded == 8 ? Way::kNear8 : Way::kNear16;
  m_blockFrom.resize(blocks);
  m_blockPlaces.resize(8 * blocks);
  for (size_t b = 0; b < blocks; ++b) {
    const int32_t* columns = m_columns.data() + 8 * b;
    // Loads stay within the source row: a block near its end loads from further left.
    const int32_t start = std::min(*std::min_element(columns, columns + 8), sourceWidth - loaded);
    m_blockFrom[b] = start;
    for (size_t i = 0; i < 8; ++i) m_blockPlaces[8 * b + i] = columns[i] - start;
  }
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

void StretchColumns::Row(uint32_t* out, const uint32_t* from) const {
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
    case Way::kNear8:
    case Way::kNear16: {
#ifdef CORVANE_STRETCH_AVX2
      const size_t blocks = m_blockFrom.size();
      if (m_way == Way::kNear8)
        Near8Row(out, from, m_blockFrom.data(), m_blockPlaces.data(), blocks);
      else
        Near16Row(out, from, m_blockFrom.data(), m_blockPlaces.data(), blocks);
      // The pixels past the last whole block.
      LookupRow(out + 8 * blocks, from, m_columns.data() + 8 * blocks, m_columns.size() - 8 * blocks);
#endif
      return;
    }
  }
}

}  // namespace media
