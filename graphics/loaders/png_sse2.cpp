// The vector paths of the PNG decoder: Paeth rows, and the red-blue swap of truecolour rows.
#include "graphics/loaders/png_rows.h"

#include <cstring>

#ifdef KZ_PNG_SSE2
#include <emmintrin.h>
#endif

namespace kz::loaders::png {

#ifdef KZ_PNG_SSE2
namespace {

// Pixels are moved in 4 or 8 bytes: the rows handed over have 8 bytes after them that
// may be read.
template <size_t D>
KZ_SSE2_FUNCTION inline __m128i load_pixel(const uint8_t* p) {
  __m128i bytes;
  if (D <= 4) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    bytes = _mm_cvtsi32_si128(static_cast<int>(word));
  } else {
    bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
  return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
}

template <size_t D>
KZ_SSE2_FUNCTION inline void store_pixel(uint8_t* p, __m128i lanes) {
  uint8_t bytes[8];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(lanes, lanes));
  std::memcpy(p, bytes, D);
}

// One pixel: raw plus the Paeth prediction from its left (a), upper (b) and upper-left
// (c) neighbours, in 16-bit lanes whose high bytes are 0. The distances are |b - c|,
// |a - c| and |(a - c) + (b - c)|; what depends on b and c only stays off the chain
// through a.
KZ_SSE2_FUNCTION inline __m128i paeth_pixel(__m128i a, __m128i b, __m128i c, __m128i raw) {
  const __m128i up = _mm_sub_epi16(b, c), down = _mm_sub_epi16(c, b);
  const __m128i left = _mm_sub_epi16(a, c), right = _mm_sub_epi16(c, a);
  const __m128i pa = _mm_max_epi16(up, down);
  const __m128i pb = _mm_max_epi16(left, right);
  const __m128i pc = _mm_max_epi16(_mm_add_epi16(left, up), _mm_add_epi16(right, down));
  // Ties go to a, then b, as in the scalar predictor.
  const __m128i not_a = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
  const __m128i bc = _mm_xor_si128(b, _mm_and_si128(_mm_cmpgt_epi16(pb, pc), _mm_xor_si128(b, c)));
  const __m128i predicted = _mm_or_si128(_mm_and_si128(not_a, bc), _mm_andnot_si128(not_a, a));
  // Byte adds wrap within the low byte of each lane and leave the high byte 0.
  return _mm_add_epi8(raw, predicted);
}

// Paeth over one row of pixels of 3 or 6 bytes, all the channels of a pixel at once in 16-bit
// lanes: the left neighbour is a serial chain, so the work per pixel is what counts.
template <size_t D>
KZ_SSE2_FUNCTION void unpaeth_row(uint8_t* row, const uint8_t* prior, size_t length) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, c = zero;
  __m128i b = load_pixel<D>(prior), raw = load_pixel<D>(row);
  for (size_t i = 0;;) {
    a = paeth_pixel(a, b, c, raw);
    const size_t next = i + D;
    if (next + D > length) return store_pixel<D>(row + i, a);
    // The next pixel is read before this one is stored whole over its first bytes.
    raw = load_pixel<D>(row + next);
    c = b;
    b = load_pixel<D>(prior + next);
    const __m128i packed = _mm_packus_epi16(a, a);
    if (D <= 4) {
      const uint32_t word = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
      std::memcpy(row + i, &word, 4);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), packed);
    }
    i = next;
  }
}

inline uint32_t load_word(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// The Paeth prediction in bytes, for every byte of a register at once, shaped for the
// chain through the left neighbour a, which bounds a run of rows: given the upper (b) and
// upper-left (c) neighbours, the prediction is b for one range of a, c for the range
// beside it and a elsewhere, so the ranges are made from b and c before a is known, and
// a only meets two range tests.
struct PaethRanges {
  // (a - start) ^ 0x80, for signed compares, is a + to_b and a + to_c.
  __m128i to_b, b_size, to_c, c_size;  // the sizes ^ 0x80
};

// With b >= c, where d = b - c: a is nearer b (or as near) from c - floor(d / 2) up to b,
// nearer c from c + 1 - 2d up to there, both ends clamped to 0. With b < c the picture is
// the mirror of that of 255 - b and 255 - c, whose ranges are mirrored back. With b == c
// both are empty.
KZ_SSE2_FUNCTION inline PaethRanges paeth_ranges(__m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i mirror = _mm_cmpeq_epi8(_mm_subs_epu8(b, c), zero);
  const __m128i high = _mm_xor_si128(b, mirror), low = _mm_xor_si128(c, mirror);
  const __m128i d = _mm_sub_epi8(high, low);
  const __m128i half = _mm_and_si128(_mm_srli_epi16(d, 1), _mm_set1_epi8(0x7F));
  const __m128i split = _mm_subs_epu8(low, half);
  const __m128i c_from = _mm_subs_epu8(_mm_subs_epu8(_mm_adds_epu8(low, _mm_set1_epi8(1)), d), d);
  const __m128i b_size = _mm_sub_epi8(high, split), c_size = _mm_subs_epu8(split, c_from);
  // A mirrored range [start, end) becomes [256 - end, 256 - start): -start is end.
  const __m128i b_back = _mm_sub_epi8(zero, split), c_back = _mm_sub_epi8(zero, c_from);
  const __m128i to_b = _mm_xor_si128(b_back, _mm_and_si128(mirror, _mm_xor_si128(b_back, high)));
  const __m128i to_c = _mm_xor_si128(c_back, _mm_and_si128(mirror, _mm_xor_si128(c_back, split)));
  return {_mm_add_epi8(to_b, offset), _mm_xor_si128(b_size, offset), _mm_add_epi8(to_c, offset),
          _mm_xor_si128(c_size, offset)};
}

// raw + the prediction: a is in a range when (a - start) is below its size, unsigned.
KZ_SSE2_FUNCTION inline __m128i paeth_bytes(__m128i a, __m128i b, __m128i c, __m128i raw, const PaethRanges& r) {
  const __m128i near_b = _mm_cmpgt_epi8(r.b_size, _mm_add_epi8(a, r.to_b));
  const __m128i near_c = _mm_cmpgt_epi8(r.c_size, _mm_add_epi8(a, r.to_c));
  const __m128i from_b = _mm_and_si128(near_b, _mm_sub_epi8(b, a)), from_c = _mm_and_si128(near_c, _mm_sub_epi8(c, a));
  return _mm_add_epi8(_mm_add_epi8(raw, a), _mm_or_si128(from_b, from_c));  // the ranges do not meet
}

KZ_SSE2_FUNCTION inline __m128i word_lane(const uint8_t* p) {
  return _mm_cvtsi32_si128(static_cast<int>(load_word(p)));
}

// Each row of a band this many pixels behind the one above (see unpaeth_rows), and the
// steps whose results are kept for the rows below.
constexpr size_t kRowLag = 4, kKeptSteps = 8;
static_assert(kRowLag < kKeptSteps && (kKeptSteps & (kKeptSteps - 1)) == 0, "a ring of whole steps");

// Raw pixel s - kRowLag * k of each row k of a band, one to a 32-bit lane, 0 outside its row.
template <size_t Rows>
KZ_SSE2_FUNCTION __m128i band_raw(uint8_t* const* rows, size_t pixels, size_t s) {
  alignas(16) uint32_t words[4] = {};
  for (size_t k = 0; k < Rows; ++k) {
    if (s >= kRowLag * k && s - kRowLag * k < pixels) words[k] = load_word(rows[k] + 3 * (s - kRowLag * k));
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(words));
}

// Two to four Paeth rows of 3-byte pixels (each stride bytes after the one before) in one
// register, a row to each 32-bit lane, every row kRowLag pixels behind the one above: its
// upper neighbours are the lanes of the row above in the result of kRowLag steps before,
// kept in a ring of whole results (a whole 16-byte store read back whole, where reading the
// rows would meet two 4-byte stores at once), and only its left neighbour is on the chain
// from step to step. Outside its row a row's raw pixel is 0, which keeps its results 0
// until it starts (its left and upper-left neighbours there are 0).
template <size_t Rows>
KZ_SSE2_FUNCTION void unpaeth_rows(uint8_t* row, size_t stride, const uint8_t* prior, size_t length) {
  const size_t pixels = length / 3, lag = kRowLag * (Rows - 1);
  uint8_t* rows[Rows];
  for (size_t k = 0; k < Rows; ++k) rows[k] = row + k * stride;
  alignas(16) uint32_t kept[kKeptSteps][4] = {};
  __m128i left = _mm_setzero_si128(), up_left = left;
  __m128i raw = band_raw<Rows>(rows, pixels, 0);
  for (size_t s = 0; s < pixels + lag; ++s) {
    const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(kept[(s - kRowLag) % kKeptSteps]));
    const __m128i b =
        _mm_or_si128(_mm_slli_si128(before, 4), s < pixels ? word_lane(prior + 3 * s) : _mm_setzero_si128());
    const __m128i result = paeth_bytes(left, b, up_left, raw, paeth_ranges(b, up_left));
    up_left = b, left = result;
    uint32_t* const words = kept[s % kKeptSteps];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), result);
    if (s >= lag && s + 1 < pixels) {  // every row inside, none at its last pixel
      // Read before the stores below run over the first byte of each next pixel.
      const size_t x = 3 * (s + 1);
      __m128i next = word_lane(rows[0] + x);
      if (Rows > 1) next = _mm_unpacklo_epi32(next, word_lane(rows[1] + x - 3 * kRowLag));
      if (Rows > 2) {
        __m128i high = word_lane(rows[2] + x - 6 * kRowLag);
        if (Rows > 3) high = _mm_unpacklo_epi32(high, word_lane(rows[3] + x - 9 * kRowLag));
        next = _mm_unpacklo_epi64(next, high);
      }
      raw = next;
      for (size_t k = 0; k < Rows; ++k) std::memcpy(rows[k] + 3 * (s - kRowLag * k), &words[k], 4);
      continue;
    }
    raw = band_raw<Rows>(rows, pixels, s + 1);
    for (size_t k = 0; k < Rows; ++k) {
      if (s < kRowLag * k || s - kRowLag * k >= pixels) continue;
      const size_t x = s - kRowLag * k;
      std::memcpy(rows[k] + 3 * x, &words[k], x + 1 < pixels ? 4 : 3);  // the last leaves the next row alone
    }
  }
}

// Rows of 1-byte pixels, a row to each byte lane of one register, every row kByteLag
// pixels behind the one above: the upper neighbours of a step are the lanes of the row above
// in the result of kByteLag steps before (shifted up a lane, the band's first row reading
// prior), so the Paeth ranges come from values made steps earlier and only the left
// neighbour meets the two range tests on the chain from step to step. Eight steps at a time
// are read from the rows and written back as 8 x 8 blocks turned about their diagonal, two
// blocks for more than eight rows; the steps where a row starts or ends go one at a time.
constexpr size_t kByteLag = 4, kBlockSteps = 8, kMaxByteRows = 16;

// Turns an 8 x 8 block of bytes about its diagonal, both sides held two rows to a register
// (row 2i in the low half of v[i], row 2i + 1 in the high half).
KZ_SSE2_FUNCTION inline void turn_block(__m128i v[4]) {
  const __m128i x0 = _mm_unpacklo_epi8(v[0], v[1]), x1 = _mm_unpackhi_epi8(v[0], v[1]);
  const __m128i x2 = _mm_unpacklo_epi8(v[2], v[3]), x3 = _mm_unpackhi_epi8(v[2], v[3]);
  const __m128i y0 = _mm_unpacklo_epi8(x0, x1), y1 = _mm_unpackhi_epi8(x0, x1);
  const __m128i y2 = _mm_unpacklo_epi8(x2, x3), y3 = _mm_unpackhi_epi8(x2, x3);
  v[0] = _mm_unpacklo_epi32(y0, y2), v[1] = _mm_unpackhi_epi32(y0, y2);
  v[2] = _mm_unpacklo_epi32(y1, y3), v[3] = _mm_unpackhi_epi32(y1, y3);
}

// What the chain carries from step to step: the left neighbours (the last result), the
// upper-left ones (the last step's upper neighbours) and the results before, whose lanes
// shifted up a row are the upper neighbours kByteLag steps on. Kept in locals, where no byte
// written to a row can be taken for them.
struct ByteChain {
  __m128i left, up_left;
  __m128i before[kByteLag - 1];  // the results of 2 .. kByteLag steps before, newest first
};

#define KZ_BAND_STEP KZ_SSE2_FUNCTION __attribute__((always_inline)) inline

template <size_t Rows>
class ByteBand {
  static_assert(Rows >= 2 && Rows <= kMaxByteRows, "a row to each byte lane");

 public:
  KZ_SSE2_FUNCTION ByteBand(uint8_t* row, size_t stride, const uint8_t* prior, size_t length)
      : prior_(prior), length_(length) {
    for (size_t k = 0; k < Rows; ++k) rows_[k] = row + k * stride;
  }

  KZ_SSE2_FUNCTION void run() const {
    const size_t lag = kByteLag * (Rows - 1), steps = length_ + lag;
    ByteChain chain;
    chain.left = chain.up_left = _mm_setzero_si128();
    for (__m128i& result : chain.before) result = _mm_setzero_si128();
    for (size_t s = 0; s < steps; ++s) {
      // Whole blocks where every row is inside for all of their steps.
      while (s >= lag && s + kBlockSteps <= length_) s = block(s, chain);
      if (s < steps) step(s, chain);
    }
  }

 private:
  KZ_BAND_STEP __m128i advance(size_t s, __m128i raw, ByteChain& chain) const {
    const __m128i shifted = _mm_slli_si128(chain.before[kByteLag - 2], 1);
    const __m128i b = s < length_ ? _mm_or_si128(shifted, _mm_cvtsi32_si128(prior_[s])) : shifted;
    const __m128i result = paeth_bytes(chain.left, b, chain.up_left, raw, paeth_ranges(b, chain.up_left));
    for (size_t i = kByteLag - 2; i > 0; --i) chain.before[i] = chain.before[i - 1];
    chain.before[0] = chain.left;
    chain.left = result, chain.up_left = b;
    return result;
  }

  // One step: each row's pixel read, undone and written where the row has it.
  KZ_BAND_STEP void step(size_t s, ByteChain& chain) const {
    alignas(16) uint8_t lanes[16] = {};
    for (size_t k = 0; k < Rows; ++k) {
      if (inside(s, k)) lanes[k] = rows_[k][s - kByteLag * k];
    }
    const __m128i result = advance(s, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)), chain);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), result);
    for (size_t k = 0; k < Rows; ++k) {
      if (inside(s, k)) rows_[k][s - kByteLag * k] = lanes[k];
    }
  }

  KZ_BAND_STEP bool inside(size_t s, size_t k) const { return s >= kByteLag * k && s - kByteLag * k < length_; }

  // Steps s .. s + 7, every row inside: eight bytes of each row in, turned into the eight
  // steps' lanes, and the results turned back out. Returns the next step.
  KZ_BAND_STEP size_t block(size_t s, ByteChain& chain) const {
    constexpr bool two = Rows > 8;
    __m128i low[4], high[4];  // rows 0-7 and 8-15
    for (size_t i = 0; i < 4; ++i) {
      low[i] = _mm_unpacklo_epi64(load8(2 * i, s), load8(2 * i + 1, s));
      high[i] = two ? _mm_unpacklo_epi64(load8(8 + 2 * i, s), load8(9 + 2 * i, s)) : _mm_setzero_si128();
    }
    turn_block(low);
    if (two) turn_block(high);
    for (size_t i = 0; i < 4; ++i) {
      const __m128i first = advance(s + 2 * i, _mm_unpacklo_epi64(low[i], high[i]), chain);
      const __m128i second = advance(s + 2 * i + 1, _mm_unpackhi_epi64(low[i], high[i]), chain);
      low[i] = _mm_unpacklo_epi64(first, second);
      high[i] = _mm_unpackhi_epi64(first, second);
    }
    turn_block(low);
    if (two) turn_block(high);
    for (size_t k = 0; k < Rows; ++k) {
      const __m128i pair = k < 8 ? low[k / 2] : high[(k - 8) / 2];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(rows_[k] + s - kByteLag * k),
                       k % 2 ? _mm_unpackhi_epi64(pair, pair) : pair);
    }
    return s + kBlockSteps;
  }

  KZ_BAND_STEP __m128i load8(size_t k, size_t s) const {
    if (k >= Rows) return _mm_setzero_si128();
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows_[k] + s - kByteLag * k));
  }

  uint8_t* rows_[Rows];
  const uint8_t* prior_;
  size_t length_;
};

#undef KZ_BAND_STEP

template <size_t Rows>
KZ_SSE2_FUNCTION void unpaeth_byte_rows(uint8_t* row, size_t stride, const uint8_t* prior, size_t length) {
  ByteBand<Rows>(row, stride, prior, length).run();
}

}  // namespace

bool have_sse2() {
#if defined(__SSE2__)
  return true;
#else
  static const bool present = __builtin_cpu_supports("sse2");
  return present;
#endif
}

KZ_SSE2_FUNCTION size_t swap_red_blue(const uint8_t* row, uint8_t* out, size_t pixels) {
  const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
  const __m128i first = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
  const __m128i third = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
  size_t x = 0;
  for (; x + 6 <= pixels; x += 5, row += 15, out += 15) {
    const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i bgr = _mm_or_si128(
        _mm_and_si128(rgb, green),
        _mm_or_si128(_mm_and_si128(_mm_srli_si128(rgb, 2), first), _mm_and_si128(_mm_slli_si128(rgb, 2), third)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bgr);
  }
  return x;
}
#endif

size_t paeth_band_limit(size_t distance) {
#ifdef KZ_PNG_SSE2
  if (have_sse2()) return distance == 1 ? kMaxByteRows : distance == 3 ? 4 : 1;
#endif
  (void)distance;
  return 1;
}

bool unpaeth_fast(uint8_t* row, size_t stride, size_t rows, const uint8_t* prior, size_t length, size_t distance) {
#ifdef KZ_PNG_SSE2
  if (!prior || !have_sse2()) return false;
  if (distance == 3 && rows == 4) return unpaeth_rows<4>(row, stride, prior, length), true;
  if (distance == 3 && rows == 3) return unpaeth_rows<3>(row, stride, prior, length), true;
  if (distance == 3 && rows == 2) return unpaeth_rows<2>(row, stride, prior, length), true;
  if (distance == 3 && rows == 1) return unpaeth_row<3>(row, prior, length), true;
  if (distance == 6 && rows == 1) return unpaeth_row<6>(row, prior, length), true;
  if (distance == 1) {
    switch (rows) {
      case 2: return unpaeth_byte_rows<2>(row, stride, prior, length), true;
      case 3: return unpaeth_byte_rows<3>(row, stride, prior, length), true;
      case 4: return unpaeth_byte_rows<4>(row, stride, prior, length), true;
      case 5: return unpaeth_byte_rows<5>(row, stride, prior, length), true;
      case 6: return unpaeth_byte_rows<6>(row, stride, prior, length), true;
      case 7: return unpaeth_byte_rows<7>(row, stride, prior, length), true;
      case 8: return unpaeth_byte_rows<8>(row, stride, prior, length), true;
      case 9: return unpaeth_byte_rows<9>(row, stride, prior, length), true;
      case 10: return unpaeth_byte_rows<10>(row, stride, prior, length), true;
      case 11: return unpaeth_byte_rows<11>(row, stride, prior, length), true;
      case 12: return unpaeth_byte_rows<12>(row, stride, prior, length), true;
      case 13: return unpaeth_byte_rows<13>(row, stride, prior, length), true;
      case 14: return unpaeth_byte_rows<14>(row, stride, prior, length), true;
      case 15: return unpaeth_byte_rows<15>(row, stride, prior, length), true;
      case 16: return unpaeth_byte_rows<16>(row, stride, prior, length), true;
      default: break;  // one row: its chain alone is no faster in a register
    }
  }
#endif
  (void)row, (void)stride, (void)rows, (void)prior, (void)length, (void)distance;
  return false;
}

}  // namespace kz::loaders::png
