/*
 * Turns an image brush's matrix, viewport and viewbox into whole-pixel tile geometry, without
 * touching pixels. OrientationClass yields the class that OrientTileGeometry uses to bring
 * mirrored and quarter-turned brushes into upright form. LayoutTiles then splits columns and rows
 * independently through LayoutTileAxis and numbers the distinct tile sizes, while ScaledImageSpan
 * fits one axis of the image to such a size. No state is shared; results go into the caller's
 * structs and count only when the call returns true.
 */
#include "xpsripfilter/vector/image_tile_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "xpsripfilter/pdl/image_sample_mapping.h"

namespace zeprip {
namespace {

// Whole pixel counts beyond this are not laid out: the per-pixel path paints
// such a brush instead.
constexpr double kMaxTilePixels = 1 << 30;

double Frac(double x) { return x - std::trunc(x); }

// NaN fails the comparison too, so callers reject it along with large values.
bool SmallWhole(double x) { return std::fabs(x) < kMaxTilePixels; }

}  // namespace

int OrientationClass(const AffineMatrix& m) {
  if (m.m12 == 0.0 && m.m21 == 0.0) return (m.m11 > 0.0 ? 0 : 1) + (m.m22 > 0.0 ? 0 : 2);
  if (m.m11 == 0.0 && m.m22 == 0.0) return 4 + (m.m21 > 0.0 ? 0 : 1) + (m.m12 > 0.0 ? 0 : 2);
  return 8;
}

void OrientTileGeometry(int c, const AffineMatrix& m, double vbX, double vbY, double vbW, double vbH, double vpX,
                        double vpY, double vpW, double vpH, double dpiX, double dpiY, UINT imageWidth,
                        UINT imageHeight, UINT tileMode, const TileRect& device, TileGeometry* g) {
  g->device = device;
  g->region = device;
  g->viewportX = m.m11 * vpX + m.m21 * vpY + m.dx;
  g->viewportY = m.m12 * vpX + m.m22 * vpY + m.dy;
  // Keeps the sign, because the mirror steps below rely on it: 0.3 becomes 1 and -0.3 becomes -1.
  // Zero becomes -1, which LayoutTileAxis rejects unless the axis is mirrored.
  const auto atLeastOne = [](double v) { return std::fabs(v) < 1.0 ? (v > 0.0 ? 1.0 : -1.0) : v; };
  g->viewportWidth = atLeastOne(m.m11 * vpW + m.m21 * vpH);
  g->viewportHeight = atLeastOne(m.m12 * vpW + m.m22 * vpH);
  g->imageWidth = imageWidth;
  g->imageHeight = imageHeight;
  g->viewboxX = vbX * dpiX / 96.0;
  g->viewboxY = vbY * dpiY / 96.0;
  g->viewboxWidth = vbW * dpiX / 96.0;
  g->viewboxHeight = vbH * dpiY / 96.0;
  g->tileMode = tileMode;
  // The exchange must come before the mirroring, which subtracts from the already exchanged image
  // size. The viewport needs no exchange, since it was computed in device space.
  if (IsQuarterTurnClass(c)) {
    if (g->tileMode == kImageTileFlipX) {
      g->tileMode = kImageTileFlipY;
    } else if (g->tileMode == kImageTileFlipY) {
      g->tileMode = kImageTileFlipX;
    }
    std::swap(g->viewboxX, g->viewboxY);
    std::swap(g->viewboxWidth, g->viewboxHeight);
    std::swap(g->imageWidth, g->imageHeight);
  }
  if (MirrorsX(c)) {
    // The origin moves to the low edge before the sign flips: x 100 with width -40 becomes x 60
    // with width 40. The viewbox is then measured from the opposite image edge.
    g->viewportX += g->viewportWidth;
    g->viewportWidth = -g->viewportWidth;
    g->viewboxX = g->imageWidth - (g->viewboxX + g->viewboxWidth);
  }
  if (MirrorsY(c)) {
    g->viewportY += g->viewportHeight;
    g->viewportHeight = -g->viewportHeight;
    g->viewboxY = g->imageHeight - (g->viewboxY + g->viewboxHeight);
  }
}

bool LayoutTileAxis(INT start, INT extent, double origin, double size, TileAxis* axis) {
  *axis = TileAxis();
  if (!(size > 0.0) || extent <= 0) return false;
  const double s = start, e = extent, t = size;
  const double d = origin - s;
  if (!SmallWhole(d / t) || !SmallWhole(e / t)) return false;
  // The part of a tile before the region's first whole tile, and whether
  // that tile is an odd number of tiles away from the viewport's own.
  double lead = 0.0;
  double h = 0.0;
  // A region starting exactly on a later tile boundary gets a whole tile as lead, not 0: with d =
  // -30 and t = 30, h is 1 and lead is 30.
  if (d < 0.0) {
    h = std::trunc(-d / t);
    lead = t - (-d - h * t);
  } else if (d > 0.0) {
    h = std::trunc(d / t);
    lead = d - h * t;
  }
  axis->lead = static_cast<INT>(std::trunc(lead + 0.5));
  const bool hOdd = std::fmod(h, 2.0) == 1.0;
  // When lead rounds to 0, the first tile drawn is the next one along, so the parity flips.
  if (d < 0.0) axis->parity = (axis->lead != 0 ? hOdd : !hOdd) ? 1 : 0;
  if (d > 0.0) axis->parity = (axis->lead != 0 ? !hOdd : hOdd) ? 1 : 0;

  double trailLength = 0.0;
  double count = 0.0;
  if (axis->lead < extent) {
    // Distance from the end of the viewport's own tile to the region's end; its remainder by t is
    // the trailing part.
    const double k = (s + e) - (origin + t);
    if (k > 0.0) trailLength = std::fmod(k, t);
    if (k < 0.0) trailLength = t - std::fmod(-k, t);
    axis->trail = static_cast<INT>(std::trunc(trailLength + 0.5));
    const double remaining = e - lead - trailLength;
    if (t <= e) {
      // Narrowing to float lifts a quotient just under a whole number, such as 2.9999999999, to 3,
      // so truncation does not lose a tile.
      const float wide = static_cast<float>(remaining / t);
      const float narrow = static_cast<float>(remaining) / static_cast<float>(t);
      count = std::max(0.0, std::trunc(static_cast<double>(std::max(wide, narrow))));
    }
  } else {
    axis->trail = extent - axis->lead;
  }
  // Whole tile sizes are differences of rounded cumulative positions, so
  // they differ by at most one pixel.
  double sum = 0.0;
  long long total = static_cast<long long>(axis->lead) + axis->trail;
  axis->tiles.reserve(static_cast<size_t>(count));
  for (double i = 0; i < count; ++i) {
    // With t = 33.4 the first two tiles are 33 and 67 - 33 = 34.
    const INT tile = static_cast<INT>(std::trunc(sum + t + 0.5) - std::trunc(sum + 0.5));
    axis->tiles.push_back(tile);
    total += tile;
    sum += t;
  }
  // Rounding the parts separately can miss the extent by a pixel or two. The end pieces absorb
  // this, so the full tiles keep their sizes; larger misses stay uncorrected.
  const long long over = total - extent;
  const double fl = Frac(lead), ft = Frac(trailLength);
  if (over == -2) {
    ++axis->lead;
    ++axis->trail;
  } else if (over == -1) {
    const double limit = std::trunc(t + 0.5);
    if (fl >= ft && axis->lead + 1 <= limit) {
      ++axis->lead;
    } else if (axis->trail + 1 <= limit) {
      ++axis->trail;
    } else {
      ++axis->lead;
    }
  } else if (over == 1) {
    if (axis->lead == 0) {
      --axis->trail;
    } else if (axis->trail == 0) {
      --axis->lead;
    } else if (fl < ft) {
      --axis->lead;
    } else {
      --axis->trail;
    }
  } else if (over == 2) {
    --axis->lead;
    --axis->trail;
  }
  // Checks with the unrounded tile size, not the sum of the rounded tiles.
  return std::trunc(axis->lead + axis->trail + count * t + 0.5) == e;
}

bool LayoutTiles(const TileGeometry& g, TileLayout* layout) {
  *layout = TileLayout();
  layout->tileMode = g.tileMode;
  if (!LayoutTileAxis(g.region.x0, g.region.width, g.viewportX, g.viewportWidth, &layout->columns)) return false;
  if (!LayoutTileAxis(g.region.y0, g.region.height, g.viewportY, g.viewportHeight, &layout->rows)) return false;
  const auto range = [](const std::vector<INT>& v) {
    if (v.empty()) return std::pair<INT, INT>(0, 0);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return std::pair<INT, INT>(*lo, *hi);
  };
  const auto [minW, maxW] = range(layout->columns.tiles);
  const auto [minH, maxH] = range(layout->rows.tiles);
  const bool twoWidths = minW != maxW, twoHeights = minH != maxH;
  for (INT w : layout->columns.tiles) layout->columnVariant.push_back(w > minW ? 1 : 0);
  // Column and row variant add up to an index into variants, so the push order below must match.
  // With widths 33 and 34 and heights 20 and 21, a 34 by 21 tile has index 1 + 2 = 3.
  for (INT h : layout->rows.tiles) layout->rowVariant.push_back(h > minH ? (twoWidths ? 2 : 1) : 0);
  layout->variants.push_back({minW, minH});
  if (twoWidths) layout->variants.push_back({maxW, minH});
  if (twoHeights) layout->variants.push_back({minW, maxH});
  if (twoWidths && twoHeights) layout->variants.push_back({maxW, maxH});
  return true;
}

bool ScaledImageSpan(INT tile, double image, double nearGap, double farGap, ScaledSpan* span) {
  const double t = tile;
  const double g = t / (image - nearGap - farGap);
  // Rejects an empty tile and a viewbox without positive extent, including division by zero and
  // NaN.
  if (!(g > 0.0) || !std::isfinite(g)) return false;
  const double p = std::trunc(image * g + 0.5);
  double n = std::trunc(g * nearGap), f = std::trunc(g * farGap);
  if (!SmallWhole(p) || !SmallWhole(n) || !SmallWhole(f) || p < 1.0) return false;
  // Spreads the rounding difference over the margins so that size - near - far equals the tile.
  // For tile 33, image 91 and gaps of 20.5, the scale is 0.66, the size 60 and both margins 13; d
  // is 1, and the tie makes the near margin 14.
  const double d = std::trunc(p - (n + f + t));
  if (d == 2.0) {
    n += 1;
    f += 1;
  } else if (d == 1.0) {
    (Frac(nearGap) < Frac(farGap) ? f : n) += 1;
  } else if (d == -1.0) {
    (Frac(farGap) < Frac(nearGap) ? f : n) -= 1;
  } else if (d == -2.0) {
    n -= 1;
    f -= 1;
  }
  span->size = static_cast<INT>(p);
  span->nearMargin = static_cast<INT>(n);
  span->farMargin = static_cast<INT>(f);
  return true;
}

}  // namespace zeprip
