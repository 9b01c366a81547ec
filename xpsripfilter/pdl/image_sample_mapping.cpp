/*
 * Turns viewbox positions into whole image pixels and averages blocks of image pixels.
 * SelectSampleMapper picks a mapper from the tile mode and the device size of a tile; the mappers
 * fold a position into the viewbox, and those for ordinary tiles finish in ViewboxToImagePixel,
 * which scales it, pulls it off the far edge and rejects what lies outside the image.
 * MapImagePoint does a similar job on its own for positions already in image pixels. The averaging
 * functions clamp a strip to the image, divide by the clamped area and then lower alpha for the
 * share outside.
 */
#include "xpsripfilter/pdl/image_sample_mapping.h"

#include <cmath>
#include <cstdint>

#include "xpsripfilter/pdl/output_writers.h"

namespace zeprip {
namespace {

// 2^-23: the pull that keeps a position on an image's far edge inside it.
constexpr double kEdgePull = 1.1920928955078125e-7;
// A factor that moves an exact far edge inside: 100 becomes about 99.99999 and truncates to pixel
// 99.
constexpr double kBelowOne = 1.0 - kEdgePull;

// Every range test below is written so that a NaN fails it: a degenerate
// brush (zero period, singular matrix) then rejects its points instead of
// reaching an integer conversion.
bool Within(double x, double limit) { return x >= 0.0 && x < limit; }

// Expects a whole number that is not negative: fmod keeps the sign, so -3 would give -1 and not
// count as odd. The callers drop the sign of the position first.
bool IsOdd(double k) { return std::fmod(k, 2.0) == 1.0; }

void WrapByMode(UINT mode, const ImageSampleFrame& f, double* u, double* v) {
  switch (mode) {
    case kImageTileTile:
      *u = TileWrap(*u, f.viewboxWidth);
      *v = TileWrap(*v, f.viewboxHeight);
      break;
    case kImageTileFlipX:
      *u = FlipWrap(*u, f.viewboxWidth);
      *v = TileWrap(*v, f.viewboxHeight);
      break;
    case kImageTileFlipY:
      *u = TileWrap(*u, f.viewboxWidth);
      *v = FlipWrap(*v, f.viewboxHeight);
      break;
    case kImageTileFlipXY:
      *u = FlipWrap(*u, f.viewboxWidth);
      *v = FlipWrap(*v, f.viewboxHeight);
      break;
    // An unknown mode leaves the position unwrapped.
    default: break;
  }
}

ImagePixel MapSampleReject(const ImageSampleFrame&, double, double, double, double) { return kNoImagePixel; }

// Pulls a position toward the image centre by 2^-23 of the image, so that
// the far edge itself lands on the last pixel.
double PullInside(double x, double size) {
  // For size 100 the far edge 100 moves to just under 100 and lands in pixel 99, while 0 moves up
  // by about 2^-24 and stays in pixel 0.
  const double a = size - kEdgePull;
  return (x - a / 2.0) * a / size + a / 2.0;
}

// Floor of the clamp into [0, size]; NaN becomes 0.
int64_t ClampToImage(double x, int64_t size) {
  // Written as a negated test so that a NaN returns here and never reaches the integer conversion.
  // The result may equal size, which suits the exclusive end of a strip.
  if (!(x > 0.0)) return 0;
  if (x >= static_cast<double>(size)) return size;
  return static_cast<int64_t>(x);
}

// The pixels x0 to x1 - 1 and y0 to y1 - 1 of an image width pixels wide. area counts them after
// clamping, requested before it.
struct StripBox {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0;
  uint64_t area = 0;
  double requested = 0;
};

StripBox ClampStrip(XPS_ImageReader* reader, double sx, double sy, double ex, double ey) {
  StripBox b;
  if (reader == nullptr) return b;
  const int64_t w = reader->GetWidth(), h = reader->GetHeight();
  // The box returned here has area 0, on which the averaging functions stop before they divide.
  if (w <= 0 || h <= 0) return b;
  b.width = w;
  b.x0 = ClampToImage(sx, w);
  b.x1 = ClampToImage(ex, w);
  b.y0 = ClampToImage(sy, h);
  b.y1 = ClampToImage(ey, h);
  if (b.x1 > b.x0 && b.y1 > b.y0) b.area = static_cast<uint64_t>(b.x1 - b.x0) * static_cast<uint64_t>(b.y1 - b.y0);
  // Taken from the unclamped corners, so that it exceeds area when part of the strip hangs over
  // the image.
  b.requested = (std::trunc(ex) - std::trunc(sx)) * (std::trunc(ey) - std::trunc(sy));
  return b;
}

// The share of a strip that lies outside the image is transparent.
BYTE ScaleAlphaToArea(uint64_t alpha, const StripBox& b) {
  const double k = static_cast<double>(b.area);
  // Columns -10 to 10 over 5 rows ask for 100 pixels, of which 50 lie in the image, so an average
  // alpha of 200 becomes 100.
  if (k < b.requested) return static_cast<BYTE>(std::trunc(static_cast<double>(alpha) * k / b.requested));
  return static_cast<BYTE>(alpha);
}

template <class Read>
void ForEachStripPixel(const StripBox& b, Read read) {
  for (int64_t y = b.y0; y < b.y1; ++y) {
    for (int64_t x = b.x0; x < b.x1; ++x) {
      const uint64_t index = static_cast<uint64_t>(y) * static_cast<uint64_t>(b.width) + static_cast<uint64_t>(x);
      // Pixels beyond the reader's 32-bit index are passed over but still count in the area.
      if (index <= UINT32_MAX) read(static_cast<UINT>(index));
    }
  }
}

}  // namespace

double TileWrap(double x, double period) {
  if (x < 0.0) {
    // trunc rounds toward zero, so a negative position needs one more period: with period 10, -23
    // gives -23 + 20 + 10 = 7. An exact multiple such as -10 would come out as 10, which the next
    // line turns into 0.
    const double r = x - std::trunc(x / period) * period + period;
    return r == period ? 0.0 : r;
  }
  return x - std::trunc(x / period) * period;
}

double FlipWrap(double x, double period) {
  const double a = std::fabs(x);
  const double k = std::trunc(a / period);
  // Every second period runs backwards: with period 10, 13 gives 7, 23 gives 3 and -3 gives 3. The
  // result can equal the period, as for 10 itself, and ViewboxToImagePixel accepts that edge.
  const double r = a - k * period;
  return IsOdd(k) ? period - r : r;
}

SampleMapper SelectSampleMapper(UINT tileMode, double extentX, double extentY) {
  // Tested before the tile mode, so a thin tile takes this mapper whatever its mode.
  if (extentX <= 1.0 || extentY <= 1.0) return MapSampleThinTile;
  switch (tileMode) {
    case kImageTileNone: return MapSampleNone;
    case kImageTileTile: return MapSampleTile;
    case kImageTileFlipX: return MapSampleFlipX;
    case kImageTileFlipY: return MapSampleFlipY;
    case kImageTileFlipXY: return MapSampleFlipXY;
    default: return MapSampleReject;
  }
}

ImagePixel ViewboxToImagePixel(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight) {
  // Only the far edges are tested here; near edges are up to the caller, since wrapped positions
  // are never negative. The edges themselves pass.
  if (u > f.viewboxWidth || v > f.viewboxHeight) return kNoImagePixel;
  if (!(imageWidth > 0.0 && imageHeight > 0.0)) return kNoImagePixel;
  const double x = (f.viewboxX + u) * f.scaleX;
  const double y = (f.viewboxY + v) * f.scaleY;
  // The far edge of the image is let through on purpose, because the pull below brings it onto the
  // last pixel.
  if (!(x >= 0.0 && y >= 0.0 && x <= imageWidth && y <= imageHeight)) return kNoImagePixel;
  const double px = PullInside(x, imageWidth), py = PullInside(y, imageHeight);
  if (!Within(px, imageWidth) || !Within(py, imageHeight)) return kNoImagePixel;
  return {std::trunc(px), std::trunc(py)};
}

// The viewbox clips an untiled image on all four sides: a point before its
// near edges shows nothing even where the image goes on, as in the tiled
// brush's fast path.
ImagePixel MapSampleNone(const ImageSampleFrame& f, double u, double v, double w, double h) {
  if (u < 0.0 || v < 0.0) return kNoImagePixel;
  return ViewboxToImagePixel(f, u, v, w, h);
}

ImagePixel MapSampleTile(const ImageSampleFrame& f, double u, double v, double w, double h) {
  return ViewboxToImagePixel(f, TileWrap(u, f.viewboxWidth), TileWrap(v, f.viewboxHeight), w, h);
}

ImagePixel MapSampleFlipX(const ImageSampleFrame& f, double u, double v, double w, double h) {
  return ViewboxToImagePixel(f, FlipWrap(u, f.viewboxWidth), TileWrap(v, f.viewboxHeight), w, h);
}

ImagePixel MapSampleFlipY(const ImageSampleFrame& f, double u, double v, double w, double h) {
  return ViewboxToImagePixel(f, TileWrap(u, f.viewboxWidth), FlipWrap(v, f.viewboxHeight), w, h);
}

ImagePixel MapSampleFlipXY(const ImageSampleFrame& f, double u, double v, double w, double h) {
  return ViewboxToImagePixel(f, FlipWrap(u, f.viewboxWidth), FlipWrap(v, f.viewboxHeight), w, h);
}

ImagePixel MapSampleThinTile(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight) {
  // An untiled image is clipped to its viewbox on all four sides; the other modes wrap instead.
  if (f.tileMode == kImageTileNone) {
    if (u < 0.0 || v < 0.0 || u > f.viewboxWidth || v > f.viewboxHeight) return kNoImagePixel;
  } else {
    WrapByMode(f.tileMode, f, &u, &v);
  }
  if (!(imageWidth > 0.0 && imageHeight > 0.0)) return kNoImagePixel;
  const double column = std::trunc(PullInside((f.viewboxX + u) * f.scaleX, imageWidth));
  const double row = std::trunc(PullInside((f.viewboxY + v) * f.scaleY, imageHeight));
  // The column only matters to a vertical strip, which is read when the tile's height is thin, and
  // the row only to a horizontal one. A coordinate that the strip does not use may therefore lie
  // outside the image.
  if (!Within(column, imageWidth) && f.extentY < 1.0) return kNoImagePixel;
  if (!Within(row, imageHeight) && f.extentX < 1.0) return kNoImagePixel;
  return {column, row};
}

ImagePixel MapImagePoint(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight) {
  // Whole tile sizes in image pixels; a negative or NaN size counts as 0.
  const auto whole = [](double x) {
    // Rounds to the nearest whole pixel: 9.5 becomes 10 and 10.4 becomes 10. A size of 0 makes the
    // wraps below yield NaN, which fold rejects.
    const double t = std::trunc(x + 0.5);
    return t >= 0.0 ? std::fmin(t, 4294967295.0) : 0.0;
  };
  const double tileW = whole(f.viewboxPixelWidth), tileH = whole(f.viewboxPixelHeight);
  u = static_cast<float>(u);
  v = static_cast<float>(v);
  const UINT mode = f.tileMode;
  // Flipped tiling is symmetric about 0, so the sign can be dropped; this also gives IsOdd the
  // non-negative count it needs.
  if ((mode == kImageTileFlipX || mode == kImageTileFlipXY) && u < 0.0) u = -u;
  if ((mode == kImageTileFlipY || mode == kImageTileFlipXY) && v < 0.0) v = -v;
  // The mirrored half of a flipped axis, stepped back by 2^-23 so that its
  // far edge stays in the tile.
  const auto mirror = [](double x, double tile, double span) {
    const double wrapped = TileWrap(x, tile);
    // With tile and span 10, x = 13 lies in the odd tile 1 and gives just under 7. At x = 10 the
    // pull matters: without it the result would be 10, one past the last pixel.
    return IsOdd(std::trunc(x / tile)) ? static_cast<double>(static_cast<float>((span - wrapped) * kBelowOne)) : wrapped;
  };
  switch (mode) {
    case kImageTileNone:
      if (!(u > -1.0 && v > -1.0 && u < tileW && v < tileH)) return kNoImagePixel;
      break;
    case kImageTileTile:
      u = TileWrap(u, tileW);
      v = TileWrap(v, tileH);
      break;
    case kImageTileFlipX:
      u = mirror(u, tileW, f.viewboxPixelWidth);
      v = TileWrap(v, tileH);
      break;
    case kImageTileFlipY:
      u = TileWrap(u, f.viewboxWidth);
      v = mirror(v, tileH, tileH);
      break;
    case kImageTileFlipXY:
      u = mirror(u, tileW, tileW);
      v = mirror(v, tileH, tileH);
      break;
    default: return kNoImagePixel;
  }
  double x = (f.viewboxPixelX + u) * f.resolutionX / 96.0;
  double y = (f.viewboxPixelY + v) * f.resolutionY / 96.0;
  const auto fold = [](double* p, double size, double viewboxSize) {
    // A position on the far edge gets a second chance after a tiny pull: for size 100, 100 is
    // accepted as pixel 99 and 101 is still rejected. An image smaller than the viewbox gets no
    // pull, so there the edge stays empty.
    if (Within(*p, size)) return true;
    if (size < viewboxSize) return false;
    *p *= kBelowOne;
    return Within(*p, size);
  };
  if (!fold(&x, imageWidth, f.viewboxPixelWidth) || !fold(&y, imageHeight, f.viewboxPixelHeight)) return kNoImagePixel;
  return {std::trunc(x), std::trunc(y)};
}

void AverageImageColor(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, UINT* color,
                       BYTE* alpha) {
  *color = 0;
  *alpha = 0;
  const StripBox b = ClampStrip(reader, startX, startY, endX, endY);
  if (b.area == 0) return;
  // Each byte of the colour word has its own sum, so no carry can spill from one component into
  // the next.
  uint64_t sum[4] = {}, alphaSum = 0;
  ForEachStripPixel(b, [&](UINT index) {
    UINT c = 0;
    BYTE a = 0;
    // A pixel that cannot be read adds nothing but remains in the divisor, which lowers both
    // colour and alpha.
    if (!reader->ReadColorPixel(&c, &a, index)) return;
    for (int i = 0; i < 4; ++i) sum[i] += (c >> (8 * i)) & 0xFFu;
    alphaSum += a;
  });
  UINT word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<UINT>(sum[i] / b.area) << (8 * i);
  *color = word;
  *alpha = ScaleAlphaToArea(alphaSum / b.area, b);
}

void AverageImageMono(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, BYTE* value,
                      BYTE* alpha) {
  *value = 0;
  *alpha = 0;
  const StripBox b = ClampStrip(reader, startX, startY, endX, endY);
  if (b.area == 0) return;
  uint64_t valueSum = 0, alphaSum = 0;
  ForEachStripPixel(b, [&](UINT index) {
    BYTE g = 0, a = 0;
    if (!reader->ReadMonoPixel(&g, &a, index)) return;
    valueSum += g;
    alphaSum += a;
  });
  *value = static_cast<BYTE>(valueSum / b.area);
  *alpha = ScaleAlphaToArea(alphaSum / b.area, b);
}

void AverageImageAlpha(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, BYTE* alpha) {
  *alpha = 0;
  const StripBox b = ClampStrip(reader, startX, startY, endX, endY);
  // Alpha is already 0 here, so a strip that misses the image or spans no whole pixel step is
  // transparent.
  if (b.area == 0) return;
  uint64_t alphaSum = 0;
  ForEachStripPixel(b, [&](UINT index) {
    BYTE a = 0;
    if (reader->ReadAlpha(&a, index)) alphaSum += a;
  });
  *alpha = ScaleAlphaToArea(alphaSum / b.area, b);
}

}  // namespace zeprip
