// Inverse DCT, colour conversion and upsampling rows of the JPEG decoder.
// Each vector form below is the general form's arithmetic lane by lane:
// 32-bit additions, subtractions and products wrap alike in both, and the
// arithmetic shifts and clamps sit at the same points, so they agree on
// every input, damaged blocks included.

#include "xpsripfilter/image/jpeg_idct.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Tells that the target is x86, not that the processor has AVX2: it selects which set of Avx2
// definitions is compiled, while the choice between forms is made at run time through
// VectorUnitFlag.
#define ZE_JPEG_AVX2 1
#endif

#include <atomic>
#include <cstring>

namespace {

using W = uint32_t;  // wrap-around arithmetic: corrupt coefficients cannot overflow
// Shifts through a signed type so that the sign is kept. Shifting W itself would bring in zeros:
// -8 >> 2 would give 1073741822 instead of -2.
inline int32_t Sra(W v, int n) { return static_cast<int32_t>(v) >> n; }

// One 1-D pass of the Loeffler-Ligtenberg-Moschytz transform, 13-bit constants.
inline void Idct1D(W i0, W i1, W i2, W i3, W i4, W i5, W i6, W i7, W* o) {
  // Even part. Sharing z1 makes the rotation of i2 and i6 cost three products instead of four: t3
  // = 10703 i2 + 4433 i6 and t2 = 4433 i2 - 10704 i6.
  W z1 = (i2 + i6) * 4433u;
  W t2 = z1 - i6 * 15137u;
  W t3 = z1 + i2 * 6270u;
  // i0 and i4 have a factor of 1, so the shift by 13 brings them to the scale of the 13-bit
  // constants before they are added to t2 and t3.
  W t0 = (i0 + i4) << 13;
  W t1 = (i0 - i4) << 13;
  W e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  // Odd part. The sums z1 to z5 are formed from the plain inputs, so they must be taken before a0
  // to a3 are overwritten by their products.
  W a0 = i7, a1 = i5, a2 = i3, a3 = i1;
  z1 = a0 + a3;
  W z2 = a1 + a2, z3 = a0 + a2, z4 = a1 + a3;
  W z5 = (z3 + z4) * 9633u;
  a0 *= 2446u;
  a1 *= 16819u;
  a2 *= 25172u;
  a3 *= 12299u;
  // A negative constant converted to W multiplies modulo 2^32, which leaves the same low 32 bits
  // as the signed product.
  z1 *= static_cast<W>(-7373);
  z2 *= static_cast<W>(-20995);
  z3 = z3 * static_cast<W>(-16069) + z5;
  z4 = z4 * static_cast<W>(-3196) + z5;
  a0 += z1 + z3;
  a1 += z2 + z4;
  a2 += z2 + z3;
  a3 += z1 + z4;
  // Outputs k and 7 - k share one even term and differ in the sign of the odd term. The results
  // still carry the 13-bit scale; the caller rounds and shifts.
  o[0] = e10 + a3;
  o[7] = e10 - a3;
  o[1] = e11 + a2;
  o[6] = e11 - a2;
  o[2] = e12 + a1;
  o[5] = e12 - a1;
  o[3] = e13 + a0;
  o[4] = e13 - a0;
}

inline bool Narrow(int32_t v) { return v >= kJpegNarrowMin && v <= kJpegNarrowMax; }
inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A local static is set up on first use, under the language's guarantee for concurrent callers, so
// the processor is asked before the flag can be read, whichever function comes first.
std::atomic<bool>& VectorUnitFlag() {
  static std::atomic<bool> use{JpegVectorUnitAvailable()};
  return use;
}

}  // namespace

// Asks about the processor that runs the code, independently of what JpegUseVectorUnit has chosen.
bool JpegVectorUnitAvailable() {
#if defined(ZE_JPEG_AVX2)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Asking for the vector unit where it is not available stores false, so the flag cannot send a
// call to instructions the processor lacks. Relaxed order is enough because the flag guards no
// other data; both forms give the same results if it changes between calls.
void JpegUseVectorUnit(bool use) { VectorUnitFlag().store(use && JpegVectorUnitAvailable(), std::memory_order_relaxed); }
bool JpegVectorUnitInUse() { return VectorUnitFlag().load(std::memory_order_relaxed); }

// Dequantises and transforms the columns into ws, then the rows of ws into out. stride counts
// int32 elements, not bytes. The result tells whether all 64 samples, level shift included, lie in
// the narrow range, which the Narrow row functions rely on. Example: a block with just in[0] = 10,
// q[0] = 16 and levelShift 128 gives 320 down column 0 of ws, then (320 + 8) >> 4 = 20 and 148 in
// every sample.
bool JpegIdctBlockGeneral(const int32_t* in, const int32_t* q, uint32_t levelShift, int32_t* out, size_t stride) {
  W ws[64];
  for (int col = 0; col < 8; ++col) {
    // The test looks at the raw coefficients, not at their products with q. A nonzero coefficient
    // whose product wraps to zero therefore takes the full transform, and the vector form has to
    // decide the same way.
    if ((in[8 + col] | in[16 + col] | in[24 + col] | in[32 + col] | in[40 + col] | in[48 + col] | in[56 + col]) == 0) {
      // Equals the full transform's (dc << 13 + 2048) >> 12 as long as nothing wraps. For larger
      // values the two differ, so this shortcut is part of the defined result and not just a
      // saving.
      W dc = static_cast<W>(in[col]) * static_cast<W>(q[col]) * 2u;
      for (int r = 0; r < 8; ++r) ws[r * 8 + col] = dc;
      continue;
    }
    W i[8];
    for (int r = 0; r < 8; ++r) i[r] = static_cast<W>(in[r * 8 + col]) * static_cast<W>(q[r * 8 + col]);
    W o[8];
    Idct1D(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], o);
    // Taking off 12 of the 13 scale bits leaves one extra bit of precision in ws for the row pass;
    // 2048 is half of 2^12 and rounds to nearest.
    for (int r = 0; r < 8; ++r) ws[r * 8 + col] = static_cast<W>(Sra(o[r] + 2048u, 12));
  }
  bool narrow = true;
  for (int row = 0; row < 8; ++row) {
    const W* w = ws + row * 8;
    int32_t* dst = out + static_cast<size_t>(row) * stride;
    // Here the test is on the column results, since the row pass has no dequantisation of its own.
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      // The shift of 4 removes the extra bit from the column pass and the factor of 8 of the
      // two-dimensional transform. The level shift is added as W so that it wraps on extreme
      // values.
      const int32_t v = static_cast<int32_t>(static_cast<W>(Sra(w[0] + 8u, 4)) + levelShift);
      for (int k = 0; k < 8; ++k) dst[k] = v;
      narrow &= Narrow(v);
      continue;
    }
    W o[8];
    Idct1D(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], o);
    for (int k = 0; k < 8; ++k) {
      // 17 bits are the 13 of the constants, the one kept by the column pass and 3 for the factor
      // of 8; 65536 is half of 2^17. No clamping happens here: samples go out at full width and
      // the row functions clamp them.
      dst[k] = static_cast<int32_t>(static_cast<W>(Sra(o[k] + 65536u, 17)) + levelShift);
      narrow &= Narrow(dst[k]);
    }
  }
  return narrow;
}

namespace {

// Fixed-point conversion with factors scaled by 65536 and 32768 added for rounding. Inputs must be
// narrow: 116130 * b + 32768 fits int32 only while b is at most 18491. Example: y = 100, cb = 128,
// cr = 228 gives r = 100, so red is 100 + 140 = 240, green 100 - 71 = 29 and blue 100.
inline void YCbCrPixel(int32_t y, int32_t cb, int32_t cr, uint8_t* rgb) {
  const int32_t b = cb - 128, r = cr - 128;
  rgb[0] = static_cast<uint8_t>(Clamp255(y + ((91881 * r + 32768) >> 16)));
  // Both chroma products are summed before the one rounding shift; rounding them separately could
  // change green by one and break agreement with the vector form.
  rgb[1] = static_cast<uint8_t>(Clamp255(y - ((22554 * b + 46802 * r + 32768) >> 16)));
  rgb[2] = static_cast<uint8_t>(Clamp255(y + ((116130 * b + 32768) >> 16)));
}

}  // namespace

void JpegYCbCrRowNarrowGeneral(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb) {
  for (int x = 0; x < n; ++x) YCbCrPixel(y[x], cb[x], cr[x], rgb + 3 * x);
}

// Interleaves four planes, clamping before the inversion. For a byte, the XOR with 255 equals 255
// - v: a sample of 300 clamps to 255 and becomes 0 when inverted. No arithmetic is done on the raw
// samples, so they may have any value.
void JpegPixels4RowGeneral(const int32_t* const* s, int n, bool invert, uint8_t* out) {
  const uint8_t flip = invert ? 255 : 0;
  for (int x = 0; x < n; ++x)
    for (int c = 0; c < 4; ++c) out[4 * x + c] = static_cast<uint8_t>(Clamp255(s[c][x]) ^ flip);
}

// The first three planes go through the colour conversion and must be narrow. The fourth is just
// clamped and complemented, so it may hold any value.
void JpegYcckRowNarrowGeneral(const int32_t* const* s, int n, uint8_t* out) {
  for (int x = 0; x < n; ++x) {
    YCbCrPixel(s[0][x], s[1][x], s[2][x], out + 4 * x);
    out[4 * x + 3] = static_cast<uint8_t>(255 - Clamp255(s[3][x]));
  }
}

// Doubles a row horizontally while blending it 3 to 1 with the neighbouring row nb. Each output
// weighs its nearer column 3 and the farther one 1, in sixteenths overall. w must be at least 2,
// as s[1] and s[w - 2] are read; o receives 2 w values. Example: s = nb = {10, 20} gives column
// sums 40 and 80 and the outputs 10, 12, 18, 20.
void JpegUpsampleH2V2NarrowGeneral(const int32_t* s, const int32_t* nb, int w, int32_t* o) {
  auto col = [&](int x) { return 3 * s[x] + nb[x]; };
  // The end columns have no outer neighbour, so their own sum counts four times. The rounding
  // terms 8 for even and 7 for odd outputs alternate, so halves are not rounded the same way
  // throughout.
  o[0] = (4 * col(0) + 8) >> 4;
  o[1] = (3 * col(0) + col(1) + 7) >> 4;
  for (int x = 1; x < w - 1; ++x) {
    const int32_t cx = col(x);
    o[2 * x] = (3 * cx + col(x - 1) + 8) >> 4;
    o[2 * x + 1] = (3 * cx + col(x + 1) + 7) >> 4;
  }
  o[2 * w - 2] = (3 * col(w - 1) + col(w - 2) + 8) >> 4;
  o[2 * w - 1] = (4 * col(w - 1) + 7) >> 4;
}

void JpegClampRowGeneral(const int32_t* s, int n, uint8_t* out) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<uint8_t>(Clamp255(s[x]));
}

// Horizontal doubling alone, with weights 3 and 1 in quarters and rounding terms 1 and 2 in turn.
// The first and last samples are copied. w must be at least 2. Example: {10, 20} gives 10, 52 >> 2
// = 13, 71 >> 2 = 17, 20.
void JpegUpsampleH2V1NarrowGeneral(const int32_t* s, int w, int32_t* o) {
  o[0] = s[0];
  o[1] = (3 * s[0] + s[1] + 2) >> 2;
  for (int x = 1; x < w - 1; ++x) {
    o[2 * x] = (3 * s[x] + s[x - 1] + 1) >> 2;
    o[2 * x + 1] = (3 * s[x] + s[x + 1] + 2) >> 2;
  }
  o[2 * w - 2] = (3 * s[w - 1] + s[w - 2] + 1) >> 2;
  o[2 * w - 1] = s[w - 1];
}

#if defined(ZE_JPEG_AVX2)

namespace {

// Lets a function use AVX2 even when the rest of the build targets older processors. Code marked
// with it must be reached only after the run-time check, or the processor may stop on an illegal
// instruction.
#define ZE_AVX2 __attribute__((target("avx2")))

// Keeps the low 32 bits of each product, which matches the W products of Idct1D for negative
// factors too.
ZE_AVX2 inline __m256i Mul(__m256i a, int32_t k) { return _mm256_mullo_epi32(a, _mm256_set1_epi32(k)); }

// Idct1D on eight lanes at once. kLow: inputs 4 to 7 are zero in every lane
// (the compiler drops the terms they would add, which are zero).
template <bool kLow>
ZE_AVX2 inline void Idct1DVector(const __m256i* in, __m256i* o) {
  const __m256i zero = _mm256_setzero_si256();
  // With kLow the entries in[4] to in[7] are not read at all. That matters: the column pass leaves
  // them unset when the lower rows are zero.
  const __m256i i[8] = {in[0], in[1], in[2], in[3], kLow ? zero : in[4], kLow ? zero : in[5], kLow ? zero : in[6], kLow ? zero : in[7]};
  __m256i z1 = Mul(_mm256_add_epi32(i[2], i[6]), 4433);
  const __m256i t2 = _mm256_sub_epi32(z1, Mul(i[6], 15137));
  const __m256i t3 = _mm256_add_epi32(z1, Mul(i[2], 6270));
  const __m256i t0 = _mm256_slli_epi32(_mm256_add_epi32(i[0], i[4]), 13);
  const __m256i t1 = _mm256_slli_epi32(_mm256_sub_epi32(i[0], i[4]), 13);
  const __m256i e10 = _mm256_add_epi32(t0, t3), e13 = _mm256_sub_epi32(t0, t3);
  const __m256i e11 = _mm256_add_epi32(t1, t2), e12 = _mm256_sub_epi32(t1, t2);
  __m256i a0 = i[7], a1 = i[5], a2 = i[3], a3 = i[1];
  z1 = _mm256_add_epi32(a0, a3);
  __m256i z2 = _mm256_add_epi32(a1, a2), z3 = _mm256_add_epi32(a0, a2), z4 = _mm256_add_epi32(a1, a3);
  const __m256i z5 = Mul(_mm256_add_epi32(z3, z4), 9633);
  a0 = Mul(a0, 2446);
  a1 = Mul(a1, 16819);
  a2 = Mul(a2, 25172);
  a3 = Mul(a3, 12299);
  z1 = Mul(z1, -7373);
  z2 = Mul(z2, -20995);
  z3 = _mm256_add_epi32(Mul(z3, -16069), z5);
  z4 = _mm256_add_epi32(Mul(z4, -3196), z5);
  a0 = _mm256_add_epi32(a0, _mm256_add_epi32(z1, z3));
  a1 = _mm256_add_epi32(a1, _mm256_add_epi32(z2, z4));
  a2 = _mm256_add_epi32(a2, _mm256_add_epi32(z2, z3));
  a3 = _mm256_add_epi32(a3, _mm256_add_epi32(z1, z4));
  o[0] = _mm256_add_epi32(e10, a3);
  o[7] = _mm256_sub_epi32(e10, a3);
  o[1] = _mm256_add_epi32(e11, a2);
  o[6] = _mm256_sub_epi32(e11, a2);
  o[2] = _mm256_add_epi32(e12, a1);
  o[5] = _mm256_sub_epi32(e12, a1);
  o[3] = _mm256_add_epi32(e13, a0);
  o[4] = _mm256_sub_epi32(e13, a0);
}

// Whether every lane of v[0..n) lies in lo..hi.
ZE_AVX2 inline bool LanesWithin(const __m256i* v, int n, int32_t lo, int32_t hi) {
  // Folding the vectors into one minimum and one maximum per lane leaves just two comparisons at
  // the end, however many vectors there are. n must be at least 1.
  __m256i least = v[0], most = v[0];
#pragma GCC unroll 8
  for (int r = 1; r < n; ++r) {
    least = _mm256_min_epi32(least, v[r]);
    most = _mm256_max_epi32(most, v[r]);
  }
  const __m256i outside =
      _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(lo), least), _mm256_cmpgt_epi32(most, _mm256_set1_epi32(hi)));
  // testz gives 1 when no bit is set, that is, when no lane fell outside; both bounds count as
  // inside.
  return _mm256_testz_si256(outside, outside) != 0;
}

// Must hold before Pairs is used: its pack saturates, so a lane of 40000 would silently become
// 32767.
ZE_AVX2 inline bool FitWords(const __m256i* v, int n) { return LanesWithin(v, n, -32768, 32767); }

// The 16-bit pairs (a[i], b[i]) of eight lanes that fit words, in lane order.
ZE_AVX2 inline __m256i Pairs(__m256i a, __m256i b) {
  // The pack works within each 128-bit half and yields a0 to a3, then b0 to b3. This order brings
  // them together as a0 b0 a1 b1 and so on, and the sums of Madd then fall in the lanes of their
  // inputs.
  const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10, 11,
                                         4, 5, 12, 13, 6, 7, 14, 15);
  return _mm256_shuffle_epi8(_mm256_packs_epi32(a, b), order);
}

// ka a[i] + kb b[i] for the pairs of Pairs(a, b), exact in 32 bits.
ZE_AVX2 inline __m256i Madd(__m256i pairs, int ka, int kb) {
  // ka goes to the low word, which multiplies a, and kb to the high word. Each passes through
  // uint16_t first: a negative ka would otherwise be sign-extended and overwrite kb with ones.
  const uint32_t k = static_cast<uint32_t>(static_cast<uint16_t>(kb)) << 16 | static_cast<uint16_t>(ka);
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(static_cast<int32_t>(k)));
}

// Idct1DVector for inputs that fit words. Each output of the transform is a
// fixed sum of inputs times constants modulo 2^32; regrouped per input, two
// products at a time by the multiply-add, it gives the same 32-bit values.
// kLow as there.
template <bool kLow>
ZE_AVX2 inline void Idct1DWords(const __m256i* i, __m256i* o) {
  __m256i t0, t1;
  if (kLow) {
    // With i4 zero, the sum and the difference of i0 and i4 are the same, so one shift serves
    // both.
    t0 = t1 = _mm256_slli_epi32(i[0], 13);
  } else {
    const __m256i p04 = Pairs(i[0], i[4]);
    // 8192 is 2^13, the shift by 13 of Idct1D written as a product so that one multiply-add also
    // does the addition.
    t0 = Madd(p04, 8192, 8192);
    t1 = Madd(p04, 8192, -8192);
  }
  const __m256i p26 = Pairs(i[2], kLow ? _mm256_setzero_si256() : i[6]);
  // Expands z1 into its parts. For i2 = i6 = 1 this gives 4433 - 10704 = -6271, the same as 2 *
  // 4433 - 15137 in Idct1D.
  const __m256i t2 = Madd(p26, 4433, 4433 - 15137);
  const __m256i t3 = Madd(p26, 4433 + 6270, 4433);
  const __m256i e10 = _mm256_add_epi32(t0, t3), e13 = _mm256_sub_epi32(t0, t3);
  const __m256i e11 = _mm256_add_epi32(t1, t2), e12 = _mm256_sub_epi32(t1, t2);
  // Odd part: i1, i3, i5, i7 are a3, a2, a1, a0 of Idct1D; each reaches an
  // output through its own constant and those of z1 to z5 (z5 = 9633 x the
  // sum of all four, z1 = a0 + a3 at -7373, z2 = a1 + a2 at -20995, z3 =
  // a0 + a2 at -16069, z4 = a1 + a3 at -3196).
  const __m256i p13 = Pairs(i[1], i[3]);
  // Every combined constant must fit a signed word, although some of its parts do not lie near the
  // result: in a2, i3 gets 25172 - 20995 - 16069 + 9633 = -2259.
  __m256i a0 = Madd(p13, -7373 + 9633, -16069 + 9633);
  __m256i a1 = Madd(p13, -3196 + 9633, -20995 + 9633);
  __m256i a2 = Madd(p13, 9633, 25172 - 20995 - 16069 + 9633);
  __m256i a3 = Madd(p13, 12299 - 7373 - 3196 + 9633, 9633);
  if (!kLow) {
    const __m256i p57 = Pairs(i[5], i[7]);
    a0 = _mm256_add_epi32(a0, Madd(p57, 9633, 2446 - 7373 - 16069 + 9633));
    a1 = _mm256_add_epi32(a1, Madd(p57, 16819 - 20995 - 3196 + 9633, 9633));
    a2 = _mm256_add_epi32(a2, Madd(p57, -20995 + 9633, -16069 + 9633));
    a3 = _mm256_add_epi32(a3, Madd(p57, -3196 + 9633, -7373 + 9633));
  }
  o[0] = _mm256_add_epi32(e10, a3);
  o[7] = _mm256_sub_epi32(e10, a3);
  o[1] = _mm256_add_epi32(e11, a2);
  o[6] = _mm256_sub_epi32(e11, a2);
  o[2] = _mm256_add_epi32(e12, a1);
  o[5] = _mm256_sub_epi32(e12, a1);
  o[3] = _mm256_add_epi32(e13, a0);
  o[4] = _mm256_sub_epi32(e13, a0);
}

// Transposes in place by pairing 32-bit lanes, then 64-bit lanes, then 128-bit halves. The unpack
// steps stay within a half, so u0 holds column 0 of rows 0 to 3 below and column 4 above; the last
// step joins it with u4, which holds the same for rows 4 to 7.
ZE_AVX2 inline void Transpose8(__m256i* r) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// One pass of the transform over eight lanes: the columns (rounded off by
// 12 bits) or, after the transpose, the rows (17 bits). Where the inputs fit
// words the word form gives every lane exactly, shortcut lanes included;
// else the general form, each lane without AC terms taking its shortcut:
// 2 x0 for a column (the caller's mask, tested before dequantisation),
// (w0 + 8) >> 4 for a row.
template <bool Columns>
ZE_AVX2 __attribute__((always_inline)) inline void IdctPass(const __m256i* in, __m256i* out, bool low,
                                                            __m256i columnDcOnly) {
  constexpr int kShift = Columns ? 12 : 17;
  const __m256i half = _mm256_set1_epi32(1 << (kShift - 1));
  // With low set, only the first four inputs may be looked at, because the others can be unset.
  if (FitWords(in, low ? 4 : 8)) {
    if (low) Idct1DWords<true>(in, out);
    else Idct1DWords<false>(in, out);
#pragma GCC unroll 8
    // Lanes without AC terms need no special case here: for a word x0, x0 << 13 cannot wrap, so
    // (x0 * 8192 + 2048) >> 12 is exactly 2 x0, and the row formula likewise reduces to (w0 + 8)
    // >> 4.
    for (int k = 0; k < 8; ++k) out[k] = _mm256_srai_epi32(_mm256_add_epi32(out[k], half), kShift);
    return;
  }
  // For wide inputs the shortcut must be chosen lane by lane. Example: x0 = 262144 wraps to -2^31
  // when shifted by 13, and the transform gives -524288, where the shortcut gives 524288.
  __m256i dcOnly = columnDcOnly;
  if constexpr (!Columns) {
    __m256i any = in[1];
#pragma GCC unroll 8
    // Reads all eight inputs even when low is set, which the row pass allows because the transpose
    // has filled every vector.
    for (int k = 2; k < 8; ++k) any = _mm256_or_si256(any, in[k]);
    dcOnly = _mm256_cmpeq_epi32(any, _mm256_setzero_si256());
  }
  if (low) Idct1DVector<true>(in, out);
  else Idct1DVector<false>(in, out);
  const __m256i dc = Columns ? _mm256_slli_epi32(in[0], 1)
                             : _mm256_srai_epi32(_mm256_add_epi32(in[0], _mm256_set1_epi32(8)), 4);
#pragma GCC unroll 8
  // The mask has all bits of a lane set or clear, so the bytewise blend picks whole lanes: dc
  // where it is set, the rounded transform elsewhere.
  for (int k = 0; k < 8; ++k)
    out[k] = _mm256_blendv_epi8(_mm256_srai_epi32(_mm256_add_epi32(out[k], half), kShift), dc, dcOnly);
}

// Byte shuffles that interleave 16 R, 16 G and 16 B bytes into 48 bytes of
// R, G, B triples: for output block q and channel ch, the source index of
// each byte, or 0x80 (a zero) where another channel's byte goes.
struct RgbShuffles {
  // The alignment is needed by the aligned loads in JpegYCbCrRowNarrowAvx2.
  alignas(16) uint8_t mask[3][3][16];
  RgbShuffles() {
    for (int q = 0; q < 3; ++q)
      for (int ch = 0; ch < 3; ++ch)
        for (int p = 0; p < 16; ++p) {
          // g is the byte's position among the 48; its remainder by 3 names the channel and its
          // quotient the pixel. Example: q = 1, p = 0 is byte 16, the green of pixel 5, so
          // mask[1][1][0] is 5 and the other two channels have 0x80 there.
          const int g = 16 * q + p;
          mask[q][ch][p] = static_cast<uint8_t>(g % 3 == ch ? g / 3 : 0x80);
        }
  }
};
const RgbShuffles kRgbShuffles;

// Sixteen int32 lanes (two vectors) clamped to 0..255 as bytes: saturating
// packs to 16 and then 8 bits keep sign and order, so they clamp exactly.
ZE_AVX2 inline __m128i ToBytes(__m256i lo, __m256i hi) {
  // The pack interleaves the halves of lo and hi in 64-bit pieces; 0xD8 swaps the middle two so
  // that the sixteen values are in order again.
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// 3 s[x] + nb[x] for eight x from x on.
ZE_AVX2 inline __m256i ColumnSums(const int32_t* s, const int32_t* nb, int x) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
  const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nb + x));
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(a, a), a), n);
}

}  // namespace

// The vector counterpart of JpegIdctBlockGeneral, with the same arguments and result. Each pass
// handles eight lanes at once, so a pass runs down the vectors, and a transpose before and after
// the second pass turns rows into lanes and back. Loads and stores are unaligned, so in, q and out
// need no special alignment.
ZE_AVX2 bool JpegIdctBlockAvx2(const int32_t* in, const int32_t* q, uint32_t levelShift, int32_t* out, size_t stride) {
  __m256i c[8], x[8], w[8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) c[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * r));
  // Columns (one per lane); the shortcut tests the coefficients before
  // dequantisation, as the general form does.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i upper = _mm256_or_si256(_mm256_or_si256(c[4], c[5]), _mm256_or_si256(c[6], c[7]));
  const __m256i any = _mm256_or_si256(_mm256_or_si256(c[1], c[2]), _mm256_or_si256(c[3], upper));
  const __m256i dcOnly = _mm256_cmpeq_epi32(any, zero);
  // Rows 4 to 7 all zero (most blocks of photographs): their terms vanish.
  const bool lowRows = _mm256_testz_si256(upper, upper) != 0;
  if (lowRows) {
#pragma GCC unroll 8
    // x[4] to x[7] stay unset here; lowRows passed to IdctPass keeps them from being read.
    for (int r = 0; r < 4; ++r)
      x[r] = _mm256_mullo_epi32(c[r], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8 * r)));
  } else {
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r)
      x[r] = _mm256_mullo_epi32(c[r], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8 * r)));
  }
  IdctPass<true>(x, w, lowRows, dcOnly);
  // Rows (one per lane after the transpose). Columns 4 to 7 without any
  // coefficient took the shortcut with a zero term: workspace inputs 4 to 7
  // are zero then.
  const __m256i all = _mm256_or_si256(any, c[0]);
  // The upper half of the combined rows holds columns 4 to 7.
  const __m128i rightColumns = _mm256_extracti128_si256(all, 1);
  const bool lowColumns = _mm_testz_si128(rightColumns, rightColumns) != 0;
  Transpose8(w);
  __m256i o[8];
  // The row pass works out its own shortcut mask from its inputs, so the mask passed here has no
  // effect.
  IdctPass<false>(w, o, lowColumns, zero);
  Transpose8(o);
  const __m256i shift = _mm256_set1_epi32(static_cast<int32_t>(levelShift));
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    // Added after the final shift and before the range test, as in the general form, so both
    // report the same narrow result.
    o[r] = _mm256_add_epi32(o[r], shift);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(r) * stride), o[r]);
  }
  return LanesWithin(o, 8, kJpegNarrowMin, kJpegNarrowMax);
}

namespace {

// Uses aligned stores: block must lie on a 32-byte boundary, or the processor faults.
ZE_AVX2 void ClearBlockAvx2(int32_t* block) {
  const __m256i zero = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) _mm256_store_si256(reinterpret_cast<__m256i*>(block + 8 * r), zero);
}

// R, G and B bytes of sixteen narrow pixels from x on.
ZE_AVX2 inline void YCbCrPlanes16(const int32_t* y, const int32_t* cb, const int32_t* cr, int x, __m128i* planes) {
  const __m256i half = _mm256_set1_epi32(128), round = _mm256_set1_epi32(32768);
  const __m256i kR = _mm256_set1_epi32(91881), kGb = _mm256_set1_epi32(22554), kGr = _mm256_set1_epi32(46802);
  const __m256i kB = _mm256_set1_epi32(116130);
  __m256i r[2], g[2], b[2];
#pragma GCC unroll 8
  // Two vectors of eight pixels make up the sixteen, since the 32-bit products need full lanes.
  // The shifts come before y is added, just as in YCbCrPixel, so the rounding is identical.
  for (int h = 0; h < 2; ++h) {
    const __m256i yy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + x + 8 * h));
    const __m256i bb = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + x + 8 * h)), half);
    const __m256i rr = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + x + 8 * h)), half);
    r[h] = _mm256_add_epi32(yy, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(kR, rr), round), 16));
    const __m256i gsum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(kGb, bb), _mm256_mullo_epi32(kGr, rr)), round);
    g[h] = _mm256_sub_epi32(yy, _mm256_srai_epi32(gsum, 16));
    b[h] = _mm256_add_epi32(yy, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(kB, bb), round), 16));
  }
  planes[0] = ToBytes(r[0], r[1]);
  planes[1] = ToBytes(g[0], g[1]);
  planes[2] = ToBytes(b[0], b[1]);
}

// Sixteen samples of any value from x on, clamped to bytes.
ZE_AVX2 inline __m128i Bytes16(const int32_t* s, int x) {
  return ToBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)),
                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 8)));
}

// Four planes of sixteen bytes interleaved into sixteen four-byte pixels.
ZE_AVX2 inline void StorePixels4(__m128i p0, __m128i p1, __m128i p2, __m128i p3, uint8_t* out) {
  // The first step pairs bytes of planes 0 and 1 and of planes 2 and 3; the second joins those
  // pairs into four-byte pixels, in order from out on. 64 bytes are written.
  const __m128i a = _mm_unpacklo_epi8(p0, p1), b = _mm_unpackhi_epi8(p0, p1);
  const __m128i c = _mm_unpacklo_epi8(p2, p3), d = _mm_unpackhi_epi8(p2, p3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(a, c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(a, c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(b, d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(b, d));
}

}  // namespace

ZE_AVX2 void JpegYCbCrRowNarrowAvx2(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb) {
  __m128i masks[3][3];
#pragma GCC unroll 8
  for (int q = 0; q < 3; ++q)
#pragma GCC unroll 8
    for (int ch = 0; ch < 3; ++ch) masks[q][ch] = _mm_load_si128(reinterpret_cast<const __m128i*>(kRgbShuffles.mask[q][ch]));
  int x = 0;
  // Each round writes exactly 48 bytes for its 16 pixels, so nothing is stored past the end of the
  // row.
  for (; x + 16 <= n; x += 16) {
    __m128i planes[3];
    YCbCrPlanes16(y, cb, cr, x, planes);
#pragma GCC unroll 8
    for (int q = 0; q < 3; ++q) {
      // For each output byte just one of the three shuffles supplies a value and the others give
      // zero, so OR merges them.
      const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(planes[0], masks[q][0]), _mm_shuffle_epi8(planes[1], masks[q][1])),
                                     _mm_shuffle_epi8(planes[2], masks[q][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x + 16 * q), v);
    }
  }
  // The last n - x pixels, at most 15, go to the general form; with none left its loop does
  // nothing.
  JpegYCbCrRowNarrowGeneral(y + x, cb + x, cr + x, n - x, rgb + 3 * x);
}

ZE_AVX2 void JpegPixels4RowAvx2(const int32_t* const* s, int n, bool invert, uint8_t* out) {
  // Inverts after Bytes16 has clamped, the same order as in the general form.
  const __m128i flip = invert ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= n; x += 16)
    StorePixels4(_mm_xor_si128(Bytes16(s[0], x), flip), _mm_xor_si128(Bytes16(s[1], x), flip), _mm_xor_si128(Bytes16(s[2], x), flip),
                 _mm_xor_si128(Bytes16(s[3], x), flip), out + 4 * x);
  // The general form counts from 0, so the plane pointers are moved up to the first pixel not yet
  // done.
  const int32_t* rest[4] = {s[0] + x, s[1] + x, s[2] + x, s[3] + x};
  JpegPixels4RowGeneral(rest, n - x, invert, out + 4 * x);
}

ZE_AVX2 void JpegYcckRowNarrowAvx2(const int32_t* const* s, int n, uint8_t* out) {
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i planes[3];
    YCbCrPlanes16(s[0], s[1], s[2], x, planes);
    // XOR with all ones gives 255 - v for the clamped fourth plane.
    StorePixels4(planes[0], planes[1], planes[2], _mm_xor_si128(Bytes16(s[3], x), _mm_set1_epi8(-1)), out + 4 * x);
  }
  const int32_t* rest[4] = {s[0] + x, s[1] + x, s[2] + x, s[3] + x};
  JpegYcckRowNarrowGeneral(rest, n - x, out + 4 * x);
}

namespace {

// Eight samples doubled into sixteen: (3 c + left + evenRound) >> Shift and
// (3 c + right + oddRound) >> Shift, in pairs from o on.
template <int Shift>
ZE_AVX2 inline void StoreDoubled(__m256i c, __m256i cm, __m256i cp, __m256i evenRound, __m256i oddRound, int32_t* o) {
  // Triples by additions, which are cheaper than a 32-bit multiplication. The unpack steps then
  // pair each even output with its odd one within 128-bit halves, and the permutes put the halves
  // in order: outputs 0 to 7 at o, 8 to 15 at o + 8.
  const __m256i c3 = _mm256_add_epi32(_mm256_add_epi32(c, c), c);
  const __m256i even = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(c3, cm), evenRound), Shift);
  const __m256i odd = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(c3, cp), oddRound), Shift);
  const __m256i lo = _mm256_unpacklo_epi32(even, odd), hi = _mm256_unpackhi_epi32(even, odd);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(lo, hi, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
}

}  // namespace

// Same contract as the general form, w of at least 2 included. The end columns are computed apart
// because they lack an outer neighbour.
ZE_AVX2 void JpegUpsampleH2V2NarrowAvx2(const int32_t* s, const int32_t* nb, int w, int32_t* o) {
  auto col = [&](int x) { return 3 * s[x] + nb[x]; };
  o[0] = (4 * col(0) + 8) >> 4;
  o[1] = (3 * col(0) + col(1) + 7) >> 4;
  const __m256i r8 = _mm256_set1_epi32(8), r7 = _mm256_set1_epi32(7);
  int x = 1;
  // The load at x + 1 reaches up to s[x + 8], so x + 8 must not pass w - 1. With w = 10 one round
  // at x = 1 covers columns 1 to 8 and the scalar loop has nothing left.
  for (; x + 8 <= w - 1; x += 8) {
    const __m256i c = ColumnSums(s, nb, x), cm = ColumnSums(s, nb, x - 1), cp = ColumnSums(s, nb, x + 1);
    StoreDoubled<4>(c, cm, cp, r8, r7, o + 2 * x);
  }
  for (; x < w - 1; ++x) {
    const int32_t cx = col(x);
    o[2 * x] = (3 * cx + col(x - 1) + 8) >> 4;
    o[2 * x + 1] = (3 * cx + col(x + 1) + 7) >> 4;
  }
  o[2 * w - 2] = (3 * col(w - 1) + col(w - 2) + 8) >> 4;
  o[2 * w - 1] = (4 * col(w - 1) + 7) >> 4;
}

ZE_AVX2 void JpegClampRowAvx2(const int32_t* s, int n, uint8_t* out) {
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), ToBytes(lo, hi));
  }
  JpegClampRowGeneral(s + x, n - x, out + x);
}

ZE_AVX2 void JpegUpsampleH2V1NarrowAvx2(const int32_t* s, int w, int32_t* o) {
  o[0] = s[0];
  o[1] = (3 * s[0] + s[1] + 2) >> 2;
  const __m256i r1 = _mm256_set1_epi32(1), r2 = _mm256_set1_epi32(2);
  int x = 1;
  // The same bound as in the two-row form: the right neighbours are read up to s[x + 8].
  for (; x + 8 <= w - 1; x += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i cm = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x - 1));
    const __m256i cp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 1));
    StoreDoubled<2>(c, cm, cp, r1, r2, o + 2 * x);
  }
  for (; x < w - 1; ++x) {
    o[2 * x] = (3 * s[x] + s[x - 1] + 1) >> 2;
    o[2 * x + 1] = (3 * s[x] + s[x + 1] + 2) >> 2;
  }
  o[2 * w - 2] = (3 * s[w - 1] + s[w - 2] + 1) >> 2;
  o[2 * w - 1] = s[w - 1];
}

#else

// Without x86 the Avx2 names forward to the general forms, so callers can use the same set of
// functions on every platform.
bool JpegIdctBlockAvx2(const int32_t* in, const int32_t* q, uint32_t levelShift, int32_t* out, size_t stride) {
  return JpegIdctBlockGeneral(in, q, levelShift, out, stride);
}
void JpegYCbCrRowNarrowAvx2(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb) {
  JpegYCbCrRowNarrowGeneral(y, cb, cr, n, rgb);
}
void JpegUpsampleH2V2NarrowAvx2(const int32_t* s, const int32_t* nb, int w, int32_t* out) {
  JpegUpsampleH2V2NarrowGeneral(s, nb, w, out);
}
void JpegUpsampleH2V1NarrowAvx2(const int32_t* s, int w, int32_t* out) { JpegUpsampleH2V1NarrowGeneral(s, w, out); }
void JpegClampRowAvx2(const int32_t* s, int n, uint8_t* out) { JpegClampRowGeneral(s, n, out); }
void JpegPixels4RowAvx2(const int32_t* const* s, int n, bool invert, uint8_t* out) { JpegPixels4RowGeneral(s, n, invert, out); }
void JpegYcckRowNarrowAvx2(const int32_t* const* s, int n, uint8_t* out) { JpegYcckRowNarrowGeneral(s, n, out); }

#endif

// Reads the flag on every call, so a change by JpegUseVectorUnit takes effect from the next block.
// The functions below choose their form in the same way.
bool JpegIdctBlock(const int32_t* in, const int32_t* q, uint32_t levelShift, int32_t* out, size_t stride) {
  return JpegVectorUnitInUse() ? JpegIdctBlockAvx2(in, q, levelShift, out, stride)
                               : JpegIdctBlockGeneral(in, q, levelShift, out, stride);
}

// Zeroes the 64 coefficients of a block. Callers must keep block 32-byte aligned, since the vector
// path needs it even though memset does not.
void JpegClearBlock(int32_t* block) {
#if defined(ZE_JPEG_AVX2)
  // Eight vector stores, where the library's memset of 256 bytes may pay a
  // string instruction's start-up.
  if (JpegVectorUnitInUse()) {
    ClearBlockAvx2(block);
    return;
  }
#endif
  std::memset(block, 0, 64 * sizeof(int32_t));
}

// For rows whose samples are narrow, as JpegIdctBlock reports for each block; wider values could
// overflow the products of the conversion.
void JpegYCbCrRowNarrow(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb) {
  if (JpegVectorUnitInUse()) JpegYCbCrRowNarrowAvx2(y, cb, cr, n, rgb);
  else JpegYCbCrRowNarrowGeneral(y, cb, cr, n, rgb);
}

// w counts input samples and must be at least 2; out needs room for 2 w values.
void JpegUpsampleH2V2Narrow(const int32_t* s, const int32_t* nb, int w, int32_t* out) {
  if (JpegVectorUnitInUse()) JpegUpsampleH2V2NarrowAvx2(s, nb, w, out);
  else JpegUpsampleH2V2NarrowGeneral(s, nb, w, out);
}

void JpegUpsampleH2V1Narrow(const int32_t* s, int w, int32_t* out) {
  if (JpegVectorUnitInUse()) JpegUpsampleH2V1NarrowAvx2(s, w, out);
  else JpegUpsampleH2V1NarrowGeneral(s, w, out);
}

// Takes samples of any value, so it also suits rows that are not narrow.
void JpegClampRow(const int32_t* s, int n, uint8_t* out) {
  if (JpegVectorUnitInUse()) JpegClampRowAvx2(s, n, out);
  else JpegClampRowGeneral(s, n, out);
}

void JpegPixels4Row(const int32_t* const* s, int n, bool invert, uint8_t* out) {
  if (JpegVectorUnitInUse()) JpegPixels4RowAvx2(s, n, invert, out);
  else JpegPixels4RowGeneral(s, n, invert, out);
}

void JpegYcckRowNarrow(const int32_t* const* s, int n, uint8_t* out) {
  if (JpegVectorUnitInUse()) JpegYcckRowNarrowAvx2(s, n, out);
  else JpegYcckRowNarrowGeneral(s, n, out);
}
