/*
 * Computes where a watermark goes on the page, in integer device units with y pointing down.
 * ComputeWatermarkGeometry turns text size, angle, frame and position into font values, a rotated
 * box and either one start point or, for position 7, a lattice of them. Sines are scaled by 10000,
 * so products are divided by 10000 again. RotatedRectangle gives the corners of a turned rectangle
 * from the same TrigOf values. Nothing is kept between calls.
 */
#include "driver/pcl/ui/watermark_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Keeps the low 16 bits as a signed value, so large input wraps: 40000 becomes -25536.
LONG Trunc16(LONG v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// Whole part of the square root, 24 giving 4. The floating-point estimate may be off by a little,
// so the two loops move it to the exact value; the squares are taken in 64 bits so that they do
// not overflow.
LONG Isqrt(long long v) {
  if (v <= 0) return 0;
  LONG r = static_cast<LONG>(std::sqrt(static_cast<double>(v)));
  while (static_cast<long long>(r) * r > v) --r;
  while (static_cast<long long>(r + 1) * (r + 1) <= v) ++r;
  return r;
}

// |sin| and |cos| of an angle in -180..180 from the table, and their signs.
struct Trig {
  LONG e, f;    // |sin|, |cos| in 1/10000
  LONG s, c;    // signed sin, cos (x right, angle counter-clockwise)
};

// Folds the angle into 0..180 and reads both values from the first quadrant. For -120: a = 120,
// |sin| = 8660, |cos| = 5000, and both signs are negative. The sine takes the sign of the angle,
// which is right only within -180..180.
Trig TrigOf(LONG angle) {
  LONG a = std::abs(angle) % 360;
  if (a > 180) a = 360 - a;
  LONG e = a <= 90 ? SineTable(a) : SineTable(180 - a);
  LONG f = a <= 90 ? SineTable(90 - a) : SineTable(a - 90);
  LONG s = angle < 0 ? -e : e;
  LONG c = a > 90 ? -f : f;
  return {e, f, s, c};
}

}  // namespace

LONG SineTable(int degrees) {
  if (degrees <= 0) return 0;
  if (degrees >= 90) return 10000;
  return static_cast<LONG>(std::lround(10000.0 * std::sin(degrees * M_PI / 180.0)));
}

WatermarkGeometry ComputeWatermarkGeometry(const WatermarkGeometryInput& in) {
  WatermarkGeometry g{};
  const LONG theta = in.angle;
  // A negative height asks GDI for the character height instead of the cell height. 48 points at
  // 600 dpi give -400.
  g.fontHeight = -Trunc16(in.size * in.resolution / 72);
  // Tenths of a degree, with 1 added at multiples of 90: 45 gives 450, 90 gives 901 and 0 gives 1.
  g.escapement = theta * 10 + (theta % 90 == 0 ? 1 : 0);
  const Trig t = TrigOf(theta);
  const LONG e = t.e, f = t.f, cx = in.cx, cy = in.cy;
  const LONG h = cy * 120 / 100;
  // The text width plus 0.4 of its height: cx 1000 and cy 100 give h = 120 and bw = 1040.
  const LONG bw = cx + 2 * h - 2 * cy;
  const LONG m = Trunc16(in.resolution * in.size / 72) / 8;
  g.lineHeight = h, g.frameWidth = bw, g.frameMargin = m;
  // Size of the upright box around the turned text. With cx 1000, cy 100 and 30 degrees, W = 916
  // and H = 586.
  const LONG W = (cx * f + cy * e) / 10000, H = (cx * e + cy * f) / 10000;
  g.boxWidth = W, g.boxHeight = H;
  WatermarkPoint s0;
  // The text's lower left corner, measured from the top left of that box; at 0 degrees it is (0,
  // H).
  if (theta >= 0 && theta <= 90) s0 = {cy * e / 10000, H};
  else if (theta > 90) s0 = {W, cx * e / 10000};
  else if (theta >= -90) s0 = {0, cy * f / 10000};
  else s0 = {cx * f / 10000, 0};
  const LONG frame = in.position == 7 ? 0 : in.frame;
  g.diagonal = Isqrt(static_cast<long long>(cx) * cx + static_cast<long long>(cy) * cy);
  LONG P = W, o = H;
  // A square with the text's diagonal as its side holds the text at any angle. Frames 2 and 3 take
  // the box of the turned frame instead, 3 with the margin added.
  if (frame == 1) P = o = g.diagonal;
  else if (frame == 2) P = (e * h + f * bw) / 10000, o = (f * h + e * bw) / 10000;
  else if (frame == 3) P = (e * (h + m) + f * (bw + m)) / 10000, o = (f * (h + m) + e * (bw + m)) / 10000;
  g.placementWidth = P, g.placementHeight = o;
  const LONG pw = in.pw, ph = in.ph, ox = in.ox, oy = in.oy;
  // Margins come in 1/300 inch and are never less than the ox and oy offsets.
  const LONG M = std::max(ox, in.resolution * in.marginX / 300);
  const LONG T = std::max(oy, in.resolution * in.marginY / 300);
  const LONG R = Trunc16(in.resolution * in.xOffset / 72), S = Trunc16(in.resolution * in.yOffset / 72);
  g.penWidth = in.penResolution * (in.size / 4) / 300;
  if (in.position == 7) {
    // The tiled lattice, from the page's origin.
    const LONG w = cx;
    // A is the step of one text along its baseline, N the step of one line down from it. At 0
    // degrees they are (cx, 0) and (0, cy).
    const WatermarkPoint A{w * t.c / 10000, -w * t.s / 10000};
    const WatermarkPoint N{cy * t.s / 10000, cy * t.c / 10000};
    g.advance = A, g.line = N;
    auto len = [](WatermarkPoint v) {
      LONG l = Isqrt(static_cast<long long>(v.x) * v.x + static_cast<long long>(v.y) * v.y);
      // At least 1, because the length is a divisor below and an empty text has none.
      return l ? l : 1;
    };
    WatermarkPoint rowStep, colStep;
    LONG L1, L2, a, b;
    // Each quadrant picks the row step that points right and down, or along one of these, so rows
    // can count up from 0. Columns run both ways from it.
    if (theta < -90) rowStep = {-N.x, -N.y}, colStep = {-A.x, -A.y}, L1 = len(N), L2 = len(A), a = e, b = f;
    else if (theta < 0) rowStep = A, colStep = {-N.x, -N.y}, L1 = len(A), L2 = len(N), a = f, b = e;
    else if (theta <= 90) rowStep = N, colStep = A, L1 = len(N), L2 = len(A), a = e, b = f;
    else rowStep = {-A.x, -A.y}, colStep = N, L1 = len(A), L2 = len(N), a = f, b = e;
    const LONG pw2 = pw - 2 * ox, ph2 = ph - 2 * oy;
    // Counts a little too many; the test in the loop drops the surplus. At 0 degrees with pw2
    // 4800, ph2 6400, cx 1000 and cy 100 there are 66 rows and columns -1 to 5.
    const LONG rows = (pw2 * a / 10000 + b * ph2 / 10000) / L1 + 2;
    const LONG firstCol = -(a * ph2 / 10000 / L2) - 1, lastCol = pw2 * b / 10000 / L2 + 1;
    for (LONG r = 0; r < rows; ++r) {
      const WatermarkPoint origin{r * rowStep.x, r * rowStep.y};
      for (LONG c = firstCol; c <= lastCol; ++c) {
        const WatermarkPoint p{origin.x + c * colStep.x, origin.y + c * colStep.y};
        // The text's parallelogram: p, p - N, and both plus A.
        const LONG xs[] = {p.x, p.x - N.x, p.x + A.x, p.x - N.x + A.x};
        const LONG ys[] = {p.y, p.y - N.y, p.y + A.y, p.y - N.y + A.y};
        const LONG l = *std::min_element(xs, xs + 4), rr = *std::max_element(xs, xs + 4);
        const LONG tp = *std::min_element(ys, ys + 4), bt = *std::max_element(ys, ys + 4);
        // Keeps a text that overlaps the page even partly; one that only touches an edge is left
        // out.
        if (rr > 0 && l < pw && bt > 0 && tp < ph) g.lattice.push_back(p);
      }
    }
    return g;
  }
  LONG x0, y0;
  bool skip = false;
  // Positions 0 to 2 are the top row, 3 the centre and 4 to 6 the bottom row; anything else is
  // centred. Position 6 gives xForm 2 and yForm 4, the lower right.
  const LONG pos = in.position >= 0 && in.position <= 6 ? in.position : 3;
  const int xForm = pos == 0 || pos == 4 ? 0 : (pos == 2 || pos == 6) ? 2 : 1;
  const int yForm = pos <= 2 ? 0 : pos == 3 ? 3 : 4;
  if (xForm == 0) {
    x0 = M - ox;
    // The mark is skipped when the user's offset moves it wholly off the page. With P 916 and M
    // 100, an R of -1017 skips it and -1016 does not. The other forms test their own edges the
    // same way.
    if (R < 0) skip |= P + M < -R;
    if (R > 0) skip |= pw - M < R;
  } else if (xForm == 1) {
    x0 = (pw - 2 * ox) / 2 - P / 2;
    if (R < 0) skip |= P / 2 + pw / 2 < -R;
    if (R > 0) skip |= P / 2 + pw / 2 < R;
  } else {
    x0 = (pw - 2 * ox) - P - (M - ox);
    if (R < 0) skip |= pw - M < -R;
    if (R > 0) skip |= P + M < R;
  }
  if (yForm == 0) {
    y0 = T - oy;
    if (S < 0) skip |= o + T < -S;
    if (S > 0) skip |= ph - T < S;
  } else if (yForm == 3) {
    y0 = (ph - 2 * oy) / 2 - o / 2;
    if (S < 0) skip |= o / 2 + ph / 2 < -S;
    if (S > 0) skip |= o / 2 + ph / 2 < S;
  } else {
    y0 = (ph - 2 * oy) - o - (T - oy);
    if (S < 0) skip |= ph - T < -S;
    if (S > 0) skip |= o + T < S;
  }
  g.skipped = skip;
  // Centres the text box in the frame box, then goes to the text's starting corner. Without a
  // frame P equals W and o equals H, so the halves cancel.
  g.start = {P / 2 + R + x0 + s0.x - W / 2, o / 2 + S + y0 + s0.y - H / 2};
  g.frameOrigin = {x0 + R, y0 + S};
  return g;
}

std::vector<WatermarkPoint> RotatedRectangle(LONG w, LONG h, LONG angle, WatermarkPoint origin) {
  const Trig t = TrigOf(angle);
  // Corners relative to the first, x right and y down, turned
  // counter-clockwise.
  const double c = t.c / 10000.0, s = t.s / 10000.0;
  const double px[] = {0, w * c, w * c + h * s, h * s};
  const double py[] = {0, -w * s, -w * s + h * c, h * c};
  // The corners are shifted so that their bounding box starts at the origin, and rounded only
  // then. 200 by 100 at 90 degrees gives (0,200), (0,0), (100,0), (100,200) from origin (0,0).
  const double minX = *std::min_element(px, px + 4), minY = *std::min_element(py, py + 4);
  std::vector<WatermarkPoint> out;
  for (int i = 0; i < 4; ++i)
    out.push_back({origin.x + static_cast<LONG>(std::lround(px[i] - minX)),
                   origin.y + static_cast<LONG>(std::lround(py[i] - minY))});
  return out;
}
