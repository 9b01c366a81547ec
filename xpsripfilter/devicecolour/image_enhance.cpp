/*
 * Raises contrast and sharpens the brightness of a bitmap while keeping its colour differences.
 * Pixels are unpacked to top-down blue, green, red triples and split into luminance and chroma.
 * The luminance, at half size for larger images, passes through the curve and a sharpening kernel,
 * and only the resulting change is scaled back and added to the full-size luminance. The rectangle
 * call copies its part into a bitmap of its own and hands that to the whole-bitmap call. Output is
 * written only after the pass has succeeded.
 */
#include "xpsripfilter/devicecolour/image_enhance.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Half of a 7 x 7 kernel, rounded down: the padding that lets the window sit centred on an edge
// pixel.
constexpr int kBorder = 3;
// Twice the centre weight of kClassKernel, so the centre pixel alone contributes half its value to
// the response.
constexpr int kClassDivisor = 1629746;
// The centre weight of kSharpenSmooth. Both sharpening kernels are divided by it, so the edge
// kernel's centre of 86883 counts for about 0.54.
constexpr int kSharpenDivisor = 160962;

constexpr int kClassKernel[7][7] = {
    {-1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -2, -35, -2, -1, -1},
    {-1, -2, -8259, -76082, -8259, -2, -1},
    {-1, -35, -76082, 814873, -76082, -35, -1},
    {-1, -2, -8259, -76082, -8259, -2, -1},
    {-1, -1, -2, -35, -2, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1},
};

// Smooth areas (class 3).
constexpr int kSharpenSmooth[7][7] = {
    {-1, -1, -2, -7, -2, -1, -1},
    {-1, -25, -923, -2835, -923, -25, -1},
    {-2, -923, -17793, -15609, -17793, -923, -2},
    {-7, -2835, -15609, 160962, -15609, -2835, -7},
    {-2, -923, -17793, -15609, -17793, -923, -2},
    {-1, -25, -923, -2835, -923, -25, -1},
    {-1, -1, -2, -7, -2, -1, -1},
};

// Edges (class 2).
constexpr int kSharpenEdge[7][7] = {
    {-1, -2, -30, -74, -30, -2, -1},
    {-2, -178, -2169, -4520, -2169, -178, -2},
    {-30, -2169, -11749, -640, -11749, -2169, -30},
    {-74, -4520, -640, 86883, -640, -4520, -74},
    {-30, -2169, -11749, -640, -11749, -2169, -30},
    {-2, -178, -2169, -4520, -2169, -178, -2},
    {-1, -2, -30, -74, -30, -2, -1},
};

// One colour channel of a 32-bit pixel, described by its mask: 0x00FF0000 gives offset 16 and 8
// bits.
struct BitField {
  int offset = 0;
  int bits = 0;
  uint32_t mask = 0;
  explicit BitField(uint32_t m) : mask(m) {
    // An empty mask has no set bit to stop the search below. The channel then reads as 0 and
    // writes nothing.
    if (!m) return;
    while (!(m & (1u << offset))) ++offset;
    while (offset + bits < 32 && (m & (1u << (offset + bits)))) ++bits;
  }
  uint8_t Read(uint32_t px) const {
    if (!bits) return 0;
    const uint64_t v = uint64_t(px & mask) >> offset;
    // Narrow fields are moved up to the top of the byte, wide ones lose their low bits: 31 in 5
    // bits reads as 248, 1023 in 10 bits as 255.
    return uint8_t(bits <= 8 ? v << (8 - bits) : v >> (bits - 8));
  }
  uint32_t Write(uint8_t c) const {
    if (!bits) return 0;
    // The 64-bit value keeps high bits that 32 bits would drop before the shift back. For 5 bits
    // at offset 27, 255 << 27 needs 35 bits; shifting right by 3 and masking leaves 31 in the
    // field.
    const uint64_t v = uint64_t(c) << offset;
    return uint32_t((bits <= 8 ? v >> (8 - bits) : v << (bits - 8)) & mask);
  }
};

// Reads and writes the stored pixels of an accepted bitmap as top-down
// blue, green, red triples.
class DibAccess {
 public:
  // The header is held by reference and must outlive this object. It must also be an accepted one,
  // because the row size is 0 otherwise.
  explicit DibAccess(const EnhanceDibHeader& h)
      : h_(h), red_(h.masks[0]), green_(h.masks[1]), blue_(h.masks[2]), row_(CMS_DibRowBytes(h)) {}

  size_t StorageRow(int y) const {
    const int rows = std::abs(h_.biHeight);
    // With 10 bottom-up rows, image row 0 is storage row 9.
    return h_.biHeight > 0 ? size_t(rows - 1 - y) : size_t(y);
  }

  void Read(const BYTE* pixels, uint8_t* bgr) const {
    const int w = h_.biWidth, rows = std::abs(h_.biHeight);
    for (int y = 0; y < rows; ++y) {
      const BYTE* s = pixels + StorageRow(y) * row_;
      uint8_t* d = bgr + size_t(y) * size_t(w) * 3;
      for (int x = 0; x < w; ++x, d += 3) {
        if (h_.biBitCount == 24) {
          const BYTE* p = s + 3 * size_t(x);
          if (h_.biCompression == kDibRgbOrder)
            d[0] = p[2], d[1] = p[1], d[2] = p[0];
          else
            d[0] = p[0], d[1] = p[1], d[2] = p[2];
        } else if (h_.biCompression == kDibBitFields) {
          const BYTE* p = s + 4 * size_t(x);
          // Assembled byte by byte, lowest first, so neither alignment nor host byte order
          // matters.
          const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
          d[0] = blue_.Read(v), d[1] = green_.Read(v), d[2] = red_.Read(v);
        } else {
          // 32-bit pixels marked kDibRgbOrder also come here and are taken as blue, green, red;
          // Write treats them the same way.
          const BYTE* p = s + 4 * size_t(x);
          d[0] = p[0], d[1] = p[1], d[2] = p[2];
        }
      }
    }
  }

  void Write(const uint8_t* bgr, BYTE* pixels) const {
    const int w = h_.biWidth, rows = std::abs(h_.biHeight);
    for (int y = 0; y < rows; ++y) {
      BYTE* d = pixels + StorageRow(y) * row_;
      const uint8_t* s = bgr + size_t(y) * size_t(w) * 3;
      for (int x = 0; x < w; ++x, s += 3) {
        if (h_.biBitCount == 24) {
          BYTE* p = d + 3 * size_t(x);
          if (h_.biCompression == kDibRgbOrder)
            p[0] = s[2], p[1] = s[1], p[2] = s[0];
          else
            p[0] = s[0], p[1] = s[1], p[2] = s[2];
        } else if (h_.biCompression == kDibBitFields) {
          // Bits outside the three masks become 0, so a fourth channel is not carried over. Row
          // padding is not written at all.
          const uint32_t v = red_.Write(s[2]) | green_.Write(s[1]) | blue_.Write(s[0]);
          BYTE* p = d + 4 * size_t(x);
          p[0] = BYTE(v), p[1] = BYTE(v >> 8), p[2] = BYTE(v >> 16), p[3] = BYTE(v >> 24);
        } else {
          BYTE* p = d + 4 * size_t(x);
          p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 0;
        }
      }
    }
  }

 private:
  const EnhanceDibHeader& h_;
  BitField red_, green_, blue_;
  size_t row_;
};

// x and y name the window's top left corner in the padded plane, which puts its centre on image
// pixel (x, y). Plane values are 0 to 255, so the largest term, 814873 * 255, and the whole sum
// fit in an int.
template <typename K>
inline int Convolve(const int* plane, int stride, int x, int y, const K& kernel) {
  int sum = 0;
  for (int j = 0; j < 7; ++j) {
    const int* row = plane + size_t(y + j) * stride + x;
    for (int i = 0; i < 7; ++i) sum += row[i] * kernel[j][i];
  }
  return sum;
}

// The pass over the top-down blue-green-red image, in place.
bool EnhancePixels(uint8_t* bgr, int w, int h) {
  const bool halve = w >= 100 || h >= 100;
  // One long side halves both. Odd sizes round up: 101 becomes 51, whose last sample is pixel 100.
  const int aw = halve ? (w + 1) / 2 : w, ah = halve ? (h + 1) / 2 : h;
  const size_t n = size_t(w) * size_t(h), an = size_t(aw) * size_t(ah);
  const int pw = aw + 2 * kBorder, ph = ah + 2 * kBorder;
  std::vector<int32_t> Y, up, luma, curve, diff;
  std::vector<float> Cb, Cr;
  try {
    Y.resize(n);
    up.resize(n);
    Cb.resize(n);
    Cr.resize(n);
    luma.resize(size_t(pw) * size_t(ph));
    curve.resize(size_t(pw) * size_t(ph));
    diff.resize(an);
  } catch (const std::bad_alloc&) {
    return false;
  }

  for (size_t i = 0; i < n; ++i) {
    const double B = bgr[3 * i], G = bgr[3 * i + 1], R = bgr[3 * i + 2];
    // Rounding to float first turns a sum such as 99.99999999999999 into 100, which the conversion
    // to int would otherwise cut to 99.
    const float y = float(0.2989 * R + 0.5866 * G + 0.1145 * B);
    Y[i] = int32_t(y);
    Cb[i] = float(0.5 * B - (0.1687 * R + 0.3312 * G));
    Cr[i] = float(0.5 * R - 0.4183 * G - 0.0816 * B);
  }

  // Halving takes every second pixel of every second row, without averaging.
  const int step = halve ? 2 : 1;
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x)
      luma[size_t(y + kBorder) * pw + x + kBorder] = Y[size_t(y * step) * w + size_t(x * step)];
  // Edge pixels are repeated sideways first; the row copies that follow then take the filled sides
  // along and so complete the corners.
  for (int y = kBorder; y < kBorder + ah; ++y) {
    int32_t* row = &luma[size_t(y) * pw];
    for (int x = 0; x < kBorder; ++x) {
      row[x] = row[kBorder];
      row[kBorder + aw + x] = row[kBorder + aw - 1];
    }
  }
  for (int y = 0; y < kBorder; ++y) {
    std::memcpy(&luma[size_t(y) * pw], &luma[size_t(kBorder) * pw], size_t(pw) * 4);
    std::memcpy(&luma[size_t(kBorder + ah + y) * pw], &luma[size_t(kBorder + ah - 1) * pw], size_t(pw) * 4);
  }
  for (size_t i = 0; i < luma.size(); ++i) {
    const int32_t v = luma[i] < 0 ? 0 : luma[i] > 255 ? 255 : luma[i];
    curve[i] = kEnhanceCurve[v];
  }

  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x) {
      // The weights sum to 477325, not zero, so flat areas respond too: a flat 200 gives 58 + 128
      // = 186, which is 48 or more from 128 and selects kSharpenEdge.
      int g = Convolve(curve.data(), pw, x, y, kClassKernel) / kClassDivisor + 128;
      g = g < 0 ? 0 : g > 255 ? 255 : g;
      const bool smooth = std::abs(g - 128) < 48;
      const int c = curve[size_t(y + kBorder) * pw + x + kBorder];
      int out = c;
      // Pixels the curve already puts at 255 are not sharpened. Other results may leave 0 to 255
      // here, since clamping waits until the colours are rebuilt.
      if (c < 255)
        out = c + (smooth ? Convolve(curve.data(), pw, x, y, kSharpenSmooth)
                          : Convolve(curve.data(), pw, x, y, kSharpenEdge)) /
                      kSharpenDivisor;
      // The difference is taken from the luminance before the curve, so it holds both contrast and
      // sharpening. For a flat 100, the curve gives 78, the smooth kernel adds 660972 / 160962 =
      // 4, and the stored change is 82 - 100 = -18.
      diff[size_t(y) * aw + x] = out - luma[size_t(y + kBorder) * pw + x + kBorder];
    }

  if (aw == w && ah == h) {
    up = diff;
  } else {
    // The ratio is computed because it is not exactly 2 for odd sizes: 101 / 51 is about 1.98. At
    // width 100, column 3 maps to 1.5 and blends samples 1 and 2 equally.
    const float rx = float(w) / float(aw), ry = float(h) / float(ah);
    for (int y = 0; y < h; ++y) {
      const float sy = float(y) / ry;
      int iy = int(sy);
      if (iy > ah - 1) iy = ah - 1;
      const float fy = sy - float(iy);
      for (int x = 0; x < w; ++x) {
        const float sx = float(x) / rx;
        int ix = int(sx);
        if (ix > aw - 1) ix = aw - 1;
        const float fx = sx - float(ix);
        const int32_t* s0 = &diff[size_t(iy) * aw + ix];
        int32_t v;
        if (ix < aw - 1 && iy < ah - 1) {
          const int32_t* s1 = s0 + aw;
          const float top = float(s0[0]) * (1.0f - fx) + float(s0[1]) * fx;
          const float bottom = float(s1[0]) * (1.0f - fx) + float(s1[1]) * fx;
          v = int32_t(top * (1.0f - fy) + bottom * fy);
        } else {
          // The last sample column and row have no neighbour to blend with, so the nearest sample
          // is used as it is.
          v = s0[0];
        }
        up[size_t(y) * w + x] = v;
      }
    }
  }

  auto clamp = [](double v) {
    const int i = int(v);
    return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
  };
  for (size_t i = 0; i < n; ++i) {
    // The same change reaches all three channels through the luminance, while Cb and Cr are those
    // of the original pixel. A grey of 100 with a change of -18 comes out as 82.
    const double y = double(Y[i] + up[i]);
    const float r = float(y + 1.4022 * Cr[i]);
    const float g = float(y - 0.3456 * Cb[i] - 0.7145 * Cr[i]);
    const float b = float(y + 1.771 * Cb[i]);
    bgr[3 * i] = clamp(double(b) + 0.5);
    bgr[3 * i + 1] = clamp(double(g) + 0.5);
    bgr[3 * i + 2] = clamp(double(r) + 0.5);
  }
  return true;
}

}  // namespace

// EnhancePixels clamps its index to 0 to 255, so the table needs all 256 entries.
const uint8_t kEnhanceCurve[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   2,   2,   2,   2,   3,   3,
    3,   4,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   9,   10,  10,  11,  11,  12,  13,  13,  14,
    15,  15,  16,  17,  18,  18,  19,  20,  21,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,
    34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  45,  46,  47,  48,  50,  51,  52,  53,  55,  56,  57,  59,
    60,  61,  63,  64,  66,  67,  69,  70,  72,  73,  75,  76,  78,  79,  81,  82,  84,  86,  87,  89,  91,  92,
    94,  96,  98,  99,  101, 103, 105, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124, 126, 128, 129, 131, 133,
    135, 137, 139, 141, 143, 145, 146, 148, 150, 151, 153, 155, 156, 158, 160, 161, 163, 164, 166, 167, 169, 170,
    172, 173, 175, 176, 178, 179, 180, 182, 183, 184, 185, 187, 188, 189, 190, 192, 193, 194, 195, 196, 198, 199,
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 219, 220,
    221, 222, 223, 224, 224, 225, 226, 227, 228, 228, 229, 230, 231, 231, 232, 233, 234, 234, 235, 236, 236, 237,
    238, 238, 239, 240, 240, 241, 241, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 248, 248, 249, 249, 249,
    250, 250, 251, 251, 252, 252, 253, 253, 253, 254, 254, 254, 254, 255,
};

bool CMS_EnhanceAccepts(const EnhanceDibHeader& h) {
  // Zero width or height is accepted here; CMS_EnhanceImage then succeeds without running the
  // pass.
  if (h.biPlanes != 1 || h.biWidth < 0) return false;
  switch (h.biCompression) {
    case kDibRgb:
    case kDibRgbOrder:
      return h.biBitCount == 24 || h.biBitCount == 32;
    case kDibBitFields:
      return h.biBitCount == 32;
    default:
      return false;
  }
}

size_t CMS_DibRowBytes(const EnhanceDibHeader& h) {
  if (!CMS_EnhanceAccepts(h)) return 0;
  // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes and a row of 16.
  return (size_t(h.biWidth) * (h.biBitCount / 8) + 3) & ~size_t(3);
}

int CMS_EnhanceImage(const EnhanceDibHeader* header, const BYTE* pixels, EnhanceDibHeader* resultHeader,
                     BYTE* resultPixels) {
  if (!header || !pixels || !resultHeader || !resultPixels || !CMS_EnhanceAccepts(*header)) return 0;
  const int w = header->biWidth, h = std::abs(header->biHeight);
  std::vector<uint8_t> bgr;
  try {
    bgr.resize(size_t(w) * size_t(h) * 3);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  DibAccess access(*header);
  // The whole input is read before anything is written, so resultPixels may be the same buffer as
  // pixels.
  access.Read(pixels, bgr.data());
  if (w > 0 && h > 0 && !EnhancePixels(bgr.data(), w, h)) return 0;
  *resultHeader = *header;
  access.Write(bgr.data(), resultPixels);
  return 1;
}

int CMS_EnhanceImageRect(const EnhanceDibHeader* header, const BYTE* pixels, const RECT* rect,
                         EnhanceDibHeader* resultHeader, BYTE* resultPixels) {
  if (!header || !pixels || !rect || !resultHeader || !resultPixels || !CMS_EnhanceAccepts(*header)) return 0;
  const LONG rows = std::abs(header->biHeight);
  // Right and bottom are exclusive, so they may equal the bitmap's size, and an empty rectangle
  // passes. Top and bottom count storage rows, not rows as seen.
  if (rect->left < 0 || rect->top < 0 || rect->right > header->biWidth || rect->bottom > rows ||
      rect->right < rect->left || rect->bottom < rect->top)
    return 0;
  EnhanceDibHeader sub = *header;
  sub.biWidth = rect->right - rect->left;
  // The height is positive even when the source is top-down, so the result header describes a
  // bottom-up bitmap.
  sub.biHeight = rect->bottom - rect->top;
  const size_t srcRow = CMS_DibRowBytes(*header), subRow = CMS_DibRowBytes(sub);
  // Recomputed for the smaller bitmap; the whole-bitmap call passes on the value it was given.
  sub.biSizeImage = DWORD(subRow * size_t(sub.biHeight));
  std::vector<BYTE> copy;
  try {
    copy.resize(subRow * size_t(sub.biHeight));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const size_t bpp = header->biBitCount / 8;
  // Only pixels inside the rectangle are copied, so the sharpening at its edges repeats the edge
  // pixels instead of seeing the surrounding image.
  for (LONG k = 0; k < sub.biHeight; ++k)
    std::memcpy(&copy[subRow * size_t(k)], pixels + srcRow * size_t(rect->top + k) + bpp * size_t(rect->left),
                bpp * size_t(sub.biWidth));
  return CMS_EnhanceImage(&sub, copy.data(), resultHeader, resultPixels);
}
