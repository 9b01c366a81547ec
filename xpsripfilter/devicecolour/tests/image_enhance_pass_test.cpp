// Image enhancement: the contrast curve, the adaptive sharpening against a
// direct computation, and the bitmap formats it reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "xpsripfilter/devicecolour/image_enhance.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The weights add up to 477325, not 0, so a flat area already scores above the middle: at curve
// value 128 the sum is 61097600, which divided by 1629746 gives 37.
const int kClass[7][7] = {
    {-1, -1, -1, -1, -1, -1, -1},          {-1, -1, -2, -35, -2, -1, -1},
    {-1, -2, -8259, -76082, -8259, -2, -1}, {-1, -35, -76082, 814873, -76082, -35, -1},
    {-1, -2, -8259, -76082, -8259, -2, -1}, {-1, -1, -2, -35, -2, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1}};
// Applied where the class lies near 128. The weights add up to 8474 and are divided by 160962, the
// centre weight, so a flat area gains about a twentieth of its curve value.
const int kSmooth[7][7] = {{-1, -1, -2, -7, -2, -1, -1},
                           {-1, -25, -923, -2835, -923, -25, -1},
                           {-2, -923, -17793, -15609, -17793, -923, -2},
                           {-7, -2835, -15609, 160962, -15609, -2835, -7},
                           {-2, -923, -17793, -15609, -17793, -923, -2},
                           {-1, -25, -923, -2835, -923, -25, -1},
                           {-1, -1, -2, -7, -2, -1, -1}};
// Applied where the class lies far from 128. The sum is only 627 over the same divisor, so on a
// flat area the term truncates to 0 even at curve value 254 (159258 / 160962).
const int kEdge[7][7] = {{-1, -2, -30, -74, -30, -2, -1},
                         {-2, -178, -2169, -4520, -2169, -178, -2},
                         {-30, -2169, -11749, -640, -11749, -2169, -30},
                         {-74, -4520, -640, 86883, -640, -4520, -74},
                         {-30, -2169, -11749, -640, -11749, -2169, -30},
                         {-2, -178, -2169, -4520, -2169, -178, -2},
                         {-1, -2, -30, -74, -30, -2, -1}};

// The pass written out per pixel over top-down R, G, B triples: the border
// is the clamped coordinate, the half-size analysis the even pixels.
Bytes Reference(const Bytes& rgb, int w, int h) {
  const size_t n = size_t(w) * h;
  std::vector<int> Y(n);
  std::vector<float> Cb(n), Cr(n);
  for (size_t i = 0; i < n; ++i) {
    const double R = rgb[3 * i], G = rgb[3 * i + 1], B = rgb[3 * i + 2];
    // Narrowing to float before truncating rounds away tiny double errors. The weights add up to
    // 1, and without this step a white pixel could come out as 254 instead of 255.
    Y[i] = int(float(0.2989 * R + 0.5866 * G + 0.1145 * B));
    Cb[i] = float(0.5 * B - (0.1687 * R + 0.3312 * G));
    Cr[i] = float(0.5 * R - 0.4183 * G - 0.0816 * B);
  }
  // One side reaching 100 is enough to halve both, rounding up: 7 x 120 is analysed as 4 x 60, and
  // 101 x 7 as 51 x 4.
  const bool half = w >= 100 || h >= 100;
  const int aw = half ? (w + 1) / 2 : w, ah = half ? (h + 1) / 2 : h, step = half ? 2 : 1;
  // Clamping is done in analysis coordinates, before the step is applied, so the index stays
  // inside the image: at width 101 the largest x is 50, which reads column 100.
  auto luma = [&](int x, int y) {
    x = std::clamp(x, 0, aw - 1);
    y = std::clamp(y, 0, ah - 1);
    return Y[size_t(y * step) * w + size_t(x * step)];
  };
  auto curve = [&](int x, int y) { return int(kEnhanceCurve[std::clamp(luma(x, y), 0, 255)]); };
  auto window = [&](int x, int y, const int (&k)[7][7]) {
    int s = 0;
    for (int j = -3; j <= 3; ++j)
      for (int i = -3; i <= 3; ++i) s += curve(x + i, y + j) * k[j + 3][i + 3];
    return s;
  };
  std::vector<int> d(size_t(aw) * ah);
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x) {
      // The division truncates toward zero. Classes 81 to 175 take the smooth kernel and the rest
      // the edge kernel; a flat area at curve value 163 gives 175 and is still smooth, while 164
      // gives 176 and is not.
      const int g = std::clamp(window(x, y, kClass) / 1629746 + 128, 0, 255);
      const int c = curve(x, y);
      // A curve value of 255 skips the sharpening, so white stays white. The sum is not clamped
      // here, only the finished channels are.
      const int out = c < 255 ? c + window(x, y, std::abs(g - 128) < 48 ? kSmooth : kEdge) / 160962 : c;
      // What is kept is the whole change to luma, curve and sharpening together, so that a
      // half-size result can still be added to full-size pixels.
      d[size_t(y) * aw + x] = out - luma(x, y);
    }
  Bytes result(rgb.size());
  // The ratio comes from the real sizes and need not be 2: width 7 over 4 columns gives 1.75, so x
  // = 6 lands at about 3.43.
  const float rx = float(w) / float(aw), ry = float(h) / float(ah);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int up;
      if (aw == w && ah == h) {
        up = d[size_t(y) * aw + x];
      } else {
        const float sx = float(x) / rx, sy = float(y) / ry;
        const int ix = int(sx), iy = int(sy);
        const float fx = sx - float(ix), fy = sy - float(iy);
        auto s = [&](int i, int j) { return float(d[size_t(j) * aw + i]); };
        // In the last analysis column or row there is no neighbour to blend with, so the nearest
        // value is taken unblended in both directions. Elsewhere the blend truncates toward zero.
        up = ix < aw - 1 && iy < ah - 1
                 ? int((s(ix, iy) * (1 - fx) + s(ix + 1, iy) * fx) * (1 - fy) +
                       (s(ix, iy + 1) * (1 - fx) + s(ix + 1, iy + 1) * fx) * fy)
                 : int(s(ix, iy));
      }
      const size_t i = size_t(y) * w + x;
      // Luma is taken at full resolution and the chroma is left as it was; only the change in luma
      // may come from the half-size analysis.
      const double yy = Y[i] + up;
      // Adding 0.5 and truncating rounds positive values: 133.6 becomes 134. Negative values
      // truncate toward zero, but the clamp makes them 0 anyway.
      auto c = [](float v) { return uint8_t(std::clamp(int(double(v) + 0.5), 0, 255)); };
      result[3 * i] = c(float(yy + 1.4022 * Cr[i]));
      result[3 * i + 1] = c(float(yy - 0.3456 * Cb[i] - 0.7145 * Cr[i]));
      result[3 * i + 2] = c(float(yy + 1.771 * Cb[i]));
    }
  return result;
}

// Top-down R, G, B rows of width x 3 bytes, padded to 4.
struct Dib {
  EnhanceDibHeader h{};
  Bytes px;
  Dib(int w, int rows, WORD bits, DWORD compression) {
    h.biWidth = w;
    h.biHeight = rows;
    h.biBitCount = bits;
    h.biCompression = compression;
    // The row size is computed from the header, so the fields above must be set first. A negative
    // height means top-down storage, hence the absolute value for the row count.
    px.assign(CMS_DibRowBytes(h) * size_t(std::abs(rows)), 0);
  }
  size_t Row() const { return CMS_DibRowBytes(h); }
};

// An RGB-order top-down bitmap of the image.
Dib RgbOrder(const Bytes& rgb, int w, int h) {
  Dib d(w, -h, 24, kDibRgbOrder);
  // Rows are copied one at a time because the image is packed and the bitmap is padded: 13 pixels
  // fill 39 bytes of a 40-byte row.
  for (int y = 0; y < h; ++y) std::memcpy(&d.px[d.Row() * y], &rgb[size_t(y) * w * 3], size_t(w) * 3);
  return d;
}

// Drops the row padding and keeps the storage order of rows and bytes, so it yields a top-down R,
// G, B image only for a 24-bit bitmap laid out as RgbOrder does.
Bytes Unpack(const Dib& d) {
  const int w = d.h.biWidth, h = std::abs(d.h.biHeight);
  Bytes rgb;
  for (int y = 0; y < h; ++y) rgb.insert(rgb.end(), &d.px[d.Row() * y], &d.px[d.Row() * y] + size_t(w) * 3);
  return rgb;
}

// Uses EXPECT because googletest's ASSERT macros need a function that returns void. After a failed
// call the bitmap is still unpacked, and the caller's own comparison runs too.
Bytes Enhanced(const Bytes& rgb, int w, int h) {
  Dib in = RgbOrder(rgb, w, h), out(w, -h, 24, kDibRgbOrder);
  EXPECT_EQ(CMS_EnhanceImage(&in.h, in.px.data(), &out.h, out.px.data()), 1);
  EXPECT_EQ(out.h.biHeight, -h);
  return Unpack(out);
}

// A photograph-like test image: gradients, an edge and a bright spot.
Bytes Picture(int w, int h) {
  Bytes rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      const bool edge = x > w / 2;
      // The remainder binds tighter than the subtraction and addition, so red runs from 111 to 200
      // on the right and from 40 to 155 on the left, with no wrap in the conversion to a byte.
      p[0] = uint8_t(edge ? 200 - y * 3 % 90 : 40 + x * 5 % 120);
      p[1] = uint8_t(edge ? 180 : 60 + (x * y) % 70);
      p[2] = uint8_t((x * 7 + y * 11) % 256);
      if (x == w / 4 && y == h / 3) p[0] = p[1] = p[2] = 250;
    }
  return rgb;
}

// The samples pin an S shape: 64 drops to 32, 200 rises to 223, and 0, 128 and 255 stay put. The
// order check makes sure a brighter input never gets a darker curve value.
TEST(ImageEnhanceCurve, TableValues) {
  EXPECT_EQ(kEnhanceCurve[0], 0);
  EXPECT_EQ(kEnhanceCurve[11], 0);
  EXPECT_EQ(kEnhanceCurve[12], 1);
  EXPECT_EQ(kEnhanceCurve[64], 32);
  EXPECT_EQ(kEnhanceCurve[128], 128);
  EXPECT_EQ(kEnhanceCurve[200], 223);
  EXPECT_EQ(kEnhanceCurve[254], 254);
  EXPECT_EQ(kEnhanceCurve[255], 255);
  EXPECT_TRUE(std::is_sorted(kEnhanceCurve, kEnhanceCurve + 256));
}

TEST(ImageEnhancePass, UniformImages) {
  const Bytes white(size_t(12) * 9 * 3, 255);
  EXPECT_EQ(Enhanced(white, 12, 9), white);
  // Mid-grey: curve 128, class 3, the smooth kernel adds 128 x 8474 / 160962 = 6.
  const Bytes grey(size_t(20) * 10 * 3, 128);
  EXPECT_EQ(Enhanced(grey, 20, 10), Bytes(grey.size(), 134));
}

TEST(ImageEnhancePass, MatchesTheDirectComputation) {
  // 99 x 99 at full size; 100 x 10 and 101 x 7 at half size (odd halves too).
  const int sizes[][2] = {{9, 7}, {31, 12}, {99, 99}, {100, 10}, {101, 7}, {7, 120}};
  for (const auto& s : sizes) {
    const Bytes rgb = Picture(s[0], s[1]);
    const Bytes got = Enhanced(rgb, s[0], s[1]);
    EXPECT_EQ(got, Reference(rgb, s[0], s[1])) << s[0] << " x " << s[1];
    // Guards against a comparison that passes only because neither side changed the picture.
    EXPECT_NE(got, rgb) << s[0] << " x " << s[1];
  }
}

TEST(ImageEnhanceFormats, BottomUpAndByteOrdersGiveTheSameImage) {
  const int w = 13, h = 6;
  const Bytes rgb = Picture(w, h);
  const Bytes want = Enhanced(rgb, w, h);

  // 24-bit BI_RGB bottom-up: blue, green, red, last image row stored first.
  Dib bgr(w, h, 24, kDibRgb), out24(w, h, 24, kDibRgb);
  // 32-bit BI_RGB top-down with a fourth byte that must come back 0.
  Dib quad(w, -h, 32, kDibRgb), out32(w, -h, 32, kDibRgb);
  // 32-bit bit fields with red in the top byte.
  Dib fields(w, -h, 32, kDibBitFields), outF(w, -h, 32, kDibBitFields);
  // With little-endian storage these masks put red in byte 3, green in byte 2 and blue in byte 1,
  // leaving byte 0 unused.
  fields.h.masks[0] = 0xff000000u, fields.h.masks[1] = 0xff0000, fields.h.masks[2] = 0xff00;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      // Image row y is stored at h - 1 - y; with h = 6 the top row goes to storage row 5.
      uint8_t* b = &bgr.px[bgr.Row() * (h - 1 - y) + 3 * size_t(x)];
      b[0] = p[2], b[1] = p[1], b[2] = p[0];
      uint8_t* q = &quad.px[quad.Row() * y + 4 * size_t(x)];
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 0x5A;
      uint8_t* f = &fields.px[fields.Row() * y + 4 * size_t(x)];
      // The unused byte gets a non-zero filler so that the checks below can tell whether the
      // output clears it or copies it.
      f[0] = 0x33, f[1] = p[2], f[2] = p[1], f[3] = p[0];
    }
  ASSERT_EQ(CMS_EnhanceImage(&bgr.h, bgr.px.data(), &out24.h, out24.px.data()), 1);
  ASSERT_EQ(CMS_EnhanceImage(&quad.h, quad.px.data(), &out32.h, out32.px.data()), 1);
  ASSERT_EQ(CMS_EnhanceImage(&fields.h, fields.px.data(), &outF.h, outF.px.data()), 1);
  // The test does not assign any masks to outF, yet expects the source's red mask there after the
  // call.
  EXPECT_EQ(outF.h.masks[0], 0xff000000u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &want[(size_t(y) * w + x) * 3];
      const uint8_t* b = &out24.px[out24.Row() * (h - 1 - y) + 3 * size_t(x)];
      const uint8_t* q = &out32.px[out32.Row() * y + 4 * size_t(x)];
      const uint8_t* f = &outF.px[outF.Row() * y + 4 * size_t(x)];
      ASSERT_EQ(Bytes({b[2], b[1], b[0]}), Bytes({p[0], p[1], p[2]})) << x << "," << y;
      ASSERT_EQ(Bytes({q[2], q[1], q[0], q[3]}), Bytes({p[0], p[1], p[2], 0})) << x << "," << y;
      ASSERT_EQ(Bytes({f[3], f[2], f[1], f[0]}), Bytes({p[0], p[1], p[2], 0})) << x << "," << y;
    }
}

TEST(ImageEnhanceFormats, NarrowBitFieldsScaleToEightBits) {
  // 5-5-5 fields: read as the top bits of each component, written back.
  Dib d(2, -1, 32, kDibBitFields), out(2, -1, 32, kDibBitFields);
  d.h.masks[0] = 0x7c00, d.h.masks[1] = 0x03e0, d.h.masks[2] = 0x001f;
  const uint32_t white = 0x7fff;
  std::memcpy(&d.px[0], &white, 4);
  std::memcpy(&d.px[4], &white, 4);
  ASSERT_EQ(CMS_EnhanceImage(&d.h, d.px.data(), &out.h, out.px.data()), 1);
  uint32_t v;
  std::memcpy(&v, &out.px[0], 4);
  // 31 << 3 = 248 in each channel, enhanced, back to 5 bits.
  const Bytes e = Enhanced(Bytes(6, 248), 2, 1);
  // The low three bits of each enhanced channel are dropped, not rounded. Comparing the whole word
  // also requires the 17 bits outside the masks to be 0.
  EXPECT_EQ(v, uint32_t(e[0] >> 3) << 10 | uint32_t(e[1] >> 3) << 5 | uint32_t(e[2] >> 3));
}

TEST(ImageEnhanceRect, EnhancesTheCutOutInStorageOrder) {
  const int w = 16, h = 12;
  const Bytes rgb = Picture(w, h);
  Dib src = RgbOrder(rgb, w, h);
  const RECT r{3, 2, 11, 9};
  Dib out(8, 7, 24, kDibRgbOrder);
  ASSERT_EQ(CMS_EnhanceImageRect(&src.h, src.px.data(), &r, &out.h, out.px.data()), 1);
  EXPECT_EQ(out.h.biWidth, 8);
  EXPECT_EQ(out.h.biHeight, 7);  // positive whatever the source's sign
  // The cut-out as its own bitmap: storage rows 2..8, positive height.
  Dib cut(8, 7, 24, kDibRgbOrder), want(8, 7, 24, kDibRgbOrder);
  // The offset 9 is left edge 3 times 3 bytes, and 24 bytes are the 8 pixels from column 3 up to,
  // but not including, 11.
  for (int k = 0; k < 7; ++k) std::memcpy(&cut.px[cut.Row() * k], &src.px[src.Row() * (2 + k) + 9], 24);
  ASSERT_EQ(CMS_EnhanceImage(&cut.h, cut.px.data(), &want.h, want.px.data()), 1);
  // Since the expected image saw nothing but the cut-out, equality also shows that pixels outside
  // the rectangle do not leak into the sharpening at its edges. Rows of 24 bytes have no padding,
  // so whole buffers can be compared.
  EXPECT_EQ(out.px, want.px);
}

TEST(ImageEnhanceRefusals, FormatsRectanglesAndBuffers) {
  Dib ok(4, 4, 24, kDibRgb), out(4, 4, 24, kDibRgb);
  Dib sixteen = ok, planes = ok, fields24 = ok, other = ok;
  sixteen.h.biBitCount = 16;
  planes.h.biPlanes = 2;
  fields24.h.biCompression = kDibBitFields;
  other.h.biCompression = 1;
  for (const Dib* d : {&sixteen, &planes, &fields24, &other})
    EXPECT_EQ(CMS_EnhanceImage(&d->h, d->px.data(), &out.h, out.px.data()), 0);
  EXPECT_EQ(CMS_EnhanceImage(&ok.h, nullptr, &out.h, out.px.data()), 0);
  EXPECT_EQ(CMS_EnhanceImage(&ok.h, ok.px.data(), &out.h, nullptr), 0);
  // In turn: left and top below 0, right and bottom past the 4 x 4 bitmap, then right before left
  // and bottom before top.
  const RECT bad[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 5, 2}, {0, 0, 2, 5}, {2, 0, 1, 2}, {0, 2, 2, 1}};
  for (const RECT& r : bad) EXPECT_EQ(CMS_EnhanceImageRect(&ok.h, ok.px.data(), &r, &out.h, out.px.data()), 0);
  // Right and bottom are exclusive, so 4 is still in range. The same buffers succeeding here shows
  // that the refusals above came from the rectangles.
  const RECT all{0, 0, 4, 4};
  EXPECT_EQ(CMS_EnhanceImageRect(&ok.h, ok.px.data(), &all, &out.h, out.px.data()), 1);
}

}  // namespace
