#pragma once
// The JPEG decoder's inverse DCT and its per-row sample kernels: one general
// form in plain C++ and, where the processor has AVX2, a vector form of the
// same integer arithmetic (32-bit wrap-around, the same shifts at the same
// points), so that both give the same samples for every input.

#include <cstddef>
#include <cstdint>

// Samples in this range keep every later sum and product of the upsampling
// and colour conversion within 32 bits (116130 x 16512 < 2^31); beyond it
// the output stage takes its 64-bit road. Every sample that the transform
// itself computes lies in it; only blocks of damaged data leave it.
constexpr int32_t kJpegNarrowMin = -16384;
constexpr int32_t kJpegNarrowMax = 16639;

// Dequantises (coefficient x quantisation value at the same natural index),
// inverse-transforms (the Loeffler-Ligtenberg-Moschytz factorisation with
// 13-bit constants, columns first; a column whose rows 1 to 7 are zero is
// its row-0 term x value x 2, a workspace row whose elements 1 to 7 are zero
// is (element 0 + 8) >> 4) and adds the level shift; writes the 8 x 8
// samples at out, rows stride samples apart. True when every sample lies in
// kJpegNarrowMin..kJpegNarrowMax.
bool JpegIdctBlock(const int32_t* coefficients, const int32_t* quant, uint32_t levelShift, int32_t* out, size_t stride);

// The two forms behind it, for the tests that hold them against each other.
bool JpegIdctBlockGeneral(const int32_t* coefficients, const int32_t* quant, uint32_t levelShift, int32_t* out,
                          size_t stride);
bool JpegIdctBlockAvx2(const int32_t* coefficients, const int32_t* quant, uint32_t levelShift, int32_t* out,
                       size_t stride);

// Zeroes the 64 coefficients of a block (32-byte aligned).
void JpegClearBlock(int32_t* block);

// Whether the vector forms run here; tests may turn them off to run the
// general forms through the whole decoder.
bool JpegVectorUnitAvailable();
void JpegUseVectorUnit(bool use);
bool JpegVectorUnitInUse();

// YCbCr to RGB of n narrow 8-bit-precision samples, the exact integer form
// R = Y + ((91881 Cr' + 32768) >> 16), G = Y - ((22554 Cb' + 46802 Cr' +
// 32768) >> 16), B = Y + ((116130 Cb' + 32768) >> 16), each clamped to 0..255,
// written as interleaved R, G, B bytes.
void JpegYCbCrRowNarrow(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb);
void JpegYCbCrRowNarrowGeneral(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb);
void JpegYCbCrRowNarrowAvx2(const int32_t* y, const int32_t* cb, const int32_t* cr, int n, uint8_t* rgb);

// The triangle kernel that doubles a row horizontally and vertically (one
// output row: s the input row, nb the neighbour row above or below), for
// narrow samples and w >= 3: c[i] = 3 s[i] + nb[i]; out[0] = (4 c[0] + 8) >> 4,
// out[2i] = (3 c[i] + c[i - 1] + 8) >> 4, out[2i + 1] = (3 c[i] + c[i + 1] + 7)
// >> 4, out[2w - 1] = (4 c[w - 1] + 7) >> 4.
void JpegUpsampleH2V2Narrow(const int32_t* s, const int32_t* nb, int w, int32_t* out);
void JpegUpsampleH2V2NarrowGeneral(const int32_t* s, const int32_t* nb, int w, int32_t* out);
void JpegUpsampleH2V2NarrowAvx2(const int32_t* s, const int32_t* nb, int w, int32_t* out);

// The triangle kernel that doubles a row horizontally only, for narrow
// samples and w >= 3: out[0] = s[0], out[2i] = (3 s[i] + s[i - 1] + 1) >> 2,
// out[2i + 1] = (3 s[i] + s[i + 1] + 2) >> 2, out[2w - 1] = s[w - 1].
void JpegUpsampleH2V1Narrow(const int32_t* s, int w, int32_t* out);
void JpegUpsampleH2V1NarrowGeneral(const int32_t* s, int w, int32_t* out);
void JpegUpsampleH2V1NarrowAvx2(const int32_t* s, int w, int32_t* out);

// Samples of any value clamped to 0..255, as bytes.
void JpegClampRow(const int32_t* s, int n, uint8_t* out);
void JpegClampRowGeneral(const int32_t* s, int n, uint8_t* out);
void JpegClampRowAvx2(const int32_t* s, int n, uint8_t* out);

// Four-component 8-bit pixels from four sample rows: each sample of any
// value clamped to 0..255, and inverted (255 - v) where invert is set.
void JpegPixels4Row(const int32_t* const* s, int n, bool invert, uint8_t* out);
void JpegPixels4RowGeneral(const int32_t* const* s, int n, bool invert, uint8_t* out);
void JpegPixels4RowAvx2(const int32_t* const* s, int n, bool invert, uint8_t* out);

// YCCK to R, G, B, K of narrow 8-bit-precision samples: R, G, B as
// JpegYCbCrRowNarrow gives them, K as 255 - K clamped to 0..255.
void JpegYcckRowNarrow(const int32_t* const* s, int n, uint8_t* out);
void JpegYcckRowNarrowGeneral(const int32_t* const* s, int n, uint8_t* out);
void JpegYcckRowNarrowAvx2(const int32_t* const* s, int n, uint8_t* out);
